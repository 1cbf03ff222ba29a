// The mass-storage window's frame, document and tree.
#include "storage/ui/FileTreeView.h"

#include "comm/Device.h"
#include "comm/ScopeDevice.h"
#include "framework/Clock.h"
#include "framework/CommandTarget.h"
#include "framework/DocTemplate.h"
#include "framework/FileDialogs.h"
#include "framework/Menu.h"
#include "framework/Prompter.h"
#include "framework/StandardIds.h"
#include "framework/WaitCursor.h"
#include "framework/ui/CommandActions.h"
#include "resources/ResourceIds.h"
#include "resources/Strings.h"
#include "shell/DisplayFlags.h"
#include "shell/ProgressDialog.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/Pictures.h"
#include "storage/FileOffer.h"
#include "storage/FileTransfers.h"
#include "storage/ScopeDisk.h"
#include "storage/ui/FileDataSource.h"
#include "storage/ui/FileList.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolBar>

namespace {

// IDS_RETRIEVING_MEDIA is a prefix: the text of the item being read is appended to it.
// IDS_MEDIA_PROPERTIES takes three arguments and IDS_DIRECTORY_NOT_EMPTY two, the drive letter and
// then the directory, so a changed text must keep its place markers.
enum : int {
    IDS_RETRIEVING_MEDIA = 10945,
    IDS_PLEASE_WAIT = 10946,
    IDS_NO_MASS_STORAGE = 10943,
    IDS_MEDIA_PROPERTIES = 10944,
    IDS_DIRECTORY_NOT_EMPTY = 10947,
};

// IMAGE_CLASSIC_MEDIUM and IMAGE_DRIVE are bases, not single pictures: the disk type or the drive
// type index is added to them. A drive of type index 2 therefore shows picture 43, and the
// pictures behind each base must stay in the order of those types.
enum : int {
    IMAGE_ROOT = 20,
    IMAGE_ROOT_DEAD = 2,
    IMAGE_CLASSIC_MEDIUM = 31,
    IMAGE_DRIVE = 41,
    IMAGE_DIRECTORY = 7,
    IMAGE_DIRECTORY_SELECTED = 6,
};

// Re-entry of the selection handler: a reload selects items, which would run it again.
bool g_inSelectionChange = false;

// Used for drive-letter and classic instruments alike; ApplyTitle appends the medium and the
// directory to it.
const QString kWindowTitle = QStringLiteral("DSO Mass Storage");

} // namespace

// ---- Frame and document ------------------------------------------------------------------------

CFileChildFrm::CFileChildFrm() = default;

BOOL CFileChildFrm::Create(Document* doc, DocTemplate* tmpl, MdiMainWindow* host) {
    if (!MdiChildFrame::Create(doc, tmpl, host))
        return FALSE;
    // Without a template the icon is null, and a null icon leaves the window's icon as it is. A
    // missing icon does not make Create fail.
    if (const QIcon icon = tmpl ? LoadIconResource(tmpl->GetResourceId()) : QIcon(); !icon.isNull())
        setWindowIcon(icon);
    return TRUE;
}

// Builds the two panes. The template makes the tree and this function makes the list, because the
// template yields one view per call. Both views are attached to the same document at the end.
BOOL CFileChildFrm::OnCreateClient(Document* doc, DocTemplate* tmpl) {
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    View* treeView = tmpl ? tmpl->CreateView(splitter) : nullptr;
    auto* tree = dynamic_cast<CFileTreeView*>(treeView);
    if (!tree) {
        // The view goes before the splitter. It was created with the splitter as parent, so
        // deleting the splitter first would free the view too and leave treeView dangling.
        // Deleting a null view does nothing.
        delete treeView;
        delete splitter;
        return FALSE;
    }
    auto* list = new CFileList(splitter);
    splitter->addWidget(tree);
    splitter->addWidget(list);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    CDevice* device = theApp.GetActiveDevice();
    // Instruments with drive letters get a tree 200 pixels wide, the others 160. The same width is
    // given to the splitter's sizes below, so the two places must be changed together.
    const bool driveLetters = device && IsDriveLetterFamily(device->ModelFamily);
    tree->resize(driveLetters ? 200 : 160, 80);
    list->resize(380, 80);
    splitter->setSizes({driveLetters ? 200 : 160, 380});
    // The two panes are linked in both directions before they are attached to the document, since
    // the tree fills the list through FileList and the list reaches its directory item through the
    // tree.
    tree->FileList = list;
    list->SetTree(tree);
    list->SetUpColumns();
    setWidget(splitter);
    m_splitter = splitter;
    AttachView(tree, doc);
    AttachView(list, doc);
    return TRUE;
}

BOOL CFileTreeDoc::OnNewDocument() {
    if (!Document::OnNewDocument())
        return FALSE;
    // The window keeps no number: the text is cut behind "rage" of "Storage".
    const QString title = GetTitle();
    // For a title such as "DSO Mass Storage2" the match is at 12, and 12 + 4 = 16 characters are
    // kept, which drops the "2". A title without "rage" gives -1 and stays whole.
    const qsizetype at = title.indexOf(QLatin1String("rage"));
    if (at > 0)
        SetTitle(title.left(at + 4));
    return TRUE;
}

// ---- Tree ----------------------------------------------------------------------------------------

