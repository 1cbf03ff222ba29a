// The mass-storage window ("DSO Mass Storage"): its frame, its document and the tree on its left.
//
// The tree shows the instrument, one item per medium and the directories of each medium. It owns one
// CScopeDisk per medium and tells the file list (storage/ui/FileList.h) which medium and directory to
// show. Selecting an item switches the instrument's directory on that medium and fills the list.
//
// Classic instruments have up to four fixed media, each with its directory files (VELMAR_1.DIR) in the
// root; drive-letter instruments show every drive the instrument reports, with nested directories.
//
// The device is the active one when the tree was last rebuilt, kept as a weak pointer: every action
// points the disks at it again, and once it is gone from the device list the disks are dropped.
#pragma once

#include "framework/Document.h"
#include "framework/Menu.h"
#include "framework/View.h"
#include "framework/ui/MdiChildFrame.h"
#include "shell/ui/ImageListHolder.h"
#include "storage/FileListRules.h"

#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <vector>

class CDevice;
class CFileList;
class CScopeDisk;
class CommandState;
class CProgressDialog;
class QSplitter;
class QToolBar;

// The tree item's data: -1 while unread, else the number of entries read.
constexpr int kItemDataRole = Qt::UserRole;
// The item's image in the image list (bitmap 193), kept for tests.
constexpr int kItemImageRole = Qt::UserRole + 1;

class CFileChildFrm : public MdiChildFrame {
    Q_OBJECT
public:
    CFileChildFrm();
    BOOL Create(Document* doc, DocTemplate* tmpl, MdiMainWindow* host) override;
    // The splitter: the tree in column 0, the file list in column 1; any failure fails the frame.
    BOOL OnCreateClient(Document* doc, DocTemplate* tmpl) override;
    QSplitter* Splitter() const { return m_splitter; }

private:
    QSplitter* m_splitter = nullptr;
};

class CFileTreeDoc : public Document {
public:
    // "DSO Mass Storage1" becomes "DSO Mass Storage".
    BOOL OnNewDocument() override;
    BOOL SaveModified() override { return TRUE; }
};

class CFileTreeView : public QTreeWidget, public View {
    Q_OBJECT
public:
    enum { kTitleTimerId = 999, kTitleDelayMs = 200, kSelectionSettleMs = 150 };

    explicit CFileTreeView(QWidget* parent = nullptr);
    ~CFileTreeView() override;

    // Rebuilds the tree, or reloads the selected branch when an item below the root is selected.
    void OnUpdate(View* sender, long hint) override;
    void ReloadBranch(QTreeWidgetItem* item);
    void OnSelChanged();
    void ShowItemInList(QTreeWidgetItem* item);

    FileTreeItemKind GetItemKind(const QTreeWidgetItem* item) const;
    QString GetDirectoryPath(const QTreeWidgetItem* item) const;
    QString GetDiskItemName(const QTreeWidgetItem* item) const;
    int FindDiskIndex(const QString& mediumText) const;
    // The disk keyword (classic) or "<letter>:<directory path>" (drive-letter) of the item's medium.
    BOOL GetItemPath(const QTreeWidgetItem* item, QString& path) const;
    QTreeWidgetItem* InsertDirectoryItem(QTreeWidgetItem* parent, const QString& text, bool sorted);

    // The device the tree works on, its disks pointed at it; null once it is gone (the disks are then
    // dropped).
    std::shared_ptr<CDevice> Device();
    bool IsDriveLetter() const;
    // The medium object of the item's medium; null when none.
    CScopeDisk* DiskOfItem(const QTreeWidgetItem* item) const;
    // The drive letter of the current medium, from the medium object.
    char CurrentDriveLetter() const;

    // Writes PC files into the item's directory, each after the replace question (Yes to all asks no
    // more, No skips the file, Cancel ends the loop) and the checks of CopyFileToScope; the item is
    // reloaded when something was written. FALSE when the item is no medium's and nothing was tried.
    // The drop shows the wait cursor instead of a progress window.
    BOOL WritePcFilesToItem(QTreeWidgetItem* target, const QStringList& pcPaths, bool progressWindow = true);
    // Dropped or pasted PC files: written into the target's directory as above; nothing is written for
    // a target outside every medium (the root).
    void DropFilesOnItem(QTreeWidgetItem* target, const QStringList& pcPaths);
    // Switches the medium of the disk keyword back to the directory this window has it in.
    void RestoreMediumDirectory(const QString& keyword);

    // Commands.
    void OnTransferPcToDso();
    void OnRefreshWindow();
    void OnRefreshBranch();
    void OnFormat();
    void OnProperties();
    void OnDeleteDirectory();
    void OnSelectAll();
    void OnUpdateProperties(CommandState& state);
    void OnUpdateDeleteDirectory(CommandState& state);
    void OnUpdateFormat(CommandState& state);

    QPointer<CFileList> FileList;
    int TitleTimer = 0;
    int CurrentDiskIndex = -1;
    std::vector<std::unique_ptr<CScopeDisk>> Disks;
    QToolBar* ToolBar = nullptr;
    CImageListHolder ImageList;
    QString CurrentDir;
    QPoint ClickPoint;
    QString CurrentDiskName;
    bool DropAccepted = false;

    // The item under a point of the tree's viewport.
    QTreeWidgetItem* ItemAtPoint(const QPoint& point) const { return itemAt(point); }
    // The menu a right click on an item of the kind opens (none for no item).
    static QList<MenuEntry> ContextMenuEntries(FileTreeItemKind kind);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Rebuild();
    void RebuildDrives(CDevice* device, QTreeWidgetItem* root, CProgressDialog& progress);
    void RebuildClassic(CDevice* device, QTreeWidgetItem* root, CProgressDialog& progress,
                        QTreeWidgetItem** lastChild);
    void DeleteDisks();
    void SetItemImage(QTreeWidgetItem* item, int image, int selectedImage);
    void SetItemData(QTreeWidgetItem* item, int data);
    void ApplyTitle();
    void OnTitleTimer();
    void OnCurrentItemChanged();
    QTreeWidgetItem* MediumItemOf(const QTreeWidgetItem* item) const;

    std::weak_ptr<CDevice> m_device;
    int m_family = -1;
    QTimer m_titleTimer;
};
