// The terminal's dialogs.
#include "shell/ui/TerminalDialogs.h"

#include "framework/Profile.h"
#include "framework/Prompter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// ---- Settings -------------------------------------------------------------------------------------------

CTerminalSettingsDialog::CTerminalSettingsDialog(QWidget* parent) : Dialog(parent) {
    setWindowTitle(QStringLiteral("Terminal Settings"));
    m_autoUpdate =
        WithId(new QCheckBox(QStringLiteral("Automatic refresh of lower window"), this), IDC_AUTO_UPDATE);
    auto* formatBox = new QGroupBox(QStringLiteral("Display Format"), this);
    m_format = new QButtonGroup(this);
    auto* formatRow = new QHBoxLayout(formatBox);
    auto* ascii = WithId(new QRadioButton(QStringLiteral("ASCII"), formatBox), IDC_ASCII);
    auto* hex = WithId(new QRadioButton(QStringLiteral("HEX"), formatBox), IDC_HEX);
    // The button ids 0 and 1 are the values stored as DisplayFormat. OnInitDialog finds the button
    // by this id and OnOK reads it back with checkedId, so changing an id changes the meaning of
    // saved settings.
    m_format->addButton(ascii, 0);
    m_format->addButton(hex, 1);
    formatRow->addWidget(ascii);
    formatRow->addWidget(hex);
    m_fontSize = WithId(new QComboBox(this), IDC_FONT_SIZE);
    // A sorted drop-down list sorts its items as texts.
    m_fontSize->addItems({QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("8")});
    m_refreshRate = WithId(new QLineEdit(this), IDC_REFRESH_RATE);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Font Size"), this), 0, 0);
    grid->addWidget(m_fontSize, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Refresh Rate (per sec.)"), this), 1, 0);
    grid->addWidget(m_refreshRate, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_autoUpdate);
    layout->addWidget(formatBox);
    layout->addLayout(grid);
    layout->addLayout(OkCancelRow(this));
}

void CTerminalSettingsDialog::OnInitDialog() {
    // The members are filled from the profile here, so values a caller put into them before the
    // dialog opened are replaced.
    m_bAutoUpdate = TerminalProfile::AutoUpdate();
    m_nDisplayFormat = TerminalProfile::DisplayFormat();
    m_strFontSize = QString::number(TerminalProfile::FontSize());
    m_nRefreshRate = TerminalProfile::RefreshRate();

    m_autoUpdate->setChecked(m_bAutoUpdate != 0);
    // A stored format other than 0 or 1 has no button, and neither radio button is then checked by
    // this step.
    if (QAbstractButton* b = m_format->button(m_nDisplayFormat))
        b->setChecked(true);
    // The stored number is matched as text: 12 selects "12", while 11 is not in the list, gives
    // index -1 and leaves the box without a selection.
    m_fontSize->setCurrentIndex(m_fontSize->findText(m_strFontSize));
    m_refreshRate->setText(QString::number(m_nRefreshRate));
}

BOOL CTerminalSettingsDialog::OnOK() {
    int rate = 0;
    // A rate outside 1 to 100, or one that TakeInteger otherwise refuses, ends the method before a
    // member or a profile value has changed.
    if (!TakeInteger(m_refreshRate, REFRESH_RATE_MIN, REFRESH_RATE_MAX, rate))
        return FALSE;
    const QString font = m_fontSize->currentText();
    if (font.size() > 2) {
        QvMessageBox(QStringLiteral("Enter no more than 2 characters."), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // All checks are done by now, so the members and the profile are updated together or not at
    // all.
    m_bAutoUpdate = m_autoUpdate->isChecked() ? 1 : 0;
    // checkedId gives -1 when no button is checked; qMax turns that into 0, the id of ASCII.
    m_nDisplayFormat = qMax(0, m_format->checkedId());
    m_strFontSize = font;
    m_nRefreshRate = rate;

    const QString section = QString::fromLatin1(TerminalProfile::kSection);
    Profile::WriteInt(section, QStringLiteral("AutoUpdate"), m_bAutoUpdate);
    Profile::WriteInt(section, QStringLiteral("DisplayFormat"), m_nDisplayFormat);
    // Stored as a number although the member is text: "12" is written as 12, and OnInitDialog
    // turns it back into "12" for the list.
    Profile::WriteInt(section, QStringLiteral("FontSize"), m_strFontSize.toInt());
    Profile::WriteInt(section, QStringLiteral("RefreshRate"), m_nRefreshRate);
    return TRUE;
}

// ---- Macros ---------------------------------------------------------------------------------------------

const int CTerminalMacrosDialog::kNameIds[TERMINAL_MACROS] = {1008, 1009, 1010, 1011, 1044, 1012, 1013, 1014};
// The three id tables share one index: entry i belongs to macro i + 1, so they must keep the same
// order and length.
const int CTerminalMacrosDialog::kCommandIds[TERMINAL_MACROS] = {1000, 1001, 1002, 1003,
                                                                 1004, 1005, 1006, 1007};
// The ids are not one unbroken run. 1015 + i would give 1021 for i = 6, where the table has 1022,
// so look ids up here and do not compute them.
const int CTerminalMacrosDialog::kRepeatIds[TERMINAL_MACROS] = {1015, 1016, 1017, 1018,
                                                                1019, 1020, 1022, 1024};

CTerminalMacrosDialog::CTerminalMacrosDialog(QWidget* parent) : Dialog(parent) {
    setWindowTitle(QStringLiteral("Terminal Macros"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Macro Name"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Command String"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Repeat"), this), 0, 3);
    // Grid row 0 holds the headings, so macro i sits in row i + 1. The edits are created row by
    // row, and as Qt's default tab order follows creation, Tab goes through name, command and
    // repeat before the next macro.
    for (int i = 0; i < TERMINAL_MACROS; ++i) {
        m_name[i] = WithId(new QLineEdit(this), kNameIds[i]);
        m_command[i] = WithId(new QLineEdit(this), kCommandIds[i]);
        m_repeat[i] = WithId(new QLineEdit(this), kRepeatIds[i]);
        m_name[i]->setMinimumWidth(120);
        m_command[i]->setMinimumWidth(240);
        m_repeat[i]->setMaximumWidth(60);
        grid->addWidget(new QLabel(QStringLiteral("%1.").arg(i + 1), this), i + 1, 0);
        grid->addWidget(m_name[i], i + 1, 1);
        grid->addWidget(m_command[i], i + 1, 2);
        grid->addWidget(m_repeat[i], i + 1, 3);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(
        QStringLiteral("Use ALT+Fn, where 'n' is the macro number as a shortcut to execute a macro."), this));
    layout->addLayout(OkCancelRow(this));
}

// The values travel from the profile to m_macros, by OnInitDialog to the edits, by OnOK back to
// m_macros, and from there to the profile. The array must be loaded before the base class runs the
// dialog, since OnInitDialog reads it. Macros are numbered from 1 in the profile calls and from 0
// in the array.
int CTerminalMacrosDialog::DoModal() {
    for (int i = 0; i < TERMINAL_MACROS; ++i)
        m_macros[i] = LoadTerminalMacro(i + 1);
    const int result = Dialog::DoModal();
    // After any other result the profile is left as it was.
    if (result == IDOK) {
        for (int i = 0; i < TERMINAL_MACROS; ++i)
            SaveTerminalMacro(i + 1, m_macros[i]);
    }
    return result;
}

void CTerminalMacrosDialog::OnInitDialog() {
    for (int i = 0; i < TERMINAL_MACROS; ++i) {
        m_name[i]->setText(m_macros[i].name);
        m_command[i]->setText(m_macros[i].command);
        m_repeat[i]->setText(QString::number(m_macros[i].repeat));
    }
}

// Works in two passes: the repeat counts go to a local array first, and m_macros is written only
// when all have passed. If the count of macro 3 is refused, the first two have been read, but
// their entries in m_macros still hold the old values.
BOOL CTerminalMacrosDialog::OnOK() {
    int repeats[TERMINAL_MACROS];
    for (int i = 0; i < TERMINAL_MACROS; ++i) {
        if (!TakeInteger(m_repeat[i], 1, MACRO_REPEAT_MAX, repeats[i]))
            return FALSE;
    }
    // The braces fill a TerminalMacro in the order command, name, repeat, which differs from the
    // name-first order of the columns on screen.
    for (int i = 0; i < TERMINAL_MACROS; ++i)
        m_macros[i] = {m_command[i]->text(), m_name[i]->text(), repeats[i]};
    return TRUE;
}

// ---- Serial poll ----------------------------------------------------------------------------------------

const int CSerialPollDialog::kHexIds[SERIAL_POLL_RESULTS] = {1066, 1070, 1078, 1085, 1095};
// Paired with kHexIds by index: entry i of both tables shows the same result, m_results[i].
const int CSerialPollDialog::kBinaryIds[SERIAL_POLL_RESULTS] = {1091, 1093, 1097, 1099, 1101};

CSerialPollDialog::CSerialPollDialog(QWidget* parent) : Dialog(parent) {
    setWindowTitle(QStringLiteral("Serial Poll"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Hex"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Binary"), this), 0, 1);
    for (int i = 0; i < SERIAL_POLL_RESULTS; ++i) {
        // The starting texts stand for a zero byte, and OnInitDialog replaces them with the real
        // results.
        m_hex[i] = WithId(new QLineEdit(QStringLiteral("0x00"), this), kHexIds[i]);
        m_binary[i] = WithId(new QLineEdit(QStringLiteral("00000000"), this), kBinaryIds[i]);
        m_hex[i]->setReadOnly(true);
        m_binary[i]->setReadOnly(true);
        grid->addWidget(m_hex[i], i + 1, 0);
        grid->addWidget(m_binary[i], i + 1, 1);
    }
    auto* ok = WithId(new QPushButton(QStringLiteral("OK"), this), IDOK);
    ok->setDefault(true);
    // The fields are read-only and OnOK is not overridden, so this row has a single button that
    // just closes the dialog.
    connect(ok, &QPushButton::clicked, this, &Dialog::accept);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(row);
}

// The caller must have filled m_results before this call, because OnInitDialog takes the texts
// from it. Entries left alone show as zero, their initial value.
int CSerialPollDialog::FillAndShow() {
    return DoModal();
}

void CSerialPollDialog::OnInitDialog() {
    for (int i = 0; i < SERIAL_POLL_RESULTS; ++i) {
        m_hex[i]->setText(SerialPollHexText(m_results[i]));
        m_binary[i]->setText(SerialPollBinaryText(m_results[i]));
    }
}
