// The file list of the mass-storage window: the files of one directory of one medium, with an icon and
// a type text by extension, sorted by any column, and the file commands: delete, select all, refresh,
// create a subdirectory and View/Open (recall, execute, edit or open a file according to its type).
//
// View/Open hands other files to the desktop. Such a file is fetched into the program's own per-user
// folder (AppPaths::ViewFolder), and only under a plain name: an instrument name with a separator or a
// drive is refused, so nothing lands outside that folder.
#pragma once

#include "framework/View.h"
#include "framework/ui/Dialog.h"
#include "shell/ui/ImageListHolder.h"
#include "storage/FileOffer.h"

#include <cstdint>

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QTreeWidget>

class CFileTreeView;
class CScopeDisk;
class CommandState;

// The row's place in the listing, set just before a sort.
constexpr int kRowIndexRole = Qt::UserRole;
constexpr int kRowImageRole = Qt::UserRole + 1;

// The action to take on an AutoExec file: View file (0), Edit file (1) or Execute (2).
class CAutoExecDialog : public Dialog {
    Q_OBJECT
public:
    enum { IDD = 238, IDC_VIEW = 1, IDC_CANCEL = 2, IDC_EDIT = 3, IDC_EXECUTE = 4 };
    enum { IDC_FILE_NAME = 1278, IDC_NOTE = 1302, IDC_ICON = 106 };
    explicit CAutoExecDialog(QWidget* parent = nullptr);

    int Action = -1;
    BOOL ExecuteAllowed = FALSE;
    QString FileName;

protected:
    void OnInitDialog() override;
};

class CFileList : public QTreeWidget, public View {
    Q_OBJECT
public:
    enum { kColumnName = 0, kColumnSize = 1, kColumnType = 2, kColumnDate = 3 };

    explicit CFileList(QWidget* parent = nullptr);
    ~CFileList() override;

    void SetDisk(CScopeDisk* disk) { Disk = disk; }
    void SetTree(CFileTreeView* tree) { Tree = tree; }
    // The four columns and their widths.
    void SetUpColumns();

    // Every row goes, with the listing they showed; the list is repainted.
    void ClearRows();
    // DataSource becomes the selected rows of the tree's selected directory, with that directory's path
    // and the device. FALSE when nothing is selected, the selection is no directory's (the root, or a
    // classic medium) or the directory's path is not known.
    BOOL FillDataSource();
    // Copy: the selected files go on the clipboard, to be fetched when a paste asks for them.
    void OnCopy();
    // Paste: the PC files the clipboard offers are written to the directory the list shows.
    void OnPaste();
    void OnUpdatePaste(CommandState& state);
    // A drag of the selected rows: their files offered for a drop, fetched only once it happened.
    void OnBeginDrag();
    // A drop of PC files: they go to the directory the list shows (the tree's selected item).
    void DropFiles(const QStringList& pcPaths);
    void ShowDirectory(const QString& mediumText, const QString& directory, QTreeWidgetItem* treeItem);
    void OnColumnClick(int column);
    int CompareItems(int row1, int row2, int column) const;
    void OnViewOpen();
    // The selected rows into a PC folder the user picks (remembered in MassStorage/DropPath).
    void OnTransferDsoToPc();
    void OnDelete();
    void OnCreateSubDirectory();
    void OnSelectAll();
    void OnRefresh();
    void OnRefreshWindow();
    void OnUpdateViewOpen(CommandState& state);
    void OnUpdateCreateSubDirectory(CommandState& state);
    void OnUpdateHasSelection(CommandState& state);

    // The selected rows' names, in row order.
    QStringList SelectedNames() const;
    // The first selected row's name ("" for none).
    QString FirstSelectedName() const;

    int DiskType = -1;
    QTreeWidgetItem* TreeItem = nullptr;
    CScopeDisk* Disk = nullptr;
    int EntryCount = 0;
    QPointer<CFileTreeView> Tree;
    CImageListHolder ImageList;
    QPoint ClickPoint;
    FileOffer DataSource;
    bool DropAccepted = false;

    // The program-wide sort state: the clicked column plus 1, negated on a second click; the direction.
    static int SortKey;
    static int SortDirection;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // What one row is sorted by, for the column sorted.
    struct SortKeyOfRow {
        QString text;
        QByteArray bytes;
        uint64_t size = 0;
    };
    static SortKeyOfRow MakeSortKey(const QString& text, int column);
    static int CompareSortKeys(const SortKeyOfRow& a, const SortKeyOfRow& b, int column);

    void AddMessageRows(const QStringList& lines);
    void AddRow(const QString& name, int icon, const QString& size, const QString& type, const QString& date);
    void SetColumnTitles(int markedColumn);
    void PressDiskMenuKeys();
    void ViewOpenFetch(const QString& name, const QString& extension);
    void OpenOnPc(const QString& name, const QString& extension, const QByteArray& bytes);
    void RunAutoExec(const QString& name, const QString& path, const QByteArray& bytes);
    void ShowInEditor(const QString& name, const QString& path, QByteArray bytes, bool readOnly,
                      QByteArray* edited);
    bool IsDriveLetter() const;
    // A data source of DataSource whose fetch puts a classic medium back into this window's directory.
    class CFileDataSource* MakeDataSource(bool clipboardCopy);
};
