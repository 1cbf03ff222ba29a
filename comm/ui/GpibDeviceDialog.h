// The "GPIB Device" dialog: the board and the primary address of a GPIB instrument.
#pragma once

#include "comm/GpibDevice.h"

#include <QDialog>
#include <QString>

class QLineEdit;

class CGpibDeviceDialog : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 161, IDC_ADDRESS = 1122, IDC_BOARD = 1123 };
    // The accepted ranges. Primary address 31 does not exist on the bus (it is the "unlisten"
    // address), so the field takes what its label promises.
    static constexpr int BOARD_MIN = 0, BOARD_MAX = 3, ADDRESS_MIN = 1, ADDRESS_MAX = 30;

    explicit CGpibDeviceDialog(QWidget* parent = nullptr);

    void SetSettings(const GpibDeviceSettings& settings);
    GpibDeviceSettings Settings() const;

    // The framework's check of an integer field: an empty text when text is a whole number from min to
    // max, otherwise the message that says what the field takes.
    static QString CheckInteger(const QString& text, int min, int max);

    QLineEdit* BoardEdit() const { return m_board; }
    QLineEdit* AddressEdit() const { return m_address; }

    // OK checks the address first, then the board; a field out of range is reported, gets the focus and
    // the dialog stays open.
    void accept() override;

private:
    QLineEdit* m_board;
    QLineEdit* m_address;
};
