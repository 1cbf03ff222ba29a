// Message boxes on Qt.
#include "framework/ui/QtPrompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
// Turns a message-box type word into a QMessageBox, and the clicked button back into an ID answer.
// ButtonsOf and IconOf each decode their own bits of the type; Show builds the box from both, runs
// it and looks up the click. The two lists of a ButtonSet run in parallel, so an answer sits at
// the index of its button.
struct ButtonSet {
    QList<QMessageBox::StandardButton> buttons;
    QList<int> answers;
};

// An unknown type gets the OK button alone, so the set is never empty; Show relies on that when it
// takes the last button.
ButtonSet ButtonsOf(unsigned type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, QMessageBox::Cancel}, {IDOK, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore}, {IDABORT, IDRETRY, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}, {IDYES, IDNO, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, QMessageBox::No}, {IDYES, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, QMessageBox::Cancel}, {IDRETRY, IDCANCEL}};
    default:
        return {{QMessageBox::Ok}, {IDOK}};
    }
}

QMessageBox::Icon IconOf(unsigned type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}
} // namespace

int QtPrompter::Show(const QString& text, const QString& caption, unsigned type) {
    const ButtonSet set = ButtonsOf(type);
    QMessageBox box(IconOf(type), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    for (QMessageBox::StandardButton b : set.buttons)
        box.addButton(b);
    // The masked bits, shifted down, are a zero-based button index: 0x100 gives 1, the No of a
    // Yes/No box. An index past the last button is ignored.
    const int def = static_cast<int>((type & MB_DEFMASK) >> 8);
    if (def < set.buttons.size())
        box.setDefaultButton(set.buttons[def]);
    // Closing the box with Escape or its title bar answers as Cancel would, or as the only button.
    box.setEscapeButton(set.buttons.contains(QMessageBox::Cancel) ? QMessageBox::Cancel : set.buttons.last());
    box.exec();
    const int index = static_cast<int>(set.buttons.indexOf(box.standardButton(box.clickedButton())));
    return index >= 0 ? set.answers[index] : DefaultAnswer(type);
}
