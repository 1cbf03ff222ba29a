// The ASCII waveform writer.
#include "waveform/AsciiWaveform.h"

#include "waveform/BlockByteOrder.h"

#include "waveform/Tarnwell.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr int kProgressInterval = 1024;
// Longest precision the time column uses; a longer one would only print the binary expansion.
constexpr int kMaxPrecision = 100;
// The output buffer, and the room one line may need.
constexpr size_t kBufferSize = 1 << 16;
constexpr size_t kLineRoom = 2 * (kMaxPrecision + 40);

// A WAVEDESC field of the loaded block, by name; 0 (or empty) where the template has no such field.
class Descriptor {
public:
    Descriptor(const WaveformTemplate* tpl, const unsigned char* data)
        : m_data(data), m_block(FindTemplateBlock("WAVEDESC", kKindBlock, tpl)),
          m_offset(std::max(GetBlockOffset(m_block), 0)) {}

    // Any numeric field as the template declares it.
    long double Number(const char* name) const {
        const TemplateVariable* v = FindTemplateVariable(name, m_block);
        if (!v)
            return 0;
        const unsigned char* p = GetValueAddress(m_data, m_offset, v);
        switch (v->type) {
        case kTypeByte:
            return static_cast<int8_t>(p[0]);
        case kTypeWord:
        case kTypeEnum:
            return ReadNative<int16_t>(p);
        case kTypeLong:
            return ReadNative<int32_t>(p);
        case kTypeFloat:
            return ReadNative<float>(p);
        case kTypeDouble:
            return ReadNative<double>(p);
        default:
            return 0;
        }
    }
    // The low 16 bits of a field, unsigned (the segment counts).
    unsigned Unsigned16(const char* name) const {
        const TemplateVariable* v = FindTemplateVariable(name, m_block);
        if (!v)
            return 0;
        const unsigned char* p = GetValueAddress(m_data, m_offset, v);
        return TemplateTypeWidth(v->type) >= 2 ? ReadNative<uint16_t>(p) : p[0];
    }
    // A text field up to its zero byte, never past its room.
    QByteArray Text(const char* name) const {
        const TemplateVariable* v = FindTemplateVariable(name, m_block);
        if (!v || v->room <= 0)
            return QByteArray();
        const char* p = reinterpret_cast<const char*>(GetValueAddress(m_data, m_offset, v));
        const void* zero = std::memchr(p, 0, static_cast<size_t>(v->room));
        return QByteArray(p, zero ? static_cast<const char*>(zero) - p : v->room);
    }
    // The address of a field of at least width bytes, or null.
    const unsigned char* Field(const char* name, int width) const {
        const TemplateVariable* v = FindTemplateVariable(name, m_block);
        if (!v || (v->room >= 0 && v->room < width))
            return nullptr;
        return GetValueAddress(m_data, m_offset, v);
    }

private:
    const unsigned char* m_data;
    const TemplateBlock* m_block;
    int m_offset;
};

const char* RecordTypeLabel(int recordType) {
    switch (recordType) {
    case 1:
        return "Ris";
    case 2:
        return "Histogram";
    case 5:
        return "Complex";
    case 6:
        return "Envelope";
    default:
        return "Waveform";
    }
}

// Seconds of a trigger time as the header prints them: cut to a whole number, 0 for values no
// integer holds.
int WholeSeconds(double seconds) {
    return std::isfinite(seconds) && std::fabs(seconds) < 1e9 ? static_cast<int>(seconds) : 0;
}

// The trigger line of each segment: the date and time of the record's trigger, the segment's time
// after the first one.
void WriteTriggerLines(FILE* out, const Descriptor& desc, int segments, int nominalSegments,
                       const std::vector<std::pair<double, double>>& triggers) {
    CLocaleFprintf(out, "Segment,TrigTime,TimeSinceSegment1\n");
    const unsigned char* stamp = desc.Field("TRIGGER_TIME", 14);
    double seconds = 0;
    int minutes = 0, hours = 0, day = 0, month = 0, year = 0;
    if (stamp) {
        seconds = ReadNative<double>(stamp);
        minutes = stamp[8];
        hours = stamp[9];
        day = stamp[10];
        month = stamp[11];
        year = ReadNative<int16_t>(stamp + 12);
    }
    const char* monthName = month >= 1 && month <= 12 ? kMonthNames[month - 1] : "???";
    const int segmentIndex = static_cast<int>(desc.Number("SEGMENT_INDEX"));
    for (int s = 0; s < segments; ++s) {
        // One segment kept out of a sequence is known by its place in the sequence.
        const int number = nominalSegments > 1 && segments == 1 ? segmentIndex : s + 1;
        CLocaleFprintf(out, "#%d,%02d-%3s-%4d %02d:%02d:%02d,%g\n", number, day, monthName, year, hours,
                       minutes, WholeSeconds(seconds), triggers[static_cast<size_t>(s)].first);
    }
}

