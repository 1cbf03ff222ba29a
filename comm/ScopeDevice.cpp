// CScopeDevice: the object itself, the definite-length blocks, and the screen image transfer.
#include "comm/ScopeDevice.h"

#include "comm/Crc32.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {
// Time-outs in seconds. HardcopyPrintCommand hands out this one unless the bus is RS-232, and
// GetHardcopy sets it before the print command goes out.
constexpr float HARDCOPY_TIMEOUT = 30.0f;
constexpr float HARDCOPY_TIMEOUT_RS232 = 1.0f;
constexpr float CANCEL_CLEAR_TIMEOUT = 0.1f;
// Bounds both the setup and display replies read from the instrument and the edited setup sent
// back to it.
constexpr int SAVED_SETTING_MAX = 1023;
constexpr int SHORT_REPLY_MAX = 31;
constexpr const char* AREA_DSOWINDOW = "AREA,DSOWINDOW";

// Takes an unsigned char because a plain char may be signed: a byte such as 0xE9 would then be
// negative and miss the test for values above 127.
bool IsControlOrHigh(unsigned char c) {
    return c == ' ' || c < 0x20 || c == 0x7F || c > 127;
}
} // namespace

CScopeDevice::CScopeDevice(CDevice* device) : m_pDevice(device) {}

CScopeDevice::~CScopeDevice() = default;

bool CScopeDevice::IsR8OrR9() const {
    return m_pDevice->Model.startsWith(QLatin1String("R8")) ||
           m_pDevice->Model.startsWith(QLatin1String("R9"));
}

QByteArray CScopeDevice::Query(const char* command, int max) {
    return m_pDevice->Query(command, max);
}

// ---- Blocks --------------------------------------------------------------------------------------------

QByteArray CScopeDevice::FormatBlockHeader(long long count, int modelFamily) {
    // A count of 5000 gives "#9000005000", or "#800005000" on the Quillon family. A count of
    // 100000000 fits nine digits but not eight, so there it gives an empty array.
    const bool quillon = modelFamily == FAMILY_QUILLON;
    if (count < 0 || count > (quillon ? QUILLON_BLOCK_MAX_COUNT : BLOCK_MAX_COUNT))
        return QByteArray();
    char text[16];
    // The range check above keeps the count below 2^31, so the cast loses nothing even where long
    // has 32 bits.
    std::snprintf(text, sizeof text, quillon ? "#8%08ld" : "#9%09ld", static_cast<long>(count));
    return QByteArray(text);
}

// Accepts the fixed-width form alone: "#9000001234" gives 1234, and a count of zero is valid.
// Bytes behind the digits are not looked at.
long CScopeDevice::ParseBlockHeader(const char* header, int length, int modelFamily, long maxCount) {
    const bool quillon = modelFamily == FAMILY_QUILLON;
    const int digits = quillon ? 8 : 9;
    // The length is tested before any byte is read, so a short reply is refused without reading
    // past its end.
    if (!header || length < 2 + digits || header[0] != '#' || header[1] != (quillon ? '8' : '9'))
        return -1;
    // At most nine digits are added up, so the sum cannot pass 999999999 and fits a 32-bit long.
    long count = 0;
    for (int i = 2; i < 2 + digits; ++i) {
        if (header[i] < '0' || header[i] > '9')
            return -1;
        count = count * 10 + (header[i] - '0');
    }
    return count <= maxCount ? count : -1;
}

// The return value and *count report different things: a short read returns its byte count but
// sets *count to -1, so the caller can tell a read error from an incomplete or malformed header.
int CScopeDevice::ReadBlockHeader(char* header, long maxCount, long* count) {
    const int length = IsQuillon() ? QUILLON_BLOCK_HEADER_LENGTH : BLOCK_HEADER_LENGTH;
    std::fill(header, header + length + 1, '\0');
    const int got = m_pDevice->ReadBinary(header, length);
    // The clamp keeps the index inside the header: a read error of -1 puts the zero at the start
    // and leaves an empty text.
    header[std::clamp(got, 0, length)] = '\0';
    *count = got == length ? ParseBlockHeader(header, got, m_pDevice->ModelFamily, maxCount) : -1;
    return got;
}

