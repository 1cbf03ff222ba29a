// The general-purpose dialogs.
#include "shell/ui/SharedDialogs.h"

#include "shell/ThreeButtonQuestion.h"
#include "shell/ui/Pictures.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Implements the small dialogs on one pattern: the caller sets public members before showing the
// dialog, OnInitDialog copies them into the widgets, and OnOK copies the answers back. Members set
// after the dialog has opened are therefore not shown. Two dialogs answer by button instead: the
// three-button one records the number in Press and then accepts, and the bus choice ends with the
// id of the button pressed. The three-button dialog is also wrapped in a question object that is
// installed for callers elsewhere.
QPushButton* Button(Dialog* dialog, const QString& text, int id) {
    auto* b = Dialog::WithId(new QPushButton(text, dialog), id);
    b->setAutoDefault(false);
    return b;
}

// The id names the control, while the index is the button's number in the group, which checkedId
// returns and CheckRadio takes. The index must not be -1, as QButtonGroup would then assign a
// number of its own.
QRadioButton* Radio(Dialog* dialog, QButtonGroup* group, const QString& text, int id, int index) {
    auto* r = Dialog::WithId(new QRadioButton(text, dialog), id);
    group->addButton(r, index);
    return r;
}

// DDX of a radio group: index -1 leaves every button clear.
void CheckRadio(QButtonGroup* group, int index) {
    // An exclusive group does not let its checked button be cleared, so the rule is lifted while
    // all are cleared and restored before one is checked. Index 2 then checks M3 among the
    // memories; for -1, button() gives null.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
    if (QAbstractButton* b = group->button(index))
        b->setChecked(true);
}
} // namespace

// ---- Text requester -------------------------------------------------------------------------------

CTextRequesterDialog::CTextRequesterDialog(QWidget* parent) : Dialog(parent) {
    setWindowTitle(QStringLiteral("Text Requester"));
    m_prompt = WithId(new QLabel(this), IDC_PROMPT);
    m_answer = WithId(new QLineEdit(this), IDC_ANSWER);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_answer);
    layout->addLayout(OkCancelRow(this));
    setMinimumWidth(360);
}

void CTextRequesterDialog::OnInitDialog() {
    m_prompt->setText(m_strPrompt);
    // A preset answer longer than the limit is kept whole; the limit holds for typing.
    m_answer->setMaxLength(qMax(qMax(m_nLimit, 1), static_cast<int>(m_strAnswer.size())));
    // Must follow setMaxLength, since a line edit cuts its text to the limit. With a limit of 5
    // and a preset answer of 8 characters the maximum is 8; with a limit of 0 and no preset it is
    // 1.
    m_answer->setText(m_strAnswer);
    ApplySelection();
}

void CTextRequesterDialog::setVisible(bool visible) {
    Dialog::setVisible(visible);
    // Again once the window is up: a field that gets the focus as a dialog opens selects all its text.
    if (visible)
        ApplySelection();
}

void CTextRequesterDialog::ApplySelection() {
    m_answer->setFocus(Qt::OtherFocusReason);
    const int length = static_cast<int>(m_answer->text().size());
    // Both ends are clamped to the text. With 7 characters, 0x00050002 gives start 2 and end 5 and
    // selects three characters; the default gives 65535 twice, both cut to 7, so only the caret is
    // placed. A start behind the end gives a negative length, which selects backwards.
    const int start = qMin(static_cast<int>(m_dwSelection & 0xFFFF), length);
    const int end = qMin(static_cast<int>((m_dwSelection >> 16) & 0xFFFF), length);
    if (start == end)
        m_answer->setCursorPosition(end);
    else
        m_answer->setSelection(start, end - start);
}

BOOL CTextRequesterDialog::OnOK() {
    m_strAnswer = m_answer->text();
    return TRUE;
}

// ---- Text editor ----------------------------------------------------------------------------------

