// The waveform block decoder.
#include "waveform/Tarnwell.h"

#include "framework/Prompter.h"
#include "waveform/AsciiWaveform.h"

#include <QFile>

#include <cstring>
#include <vector>

namespace {

ProgressCallback g_progress = nullptr;

// A reply may carry a trace name and a command echo in front of the block's '#'.
constexpr int kLongestPrefix = 17;
// "#9" and nine digits.
constexpr int kHeaderLength = 11;

const char kInvalidHeader[] = "Invalid waveform header";
const char kCannotCreate[] = "Cannot create ASCII waveform file";

// The value of each upper-case hexadecimal digit, -1 for every other character.
struct HexDigits {
    signed char value[256];
    constexpr HexDigits() : value() {
        for (int c = 0; c < 256; ++c)
            value[c] = c >= '0' && c <= '9'   ? static_cast<signed char>(c - '0')
                       : c >= 'A' && c <= 'F' ? static_cast<signed char>(c - 'A' + 10)
                                              : -1;
    }
};
constexpr HexDigits kHex;

// Decodes hexadecimal text (two upper-case digits a byte, high half first) in place; a line ending
// behind the text is no part of it. The number of bytes, or -1 when the text is not hexadecimal.
qsizetype DecodeHexInPlace(unsigned char* data, qsizetype length) {
    while (length > 0 && (data[length - 1] == '\n' || data[length - 1] == '\r'))
        --length;
    if (length % 2 != 0)
        return -1;
    int bad = 0;
    for (qsizetype i = 0; i < length; i += 2) {
        const int high = kHex.value[data[i]], low = kHex.value[data[i + 1]];
        bad |= high | low; // negative once any character is no digit; checked once at the end
        data[i / 2] = static_cast<unsigned char>((high & 0xF) << 4 | (low & 0xF));
    }
    if (bad < 0)
        return -1;
    return length / 2;
}

} // namespace

Tarnwell::~Tarnwell() {
    FreeWaveformTemplate(m_template);
}

void Tarnwell::SetProgressCallback(ProgressCallback callback) {
    g_progress = callback;
}

ProgressCallback Tarnwell::GetProgressCallback() {
    return g_progress;
}

BOOL Tarnwell::Refuse(BOOL quiet) {
    ClearOffsetTables();
    if (!quiet)
        QvMessageBox(QString::fromLatin1(kInvalidHeader), MB_OK | MB_ICONEXCLAMATION);
    m_loaded = FALSE;
    return FALSE;
}

