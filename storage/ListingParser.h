// The two dialects of the instruments' directory listings, read one line at a time into
// ScopeFileEntry records.
//
// Classic instruments list 8.3 names in fixed columns (name in columns 0-7, extension in 9-11, then
// size, date and time); their root holds only directory files and carries no sizes. Drive-letter
// instruments list in the style of a DOS "DIR": a date, a time, a size with apostrophes between the
// groups of three digits (or "<DIR>") and the long name from column 39 to the end of the line. Both end
// with a summary line (" Directories", " File(s) ").
#pragma once

#include "storage/ScopeFileEntry.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cstdint>

// Which entries a drive-letter listing keeps (classic listings keep all).
enum : int {
    LISTING_DIRECTORIES = 1,
    LISTING_FILES = 2,
    LISTING_ALL = 3,
};

enum class ListingDialect { Classic, DriveLetter };

class CListingParser {
public:
    enum LineKind {
        LINE_SKIPPED, // a header, a blank line or a line that fits no entry format
        LINE_ENTRY,   // an entry, appended to Entries() when the flags keep it
        LINE_SUMMARY, // the summary line: the listing is complete
    };

    CListingParser(ListingDialect dialect, int flags);

    // Reads one line, without its line end.
    LineKind ParseLine(const QByteArray& line);

    bool IsRootListing() const { return m_root; }
    bool SummarySeen() const { return m_summary; }
    const QList<ScopeFileEntry>& Entries() const { return m_entries; }
    QList<ScopeFileEntry> TakeEntries() { return std::move(m_entries); }
    // Forgets the entries after the first count (a line that turned out to be cut).
    void TruncateEntries(qsizetype count) { m_entries.resize(std::min(count, m_entries.size())); }

    // A drive-letter entry line; isDirectory tells a "<DIR>" line. False when the line is no entry.
    static bool ParseDriveLetterLine(const QByteArray& line, ScopeFileEntry* entry, bool* isDirectory);
    // A classic entry line; in a root listing only the name is read.
    static bool ParseClassicLine(const QByteArray& line, bool rootListing, ScopeFileEntry* entry);
    // A drive-letter size: decimal digit groups separated by apostrophes ("1'234'567"), or plain digits.
    // False for anything else and for a value beyond the 64-bit range.
    static bool ParseGroupedSize(const QByteArray& token, int64_t* size);

private:
    ListingDialect m_dialect;
    int m_flags;
    bool m_root = false;
    bool m_summary = false;
    QList<ScopeFileEntry> m_entries;
};
