// The firmware update's diagnostic log: one text file in the per-user data folder that only grows.
#pragma once

#include <QString>

// Appends text and one CR LF to the error log (AppPaths::ErrorLogFile()). The text is written as it
// stands, never read as a format, so callers format it first. A log that cannot be opened is skipped
// without a word, so that logging never stops the operation that logs; a failed write says so once.
void logError(const QString& text);
