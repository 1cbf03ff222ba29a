// The firmware server's FTP link on libcurl's multi interface, so that the wait for data can be cut into
// short polls with the caller's idle function between them.
#include "firmware/FtpClient.h"

#include <QElapsedTimer>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace {
// How long one poll waits for the link, and how often the idle function runs at most.
constexpr int kPollMs = 25;
constexpr qint64 kIdleEveryMs = 25;
constexpr qsizetype kMaxReplyLength = 511;

// What the libcurl callbacks reach through their user pointer. The sink and the result are
// borrowed from Run and must outlive the request; the reply line stays raw bytes until Run turns
// it into text.
struct Transfer {
    const FtpClient::Sink* sink = nullptr;
    FtpResult* result = nullptr;
    QByteArray replyLine;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // Set before the sink sees anything, so a sink that refuses the very first block still leaves
    // the mark that data came.
    transfer->result->dataArrived = true;
    // Handed on in blocks of at most kBlockSize, whatever libcurl's buffer holds.
    for (size_t done = 0; done < bytes;) {
        // A buffer of 10000 bytes goes out as 4096, 4096 and 1808.
        const qsizetype piece = qsizetype(std::min<size_t>(bytes - done, FtpClient::kBlockSize));
        // The error value makes libcurl end the transfer with a write error. Blocks the sink took
        // earlier are not taken back.
        if (!(*transfer->sink)(data + done, piece))
            return CURL_WRITEFUNC_ERROR;
        done += size_t(piece);
    }
    return bytes;
}

// Without a write function libcurl would print to standard output. The full count must be
// returned, as a smaller one counts as a failed write.
size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

// For FTP, libcurl hands the server's answers to the header function, one line a call.
size_t OnReply(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // The data has no terminating zero, hence the explicit length; trimming takes off the line
    // end.
    const QByteArray line = QByteArray(data, qsizetype(bytes)).trimmed();
    // Each line with text replaces the one before, so the last answer remains when the request
    // ends. Blank lines do not wipe it.
    if (!line.isEmpty())
        transfer->replyLine = line.left(kMaxReplyLength);
    return bytes;
}

// Splits "name:port" and leaves port at -1 when there is none. "host:2121" gives "host" and 2121;
// "host:", "host:0", "host:70000" and ":21" are refused. After false the outputs are not to be
// used.
bool SplitPort(const QString& host, QString& name, int& port) {
    name = host;
    port = -1;
    const qsizetype colon = host.lastIndexOf(':');
    // First and last colon differ only when there are several.
    if (colon < 0 || host.indexOf(':') != colon)
        return !host.isEmpty(); // no port, or an IPv6 address (in brackets, given whole to QUrl)
    bool ok = false;
    port = host.mid(colon + 1).toInt(&ok);
    name = host.left(colon);
    return ok && port > 0 && port < 65536 && !name.isEmpty();
}
} // namespace

