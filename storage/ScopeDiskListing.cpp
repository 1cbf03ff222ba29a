// CScopeDisk::ReadDirectory: asking for one directory listing and reading it line by line.
//
// Classic media are polled for their presence first, which can take seconds on a floppy; the listing
// then comes as text lines that the bus may cut anywhere (a network read returns a piece of the reply,
// a GPIB read stops at a line feed). Each read waits at most 0.3 s, and a line may take several reads,
// so a slow medium can answer while a finished listing ends at its summary line without waiting.
#include "comm/Device.h"
#include "framework/Clock.h"
#include "shell/ProgressDialog.h"
#include "storage/CommandName.h"
#include "storage/ScopeDisk.h"

#include <QByteArray>

#include <algorithm>
#include <cctype>

namespace {

struct ListingMedium {
    const char* pollQuery;
    int progressHigh;
    int pollAttempts;
    int positionAfterPoll;
    int lineAttempts;
    const char* keyword;
    float endTimeout;
};

const ListingMedium kListingMedia[] = {
    {"FCRD?", 36, 30, 33, 3, "CARD", 1.0f},
    {"FFLP?", 47, 22, 25, 22, "FLPY", 10.0f},
    {"FHDD?", 36, 30, 33, 30, "HDD", 10.0f},
    {"FVDISK?", 8, 2, 5, 2, "VDISK", 1.0f},
};

constexpr int kDriveLetterLineAttempts = 30;
constexpr float kDriveLetterEndTimeout = 10.0f;
constexpr float kFlushTimeout = 0.01f;
constexpr int kFlushBytes = 320;
constexpr float kReadTimeout = 0.3f;
constexpr int kReadBytes = 160;
constexpr int kDrainBytes = 320;
constexpr uint32_t kOpcRetryMs = 1000;
// No listing line comes near this (a 255-character name and its columns); a longer run of text
// without a line end is no listing.
constexpr qsizetype kMaxLineLength = 4096;

enum class ListingEnd {
    LineRead, // (within the reader) one more line is there
    Summary,  // the summary line came: the listing is whole
    TimedOut, // no more text came before the summary line
    Broken,   // the bus reported an error in the middle of a read, or the text is no listing
};

// Reads the listing's lines into the parser until its summary line.
class CListingLineReader {
public:
    CListingLineReader(CDevice* device, CProgressDialog* progress, int attempts)
        : m_device(device), m_progress(progress), m_attempts(std::max(attempts, 1)),
          m_appendLineEnd(device->GetDeviceBus() == BUS_RS232) {}

    ListingEnd Read(CListingParser& parser) {
        for (;;) {
            QByteArray line;
            bool unterminated = false;
            const ListingEnd end = NextLine(&line, &unterminated);
            if (end != ListingEnd::LineRead)
                return end;
            const qsizetype entries = parser.Entries().size();
            const CListingParser::LineKind kind = parser.ParseLine(line);
            if (kind == CListingParser::LINE_SUMMARY) {
                DrainRest();
                return ListingEnd::Summary;
            }
            // Only the summary line may end a reply without its line end; an entry there was cut off.
            if (unterminated && kind == CListingParser::LINE_ENTRY) {
                parser.TruncateEntries(entries);
                return ListingEnd::Broken;
            }
        }
    }

private:
    // One line without its line end.
    ListingEnd NextLine(QByteArray* line, bool* unterminated) {
        qsizetype lineEnd;
        while ((lineEnd = m_pending.indexOf('\n')) < 0) {
            // A reply that ended without a line end still ends its last line.
            if (m_messageEnded && !m_pending.isEmpty())
                break;
            if (m_pending.size() > kMaxLineLength)
                return ListingEnd::Broken;
            const ListingEnd end = ReadMore();
            if (end != ListingEnd::LineRead)
                return end;
        }
        *unterminated = lineEnd < 0;
        if (lineEnd < 0) {
            *line = m_pending;
            m_pending.clear();
        } else {
            *line = m_pending.left(lineEnd);
            m_pending.remove(0, lineEnd + 1);
        }
        if (line->endsWith('\r'))
            line->chop(1);
        return ListingEnd::LineRead;
    }

    ListingEnd ReadMore() {
        char buffer[kReadBytes + 1];
        int status = 0, error = 0, count = 0;
        for (int attempt = 0; attempt < m_attempts; ++attempt) {
            m_device->ReadLine(buffer, kReadBytes);
            m_device->GetStatus(&status, &error, &count);
            if (m_progress)
                m_progress->PumpMessages();
            if (count > 0)
                break;
        }
        if (count <= 0)
            return ListingEnd::TimedOut;
        m_pending.append(buffer, std::min(count, kReadBytes));
        if (m_appendLineEnd)
            m_pending.append("\r\n");
        if (status & IBSTA_ERR)
            return ListingEnd::Broken;
        m_messageEnded = (status & IBSTA_END) != 0;
        return ListingEnd::LineRead;
    }

