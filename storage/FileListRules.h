// The rules of the mass-storage window that need no widget: the size texts, the file types and the
// View/Open texts by extension, the date sort key, the kinds and paths of the tree's items, the line
// ends of the text editor and who may execute an AutoExec file.
//
//   FormatSizeText(1234567, QLatin1Char(','))  -> "1,234,567"
//   FormatSizeText64(1234567)                  -> "1'234'567"
//   ParseSizeText("1'234'567")                 -> 1234567
//   FileTypeOf(FAMILY_KIVO, "TRC")             -> {36, "Velmar trace"}
#pragma once

#include "framework/Service.h"
#include "framework/Types.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <cstdint>

class CDevice;

// Every family but the classic one names its media by drive letter.
inline bool IsDriveLetterFamily(int family) {
    return family != 0;
}

// ---- Size texts -------------------------------------------------------------------------------------
// The first character of the user's locale's group separator ("$" when it has none).
QChar LocaleThousandsSeparator();
// Groups of three digits with separator between them: "999", "1,000", "1,234,567", "4,294,967,295".
QString FormatSizeText(uint32_t n, QChar separator = LocaleThousandsSeparator());
// The same with an apostrophe, for any 64-bit count: "0", "1'234'567".
QString FormatSizeText64(uint64_t n);
// Reads either form back, assuming a separator of one character between groups of three digits. Texts
// up to 27 characters (seven groups) are read; 64 bits hold every size a listing can give.
uint64_t ParseSizeText(const QString& text);

// The size text of a listing entry: drive-letter instruments list 64-bit sizes; classic listings carry
// the 32-bit size, or -1 there and the size in Size64 for 2 GiB and more.
struct ScopeFileEntry;
QString EntrySizeText(const ScopeFileEntry& entry, int family, QChar separator = LocaleThousandsSeparator());

// ---- Date sort key ------------------------------------------------------------------------------
// "dd.mm.yyyy hh:mm:ss" as "yyyymmdd" (each number as read from its place) followed by the time part,
// so that byte order is time order.
QByteArray DateSortKey(const QString& dateText);

// ---- File types -------------------------------------------------------------------------------------
struct FileType {
    int icon = 39;
    QString text;
    // No row of the table names the extension: the type text is the desktop's name for it.
    bool askShell = false;
};
// The icon and type text of a file by its extension (the listing's Extension field), per dialect.
FileType FileTypeOf(int family, const QString& extension);

// The desktop's name for the type of a file, by its name (the file need not exist).
class FileTypeNames : public Service<FileTypeNames> {
public:
    // "" when the desktop has no name for it.
    virtual QString TypeName(const QString& fileName) = 0;
    // The MIME database's comment for the name's extension; "" for the unknown type.
    static FileTypeNames& Fallback();
};

// The View/Open item's text for the file name; "" when the text stays as it was (a name without a dot
// after its first character).
QString ViewOpenMenuText(const QString& name);
// What View/Open compares: the text behind the first ".", or the whole name without one.
QString ViewOpenExtension(const QString& name);

// ---- Tree items -----------------------------------------------------------------------------------
enum FileTreeItemKind : int {
    ITEM_NONE = 0,
    ITEM_ROOT = 1,
    ITEM_MEDIUM = 2,
    ITEM_DIRECTORY = 3,
    ITEM_DIRECTORY_FILE = 4,
};
// The kind of an item from its place and text. A drive is known by its letter, read from the closing
// "(X:)" of its text, so a label holding "(" or ":)" does not make a directory of it; a directory
// directly below the root can only be a medium.
FileTreeItemKind ItemKindOf(bool hasItem, bool hasParent, bool parentIsRoot, const QString& text, int family);
// "\" followed by each directory name and a backslash: {"DATA", "SUB"} gives "\DATA\SUB\".
QString DirectoryPathOf(const QStringList& directoriesFromMedium);

// ---- Text editor ------------------------------------------------------------------------------------
// The bytes up to the first zero byte, each line break (CR LF, LF CR, lone CR, lone LF) as CR LF.
void NormalizeLineEnds(QByteArray& bytes);

// ---- AutoExec ---------------------------------------------------------------------------------------
// Firmware 8.6.0 and later, or an unknown version, or 8.5.0 with the mask options.
BOOL ExecuteAllowed(const CDevice& device);