int FtpClient::GlobalInit() {
    static std::once_flag once;
    static CURLcode code = CURLE_OK;
    // Later calls return the stored code of the first one, so a failed start is not tried again in
    // this process.
    std::call_once(once, [] { code = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return int(code);
}

QByteArray FtpClient::Address(const QString& host, const QString& folder, const QString& name) {
    QString hostName;
    int port = -1;
    if (!SplitPort(host.trimmed(), hostName, port))
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(hostName, QUrl::StrictMode);
    if (port > 0)
        url.setPort(port);
    // Decoded mode takes the parts literally: a "%" in a name is sent as "%25" and not read as an
    // escape. An empty name leaves the address ending in "/", which tells libcurl that a folder is
    // meant.
    url.setPath(QLatin1Char('/') + folder + QLatin1Char('/') + name, QUrl::DecodedMode);
    // A host with an account part, a path or anything a host cannot hold is refused, never guessed at.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return {};
    return url.toEncoded(QUrl::FullyEncoded);
}

FtpResult FtpClient::Probe(const FtpCredentials& credentials, const QString& folder, const QString& name,
                           const Idle& idle) {
    // The sink can be empty because Run does not call it for a probe.
    return Run(Kind::Probe, credentials, folder, name, {}, idle);
}

FtpResult FtpClient::Fetch(const FtpCredentials& credentials, const QString& folder, const QString& name,
                           const Sink& sink, const Idle& idle) {
    return Run(Kind::Fetch, credentials, folder, name, sink, idle);
}

FtpResult FtpClient::ListFolder(const FtpCredentials& credentials, const QString& folder, QByteArray& listing,
                                qsizetype maxSize, const Idle& idle) {
    listing.clear();
    bool tooLarge = false;
    const Sink collect = [&](const char* data, qsizetype size) {
        // Checked before appending, so the buffer never grows past maxSize; a listing of exactly
        // maxSize bytes is still accepted.
        if (listing.size() + size > maxSize) {
            tooLarge = true;
            return false;
        }
        listing.append(data, size);
        return true;
    };
    FtpResult result = Run(Kind::List, credentials, folder, QString(), collect, idle);
    // Run reports the refusal by the sink as a plain write error. It is replaced here so that the
    // caller can tell the size limit from other failures, and the part already collected is
    // dropped.
    if (tooLarge) {
        listing.clear();
        result.code = CURLE_FILESIZE_EXCEEDED;
    }
    return result;
}

FtpResult FtpClient::Run(Kind kind, const FtpCredentials& credentials, const QString& folder,
                         const QString& name, const Sink& sink, const Idle& idle) {
    FtpResult result;
    if ((result.code = GlobalInit()) != CURLE_OK)
        return result;
    // Built before any handle exists, so a bad host returns with nothing to release.
    const QByteArray address = Address(credentials.host, folder, name);
    if (address.isEmpty()) {
        result.code = CURLE_URL_MALFORMAT;
        return result;
    }
    CURL* easy = curl_easy_init();
    CURLM* multi = easy ? curl_multi_init() : nullptr;
    if (!multi) {
        if (easy)
            curl_easy_cleanup(easy);
        result.code = CURLE_FAILED_INIT;
        return result;
    }

    Transfer transfer;
    transfer.sink = &sink;
    transfer.result = &result;
    const QByteArray account = credentials.account.toUtf8();
    const QByteArray password = credentials.password.toUtf8();
    curl_easy_setopt(easy, CURLOPT_URL, address.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(easy, CURLOPT_USERNAME, account.constData());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, password.constData());
    // Keeps libcurl from using signals for its timeouts, which would interfere with the rest of
    // the process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Quorvex");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(m_timeouts.connectMs));
    // This option counts whole seconds, so the value is rounded up: 30000 ms gives 30, 30001 gives
    // 31, and 1 ms gives 1 and not 0.
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, long((m_timeouts.replyMs + 999) / 1000));
    // Together with the next option: less than one byte a second, for stallSeconds on end, makes
    // the request fail with a timeout.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(m_timeouts.stallSeconds));
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, long(kBlockSize));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnReply);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    if (kind == Kind::Probe) {
        // What libcurl tells of the file it did not fetch (its size, its time) is of no use here.
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
    } else {
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    }
    // Replaces the LIST command libcurl would send for a folder; GetRemoteFileInfo renders the
    // answer as MLSD lines.
    if (kind == Kind::List)
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "MLSD");
    curl_multi_add_handle(multi, easy);

    bool stopped = false;
    int running = 1;
    QElapsedTimer sinceIdle;
    sinceIdle.start();
    while (running) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result.code = CURLE_FAILED_INIT;
            break;
        }
        // Leaves before the idle function gets a turn, so a request that has just finished can no
        // longer be turned into an aborted one.
        if (!running)
            break;
        // The poll returns early when data is waiting, so a fast transfer goes round this loop far
        // more often than every 25 ms. The timer keeps the idle function from running each time.
        if (idle && sinceIdle.elapsed() >= kIdleEveryMs) {
            sinceIdle.restart();
            if (!idle()) {
                stopped = true;
                break;
            }
        }
        curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }
    if (stopped) {
        result.code = CURLE_ABORTED_BY_CALLBACK;
    } else if (!running) {
        // No running transfer means only that it ended. Whether it succeeded is in the multi
        // handle's message queue.
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left))
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                result.code = int(message->data.result);
    }
    // The easy handle has to leave the multi handle before either is freed. The connection goes
    // with them, so the next request logs in anew.
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    result.lastReply = QString::fromUtf8(transfer.replyLine);
    return result;
}