    // What follows the summary line in the same reply (the free-space line) is read and dropped, so
    // that the next command's reply starts clean.
    void DrainRest() {
        if (m_messageEnded)
            return;
        char buffer[kDrainBytes + 1];
        int status = 0, error = 0, count = 0;
        do {
            m_device->ReadString(buffer, kDrainBytes);
            m_device->GetStatus(&status, &error, &count);
        } while (count >= kDrainBytes && !(status & (IBSTA_END | IBSTA_ERR)));
    }

    CDevice* m_device;
    CProgressDialog* m_progress;
    int m_attempts;
    bool m_appendLineEnd;
    QByteArray m_pending;
    bool m_messageEnded = false;
};

enum class PollResult { Present, Absent, Silent };

// Reads the answer to a medium's status query: "none" somewhere in it means no medium.
PollResult PollMedium(CDevice* device, CProgressDialog* progress, int attempts) {
    char buffer[kReadBytes + 1];
    for (int attempt = 0; attempt < attempts; ++attempt) {
        device->ReadLine(buffer, kReadBytes);
        int status = 0, error = 0, count = 0;
        device->GetStatus(&status, &error, &count);
        if (progress)
            progress->PumpMessages();
        if (count <= 0)
            continue;
        const QByteArray reply = QByteArray(buffer, std::min(count, kReadBytes)).toLower();
        return reply.contains("none") ? PollResult::Absent : PollResult::Present;
    }
    return PollResult::Silent;
}

} // namespace

BOOL CScopeDisk::ReadDirectory(const QString& path, CProgressDialog* progress, int flags,
                               float timeoutSeconds) {
    Files.clear();
    CDevice* device = m_pDevice;
    if (!device)
        return FALSE;

    // Whatever an earlier exchange left in the link goes first.
    device->SetTimeout(kFlushTimeout);
    char flush[kFlushBytes + 1];
    device->ReadString(flush, kFlushBytes);
    device->SetTimeout(timeoutSeconds);
    if (device->GetDeviceBus() == BUS_RS232)
        device->DeviceClear(0);
    if (!device->WaitForOPC()) {
        QvSleep(kOpcRetryMs);
        if (!device->WaitForOPC())
            return FALSE;
    }

    device->PushHeaderMode();
    device->WriteString("CHDR OFF");
    device->SetTimeout(kReadTimeout);

    const bool driveLetter = IsDriveLetterDevice();
    const ListingMedium* medium = nullptr;
    if (!driveLetter && ScopeDiskType >= DISK_CARD && ScopeDiskType <= DISK_VIRTUAL)
        medium = &kListingMedia[ScopeDiskType];

    BOOL result = TRUE;
    bool asked = false;
    int lineAttempts = 1;
    if (driveLetter) {
        const QString directory = CurrentDirectory.isEmpty() ? QStringLiteral("\\") : CurrentDirectory;
        if (!std::isalpha(static_cast<unsigned char>(DriveLetter)) || !CheckQuotableName(directory)) {
            result = FALSE;
        } else {
            device->WriteString("DIR? DISK,%c,'%s'", DriveLetter, directory.toLatin1().constData());
            asked = true;
            lineAttempts = kDriveLetterLineAttempts;
        }
    } else if (medium) {
        QString directory = path;
        if (directory.size() > 2) {
            if (directory.endsWith(QLatin1Char('\\')))
                directory.chop(1);
            if (directory.startsWith(QLatin1Char('\\')))
                directory.remove(0, 1);
        }
        if (!EnterDirectory(directory, QString::fromLatin1(medium->keyword))) {
            result = FALSE;
        } else {
            device->WriteString("%s", medium->pollQuery);
            if (progress) {
                progress->SetRange(0, medium->progressHigh);
                progress->SetPos(2);
            }
            const PollResult poll = PollMedium(device, progress, medium->pollAttempts);
            if (poll == PollResult::Silent) {
                // An instrument that never answers has not said the medium is missing.
                result = FALSE;
                device->DeviceClear(0);
            } else if (poll == PollResult::Present) {
                if (progress)
                    progress->SetPos(medium->positionAfterPoll);
                device->WriteString("DIR? DISK,%s,'%s'", medium->keyword, directory.toLatin1().constData());
                asked = true;
                lineAttempts = medium->lineAttempts;
            }
        }
    }

    if (asked) {
        CListingParser parser(driveLetter ? ListingDialect::DriveLetter : ListingDialect::Classic, flags);
        CListingLineReader reader(device, progress, lineAttempts);
        const ListingEnd end = reader.Read(parser);
        Files = parser.TakeEntries();
        if (end != ListingEnd::Summary) {
            // A listing without its summary line is not the whole directory; what the instrument has
            // not sent yet must not become the answer to the next command.
            result = FALSE;
            device->DeviceClear(0);
        }
    }

    if (driveLetter)
        device->SetTimeout(kDriveLetterEndTimeout);
    else if (medium)
        device->SetTimeout(medium->endTimeout);
    device->PopHeaderMode();
    return result;
}
