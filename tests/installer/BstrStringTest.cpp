// CBstrString: the wide text of the command line and the INF cleaning.
#include "installer/BstrString.h"

#include <gtest/gtest.h>

#include <new>

namespace {

// Checks the wide string class operation by operation, mostly with tables of narrow text that are
// converted on the way in by W and on the way out by N. A null string and an empty one are
// different values throughout, so N prints the null one as "<null>" and a mix-up shows in the
// comparison. The last test makes allocations fail and checks that the old text survives.
std::string N(const CBstrString& s) {
    return s.IsNull() ? "<null>" : s.ToNarrow();
}

// A null pointer gives a null string and "" gives an empty one, so a table row can ask for either.
CBstrString W(const char* text) {
    return text ? CBstrString::FromNarrow(text) : CBstrString();
}

TEST(BstrString, Find) {
    const struct {
        const char* text;
        const char* sub;
        int start;
        BOOL caseSensitive;
        int result;
    } cases[] = {
        {"/r x/c y", "/", 1, TRUE, 4},
        {"/r x/c y", "/", 0, TRUE, 0},
        {"/R x", "/r", 0, FALSE, 0},
        {"/R x", "/r", 0, TRUE, -1},
        {"abcabc", "bc", 2, TRUE, 4},
        {"abcabc", "bc", -5, TRUE, 1}, // a negative start counts as 0
        {"abc", "", 2, TRUE, 2},       // an empty sub is found where the search starts ...
        {"abc", "", 9, TRUE, 3},       // ... but never beyond the end
        {"abc", "", -3, TRUE, 0},
        {"abc", "bcd", 0, TRUE, -1}, // fewer characters left than the sub has
        {"abc", "c", 3, TRUE, -1},
        {"abc", "abc", 0, TRUE, 0},
        {"", "a", 0, TRUE, -1},
        {nullptr, "a", 0, TRUE, -1},
        {nullptr, "", 0, TRUE, -1},               // a null string finds nothing, not even the empty text
        {"caf\xc3\x89", "\xc3\xa9", 0, FALSE, 3}, // case is ignored beyond ASCII as well
    };
    // Results count from the start of the whole text, not from where the search began: in "/r x/c
    // y" a search from 1 passes over the slash at 0 and gives 4.
    for (const auto& c : cases) {
        const CBstrString text = W(c.text);
        EXPECT_EQ(text.Find(W(c.sub), c.start, c.caseSensitive), c.result)
            << (c.text ? c.text : "<null>") << " / " << c.sub << " from " << c.start;
    }
    EXPECT_TRUE(W("oem1.INF").Contains(W(".inf"), FALSE));
    EXPECT_FALSE(W("oem1.INF").Contains(W(".inf"), TRUE));
    EXPECT_FALSE(CBstrString().Contains(W(""), TRUE));
}

TEST(BstrString, ReverseFind) {
    const struct {
        const char* text;
        const char* sub;
        int start;
        int result;
    } cases[] = {
        {"abcabc", "bc", 5, 4},   {"abcabc", "bc", 3, 1},
        {"abcabc", "bc", 100, 4}, // start past the end clamps
        {"abcabc", "bc", 0, -1},  {"abcabc", "ab", 0, 0},
        {"ab", "abc", 5, -1}, // sub longer than text
        {"abc", "", 1, 1},        {"abc", "", 7, 3},
        {"abc", "", -4, 0}, // never a negative position
        {nullptr, "a", 3, -1},
    };
    // The start is the highest position at which a match may begin, not where it must end. In
    // "abcabc" a search for "bc" from 3 cannot use the match at 4 and gives 1, while "ab" from 0
    // is found at 0 although it reaches to 1.
    for (const auto& c : cases)
        EXPECT_EQ(W(c.text).ReverseFind(W(c.sub), c.start, TRUE), c.result)
            << (c.text ? c.text : "<null>") << " / " << c.sub << " from " << c.start;
    EXPECT_EQ(W("xABx").ReverseFind(W("ab"), 3, FALSE), 1);
}

TEST(BstrString, Mid) {
    const struct {
        const char* text;
        int start;
        int count;
        const char* result;
    } cases[] = {
        {"abcdef", 2, 3, "cde"}, {"abcdef", 2, -1, ""},      {"abcdef", 2, 100, "cdef"}, {"abcdef", 9, 2, ""},
        {"abcdef", -1, 3, ""},   {"abcdef", 0, 6, "abcdef"}, {nullptr, 0, 5, ""},
    };
    // A negative start gives empty text here, whereas Find counts it as 0. A negative count also
    // gives empty text, not the rest of the string; a count that is too large stops at the end.
    for (const auto& c : cases) {
        const CBstrString part = W(c.text).Mid(c.start, c.count);
        // Even the middle of a null string is an empty string, not a null one.
        EXPECT_FALSE(part.IsNull());
        EXPECT_EQ(N(part), c.result) << (c.text ? c.text : "<null>") << " " << c.start << "," << c.count;
    }
}

TEST(BstrString, Trim) {
    const struct {
        const char* text;
        const char* left;
        const char* right;
    } cases[] = {
        {"  USB\\VID_1234&PID_5678  ", "USB\\VID_1234&PID_5678  ", "  USB\\VID_1234&PID_5678"},
        {"   ", "   ", "   "}, // nothing but white space stays as it is
        {"\t\r\n\v\fx\f\v\n\r\t", "x\f\v\n\r\t", "\t\r\n\v\fx"},
        {"\xc2\xa0x\xe2\x80\x83", "x\xe2\x80\x83", "\xc2\xa0x"}, // other white space of the platform
        {"x", "x", "x"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        CBstrString left = W(c.text);
        left.TrimLeft();
        EXPECT_EQ(N(left), c.left) << '"' << c.text << '"';
        // Each direction starts from a fresh copy, so that trimming one end is seen to leave the
        // white space at the other end alone.
        CBstrString right = W(c.text);
        right.TrimRight();
        EXPECT_EQ(N(right), c.right) << '"' << c.text << '"';
    }
    CBstrString null;
    null.TrimLeft();
    null.TrimRight();
    EXPECT_TRUE(null.IsNull());
}

TEST(BstrString, Replace) {
    const struct {
        const char* text;
        const char* what;
        const char* with;
        int count;
        int replaced;
        const char* result;
    } cases[] = {
        {"oem3.inf", ".inf", ".pnf", 1, 1, "oem3.pnf"},
        {"OEM3.INF", ".inf", ".pnf", 1, 0, "OEM3.INF"}, // case counts
        {"a.inf.inf", ".inf", ".pnf", 1, 1, "a.pnf.inf"},
        {"a-b-c-d", "-", "+", 0, 3, "a+b+c+d"},
        {"a-b-c-d", "-", "+", 2, 2, "a+b+c-d"},
        {"a-b-c-d", "-", "+", -2, 2, "a-b+c+d"},
        {"a-b-c-d", "-", "+", -9, 3, "a+b+c+d"},
        {"aaaa", "aa", "b", 0, 2, "bb"},    // forward matches do not overlap
        {"aaa", "aa", "b", -1, 1, "ab"},    // backward from the end
        {"aaaaa", "aa", "b", -2, 2, "abb"}, // each backward match ends before the previous one
        {"abc", "b", "", 0, 1, "ac"},       // replaced by nothing
        {"abc", "b", "xyz", 0, 1, "axyzc"},
        {"abc", "", "<", 0, 1, "<abc"},  // an empty what inserts at the start ...
        {"abc", "", ">", -1, 1, "abc>"}, // ... or, counting backwards, at the end
        {"", "", "x", 0, 1, "x"},
        {"abc", "z", "y", 0, 0, "abc"},
    };
    // A count of 0 replaces every match, a positive count that many from the front, and a negative
    // one that many from the end. So "a-b-c-d" with -2 becomes "a-b+c+d". Working backwards also
    // moves the pairing: "aaaaa" with -2 uses positions 3 and 1 and keeps the first letter, giving
    // "abb".
    for (const auto& c : cases) {
        CBstrString text = W(c.text);
        EXPECT_EQ(text.Replace(W(c.what), W(c.with), c.count), c.replaced)
            << c.text << " " << c.what << "->" << c.with << " x" << c.count;
        EXPECT_EQ(N(text), c.result) << c.text << " " << c.what << "->" << c.with << " x" << c.count;
    }
    CBstrString null;
    // An empty search text inserts into an empty string, as the row giving "x" shows, but a null
    // string takes nothing and stays null.
    EXPECT_EQ(null.Replace(W(""), W("x"), 0), 0);
    EXPECT_TRUE(null.IsNull());
}

TEST(BstrString, Split) {
    const struct {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a;;b", ";", {"a", "", "b"}},
        {"a;b;", ";", {"a", "b", ""}},
        {"a;b;c;d;", ";", {"a", "b", "c", "d", ""}},
        {";", ";", {"", ""}},
        {"abc", ";", {"abc"}},
        {"a::b::c", "::", {"a", "b", "c"}},
        {"a;b", "", {"a;b"}},
        {"", ";", {}},
        {nullptr, ";", {}},
        {" a ; b ", ";", {" a ", " b "}}, // nothing is trimmed
    };
    // Each separator adds a piece, so four parts with a closing semicolon make five pieces, the
    // last one empty. Code that counts pieces depends on this. Empty and null text give no piece
    // at all, and an empty separator gives the whole text as one.
    for (const auto& c : cases) {
        std::vector<std::string> pieces;
        for (const CBstrString& p : W(c.text).Split(W(c.separator)))
            pieces.push_back(N(p));
        EXPECT_EQ(pieces, c.pieces) << (c.text ? c.text : "<null>");
    }
}

TEST(BstrString, AssignAndCopies) {
    CBstrString s;
    const OLECHAR chars[] = {'a', 'b', 0, 'c', 'd'};
    // Assign returns the count it was asked to take, not the length of the readable text: 5 here,
    // although only "ab" comes before the zero.
    EXPECT_EQ(s.Assign(5, chars), 5);
    EXPECT_EQ(N(s), "ab"); // stops at the zero character
    EXPECT_EQ(s.Assign(1, chars), 1);
    EXPECT_EQ(N(s), "a");
    // A negative count is treated as 0 and still leaves an empty string, not a null one.
    EXPECT_EQ(s.Assign(-3, chars), 0);
    EXPECT_FALSE(s.IsNull());
    EXPECT_EQ(s.Length(), 0);
    // Without source characters the count is still returned, but the text is empty.
    EXPECT_EQ(s.Assign(4, nullptr), 4);
    EXPECT_FALSE(s.IsNull());
    EXPECT_EQ(s.Length(), 0);

    CBstrString original = W("text");
    CBstrString copy = original;
    // Replacing in the copy changes both letters there and must not reach the original.
    copy.Replace(W("t"), W("T"), 0);
    EXPECT_EQ(N(original), "text");
    EXPECT_EQ(N(copy), "TexT");
    copy = original;
    EXPECT_TRUE(copy == original);
    CBstrString moved = std::move(copy);
    // A moved-from string is null, which is more than the language promises for moved objects in
    // general.
    EXPECT_TRUE(copy.IsNull());
    EXPECT_EQ(N(moved), "text");
    CBstrString null;
    CBstrString nullCopy = null;
    EXPECT_TRUE(nullCopy.IsNull());
    EXPECT_FALSE(null == W(""));
}

TEST(BstrString, NarrowConversionKeepsNonAsciiText) {
    // The literal is split after the degree sign because a hex escape takes every hex digit that
    // follows, so the 2 would become part of it.
    const std::string text = "Sub parameter n\xc2\xb0"
                             "2 \xe2\x82\xac";
    const CBstrString wide = CBstrString::FromNarrow(text);
    // The length counts wide characters, not bytes: 22 bytes of UTF-8 become 19, as the degree
    // sign takes two bytes and the euro sign three.
    EXPECT_EQ(wide.Length(), 19);
    EXPECT_EQ(wide.ToNarrow(), text);
}

TEST(BstrString, OutOfMemory) {
    CBstrString s = W("keep");
    const OLECHAR chars[] = {'n', 'e', 'w', 0};
    // With 0 the very next allocation fails, and so do the later ones until -1 switches the
    // failures off again.
    BstrFailAllocationsAfter(0);
    EXPECT_EQ(s.Assign(3, chars), 0); // reported, and the old text kept
    EXPECT_THROW(s.Mid(0, 2), std::bad_alloc);
    BstrFailAllocationsAfter(-1);
    EXPECT_EQ(N(s), "keep");
    // Both arguments are built while allocation still works, so the exception below can only come
    // from Replace itself.
    CBstrString what = W("e");
    CBstrString with = W("E");
    BstrFailAllocationsAfter(0);
    EXPECT_THROW(s.Replace(what, with, 0), std::bad_alloc);
    BstrFailAllocationsAfter(-1);
    EXPECT_EQ(N(s), "keep");
}

} // namespace