CTextEditorDialog::CTextEditorDialog(QWidget* parent) : Dialog(parent) {
    setWindowTitle(QStringLiteral("Text editor"));
    m_text = WithId(new QPlainTextEdit(this), IDC_TEXT);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    // Fills m_ok and m_cancel, which OnInitDialog needs for the read-only state.
    layout->addLayout(OkCancelRow(this, &m_ok, &m_cancel));
    resize(560, 420);
}

void CTextEditorDialog::OnInitDialog() {
    setWindowTitle(m_strCaption);
    QString shown = m_strText;
    // The editor works with LF alone, and OnOK puts the CR back: "A\r\nB" is shown as "A\nB" and
    // returned as "A\r\nB".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text->setPlainText(shown);
    m_ok->setEnabled(!m_bReadOnly);
    m_ok->setDefault(!m_bReadOnly);
    m_cancel->setDefault(m_bReadOnly != FALSE);
}

BOOL CTextEditorDialog::OnOK() {
    // Holds the read-only rule also for an accept that does not come from the disabled button;
    // m_strText stays as it was.
    if (m_bReadOnly)
        return FALSE;
    m_strText = m_text->toPlainText();
    // toPlainText separates lines with LF alone, so no CR is doubled. A text that came in with
    // bare LF goes back with CR LF.
    m_strText.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return TRUE;
}

// ---- Soft-key tip ---------------------------------------------------------------------------------

CSoftKeyTipDialog::CSoftKeyTipDialog(QWidget* parent) : Dialog(parent) {
    setWindowTitle(m_strCaption);
    m_text1 = WithId(new QLabel(this), IDC_TEXT1);
    m_text2 = WithId(new QLabel(this), IDC_TEXT2);
    m_dontShow =
        WithId(new QCheckBox(QStringLiteral("Don't display this tip anymore."), this), IDC_DONT_SHOW);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text1);
    layout->addWidget(m_text2);
    layout->addWidget(m_dontShow);
    auto* row = new QHBoxLayout;
    auto* ok = Button(this, QStringLiteral("OK"), IDOK);
    // Button switches auto-default off, so the default has to be set explicitly.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &Dialog::accept);
    row->addStretch();
    row->addWidget(ok);
    layout->addLayout(row);
}

void CSoftKeyTipDialog::OnInitDialog() {
    // Set again, because the constructor could only use the default caption; the caller assigns
    // its own afterwards.
    setWindowTitle(m_strCaption);
    m_text1->setText(m_strText1);
    m_text2->setText(m_strText2);
    m_dontShow->setChecked(m_bDontShow != 0);
}

BOOL CSoftKeyTipDialog::OnOK() {
    m_bDontShow = m_dontShow->isChecked() ? 1 : 0;
    return TRUE;
}

// ---- Recall choice --------------------------------------------------------------------------------

CRecallDialog::CRecallDialog(QWidget* parent) : Dialog(parent) {
    setWindowTitle(QStringLiteral("Quorvex"));
    m_text = WithId(new QLabel(this), IDC_TEXT);
    m_memories = new QButtonGroup(this);
    m_traces = new QButtonGroup(this);

    auto* memoryBox = new QGroupBox(QStringLiteral("to Memory"), this);
    auto* memoryRow = new QHBoxLayout(memoryBox);
    // The control ids are not in sequence, so the position in the table gives the value: M3 has id
    // 1266 but index 2. The trace table below works the same way.
    const int memoryIds[] = {IDC_M1, IDC_M2, IDC_M3, IDC_M4};
    for (int i = 0; i < 4; ++i)
        memoryRow->addWidget(Radio(this, m_memories, QStringLiteral("M%1").arg(i + 1), memoryIds[i], i));

    auto* traceBox = new QGroupBox(QStringLiteral("view as Trace"), this);
    auto* traceRow = new QHBoxLayout(traceBox);
    const int traceIds[] = {IDC_TRACE_A, IDC_TRACE_B, IDC_TRACE_C, IDC_TRACE_D};
    for (int i = 0; i < 4; ++i)
        traceRow->addWidget(Radio(this, m_traces, QString(QLatin1Char(char('A' + i))), traceIds[i], i));
    // Follows the four traces 0 to 3, so "No view" is a choice of its own, distinct from -1 for no
    // choice.
    traceRow->addWidget(Radio(this, m_traces, QStringLiteral("No view"), IDC_NO_VIEW, 4));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(memoryBox);
    layout->addWidget(traceBox);
    layout->addLayout(OkCancelRow(this));
}

