// ScopeFileEntry: one file or directory of an instrument's directory listing.
#pragma once

#include <QString>

#include <cstdint>

struct ScopeFileEntry {
    // Classic listings: the 8-character name with "." and the extension appended when there is one.
    // Drive-letter listings: the whole name.
    QString Name;
    // Up to three characters; empty when the name has none.
    QString Extension;
    // Classic listings: the size in bytes, -1 in a root listing and for a size of 2 GiB or more, which
    // only Size64 can hold. Drive-letter listings: 0.
    int32_t Size = 0;
    // Drive-letter listings: the size in bytes, 0 for directories. Classic listings: -1, or the size
    // when it is too large for Size.
    int64_t Size64 = 0;
    // Date and time as the listing gave them, joined by one blank; empty in a classic root listing.
    QString DateText;

    bool operator==(const ScopeFileEntry&) const = default;
};