QByteArray CScopeDevice::CrcTrailer(const QByteArray& data) {
    const uint32_t crc =
        CCrc32::Calculate(reinterpret_cast<const unsigned char*>(data.constData()), 0, data.size());
    char text[16];
    // Zero-padded to BLOCK_CRC_LENGTH digits: a CRC of 0xABC becomes "00000abc". The block's count
    // includes these eight digits, so their number must not vary.
    std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(crc));
    return QByteArray(text);
}

BOOL CScopeDevice::WriteBlockPayloadWithCrc(const QByteArray& data) {
    // The CRC goes over the whole buffer once, before the first chunk leaves.
    const QByteArray trailer = CrcTrailer(data);
    // 10000 bytes go out as chunks of 4096, 4096 and 1808. Empty data skip the loop, and the
    // trailer goes out alone.
    for (qsizetype at = 0; at < data.size(); at += BLOCK_UPLOAD_CHUNK) {
        const int chunk = static_cast<int>(std::min<qsizetype>(BLOCK_UPLOAD_CHUNK, data.size() - at));
        m_pDevice->WriteBinaryNOEOI(data.constData() + at, chunk);
        // The decision rests on the count the device reports, not on the write's return value.
        // Starting from zero makes an unreported count read as a failed chunk.
        int sent = 0;
        m_pDevice->GetStatus(nullptr, nullptr, &sent);
        if (sent != chunk)
            return FALSE;
    }
    return m_pDevice->WriteString("%s", trailer.constData()) ? TRUE : FALSE;
}

// ---- Screen image --------------------------------------------------------------------------------------

BOOL CScopeDevice::ScopeSupportsCompressedBitmap() {
    if (IsQuillon())
        return FALSE;
    if (m_pDevice->ModelFamily == FAMILY_KIVO) {
        const QByteArray reply =
            Query("vbs? 'return = app.HardCopy.ImageFileFormat.Signature'", 2047).toUpper();
        return reply.indexOf("BMPCOMP") > 0 ? TRUE : FALSE;
    }
    if (IsR8OrR9())
        return FALSE;
    // Must come before the CHDR commands below, which change the header mode it keeps.
    CSavedHeaderMode header(m_pDevice);
    // CHDR SHORT makes the reply carry its own command header, which is what lets it be sent back
    // unchanged.
    const QByteArray saved = Query("CHDR SHORT;HCSU?", 511);
    // Tries the compressed format and reads the setup back: the instrument supports it if the name
    // then appears in the reply.
    const QByteArray trial = Query("CHDR OFF;HCSU DEV,BMPCOMP;HCSU?", 511);
    // The reply is itself a valid setup command. An empty one is not sent: an empty message means
    // something else to some links (the network link's "go local").
    if (!saved.isEmpty())
        m_pDevice->WriteString("%s", saved.constData());
    header.Restore();
    return trial.contains("BMPCOMP") ? TRUE : FALSE;
}

// For example, HCSU DEV,BMP,DIR,"C:",FILE,"a,b",AREA,DSOWINDOW,PRINTER,"P" becomes HCSU
// DEV,BMP,AREA,DSOWINDOW. Everything from the directory field to the end of the file name goes,
// and so does everything from the printer field on.
QByteArray EditKivoHardcopySetup(const QByteArray& setup) {
    QByteArray result = setup;
    const qsizetype dir = setup.indexOf(",DIR,");
    if (dir > 0) {
        const qsizetype file = setup.indexOf(",FILE,", dir + 5);
        if (file >= 0) {
            // A quoted file name may hold commas of its own; the field ends behind its closing quote.
            qsizetype valueEnd = file + 6;
            if (valueEnd < setup.size() && setup[valueEnd] == '"') {
                const qsizetype closing = setup.indexOf('"', valueEnd + 1);
                // A quote that does not close puts valueEnd at the end of the text. No comma is
                // found there, and the fields stay as they were.
                valueEnd = closing >= 0 ? closing + 1 : setup.size();
            }
            const qsizetype comma = setup.indexOf(',', valueEnd);
            if (comma >= 0) {
                QByteArray rest = setup.mid(comma);
                // The rest starts at the comma behind the file name, so index 0 means the printer
                // field follows directly, and it is kept.
                const qsizetype printer = rest.indexOf(",PRINTER,");
                if (printer > 0)
                    rest.truncate(printer);
                result = setup.left(dir) + rest;
            }
        }
    }
    result.truncate(SAVED_SETTING_MAX);
    return result;
}