CFileTreeView::CFileTreeView(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    ImageList.CreateFromBitmap(IDB_FILE_IMAGES, 16, 15);
    setIconSize(QSize(16, 15));
    CDevice* device = theApp.GetActiveDevice();
    // The starting directory depends on the family: the root for drive letters, a directory file
    // for classic media. ReloadBranch looks for this name among the entries it reads, to select
    // that directory again.
    CurrentDir = device && IsDriveLetterFamily(device->ModelFamily) ? QStringLiteral("\\")
                                                                    : QStringLiteral("VELMAR_1.DIR");

    // Rebuild starts this timer for classic instruments; it fires once and OnTitleTimer then
    // writes the caption.
    m_titleTimer.setSingleShot(true);
    m_titleTimer.setInterval(kTitleDelayMs);
    connect(&m_titleTimer, &QTimer::timeout, this, [this] { OnTitleTimer(); });
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { OnCurrentItemChanged(); });
    // mousePressEvent stores ClickPoint before the base class handles the click, so the point
    // already names the clicked row when the expansion is signalled. Making that row current runs
    // the selection handler, which reads its contents.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem*) {
        // Clicking an expand button selects and reads that item.
        if (QTreeWidgetItem* clicked = itemAt(ClickPoint); clicked && clicked != currentItem())
            setCurrentItem(clicked);
    });

    MapCommand(ID_REFRESH, [this] { OnRefreshWindow(); });
    // Two command ids lead to the same transfer, and both write to the tree's current item.
    for (int id : {int(ID_FILES_TO_DSO), int(ID_FILES_LIST_TO_DSO)})
        MapCommand(id, [this] { OnTransferPcToDso(); });
    // The three refresh ids belong to the context menus of the root, a medium and a directory. The
    // root's goes through OnUpdate, which can rebuild the whole tree; the other two reread just
    // the current branch.
    MapCommand(ID_FILES_REFRESH_ROOT, [this] { OnRefreshWindow(); });
    MapCommand(ID_FILES_REFRESH_MEDIUM, [this] { OnRefreshBranch(); });
    MapCommand(ID_FILES_REFRESH_DIRECTORY, [this] { OnRefreshBranch(); });
    MapCommand(ID_FILES_FORMAT, [this] { OnFormat(); });
    MapUpdate(ID_FILES_FORMAT, this, &CFileTreeView::OnUpdateFormat);
    MapCommand(ID_FILES_PROPERTIES, [this] { OnProperties(); });
    MapCommand(ID_MEDIA_PROPERTIES, [this] { OnProperties(); });
    MapUpdate(ID_FILES_PROPERTIES, this, &CFileTreeView::OnUpdateProperties);
    MapUpdate(ID_MEDIA_PROPERTIES, this, &CFileTreeView::OnUpdateProperties);
    MapCommand(ID_FILES_DELETE_DIRECTORY, [this] { OnDeleteDirectory(); });
    MapUpdate(ID_FILES_DELETE_DIRECTORY, this, &CFileTreeView::OnUpdateDeleteDirectory);
    MapCommand(ID_FILES_SELECT_ALL, [this] { OnSelectAll(); });
    MapCommand(ID_SELECT_ALL_FILES, [this] { OnSelectAll(); });
    // Copying from the tree does nothing, but the key stays the tree's.
    MapCommand(ID_EDIT_COPY, [] {});
    // PC files are dropped onto a directory.
    setAcceptDrops(true);
    setDropIndicatorShown(false);
}

// The disks go first, while FileList can still be told to drop its pointer to one of them. The
// toolbar was created without this tree as its parent, so Qt would not delete it along with the
// tree.
CFileTreeView::~CFileTreeView() {
    DeleteDisks();
    delete ToolBar;
}

// A widget can be shown many times, so an existing ToolBar ends the handler. If the main window is
// not a CMainFrame, no toolbar is made and the next show tries again.
void CFileTreeView::showEvent(QShowEvent* event) {
    QTreeWidget::showEvent(event);
    if (ToolBar)
        return;
    // The window's own toolbar sits beside the main toolbar: to the PC, to the instrument.
    if (auto* mainFrame = dynamic_cast<CMainFrame*>(theApp.GetMainWnd())) {
        ToolBar = new QToolBar(QStringLiteral("DSO Mass Storage"));
        ToolBar->addAction(MakeCommandAction(ID_FILES_TO_PC, QStringLiteral("DSO to PC"), ToolBar));
        ToolBar->addAction(MakeCommandAction(ID_FILES_TO_DSO, QStringLiteral("PC to DSO"), ToolBar));
        mainFrame->DockBesideMainToolBar(ToolBar);
    }
}

// Call this before touching a disk. The tree holds the device weakly, while the disks hold a plain
// pointer to it: if the device is gone, the disks are deleted as well, otherwise their pointers
// are set afresh. A disk pointer or index taken before the call is worthless when it returns null,
// and the caller should hold the result for as long as it talks to the instrument.
std::shared_ptr<CDevice> CFileTreeView::Device() {
    std::shared_ptr<CDevice> device = m_device.lock();
    if (!device) {
        DeleteDisks();
        return nullptr;
    }
    for (auto& disk : Disks)
        disk->m_pDevice = device.get();
    return device;
}

// Answers from the family that Rebuild stored, not from the active device, so the tree keeps
// treating its items in the same way until the next Rebuild even if the device disappears.
bool CFileTreeView::IsDriveLetter() const {
    return IsDriveLetterFamily(m_family);
}

// The list's disk pointer is cleared before a disk is freed, so the list cannot be left with a
// deleted one. Calling this with no disks does nothing.
void CFileTreeView::DeleteDisks() {
    while (!Disks.empty()) {
        if (FileList)
            FileList->SetDisk(nullptr);
        Disks.pop_back();
    }
}

// The item carries both pictures in one icon, and Qt picks the selected one by itself. The role
// stores the normal picture's number, not the selected one.
void CFileTreeView::SetItemImage(QTreeWidgetItem* item, int image, int selectedImage) {
    QIcon icon;
    icon.addPixmap(ImageList.Image(image), QIcon::Normal);
    icon.addPixmap(ImageList.Image(selectedImage), QIcon::Selected);
    item->setIcon(0, icon);
    item->setData(0, kItemImageRole, image);
}

