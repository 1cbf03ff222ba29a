// The "RS232 Device" dialog.
#include "comm/ui/SerialDeviceDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A group box of radio buttons, one per (text, id), in a button group that reports the ids.
QButtonGroup* RadioGroup(QWidget* parent, QLayout* into, const QString& title,
                         const QList<QPair<QString, int>>& choices, int columns = 1) {
    auto* box = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(box);
    // The group is a child of the box, so it lives as long as the buttons it manages and the
    // caller need not delete it.
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < choices.size(); ++i) {
        auto* button = new QRadioButton(choices[i].first, box);
        group->addButton(button, choices[i].second);
        // Fills row by row: with 3 columns, choice 4 lands in row 1, column 1.
        grid->addWidget(button, i / columns, i % columns);
    }
    into->addWidget(box);
    return group;
}

} // namespace

const QList<int>& CSerialDeviceDialog::BaudRates() {
    static const QList<int> rates = {110,  300,   600,   1200,  2400,  4800,
                                     9600, 14400, 19200, 38400, 57600, 115200};
    return rates;
}

CSerialDeviceDialog::CSerialDeviceDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("RS232 Device"));
    auto* layout = new QVBoxLayout(this);

    auto* portRow = new QHBoxLayout;
    auto* portLabel = new QLabel(QStringLiteral("RS232 Port"), this);
    m_port = new QComboBox(this);
    m_port->setObjectName(QStringLiteral("port"));
    for (int n = 1; n <= PORT_COUNT; ++n)
        m_port->addItem(QStringLiteral("COM %1").arg(n));
    portLabel->setBuddy(m_port);
    portRow->addWidget(portLabel);
    portRow->addWidget(m_port, 1);
    layout->addLayout(portRow);

    // The rate itself serves as the button id, so checkedId gives the baud rate without a lookup
    // table.
    QList<QPair<QString, int>> rates;
    for (int rate : BaudRates())
        rates.append({QString::number(rate), rate});
    m_baud = RadioGroup(this, layout, QStringLiteral("Baud Rate"), rates, 3);
    // Disabling only stops the user from picking these rates. SetSettings can still check such a
    // button, so a stored 38400 stays selected and comes back from Settings.
    for (QAbstractButton* button : m_baud->buttons())
        button->setEnabled(m_baud->id(button) <= 19200);
    auto* note =
        new QLabel(QStringLiteral("Note: Baud-Rates higher than 19.2k are disabled for this release."), this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    // SetSettings clamps parity and stop bits to 0 ... 2 and uses the result as a button id. The
    // ids given here must cover these three values, because QButtonGroup::button returns null for
    // an unknown id.
    m_parity = RadioGroup(this, row, QStringLiteral("Parity"),
                          {{QStringLiteral("None"), SERIAL_PARITY_NONE},
                           {QStringLiteral("Odd"), SERIAL_PARITY_ODD},
                           {QStringLiteral("Even"), SERIAL_PARITY_EVEN}});
    m_stopBits = RadioGroup(this, row, QStringLiteral("Stop Bits"),
                            {{QStringLiteral("1"), SERIAL_STOP_ONE},
                             {QStringLiteral("1.5"), SERIAL_STOP_ONE_AND_HALF},
                             {QStringLiteral("2"), SERIAL_STOP_TWO}});
    m_dataBits = RadioGroup(this, row, QStringLiteral("Data Bits"),
                            {{QStringLiteral("7"), 7}, {QStringLiteral("8"), 8}});

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CSerialDeviceDialog::SetSettings(const SerialDeviceSettings& settings) {
    // The whole structure is kept because some of it has no widget; Settings starts from this copy
    // and overwrites only what the dialog shows.
    m_settings = settings;
    // The port is clamped before it becomes an index: port 0 selects COM 1 (index 0) and port 300
    // selects COM 256 (index 255).
    m_port->setCurrentIndex(qBound(1, settings.Port, PORT_COUNT) - 1);
    const SerialPortSettings& line = settings.Line;
    // Only a rate from BaudRates has a button, so any other value must be replaced before the
    // lookup or the call would go through a null pointer.
    m_baud->button(BaudRates().contains(line.BaudRate) ? line.BaudRate : 19200)->setChecked(true);
    m_parity->button(qBound(0, line.Parity, 2))->setChecked(true);
    m_stopBits->button(qBound(0, line.StopBits, 2))->setChecked(true);
    m_dataBits->button(line.DataBits == 7 ? 7 : 8)->setChecked(true);
}

// Gives usable values even when SetSettings was never called: the list then stands at its first
// entry, and groups without a checked button fall back as below.
SerialDeviceSettings CSerialDeviceDialog::Settings() const {
    SerialDeviceSettings settings = m_settings;
    settings.Port = m_port->currentIndex() + 1;
    // checkedId is -1 while no button is checked; the rate then becomes 19200, parity and stop
    // bits become 0, and data bits become 8.
    settings.Line.BaudRate = m_baud->checkedId() > 0 ? m_baud->checkedId() : 19200;
    settings.Line.Parity = qMax(0, m_parity->checkedId());
    settings.Line.StopBits = qMax(0, m_stopBits->checkedId());
    settings.Line.DataBits = m_dataBits->checkedId() == 7 ? 7 : 8;
    return settings;
}