// Leaves its result in m_HardcopyArea and *gridOnly. An empty m_HardcopyArea tells
// RestoreHardcopyArea to put back the grid-only flag instead of a named area.
void CScopeDevice::RememberHardcopyArea(const QByteArray& savedSetup, bool* gridOnly) {
    CTraceScope region(&m_Trace, QStringLiteral("CScopeDevice::GetHardcopy:Remember"), this);
    QByteArray area = Query("vbs? 'return = app.HardCopy.HardCopyArea'", SHORT_REPLY_MAX);
    // Drops a trailing terminator and the first four characters: "VBS DSOWindow" with a newline is
    // 14 bytes and yields "DSOWindow". An empty or longer reply falls back to the grid-only
    // property.
    if (area.size() >= 1 && area.size() <= 17) {
        if (IsControlOrHigh(static_cast<unsigned char>(area.back())))
            area.chop(1);
        m_HardcopyArea = QString::fromLatin1(area.mid(4));
    } else {
        m_HardcopyArea.clear();
        *gridOnly = Query("vbs? 'return = app.HardCopy.GridAreaOnly'", SHORT_REPLY_MAX).contains("-1");
    }
    // A setup that already names the whole window needs no change. Otherwise the property that was
    // just read is the one set, so the restore can undo it.
    if (!savedSetup.contains(AREA_DSOWINDOW)) {
        if (!m_HardcopyArea.isEmpty())
            m_pDevice->WriteString("%s", "vbs 'app.HardCopy.HardCopyArea = \"DSOWindow\"'");
        else
            m_pDevice->WriteString("%s", "vbs 'app.HardCopy.GridAreaOnly = 0'");
    }
}

void CScopeDevice::RestoreHardcopyArea(const QByteArray& savedSetup, bool gridOnly) {
    if (savedSetup.contains(AREA_DSOWINDOW))
        return;
    CTraceScope region(&m_Trace, QStringLiteral("CScopeDevice::GetHardcopy:Restore"), this);
    // The temporary byte array lives until the end of the whole call, so its pointer stays valid
    // while the command is formatted.
    if (!m_HardcopyArea.isEmpty())
        m_pDevice->WriteString("vbs 'app.HardCopy.HardCopyArea = \"%s\"'",
                               m_HardcopyArea.toLatin1().constData());
    else
        m_pDevice->WriteString("vbs 'app.HardCopy.GridAreaOnly = %d'", gridOnly ? 1 : 0);
}

// What GetHardcopy changes on the instrument for the image, kept to be put back afterwards.
struct CScopeDevice::HardcopySettings {
    QByteArray setup;   // the hard-copy setup as the instrument gave it
    QByteArray display; // its "DISP?" reply
    bool displayWasOff = false;
    bool gridOnly = false;
    // Optional so that the header mode is saved and released at chosen points. It stays empty on
    // the Quillon family, where no settings are saved.
    std::optional<CSavedHeaderMode> header;
};

namespace {
// Watches the device's progress callback for a cancel while the image is read, and puts the callback
// back at the end. A cancel answered inside the bus's chunked read ends that read short; it is
// remembered, so that it is not taken for the end of the image.
class CancelWatch {
public:
    explicit CancelWatch(CDevice* device) : m_device(device), m_callback(device->m_ProgressCallback) {
        // The wrapper captures this, so it must not outlive the object; the destructor removes it.
        // Without a callback nothing is installed, and Cancelled is false.
        if (m_callback)
            device->SetProgressCallback([this](int done, int total) {
                const int answer = m_callback(done, total);
                if (answer)
                    m_cancelledInRead = true;
                return answer;
            });
    }
    ~CancelWatch() {
        if (m_callback)
            m_device->SetProgressCallback(m_callback);
    }
    // Whether the user cancelled during the read or cancels now.
    bool Cancelled() const { return m_callback && (m_cancelledInRead || m_callback(-1, -1)); }

private:
    CDevice* m_device;
    const ProgressCallback m_callback;
    // Stays set once a cancel was seen, and Cancelled then returns true without asking the
    // callback again.
    bool m_cancelledInRead = false;