// The data is the number of entries read, or -1 for an item not read yet. Both -1 and 3 show the
// expand button; 0 shows it only if the item has children after all.
void CFileTreeView::SetItemData(QTreeWidgetItem* item, int data) {
    item->setData(0, kItemDataRole, data);
    // An unread item counts as having a child, so that it shows an expand button.
    item->setChildIndicatorPolicy(data != 0 ? QTreeWidgetItem::ShowIndicator
                                            : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// Adds an unread directory item below parent, which must not be null and owns the new item. With
// sorted the place is found by name without regard to case, otherwise the item goes last and the
// instrument's order is kept.
QTreeWidgetItem* CFileTreeView::InsertDirectoryItem(QTreeWidgetItem* parent, const QString& text,
                                                    bool sorted) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    int at = parent->childCount();
    if (sorted) {
        // The scan passes equal names, so a duplicate lands behind the existing one. Inserting "b"
        // between "A" and "C" passes "A", stops at "C" and gives position 1.
        at = 0;
        while (at < parent->childCount() &&
               parent->child(at)->text(0).compare(text, Qt::CaseInsensitive) <= 0)
            ++at;
    }
    parent->insertChild(at, item);
    SetItemImage(item, IMAGE_DIRECTORY, IMAGE_DIRECTORY_SELECTED);
    SetItemData(item, -1);
    scrollToItem(item);
    return item;
}

// Any selected item below the root limits the update to its own branch. With the root or nothing
// selected, the media are looked for again. Refreshing the window while a directory is selected
// therefore does not find a newly inserted medium.
void CFileTreeView::OnUpdate(View*, long) {
    WaitCursor wait;
    if (QTreeWidgetItem* selected = currentItem(); selected && selected->parent()) {
        ReloadBranch(selected);
        return;
    }
    Rebuild();
}

// Reads the media anew and builds the tree from them. The inner block ends the signal blocking
// before the last directory is selected, because that selection has to run the handler that lists
// its files.
void CFileTreeView::Rebuild() {
    QTreeWidgetItem* lastChild = nullptr;
    int shown = 0;
    {
        // Clearing and filling the tree changes the current item. Without the block the selection
        // handler would run, with its pause and its reading, on a half-built tree.
        const QSignalBlocker block(this);
        clear();
        if (FileList)
            FileList->ClearRows();
        CDeviceList& list = theApp.m_DeviceList;
        // The member keeps a weak reference; the local shared pointer below keeps the device alive
        // while the media are read.
        m_device = list.GetShared(list.GetActiveIndex());
        std::shared_ptr<CDevice> device = m_device.lock();
        m_family = device ? device->ModelFamily : FAMILY_UNKNOWN;
        // The options are read again here because RebuildClassic decides from them which media
        // exist. Without a device or an answer the tree ends up with a single root saying so.
        const bool answers = device && device->RefreshOptions();

        auto* root = new QTreeWidgetItem(
            QStringList{answers ? QStringLiteral("My DSO:") : QStringLiteral("DSO not available")});
        addTopLevelItem(root);
        SetItemImage(root, answers ? IMAGE_ROOT : IMAGE_ROOT_DEAD, answers ? IMAGE_ROOT : IMAGE_ROOT_DEAD);
        SetItemData(root, -1);
        root->setExpanded(true);
        if (!answers)
            return;

        // The range of 26 matches RebuildDrives, which takes one step for each letter from A to Z.
        CProgressDialog progress(this, LoadResString(IDS_RETRIEVING_MEDIA) + root->text(0), 0, 26, 1, FALSE,
                                 TRUE);
        progress.SetText(LoadResString(IDS_PLEASE_WAIT));
        progress.SetPos(1);
        // The two rebuild functions append to Disks, so the old ones must be gone first. This also
        // takes the old disk away from the list.
        DeleteDisks();
        if (IsDriveLetter())
            RebuildDrives(device.get(), root, progress);
        else
            RebuildClassic(device.get(), root, progress, &lastChild);
        shown = static_cast<int>(Disks.size());
        // The index pointed into the previous set of disks. With -1, CurrentDriveLetter falls back
        // to the medium's name until ReloadBranch sets a new index.
        CurrentDiskIndex = -1;
        root->setExpanded(true);
        if (shown == 0)
            QvMessageBox(LoadResString(IDS_NO_MASS_STORAGE));
    }
    // Only RebuildClassic sets lastChild. A drive-letter tree ends here with its drives closed and
    // unread, and a drive is read once it is selected.
    if (shown == 0 || !lastChild)
        return;
    // The last directory file read is selected and listed.
    setCurrentItem(lastChild); // runs the selection handler
    // The handler can return without listing anything, for example while g_inSelectionChange is
    // set. In that case the item is shown directly.
    if (FileList && FileList->TreeItem != lastChild)
        ShowItemInList(lastChild);
    // OnFormat and the expand handler look up the item at ClickPoint, so it is moved to the
    // selected row as if that row had been clicked.
    ClickPoint = visualItemRect(lastChild).center();
    if (!IsDriveLetter()) {
        // A nonzero TitleTimer marks the caption as pending; OnTitleTimer checks it and sets it
        // back to 0.
        TitleTimer = kTitleTimerId;
        m_titleTimer.start();
    }
}

// Asks the instrument about each letter and keeps a disk and an item for those that are drives. No
// directory is read here: the items get -1 and so show an expand button.
void CFileTreeView::RebuildDrives(CDevice* device, QTreeWidgetItem* root, CProgressDialog& progress) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        auto disk = std::make_unique<CScopeDisk>(DISK_NONE, device);
        disk->QueryDriveInfo(letter, device);
        const int index = disk->DriveTypeIndex;
        // A type index outside this range means the letter is not used as a drive; its disk object
        // is freed at the end of the turn.
        if (index >= DRIVE_FLOPPY && index <= DRIVE_RAMDISK) {
            const QString text = CScopeDisk::MakeDisplayName(disk->VolumeLabel, index, letter);
            auto* item = new QTreeWidgetItem(root, QStringList{text});
            SetItemImage(item, IMAGE_DRIVE + index, IMAGE_DRIVE + index);
            SetItemData(item, -1);
            // The disk's name must equal the item's text, because FindDiskIndex uses it to get
            // from an item to its disk. Changing one without the other cuts that link.
            disk->SetDisplayName(text);
            Disks.push_back(std::move(disk));
        }
        progress.StepIt(); // drive or not
    }
}

