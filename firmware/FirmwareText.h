// Text handling shared by the firmware database and its lookups: the database's own idea of white
// space, and comma fields cut the way fixed-size field buffers cut them.
#pragma once

#include "framework/Types.h"

#include <QString>
#include <QStringList>

namespace FirmwareText {

// Blank, tab, CR, LF, VT and FF; nothing else counts as white space in the database.
bool IsBlank(QChar c);
QString Trim(const QString& text);
QString TrimLeft(const QString& text);

// Field n (0-based) of a comma list as GetCommaField finds it (commas inside double quotes do not
// separate, the quotes stay), cut to at most bufferSize - 1 bytes of UTF-8 without splitting a
// character. bufferSize 0 means no cut. FALSE when the list has no field n.
BOOL CommaField(const QString& text, int n, int bufferSize, QString& field);
// Every field CommaField finds in the text, in order, read in one pass over it.
QStringList CommaFields(const QString& text, int bufferSize);

} // namespace FirmwareText