// Buffered output of the sample lines.
class LineBuffer {
public:
    explicit LineBuffer(FILE* out) : m_out(out), m_buffer(kBufferSize) {}
    ~LineBuffer() { Flush(); }
    // Room for one more line.
    char* Room() {
        if (static_cast<size_t>(m_end - m_buffer.data()) + kLineRoom > m_buffer.size())
            Flush();
        return m_end;
    }
    void Advance(char* end) { m_end = end; }
    void Flush() {
        if (m_end != m_buffer.data())
            std::fwrite(m_buffer.data(), 1, static_cast<size_t>(m_end - m_buffer.data()), m_out);
        m_end = m_buffer.data();
    }

private:
    FILE* m_out;
    std::vector<char> m_buffer;
    char* m_end = m_buffer.data();
};

char* Upper(char* begin, char* end) {
    for (char* p = begin; p != end; ++p)
        if (*p >= 'a' && *p <= 'z')
            *p = static_cast<char>(*p - 'a' + 'A');
    return end;
}

char* PadTo19(char* begin, char* end) {
    while (end - begin < 19)
        *end++ = ' ';
    return end;
}

} // namespace

char* FormatTimeValue(char* out, double value, int precision) {
    return std::to_chars(out, out + kMaxPrecision + 32, value, std::chars_format::general, precision).ptr;
}

char* FormatAmplitude(char* out, double value) {
    return Upper(out, std::to_chars(out, out + 32, value, std::chars_format::general, 6).ptr);
}

char* FormatRawValue(char* out, int value) {
    return std::to_chars(out, out + 16, value).ptr;
}

char* FormatColumnAmplitude(char* out, double value) {
    return PadTo19(out, FormatAmplitude(out, value));
}

char* FormatColumnRawValue(char* out, int value) {
    return PadTo19(out, FormatRawValue(out, value));
}

int TimePrecision(double count, float horizInterval, double horizOffset) {
    const long double interval = horizInterval;
    const long double offset = horizOffset;
    if (!std::isfinite(interval) || interval <= 0)
        return 6;
    const long double span = std::max(std::fabs(count * interval + offset), std::fabs(offset));
    // The ratio in extended precision, its logarithm in double: an exact power of ten must give its
    // exponent, which the extended logarithm misses by a unit in the last place.
    const double digits = std::ceil(std::log10(static_cast<double>(span / interval)));
    if (!std::isfinite(digits))
        return 6;
    return static_cast<int>(std::clamp(digits + 3, 0.0, double{kMaxPrecision}));
}

