// Panel files: listing, descriptions, sorting and the enable rules of the panel commands.
#include "waveform/PanelFiles.h"

#include "comm/Device.h"
#include "framework/AppPaths.h"
#include "framework/Profile.h"
#include "shell/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {
// A classic setup block starts with this magic once its hexadecimal text is decoded.
constexpr unsigned char kPanelMagic[4] = {0xAA, 0xAA, 0x55, 0x55};
// The decoded bytes that hold the version number (big-endian), and how many pairs are looked at.
constexpr int kVersionByte = 16;
constexpr int kDescriptionPairs = 30;
// "#9" and nine digits in front of a saved block.
constexpr int kBlockHeaderLength = 11;
// A setup script names itself on its first line, in front of this word.
const char kScriptMarker[] = "ConfigurationVBScript";
constexpr int kScriptLineMax = 49;

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The bytes of up to kDescriptionPairs hexadecimal pairs at text, only as far as text goes and holds
// hexadecimal digits.
QByteArray DecodeHexPairs(const QByteArray& text) {
    QByteArray bytes;
    for (qsizetype i = 0; i + 1 < text.size() && bytes.size() < kDescriptionPairs; i += 2) {
        const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            break;
        bytes.append(static_cast<char>(high << 4 | low));
    }
    return bytes;
}

QString BlockDescription(const QByteArray& head) {
    const QByteArray bytes = DecodeHexPairs(head.mid(head.startsWith('#') ? kBlockHeaderLength : 0));
    // Too short for the magic and the version is as corrupted as a wrong magic.
    if (bytes.size() < kVersionByte + 2 || std::memcmp(bytes.constData(), kPanelMagic, 4) != 0)
        return QStringLiteral("! Corrupted");
    const int version = static_cast<unsigned char>(bytes[kVersionByte]) << 8 |
                        static_cast<unsigned char>(bytes[kVersionByte + 1]);
    return version == 0 ? QStringLiteral("Development") : QString::number(version);
}

// A setup script's title: "'My setup ConfigurationVBScript ..." names itself "My setup". Empty when the
// file is no such script or the title is shorter than two characters.
QString ScriptTitle(const QByteArray& head) {
    if (!head.startsWith('\''))
        return {};
    QByteArray line = head.left(kScriptLineMax);
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '.' || line[i] == '\r' || line[i] == '\n') {
            line.truncate(i);
            break;
        }
    }
    const qsizetype marker = line.indexOf(kScriptMarker, 3);
    if (marker < 0)
        return {};
    QByteArray title = line.left(marker);
    while (!title.isEmpty() && (title.back() == '\t' || title.back() == ' '))
        title.chop(1);
    qsizetype start = 0;
    while (start < title.size() && (title[start] == '\t' || title[start] == ' ' || title[start] == '\''))
        ++start;
    title = title.mid(start);
    return title.size() >= 2 ? QString::fromLatin1(title) : QString();
}
} // namespace

QString PanelExtension(int kind) {
    static const char* const kExtensions[PANEL_KIND_COUNT] = {".YSS", ".PNL", ".QLN"};
    return kind >= 0 && kind < PANEL_KIND_COUNT ? QString::fromLatin1(kExtensions[kind]) : QString();
}

BOOL PreparePanelsFolder(QString* folder) {
    const QString panels = AppPaths::PanelsFolder();
    Profile::WriteString(QStringLiteral("Paths"), QStringLiteral("Panels"), panels);
    if (folder)
        *folder = panels;
    const QFileInfo info(panels);
    if (!info.exists())
        return QDir().mkpath(panels) ? TRUE : FALSE;
    return info.isDir() ? TRUE : FALSE;
}

QString StoredPanelsFolder() {
    return Profile::GetString(QStringLiteral("Paths"), QStringLiteral("Panels"), QStringLiteral("."));
}

int FirstPanelKind(int modelFamily) {
    if (modelFamily == FAMILY_CLASSIC)
        return PANEL_PNL;
    if (modelFamily == FAMILY_QUILLON)
        return PANEL_QLN;
    return PANEL_YSS;
}

QList<int> ListedPanelKinds(int modelFamily, int firmwareVersion) {
    QList<int> kinds{FirstPanelKind(modelFamily)};
    if (firmwareVersion == 0 && modelFamily != FAMILY_CLASSIC) {
        for (int kind = kinds.first() + 1; kind < PANEL_KIND_COUNT; ++kind)
            kinds << kind;
    }
    return kinds;
}

