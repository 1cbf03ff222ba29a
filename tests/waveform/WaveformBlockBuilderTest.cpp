// The waveform block builder on templates that lay their array elements out unusually: it never writes
// outside an element, and each array's elements keep their own size.
#include "waveform/WaveformBlockBuilder.h"

#include "WaveformTestSupport.h"

#include <gtest/gtest.h>

namespace {

WaveformBlockParams TwoSegmentsOfWords() {
    WaveformBlockParams p;
    p.segments = 2;
    p.triggerTimes = {{1.0, 2.0}, {3.0, 4.0}};
    p.wordSamples = true;
    p.samples = {1, 2, 3};
    p.samples2 = {4, 5, 6};
    return p;
}

TEST(WaveformBlockBuilderLayout, RefusesATriggerElementTooSmallForItsTwoDoubles) {
    // A word at 12 makes a 16-byte element, but the second double would be written at 12.
    TemplatePtr t = ParseTemplateText(Replaced(InstalledTemplateText(), "<   8>    SEGMENT_OFFSET: double",
                                               "<  12>    SEGMENT_OFFSET: word"));
    ASSERT_TRUE(t);
    ASSERT_TRUE(CheckWaveformTemplate(t.get()));
    QByteArray block;
    EXPECT_FALSE(BuildWaveformBlock(t.get(), TwoSegmentsOfWords(), block));
    EXPECT_TRUE(block.isEmpty());
}

TEST(WaveformBlockBuilderLayout, EachDataArrayHasItsOwnElementSize) {
    // The second array's sample three bytes into its element: 5-byte elements against the first's 2.
    TemplatePtr standard = InstalledTemplate();
    TemplatePtr shifted =
        ParseTemplateText(Replaced(InstalledTemplateText(), "DATA_ARRAY_2: ARRAY\n<   0>    SAMPLE: data",
                                   "DATA_ARRAY_2: ARRAY\n<   3>    SAMPLE: data"));
    ASSERT_TRUE(standard && shifted);
    const WaveformBlockParams p = TwoSegmentsOfWords();
    const QByteArray plain = BuildBlock(standard.get(), p);
    const QByteArray wide = BuildBlock(shifted.get(), p);
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_EQ(wide.size(), plain.size() + 3 * 3);
    int16_t last = 0;
    std::memcpy(&last, wide.constData() + wide.size() - 2, sizeof last);
    EXPECT_EQ(last, 6);
}

} // namespace
