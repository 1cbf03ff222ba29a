// The firmware server's FTP link, on libcurl: a probe for one file, a download streamed to a consumer,
// and a folder listing. One request at a time, each on a handle of its own, on the calling thread.
//
// The account and the password go to libcurl as options of their own: they are never part of an
// address, so no address, log line or message built from one can hold them. Every wait is bounded (see
// FtpTimeouts), and while a request waits the caller's idle function runs every few tens of
// milliseconds, so that a progress window stays painted and its Cancel button works on a hung server.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

struct FtpCredentials {
    QString host; // a name or an address, optionally ":port"
    QString account;
    QString password;
};

struct FtpTimeouts {
    int connectMs = 15000; // to reach the server
    int replyMs = 30000;   // for each answer of the server
    int stallSeconds = 60; // a transfer that moves not one byte for this long ends
};

struct FtpResult {
    int code = 0;             // libcurl's result code: 0 on success
    QString lastReply;        // the server's last answer line (its own words), at most 511 characters
    bool dataArrived = false; // the file's or listing's first bytes came
    bool Succeeded() const { return code == 0; }
};

class FtpClient {
public:
    // Receives the data in arrival order, at most kBlockSize bytes a call; false stops the transfer.
    using Sink = std::function<bool(const char* data, qsizetype size)>;
    // Runs while a request waits; false stops it (result code 42, aborted by callback).
    using Idle = std::function<bool()>;

    static constexpr qsizetype kBlockSize = 4096;

    explicit FtpClient(const FtpTimeouts& timeouts = {}) : m_timeouts(timeouts) {}

    // libcurl's own start, once per process; its result code (0 when it is ready).
    static int GlobalInit();
    // "ftp://host/folder/name" with every part encoded; empty when the host is not a host name or
    // address (with an optional port). Credentials never go in.
    static QByteArray Address(const QString& host, const QString& folder, const QString& name);

    // Logs in and asks for the file without transferring it: success means the server has it.
    FtpResult Probe(const FtpCredentials& credentials, const QString& folder, const QString& name,
                    const Idle& idle = {});
    // Transfers the file into sink.
    FtpResult Fetch(const FtpCredentials& credentials, const QString& folder, const QString& name,
                    const Sink& sink, const Idle& idle = {});
    // The folder's machine-readable listing (MLSD). A listing over maxSize bytes is refused whole
    // (result code 63, maximum file size exceeded).
    FtpResult ListFolder(const FtpCredentials& credentials, const QString& folder, QByteArray& listing,
                         qsizetype maxSize, const Idle& idle = {});

private:
    enum class Kind { Probe, Fetch, List };
    FtpResult Run(Kind kind, const FtpCredentials& credentials, const QString& folder, const QString& name,
                  const Sink& sink, const Idle& idle);

    FtpTimeouts m_timeouts;
};
