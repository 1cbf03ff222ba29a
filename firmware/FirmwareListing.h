// The firmware server's folder listing as the size lookup reads it: one line per file, CR LF between
// lines, each "date time size <a link to /folder/name>" with the size written with thousands
// separators, and the scan that takes a file's size back out of such a line.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The files of a machine-readable (MLSD) listing as listing lines linking into folder. Entries that are
// not files, and names no link could hold unchanged (control characters, '<', '>', '"'), are left out.
QString RenderListing(const QByteArray& mlsd, const QString& folder);

struct ListingMatch {
    int size = -1;     // of the last matching line; -1 when none matched
    QStringList lines; // every matching line (lower-cased), in listing order
};

// Finds the lines that link to fileName (compared in lower case) and reads the size from each: the
// decimal digits from the line's second blank up to the next '<', separators skipped. A name matches
// only after a '/' and where it ends (followed by '"', '<' or the line's end), so a.fla is never the
// tail of ba.fla nor the head of a.fla.old. A size too large for an int, or a line with no second
// blank, reads as unlisted (-1).
ListingMatch ScanListingForSize(const QString& listing, const QString& fileName);
