// CBstrString's operations. Each builds its result in a new string before it replaces the old one,
// so that a shortage of memory leaves the string as it was.
#include "installer/BstrString.h"

#include <QChar>

#include <algorithm>
#include <new>

namespace {

// The caller owns the returned string and must store it in an m_str or free it. A len of 0 still
// gives a real, empty string, so a null result can only mean that the memory was refused.
BSTR AllocOrThrow(const OLECHAR* chars, unsigned len) {
    BSTR text = SysAllocStringLen(chars, len);
    if (!text)
        throw std::bad_alloc();
    return text;
}

// Works on one 16-bit unit at a time, so folding never changes a length and positions in both
// texts stay comparable.
char16_t Folded(char16_t c) {
    return QChar(c).toLower().unicode();
}

bool IsWhiteSpace(char16_t c) {
    return QChar(c).isSpace();
}

} // namespace

// Null text leaves m_str null, while "" allocates an empty string; operator== tells the two apart.
CBstrString::CBstrString(const OLECHAR* text) {
    if (text) {
        unsigned len = 0;
        while (text[len])
            ++len;
        m_str = AllocOrThrow(text, len);
    }
}

// The length comes from size(), so zero characters inside the text are kept, and empty text gives
// an empty string, not a null one.
CBstrString::CBstrString(const std::u16string& text) {
    m_str = AllocOrThrow(reinterpret_cast<const OLECHAR*>(text.data()), unsigned(text.size()));
}

CBstrString::CBstrString(const CBstrString& other) {
    if (other.m_str)
        m_str = AllocOrThrow(other.m_str, SysStringLen(other.m_str));
}

// The source is left null, so its destructor frees nothing and the text has one owner.
CBstrString::CBstrString(CBstrString&& other) noexcept : m_str(other.m_str) {
    other.m_str = nullptr;
}

CBstrString& CBstrString::operator=(const CBstrString& other) {
    if (this != &other) {
        // A null source gives a null string here, not an empty one, so a copy still compares equal
        // to its source.
        BSTR copy = other.m_str ? AllocOrThrow(other.m_str, SysStringLen(other.m_str)) : nullptr;
        SysFreeString(m_str);
        m_str = copy;
    }
    return *this;
}

CBstrString& CBstrString::operator=(CBstrString&& other) noexcept {
    // Without this test, moving a string onto itself would free the text and leave null.
    if (this != &other) {
        SysFreeString(m_str);
        m_str = other.m_str;
        other.m_str = nullptr;
    }
    return *this;
}

CBstrString::~CBstrString() {
    SysFreeString(m_str);
}

CBstrString CBstrString::FromNarrow(const std::string& text) {
    return CBstrString(NarrowToWide(text));
}

std::string CBstrString::ToNarrow() const {
    return WideToNarrow(m_str, SysStringLen(m_str));
}

std::u16string CBstrString::ToU16() const {
    return m_str ? std::u16string(reinterpret_cast<const char16_t*>(m_str), SysStringLen(m_str))
                 : std::u16string();
}

// Null and empty are different values here, though both have length 0. The lengths must be
// compared before MatchesAt, which reads as many characters as other has without checking that
// this string is long enough.
bool CBstrString::operator==(const CBstrString& other) const {
    if (IsNull() != other.IsNull())
        return false;
    return Length() == other.Length() && MatchesAt(0, other, TRUE);
}

// Takes ownership of text. It must not be the current m_str, which is freed first, so callers
// finish copying from the old string before they call this.
void CBstrString::Adopt(BSTR text) {
    SysFreeString(m_str);
    m_str = text;
}

// The result is the requested count, not the stored length: a count of 5 on "ab" stores 2
// characters and returns 5. A count of 0 or less returns 0 on success too.
int CBstrString::Assign(int count, const OLECHAR* chars) {
    if (count < 0)
        count = 0;
    int len = 0;
    if (chars)
        while (len < count && chars[len])
            ++len;
    BSTR text = SysAllocStringLen(chars, unsigned(len));
    if (!text)
        return 0;
    // The new copy is complete by now, so chars may point into the string that is freed here.
    Adopt(text);
    return count;
}

// Needs pos >= 0 and pos + sub.Length() <= Length(); nothing is checked here, and the callers keep
// to it through their loop limits. An empty sub matches without a character being read.
bool CBstrString::MatchesAt(int pos, const CBstrString& sub, BOOL caseSensitive) const {
    const int n = sub.Length();
    for (int i = 0; i < n; ++i) {
        const char16_t a = m_str[pos + i];
        const char16_t b = sub.m_str[i];
        if (caseSensitive ? a != b : Folded(a) != Folded(b))
            return false;
    }
    return true;
}

int CBstrString::Find(const CBstrString& sub, int start, BOOL caseSensitive) const {
    if (IsNull())
        return -1;
    const int len = Length();
    const int subLen = sub.Length();
    if (start < 0)
        start = 0;
    // An empty sub is found at start itself, or at the end when start lies beyond it: in "abc" a
    // start of 7 gives 3.
    if (subLen == 0)
        return std::min(start, len);
    // Also covers a sub longer than the string: lengths 2 and 5 make the limit -3, which a start
    // of 0 already exceeds.
    if (start > len - subLen)
        return -1;
    for (int pos = start; pos <= len - subLen; ++pos)
        if (MatchesAt(pos, sub, caseSensitive))
            return pos;
    return -1;
}

BOOL CBstrString::Contains(const CBstrString& sub, BOOL caseSensitive) const {
    return Find(sub, 0, caseSensitive) >= 0 ? TRUE : FALSE;
}

