// The server side of the firmware update's file source: connecting, the folder listing, downloads, the
// local folder and the database retrieval with its program-version check.
#include "firmware/InternetFirmwareUpdate.h"

#include "comm/TextHelpers.h"
#include "firmware/ErrorLog.h"
#include "firmware/FirmwareListing.h"
#include "framework/Application.h"
#include "framework/Prompter.h"
#include "framework/Shell.h"
#include "shell/ProgressDialog.h"
#include "shell/RemoteFileName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace {
const char* const kTransferFailed = "File transfer failed, or file could not be found";

// Logs the libcurl code in brackets and, when the server has said anything, its last answer on a
// second line.
void LogResult(const char* what, const FtpResult& result) {
    if (result.lastReply.isEmpty())
        logError(QString::asprintf("%s (%d)", what, result.code));
    else
        logError(QString::asprintf("%s (%d)\n%s", what, result.code, qUtf8Printable(result.lastReply)));
}
} // namespace

CInternetFirmwareUpdate& FirmwareClient() {
    // All callers share this object, and with it the source, the connected mark and the loaded
    // database.
    static CInternetFirmwareUpdate client;
    return client;
}

FtpCredentials CInternetFirmwareUpdate::Credentials() const {
    return FtpCredentials{m_host, m_account, m_password};
}

QString CInternetFirmwareUpdate::LocalPath(const QString& fileName) const {
    // QDir returns an absolute name unchanged and keeps ".." parts, so this call does not confine
    // a name to the folder. GetFTPFile checks the name before it comes here.
    return QDir(m_localDir).filePath(fileName);
}

// No link stays open after this call: the stored values are used again by each later request,
// which logs in for itself. m_source must be set beforehand, as it decides whether a server is
// asked at all.
int CInternetFirmwareUpdate::Connect(const QString& host, const QString& remoteFolder, const QString& account,
                                     const QString& password, const QString& localFolder) {
    m_host = host;
    m_remoteFolder = remoteFolder;
    m_account = account;
    m_password = password;
    m_localDir = localFolder;
    if (IsCdSource()) {
        m_connected = TRUE;
        return 1;
    }
    // Cleared before the attempt, so a failed reconnect does not leave the mark of an earlier
    // success standing.
    m_connected = FALSE;
    if (const int code = FtpClient::GlobalInit()) {
        logError(QString::asprintf("Connect::InternetOpen failed (%d)", code));
        return 0;
    }
    // The probe asks for the database file, so success shows that the account works and also that
    // the folder holds what RetrieveDatabase will fetch.
    const FtpResult result =
        FtpClient(m_timeouts).Probe(Credentials(), kServerFolder, CFirmwareDatabase::kFileName);
    if (result.Succeeded()) {
        logError("Connect::InternetOpenUrl suceeded");
        m_connected = TRUE;
    } else {
        LogResult("Connect::InternetOpenUrl failed", result);
    }
    return m_connected;
}

