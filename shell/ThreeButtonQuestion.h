// A question with three buttons whose labels the caller chooses, as a service, so that core code can ask
// it without a widget: the program installs the shared three-button dialog at start-up
// (shell/ui/SharedDialogs.h); tests install tests/support/ScriptedThreeButtonQuestion.h.
//
//   ThreeButtonRequest request{text, "QUICK Format", "FULL Format", "Cancel"};
//   switch (AskThreeButtons(request)) { case 1: ...; case 2: ...; default: return FALSE; }
#pragma once

#include "framework/Service.h"

#include <QString>

struct ThreeButtonRequest {
    QString message;
    QString button1;
    QString button2;
    QString button3;
    // The button that has the focus, whose number the question answers when the user closes it
    // without a button (Escape).
    int defaultButton = 3;
};

class ThreeButtonQuestion : public Service<ThreeButtonQuestion> {
public:
    // The button pressed: 1, 2 or 3.
    virtual int Ask(const ThreeButtonRequest& request) = 0;

    // Without a window system nobody can be asked: the default button answers.
    static ThreeButtonQuestion& Fallback();
};

inline int AskThreeButtons(const ThreeButtonRequest& request) {
    return ThreeButtonQuestion::Instance().Ask(request);
}