// Classic media are recognised by the instrument's option codes. Unlike drives, their root is read
// at once, and its entries become the directory items. lastChild is left alone when no medium has
// an entry.
void CFileTreeView::RebuildClassic(CDevice* device, QTreeWidgetItem* root, CProgressDialog& progress,
                                   QTreeWidgetItem** lastChild) {
    int inserted = 0;
    for (int type = DISK_CARD; type <= DISK_VIRTUAL; ++type) {
        auto disk = std::make_unique<CScopeDisk>(type, device);
        if (!device->Options.contains(CScopeDisk::GetOptionCode(type)))
            continue;
        const QString name = disk->GetDiskName(type);
        auto* item = new QTreeWidgetItem(QStringList{name});
        int at = 0;
        while (at < root->childCount() && root->child(at)->text(0).compare(name, Qt::CaseInsensitive) <= 0)
            ++at;
        root->insertChild(at, item);
        SetItemImage(item, IMAGE_CLASSIC_MEDIUM + type, IMAGE_CLASSIC_MEDIUM + type);
        disk->ReadDirectory(QStringLiteral("\\"), &progress, LISTING_FILES, 3.0f);
        // An empty medium gets 0 and so has no expand button.
        SetItemData(item, static_cast<int>(disk->Files.size()));
        progress.StepIt();
        // lastChild is the entry read last, not the lowest row: for "B" followed by "A" it ends at
        // "A", although that is sorted above "B". A later medium with entries replaces it.
        for (const ScopeFileEntry& entry : disk->Files) {
            *lastChild = InsertDirectoryItem(item, entry.Name, true);
            ++inserted;
        }
        if (!disk->Files.isEmpty())
            progress.StepIt();
        disk->SetDisplayName(name);
        Disks.push_back(std::move(disk));
        // The list receives a plain pointer to an object that Disks owns. It stays valid when
        // Disks grows, since the vector moves the owning pointers and not the disks.
        if (inserted > 0 && FileList)
            FileList->SetDisk(Disks.back().get());
    }
}

// The kind follows from the item's depth, its text and the instrument's family. A null item is
// allowed and is passed on as no item, so callers need not check for it first.
FileTreeItemKind CFileTreeView::GetItemKind(const QTreeWidgetItem* item) const {
    const QTreeWidgetItem* parent = item ? item->parent() : nullptr;
    return ItemKindOf(item != nullptr, parent != nullptr, parent && !parent->parent(),
                      item ? item->text(0) : QString(), m_family);
}

// The search starts at the item itself, so a medium returns itself. For null or the root the
// result is null.
QTreeWidgetItem* CFileTreeView::MediumItemOf(const QTreeWidgetItem* item) const {
    for (auto* at = const_cast<QTreeWidgetItem*>(item); at; at = at->parent()) {
        if (GetItemKind(at) == ITEM_MEDIUM)
            return at;
    }
    return nullptr;
}

// Walks up and puts each name in front, so the names come out from the top down: SUB inside DATA
// gives DATA, SUB. The walk stops at the medium, whose own name is not part of the path; for a
// medium the list is empty.
QString CFileTreeView::GetDirectoryPath(const QTreeWidgetItem* item) const {
    QStringList names;
    for (const QTreeWidgetItem* at = item; at; at = at->parent()) {
        const FileTreeItemKind kind = GetItemKind(at);
        if (kind != ITEM_DIRECTORY && kind != ITEM_DIRECTORY_FILE)
            break;
        names.prepend(at->text(0));
    }
    return DirectoryPathOf(names);
}

QString CFileTreeView::GetDiskItemName(const QTreeWidgetItem* item) const {
    const QTreeWidgetItem* medium = MediumItemOf(item);
    return medium ? medium->text(0) : QString();
}

