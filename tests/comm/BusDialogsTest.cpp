// The GPIB, RS-232 and VISA settings dialogs: what they show for the settings they are given, what
// they give back, and the GPIB dialog's range checks on OK.
#include "comm/ui/GpibDeviceDialog.h"
#include "comm/ui/SerialDeviceDialog.h"
#include "comm/ui/VisaDeviceDialog.h"
#include "support/ScriptedPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives the three dialogs through their widgets without showing them: a test passes settings in,
// reads the controls, changes some and reads the settings back. The GPIB test also calls accept()
// and reads the messages collected by a ScriptedPrompter. The fixture makes sure a QApplication
// exists before a test builds a dialog, and drops the one it made afterwards.
class BusDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt allows one application object per process. If a main() has already made it, m_app
        // stays null and TearDown has nothing to destroy.
        if (!QApplication::instance())
            m_app = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    // QApplication keeps references to argc and argv, so these are members declared before m_app
    // and outlive it.
    int m_argc = 1;
    char m_name[5] = "test";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
};

TEST_F(BusDialogsTest, GpibDialogChecksAddressThenBoard) {
    CGpibDeviceDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "GPIB Device");
    dialog.SetSettings({2, 12});
    EXPECT_EQ(dialog.BoardEdit()->text(), "2");
    EXPECT_EQ(dialog.AddressEdit()->text(), "12");

    struct Case {
        const char* board;
        const char* address;
        const char* message; // nullptr: accepted
    };
    // The accepted rows sit on the limits, boards 0 and 3 and address 30; the refused ones lie
    // just outside, such as 31 and 4. Text that is no number gets its own message without a range.
    const Case cases[] = {
        {"0", "1", nullptr},
        {"3", "30", nullptr},
        {" 1 ", "7", nullptr},
        {"0", "31", "Please enter an integer between 1 and 30."},
        {"0", "0", "Please enter an integer between 1 and 30."},
        {"4", "5", "Please enter an integer between 0 and 3."},
        {"-1", "5", "Please enter an integer between 0 and 3."},
        {"x", "5", "Please enter an integer."},
        // Both wrong: the address is reported first.
        {"9", "99", "Please enter an integer between 1 and 30."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.board, c.address).toStdString());
        // A new prompter for each case keeps earlier messages out of Texts().
        ScriptedPrompter prompter;
        // The dialog is reused, so without this reset the Accepted left by the third case would
        // still be there when the fourth, address 31, is refused.
        dialog.setResult(QDialog::Rejected);
        dialog.BoardEdit()->setText(c.board);
        dialog.AddressEdit()->setText(c.address);
        dialog.accept();
        if (c.message) {
            EXPECT_EQ(prompter.Texts(), QStringList{c.message});
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
        } else {
            EXPECT_TRUE(prompter.Texts().isEmpty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            const GpibDeviceSettings s = dialog.Settings();
            EXPECT_EQ(s.Board, QString(c.board).trimmed().toInt());
            EXPECT_EQ(s.Address, QString(c.address).toInt());
        }
    }
}

TEST_F(BusDialogsTest, SerialDialogShowsAndReturnsTheSettings) {
    CSerialDeviceDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "RS232 Device");
    ASSERT_EQ(dialog.PortList()->count(), 256);
    EXPECT_EQ(dialog.PortList()->itemText(0), "COM 1");
    EXPECT_EQ(dialog.PortList()->itemText(255), "COM 256");
    // The rates above 19200 are offered but disabled.
    for (int rate : CSerialDeviceDialog::BaudRates())
        EXPECT_EQ(dialog.BaudGroup()->button(rate)->isEnabled(), rate <= 19200) << rate;

    struct Case {
        SerialDeviceSettings given;
        int portIndex;
        int baud, parity, stopBits, dataBits; // the buttons checked
    };
    // Ports count from 1 and list rows from 0, so port 3 must select row 2 and port 256 row 255.
    const Case cases[] = {
        {{3, {9600, 7, SERIAL_PARITY_EVEN, SERIAL_STOP_TWO, 0}},
         2,
         9600,
         SERIAL_PARITY_EVEN,
         SERIAL_STOP_TWO,
         7},
        {{1, {14400, 8, SERIAL_PARITY_ODD, SERIAL_STOP_ONE_AND_HALF, 1}},
         0,
         14400,
         SERIAL_PARITY_ODD,
         SERIAL_STOP_ONE_AND_HALF,
         8},
        // A rate that is not offered shows 19200; data bits other than 7 show 8.
        {{256, {12345, 6, SERIAL_PARITY_NONE, SERIAL_STOP_ONE, 1}},
         255,
         19200,
         SERIAL_PARITY_NONE,
         SERIAL_STOP_ONE,
         8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.portIndex);
        dialog.SetSettings(c.given);
        EXPECT_EQ(dialog.PortList()->currentIndex(), c.portIndex);
        EXPECT_EQ(dialog.BaudGroup()->checkedId(), c.baud);
        EXPECT_EQ(dialog.ParityGroup()->checkedId(), c.parity);
        EXPECT_EQ(dialog.StopBitsGroup()->checkedId(), c.stopBits);
        EXPECT_EQ(dialog.DataBitsGroup()->checkedId(), c.dataBits);
        const SerialDeviceSettings back = dialog.Settings();
        EXPECT_EQ(back.Port, c.portIndex + 1);
        // Compared with the rate shown, not the one given: 12345 comes back as 19200.
        EXPECT_EQ(back.Line.BaudRate, c.baud);
        EXPECT_EQ(back.Line.HardwareHandshake, c.given.Line.HardwareHandshake);
    }
    // Starts from what the last case left, 8 data bits and one stop bit. Only port, rate and
    // parity change, hence "2400,8,O,1", and row 4 gives port 5.
    dialog.PortList()->setCurrentIndex(4);
    dialog.BaudGroup()->button(2400)->setChecked(true);
    dialog.ParityGroup()->button(SERIAL_PARITY_ODD)->setChecked(true);
    const SerialDeviceSettings edited = dialog.Settings();
    EXPECT_EQ(edited.Port, 5);
    EXPECT_EQ(FormatSerialSettings(edited.Line), "2400,8,O,1");
}

TEST_F(BusDialogsTest, VisaDialogShowsAndReturnsTheSettings) {
    CVisaDeviceDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "VISA Device");
    EXPECT_EQ(dialog.AddressEdit()->maxLength(), 254);
    dialog.SetSettings({"10.0.0.5", "desc", "family", "rate", "4", "mem"});
    EXPECT_EQ(dialog.AddressEdit()->text(), "10.0.0.5");
    dialog.AddressEdit()->setText("scope.lab");
    const NetworkDeviceSettings s = dialog.Settings();
    EXPECT_EQ(s.Address, "scope.lab");
    // Only the address was edited; the simulation values must come back as they were given.
    EXPECT_EQ(s.SimDesc, "desc");
    EXPECT_EQ(s.SimChannels, "4");
}

} // namespace
