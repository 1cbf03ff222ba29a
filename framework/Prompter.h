// Message boxes: text, buttons and icon in, the user's answer out.
//
// Code anywhere (also in quorvex_core, which has no widgets) asks through QvMessageBox. The program
// installs the Qt prompter at start-up; tests install a ScriptedPrompter that records every text and
// answers from a script. With none installed the console prompter prints the text and takes the default
// button, so a tool run without windows never blocks.
#pragma once

#include "framework/Service.h"

#include <QString>

// Button sets, icons and answers, numbered as the Windows message box numbers them.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONERROR = 0x10,
    MB_ICONSTOP = MB_ICONERROR,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONEXCLAMATION = MB_ICONWARNING,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,
    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_DEFMASK = 0xF00,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

class Prompter : public Service<Prompter> {
public:
    // Shows text with the buttons and icon of type (MB_ flags) and returns the answer (an ID value).
    virtual int Show(const QString& text, const QString& caption, unsigned type) = 0;

    // The console prompter, used when none is installed.
    static Prompter& Fallback();
};

// The answer a message box of this type gives when the user takes its default button.
int DefaultAnswer(unsigned type);

// Asks the installed prompter. An empty caption means the program's name.
int QvMessageBox(const QString& text, unsigned type = MB_OK, const QString& caption = QString());
