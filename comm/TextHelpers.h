// Small free functions the whole program shares: comma fields of instrument replies, version numbers,
// hexadecimal text, byte-array copies, splitting, the comma-list integer reader and file versions.
#pragma once

#include "framework/Types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Copies field n (0-based) of a comma-separated text into dest (at most size - 1 characters and a zero).
// Commas inside a double-quoted stretch do not separate. 1 when the field exists, 0 otherwise.
int GetCommaField(const char* source, char* dest, int n, int size);

// Cuts one trailing line feed (never a carriage return) from text, looking at no more than limit
// characters when limit is positive.
void StripTrailingNewline(char* text, int limit);

// "9.2" -> 90200, "10.3.1" -> 100301, "1.2.3.4" -> 1020304; 0 for a text without a dot.
int VersionStringToInt(const char* text);
int VersionStringToInt(const QString& text);

// Each byte as two upper-case hexadecimal characters, high half first. Returns 1.
int BinaryToHexAscii(const QByteArray& source, QByteArray& dest);
// The reverse; only '0'-'9' and 'A'-'F' are digits. 0 on an odd length or another character.
int HexAsciiToBinary(const QByteArray& source, QByteArray& dest);

void CopyByteArray(const QByteArray& source, QByteArray& dest);
// The text becomes exactly the array's bytes, one character per byte, zero bytes included.
void ByteArrayToString(const QByteArray& bytes, QString& text);
QString RemoveChar(const QString& text, QChar c);
QStringList SplitString(const QString& text, const QString& separator);

// Reads the comma-separated integers of a list one call at a time: a call with a text starts over, a call
// with nullptr goes on. 1 and the value when a comma ends the field; 0 at the end (the last field is never
// returned).
int NextCommaInt(const char* text, int* value);

// The version value (e.g. "ProductVersion") of an executable file. With digits set, "1, 2, 0, 3" becomes
// "1020003". 0 and an empty text when the file carries no version information.
int GetFileVersionString(const QString& valueName, QString& out, const QString& path, BOOL digits);
// The digits transform of GetFileVersionString on its own.
QString VersionDigits(const QString& versionText);

// Whether an identification reply names the maker, in either of the spellings its instruments use
// ("VELMAR" or "Velmar").
bool NamesTheMaker(const QByteArray& reply);
