// The instrument setups ("panels") kept as files in the PC's Panels folder: which files a window lists
// for an instrument, what each one says about itself, how the list sorts, and the enable rules of the
// panel commands. Plain code, so that the panel list window only shows what these decide.
#pragma once

#include "framework/Types.h"

#include <QDateTime>
#include <QList>
#include <QString>

class CDevice;

// The panel file kinds, in the order of their extensions; a row keeps the index of its kind.
enum PanelKind : int {
    PANEL_YSS = 0, // setup scripts of the Kivo platform
    PANEL_PNL = 1, // setup blocks of the classic command set, "#9" header
    PANEL_QLN = 2, // setup blocks of the Quillon family, "#8" header
    PANEL_KIND_COUNT = 3,
};
// ".YSS", ".PNL", ".QLN".
QString PanelExtension(int kind);

// The Panels folder in the per-user data folder, written to "Paths"/"Panels" and made when missing.
// FALSE when there is no folder there and none can be made (a file of that name holds the place).
BOOL PreparePanelsFolder(QString* folder);
// "Paths"/"Panels" as the last rebuild wrote it ("." when nothing is stored).
QString StoredPanelsFolder();

// The extension kind listed first for an instrument family.
int FirstPanelKind(int modelFamily);
// The kinds an instrument lists: its own family's only once identified (a firmware version is known);
// an unidentified instrument of any family but the classic one lists every kind.
QList<int> ListedPanelKinds(int modelFamily, int firmwareVersion);

struct PanelFileRow {
    QString name;        // the file name without its extension, as shown
    QString fileName;    // the file's real name in the folder (its extension in its own case)
    QString date;        // last written, "%m/%d/%y %H:%M:%S" in local time
    QString description; // ReadPanelDescription's text
    int kind = PANEL_YSS;
};

// The panel files of the listed kinds in folder: per kind in the kinds' order, the files whose name ends
// in its extension in any case. Folders are no panels.
QList<PanelFileRow> ListPanelFiles(const QString& folder, int modelFamily, int firmwareVersion);

// The "S/W Version" of a panel file: "! Locked file", "Quillon", the setup block's version number
// ("Development" for 0), "! Corrupted", a setup script's own title, or "could not read".
QString ReadPanelDescription(const QString& path, int modelFamily);

// The date column's text of a last-write time (local time; times before 1900 are shown as time 0).
QString PanelDateText(const QDateTime& lastWrite);
// The key by which the date column sorts: "yyyymmdd" and the time of day "hh:mm:ss", the two-digit year
// read as 19yy above 90 and 20yy otherwise.
QString PanelDateSortKey(const QString& shown);

// The columns of the list, and the click rule of their headers: the sorted column again reverses the
// order; another column sorts in descending order first.
enum PanelColumn : int { PANEL_COLUMN_NAME = 0, PANEL_COLUMN_DATE = 1, PANEL_COLUMN_VERSION = 2 };
struct PanelListSort {
    int column = -1; // none yet
    bool ascending = false;

    void Click(int clicked);
    // The header text of column: its title, and "  ^" (descending) or "  v" (ascending) when sorted.
    QString HeaderText(int columnIndex) const;
    // Sorts rows by the sorted column (stable; nothing happens while no column is sorted).
    void Apply(QList<PanelFileRow>& rows) const;
};
QString PanelColumnTitle(int column);

// Send Panel to Scope is disabled only for a classic panel (".pnl" in the name, any case) on an identified
// instrument of neither the classic nor the Quillon family.
BOOL CanSendPanel(int modelFamily, int firmwareVersion, const QString& selectedFile);
// Edit Panel opens text panels only: not on the Quillon family, never a classic block.
BOOL CanEditPanel(int modelFamily, int selectedKind);

// The width a column is stored with when the list loses the focus: one below 0 or above 90 % of the
// window's width becomes 10 % of it.
int PanelColumnWidthToStore(int width, int windowWidth);