void CRecallDialog::OnInitDialog() {
    m_text->setText(m_strText);
    CheckRadio(m_memories, m_nMemory);
    CheckRadio(m_traces, m_nTrace);
}

BOOL CRecallDialog::OnOK() {
    // checkedId returns -1 when no button is checked, the same value the members use for no
    // choice.
    m_nMemory = m_memories->checkedId();
    m_nTrace = m_traces->checkedId();
    return TRUE;
}

// ---- Three buttons --------------------------------------------------------------------------------

CThreeButtonDialog::CThreeButtonDialog(QWidget* parent) : Dialog(parent) {
    setWindowTitle(QStringLiteral("Quorvex"));
    const int ids[3] = {IDC_BUTTON1, IDC_BUTTON2, IDC_BUTTON3};
    for (int i = 0; i < 3; ++i) {
        m_buttons[i] = Button(this, QString(), ids[i]);
        // The last button at x = 380 ends 20 pixels inside the default 530-pixel width, as the first
        // starts 20 pixels in.
        m_buttons[i]->resize(130, 26);
        // The number i is captured by value, and the array positions 0 to 2 are reported as
        // buttons 1 to 3.
        connect(m_buttons[i], &QPushButton::clicked, this, [this, i] { Press(i + 1); });
    }
    m_icon = WithId(new QLabel(this), IDC_ICON);
    m_icon->setPixmap(LoadIconResource(IDC_ICON).pixmap(32, 32));
    m_icon->setGeometry(20, 20, 32, 32);
    m_message = WithId(new QLabel(this), IDC_MESSAGE);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_edit = WithId(new QPlainTextEdit(this), IDC_EDIT);
    m_edit->hide();
    m_list = WithId(new QListWidget(this), IDC_LIST);
    m_list->hide();
}

void CThreeButtonDialog::OnInitDialog() {
    m_buttons[0]->setText(m_strButton1);
    m_buttons[1]->setText(m_strButton2);
    m_buttons[2]->setText(m_strButton3);
    move(m_rcWindow.topLeft());
    // The size is fixed because the children are placed by coordinates, with no layout to move
    // them when the window changes.
    setFixedSize(m_rcWindow.size());
    const int clientWidth = m_rcWindow.width();
    const int clientHeight = m_rcWindow.height();
    const int xs[3] = {20, 200, 380};
    // In the default height of 150 the buttons start at y = 115 and, being 26 high, end at 141.
    for (int i = 0; i < 3; ++i)
        m_buttons[i]->move(xs[i], clientHeight - 35);

    m_icon->setVisible(m_bShowIcon != FALSE);
    m_message->setText(m_strMessage);
    const int textLeft = m_bShowIcon ? 70 : 20;
    // With the icon and the default 530 x 150 window the message is 440 wide and 85 high, from y =
    // 20 to 105, which leaves 10 pixels above the buttons. The minimum of 14 keeps some height in
    // a very low window.
    m_message->setGeometry(textLeft, 20, clientWidth - textLeft - 20, qMax(14, clientHeight - 35 - 30));
    // The message shrinks to a strip from y = 12 to 26 above the edit, which ends at 275. The
    // buttons stay clear of it from a window height of 310, so the caller has to enlarge
    // m_rcWindow. The list takes the same rectangle, so only one of the two can be seen properly.
    if (m_bShowEdit) {
        m_edit->setPlainText(m_strEdit);
        m_edit->setGeometry(20, 35, 150, 240);
        m_edit->show();
        m_message->setGeometry(20, 12, clientWidth - 40, 14);
    }
    if (m_bShowList) {
        // Emptied first, so that showing the same dialog again does not add the strings twice.
        m_list->clear();
        m_list->addItems(m_listStrings);
        m_list->setGeometry(20, 35, 150, 240);
        m_list->show();
        m_message->setGeometry(20, 12, clientWidth - 40, 14);
    }
    // Clears the result of an earlier run, then presets the default button's number: with default
    // 2 the result is 2 until Press replaces it.
    m_nResult = 0;
    if (m_nDefaultButton >= 1 && m_nDefaultButton <= 3) {
        QPushButton* def = m_buttons[m_nDefaultButton - 1];
        def->setDefault(true);
        def->setFocus(Qt::OtherFocusReason);
        m_nResult = m_nDefaultButton;
    }
}

