// The general-purpose dialogs that other parts of the program open: a one-line text request, a text
// editor, the soft-key tip, the recall choice, a message with three buttons of the caller's choice and
// the choice of bus for a new instrument.
#pragma once

#include "framework/ui/Dialog.h"

#include <QRect>
#include <QStringList>

#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// Asks for one line of text.
class CTextRequesterDialog : public Dialog {
    Q_OBJECT
public:
    enum { IDD = 239, IDC_PROMPT = 1281, IDC_ANSWER = 1282 };
    explicit CTextRequesterDialog(QWidget* parent = nullptr);

    // At most this many characters may be typed.
    int m_nLimit = 9999;
    // The selection in the answer at the start: start in the low 16 bits, end in the high 16 bits; a
    // position past the end is the end, so the default puts the caret behind the last character.
    uint32_t m_dwSelection = 0xFFFFFFFFu;
    QString m_strAnswer;
    QString m_strPrompt;

protected:
    void OnInitDialog() override;
    BOOL OnOK() override;
    void setVisible(bool visible) override;

private:
    void ApplySelection();

    QLabel* m_prompt;
    QLineEdit* m_answer;
};

// Shows a text in a multi-line editor. With m_bReadOnly, OK is disabled (the text can still be edited
// and copied, but not taken back) and Cancel is the default. The text's lines end in CR LF, as the
// program's files have them.
class CTextEditorDialog : public Dialog {
    Q_OBJECT
public:
    enum { IDD = 253, IDC_TEXT = 1290 };
    explicit CTextEditorDialog(QWidget* parent = nullptr);

    BOOL m_bReadOnly = FALSE;
    QString m_strCaption = QStringLiteral("Text editor");
    QString m_strText;

protected:
    void OnInitDialog() override;
    BOOL OnOK() override;

private:
    QPlainTextEdit* m_text;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

class CSoftKeyTipDialog : public Dialog {
    Q_OBJECT
public:
    enum { IDD = 264, IDC_DONT_SHOW = 1315, IDC_TEXT1 = 1316, IDC_TEXT2 = 1317 };
    explicit CSoftKeyTipDialog(QWidget* parent = nullptr);

    QString m_strCaption = QStringLiteral("Quorvex Warning");
    QString m_strText1;
    // 1 when "Don't display this tip anymore." is ticked.
    int m_bDontShow = 0;
    QString m_strText2;

protected:
    void OnInitDialog() override;
    BOOL OnOK() override;

private:
    QLabel* m_text1;
    QLabel* m_text2;
    QCheckBox* m_dontShow;
};

// Where a recalled trace goes: memory M1-M4 (0-3) and the trace A-D that shows it (0-3) or none (4);
// -1 where no choice is made.
class CRecallDialog : public Dialog {
    Q_OBJECT
public:
    enum {
        IDD = 237,
        IDC_TEXT = 1235,
        IDC_M1 = 1280,
        IDC_M2 = 1279,
        IDC_M3 = 1266,
        IDC_M4 = 1267,
        IDC_TRACE_A = 1281,
        IDC_TRACE_B = 1282,
        IDC_TRACE_C = 1268,
        IDC_TRACE_D = 1269,
        IDC_NO_VIEW = 1270
    };
    explicit CRecallDialog(QWidget* parent = nullptr);

    QString m_strText;
    int m_nMemory = -1;
    int m_nTrace = -1;

protected:
    void OnInitDialog() override;
    BOOL OnOK() override;

private:
    QLabel* m_text;
    QButtonGroup* m_memories;
    QButtonGroup* m_traces;
};

// A message with three buttons whose labels the caller chooses; m_nResult says which was pressed (1, 2
// or 3). The default button has the focus, and its number is the result when the dialog is closed
// without a button (Escape); 0 when the default is none of the three. An edit or a list can be shown
// below the message.
class CThreeButtonDialog : public Dialog {
    Q_OBJECT
public:
    enum {
        IDD = 257,
        IDC_BUTTON1 = 1231,
        IDC_EDIT = 1233,
        IDC_BUTTON2 = 1234,
        IDC_MESSAGE = 1235,
        IDC_BUTTON3 = 1305,
        IDC_LIST = 1322,
        IDC_ICON = 106
    };
    explicit CThreeButtonDialog(QWidget* parent = nullptr);

    QString m_strButton1 = QStringLiteral("Yes");
    QString m_strButton2 = QStringLiteral("No");
    QString m_strButton3 = QStringLiteral("Cancel");
    int m_nResult = 0;
    int m_nDefaultButton = 3;
    // The list's selected row when button 1 or 2 was pressed; -1 for none.
    int m_nListSelection = -1;
    BOOL m_bShowIcon = TRUE;
    BOOL m_bShowEdit = FALSE;
    BOOL m_bShowList = FALSE;
    // The dialog's place and size.
    QRect m_rcWindow = QRect(0, 0, 530, 150);
    QString m_strEdit;
    QString m_strMessage;
    QStringList m_listStrings;

protected:
    void OnInitDialog() override;
    BOOL OnOK() override;

private:
    void Press(int button);

    QPushButton* m_buttons[3];
    QLabel* m_icon;
    QLabel* m_message;
    QPlainTextEdit* m_edit;
    QListWidget* m_list;
};

// Makes this dialog the program's three-button question (shell/ThreeButtonQuestion.h), so that code
// without widgets can ask it. Called once at start-up.
void InstallThreeButtonQuestion();

// How the new instrument is connected: ends with the id of the button pressed (RS232 1118, GPIB 1121,
// Network 1125, LXI 1126), or IDCANCEL.
class CAddDeviceDialog : public Dialog {
    Q_OBJECT
public:
    enum { IDD = 159, IDC_RS232 = 1118, IDC_GPIB = 1121, IDC_NETWORK = 1125, IDC_LXI = 1126 };
    explicit CAddDeviceDialog(QWidget* parent = nullptr);
};
