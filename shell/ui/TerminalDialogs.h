// The terminal's three dialogs: its settings, the editor of the eight macros, and the result of a serial
// poll. The two editors read the profile when they open and write it only on OK.
#pragma once

#include "framework/ui/Dialog.h"
#include "shell/TerminalRules.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;

class CTerminalSettingsDialog : public Dialog {
    Q_OBJECT
public:
    enum {
        IDD = 150,
        IDC_AUTO_UPDATE = 1041,
        IDC_ASCII = 1047,
        IDC_HEX = 1052,
        IDC_FONT_SIZE = 1058,
        IDC_REFRESH_RATE = 1062,
        REFRESH_RATE_MIN = 1,
        REFRESH_RATE_MAX = 100,
    };
    explicit CTerminalSettingsDialog(QWidget* parent = nullptr);

    int m_bAutoUpdate = 1;
    int m_nDisplayFormat = 0;
    QString m_strFontSize;
    int m_nRefreshRate = 10;

protected:
    void OnInitDialog() override;
    BOOL OnOK() override;

private:
    QCheckBox* m_autoUpdate;
    QButtonGroup* m_format;
    QComboBox* m_fontSize;
    QLineEdit* m_refreshRate;
};

class CTerminalMacrosDialog : public Dialog {
    Q_OBJECT
public:
    enum { IDD = 153 };
    // The edits of macro n = 1..8: name, command, repeat.
    static const int kNameIds[TERMINAL_MACROS];
    static const int kCommandIds[TERMINAL_MACROS];
    static const int kRepeatIds[TERMINAL_MACROS];

    explicit CTerminalMacrosDialog(QWidget* parent = nullptr);
    // Reads the 24 profile values, runs the dialog and on OK writes them all back.
    int DoModal();

    TerminalMacro m_macros[TERMINAL_MACROS];

protected:
    void OnInitDialog() override;
    BOOL OnOK() override;

private:
    QLineEdit* m_name[TERMINAL_MACROS];
    QLineEdit* m_command[TERMINAL_MACROS];
    QLineEdit* m_repeat[TERMINAL_MACROS];
};

class CSerialPollDialog : public Dialog {
    Q_OBJECT
public:
    enum { IDD = 151 };
    static const int kHexIds[SERIAL_POLL_RESULTS];
    static const int kBinaryIds[SERIAL_POLL_RESULTS];

    explicit CSerialPollDialog(QWidget* parent = nullptr);
    // Shows the low byte of each result as hexadecimal and binary text, modally.
    int FillAndShow();

    unsigned short m_results[SERIAL_POLL_RESULTS] = {};

protected:
    void OnInitDialog() override;

private:
    QLineEdit* m_hex[SERIAL_POLL_RESULTS];
    QLineEdit* m_binary[SERIAL_POLL_RESULTS];
};
