// Building waveform blocks by the template.
#include "waveform/WaveformBlockBuilder.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Lays a waveform block out in one zero-filled buffer: descriptor, user text, trigger times, first
// samples, second samples. BuildWaveformBlock takes offsets and element sizes from the template,
// refuses inconsistent input before allocating, and fills the descriptor by field name through
// DescriptorWriter. Values are written in the machine's order first; for a big-endian block the
// arrays are then swapped, and the descriptor last. The lengths stored in the descriptor are the
// ones that place the sections, so the two must change together.
class DescriptorWriter {
public:
    DescriptorWriter(const TemplateBlock* desc, unsigned char* data) : m_desc(desc), m_data(data) {}

    // Fields the template does not declare are passed over: only the decoder's are required.
    template <typename T> void Set(const char* name, int type, T value) {
        // The number of bytes copied is the size of T, so T must match the width of the declared
        // type. A field declared with another type is left at zero without notice. memcpy allows
        // for offsets that are not aligned.
        const TemplateVariable* v = FindTemplateVariable(name, m_desc);
        if (v && v->type == type)
            std::memcpy(m_data + v->offset, &value, sizeof value);
    }
    void SetEnum(const char* name, int value) {
        const TemplateVariable* v = FindTemplateVariable(name, m_desc);
        if (v && (v->type == kTypeEnum || v->type == kTypeWord)) {
            const uint16_t raw = static_cast<uint16_t>(value);
            std::memcpy(m_data + v->offset, &raw, sizeof raw);
        }
    }
    // With a room of 16, a text of 20 bytes is cut to 15 and the last byte keeps the buffer's
    // zero. A room of 0 is refused because the length would become -1.
    void SetText(const char* name, const QByteArray& text) {
        const TemplateVariable* v = FindTemplateVariable(name, m_desc);
        if (!v || (v->type != kTypeString && v->type != kTypeText && v->type != kTypeUnitDefinition) ||
            v->room <= 0)
            return;
        // A string keeps its terminating zero inside the field.
        const qsizetype n = std::min<qsizetype>(text.size(), v->room - 1);
        std::memcpy(m_data + v->offset, text.constData(), static_cast<size_t>(n));
    }

private:
    const TemplateBlock* m_desc;
    unsigned char* m_data;
};

// The position of name in an enum's list, or fallback.
int EnumIndex(const TemplateBlock* desc, const char* field, const char* name, int fallback) {
    // The index comes from the template's own list by an exact, case-sensitive match: in a list of
    // byte, word, the name "word" gives 1.
    const TemplateVariable* v = FindTemplateVariable(field, desc);
    if (v && v->enumNames)
        for (int i = 0; i < v->enumCount; ++i)
            if (std::strcmp(v->enumNames[i], name) == 0)
                return i;
    return fallback;
}

// Values out of range wrap and are not clamped: 300 in one byte is stored as 44, and 70000 in two
// bytes as 4464.
void WriteSample(unsigned char* p, int width, int value) {
    if (width == 1) {
        *p = static_cast<unsigned char>(static_cast<int8_t>(value));
    } else {
        const int16_t v = static_cast<int16_t>(value);
        std::memcpy(p, &v, sizeof v);
    }
}

} // namespace

int SampleWidth(const WaveformBlockParams& params) {
    return params.wordSamples ? 2 : 1;
}

