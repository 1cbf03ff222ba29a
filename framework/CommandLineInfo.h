// The program's command line as the framework reads it: switches start with '/' or '-' and are matched
// without regard to case; the first other word is a file name.
#pragma once

#include "framework/Types.h"

#include <QString>
#include <QStringList>

class CommandLineInfo {
public:
    enum ShellCommand {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppRegister,
        AppUnregister,
        FileNothing
    };

    // args are the words after the program's name.
    void Parse(const QStringList& args);

    BOOL m_bShowSplash = TRUE;
    // Started by the automation service to embed a document or to be driven ("Embedding", "Automation").
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    ShellCommand m_nShellCommand = FileNew;
    QString m_fileName;
    QString m_printerName, m_driverName, m_portName;
};