QList<PanelFileRow> ListPanelFiles(const QString& folder, int modelFamily, int firmwareVersion) {
    QList<PanelFileRow> rows;
    const QDir dir(folder);
    for (int kind : ListedPanelKinds(modelFamily, firmwareVersion)) {
        const QString extension = PanelExtension(kind);
        // Name filters match without regard to case: "Setup1.pnl" is a ".PNL" panel.
        const QFileInfoList files =
            dir.entryInfoList({QStringLiteral("*") + extension}, QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo& file : files) {
            PanelFileRow row;
            row.fileName = file.fileName();
            row.name = row.fileName.left(row.fileName.size() - extension.size());
            row.date = PanelDateText(file.lastModified());
            row.description = ReadPanelDescription(file.filePath(), modelFamily);
            row.kind = kind;
            rows << row;
        }
    }
    return rows;
}

QString ReadPanelDescription(const QString& path, int modelFamily) {
    if (IsFileLocked(path))
        return QStringLiteral("! Locked file");
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("could not read");
    // Enough for the header and every pair that is decoded behind it.
    const QByteArray head = file.read(kBlockHeaderLength + 2 * kDescriptionPairs);
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("could not read");
    QString description = modelFamily == FAMILY_QUILLON && head.startsWith("#8") ? QStringLiteral("Quillon")
                                                                                 : BlockDescription(head);
    const QString title = ScriptTitle(head);
    if (!title.isEmpty())
        description = title;
    return description;
}

QString PanelDateText(const QDateTime& lastWrite) {
    QDateTime local = lastWrite.toLocalTime();
    if (!local.isValid() || local.date().year() < 1900)
        local = QDateTime::fromSecsSinceEpoch(0);
    return local.toString(QStringLiteral("MM/dd/yy HH:mm:ss"));
}

QString PanelDateSortKey(const QString& shown) {
    const int month = shown.mid(0, 2).toInt();
    const int day = shown.mid(3, 2).toInt();
    const int year = shown.mid(6, 2).toInt();
    // The whole time of day follows the date (from position 9, after "mm/dd/yy "), hours included, so
    // that two files of one day sort by their times.
    return QString::asprintf("%04d%02d%02d", year > 90 ? 1900 + year : 2000 + year, month, day) +
           shown.mid(9);
}

QString PanelColumnTitle(int column) {
    switch (column) {
    case PANEL_COLUMN_NAME:
        return QStringLiteral("Filename");
    case PANEL_COLUMN_DATE:
        return QStringLiteral("Date/Time");
    case PANEL_COLUMN_VERSION:
        return QStringLiteral("S/W Version");
    default:
        return {};
    }
}

void PanelListSort::Click(int clicked) {
    if (clicked == column) {
        ascending = !ascending;
    } else {
        column = clicked;
        ascending = false;
    }
}

QString PanelListSort::HeaderText(int columnIndex) const {
    const QString title = PanelColumnTitle(columnIndex);
    if (columnIndex != column)
        return title;
    return title + (ascending ? QStringLiteral("  v") : QStringLiteral("  ^"));
}

void PanelListSort::Apply(QList<PanelFileRow>& rows) const {
    auto key = [this](const PanelFileRow& row) {
        switch (column) {
        case PANEL_COLUMN_NAME:
            return row.name.toLower();
        case PANEL_COLUMN_DATE:
            return PanelDateSortKey(row.date);
        default:
            return row.description.toLower();
        }
    };
    if (column < PANEL_COLUMN_NAME || column > PANEL_COLUMN_VERSION)
        return;
    std::stable_sort(rows.begin(), rows.end(), [&](const PanelFileRow& a, const PanelFileRow& b) {
        return ascending ? key(a) < key(b) : key(b) < key(a);
    });
}

BOOL CanSendPanel(int modelFamily, int firmwareVersion, const QString& selectedFile) {
    const bool classicPanel = selectedFile.contains(QStringLiteral(".pnl"), Qt::CaseInsensitive);
    const bool disabled = firmwareVersion != 0 && modelFamily != FAMILY_CLASSIC &&
                          modelFamily != FAMILY_QUILLON && classicPanel;
    return disabled ? FALSE : TRUE;
}

BOOL CanEditPanel(int modelFamily, int selectedKind) {
    return modelFamily != FAMILY_QUILLON && selectedKind != PANEL_PNL ? TRUE : FALSE;
}

int PanelColumnWidthToStore(int width, int windowWidth) {
    if (width < 0 || static_cast<double>(width) > 0.9 * windowWidth)
        return static_cast<int>(0.1 * windowWidth);
    return width;
}
