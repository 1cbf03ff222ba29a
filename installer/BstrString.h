// CBstrString: the installer's wide text, one owned automation string (possibly null) with the
// search, cut, trim, replace and split operations that the command line and the INF cleaning use.
//
// Positions and lengths count wide characters, 0-based. A case flag of TRUE compares exactly, FALSE
// without regard to case. A null string has length 0 and is never found in. Every operation that
// needs memory and cannot report failure through its result raises std::bad_alloc, which ends the
// run.
#pragma once

#include "installer/Bstr.h"
#include "installer/WinDefs.h"

#include <string>
#include <vector>

class CBstrString {
public:
    CBstrString() = default;
    // A copy of the zero-terminated text; null text gives a null string.
    CBstrString(const OLECHAR* text);
    CBstrString(const std::u16string& text);
    CBstrString(const CBstrString& other);
    CBstrString(CBstrString&& other) noexcept;
    CBstrString& operator=(const CBstrString& other);
    CBstrString& operator=(CBstrString&& other) noexcept;
    ~CBstrString();

    // The wide form of narrow text in the setup functions' code page, and back.
    static CBstrString FromNarrow(const std::string& text);
    std::string ToNarrow() const;
    std::u16string ToU16() const;

    BSTR m_str = nullptr;

    bool IsNull() const { return m_str == nullptr; }
    int Length() const { return int(SysStringLen(m_str)); }
    bool operator==(const CBstrString& other) const;

    // Replaces the string by the first count characters (fewer when a zero character comes first);
    // a negative count counts as 0, null chars as empty text. Returns count, or 0 (the string kept)
    // when the memory could not be had.
    int Assign(int count, const OLECHAR* chars);

    int Find(const CBstrString& sub, int start, BOOL caseSensitive) const;
    BOOL Contains(const CBstrString& sub, BOOL caseSensitive) const;
    // The last occurrence that starts at or before start.
    int ReverseFind(const CBstrString& sub, int start, BOOL caseSensitive) const;
    // count characters from start; there is no "to the end" count, callers pass the rest.
    CBstrString Mid(int start, int count) const;
    // Remove leading or trailing white space; a string of nothing but white space stays as it is.
    void TrimLeft();
    void TrimRight();
    // Replaces, case-sensitively, the first count occurrences (count > 0), the last -count (count < 0)
    // or all (0); an empty what inserts with at the start (count >= 0) or the end. Returns the number
    // of replacements.
    int Replace(const CBstrString& what, const CBstrString& with, int count);
    // The pieces between the separator's occurrences, empty pieces included; nothing for a null or
    // empty string, the whole string for an empty separator.
    std::vector<CBstrString> Split(const CBstrString& separator) const;

private:
    bool MatchesAt(int pos, const CBstrString& sub, BOOL caseSensitive) const;
    // Frees the old string and keeps text in its place.
    void Adopt(BSTR text);
};
