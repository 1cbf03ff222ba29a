// The panel list's commands.
#include "waveform/PanelListActions.h"

#include "comm/Device.h"
#include "comm/ScopeDevice.h"
#include "framework/AppPaths.h"
#include "framework/Prompter.h"
#include "framework/Shell.h"
#include "shell/DisplayRefresh.h"
#include "shell/FileUtils.h"
#include "shell/QuorvexApp.h"
#include "waveform/PanelFiles.h"

#include <QDir>
#include <QFile>

namespace {
// Both transfers count against this one total, whatever the size of the setup.
constexpr int kPanelProgressTotal = 4000;
// A setup takes the instrument a while to apply; the send waits this long for its answers.
constexpr float kSendPanelTimeout = 30.0f;

// Joins a row's file name to the folder the last rebuild stored, so the commands act on the files
// that were listed. With nothing stored the folder is ".", the current directory.
QString PanelPath(const QString& fileName) {
    return QDir(StoredPanelsFolder()).filePath(fileName);
}

// The progress window with its Cancel button and its callback installed in the device, for one transfer.
class PanelProgress {
public:
    // Opening the window and installing its callback happen together, and the destructor undoes
    // both on each way out, early returns included. Copying is deleted because a second copy would
    // end the progress twice.
    PanelProgress(CDevice* device, const QString& text) : m_device(device) {
        m_device->SetProgressCallback(
            theApp.StartProgress(QStringLiteral("Progress"), text, kPanelProgressTotal, FALSE));
    }
    ~PanelProgress() {
        theApp.EndProgress();
        m_device->SetProgressCallback(nullptr);
    }
    PanelProgress(const PanelProgress&) = delete;
    PanelProgress& operator=(const PanelProgress&) = delete;

private:
    CDevice* m_device;
};

// headerDigits matches the digit after "#" in the block headers of the panel kinds: 8 for ".qln",
// 9 for ".pnl", and 0 for a setup script.
struct PanelSaveFormat {
    const char* extension;
    const char* filter;
    int headerDigits;
};
PanelSaveFormat SaveFormatFor(int modelFamily) {
    if (modelFamily == FAMILY_QUILLON)
        return {"qln", "Panel Files (*.qln)|*.qln||", 8};
    if (modelFamily == FAMILY_CLASSIC)
        return {"pnl", "Panel Files (*.pnl)|*.pnl||", 9};
    return {"yss", "Panel Files (*.yss)|*.yss||", 0};
}
} // namespace

BOOL GetPanelFromScope() {
    CDevice* device = theApp.GetActiveDevice();
    CScopeDevice scope(device);
    if (!theApp.CheckDeviceResponds())
        return FALSE;
    // Lives until the function returns, so the callback is still installed while the message box
    // or the export below runs.
    PanelProgress progress(device, QStringLiteral("Reading panel..."));
    QByteArray panel;
    if (!scope.GetPanel(panel)) {
        QvMessageBox(QStringLiteral("Could not get panel from scope"));
        return FALSE;
    }
    QString folder = StoredPanelsFolder();
    QString path = QStringLiteral("DSO Panel");
    const PanelSaveFormat format = SaveFormatFor(device->ModelFamily);
    ExportByteArray(folder, path, &panel, TRUE, QString::fromLatin1(format.extension),
                    QString::fromLatin1(format.filter), format.headerDigits);
    return TRUE;
}

BOOL SendPanelToScope(const QString& fileName) {
    if (!theApp.CheckDeviceResponds())
        return FALSE;
    CDevice* device = theApp.GetActiveDevice();
    CScopeDevice scope(device);
    BOOL sent = FALSE;
    {
        // The inner block ends the progress and clears the callback before the display is
        // refreshed.
        PanelProgress progress(device, QStringLiteral("Sending panel..."));
        QString path = PanelPath(fileName);
        QByteArray panel;
        if (!ImportByteArray(path, &panel, FALSE, QStringLiteral("img"),
                             QStringLiteral("Image Files (*.img)|*.img|All Files(*.*)|*.*||"))) {
            QvMessageBox(QStringLiteral("Could not read panel from disk"));
        } else {
            // Set only once the file has been read, so an unreadable file leaves the device's
            // timeout as it was.
            device->SetTimeout(kSendPanelTimeout);
            sent = scope.SendPanel(panel);
            if (!sent) {
                // An instrument that still answers here has really failed or refused the setup.
                // One that stays silent may just be busy applying it, so it gets the milder text.
                // The Quillon family gets the failure text whatever the wait returns.
                if (device->WaitForOPC() || device->ModelFamily == FAMILY_QUILLON)
                    QvMessageBox(QStringLiteral("Attempt to send panel failed\n(or scope rejected panel)"));
                else
                    QvMessageBox(QStringLiteral(
                        "The scope accepted the panel but is not currently\nresponding to remote "
                        "control.\nIf the "
                        "scope is currently configured to perform lengthy\nprocessing then this is normal. "
                        "Simply wait for it to complete."));
            }
        }
    }
    RefreshFirstDisplayWindow();
    return sent;
}

BOOL DeletePanelFile(const QString& fileName) {
    if (QvMessageBox(QStringLiteral("Are you sure that you wish to delete\nthe selected panel file?"),
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
        return FALSE;
    // Fails for a file that is already gone as well, so the result is then FALSE too.
    if (!QFile::remove(PanelPath(fileName))) {
        QvMessageBox(QStringLiteral("Could not delete the selected panel file\n(is drive write-protected?)"));
        return FALSE;
    }
    return TRUE;
}

BOOL RenamePanelFile(const QString& fileName, const QString& newName) {
    // The file keeps its extension as it is written on disk (".pnl" stays ".pnl").
    const qsizetype dot = fileName.lastIndexOf('.');
    // Only the part from the last dot on is kept: "a.b.PNL" renamed to "c" becomes "c.PNL". A name
    // without a dot gets no extension.
    const QString extension = dot >= 0 ? fileName.mid(dot) : QString();
    // QFile::rename does not overwrite, so a name already taken ends in this message too.
    if (!QFile::rename(PanelPath(fileName), PanelPath(newName + extension))) {
        QvMessageBox(QStringLiteral("Could not rename the selected panel file\n(is drive write-protected?)"));
        return FALSE;
    }
    return TRUE;
}

void EditPanelFile(const QString& fileName) {
    // With an empty name the path would be that of the folder itself.
    if (!fileName.isEmpty())
        Shell::Instance().EditText(PanelPath(fileName));
}

void ExplorePanelsFolder() {
    OpenExplorer(AppPaths::PanelsFolder());
}
