// Reading the command line's switches and file name.
#include "framework/CommandLineInfo.h"

// Walks the words once, left to right: switches choose the shell command or a start mode, and
// other words fill the file name, then the printer fields while /pt is still owed some. Nothing is
// reset first, so a second call builds on the result of the one before.
void CommandLineInfo::Parse(const QStringList& args) {
    int printToArgs = 0; // words still owed to /pt: printer, driver, port
    for (const QString& arg : args) {
        // A lone "/" or "-" counts as an ordinary word.
        const bool isSwitch =
            arg.size() > 1 && (arg.startsWith(QLatin1Char('/')) || arg.startsWith(QLatin1Char('-')));
        if (isSwitch) {
            printToArgs = 0;
            const QString name = arg.mid(1);
            const auto is = [&name](const char* s) {
                return name.compare(QLatin1String(s), Qt::CaseInsensitive) == 0;
            };
            if (is("pt")) {
                m_nShellCommand = FilePrintTo;
                // For /pt a.bmp P D Q the file name takes a.bmp and leaves the count at 3; then P,
                // D and Q fill printer, driver and port.
                printToArgs = 3;
            } else if (is("p")) {
                m_nShellCommand = FilePrint;
            } else if (is("Register") || is("Regserver")) {
                m_nShellCommand = AppRegister;
            } else if (is("Unregister") || is("Unregserver")) {
                m_nShellCommand = AppUnregister;
            } else if (is("dde")) {
                m_nShellCommand = FileDDE;
            } else if (is("Embedding")) {
                m_bRunEmbedded = TRUE;
                m_bShowSplash = FALSE;
            } else if (is("Automation")) {
                m_bRunAutomated = TRUE;
                m_bShowSplash = FALSE;
            }
            continue;
        }
        if (m_fileName.isEmpty()) {
            m_fileName = arg;
            // Only the default gives way: /p a.bmp stays FilePrint, a.bmp alone becomes FileOpen.
            if (m_nShellCommand == FileNew)
                m_nShellCommand = FileOpen;
        } else if (printToArgs == 3) {
            m_printerName = arg;
            --printToArgs;
        } else if (printToArgs == 2) {
            m_driverName = arg;
            --printToArgs;
        } else if (printToArgs == 1) {
            m_portName = arg;
            --printToArgs;
        }
    }
}
