// The text fields' keys.
#include "framework/ui/TextEditKeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {
// Lets focused text fields keep their editing keys through an event filter on the application
// object. Qt first sends a ShortcutOverride for a key; accepting it there stops the shortcut, and
// the same key then arrives as a KeyPress. The filter lets that press through to the field, except
// Alt+Backspace, which it turns into an undo itself. Combination drops the keypad modifier so that
// Delete on the keypad matches the plain Delete of the key list.
QKeyCombination Combination(const QKeyEvent* e) {
    return QKeyCombination(e->modifiers() & ~Qt::KeypadModifier, Qt::Key(e->key()));
}

// Undo in the text field itself (Alt+Backspace is not an undo key of every desktop).
bool Undo(QWidget* w) {
    // A read-only field changes nothing but still returns true, so the key counts as handled.
    // False means that the widget is none of these three kinds.
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        if (!line->isReadOnly())
            line->undo();
        return true;
    }
    if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
        if (!text->isReadOnly())
            text->undo();
        return true;
    }
    if (auto* text = qobject_cast<QTextEdit*>(w)) {
        if (!text->isReadOnly())
            text->undo();
        return true;
    }
    return false;
}
} // namespace

bool IsTextEditingWidget(const QWidget* w) {
    if (!w)
        return false;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
        qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    // A combo box counts only while its text can be typed; a pure pick list leaves the keys to the
    // commands.
    const auto* combo = qobject_cast<const QComboBox*>(w);
    return combo && combo->isEditable();
}

bool IsTextEditingKey(QKeyCombination key) {
    static const QKeyCombination keys[] = {
        QKeyCombination(Qt::Key_Delete),
        QKeyCombination(Qt::ShiftModifier, Qt::Key_Delete),
        QKeyCombination(Qt::ControlModifier, Qt::Key_A),
        QKeyCombination(Qt::ControlModifier, Qt::Key_C),
        QKeyCombination(Qt::ControlModifier, Qt::Key_Insert),
        QKeyCombination(Qt::ControlModifier, Qt::Key_V),
        QKeyCombination(Qt::ShiftModifier, Qt::Key_Insert),
        QKeyCombination(Qt::ControlModifier, Qt::Key_X),
        QKeyCombination(Qt::ControlModifier, Qt::Key_Z),
        QKeyCombination(Qt::AltModifier, Qt::Key_Backspace),
    };
    for (const QKeyCombination& k : keys) {
        // Modifiers must match exactly: Ctrl+Z is kept, Ctrl+Shift+Z is not.
        if (k == key)
            return true;
    }
    return false;
}

// The application object must exist by now; without one no filter is installed and the object has
// no effect.
TextEditKeys::TextEditKeys() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

TextEditKeys::~TextEditKeys() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool TextEditKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // An application-wide filter sees every event, so all but these two types leave at once.
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!IsTextEditingWidget(widget))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeyCombination combination = Combination(key);
    if (!IsTextEditingKey(combination))
        return false;
    if (type == QEvent::ShortcutOverride) {
        // The field claims the key, so the shortcut does not run and the key press comes to the field.
        event->accept();
        return true;
    }
    if (combination == QKeyCombination(Qt::AltModifier, Qt::Key_Backspace))
        return Undo(widget);
    return false;
}