void CThreeButtonDialog::Press(int button) {
    m_nResult = button;
    // Button 3 leaves m_nListSelection as it was. For the others, currentRow is -1 when no row is
    // current.
    if (button != 3)
        m_nListSelection = m_list->currentRow();
    accept();
}

BOOL CThreeButtonDialog::OnOK() {
    m_strEdit = m_edit->toPlainText();
    return TRUE;
}

namespace {
class DialogThreeButtonQuestion : public ThreeButtonQuestion {
public:
    int Ask(const ThreeButtonRequest& request) override {
        CThreeButtonDialog dialog;
        dialog.m_strMessage = request.message;
        dialog.m_strButton1 = request.button1;
        dialog.m_strButton2 = request.button2;
        dialog.m_strButton3 = request.button3;
        dialog.m_nDefaultButton = request.defaultButton;
        // Tall enough for the whole message beside the icon, above the buttons.
        const int textWidth = dialog.m_rcWindow.width() - 90;
        // Measures the wrapped message at the width OnInitDialog will give it: 530 less 70 on the
        // left and 20 on the right is 440. The height of 10000 only leaves room for wrapping.
        const QRect text =
            QFontMetrics(dialog.font())
                .boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, request.message);
        // The window only grows. A text 60 high needs 145 and keeps the default 150; one 100 high
        // gives 185, in which OnInitDialog makes the message 120 high.
        dialog.m_rcWindow.setHeight(qMax(dialog.m_rcWindow.height(), text.height() + 85));
        dialog.DoModal();
        return dialog.m_nResult;
    }
};
} // namespace

void InstallThreeButtonQuestion() {
    // Install is given only a pointer, so the object is static and outlives this call.
    static DialogThreeButtonQuestion question;
    ThreeButtonQuestion::Install(&question);
}

// ---- Add device -----------------------------------------------------------------------------------

CAddDeviceDialog::CAddDeviceDialog(QWidget* parent) : Dialog(parent) {
    setWindowTitle(QStringLiteral("Add Device"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("How is the Instrument connected to the PC?"), this));
    const struct {
        const char* button;
        const char* text;
        int id;
    } choices[] = {
        {"RS232", "RS232 cable (COM1..256)", IDC_RS232},
        {"GPIB", "GPIB (IEEE 488) connection", IDC_GPIB},
        {"Network", "ROLP over TCP/IP connection", IDC_NETWORK},
        {"LXI", "VXI11 over TCP/IP connection", IDC_LXI},
    };
    for (const auto& c : choices) {
        auto* row = new QHBoxLayout;
        auto* b = Button(this, QString::fromLatin1(c.button), c.id);
        b->setMinimumWidth(90);
        // Copied for the lambda, because the table of choices no longer exists when a button is
        // clicked. The id is what CScopeSelectorDialog::OnAdd switches on.
        const int id = c.id;
        connect(b, &QPushButton::clicked, this, [this, id] { EndDialog(id); });
        row->addWidget(b);
        row->addWidget(new QLabel(QString::fromLatin1(c.text), this), 1);
        layout->addLayout(row);
    }
    auto* row = new QHBoxLayout;
    auto* cancel = Button(this, QStringLiteral("Cancel"), IDCANCEL);
    connect(cancel, &QPushButton::clicked, this, &Dialog::reject);
    row->addStretch();
    row->addWidget(cancel);
    layout->addLayout(row);
}