int CInternetFirmwareUpdate::EnsureLocalDir() {
    const QFileInfo info(m_localDir);
    if (info.isDir())
        return 1;
    // Missing parent folders are made too. An empty path, a file that already has the name and a
    // failed creation all end in the message below.
    if (!m_localDir.isEmpty() && !info.exists() && QDir().mkpath(m_localDir))
        return 1;
    QvMessageBox("Could not create directory 'Firmware'. Is there a file in the Quorvex root with the name "
                 "'Firmware'?. If so, please delete it.",
                 MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

int CInternetFirmwareUpdate::LoadDatabase() {
    return m_database.Load(LocalPath(CFirmwareDatabase::kFileName));
}

// Fetches the whole folder listing for each question, as nothing is kept between calls.
int CInternetFirmwareUpdate::GetRemoteFileInfo(const QString& fileName, QDateTime& fileTime) {
    const QString name = fileName.toLower();
    QByteArray mlsd;
    FtpResult result;
    // Without a server the default code 0 would read as success, so the other branch sets an error
    // and takes the same failure path.
    if (m_connected && !IsCdSource())
        result = FtpClient(m_timeouts).ListFolder(Credentials(), kServerFolder, mlsd, kMaxListingSize);
    else
        result.code = 3; // libcurl's "malformed address": there is no server to ask
    fileTime = QDateTime::currentDateTime();
    if (!result.Succeeded()) {
        LogResult("CInternetFirmwareUpdate::InternetOpenUrl failed", result);
        return -1;
    }
    logError("CInternetFirmwareUpdate::InternetOpenUrl suceeded");
    const ListingMatch match = ScanListingForSize(RenderListing(mlsd, kServerFolder), name);
    for (const QString& line : match.lines)
        logError(QString::asprintf("Found file: %s\n%s", qUtf8Printable(name), qUtf8Printable(line)));
    // The scan's own result is passed on as it is, so a successful listing does not by itself mean
    // that the file was found.
    return match.size;
}

int CInternetFirmwareUpdate::GetRemoteFileSize(const QString& fileName) {
    QDateTime ignored;
    return GetRemoteFileInfo(fileName, ignored);
}

// The exact reason goes to the log only; the user sees the general text. The constant 0 lets a
// caller report and return in one statement.
int CInternetFirmwareUpdate::DownloadFailed(const QString& fileName, const QString& reason) {
    logError(QString::asprintf("GetFTPFile: %s: %s", qUtf8Printable(fileName), qUtf8Printable(reason)));
    QvMessageBox(kTransferFailed, MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

// For errors of the local file, not of the server: the log gets the number, the user the path and
// the reason.
int CInternetFirmwareUpdate::FileFailed(const QString& fileName, const QString& path,
                                        const FileError& error) {
    logError(QString::asprintf("Exception GetFTPFile() ftpFilename=%s error=%d", qUtf8Printable(fileName),
                               error.code));
    ReportFileError(path, error.reason);
    return 0;
}

int CInternetFirmwareUpdate::GetFTPFile(const QString& fileName) {
    // The name comes from the database, which comes from the network: it must name a file in the local
    // folder and nothing else before anything is asked or written.
    if (!IsSafeRemoteFileName(fileName)) {
        // Only the log tells of this refusal; no message box is shown.
        logError(QString::asprintf("GetFTPFile: \"%s\" is not a plain file name; nothing was fetched",
                                   qUtf8Printable(fileName)));
        return 0;
    }
    const QString localPath = LocalPath(fileName);
    if (IsCdSource()) {
        // The file is opened only as a test and closed again when it goes out of scope. Nothing is
        // copied, since with a CD the local folder is the CD's own.
        QFile file(localPath);
        if (!file.open(QIODevice::ReadOnly))
            return FileFailed(fileName, localPath, FileError::Of(file));
        return 1;
    }
    // The progress window lets events through; a second download started from one of them would share
    // this object's state, so it is refused.
    if (m_busy)
        return DownloadFailed(fileName, "another download is running");
    if (!m_connected)
        return DownloadFailed(fileName, "not connected to the server");
    // The mark spans the size question, the transfer and the message boxes. DownloadInto has
    // several ways out, so it is set and cleared here, around the one call.
    m_busy = true;
    const int result = DownloadInto(fileName, localPath);
    m_busy = false;
    return result;
}

int CInternetFirmwareUpdate::DownloadInto(const QString& fileName, const QString& localPath) {
    // A request of its own, made before the progress window exists and without an idle function.
    int expected = GetRemoteFileSize(fileName);
    // This also catches the -1 of a failed or fruitless listing.
    const bool sizeKnown = expected >= 100;
    if (!sizeKnown)
        expected = kUnknownSize;

    // The range counts blocks, not bytes: 1000000 expected bytes give 244 steps of 4096.
    CProgressDialog progress(Application::MainWindowWidget(), fileName, 0,
                             expected / int(FtpClient::kBlockSize), 1, FALSE);
    // The file is written under a temporary name beside the real one and takes the real name only once
    // it is complete and checked; until then an older copy stays as it was, and a failure leaves nothing.
    QSaveFile file(localPath);
    // The sink can only say stop, so the cause of a file error is kept here for the report after
    // Fetch returns.
    FileError fileError;
    bool fileFailed = false, cancelled = false;
    qint64 total = 0;
    const FtpClient::Sink block = [&](const char* data, qsizetype size) {
        // Opened at the first block, so a request the server turns down creates no temporary file.
        if (!file.isOpen() && !file.open(QIODevice::WriteOnly)) {
            fileError = FileError::Of(file);
            fileFailed = true;
            return false;
        }
        // A short write, as on a full disk, counts as a failure just like an error.
        if (file.write(data, size) != size) {
            fileError = FileError::Of(file);
            fileFailed = true;
            return false;
        }
        total += size;
        progress.SetText(sizeKnown ? QString::asprintf("%s: %lld of %d", "Downloading", total, expected)
                                   : QString::asprintf("%s %lld", "Downloading", total));
        progress.StepIt();
        // Asked after each block as well as in the idle function. Both set the same variable, and
        // a true value ends the request, so it is not overwritten afterwards.
        cancelled = progress.CheckCancelled();
        return !cancelled;
    };
    // Covers the times when no block arrives: connecting, logging in and a stalled server.
    const FtpClient::Idle idle = [&] {
        cancelled = progress.CheckCancelled();
        return !cancelled;
    };
    // Blocks until the request is over. The two functions use the locals above by reference, which
    // works because they are not kept beyond this call.
    const FtpResult transfer =
        FtpClient(m_timeouts).Fetch(Credentials(), kServerFolder, fileName, block, idle);

    // Tested first because a refusal by the sink also comes back as a failed transfer, and the
    // user would then be told of the server and not of the disk. The progress window closes before
    // the message appears.
    if (fileFailed) {
        progress.DestroyWindow();
        return FileFailed(fileName, localPath, fileError);
    }
    // The request failed before any data, for instance at login or because the file is missing. It
    // is reported once and left here, as the size check below would otherwise complain as well. A
    // cancel is not such a failure and goes on.
    if (!transfer.dataArrived && !transfer.Succeeded() && !cancelled) {
        progress.DestroyWindow();
        LogResult("GetFTPFile::InternetOpenUrl failed", transfer);
        QvMessageBox(kTransferFailed, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (transfer.dataArrived || transfer.Succeeded())
        logError("GetFTPFile::InternetOpenUrl suceeded");
    bool failed = false;
    if (cancelled) {
        QvMessageBox("Download aborted by user !", MB_OK | MB_ICONEXCLAMATION);
        failed = true;
    } else if (!transfer.Succeeded()) {
        LogResult(qUtf8Printable(QString("GetFTPFile: transfer of %1 failed").arg(fileName)), transfer);
        failed = true;
    }
    // libcurl's success is not enough: with 300000 bytes listed, 299999 received are refused.
    if (total != expected) {
        QvMessageBox("Incorrect file size !\n\nPlease retry the download.", MB_OK | MB_ICONEXCLAMATION);
        failed = true;
    } else if (failed && !cancelled) {
        QvMessageBox(kTransferFailed, MB_OK | MB_ICONEXCLAMATION);
    }
    progress.DestroyWindow();
    if (failed) {
        // Discards the temporary file, so the older copy under the real name stays.
        file.cancelWriting();
        return 0;
    }
    // Only now does the new file take the real name. Write errors held back until this moment and
    // a target that cannot be replaced show up here.
    if (!file.commit())
        return FileFailed(fileName, localPath, FileError::Of(file));
    return 1;
}

int CInternetFirmwareUpdate::RetrieveDatabase() {
    if (!IsCdSource()) {
        // The connection is tested first, so an unconnected program neither creates the folder nor
        // shows its message.
        if (!m_connected || !EnsureLocalDir())
            return 0;
        if (!GetFTPFile(CFirmwareDatabase::kFileName)) {
            logError("GetLatestFlashFileForScope: cannot retrieve firmwareDatabase\n");
            return 0;
        }
    }
    // A database that cannot be read or understood has said so already; nothing may be offered from it.
    if (!LoadDatabase())
        return 0;
    // Comes last because the minimum version is stored in the database just loaded.
    return ProgramIsRecentEnough();
}

QString ComparableProgramVersion(const QString& resourceText) {
    QString version = resourceText;
    version.replace(QLatin1Char(' '), QLatin1Char('0'));
    version.replace(QLatin1String(",00,00"), QLatin1String(",00"));
    version.replace(QLatin1Char(','), QLatin1Char('.'));
    return version;
}

int CInternetFirmwareUpdate::ProgramIsRecentEnough() {
    const QString minimum = m_database.GetMiscValue("QuorvexMinVer");
    QString resource;
    // The path of the program is known only while an application object exists; without one the
    // version text stays empty.
    if (QCoreApplication::instance())
        GetFileVersionString("ProductVersion", resource, QCoreApplication::applicationFilePath(), FALSE);
    const QString version = ComparableProgramVersion(resource);
    // Compared as numbers, not as text; a version equal to the minimum is enough.
    if (VersionStringToInt(version) >= VersionStringToInt(minimum))
        return 1;
    const QString question = QString::asprintf("The version of Quorvex your are running now is version "
                                               "%s\nThe minimal version needed to update your "
                                               "scope is %s\n\nThe most recent version can be downloaded "
                                               "from the Velmar website:\n\nDou you want to "
                                               "download it now ?",
                                               qUtf8Printable(version), qUtf8Printable(minimum));
    if (QvMessageBox(question, MB_YESNO) == IDYES)
        OpenDownloadAddress(m_database.GetMiscValue("QuorvexDownloadURL"));
    // Also after a yes: opening the page does not update the running program, so the database
    // stays refused.
    return 0;
}

void OpenDownloadAddress(const QString& address) {
    // The address comes with the database from the network: only a web page is opened, never a file,
    // a program or any other kind of address the desktop would act on.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool web = url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
    // When the desktop fails to open the page, control falls through to the same message as for a
    // refused address, so the user still gets the text.
    if (web && Shell::Instance().Open(address))
        return;
    QvMessageBox("The following URL address cannot be accessed;\nPlease enter it in your browser address "
                 "box.\n\n" +
                     address,
                 MB_OK | MB_ICONEXCLAMATION);
}