    CancelWatch(const CancelWatch&) = delete;
    CancelWatch& operator=(const CancelWatch&) = delete;
};
} // namespace

void CScopeDevice::WakeScreenSaver() {
    CTraceScope region(&m_Trace, QStringLiteral("CScopeDevice::GetHardcopy:SCSV"), this);
    if (Query("SCSV?", SHORT_REPLY_MAX).contains("YES"))
        m_pDevice->WriteString("%s",
                               "SCSV NO;SCRN ON;SCSV YES"); // wakes a blank screen, keeps the saver
}

void CScopeDevice::SaveHardcopySettings(HardcopySettings& saved) {
    CDevice* device = m_pDevice;
    // Comes first because the next query switches the header mode to CHDR SHORT.
    saved.header.emplace(device);
    {
        CTraceScope region(&m_Trace, QStringLiteral("CScopeDevice::GetHardcopy:CHDR SHORT;HCSU?"), this);
        saved.setup = Query("CHDR SHORT;HCSU?", SAVED_SETTING_MAX);
    }
    if (device->ModelFamily == FAMILY_KIVO)
        RememberHardcopyArea(saved.setup, &saved.gridOnly);
    // Read while short headers are on, so that the reply can later be sent back as a command.
    saved.display = Query("DISP?", SAVED_SETTING_MAX);
    if (saved.display.contains("OFF")) {
        device->WriteString("%s", "DISP ON");
        saved.displayWasOff = true;
    }
    if (device->ModelFamily != FAMILY_CLASSIC) {
        device->WriteString("%s", "vbs 'app.HardCopy.ForceDisplayRefresh'");
        // Waits for the refresh to finish, so that the print command does not catch a half-drawn
        // screen.
        device->WaitForOPC();
    }
}

QByteArray CScopeDevice::HardcopyPrintCommand(const QByteArray& setup, int background, int bus,
                                              float* timeout) {
    // With background 1, setup "HCSU DEV,BMP" and the network bus, the result is "CHDR OFF;HCSU
    // BCKG,BLACK;HCSU DEV,BMP;HCSU PORT,NET;SCDP". The port must be chosen before SCDP, which
    // starts the print.
    QByteArray command = "CHDR OFF;";
    if (background == 1)
        command += "HCSU BCKG,BLACK;";
    else if (background == 2)
        command += "HCSU BCKG,WHITE;";
    command += setup;
    *timeout = HARDCOPY_TIMEOUT;
    if (bus == BUS_RS232) {
        command += ";HCSU PORT,RS;SCDP";
        *timeout = HARDCOPY_TIMEOUT_RS232;
    } else if (bus == BUS_NET) {
        command += ";HCSU PORT,NET;SCDP";
    } else {
        command += ";HCSU PORT,GPIB;SCDP";
    }
    return command;
}

bool CScopeDevice::ReadHardcopyOutput(QByteArray& image, qsizetype* kept) {
    CDevice* device = m_pDevice;
    *kept = 0;
    if (IsQuillon()) {
        // The image may come behind a "#8" block header, which the next read overwrites.
        image.resize(QUILLON_BLOCK_HEADER_LENGTH);
        const int got = device->ReadBinary(image.data(), QUILLON_BLOCK_HEADER_LENGTH);
        if (got < 0)
            return false;
        if (got >= 1 && image[0] == '#') {
            // The count is checked for validity but not used as a length; the end of the image is
            // found by a short pass below. Without a '#', these first bytes belong to the image
            // and are kept.
            if (ParseBlockHeader(image.constData(), got, FAMILY_QUILLON, QUILLON_BLOCK_MAX_COUNT) < 0)
                return false;
        } else {
            *kept = got;
        }
    }
    for (;;) {
        CTraceScope region(&m_Trace, QStringLiteral("CScopeDevice::GetHardcopy:ReadHardcopyOutput"), this);
        // Tested before each pass, so the buffer cannot grow beyond the limit plus one pass,
        // 66560000 bytes.
        if (*kept > HARDCOPY_MAX_BYTES)
            return false;
        image.resize(*kept + HARDCOPY_READ_PASS);
        const int got = device->ReadBinary(image.data() + *kept, HARDCOPY_READ_PASS);
        if (got < 0)
            return false;
        *kept += std::min(got, HARDCOPY_READ_PASS);
        // A pass that is not filled ends the image: 2500000 bytes come as 1024000, 1024000 and
        // 452000. An exact multiple of the pass size takes one more read. The buffer is still
        // oversized here, and ReceiveHardcopy trims it to *kept.
        if (got < HARDCOPY_READ_PASS)
            return true;
    }
}