// Matches the shown name without regard to case, from the last disk to the first, so among equal
// names the later disk is found. Returns -1 for no match.
int CFileTreeView::FindDiskIndex(const QString& mediumText) const {
    for (int i = static_cast<int>(Disks.size()) - 1; i >= 0; --i) {
        if (Disks[i]->DisplayName.compare(mediumText, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The disk still belongs to Disks. Call Device first, as it may delete the disks and leave an
// earlier result dangling.
CScopeDisk* CFileTreeView::DiskOfItem(const QTreeWidgetItem* item) const {
    const int index = FindDiskIndex(GetDiskItemName(item));
    return index >= 0 ? Disks[index].get() : nullptr;
}

// Tries the current index, then the current name, and at last the letter contained in the name.
// The index is checked against the size because the disks can be deleted while it is still set.
char CFileTreeView::CurrentDriveLetter() const {
    if (CurrentDiskIndex >= 0 && CurrentDiskIndex < static_cast<int>(Disks.size()))
        return Disks[CurrentDiskIndex]->DriveLetter;
    const int index = FindDiskIndex(CurrentDiskName);
    return index >= 0 ? Disks[index]->DriveLetter : CScopeDisk::DriveLetterOfDisplayName(CurrentDiskName);
}

// What path receives depends on the family: drive letter, colon and directory path with drive
// letters, but just the medium's keyword for classic media. On FALSE it is empty.
BOOL CFileTreeView::GetItemPath(const QTreeWidgetItem* item, QString& path) const {
    path.clear();
    if (!item)
        return FALSE;
    if (IsDriveLetter()) {
        // The letter is the medium's own, never read from a label the instrument made up.
        const QTreeWidgetItem* medium = MediumItemOf(item);
        if (!medium)
            return FALSE;
        const int index = FindDiskIndex(medium->text(0));
        const char letter =
            index >= 0 ? Disks[index]->DriveLetter : CScopeDisk::DriveLetterOfDisplayName(medium->text(0));
        if (!letter)
            return FALSE;
        // Both values are filled in by a single arg call. With two chained calls, a directory name
        // containing "%2" or similar would be taken for a place marker.
        path = QStringLiteral("%1:%2").arg(QString(QLatin1Char(letter)), GetDirectoryPath(item));
        return TRUE;
    }
    const QTreeWidgetItem* parent = item->parent();
    // An item directly below the root is the medium itself; for a directory file the medium is its
    // parent. The root has no parent, so medium stays null and the function returns FALSE.
    const QTreeWidgetItem* medium = parent && !parent->parent() ? item : parent;
    if (!medium)
        return FALSE;
    const int type = CScopeDisk().DiskTypeFromName(medium->text(0));
    if (type < DISK_CARD || type > DISK_VIRTUAL)
        return FALSE;
    path = CScopeDisk::KeywordOfType(type);
    return TRUE;
}

// Rereads what lies below one item and shows the result in the list. The item's children are
// deleted and made anew, so pointers to them do not survive this call; the item itself does. With
// drive letters the caller first moves the medium to the item's directory, as OnSelChanged does.
void CFileTreeView::ReloadBranch(QTreeWidgetItem* item) {
    if (!item)
        return;
    std::shared_ptr<CDevice> device = Device();
    if (!device)
        return;
    const QString text = item->text(0);
    const FileTreeItemKind kind = GetItemKind(item);
    const QString mediumName = kind == ITEM_MEDIUM ? text : GetDiskItemName(item);
    // Painting is off while the branch is replaced. Every return after this line must switch it on
    // again, as the one for a missing disk does.
    setUpdatesEnabled(false);
    CProgressDialog progress(this, LoadResString(IDS_RETRIEVING_MEDIA) + text, 0, 3, 1, TRUE, TRUE);
    progress.SetText(LoadResString(IDS_PLEASE_WAIT));

    // Holds to the end of the function, so neither the setCurrentItem calls nor the expansion
    // below start another read.
    const QSignalBlocker block(this);
    // The children are detached, the current item is moved off them, and only then are they
    // deleted, so the tree is not left with a freed current item.
    const QList<QTreeWidgetItem*> children = item->takeChildren();
    if (children.contains(currentItem()))
        setCurrentItem(item);
    qDeleteAll(children);
    if (FileList)
        FileList->ClearRows();

    int found = -1;
    for (int i = static_cast<int>(Disks.size()) - 1; i >= 0 && found < 0; --i) {
        // Drives are matched by their shown name, classic media by the type that the name stands
        // for.
        const bool match = IsDriveLetter()
                               ? Disks[i]->DisplayName.compare(mediumName, Qt::CaseInsensitive) == 0
                               : Disks[i]->ScopeDiskType == Disks[i]->DiskTypeFromName(mediumName);
        if (match)
            found = i;
    }
    CurrentDiskIndex = found;
    if (found < 0) {
        setUpdatesEnabled(true);
        return;
    }
    CScopeDisk* disk = Disks[found].get();
    progress.SetPos(1);

    QTreeWidgetItem* remembered = nullptr;
    QTreeWidgetItem* last = nullptr;
    // A classic medium rereads its root. For a classic directory file nothing is read here: the
    // target becomes the item itself, and ShowDirectory below lists it.
    if (!IsDriveLetter()) {
        if (kind == ITEM_MEDIUM) {
            disk->ReadDirectory(QStringLiteral("\\"), &progress, LISTING_ALL, 3.0f);
            SetItemData(item, static_cast<int>(disk->Files.size()));
            progress.StepIt();
            for (const ScopeFileEntry& entry : disk->Files) {
                last = InsertDirectoryItem(item, entry.Name, true);
                // The directory shown before the reload is looked for among the new items, so that
                // refreshing a medium does not move the user to another one.
                if (entry.Name.compare(CurrentDir, Qt::CaseInsensitive) == 0)
                    remembered = last;
            }
        }
    } else {
        // No path is given, and the list is later shown disk->CurrentDirectory. That is why
        // OnSelChanged and WritePcFilesToItem change the medium's directory before they call
        // ReloadBranch.
        disk->ReadDirectory(QString(), &progress, LISTING_DIRECTORIES, 3.0f);
        progress.StepIt();
        SetItemData(item, static_cast<int>(disk->Files.size()));
        for (const ScopeFileEntry& entry : disk->Files) {
            last = InsertDirectoryItem(item, entry.Name, false);
            if (entry.Name.compare(text, Qt::CaseInsensitive) == 0)
                remembered = last;
        }
    }
    progress.StepIt();
    if (FileList)
        FileList->SetDisk(disk);
    // The order of choice is the remembered directory, then the last one read, then the item
    // itself. An empty medium thus still has a target.
    QTreeWidgetItem* target = remembered ? remembered : last ? last : item;
    if (FileList) {
        if (!IsDriveLetter())
            FileList->ShowDirectory(target->parent() ? target->parent()->text(0) : QString(), CurrentDir,
                                    target);
        else // the list shows this directory's files: its item gives their path
            FileList->ShowDirectory(text, disk->CurrentDirectory, item);
    }
    setUpdatesEnabled(true);
    ApplyTitle();
    // With drive letters the reloaded directory stays selected; on a classic medium the selection
    // moves on to the directory file whose contents the list shows.
    QTreeWidgetItem* shown = IsDriveLetter() ? item : target;
    shown->setExpanded(true);
    setCurrentItem(shown);
    scrollToItem(shown);
}

// Needs the current disk and CurrentDir to be set already. Drive C at its root gives "DSO Mass
// Storage - C:\"; a classic medium appears with its name in place of the letter.
void CFileTreeView::ApplyTitle() {
    FrameWindow* frame = GetParentFrame();
    if (!frame)
        return;
    if (IsDriveLetter())
        frame->SetWindowTitle(QStringLiteral("%1 - %2:%3")
                                  .arg(kWindowTitle, QString(QLatin1Char(CurrentDriveLetter())), CurrentDir));
    else
        frame->SetWindowTitle(QStringLiteral("%1 - %2:%3").arg(kWindowTitle, CurrentDiskName, CurrentDir));
}

void CFileTreeView::OnTitleTimer() {
    // A Rebuild may have switched to a drive-letter instrument since the timer was started, and
    // there the caption is set by ReloadBranch.
    if (TitleTimer == 0 || IsDriveLetter())
        return;
    TitleTimer = 0;
    ApplyTitle();
}

void CFileTreeView::OnCurrentItemChanged() {
    OnSelChanged();
}

// Moves the medium to the selected directory and rereads the branch. Selecting the root or a
// classic medium reads nothing; the files of a classic medium are listed through its directory
// items.
void CFileTreeView::OnSelChanged() {
    if (g_inSelectionChange)
        return;
    // The current item is fetched after this pause, so the one that is current by then is read.
    QvSleep(kSelectionSettleMs);
    g_inSelectionChange = true;
    QTreeWidgetItem* item = currentItem();
    const FileTreeItemKind kind = GetItemKind(item);
    setFocus();
    std::shared_ptr<CDevice> device = Device();
    if (device && kind == ITEM_MEDIUM && IsDriveLetter()) {
        CurrentDiskName = item->text(0);
        const int index = CurrentDiskName.isEmpty() ? -1 : FindDiskIndex(CurrentDiskName);
        if (index >= 0) {
            // The order matters: CurrentDir is used for the caption, and the medium must stand in
            // the directory before ReloadBranch lists it.
            CurrentDir = QStringLiteral("\\");
            Disks[index]->ChangeDirectory(CurrentDir);
            ReloadBranch(item);
        }
    } else if (device && (kind == ITEM_DIRECTORY || kind == ITEM_DIRECTORY_FILE)) {
        CurrentDiskName = GetDiskItemName(item);
        const int index = CurrentDiskName.isEmpty() ? -1 : FindDiskIndex(CurrentDiskName);
        if (index >= 0) {
            CurrentDir = GetDirectoryPath(item);
            Disks[index]->ChangeDirectory(CurrentDir);
            ReloadBranch(item);
        }
    }
    // The flag is shared by the whole program. A return added between setting and clearing it
    // would leave selections without effect from then on.
    g_inSelectionChange = false;
}

// Shows an item in the list without rereading the tree. For a medium a child stands in: the first
// one with drive letters, the one named CurrentDir on classic media. If there is none, the list
// stays as it is.
void CFileTreeView::ShowItemInList(QTreeWidgetItem* item) {
    const FileTreeItemKind kind = GetItemKind(item);
    QTreeWidgetItem* shown = nullptr;
    if (kind == ITEM_MEDIUM) {
        for (int i = 0; i < item->childCount() && !shown; ++i) {
            if (IsDriveLetter() || item->child(i)->text(0).compare(CurrentDir, Qt::CaseInsensitive) == 0)
                shown = item->child(i);
        }
    } else if (kind == ITEM_DIRECTORY || kind == ITEM_DIRECTORY_FILE) {
        shown = item;
    }
    if (!shown || !FileList)
        return;
    FileList->ShowDirectory(shown->parent()->text(0), shown->text(0), shown);
    ClickPoint = visualItemRect(shown).center();
}

// ---- Commands ------------------------------------------------------------------------------------

void CFileTreeView::OnRefreshWindow() {
    OnUpdate(nullptr, 0);
}

void CFileTreeView::OnRefreshBranch() {
    QTreeWidgetItem* item = currentItem();
    const FileTreeItemKind kind = GetItemKind(item);
    // The root and an empty selection are passed over, since ReloadBranch needs an item that
    // belongs to a medium.
    if (kind == ITEM_MEDIUM || kind == ITEM_DIRECTORY || kind == ITEM_DIRECTORY_FILE)
        ReloadBranch(item);
}

// With drive letters a selected medium can be formatted only if it is a floppy. A medium whose
// disk is not found stays enabled here, and OnFormat then returns without doing anything.
void CFileTreeView::OnUpdateFormat(CommandState& state) {
    QTreeWidgetItem* item = currentItem();
    if (IsDriveLetter() && GetItemKind(item) == ITEM_MEDIUM) {
        const int index = FindDiskIndex(item->text(0));
        state.Enable(index < 0 || Disks[index]->DriveTypeIndex == DRIVE_FLOPPY);
        return;
    }
    state.Enable(TRUE);
}

void CFileTreeView::OnFormat() {
    // The target is the row last clicked, not the current item. When that point hits no row, the
    // medium's name is empty and nothing happens.
    QTreeWidgetItem* item = itemAt(ClickPoint);
    CurrentDiskName = GetDiskItemName(item);
    const int index = CurrentDiskName.isEmpty() ? -1 : FindDiskIndex(CurrentDiskName);
    if (index < 0 || !Device())
        return;
    CScopeDisk* disk = Disks[index].get();
    if (disk->ScopeDiskType == DISK_NONE)
        return;
    // The old listing no longer holds after a successful format; after a failed one the tree is
    // left alone.
    if (disk->FormatMedia())
        ReloadBranch(item);
}

void CFileTreeView::OnUpdateProperties(CommandState& state) {
    state.Enable(GetItemKind(currentItem()) == ITEM_MEDIUM);
}

void CFileTreeView::OnProperties() {
    CurrentDiskName = GetDiskItemName(currentItem());
    const int index = FindDiskIndex(CurrentDiskName);
    if (index < 0 || !Device())
        return;
    QString status, second, trailing;
    uint64_t freeBytes = 0, totalBytes = 0;
    if (!Disks[index]->GetMediaInfoByName(CurrentDiskName, status, second, freeBytes, totalBytes, trailing))
        return;
    // The three values are filled in together, so a "%" sign in the instrument's text cannot
    // disturb the others.
    QString text = LoadResString(IDS_MEDIA_PROPERTIES)
                       .arg(second, FormatSizeText64(freeBytes), FormatSizeText64(totalBytes));
    // The trailing field of the answer is shown as battery status for this one medium and ignored
    // for the rest.
    if (CurrentDiskName.compare(QLatin1String("Memory Card"), Qt::CaseInsensitive) == 0)
        text += QStringLiteral("\nBattery status: ") + trailing;
    QvMessageBox(text, MB_ICONINFORMATION, CurrentDiskName + QStringLiteral(" properties:"));
}

void CFileTreeView::OnUpdateDeleteDirectory(CommandState& state) {
    // Only a directory can go: on a medium the command would name the drive's root.
    state.Enable(IsDriveLetter() && GetItemKind(currentItem()) == ITEM_DIRECTORY);
}

void CFileTreeView::OnDeleteDirectory() {
    QTreeWidgetItem* item = currentItem();
    // Repeats the condition of OnUpdateDeleteDirectory, and calls Device before DiskOfItem so that
    // the disk found below is a current one.
    if (!IsDriveLetter() || GetItemKind(item) != ITEM_DIRECTORY || !Device())
        return;
    CScopeDisk* disk = DiskOfItem(item);
    if (!disk)
        return;
    // Subdirectories are seen as child items and files as the list's entry count. The count
    // belongs to this directory because the list shows the current item.
    if (item->childCount() > 0 || (FileList && FileList->EntryCount > 0)) {
        QvMessageBox(
            LoadResString(IDS_DIRECTORY_NOT_EMPTY).arg(QLatin1Char(disk->DriveLetter)).arg(CurrentDir));
        return;
    }
    // CurrentDir is the item's own path, set when the item was selected.
    disk->DeleteDirectory(CurrentDir);
    if (QTreeWidgetItem* parent = item->parent()) {
        // The parent is selected silently and the handler is then called once by hand. It rereads
        // the parent, which removes the deleted directory's item; with signals on, the branch
        // would be read twice.
        const QSignalBlocker block(this);
        setCurrentItem(parent);
    }
    OnSelChanged();
}

void CFileTreeView::OnSelectAll() {
    if (!FileList)
        return;
    FileList->setFocus();
    FileList->OnSelectAll();
}

// ---- Mouse, focus, menus ---------------------------------------------------------------------------

QList<MenuEntry> CFileTreeView::ContextMenuEntries(FileTreeItemKind kind) {
    // The entries depend on the kind alone; whether Format or Delete is enabled is decided by the
    // update handlers. An empty list means that no menu opens.
    switch (kind) {
    case ITEM_MEDIUM:
        return {{"&Refresh", ID_FILES_REFRESH_MEDIUM},
                {"&Format ...", ID_FILES_FORMAT},
                {"&Properties", ID_FILES_PROPERTIES}};
    case ITEM_ROOT:
        return {{"&Refresh", ID_FILES_REFRESH_ROOT}};
    case ITEM_DIRECTORY:
    case ITEM_DIRECTORY_FILE:
        return {{"&Refresh", ID_FILES_REFRESH_DIRECTORY},
                {"Select &All", ID_FILES_SELECT_ALL},
                {"&Delete this Directory", ID_FILES_DELETE_DIRECTORY}};
    default:
        return {};
    }
}

void CFileTreeView::mousePressEvent(QMouseEvent* event) {
    // Stored before anything else, because the base class may expand a row during the press, and
    // the expand handler reads this point.
    ClickPoint = event->position().toPoint();
    if (event->button() != Qt::RightButton) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    QTreeWidgetItem* item = itemAt(ClickPoint);
    // The update handlers of the menu's commands judge the current item, so the clicked row is
    // selected before the menu is built. The reload this starts deletes the row's children, not
    // the row.
    if (item && item != currentItem())
        setCurrentItem(item);
    const QList<MenuEntry> entries = ContextMenuEntries(GetItemKind(item));
    if (entries.isEmpty())
        return;
    setFocus();
    QMenu* menu = BuildCommandMenu(QString(), entries, window());
    // popup returns at once while the menu is still open, so the menu has to free itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPosition().toPoint());
}

void CFileTreeView::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
    // The flag is global, and nothing in the tree sets it again. Selecting an item can clear it as
    // well, since OnSelChanged gives the tree the focus.
    g_bDisplayAutoRefresh = FALSE;
}

// ---- PC to instrument ------------------------------------------------------------------------------

void CFileTreeView::OnTransferPcToDso() {
    FileDialogRequest request;
    request.filter = QStringLiteral("DSO Files (*.*)|*.*||");
    request.flags = OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    request.owner = this;
    if (RunFileDialog(request) != IDOK)
        return;
    // If the dialog reports no list of paths, the single chosen path is used, so both cases reach
    // the transfer as a list.
    WritePcFilesToItem(currentItem(),
                       request.chosenPaths.isEmpty() ? QStringList{request.chosenPath} : request.chosenPaths);
}

// Copies PC files into the directory of target, asking before a file is replaced. FALSE means that
// the target or its medium cannot be used and nothing was tried. TRUE does not promise a copy: it
// is also returned when the directory change failed or the user cancelled.
BOOL CFileTreeView::WritePcFilesToItem(QTreeWidgetItem* target, const QStringList& pcPaths,
                                       bool progressWindow) {
    const FileTreeItemKind kind = GetItemKind(target);
    if (kind == ITEM_NONE || kind == ITEM_ROOT)
        return FALSE;
    const QString targetDiskName = GetDiskItemName(target);
    // Held for the whole transfer, so the device cannot go away while files are being written. It
    // also comes before DiskOfItem because Device may delete the disks.
    std::shared_ptr<CDevice> device = Device();
    CScopeDisk* disk = DiskOfItem(target);
    if (!device || !disk || FindDiskIndex(targetDiskName) < 0)
        return FALSE;
    QString mediumText;
    if (IsDriveLetter())
        GetItemPath(target, mediumText);
    else
        mediumText = disk->GetDiskName(disk->ScopeDiskType);

    // The range leaves room for the positions before the first file: two files give 0 to 5, and
    // they are shown at 2 and 3. A drop passes no parent and no window.
    CProgressDialog progress(progressWindow ? this : nullptr,
                             QStringLiteral("Quorvex File transfer progress"), 0, int(pcPaths.size()) + 3, 1,
                             TRUE, progressWindow ? TRUE : FALSE);
    progress.SetText(QStringLiteral("Please wait !"));
    progress.SetPos(1);
    // Unless something is written (the target is then reloaded and shown), the window and the medium
    // go back to the directory the window shows: its delete, create and listing commands work there.
    const QString shownDir = CurrentDir;
    const QString shownDiskName = CurrentDiskName;
    const QString diskDir = disk->CurrentDirectory;
    CurrentDiskName = targetDiskName;
    bool written = false;
    // Runs on every way out, including the early return after a failed directory change. The
    // medium is sent back only if it was really moved, which spares the instrument a command.
    auto restore = qScopeGuard([&] {
        if (written)
            return;
        CurrentDir = shownDir;
        CurrentDiskName = shownDiskName;
        if (disk->CurrentDirectory != diskDir)
            disk->ChangeDirectory(diskDir);
    });
    // A medium has no directory path of its own, so files dropped on it go to its root or to the
    // default directory file.
    if (kind == ITEM_MEDIUM)
        CurrentDir = IsDriveLetter() ? QStringLiteral("\\") : QStringLiteral("VELMAR_1.DIR");
    else
        CurrentDir = GetDirectoryPath(target);
    if (!disk->ChangeDirectory(CurrentDir))
        return TRUE;

    CScopeDevice scope(device.get());
    ReplaceChoice choice = REPLACE_NO;
    int position = 2;
    for (const QString& path : pcPaths) {
        progress.SetPos(position);
        // "Yes to all" stays in choice and ends the questions. "No" skips one file without moving
        // the progress on, and "Cancel" stops the loop, but files already written stay and are
        // shown by the reload below.
        if (choice != REPLACE_YES_TO_ALL) {
            choice = ConfirmReplaceOnScope(*disk, path, CurrentDir);
            if (choice == REPLACE_NO)
                continue;
            if (choice == REPLACE_CANCEL)
                break;
        }
        WaitCursor wait;
        // Only the result 1 counts as written. One such file is enough to keep the new directory
        // and reload the target.
        if (CopyFileToScope(scope, *disk, mediumText, path) == 1)
            written = true;
        ++position;
    }
    // Closed first because ReloadBranch opens a progress dialog of its own.
    progress.DestroyWindow();
    if (written) {
        WaitCursor wait;
        ReloadBranch(target);
    }
    return TRUE;
}

void CFileTreeView::DropFilesOnItem(QTreeWidgetItem* target, const QStringList& pcPaths) {
    // The drop ends the drag, so the answer stored by dragEnterEvent no longer applies.
    DropAccepted = false;
    if (!pcPaths.isEmpty())
        WritePcFilesToItem(target, pcPaths, false);
}

// Sends a classic medium back to the directory its disk object remembers, after a file fetch has
// moved it elsewhere. With drive letters nothing needs doing.
void CFileTreeView::RestoreMediumDirectory(const QString& keyword) {
    if (IsDriveLetter() || !Device())
        return;
    for (const std::unique_ptr<CScopeDisk>& disk : Disks) {
        if (disk->GetDiskKeyword() == keyword)
            disk->ChangeDirectory(disk->CurrentDirectory);
    }
}

// ---- Drops -----------------------------------------------------------------------------------------

void CFileTreeView::dragEnterEvent(QDragEnterEvent* event) {
    // The data is examined once per drag and the answer is kept for the moves. The event is
    // accepted in either case, since Qt sends no move events after a refused enter; dragMoveEvent
    // decides row by row.
    DropAccepted = CFileDataSource::AcceptsDrag(event->mimeData());
    event->accept();
}

void CFileTreeView::dragMoveEvent(QDragMoveEvent* event) {
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (TreeTakesDrop(DropAccepted, item ? GetItemKind(item) : ITEM_NONE, IsDriveLetter(),
                      item && item == currentItem())) {
        // Copy is forced so that the source does not treat the drop as a move and remove its
        // files.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CFileTreeView::dragLeaveEvent(QDragLeaveEvent* event) {
    DropAccepted = false;
    event->accept();
}

void CFileTreeView::dropEvent(QDropEvent* event) {
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    // A drop beside the rows names no directory and is refused. One on the root is turned down
    // later, by WritePcFilesToItem.
    if (!target) {
        DropAccepted = false;
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    DropFilesOnItem(target, CFileDataSource::DroppedPaths(event->mimeData()));
}
