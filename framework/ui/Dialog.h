// A modal dialog in the framework's manner: its controls are found by their numeric ids (the widgets'
// object names), it is set up by OnInitDialog just before it runs, OK takes the controls' values into
// the dialog's members (OnOK) before it closes, and DoModal answers IDOK, IDCANCEL or the number the
// dialog ended with (EndDialog).
//
//   CTextRequesterDialog dialog;
//   dialog.m_strPrompt = "Name:";
//   if (dialog.DoModal() == IDOK) use(dialog.m_strAnswer);
#pragma once

#include "framework/Prompter.h"
#include "framework/Types.h"

#include <QDialog>
#include <QString>

#include <initializer_list>

class QBoxLayout;
class QHBoxLayout;
class QPixmap;
class QVBoxLayout;
class QLineEdit;
class QPushButton;

class Dialog : public QDialog {
    Q_OBJECT
public:
    explicit Dialog(QWidget* parent = nullptr);

    // OnInitDialog, then the dialog runs modally (through the DialogRunner service). IDOK for OK, IDCANCEL
    // for Cancel, Escape and the close box, otherwise the number given to EndDialog.
    int DoModal();
    // Ends the dialog with result, without OnOK (IDCANCEL ends it as Cancel does).
    void EndDialog(int result);

    // The control of that id (its object name), or null.
    template <class T = QWidget> T* GetDlgItem(int id) const { return findChild<T*>(QString::number(id)); }
    // Names w as control id and returns it.
    template <class T> static T* WithId(T* w, int id) {
        w->setObjectName(QString::number(id));
        return w;
    }

    // The Qt dialog's result mapped to what DoModal answers.
    static int ResultCode(int qtResult);

    // OK: OnOK, then closes with IDOK.
    void accept() override;

    // OK and Cancel (ids IDOK and IDCANCEL) at the bottom right of dialog, OK the default.
    static QHBoxLayout* OkCancelRow(Dialog* dialog, QPushButton** ok = nullptr,
                                    QPushButton** cancel = nullptr);
    // A row in layout with the picture (a label of control id iconId) at the top left and a column
    // beside it, which is returned for the texts.
    static QVBoxLayout* IconBesideTexts(Dialog* dialog, QBoxLayout* layout, int iconId,
                                        const QPixmap& picture);
    // One button of ChoiceButtons: its control id, its text and the value it stores.
    struct ChoiceButton {
        int id;
        const char* text;
        int value;
    };
    // Adds a button per choice to row; a click stores the choice's value in *choice and closes the
    // dialog as OK does.
    static void ChoiceButtons(Dialog* dialog, QHBoxLayout* row, std::initializer_list<ChoiceButton> buttons,
                              int* choice);
    // The range check of an integer field: empty when text is a whole number in min..max, else the
    // message that says what to enter.
    static QString IntegerProblem(const QString& text, int min, int max);

protected:
    // Sets the controls up from the members. Run once per DoModal.
    virtual void OnInitDialog() {}
    // Takes the controls' values into the members; FALSE keeps the dialog open.
    virtual BOOL OnOK() { return TRUE; }
    // Takes edit's integer into value when it is in min..max; otherwise tells the user what to enter,
    // puts the focus on the field and answers FALSE (value untouched).
    BOOL TakeInteger(QLineEdit* edit, int min, int max, int& value);
};