void CScopeDevice::ReceiveHardcopy(QByteArray& image) {
    CDevice* device = m_pDevice;
    // Must exist before the read starts, or a cancel answered during it would go unnoticed.
    CancelWatch watch(device);
    qsizetype kept = 0;
    if (!ReadHardcopyOutput(image, &kept)) {
        device->DeviceClear(0);
        kept = 0;
    } else if (watch.Cancelled()) {
        // The short time-out keeps the clear from holding up a user who cancelled. GetHardcopy
        // puts the caller's time-out back later.
        device->SetTimeout(CANCEL_CLEAR_TIMEOUT);
        device->DeviceClear(0);
        kept = 0;
    } else if (kept > 0) {
        // A reply of one byte thus leaves an empty image, which GetHardcopy reports as FALSE.
        --kept; // the reply's terminator
    }
    image.resize(kept);
}

void CScopeDevice::RestoreHardcopySettings(HardcopySettings& saved) {
    const bool kivo = m_pDevice->ModelFamily == FAMILY_KIVO;
    const QByteArray restored = kivo ? EditKivoHardcopySetup(saved.setup) : saved.setup;
    if (!restored.isEmpty())
        m_pDevice->WriteString("%s", restored.constData());
    // Tests the edited setup, not the saved one: if the area field was cut off with the printer
    // field, the area is put back by its own command.
    if (kivo)
        RestoreHardcopyArea(restored, saved.gridOnly);
    // Released after the setup and area commands, so the saved header mode is held until they have
    // gone out.
    saved.header.reset();
    if (saved.displayWasOff)
        m_pDevice->WriteString("%s", saved.display.constData());
}

BOOL CScopeDevice::GetHardcopy(QByteArray& image, const QString& setupCommand, int background) {
    CTraceScope call(&m_Trace, QStringLiteral("CScopeDevice::GetHardcopy"), this);
    CDevice* device = m_pDevice;
    // Taken before any step changes it; the print and cancel paths both set other values.
    const float savedTimeout = device->GetTimeout();
    image.clear();
    device->Init();

    const QByteArray setup = setupCommand.toLatin1();
    HardcopySettings saved;
    if (IsQuillon()) {
        // On this family the caller's text is itself the print command. No settings are touched,
        // and the read runs with the caller's time-out.
        device->WriteString("%s", setup.constData());
    } else {
        if (!IsR8OrR9())
            WakeScreenSaver();
        SaveHardcopySettings(saved);
        float timeout = HARDCOPY_TIMEOUT;
        const QByteArray command = HardcopyPrintCommand(setup, background, device->GetDeviceBus(), &timeout);
        device->SetTimeout(timeout);
        device->WriteString("%s", command.constData());
    }

    ReceiveHardcopy(image);

    // Runs after failed and cancelled reads too, since the instrument's settings were changed
    // before the read began.
    if (!IsQuillon())
        RestoreHardcopySettings(saved);
    device->SetTimeout(savedTimeout);
    if (image.isEmpty()) {
        // Also covers a read that ended normally but brought no image, which ReceiveHardcopy does
        // not clear. It comes after the restore and runs with the caller's time-out.
        device->DeviceClear(0);
        return FALSE;
    }
    return TRUE;
}