int CBstrString::ReverseFind(const CBstrString& sub, int start, BOOL caseSensitive) const {
    if (IsNull())
        return -1;
    const int len = Length();
    const int subLen = sub.Length();
    // A negative start is taken as 0 before anything else, so that an empty sub never yields a
    // negative position that a caller could mistake for a match.
    if (start < 0)
        start = 0;
    if (subLen == 0)
        return std::min(start, len);
    if (subLen > len)
        return -1;
    // Pulls start back to the last place where sub still fits, so MatchesAt stays inside the
    // string. For "ab" in "abcab", a start of 4 becomes 3 and matches there; a start of 2 goes
    // down to 0.
    start = std::min(start, len - subLen);
    for (int pos = start; pos >= 0; --pos)
        if (MatchesAt(pos, sub, caseSensitive))
            return pos;
    return -1;
}

CBstrString CBstrString::Mid(int start, int count) const {
    CBstrString result;
    const int len = Length();
    // Unlike in Find, a negative start is not moved to 0: the result is an empty string whatever
    // count says.
    if (start < 0) {
        result.Adopt(AllocOrThrow(nullptr, 0));
        return result;
    }
    // A start beyond the end becomes len, which keeps len - start from going negative; std::clamp
    // needs its upper bound to be no lower than 0. In "abcd", start 3 with count 5 gives one
    // character.
    start = std::min(start, len);
    count = std::clamp(count, 0, len - start);
    result.Adopt(AllocOrThrow(m_str ? m_str + start : nullptr, unsigned(count)));
    return result;
}

void CBstrString::TrimLeft() {
    const int len = Length();
    int first = 0;
    while (first < len && IsWhiteSpace(m_str[first]))
        ++first;
    // A first of 0 includes null and empty strings, so the copy below never starts from a null
    // m_str.
    if (first == 0 || first == len)
        return;
    Adopt(AllocOrThrow(m_str + first, unsigned(len - first)));
}

void CBstrString::TrimRight() {
    const int len = Length();
    int end = len;
    while (end > 0 && IsWhiteSpace(m_str[end - 1]))
        --end;
    if (end == len || end == 0)
        return;
    Adopt(AllocOrThrow(m_str, unsigned(end)));
}

// Works in two passes: it collects the match positions in the unchanged string, then builds the
// result from the stretches between them. Inserted text is therefore never searched, and replacing
// "a" by "aa" comes to an end.
int CBstrString::Replace(const CBstrString& what, const CBstrString& with, int count) {
    if (IsNull())
        return 0;
    const int len = Length();
    const int whatLen = what.Length();
    std::vector<int> positions;
    if (whatLen == 0) {
        // An empty what is inserted for once, however large count is.
        positions.push_back(count < 0 ? len : 0);
    } else if (count < 0) {
        int limit = len - whatLen;
        while (int(positions.size()) < -count && limit >= 0) {
            const int pos = ReverseFind(what, limit, TRUE);
            if (pos < 0)
                break;
            positions.push_back(pos);
            // The next match must end at or before the start of this one, so matches never
            // overlap. In "aaa" with "aa" and a count of -1, the match is at 1, where a count of 1
            // would find 0.
            limit = pos - whatLen;
        }
        // The matches were found from right to left, but the copying below only moves forward.
        std::reverse(positions.begin(), positions.end());
    } else {
        int from = 0;
        while (count == 0 || int(positions.size()) < count) {
            const int pos = Find(what, from, TRUE);
            if (pos < 0)
                break;
            positions.push_back(pos);
            from = pos + whatLen;
        }
    }
    if (positions.empty())
        return 0;

    const int withLen = with.Length();
    // Multiplied in 64 bits, as many matches with a long replacement could overflow an int. Two
    // matches of "X" in "aXbX" replaced by "YZ" give (2 - 1) * 2 + 4 = 6.
    const long long newLen = (long long)(withLen - whatLen) * (long long)positions.size() + len;
    if (newLen > 0x7FFFFFF0LL)
        throw std::bad_alloc();
    std::u16string text;
    text.reserve(size_t(newLen));
    int copied = 0;
    for (int pos : positions) {
        text.append(reinterpret_cast<const char16_t*>(m_str) + copied, size_t(pos - copied));
        // A null with has length 0, and its null pointer must not reach append.
        if (withLen > 0)
            text.append(reinterpret_cast<const char16_t*>(with.m_str), size_t(withLen));
        copied = pos + whatLen;
    }
    text.append(reinterpret_cast<const char16_t*>(m_str) + copied, size_t(len - copied));
    // The old string goes only after the last read, so what or with may be this same object.
    Adopt(AllocOrThrow(reinterpret_cast<const OLECHAR*>(text.data()), unsigned(text.size())));
    return int(positions.size());
}

std::vector<CBstrString> CBstrString::Split(const CBstrString& separator) const {
    std::vector<CBstrString> pieces;
    const int len = Length();
    if (len == 0)
        return pieces;
    const int sepLen = separator.Length();
    if (sepLen == 0) {
        pieces.push_back(*this);
        return pieces;
    }
    int from = 0;
    for (;;) {
        const int pos = Find(separator, from, TRUE);
        if (pos < 0) {
            // The rest after the last separator is a piece even when it is empty: "a," split at
            // "," gives "a" and "".
            pieces.push_back(Mid(from, len - from));
            return pieces;
        }
        pieces.push_back(Mid(from, pos - from));
        from = pos + sepLen;
    }
}
