// The "RS232 Device" dialog: the COM port and the line settings of an RS-232 instrument.
#pragma once

#include "comm/SerialDevice.h"

#include <QDialog>
#include <QList>

class QButtonGroup;
class QComboBox;

class CSerialDeviceDialog : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 160, IDC_PORT = 1324 };
    static constexpr int PORT_COUNT = 256;

    explicit CSerialDeviceDialog(QWidget* parent = nullptr);

    // Selects the port (COM n is list entry n - 1) and the buttons of the line settings; a rate that is
    // not offered selects 19200, data bits other than 7 select 8.
    void SetSettings(const SerialDeviceSettings& settings);
    // The chosen port and settings; the handshake is the one given to SetSettings.
    SerialDeviceSettings Settings() const;

    // The rates offered, in order; those above 19200 are shown disabled.
    static const QList<int>& BaudRates();

    QComboBox* PortList() const { return m_port; }
    QButtonGroup* BaudGroup() const { return m_baud; }
    QButtonGroup* ParityGroup() const { return m_parity; }
    QButtonGroup* StopBitsGroup() const { return m_stopBits; }
    QButtonGroup* DataBitsGroup() const { return m_dataBits; }

private:
    QComboBox* m_port;
    QButtonGroup* m_baud;
    QButtonGroup* m_parity;
    QButtonGroup* m_stopBits;
    QButtonGroup* m_dataBits;
    SerialDeviceSettings m_settings;
};
