// The firmware update's source of files and the database it holds: the maker's FTP server or a CD
// holding the same folder, the local folder downloads go to, and the lookups that turn the database
// into the update record the wizard works on.
//
// Server side (InternetFirmwareUpdateServer.cpp): every call blocks the calling thread; a download shows
// a progress window with Cancel over the main window, which keeps the program painted meanwhile. A
// download lands under its real name only once it is complete and its size checked. Every diagnostic
// line goes to the error log; the account and password never do.
#pragma once

#include "firmware/FirmwareDatabase.h"
#include "firmware/FirmwareUpdateRecord.h"
#include "firmware/FtpClient.h"
#include "framework/FileError.h"
#include "framework/Types.h"

#include <QDateTime>
#include <QString>

class CInternetFirmwareUpdate {
public:
    // Source values: the server, or from kFirstCdSource on a CD drive's letter ('D' ... 'Z').
    static constexpr int kSourceServer = 32;
    static constexpr int kFirstCdSource = 33;
    // The server's folder, whatever Connect is given.
    static constexpr const char* kServerFolder = "qvdsofirmware";
    // A listing larger than this is no firmware folder and is not read into memory.
    static constexpr qsizetype kMaxListingSize = 1024 * 1024;
    // The size a download assumes when the listing gives none (or one below 100 bytes).
    static constexpr int kUnknownSize = 2097152;

    // Stores the five values; with a CD as source only counts as connected. Otherwise logs in and asks
    // the server for the database without transferring it. 1 when connected.
    int Connect(const QString& host, const QString& remoteFolder, const QString& account,
                const QString& password, const QString& localFolder);
    // 1 when the local folder is a folder (made when nothing has its name).
    int EnsureLocalDir();
    // Downloads (server) and loads the database, then checks that this program is recent enough for it.
    // 0 when any of that fails.
    int RetrieveDatabase();
    // Loads the database file of the local folder.
    int LoadDatabase();
    // The size the server's listing gives the file, -1 when it is not listed (or the listing failed).
    // The time is the time of the question, not the file's.
    int GetRemoteFileInfo(const QString& fileName, QDateTime& fileTime);
    int GetRemoteFileSize(const QString& fileName);
    // Downloads the server's file into the local folder under the same name (with a CD: checks that the
    // CD's file can be opened). Nonzero on success.
    int GetFTPFile(const QString& fileName);
    QString GetLocalDir() const { return m_localDir; }
    void SetLocalDir(const QString& folder) { m_localDir = folder; }
    // Where a file of that name lies on the PC: in the local folder (which is the CD's folder when the
    // source is a CD).
    QString LocalPath(const QString& fileName) const;
    BOOL IsConnected() const { return m_connected; }
    BOOL IsCdSource() const { return m_source >= kFirstCdSource; }
    // The waits of the server link (tests shorten them).
    void SetTimeouts(const FtpTimeouts& timeouts) { m_timeouts = timeouts; }

    // Read and set by the wizard directly: kSourceServer, or a CD drive's letter.
    int m_source = kSourceServer;

    // Fills the record from the update of that name, or, with an empty name, from the best of the
    // updates for the model (the highest "curVer", the earlier one on a tie) after listing them all as
    // the record's candidates. A given name keeps the candidates and the image choice, and counts as
    // found even when no update has it. 0 when an empty name finds no update for the model. A file
    // name that is not a plain name in one folder reads as "" and is logged.
    int LookupUpdate(const QString& model, FirmwareUpdateRecord& record, const QString& updateName);
    // The best update for the model of an identity "maker,model,serial number,firmware version".
    int GetLatestFlashFileForScope(const QString& identity, FirmwareUpdateRecord& record);
    // Every model the database knows, each followed by ",".
    QString GetModelList() const;

    CFirmwareDatabase& Database() { return m_database; }
    const CFirmwareDatabase& Database() const { return m_database; }

private:
    QString SafeFileName(const QString& update, const QString& key, const QString& name) const;
    FtpCredentials Credentials() const;
    int DownloadFailed(const QString& fileName, const QString& reason);
    int FileFailed(const QString& fileName, const QString& path, const FileError& error);
    int DownloadInto(const QString& fileName, const QString& localPath);
    int ProgramIsRecentEnough();

    CFirmwareDatabase m_database;
    QString m_host, m_remoteFolder, m_account, m_password, m_localDir;
    BOOL m_connected = FALSE;
    bool m_busy = false;
    FtpTimeouts m_timeouts;
};

// The program's one client of the firmware server, made on first use and kept until exit.
CInternetFirmwareUpdate& FirmwareClient();

// The program's version resource text ("2,25, 0, 0") rewritten for comparison with the database's
// minimum: blanks become "0", ",00,00" becomes ",00", commas become dots ("2.25.00", 22500).
QString ComparableProgramVersion(const QString& resourceText);
// Opens the address in the browser when it is an http or https address; otherwise, or when nothing
// opens it, shows it with the request to enter it by hand.
void OpenDownloadAddress(const QString& address);