int WriteAsciiWaveformData(FILE* out, const WaveformTemplate* tpl, const unsigned char* data,
                           const char* arrayName, int columns, int raw, int header, int time, char delimiter,
                           int step, int firstPoint) {
    const TemplateBlock* array = FindTemplateBlock(arrayName, kKindArray, tpl);
    const int arrayOffset = GetBlockOffset(array);
    if (!array || arrayOffset < 0 || array->firstVariable == BlockVariablesEnd(array))
        return kAsciiNoArray;
    const TemplateVariable* sample = array->firstVariable;
    const int elementType = GetElementType(sample, tpl, data);

    const Descriptor desc(tpl, data);
    const long double gain = desc.Number("VERTICAL_GAIN");
    const long double verticalOffset = desc.Number("VERTICAL_OFFSET");
    const float horizInterval = static_cast<float>(desc.Number("HORIZ_INTERVAL"));
    const double horizOffset = static_cast<double>(desc.Number("HORIZ_OFFSET"));
    const int nominalSegments = static_cast<int>(desc.Unsigned16("NOM_SUBARRAY_COUNT"));
    const int segments = static_cast<int>(desc.Unsigned16("SUBARRAY_COUNT"));
    const int recordType = static_cast<int>(desc.Number("RECORD_TYPE"));
    const long segmentIndex = static_cast<long>(desc.Number("SEGMENT_INDEX"));

    // Per segment: its trigger time after the first segment's, and its trigger offset. Segments the
    // TRIGTIME array holds no element for keep 0.
    std::vector<std::pair<double, double>> triggers(static_cast<size_t>(std::max(segments, 1)));
    if (nominalSegments > 1 && desc.Number("TRIGTIME_ARRAY") > 1) {
        const TemplateBlock* trigtime = FindTemplateBlock("TRIGTIME", kKindArray, tpl);
        if (!trigtime)
            return kAsciiNoArray;
        int length = 0, count = 0;
        const int offset = GetBlockOffset(trigtime);
        if (offset >= 0 && GetArrayExtent("TRIGTIME", &length, &count) == 0 && count > 0 &&
            length / count >= 16) {
            const int stride = length / count;
            for (int s = 0; s < std::min(segments, count); ++s) {
                const unsigned char* element = data + offset + static_cast<int64_t>(s) * stride;
                triggers[static_cast<size_t>(s)] = {ReadNative<double>(element),
                                                    ReadNative<double>(element + 8)};
            }
        }
    }

    if (header) {
        CLocaleFprintf(out, "%s,%ld,%s\n", desc.Text("INSTRUMENT_NAME").constData(),
                       static_cast<long>(desc.Number("INSTRUMENT_NUMBER")), RecordTypeLabel(recordType));
        const int arrayCount = static_cast<int>(desc.Number("WAVE_ARRAY_COUNT"));
        CLocaleFprintf(out, "Segments,%d,SegmentSize,%d\n", segments,
                       segments != 0 ? arrayCount / segments : arrayCount);
        if (time) {
            WriteTriggerLines(out, desc, segments, nominalSegments, triggers);
            CLocaleFprintf(out, "Time,Ampl\n");
        } else {
            CLocaleFprintf(out, "Ampl\n");
        }
    }

    int length = 0, count = 0;
    if (GetArrayExtent(arrayName, &length, &count) != 0 || count <= 0)
        return kAsciiNoArray;
    g_WaveformColumn = 0;
    const ProgressCallback progress = Tarnwell::GetProgressCallback();
    if (progress)
        progress(-1, count);
    if (elementType != kTypeByte && elementType != kTypeWord) {
        std::fputs("Invalid WAVE ARRAY element type\n", stdout);
        return kAsciiBadElementType;
    }

    const int precision = TimePrecision(count, horizInterval, horizOffset);
    const int stride = length / count; // at least the element's width: the tables checked it
    const unsigned char* samples = data + arrayOffset + sample->offset;
    const bool words = elementType == kTypeWord;
    const bool histogram = recordType == 2;
    columns = std::max(columns, 1);
    step = std::max(step, 1);
    // More segments than points cannot be split: the record is written as one segment.
    const int pointsPerSegment = segments >= 2 ? count / segments : 0;
    const bool segmented = pointsPerSegment >= 1;
    const long double interval = horizInterval;

    LineBuffer buffer(out);
    long long k = 0;
    int segment = 0, inSegment = 0;
    for (int i = 0; i < count; ++i) {
        if (i % kProgressInterval == 0 && progress) {
            buffer.Flush();
            if (progress(i, -1))
                return kAsciiCancelled;
        }
        const unsigned char* p = samples + static_cast<int64_t>(i) * stride;
        const int value = words ? ReadNative<int16_t>(p) : static_cast<int8_t>(p[0]);
        char* at = buffer.Room();
        if (time) {
            long double t;
            if (!segmented) {
                t = static_cast<long double>(k + firstPoint) * interval + horizOffset;
            } else {
                const int trigger = segmentIndex > 0 ? 0 : segment;
                t = inSegment * interval + triggers[static_cast<size_t>(trigger)].second;
                // The points an uneven split leaves over belong to the last segment.
                if (++inSegment == pointsPerSegment && segment + 1 < segments) {
                    inSegment = 0;
                    ++segment;
                }
            }
            at = FormatTimeValue(at, static_cast<double>(t), precision);
            *at++ = delimiter;
        }
        if (raw) {
            at = columns > 1 ? FormatColumnRawValue(at, value) : FormatRawValue(at, value);
        } else {
            long double volts = value * gain - verticalOffset;
            if (columns > 1) {
                at = FormatColumnAmplitude(at, static_cast<double>(volts));
            } else {
                if (histogram)
                    volts = std::floor(volts + 0.5L);
                at = FormatAmplitude(at, static_cast<double>(volts));
            }
        }
        if (++g_WaveformColumn == columns) {
            *at++ = '\n';
            g_WaveformColumn = 0;
        }
        buffer.Advance(at);
        k += step;
    }
    return kAsciiWritten;
}
