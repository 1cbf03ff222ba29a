// The shared text, byte and version helpers and CRC-32.
#include "comm/TextHelpers.h"
#include "comm/Crc32.h"

#include <gtest/gtest.h>

#include <random>
#include <zlib.h>

namespace {

// Runs the text, hex and version helpers and the CRC over fixed inputs, mostly as tables of an
// input and its expected result. The cases pin the edges callers depend on: empty and missing
// fields, size limits, embedded zero bytes and overflow. The tests share no data, but NextCommaInt
// remembers its place between calls, so the calls in its test must stay in order.
struct CommaCase {
    const char* source;
    int n;
    int size;
    int result;
    const char* field;
};

TEST(TextHelpers, GetCommaField) {
    const CommaCase cases[] = {
        {"ABC", 0, 64, 1, "ABC"},
        {"ABC", 1, 64, 0, ""},
        {"A,B,", 2, 64, 0, ""}, // the empty last field after a trailing comma
        {"A,,C", 1, 64, 1, ""}, // an empty field between two commas exists
        {"A,\"x,y\",C", 1, 64, 1, "\"x,y\""},
        {"A,\"x,y\",C", 2, 64, 1, "C"},
        {"ABCDEFG,H", 0, 4, 1, "ABC"},
        {"VELMAR,LT354,LT35401234,8.1.0", 3, 64, 1, "8.1.0"},
        {"", 0, 64, 0, ""},
    };
    for (const CommaCase& c : cases) {
        char dest[64];
        // The filling shows that a missing field still leaves an empty, terminated text in dest.
        memset(dest, 'x', sizeof dest);
        EXPECT_EQ(GetCommaField(c.source, dest, c.n, c.size), c.result) << c.source << " field " << c.n;
        EXPECT_STREQ(dest, c.field) << c.source << " field " << c.n;
    }
    char untouched[4] = "zz";
    // With size 0 there is no room even for the terminator, so nothing may be written.
    EXPECT_EQ(GetCommaField("A,B", untouched, 0, 0), 0);
    EXPECT_STREQ(untouched, "zz");
}

TEST(TextHelpers, StripTrailingNewline) {
    char crlf[] = "OK\r\n";
    StripTrailingNewline(crlf, 0);
    EXPECT_STREQ(crlf, "OK\r");
    char limited[] = "AB\nCD\n";
    // The second argument is the length to look at, 0 meaning the whole text. Here the third
    // character is the newline, so the text is cut to "AB".
    StripTrailingNewline(limited, 3);
    EXPECT_STREQ(limited, "AB");
    char none[] = "AB\r";
    StripTrailingNewline(none, 0);
    EXPECT_STREQ(none, "AB\r");
}

TEST(TextHelpers, VersionStringToInt) {
    // Each part after the first takes two decimal digits: 10.3.1 gives 10 * 10000 + 3 * 100 + 1 =
    // 100301. Two parts count as three, a fourth adds two more digits, a fifth is ignored, and
    // text without a point gives 0.
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"", 0},
        {"12", 0},
        {"1.3", 10300},
        {"1.3.0", 10300},
        {"2.3", 20300},
        {"9.2", 90200},
        {"10.3.1", 100301},
        {"1.2.3.4", 1020304},
        {"1.2.3.4.5", 1020304},
        {"x.y", 0},
        {"8.1.0b", 80100},
        // Absurd digits must not overflow; the result is merely large.
        {"99999999999.99999999999.9.9", INT32_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionStringToInt(c.text), c.value) << c.text;
}

TEST(TextHelpers, HexConversions) {
    QByteArray hex;
    EXPECT_EQ(BinaryToHexAscii(QByteArray("\x0A\xff\x00", 3), hex), 1);
    EXPECT_EQ(hex, "0AFF00");

    QByteArray bytes;
    EXPECT_EQ(HexAsciiToBinary("0AFF00", bytes), 1);
    EXPECT_EQ(bytes, QByteArray("\x0A\xff\x00", 3));
    EXPECT_EQ(HexAsciiToBinary("01Ff", bytes), 0); // lower-case letters are not digits
    // The byte converted before the bad digit stays in the output although the call failed.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x01);
    EXPECT_EQ(HexAsciiToBinary("ABC", bytes), 0); // odd length
}

TEST(TextHelpers, ByteArraysAndSplitting) {
    QString text;
    // The explicit length keeps the zero byte inside the text.
    ByteArrayToString(QByteArray("a\0b", 3), text);
    EXPECT_EQ(text.size(), 3);
    EXPECT_EQ(RemoveChar("a-b-c", '-'), "abc");
    EXPECT_EQ(SplitString("a,b,", ","), QStringList({"a", "b", ""}));
    EXPECT_EQ(SplitString("a,,b", ","), QStringList({"a", "", "b"}));
    EXPECT_EQ(SplitString("a,b", ""), QStringList({"a,b"}));
    EXPECT_TRUE(SplitString("", ",").isEmpty());
}

TEST(TextHelpers, NextCommaInt) {
    int value = -1;
    EXPECT_EQ(NextCommaInt("19200,8,N,1", &value), 1);
    EXPECT_EQ(value, 19200);
    // A null text goes on where the last call stopped.
    EXPECT_EQ(NextCommaInt(nullptr, &value), 1);
    EXPECT_EQ(value, 8);
    // N is no number but is followed by a comma, so the call succeeds with 0.
    EXPECT_EQ(NextCommaInt(nullptr, &value), 1);
    EXPECT_EQ(value, 0);
    // The last field has no comma after it, so it is not delivered: the call fails and sets 0,
    // although the text holds a 1.
    EXPECT_EQ(NextCommaInt(nullptr, &value), 0);
    EXPECT_EQ(value, 0);
}

TEST(TextHelpers, VersionDigits) {
    // Parts after the first are padded to two digits: 1, 02, 00, 03.
    EXPECT_EQ(VersionDigits("1, 2, 0, 3"), "1020003");
    EXPECT_EQ(VersionDigits("2,25, 0, 0"), "2250000");
}

TEST(Crc32, CheckValueAndZlib) {
    const unsigned char check[] = "123456789";
    // The published check value of CRC-32; length 9 leaves out the literal's terminator.
    EXPECT_EQ(CCrc32::Calculate(check, 0, 9), 0xCBF43926u);
    EXPECT_EQ(CCrc32::Calculate(check, 0, 0), 0u);

    // A fixed seed gives the same data on every run.
    std::mt19937 rng(1861);
    for (int size : {1, 7, 4096, 100001}) {
        std::vector<unsigned char> data(size);
        for (auto& b : data)
            b = static_cast<unsigned char>(rng());
        EXPECT_EQ(CCrc32::Calculate(data.data(), 0, size), crc32(0L, data.data(), size)) << size;
        // Starts at offset 1; for size 1 this is an empty range.
        EXPECT_EQ(CCrc32::Calculate(data.data(), 1, size - 1), crc32(0L, data.data() + 1, size - 1));
    }
}

} // namespace
