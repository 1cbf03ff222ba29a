// The progress window on Qt: a small dialog with the text line (1031), the bar (1029) and Cancel (2).
//
// It is a window of its own, never a Qt child of the window it keeps from input (a disabled window
// disables its children, and this one must stay usable); it stays above that window all the same.
#pragma once

#include "shell/ProgressDialog.h"

class QtProgressHost : public ProgressWindowHost {
public:
    QObject* OwnerOf(QWidget* parent) override;
    bool IsEnabled(QObject* owner) override;
    void SetEnabled(QObject* owner, bool enabled) override;
    std::unique_ptr<ProgressWindow> Create(QWidget* parent, ProgressWindowEvents* events) override;
};