BOOL BuildWaveformBlock(const WaveformTemplate* tpl, const WaveformBlockParams& p, QByteArray& block) {
    // Cleared first, so each refusal below leaves block empty.
    block.clear();
    if (!CheckWaveformTemplate(tpl))
        return FALSE;
    // This counts trigger times, not p.segments: having none is allowed for any segment count,
    // while 2 times for 3 segments are refused.
    const int64_t segments = p.triggerTimes.size();
    if ((segments != 0 && segments != p.segments) ||
        (!p.samples2.empty() && p.samples2.size() != p.samples.size()))
        return FALSE;
    const TemplateBlock* desc = FindTemplateBlock("WAVEDESC", kKindBlock, tpl);
    const TemplateBlock* trigArray = FindTemplateBlock("TRIGTIME", kKindArray, tpl);
    const TemplateBlock* data1 = FindTemplateBlock("DATA_ARRAY_1", kKindArray, tpl);
    const TemplateBlock* data2 = FindTemplateBlock("DATA_ARRAY_2", kKindArray, tpl);
    const int width = SampleWidth(p);
    const int sampleType = p.wordSamples ? kTypeWord : kTypeByte;
    const int64_t descLength = TemplateBlockExtent(desc, kTypeUnknown);
    // An element's two doubles are the trigger array's first two variables, whatever they are called.
    int64_t timeAt = 0, offsetAt = 8;
    // With fewer than two variables the defaults of 0 and 8 stay, which is two doubles side by
    // side.
    if (trigArray && BlockVariablesEnd(trigArray) - trigArray->firstVariable >= 2) {
        timeAt = trigArray->firstVariable[0].offset;
        offsetAt = trigArray->firstVariable[1].offset;
    }
    const TemplateVariable* sample1 =
        data1 && data1->firstVariable != BlockVariablesEnd(data1) ? data1->firstVariable : nullptr;
    const TemplateVariable* sample2 =
        data2 && data2->firstVariable != BlockVariablesEnd(data2) ? data2->firstVariable : nullptr;
    const int64_t sampleAt1 = sample1 ? sample1->offset : 0;
    const int64_t sampleAt2 = sample2 ? sample2->offset : 0;
    const int64_t trigElement = std::max<int64_t>(TemplateBlockExtent(trigArray, kTypeUnknown), 16);
    const int64_t sampleElement1 = std::max<int64_t>(TemplateBlockExtent(data1, sampleType), width);
    const int64_t sampleElement2 = std::max<int64_t>(TemplateBlockExtent(data2, sampleType), width);
    // A template whose elements cannot hold what is written into them (two doubles per trigger time,
    // one sample per point) gets no block: it would be written past its elements.
    if (timeAt < 0 || offsetAt < 0 || timeAt + 8 > trigElement || offsetAt + 8 > trigElement ||
        sampleAt1 < 0 || sampleAt2 < 0 || sampleAt1 + width > sampleElement1 ||
        sampleAt2 + width > sampleElement2)
        return FALSE;
    const int64_t userLength = p.userText.size();
    const int64_t trigLength = segments * trigElement;
    const int64_t length1 = static_cast<int64_t>(p.samples.size()) * sampleElement1;
    const int64_t length2 = static_cast<int64_t>(p.samples2.size()) * sampleElement2;
    const int64_t total = descLength + userLength + trigLength + length1 + length2;
    // An oversized block is refused before allocation, and the limit also means the int32_t casts
    // of the lengths below lose nothing.
    if (total > std::numeric_limits<int>::max())
        return FALSE;
    // Descriptor fields that are not set, gaps inside elements and the ends of texts all rely on
    // this zero fill.
    block = QByteArray(static_cast<qsizetype>(total), '\0');
    auto* data = reinterpret_cast<unsigned char*>(block.data());

    DescriptorWriter w(desc, data);
    w.SetText("DESCRIPTOR_NAME", "WAVEDESC");
    w.SetText("LAYOUT_NAME", tpl->name);
    w.SetEnum("COMM_TYPE",
              EnumIndex(desc, "COMM_TYPE", p.wordSamples ? "word" : "byte", p.wordSamples ? 1 : 0));
    // The order is written in the machine's (little-endian) order; a big-endian block is swapped below.
    w.SetEnum("COMM_ORDER", p.bigEndian ? 0 : 1);
    w.Set<int32_t>("WAVE_DESCRIPTOR", kTypeLong, static_cast<int32_t>(descLength));
    w.Set<int32_t>("USER_TEXT", kTypeLong, static_cast<int32_t>(userLength));
    w.Set<int32_t>("TRIGTIME_ARRAY", kTypeLong, static_cast<int32_t>(trigLength));
    w.Set<int32_t>("RIS_TIME_ARRAY", kTypeLong, 0);
    w.Set<int32_t>("WAVE_ARRAY_1", kTypeLong, static_cast<int32_t>(length1));
    w.Set<int32_t>("WAVE_ARRAY_2", kTypeLong, static_cast<int32_t>(length2));
    w.SetText("INSTRUMENT_NAME", p.instrumentName);
    w.Set<int32_t>("INSTRUMENT_NUMBER", kTypeLong, p.instrumentNumber);
    w.SetText("TRACE_LABEL", p.traceLabel);
    // This is a count of points, where WAVE_ARRAY_1 is a length in bytes: 1000 word samples in
    // 2-byte elements give 1000 here and 2000 there.
    w.Set<int32_t>("WAVE_ARRAY_COUNT", kTypeLong, static_cast<int32_t>(p.samples.size()));
    w.Set<int32_t>("FIRST_POINT", kTypeLong, p.firstPoint);
    w.Set<int32_t>("SPARSING", kTypeLong, p.sparsing);
    w.Set<int32_t>("SEGMENT_INDEX", kTypeLong, p.segmentIndex);
    w.Set<int32_t>("SUBARRAY_COUNT", kTypeLong, p.segments);
    w.Set<int32_t>("SWEEPS_PER_ACQ", kTypeLong, p.sweeps);
    w.Set<uint16_t>("NOM_SUBARRAY_COUNT", kTypeWord, static_cast<uint16_t>(p.nominalSegments));
    w.SetEnum("RECORD_TYPE", p.recordType);
    w.Set<float>("VERTICAL_GAIN", kTypeFloat, p.verticalGain);
    w.Set<float>("VERTICAL_OFFSET", kTypeFloat, p.verticalOffset);
    w.Set<float>("HORIZ_INTERVAL", kTypeFloat, p.horizInterval);
    w.Set<double>("HORIZ_OFFSET", kTypeDouble, p.horizOffset);
    w.Set<int16_t>("ADC_BITS", kTypeWord, static_cast<int16_t>(width * 8));
    w.SetText("VERTICAL_UNIT", p.verticalUnit);
    w.SetText("HORIZ_UNIT", p.horizUnit);
    // The stamp takes 14 bytes: the seconds as a double at 0, four single bytes at 8 to 11, and
    // the year in 16 bits at 12.
    if (const TemplateVariable* t = FindTemplateVariable("TRIGGER_TIME", desc);
        t && t->type == kTypeTimeStamp) {
        unsigned char* stamp = data + t->offset;
        const auto& tt = p.triggerTime;
        std::memcpy(stamp, &tt.seconds, sizeof tt.seconds);
        stamp[8] = static_cast<unsigned char>(tt.minutes);
        stamp[9] = static_cast<unsigned char>(tt.hours);
        stamp[10] = static_cast<unsigned char>(tt.day);
        stamp[11] = static_cast<unsigned char>(tt.month);
        const uint16_t year = static_cast<uint16_t>(tt.year);
        std::memcpy(stamp + 12, &year, sizeof year);
    }

    // The offset walks through the sections in order. A 300-byte descriptor, 10 bytes of text and
    // two 16-byte trigger times put the text at 300, the times at 310 and the first samples at
    // 342.
    int64_t offset = descLength;
    std::memcpy(data + offset, p.userText.constData(), static_cast<size_t>(userLength));
    offset += userLength;
    const int64_t trigOffset = offset;
    for (int64_t i = 0; i < segments; ++i) {
        unsigned char* element = data + trigOffset + i * trigElement;
        std::memcpy(element + timeAt, &p.triggerTimes[i].first, sizeof(double));
        std::memcpy(element + offsetAt, &p.triggerTimes[i].second, sizeof(double));
    }
    offset += trigLength;
    // The second array follows the first directly. Without samples2 its offset is the end of the
    // block and nothing is written there.
    const int64_t offset1 = offset, offset2 = offset + length1;
    // sampleElement1 is the stride and sampleAt1 the place inside the element, so an element wider
    // than one sample keeps zeros around it.
    for (size_t i = 0; i < p.samples.size(); ++i)
        WriteSample(data + offset1 + i * sampleElement1 + sampleAt1, width, p.samples[i]);
    for (size_t i = 0; i < p.samples2.size(); ++i)
        WriteSample(data + offset2 + i * sampleElement2 + sampleAt2, width, p.samples2[i]);

    if (p.bigEndian) {
        // The arrays first: their element types are read from the descriptor in the machine's order.
        if (trigArray)
            SwapArrayElements(tpl, trigArray, data, data, trigOffset, trigElement, segments);
        if (data1)
            SwapArrayElements(tpl, data1, data, data, offset1, sampleElement1, p.samples.size());
        if (data2)
            SwapArrayElements(tpl, data2, data, data, offset2, sampleElement2, p.samples2.size());
        // No descriptor field may be set through the writer after this call, as the multi-byte
        // values are no longer in the machine's order.
        SwapDescriptor(tpl, data);
    }
    return TRUE;
}
