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

// The amplitude text of each raw value of a record, in the single-column form: a record holds at most
// 65536 different values, so each one's text is made once, the first time it comes up, and copied after
// that. The texts are those of FormatAmplitude (at most 14 characters: "-1.23457E-308", "-NAN").
class AmplitudeTexts {
public:
    AmplitudeTexts(bool words, long double gain, long double offset, bool histogram)
        : m_base(words ? 32768 : 128), m_entries(words ? 65536 : 256), m_gain(gain), m_offset(offset),
          m_histogram(histogram) {}

    // Writes the text of value at out (which has room for kRoom characters); answers its end.
    char* Write(char* out, int value) {
        Entry& e = m_entries[static_cast<size_t>(value + m_base)];
        if (e.length == 0) {
            long double volts = value * m_gain - m_offset;
            if (m_histogram)
                volts = std::floor(volts + 0.5L);
            char text[32];
            const char* end = FormatAmplitude(text, static_cast<double>(volts));
            e.length = static_cast<uint8_t>(end - text);
            std::memcpy(e.text, text, e.length);
        }
        std::memcpy(out, e.text, sizeof e.text); // a whole entry: one fixed-size copy
        return out + e.length;
    }
    static constexpr size_t kRoom = 15;

private:
    struct Entry {
        uint8_t length = 0;
        char text[kRoom] = {};
    };
    int m_base;
    std::vector<Entry> m_entries;
    long double m_gain, m_offset;
    bool m_histogram;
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

// "%.*g" of a finite normal value for precisions 1 to 19, worked out exactly in 128-bit integers: the
// value is m x 2^e with m below 2^53, so value x 10^s (s the decimal places to the P-th digit) is
// m x 10^s shifted by e, rounded to nearest with ties to even on the exact remainder as the C library
// does. The time column's values are all of this kind; null for values of no such reach (s outside
// 0..22, or the shift outside 1..127), which the caller formats in the general way.
char* GeneralFromBinary(char* out, double value, int precision) {
    static constexpr uint64_t kPow10[] = {1ull,
                                          10ull,
                                          100ull,
                                          1000ull,
                                          10000ull,
                                          100000ull,
                                          1000000ull,
                                          10000000ull,
                                          100000000ull,
                                          1000000000ull,
                                          10000000000ull,
                                          100000000000ull,
                                          1000000000000ull,
                                          10000000000000ull,
                                          100000000000000ull,
                                          1000000000000000ull,
                                          10000000000000000ull,
                                          100000000000000000ull,
                                          1000000000000000000ull,
                                          10000000000000000000ull};
    using U128 = unsigned __int128;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    const int e = biased - 1075; // value = m x 2^e
    const int shift = -e;
    if (shift < 1 || shift > 127)
        return nullptr;
    // The decimal exponent of the leading digit: from the binary one, then checked exactly.
    // floor(b x log10(2)) as 78913 / 2^18 gives it for every binary exponent b of a double.
    int exponent = ((biased - 1023) * 78913) >> 18;
    const uint64_t low = kPow10[precision - 1], high = kPow10[precision];
    uint64_t q = 0;
    U128 rest = 0, half = U128{1} << (shift - 1);
    for (int attempt = 0;; ++attempt) {
        const int s = precision - 1 - exponent;
        if (s < 0 || s > 22 || attempt > 2)
            return nullptr;
        // 10^s as a 128-bit number (above 10^19 as a product).
        const U128 scale = s <= 19 ? U128{kPow10[s]} : U128{kPow10[19]} * kPow10[s - 19];
        const U128 product = U128{m} * scale; // below 2^53 x 10^22 < 2^127
        const U128 whole = product >> shift;
        if (whole < low) {
            --exponent;
            continue;
        }
        if (whole >= high) {
            ++exponent;
            continue;
        }
        q = static_cast<uint64_t>(whole);
        rest = product & ((U128{1} << shift) - 1);
        break;
    }
    if (rest > half || (rest == half && (q & 1)))
        ++q;
    if (q == high) { // 9.99 became 10.0
        q = low;
        ++exponent;
    }
    char digits[24];
    int n = static_cast<int>(std::to_chars(digits, digits + sizeof digits, q).ptr - digits);
    while (n > 1 && digits[n - 1] == '0')
        --n;

    char* o = out;
    if (negative)
        *o++ = '-';
    if (exponent < -4 || exponent >= precision) {
        *o++ = digits[0];
        if (n > 1) {
            *o++ = '.';
            o = std::copy(digits + 1, digits + n, o);
        }
        *o++ = 'e';
        *o++ = exponent < 0 ? '-' : '+';
        const int x = exponent < 0 ? -exponent : exponent;
        if (x < 10)
            *o++ = '0';
        o = std::to_chars(o, o + 4, x).ptr;
    } else if (exponent >= 0) {
        const int whole = exponent + 1;
        for (int i = 0; i < whole; ++i)
            *o++ = i < n ? digits[i] : '0';
        if (n > whole) {
            *o++ = '.';
            o = std::copy(digits + whole, digits + n, o);
        }
    } else {
        *o++ = '0';
        *o++ = '.';
        o = std::fill_n(o, -exponent - 1, '0');
        o = std::copy(digits, digits + n, o);
    }
    return o;
}

} // namespace

char* FormatTimeValue(char* out, double value, int precision) {
    if (precision >= 1 && precision <= 19 && std::isnormal(value)) {
        if (char* end = GeneralFromBinary(out, value, precision))
            return end;
    }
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

    AmplitudeTexts amplitudes(words, gain, verticalOffset, histogram);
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
        } else if (columns > 1) {
            at = FormatColumnAmplitude(at, static_cast<double>(value * gain - verticalOffset));
        } else {
            at = amplitudes.Write(at, value);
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