BOOL Tarnwell::LoadWaveform(QByteArray& block, const QString& templatePath, BOOL descriptorOnly, BOOL quiet) {
    m_block = &block;
    m_loaded = FALSE;
    m_data = nullptr;
    m_size = 0;
    ClearOffsetTables(); // a failed load must leave nothing of the block loaded before it
    if (block.isEmpty())
        return Refuse(quiet);

    FreeWaveformTemplate(m_template);
    m_template = nullptr;
    FILE* file = std::fopen(QFile::encodeName(templatePath).constData(), "r");
    if (!file) {
        if (!quiet)
            QvMessageBox(QStringLiteral("Cannot open template file (%1)\nThis must reside in the same\n"
                                        "directory as the application")
                             .arg(templatePath),
                         MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    QString why;
    m_template = ParseWaveformTemplate(file, &why);
    std::fclose(file);
    if (!m_template || !CheckWaveformTemplate(m_template, &why)) {
        FreeWaveformTemplate(m_template);
        m_template = nullptr;
        if (!quiet)
            QvMessageBox(QStringLiteral("Invalid template file (%1)\n%2").arg(templatePath, why),
                         MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }

    unsigned char* data = reinterpret_cast<unsigned char*>(block.data());
    qsizetype size = block.size();
    if (data[0] != '#') {
        for (int i = 1; i <= kLongestPrefix && i < size; ++i) {
            if (data[i] == '#') {
                data += i;
                size -= i;
                break;
            }
        }
    }
    if (size >= 2 && data[0] == '#' && data[1] == '9') {
        if (size < kHeaderLength)
            return Refuse(quiet);
        data += kHeaderLength; // the count is not needed: the descriptor says how long every part is
        size -= kHeaderLength;
    } else if (data[0] == '#') {
        return Refuse(quiet);
    }
    if (size >= 2 && data[0] == '5' && data[1] == '7') {
        size = DecodeHexInPlace(data, size);
        if (size < 0)
            return Refuse(quiet);
    } else if (size < 1 || data[0] != 'W') {
        return Refuse(quiet);
    }

    // Nothing is read before the descriptor is known to be here, and nothing is swapped before its
    // lengths are known to fit: a big-endian descriptor is checked on a converted copy first.
    const TemplateBlock* desc = FindTemplateBlock("WAVEDESC", kKindBlock, m_template);
    const int64_t extent = TemplateBlockExtent(desc, kTypeUnknown);
    if (size < extent)
        return Refuse(quiet);
    uint16_t order;
    std::memcpy(&order, FindValue(data, 0, desc, "COMM_ORDER"), sizeof order);
    // 0 is big-endian; 1 reads as 256 when its bytes are reversed, and 0 as 0 either way.
    const bool bigEndian = order == 0;
    std::vector<unsigned char> native;
    if (bigEndian) {
        native.assign(data, data + extent);
        SwapDescriptor(m_template, native.data());
    }
    const int tables = BuildOffsetTables(m_template, bigEndian ? native.data() : data, size);
    if (tables == kTablesInvalid || (tables == kTablesPartial && !descriptorOnly))
        return Refuse(quiet);
    if (bigEndian) {
        SwapDescriptor(m_template, data);
        if (!descriptorOnly)
            SwapArrays(m_template, data);
    }
    m_data = data;
    m_size = size;
    m_loaded = TRUE;
    g_progress = nullptr;
    return TRUE;
}

BOOL Tarnwell::WriteTextFile(const QString& fileName, const std::function<bool(FILE*)>& write) {
    FILE* out = std::fopen(QFile::encodeName(fileName).constData(), "w");
    if (!out) {
        QvMessageBox(QString::fromLatin1(kCannotCreate), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    const bool complete = write(out);
    const bool failed = std::ferror(out) != 0;
    if (std::fclose(out) != 0 || failed) {
        // A full disk must not pass for a finished file.
        QvMessageBox(QStringLiteral("Cannot write ASCII waveform file (%1)").arg(fileName),
                     MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return complete ? TRUE : FALSE;
}

BOOL Tarnwell::WriteAsciiWaveform(const QString& fileName, BOOL timeColumn, char delimiter, BOOL rawValues,
                                  BOOL header, int step, int firstPoint) {
    if (!m_loaded)
        return FALSE;
    return WriteTextFile(fileName, [&](FILE* out) {
        const int outcome = WriteAsciiWaveformData(out, m_template, m_data, "DATA_ARRAY_1", 1, rawValues,
                                                   header, timeColumn, delimiter, step, firstPoint);
        if (outcome == kAsciiBadElementType)
            QvMessageBox(QStringLiteral("Invalid WAVE ARRAY element type"), MB_OK | MB_ICONEXCLAMATION);
        else if (outcome == kAsciiNoArray)
            QvMessageBox(QStringLiteral("The waveform holds no samples to write"),
                         MB_OK | MB_ICONEXCLAMATION);
        return outcome == kAsciiWritten;
    });
}

BOOL Tarnwell::WriteDescriptorText(const QString& fileName, int columns) {
    if (!m_loaded)
        return FALSE;
    return WriteTextFile(fileName, [&](FILE* out) {
        PrintBlock(out, m_template, m_data, "WAVEDESC", kKindBlock, 1, columns, 0, 0, 0);
        return true;
    });
}
