// Which keys a focused text field keeps for itself, although the accelerator table binds them.
//
// The accelerator table turns keys into commands in every window. In a text field (the terminal's panes,
// the edits of dialogs) the text-editing keys edit the text instead: Delete, Shift+Delete, Ctrl+A, Ctrl+C,
// Ctrl+Insert, Ctrl+V, Shift+Insert, Ctrl+X, Ctrl+Z and Alt+Backspace (undo, as the table has it). Every
// other key of the table (F5, Alt+E, Alt+K, Alt+F1 ... Alt+F8, Ctrl+N, Ctrl+S, F1 ...) stays a command
// there too, and outside text fields every key of the table is a command (Delete deletes files in the
// file list, Ctrl+A selects all files).
#pragma once

#include <QKeySequence>
#include <QObject>

class QWidget;

// True for the widgets that edit text: line edits, text edits, spin boxes, editable combo boxes.
bool IsTextEditingWidget(const QWidget* widget);
// True for the keys a text field keeps.
bool IsTextEditingKey(QKeyCombination key);

// Applies the rule above to the whole program while it lives.
class TextEditKeys : public QObject {
public:
    TextEditKeys();
    ~TextEditKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
