// The forms of the nine key-table front panels: every key a coloured button, every knob a CKnob, the
// labels over them, laid out in the instrument's groups (soft keys, functions, horizontal and trigger,
// vertical, math and zoom). Each control carries its control id as object name.
#pragma once

#include "display/FrontPanelKeys.h"

#include <QSize>

class QWidget;

// Makes the family's controls on form and returns the size the form takes.
QSize BuildKeyPanelForm(QWidget* form, KeyPanelFamily family);
