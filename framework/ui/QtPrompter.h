// The prompter of the running program: a QMessageBox over the active window.
#pragma once

#include "framework/Prompter.h"

class QtPrompter : public Prompter {
public:
    int Show(const QString& text, const QString& caption, unsigned type) override;
};
