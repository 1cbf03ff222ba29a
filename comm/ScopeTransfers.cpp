// CScopeDevice: the panel setup and waveform transfers, in the classic and Kivo command set ("PNSU",
// "WF", "WFSU", "CFMT", with headers off and the byte order high) and the Quillon set ("DTSTUP",
// "DTWAVE?" and its "DT" settings, "#8" blocks).
#include "comm/ScopeDevice.h"

#include "comm/TextHelpers.h"
#include "framework/Prompter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

namespace {

constexpr int REPLY_MAX = 79;

// A panel block holds at most this many bytes; a text reply is read in pieces up to a cap.
constexpr long PANEL_MAX_COUNT = 199999;
constexpr int PANEL_TEXT_PIECE = 10000;
constexpr qsizetype PANEL_TEXT_CAP = 5000000;

constexpr long WAVEFORM_MAX_COUNT = 999999998;
constexpr float WAVEFORM_FIRST_REPLY_TIMEOUT = 100.0f;
constexpr float QUILLON_WAVEFORM_TIMEOUT = 30.0f;
constexpr float FAILED_READ_CLEAR_TIMEOUT = 0.1f;

// How many bytes of saved data are their block header: BLOCK_HEADER_LENGTH characters, or twice as
// many once the data are hexadecimal text. 0 for data without one; -1 for data that begin like a
// header but are too short to hold all of it, which are no setup or waveform of ours.
qsizetype SavedHeaderLength(const QByteArray& data, int headerLength) {
    if (!data.startsWith("#9"))
        return 0;
    return data.size() >= headerLength ? headerLength : -1;
}

// An error register's reply that reports no error: "0", or "EXR 0" with headers on.
bool NoError(const QByteArray& reply, const char* header) {
    return reply.startsWith('0') || reply.startsWith(QByteArray(header) + " 0");
}

// A reply of printable text (a setup script), as against a block or garbage.
bool IsText(const char* bytes, int length) {
    for (int i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

void ReportProgress(CDevice* device, qsizetype total) {
    if (device->m_ProgressCallback)
        device->m_ProgressCallback(-1, static_cast<int>(std::min<qsizetype>(total, INT_MAX)));
}

// Zoom traces as a model "BR..." knows them: under their function names.
QString RemoteTraceName(const QString& name, const QString& model) {
    if (!model.startsWith(QLatin1String("BR")))
        return name;
    static const char* const zooms[][2] = {{"Z1", "F5"}, {"Z2", "F6"}, {"Z3", "F7"}, {"Z4", "F8"}};
    for (const auto& zoom : zooms)
        if (name.compare(QLatin1String(zoom[0]), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(zoom[1]);
    return name;
}

} // namespace

// ---- Panels ------------------------------------------------------------------------------------------

BOOL CScopeDevice::SendPanel(const QByteArray& data) {
    CDevice* device = m_pDevice;
    const qsizetype header = SavedHeaderLength(data, BLOCK_HEADER_LENGTH);
    // A cut file would send a negative length, and an empty payload is no setup (and on the network
    // link an empty message means "go local").
    if (header < 0 || data.size() <= header)
        return FALSE;
    const QByteArray payload = data.mid(header);
    const QByteArray blockHeader = FormatBlockHeader(payload.size(), FAMILY_CLASSIC);
    if (blockHeader.isEmpty())
        return FALSE;

    if (!IsQuillon()) {
        device->Init();
        if (!device->WaitForOPC())
            return FALSE;
        device->Remote();
        device->Query("EXR?", REPLY_MAX); // reading the register clears it
    }
    ReportProgress(device, payload.size());
    const int length = static_cast<int>(payload.size());
    if (IsQuillon())
        return device->WriteBinary("DTSTUP", 6) && device->WriteBinary(payload.constData(), length) ? TRUE
                                                                                                    : FALSE;
    if (!device->WriteStringNOEOI("PNSU %s", blockHeader.constData()) ||
        !device->WriteBinary(payload.constData(), length))
        return FALSE;
    return NoError(device->Query("EXR?", REPLY_MAX), "EXR") ? TRUE : FALSE;
}

BOOL CScopeDevice::GetPanel(QByteArray& panel) {
    CDevice* device = m_pDevice;
    device->Init();
    const bool quillon = IsQuillon();
    // Both are put back on every way out (nothing is saved on the Quillon family).
    std::optional<CSavedHeaderMode> headerMode;
    std::optional<CSavedByteOrder> byteOrder;
    if (quillon) {
        device->WriteString("%s", "DTSTUP?");
    } else {
        headerMode.emplace(device);
        byteOrder.emplace(device);
        device->WriteString("%s", "CHDR OFF;CORD HI");
        device->WriteString("%s", "PNSU?");
    }
    char header[BLOCK_HEADER_LENGTH + 1];
    long count = -1;
    const int got = ReadBlockHeader(header, quillon ? QUILLON_BLOCK_MAX_COUNT : PANEL_MAX_COUNT, &count);
    if (std::strncmp(header, quillon ? "#8" : "#9", 2) != 0) {
        if (got != BLOCK_HEADER_LENGTH || !IsText(header, got))
            return FALSE;
        // A setup script comes as text of unknown length: read it in pieces until one comes short.
        panel.resize(BLOCK_HEADER_LENGTH + PANEL_TEXT_PIECE + 1);
        std::memcpy(panel.data(), header, BLOCK_HEADER_LENGTH);
        qsizetype have = BLOCK_HEADER_LENGTH;
        for (;;) {
            if (have >= PANEL_TEXT_CAP) {
                // The rest of an endless reply must not reach the next command.
                device->DeviceClear(0);
                panel.resize(have);
                return TRUE;
            }
            if (panel.size() < have + PANEL_TEXT_PIECE)
                panel.resize(have + PANEL_TEXT_PIECE);
            const int piece = std::max(device->ReadBinary(panel.data() + have, PANEL_TEXT_PIECE), 0);
            have += std::min(piece, PANEL_TEXT_PIECE);
            if (piece < PANEL_TEXT_PIECE)
                break;
        }
        panel.resize(have - 1); // without the reply's terminator
        return TRUE;
    }
    // Any count the header's digits hold on the Quillon family; a block of nothing is no setup either.
    if (count < 1) {
        QvMessageBox(QStringLiteral("Could not read panel, 'silly' panel size received"),
                     MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    const qsizetype total = count + 1; // and the terminator
    ReportProgress(device, total);
    panel.resize(total);
    const int read = device->ReadBinary(panel.data(), static_cast<int>(total));
    if (read != total && read != total - 1) {
        panel.clear();
        return FALSE;
    }
    panel.resize(count);
    return TRUE;
}

// ---- Waveforms ---------------------------------------------------------------------------------------

BOOL CScopeDevice::SendWaveform(const QString& traceName, QByteArray& data) {
    CDevice* device = m_pDevice;
    const float savedTimeout = device->GetTimeout();
    m_Status = QStringLiteral("Unhandled");
    if (data.isEmpty() || SavedHeaderLength(data, BLOCK_HEADER_LENGTH) < 0) {
        m_Status = QStringLiteral("Block header");
        return FALSE;
    }
    const bool saved = data.startsWith("#9");
    QByteArray payload;
    if (device->SupportsBinaryTransfers()) {
        payload = data.mid(saved ? BLOCK_HEADER_LENGTH : 0);
    } else {
        // The serial link of the classic and Kivo instruments is not binary-clean.
        QByteArray hex;
        if (!BinaryToHexAscii(data, hex)) {
            QvMessageBox(QStringLiteral("Hex-ASCII waveform data was corrupted"), MB_OK | MB_ICONEXCLAMATION);
            m_Status = QStringLiteral("BinaryToHexAscii");
            return FALSE;
        }
        data = hex;
        payload = data.mid(saved ? 2 * BLOCK_HEADER_LENGTH : 0);
    }
    if (payload.isEmpty()) {
        m_Status = QStringLiteral("Block header");
        return FALSE;
    }

    if (!device->Init()) {
        m_Status = QStringLiteral("Init");
        return FALSE;
    }
    if (!device->WaitForOPC()) {
        m_Status = QStringLiteral("WaitForOPC");
        return FALSE;
    }
    if (!device->Remote()) {
        m_Status = QStringLiteral("Remote");
        return FALSE;
    }
    ReportProgress(device, payload.size());

    // A register's query, its failures named after the command.
    auto ask = [&](const char* command, QByteArray* reply) {
        if (!device->WriteString("%s", command)) {
            m_Status = QStringLiteral("Write ") + QLatin1String(command);
            return false;
        }
        bool whole = false;
        *reply = TrimReplyEnd(device->ReadReply(REPLY_MAX, &whole));
        if (!whole)
            m_Status = QStringLiteral("Read ") + QLatin1String(command);
        return whole;
    };

    // Reading both registers clears them, so that what they say afterwards is about this send.
    QByteArray reply;
    if (!ask("EXR?;CMR?", &reply))
        return FALSE;
    if (reply.size() <= 2) {
        m_Status = QStringLiteral("Read EXR?;CMR? buf size");
        return FALSE;
    }

    const QByteArray blockHeader = FormatBlockHeader(payload.size(), FAMILY_CLASSIC);
    if (blockHeader.isEmpty() || !device->WriteStringNOEOI("%s:WF ALL,%s", traceName.toLatin1().constData(),
                                                           blockHeader.constData())) {
        m_Status = QStringLiteral("WriteStringNOEOI");
        return FALSE;
    }
    if (!device->WriteBinary(payload.constData(), static_cast<int>(payload.size()))) {
        device->SetTimeout(savedTimeout);
        device->DeviceClear(0); // the instrument is still inside the block
        m_Status = QStringLiteral("WriteBinary");
        return FALSE;
    }

    if (!ask("EXR?", &reply))
        return FALSE;
    if (!NoError(reply, "EXR"))
        return FALSE; // m_Status stays "Unhandled"
    if (!ask("CMR?", &reply))
        return FALSE;
    if (!NoError(reply, "CMR")) {
        m_Status = QStringLiteral("CMR 0");
        return FALSE;
    }
    m_Status = QStringLiteral("ok");
    return TRUE;
}

BOOL CScopeDevice::GetWaveform(const QString& traceName, QByteArray& data, const QString& blockName,
                               BOOL sixteenBits, int sparsing, int numberOfPoints, int firstPoint,
                               int segmentNumber) {
    if (!IsValidTraceName(traceName))
        return FALSE;
    CDevice* device = m_pDevice;
    const float savedTimeout = device->GetTimeout();
    device->Init();
    std::optional<CSavedHeaderMode> headerMode;
    std::optional<CSavedByteOrder> byteOrder;
    // Whatever went wrong, the rest of the reply is thrown away, so that it never reaches the next
    // command; then everything is put back.
    auto fail = [&]() -> BOOL {
        data.clear();
        device->SetTimeout(FAILED_READ_CLEAR_TIMEOUT);
        device->DeviceClear(0);
        device->SetTimeout(savedTimeout);
        byteOrder.reset();
        headerMode.reset();
        return FALSE;
    };

    char header[BLOCK_HEADER_LENGTH + 1];
    long count = -1;
    int terminator = 1;
    if (IsQuillon()) {
        device->WriteString("WAVESRC %s", traceName.toLatin1().constData());
        device->WriteString("%s", "DTBORD L/H");
        device->WriteString("%s", "DTSTART 0");
        device->WriteString("%s", "DTPOINTS 500000");
        device->WriteString("DTFORM %s", sixteenBits ? "WORD" : "BYTE");
        device->WriteString("%s", "DTWAVE?");
        device->SetTimeout(QUILLON_WAVEFORM_TIMEOUT);
        ReadBlockHeader(header, QUILLON_BLOCK_MAX_COUNT, &count);
        if (count < 1)
            return fail();
        // The serial link ends these replies with a line feed and a carriage return.
        terminator = device->GetDeviceBus() == BUS_RS232 ? 2 : 1;
    } else {
        const QByteArray trace = RemoteTraceName(traceName, device->Model).toLatin1();
        const QByteArray block = blockName.toLatin1();
        headerMode.emplace(device);
        byteOrder.emplace(device);
        device->WriteString("CHDR OFF;CORD HI;CFMT DEF9,%s%s", sixteenBits ? "WORD," : "BYTE,",
                            device->SupportsBinaryTransfers() ? "BIN" : "HEX");
        device->WriteString("WFSU SP,%d,NP,%d,FP,%d,SN,%d", sparsing, numberOfPoints, firstPoint,
                            segmentNumber);
        device->WriteString("%s:WF? %s", trace.constData(), block.constData());
        // The instrument may take long to prepare a long record; its first bytes are its echo.
        device->SetTimeout(WAVEFORM_FIRST_REPLY_TIMEOUT);
        QByteArray echo(block.size() + 1, '\0');
        const int got = device->ReadBinary(echo.data(), static_cast<int>(echo.size()));
        device->SetTimeout(savedTimeout);
        if (got != echo.size() || !echo.startsWith(block))
            return fail();
        ReadBlockHeader(header, WAVEFORM_MAX_COUNT, &count);
        if (count < 1)
            return fail();
    }
    const qsizetype total = count + terminator;
    ReportProgress(device, total);
    try {
        data.resize(total);
    } catch (const std::bad_alloc&) {
        return fail();
    }
    const int read = device->ReadBinary(data.data(), static_cast<int>(total));
    // Every data byte must have come; the terminator, or a part of it, may be missing.
    if (read < count || read > total)
        return fail();
    data.resize(count);
    if (!device->SupportsBinaryTransfers()) {
        QByteArray bytes;
        if (!HexAsciiToBinary(data, bytes))
            return fail();
        data = bytes;
    }
    device->SetTimeout(savedTimeout);
    byteOrder.reset();
    headerMode.reset();
    return TRUE;
}

BOOL CScopeDevice::IsValidTraceName(const QString& traceName) {
    const QString name = traceName.toUpper();
    QStringList names;
    const int family = m_pDevice->ModelFamily;
    if (family == FAMILY_CLASSIC) {
        names = {"C1", "C2", "C3", "C4", "M1", "M2", "M3", "M4", "MC",
                 "MD", "TA", "TB", "TC", "TD", "EA", "EB", "FE", "FF"};
    } else {
        if (family == FAMILY_QUILLON)
            names = {"CH1", "CH2", "CH3", "CH4", "MATH"};
        else
            for (int channel = 1; channel <= m_pDevice->NbChannels; ++channel)
                names << QStringLiteral("C%1").arg(channel);
        names << QStringList{"M1", "M2", "M3", "M4", "MC", "MD"};
        for (const MathNamePair& pair : m_pDevice->MathNamePairs)
            if (!pair.RemoteName.isEmpty())
                names << pair.RemoteName.toUpper();
        names << QStringList{"Z1", "Z2", "Z3", "Z4", "TA", "TB", "TC", "TD"};
    }
    return names.contains(name) ? TRUE : FALSE;
}
