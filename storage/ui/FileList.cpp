// The mass-storage window's file list and the AutoExec action dialog.
#include "storage/ui/FileList.h"

#include "comm/Device.h"
#include "comm/ScopeDevice.h"
#include "framework/AppPaths.h"
#include "framework/Clipboard.h"
#include "framework/Clock.h"
#include "framework/CommandTarget.h"
#include "framework/DragRunner.h"
#include "framework/Profile.h"
#include "framework/Prompter.h"
#include "framework/Shell.h"
#include "framework/StandardIds.h"
#include "framework/WaitCursor.h"
#include "framework/ui/CommandActions.h"
#include "resources/ResourceIds.h"
#include "resources/Strings.h"
#include "shell/BrowseFolderDialog.h"
#include "shell/DisplayFlags.h"
#include "shell/PrivateFolder.h"
#include "shell/ProgressDialog.h"
#include "shell/RemoteFileName.h"
#include "shell/ui/Pictures.h"
#include "shell/ui/SharedDialogs.h"
#include "storage/FileListRules.h"
#include "storage/FileTransfers.h"
#include "storage/ScopeDeviceFiles.h"
#include "storage/ScopeDisk.h"
#include "storage/ui/FileDataSource.h"
#include "storage/ui/FileTreeView.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <numeric>

namespace {

enum : int {
    IDS_NO_FILES = 10930,
    IDS_NOT_INSERTED = 10931,
    IDS_FILES_ON_ROOT = 10932,
    IDS_CANNOT_BE_VIEWED = 10933,
    IDS_MEDIA_NOT_INSERTED = 10934,
    IDS_DELETE_FILES = 10935,
    IDS_DELETE_FILE = 10936,
    IDS_CANNOT_DELETE = 10937,
    IDS_RECALL_PANEL = 10938,
    IDS_RECALL_TRACE = 10939,
    IDS_CANNOT_GUESS = 10940,
    IDS_NOT_COPIED_BACK = 10941,
    IDS_CANNOT_OPEN_FILE = 10942,
    IDS_NEW_DIRECTORY = 10948,
    IDS_FILE_EXCEPTION = 10949,
    IDS_UNSAFE_NAME = 10950,
    IDS_WRITE_BACK_FAILED = 10951,
};

constexpr int kMessageImage = 2;
constexpr int kDiskMenuKey = 10;
// Listed in the order in which AddRow fills the columns: name, size, type, date.
const char* const kColumnTitles[] = {"Name", "Size", "Type", "Date"};

} // namespace

// SortKey holds the sorted column plus one, and its sign flips at each repeated click; adding one
// gives column 0 a sign too. The starting value -1 counts as sorted by name, so a first click on
// Name already reverses the order.
int CFileList::SortKey = -1;
int CFileList::SortDirection = 1;

// ---- AutoExec dialog ---------------------------------------------------------------------------

CAutoExecDialog::CAutoExecDialog(QWidget* parent) : Dialog(parent) {
    setWindowTitle(QStringLiteral("Quorvex"));
    auto* layout = new QVBoxLayout(this);
    auto* texts = IconBesideTexts(this, layout, IDC_ICON, LoadIconResource(IDC_ICON).pixmap(32, 32));
    texts->addWidget(
        new QLabel(QStringLiteral("Select the action you want to take on this AutoExec file :"), this));
    texts->addWidget(WithId(new QLabel(this), IDC_FILE_NAME));
    auto* buttons = new QHBoxLayout;
    // The third value of each entry is the number RunAutoExec tests in Action: 0 views, 1 edits, 2
    // executes.
    ChoiceButtons(this, buttons,
                  {{IDC_VIEW, "View file", 0}, {IDC_EDIT, "Edit file", 1}, {IDC_EXECUTE, "Execute", 2}},
                  &Action);
    auto* cancel = WithId(new QPushButton(QStringLiteral("Cancel"), this), IDC_CANCEL);
    // Cancel has no Action value of its own: it rejects the dialog, so RunAutoExec leaves before
    // it looks at Action.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    layout->addWidget(WithId(
        new QLabel(QStringLiteral("The Execute button is available with version >=8.6 or 8.5+Pmask"), this),
        IDC_NOTE));
}

void CAutoExecDialog::OnInitDialog() {
    GetDlgItem<QLabel>(IDC_FILE_NAME)->setText(FileName);
    // The note explains a disabled Execute button, so exactly one of the two is in effect: button
    // enabled or note visible.
    GetDlgItem<QPushButton>(IDC_EXECUTE)->setEnabled(ExecuteAllowed != FALSE);
    GetDlgItem<QLabel>(IDC_NOTE)->setVisible(ExecuteAllowed == FALSE);
}

// ---- File list -----------------------------------------------------------------------------------

CFileList::CFileList(QWidget* parent) : QTreeWidget(parent) {
    // The sort state is static and so shared by all lists; a new list puts it back to the unsorted
    // start.
    SortKey = -1;
    SortDirection = 1;
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own sorting would compare the cell texts, which puts "1000" before "9". OnColumnClick
    // sorts with typed keys instead.
    setSortingEnabled(false);
    ImageList.CreateFromBitmap(IDB_FILE_IMAGES, 16, 15);
    setIconSize(QSize(16, 15));
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClick(column); });

    for (int id : {int(ID_FILES_DELETE), int(ID_FILE_DELETE), int(ID_EDIT_CUT)})
        MapCommand(id, [this] { OnDelete(); });
    MapUpdate(ID_FILES_DELETE, this, &CFileList::OnUpdateHasSelection);
    for (int id : {int(ID_FILES_SELECT_ALL), int(ID_SELECT_ALL_FILES)})
        MapCommand(id, [this] { OnSelectAll(); });
    MapCommand(ID_FILES_REFRESH_LIST, [this] { OnRefresh(); });
    MapCommand(ID_REFRESH, [this] { OnRefreshWindow(); });
    MapCommand(ID_FILES_CREATE_DIRECTORY, [this] { OnCreateSubDirectory(); });
    MapUpdate(ID_FILES_CREATE_DIRECTORY, this, &CFileList::OnUpdateCreateSubDirectory);
    MapCommand(ID_FILES_VIEW_OPEN, [this] { OnViewOpen(); });
    for (int id : {int(ID_FILES_TO_PC), int(ID_FILES_LIST_TO_PC)})
        MapCommand(id, [this] { OnTransferDsoToPc(); });
    for (int id : {int(ID_FILES_TO_DSO), int(ID_FILES_LIST_TO_DSO)})
        MapCommand(id, [this] {
            // The transfer to the instrument is the tree's work, since its target is a tree item.
            // Without a tree the command does nothing.
            if (Tree)
                Tree->OnTransferPcToDso();
        });
    MapUpdate(ID_FILES_VIEW_OPEN, this, &CFileList::OnUpdateViewOpen);
    for (int id : {int(ID_FILES_COPY), int(ID_EDIT_COPY)}) {
        MapCommand(id, [this] { OnCopy(); });
        MapUpdate(id, this, &CFileList::OnUpdateHasSelection);
    }
    for (int id : {int(ID_FILES_PASTE), int(ID_EDIT_PASTE)}) {
        MapCommand(id, [this] { OnPaste(); });
        MapUpdate(id, this, &CFileList::OnUpdatePaste);
    }

    // Rows leave by drag; PC files come in by drop. No fetched copy outlives the window.
    CFileDropSource::DraggingFromList = false;
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    PrepareTempFolder(AppPaths::DropFolder(), false);
}

CFileList::~CFileList() {
    PrepareTempFolder(AppPaths::DropFolder(), false);
}

void CFileList::SetUpColumns() {
    setColumnCount(4);
    SetColumnTitles(-1);
    headerItem()->setTextAlignment(kColumnSize, Qt::AlignRight | Qt::AlignVCenter);
    setColumnWidth(kColumnName, 120);
    setColumnWidth(kColumnSize, 70);
    setColumnWidth(kColumnType, 120);
    setColumnWidth(kColumnDate, 150);
}

// Rewrites all four titles, so the mark vanishes from the column that had it before. Passing -1
// marks none, and Name stays unmarked even when it is the sorted column. After a first click on
// Size its title reads "Size  v", after a second "Size  ^".
void CFileList::SetColumnTitles(int markedColumn) {
    QStringList titles;
    for (int c = 0; c < 4; ++c) {
        QString title = QString::fromLatin1(kColumnTitles[c]);
        if (c == markedColumn && c >= kColumnSize)
            title += SortDirection == 1 ? QStringLiteral("  v") : QStringLiteral("  ^");
        titles << title;
    }
    setHeaderLabels(titles);
}

// Without a tree the answer is false, so callers then follow the classic rules.
bool CFileList::IsDriveLetter() const {
    return Tree && Tree->IsDriveLetter();
}

void CFileList::ClearRows() {
    clear();
    // The tree item may be about to go with the rows: nothing may reach it through the list.
    TreeItem = nullptr;
    // A count of zero also makes SelectedNames return nothing, which disables the commands that
    // need a selection.
    EntryCount = 0;
    viewport()->update();
}

// The icon's number is kept in the row's data beside the icon, because a QIcon does not tell which
// picture it was made from. The list owns the row once it is added and deletes it in clear().
void CFileList::AddRow(const QString& name, int icon, const QString& size, const QString& type,
                       const QString& date) {
    auto* row = new QTreeWidgetItem(QStringList{name, size, type, date});
    row->setIcon(kColumnName, ImageList.Icon(icon));
    row->setData(kColumnName, kRowImageRole, icon);
    row->setData(kColumnName, kRowIndexRole, 0);
    row->setTextAlignment(kColumnSize, Qt::AlignRight | Qt::AlignVCenter);
    addTopLevelItem(row);
}

void CFileList::AddMessageRows(const QStringList& lines) {
    for (const QString& line : lines)
        AddRow(line, kMessageImage, QString(), QString(), QString());
}

// Fills the list for one directory, or with message rows when there is nothing to show. A classic
// instrument needs both a medium and a directory to list files. Drive-letter instruments go
// straight to reading, since an empty directory text is no obstacle there.
void CFileList::ShowDirectory(const QString& mediumText, const QString& directory,
                              QTreeWidgetItem* treeItem) {
    clear();
    SetColumnTitles(-1);
    const bool classic = !IsDriveLetter();
    if (classic && (mediumText.isEmpty() || directory.isEmpty())) {
        AddMessageRows({LoadResString(IDS_NO_FILES),
                        directory.isEmpty() && Tree ? Tree->CurrentDiskName : directory,
                        LoadResString(IDS_NOT_INSERTED), QString(), LoadResString(IDS_FILES_ON_ROOT),
                        LoadResString(IDS_CANNOT_BE_VIEWED)});
        return;
    }
    EntryCount = 0;
    if (treeItem && Disk) {
        // ReadDirectory leaves its result in Disk->Files, which the loop below walks. TreeItem and
        // DiskType change only when a read was made, so both belong to the last directory asked
        // for.
        Disk->ReadDirectory(directory, nullptr, LISTING_FILES, 3.0f);
        DiskType = Disk->DiskTypeFromName(mediumText);
        TreeItem = treeItem;
        EntryCount = static_cast<int>(Disk->Files.size());
    }
    // A missing disk, a missing tree item and a listing without files all arrive here.
    if (EntryCount == 0) {
        if (classic)
            AddMessageRows({LoadResString(IDS_NO_FILES), mediumText, LoadResString(IDS_NOT_INSERTED)});
        else
            AddMessageRows({LoadResString(IDS_NO_FILES), LoadResString(IDS_MEDIA_NOT_INSERTED)});
        return;
    }
    const int family = classic ? FAMILY_CLASSIC : FAMILY_KIVO;
    const QChar separator = LocaleThousandsSeparator();
    // Painting is held back while the rows go in, so a long directory is drawn once and not row by
    // row.
    setUpdatesEnabled(false);
    for (const ScopeFileEntry& entry : Disk->Files) {
        FileType type = FileTypeOf(family, entry.Extension);
        // Some types have no fixed text of their own; for those the type name is looked up by the
        // whole file name, not by the extension alone.
        if (type.askShell)
            type.text = FileTypeNames::Instance().TypeName(entry.Name);
        AddRow(entry.Name, type.icon, EntrySizeText(entry, family, separator), type.text, entry.DateText);
    }
    setUpdatesEnabled(true);
    if (classic)
        PressDiskMenuKeys();
}

void CFileList::PressDiskMenuKeys() {
    // The instrument's own disk-utility menu follows the explorer when it is showing.
    QString menu;
    if (!Disk || DiskType < DISK_CARD || DiskType > DISK_VIRTUAL || !Disk->GetMenuText(menu))
        return;
    // The keyword must stand at position 1 to 15 of the menu text. That rejects -1 for not found,
    // a match at the very start and any match further along, so keys are pressed only when the
    // heading sits where it is expected.
    const qsizetype at = menu.indexOf(CScopeDisk::KeywordOfType(DiskType) + QStringLiteral(" UTIL"));
    if (at < 1 || at > 15)
        return;
    Disk->PressFrontPanelKey(kDiskMenuKey);
    QvSleep(50);
    // The medium's type number doubles as the number of the key that selects it, which is why
    // DiskType was checked against its range above. The 50 ms pause separates the two key presses.
    Disk->PressFrontPanelKey(DiskType);
}

// ---- Sorting -------------------------------------------------------------------------------------

void CFileList::OnColumnClick(int column) {
    const int rows = topLevelItemCount();
    for (int i = 0; i < rows; ++i)
        topLevelItem(i)->setData(kColumnName, kRowIndexRole, i);
    // Clicking Date, column 3, gives SortKey 4 and direction 1. Clicking it again gives -4 and -1,
    // and a third click returns to 4 and 1. Another column starts over with direction 1.
    if (column + 1 == std::abs(SortKey)) {
        SortKey = -SortKey;
        SortDirection = -SortDirection;
    } else {
        SortKey = column + 1;
        SortDirection = 1;
    }
    SetColumnTitles(column);
    // Each row's key is made once, not at every comparison.
    std::vector<SortKeyOfRow> keys;
    keys.reserve(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i)
        keys.push_back(MakeSortKey(topLevelItem(i)->text(column), column));
    std::vector<int> order(static_cast<size_t>(rows));
    std::iota(order.begin(), order.end(), 0);
    // Row numbers are sorted instead of rows, so the keys stay in place and can be looked up by
    // number. The sort is stable: rows with equal keys keep their present order, so sorting by
    // Name and then by Type leaves the names ordered within each type.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return CompareSortKeys(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)], column) < 0;
    });
    QList<QTreeWidgetItem*> sorted;
    sorted.reserve(rows);
    for (int index : order)
        sorted << topLevelItem(index);
    setUpdatesEnabled(false);
    // Taking a row out hands it back without deleting it, whereas clear() would destroy the items
    // that sorted still points to. Sorted was filled beforehand because row numbers change as soon
    // as rows leave.
    while (topLevelItemCount() > 0)
        takeTopLevelItem(topLevelItemCount() - 1);
    addTopLevelItems(sorted);
    setUpdatesEnabled(true);
}

// Fills just the one field that CompareSortKeys reads for the same column; the others keep their
// defaults. Keys made for different columns must not be compared. Names and types are put in upper
// case so that case does not affect their order.
CFileList::SortKeyOfRow CFileList::MakeSortKey(const QString& text, int column) {
    SortKeyOfRow key;
    if (column == kColumnSize)
        key.size = ParseSizeText(text);
    else if (column == kColumnDate)
        key.bytes = DateSortKey(text);
    else
        key.text = text.toUpper();
    return key;
}

int CFileList::CompareSortKeys(const SortKeyOfRow& a, const SortKeyOfRow& b, int column) {
    int c = 0;
    if (column == kColumnSize)
        c = a.size < b.size ? 1 : a.size > b.size ? -1 : 0; // the largest file first
    else if (column == kColumnDate)
        c = a.bytes.compare(b.bytes);
    else
        c = a.text.compare(b.text);
    // Reduces the result to 1, 0 or -1 and applies the direction. With direction 1 and sizes 10
    // and 2000, c is 1, so the smaller file goes after the larger; direction -1 turns that round.
    // Equal keys stay 0 either way, as the stable sort needs.
    return c > 0 ? SortDirection : c < 0 ? -SortDirection : 0;
}

// Gives the order a header click would use for two rows as they stand now. A row number outside
// the list yields no item and counts as equal.
int CFileList::CompareItems(int row1, int row2, int column) const {
    const QTreeWidgetItem* a = topLevelItem(row1);
    const QTreeWidgetItem* b = topLevelItem(row2);
    if (!a || !b)
        return 0;
    return CompareSortKeys(MakeSortKey(a->text(column), column), MakeSortKey(b->text(column), column),
                           column);
}

// ---- Selection -----------------------------------------------------------------------------------

QStringList CFileList::SelectedNames() const {
    QStringList names;
    if (EntryCount == 0)
        return names; // message rows name no file
    // Names come in the order of the rows on screen, not in the order they were clicked, so
    // FirstSelectedName gives the topmost selected row.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->isSelected())
            names << topLevelItem(i)->text(kColumnName);
    }
    return names;
}

QString CFileList::FirstSelectedName() const {
    const QStringList names = SelectedNames();
    return names.isEmpty() ? QString() : names.first();
}

void CFileList::OnSelectAll() {
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setSelected(true);
}

void CFileList::OnUpdateHasSelection(CommandState& state) {
    state.Enable(!SelectedNames().isEmpty());
}

void CFileList::OnRefresh() {
    if (Tree)
        Tree->OnSelChanged();
}

void CFileList::OnRefreshWindow() {
    if (Tree)
        Tree->OnUpdate(nullptr, 0);
}

// Collects the selected files into DataSource for a copy, a drag, a view or a transfer. The offer
// is emptied first and filled in steps, so it may be used only after TRUE. TreeItem moves to the
// tree's current item along the way, even when a later check fails.
BOOL CFileList::FillDataSource() {
    DataSource = FileOffer();
    if (SelectedNames().isEmpty() || !Tree)
        return FALSE;
    TreeItem = Tree->currentItem();
    // Classic files live in a directory file; on drive-letter instruments any medium or directory.
    const FileTreeItemKind kind = Tree->GetItemKind(TreeItem);
    // The conditional operator binds last here: each side of the colon is a whole refusal test,
    // one per family of instruments.
    if (IsDriveLetter() ? kind != ITEM_MEDIUM && kind != ITEM_DIRECTORY : kind != ITEM_DIRECTORY_FILE)
        return FALSE;
    if (!Tree->GetItemPath(TreeItem, DataSource.Path))
        return FALSE;
    DataSource.Device = Tree->Device();
    DataSource.DriveLetters = IsDriveLetter();
    if (!DataSource.DriveLetters)
        DataSource.Directory = Tree->GetDirectoryPath(TreeItem);
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = topLevelItem(i);
        if (!row->isSelected())
            continue;
        DataSource.FileNames << row->text(kColumnName);
        // The total is added up from the Size cells as displayed, so ParseSizeText has to
        // understand what EntrySizeText wrote.
        DataSource.TotalBytes += ParseSizeText(row->text(kColumnSize));
    }
    return TRUE;
}

CFileDataSource* CFileList::MakeDataSource(bool clipboardCopy) {
    // The source gets its own copy of DataSource, so a later selection in this list does not alter
    // what was copied or dragged.
    auto* source = new CFileDataSource(DataSource, clipboardCopy);
    source->Owner = this;
    if (!DataSource.DriveLetters) {
        // Reading the files switched the medium to their directory file; this window goes on working
        // in the directory it shows.
        const QString keyword = DataSource.Path;
        // The callback holds the tree and the keyword rather than this list, because a copied
        // source on the clipboard can still be asked for data after the list is gone.
        source->AfterFetch = [tree = Tree, keyword] {
            if (tree)
                tree->RestoreMediumDirectory(keyword);
        };
    }
    return source;
}

void CFileList::OnCopy() {
    if (!FillDataSource())
        return;
    Clipboard::Instance().SetMimeData(MakeDataSource(true));
}

void CFileList::OnUpdatePaste(CommandState& state) {
    // Looks only at what the clipboard offers. Asking for the data itself could start a fetch from
    // the instrument each time the menu state is refreshed.
    state.Enable(Clipboard::Instance().OffersFileUrls());
}

void CFileList::OnPaste() {
    // Files this window copied are fetched from the instrument here, then written like dropped ones.
    DropFiles(CFileDataSource::DroppedPaths(Clipboard::Instance().MimeData()));
}

void CFileList::DropFiles(const QStringList& pcPaths) {
    if (!Tree)
        return;
    // Paste and drop both end here, and the target is the tree's current item, whatever row lies
    // under the pointer.
    TreeItem = Tree->currentItem();
    Tree->DropFilesOnItem(TreeItem, pcPaths);
}

void CFileList::startDrag(Qt::DropActions) {
    // Qt calls this when a drag starts from a row. The actions it proposes are ignored, since
    // OnBeginDrag names its own.
    OnBeginDrag();
}

void CFileList::OnBeginDrag() {
    if (!FillDataSource())
        return;
    // A guarded pointer, because the source may already be destroyed when the drag returns;
    // DragEnded is then skipped.
    QPointer<CFileDataSource> source = MakeDataSource(false);
    source->SetDragging(true);
    // Both shared drag values are set before the drag runs, so a request during it does not see
    // the outcome of an earlier drag. The flag is cleared only after DragEnded has recorded how
    // the drag finished.
    CFileDropSource::DraggingFromList = true;
    CFileDropSource::Program().LastDragState = DragState::Moving;
    // Move is what the list offers; copy too, because the window's own tree takes drops as copies.
    const Qt::DropAction done =
        DragRunner::Instance().Run(this, source.data(), Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    if (source)
        source->DragEnded(done);
    CFileDropSource::DraggingFromList = false;
}

void CFileList::dragEnterEvent(QDragEnterEvent* event) {
    // The event is accepted even when the data is unsuitable, since Qt sends no move events to a
    // widget that refuses the entry. The verdict is kept in DropAccepted and applied in
    // dragMoveEvent.
    DropAccepted = CFileDataSource::AcceptsDrag(event->mimeData());
    event->accept();
}

void CFileList::dragMoveEvent(QDragMoveEvent* event) {
    // Without a tree or a shown item the kind is ITEM_NONE, so ListTakesDrop still gets a defined
    // value.
    const FileTreeItemKind shown = Tree && TreeItem ? Tree->GetItemKind(TreeItem) : ITEM_NONE;
    if (ListTakesDrop(DropAccepted, shown, IsDriveLetter())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CFileList::dragLeaveEvent(QDragLeaveEvent* event) {
    DropAccepted = false;
    event->accept();
}

void CFileList::dropEvent(QDropEvent* event) {
    DropAccepted = false;
    // The drop is reported as a copy even if the other program proposed a move, so that program
    // has no cause to remove its originals.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    DropFiles(CFileDataSource::DroppedPaths(event->mimeData()));
}

// ---- Delete, create --------------------------------------------------------------------------------

void CFileList::OnDelete() {
    const QStringList names = SelectedNames();
    if (names.isEmpty() || !Tree)
        return;
    // On a classic medium the rows are directory files, not files, and this command leaves those
    // alone.
    if (!IsDriveLetter() && Tree->GetItemKind(Tree->currentItem()) == ITEM_MEDIUM)
        return;
    TreeItem = Tree->currentItem();
    std::shared_ptr<CDevice> device = Tree->Device();
    if (!device || !Disk)
        return;
    // One question covers the whole selection. Any answer but Yes, No and Cancel alike, deletes
    // nothing.
    if (names.size() > 1) {
        if (QvMessageBox(LoadResString(IDS_DELETE_FILES).arg(names.size()),
                         MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
            return;
    } else if (QvMessageBox(LoadResString(IDS_DELETE_FILE) + QLatin1Char(' ') + names.first() +
                                QStringLiteral(" ?"),
                            MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) {
        return;
    }
    bool failed = false;
    {
        // The inner block ends the wait cursor and releases the device scope before a message
        // appears or the directory is read again. A failed file does not stop the loop: the
        // remaining names are still tried, and one message covers all failures.
        WaitCursor wait;
        CScopeDevice scope(device.get());
        for (const QString& name : names)
            failed |= RemoveFile(scope, Disk, name) != 0;
    }
    if (failed)
        QvMessageBox(LoadResString(IDS_CANNOT_DELETE));
    QTreeWidgetItem* selected = Tree->currentItem();
    // ShowDirectory wants the medium's name. For a classic directory file that is its parent in
    // the tree. On drive-letter instruments an item directly below a top-level one is itself the
    // medium, so its own text is used.
    QTreeWidgetItem* parent = selected ? selected->parent() : nullptr;
    QString medium = parent ? parent->text(0) : QString();
    if (IsDriveLetter() && parent && !parent->parent())
        medium = selected->text(0);
    ShowDirectory(medium, Tree->CurrentDir, TreeItem);
}

void CFileList::OnUpdateCreateSubDirectory(CommandState& state) {
    QTreeWidgetItem* selected = Tree ? Tree->currentItem() : nullptr;
    // A top-level tree item has no parent and cannot take a new directory; classic instruments
    // have no subdirectories to create here.
    state.Enable(IsDriveLetter() && selected && selected->parent());
}

void CFileList::OnCreateSubDirectory() {
    if (!IsDriveLetter() || !Tree || !Disk || !Tree->Device())
        return;
    CTextRequesterDialog requester(this);
    requester.m_nLimit = 254;
    requester.m_dwSelection = 0;
    requester.m_strPrompt =
        LoadResString(IDS_NEW_DIRECTORY).arg(QLatin1Char(Disk->DriveLetter)).arg(Tree->CurrentDir);
    if (requester.DoModal() != IDOK)
        return;
    Disk->CreateDirectory(Tree->CurrentDir, requester.m_strAnswer);
    Tree->OnSelChanged();
}

// ---- View/Open -----------------------------------------------------------------------------------

void CFileList::OnUpdateViewOpen(CommandState& state) {
    const QStringList names = SelectedNames();
    state.Enable(names.size() == 1);
    if (names.size() == 1) {
        // The caption is replaced only when there is a text for this name; otherwise the menu
        // entry keeps the one it has.
        if (const QString text = ViewOpenMenuText(names.first()); !text.isEmpty())
            state.SetText(text);
    }
}

void CFileList::OnViewOpen() {
    // Sorts the file into one of several cases, each of which returns: a directory file, a panel
    // recall, a trace recall, a trace file that is left alone. What remains is fetched and shown
    // by ViewOpenFetch. The order matters, because the later tests assume the earlier cases are
    // gone.
    const QString name = FirstSelectedName();
    if (name.isEmpty() || !Tree || !Disk || !Tree->Device())
        return;
    const QString extension = ViewOpenExtension(name);
    const bool classic = !IsDriveLetter();
    QTreeWidgetItem* selected = Tree->currentItem();
    if (classic && Tree->GetItemKind(selected) == ITEM_MEDIUM) {
        // A directory file listed on the medium: open it as the tree would.
        for (int i = 0; i < selected->childCount(); ++i) {
            QTreeWidgetItem* child = selected->child(i);
            if (child->text(0).compare(name, Qt::CaseInsensitive) == 0) {
                {
                    // Changing the current item would otherwise announce a new selection as well.
                    // With the tree's signals blocked, the ShowDirectory call below is the only
                    // response to the change.
                    const QSignalBlocker block(Tree);
                    Tree->setCurrentItem(child);
                }
                ShowDirectory(selected->text(0), name, child);
                break;
            }
        }
        return;
    }
    if (classic && extension.compare(QLatin1String("PNL"), Qt::CaseInsensitive) == 0) {
        if (QvMessageBox(LoadResString(IDS_RECALL_PANEL) + name, MB_YESNO | MB_ICONQUESTION,
                         QStringLiteral("Quorvex")) == IDYES)
            Disk->RecallPanel(name);
        return;
    }
    // A setup file on a drive-letter instrument passes over the trace and extension tests and goes
    // straight to the fetch.
    const bool setup = !classic && extension.compare(QLatin1String("YSS"), Qt::CaseInsensitive) == 0;
    // A classic extension that starts with a digit, such as "001", marks a trace to recall into a
    // memory.
    if (!setup && classic && !extension.isEmpty() && extension.front() >= QLatin1Char('0') &&
        extension.front() <= QLatin1Char('9')) {
        CRecallDialog recall(this);
        recall.m_strText = LoadResString(IDS_RECALL_TRACE).arg(name);
        recall.m_nMemory = 0;
        recall.m_nTrace = 0;
        // The choice is counted from zero: 0 to 3 become M1 to M4. Any other value ends the
        // command before something is sent.
        if (recall.DoModal() != IDOK || recall.m_nMemory < 0 || recall.m_nMemory > 3)
            return;
        const QString memory = QStringLiteral("M%1").arg(recall.m_nMemory + 1);
        Disk->RecallFile(name, memory);
        // Trace 1 with memory 2 gives "TB:DEF EQN,'ZOOMONLY(M3)';trace on". A trace number outside
        // 0 to 3 recalls the memory without displaying it on a trace.
        if (recall.m_nTrace >= 0 && recall.m_nTrace <= 3)
            Disk->SendCommand(QStringLiteral("T%1:DEF EQN,'ZOOMONLY(%2)';trace on")
                                  .arg(QString(QLatin1Char(char('A' + recall.m_nTrace))), memory));
        return;
    }
    if (!setup && !classic && extension.compare(QLatin1String("TRC"), Qt::CaseInsensitive) == 0)
        return;
    if (!setup && extension.size() != 3) {
        QvMessageBox(LoadResString(IDS_CANNOT_GUESS));
        return;
    }
    ViewOpenFetch(name, extension);
}

void CFileList::ViewOpenFetch(const QString& name, const QString& extension) {
    std::shared_ptr<CDevice> device = Tree->Device();
    if (!device)
        return;
    // Declared outside the block so that the contents survive it: the wait cursor and the device
    // scope are gone by the time OpenOnPc shows its messages.
    QByteArray bytes;
    {
        WaitCursor wait;
        if (!FillDataSource())
            return;
        const bool classic = !IsDriveLetter();
        CScopeDevice scope(device.get());
        // A classic file is addressed by its directory's path and its bare name. A drive-letter
        // file goes under "HDD" with path and name joined as they are, so DataSource.Path has to
        // end with its separator.
        const QString keyword = classic ? DataSource.Path : QStringLiteral("HDD");
        const QString remote = classic ? name : DataSource.Path + name;
        if (!GetFile(scope, bytes, keyword, remote))
            return;
        // Classic TPL and DSO files are handled from memory in the program's own editor, so no PC
        // file is written for them.
        if (classic && extension.compare(QLatin1String("TPL"), Qt::CaseInsensitive) == 0) {
            QvMessageBox(LoadResString(IDS_NOT_COPIED_BACK), MB_ICONEXCLAMATION);
            ShowInEditor(name, DataSource.Path, bytes, true, nullptr);
            return;
        }
        if (classic && extension.compare(QLatin1String("DSO"), Qt::CaseInsensitive) == 0) {
            RunAutoExec(name, DataSource.Path, bytes);
            return;
        }
    }
    OpenOnPc(name, extension, bytes);
}

void CFileList::OpenOnPc(const QString& name, const QString& extension, const QByteArray& bytes) {
    // Only a plain name may become a PC file name: anything else could place it outside the folder.
    if (!IsSafeRemoteFileName(name)) {
        QvMessageBox(LoadResString(IDS_UNSAFE_NAME).arg(name), MB_ICONEXCLAMATION);
        return;
    }
    const QString folder = AppPaths::ViewFolder();
    const QString path = folder + QLatin1Char('/') + name;
    QString problem;
    bool opened = false;
    // Nothing is written when the folder could not be made. In that case opened is still false, so
    // the user gets the message that the file cannot be opened; the reason in problem is shown
    // only when the file was opened and writing to it failed.
    if (!MakePrivateFolder(folder, &problem) || !WritePrivateFile(path, bytes, &opened, &problem)) {
        if (!opened)
            QvMessageBox(LoadResString(IDS_CANNOT_OPEN_FILE).arg(path), MB_ICONEXCLAMATION);
        else
            QvMessageBox(LoadResString(IDS_FILE_EXCEPTION).arg(problem, path), MB_ICONEXCLAMATION);
        return;
    }
    QvMessageBox(LoadResString(IDS_NOT_COPIED_BACK), MB_ICONEXCLAMATION);
    const bool setup = IsDriveLetter() && extension.compare(QLatin1String("YSS"), Qt::CaseInsensitive) == 0;
    // A setup file is opened explicitly as text; for any other file the PC chooses the program by
    // the file's type.
    const BOOL ok = setup ? Shell::Instance().EditText(path) : Shell::Instance().Open(path);
    if (!ok)
        QvMessageBox(LoadResString(IDS_CANNOT_GUESS));
}

void CFileList::RunAutoExec(const QString& name, const QString& path, const QByteArray& bytes) {
    std::shared_ptr<CDevice> device = Tree->Device();
    if (!device)
        return;
    CAutoExecDialog dialog(this);
    // The same value enables the button and is checked again below before anything is recalled.
    dialog.ExecuteAllowed = ExecuteAllowed(*device);
    dialog.FileName = name;
    if (dialog.DoModal() != IDOK)
        return;
    const int version = device->FirmwareVersionNumber;
    if (dialog.Action == 2) {
        if (!dialog.ExecuteAllowed)
            return;
        // The version is one number with two digits for each lower part: 8.6.0 is 80600 and takes
        // the plain recall, while 80500 takes the mask route. A number below 1 is treated like a
        // new version.
        if (version >= 80600 || version < 1) {
            Disk->RecallFile(name, QString());
        } else {
            // 8.5.0 runs a mask file from the pass/fail memory instead.
            Disk->RecallFile(name, QStringLiteral("PM1"));
            Disk->SendCommand(QStringLiteral("C1:MASK"));
        }
        for (int i = 0; i < 5; ++i)
            Disk->PressFrontPanelKey(kDiskMenuKey);
        return;
    }
    // Leaves when the dialog closed with OK but no known action was chosen.
    if (dialog.Action != 0 && dialog.Action != 1)
        return;
    QByteArray edited;
    const bool edit = dialog.Action == 1;
    ShowInEditor(name, path, bytes, !edit, edit ? &edited : nullptr);
    // Edited stays null unless the editor was left with OK, so a cancelled edit sends nothing
    // back. For viewing no buffer is passed at all.
    if (!edit || edited.isNull())
        return;
    // The terminating zero that Qt keeps behind a byte array is not part of its size, so the zero
    // to be sent is appended explicitly.
    edited.append('\0');
    CScopeDevice scope(device.get());
    if (!SendFile(scope, edited, path, name))
        QvMessageBox(LoadResString(IDS_WRITE_BACK_FAILED).arg(name), MB_ICONEXCLAMATION);
}

void CFileList::ShowInEditor(const QString& name, const QString& path, QByteArray bytes, bool readOnly,
                             QByteArray* edited) {
    // The array is passed by value, so changing the line ends touches this copy and not the
    // caller's bytes.
    NormalizeLineEnds(bytes);
    CTextEditorDialog editor(this);
    editor.m_bReadOnly = readOnly ? TRUE : FALSE;
    editor.m_strCaption = name + QStringLiteral(" on DSO's ") + path;
    // Latin-1 both ways: every byte the instrument sent comes back as it was.
    editor.m_strText = QString::fromLatin1(bytes);
    if (editor.DoModal() == IDOK && edited)
        *edited = editor.m_strText.toLatin1();
}

// ---- Mouse, focus ----------------------------------------------------------------------------------

void CFileList::mouseDoubleClickEvent(QMouseEvent* event) {
    // Opens the topmost selected row, which need not be the one under the pointer when several are
    // selected.
    OnViewOpen();
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CFileList::contextMenuEvent(QContextMenuEvent* event) {
    ClickPoint = event->pos();
    // On a classic medium a right click opens the directory file instead of a menu, since copying
    // and deleting both refuse to work on that level.
    if (Tree && !IsDriveLetter() && Tree->GetItemKind(Tree->currentItem()) == ITEM_MEDIUM) {
        OnViewOpen();
        return;
    }
    static const QList<MenuEntry> kEntries = {
        {"&Copy", ID_FILES_COPY},
        {"&Paste", ID_FILES_PASTE},
        {"&Delete", ID_FILES_DELETE},
        {"&View/Open", ID_FILES_VIEW_OPEN},
        {"Transfer files from DS&O to PC...", ID_FILES_LIST_TO_PC},
        {"Transfer files from &PC to DSO...", ID_FILES_LIST_TO_DSO},
        {"&Refresh", ID_FILES_REFRESH_LIST},
        {"Select &All", ID_FILES_SELECT_ALL},
        {"Create a SubDirector&y", ID_FILES_CREATE_DIRECTORY},
    };
    setFocus();
    QMenu* menu = BuildCommandMenu(QStringLiteral("FilesExplorer"), kEntries, window());
    // popup() returns at once while the menu is still open, so the menu has to delete itself when
    // it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void CFileList::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
    g_bDisplayAutoRefresh = FALSE;
}

// ---- Instrument to PC ------------------------------------------------------------------------------

void CFileList::OnTransferDsoToPc() {
    // Checked before the folder browser opens, so nobody picks a folder for an empty transfer.
    if (SelectedNames().isEmpty()) {
        QvMessageBox(QStringLiteral("You should first select the DSO file(s) to be transfered !"),
                     MB_ICONEXCLAMATION);
        return;
    }
    // The folder chosen last, remembered across runs, is where the browser opens.
    CBrowseFolderDialog browser(
        Profile::GetString(QStringLiteral("MassStorage"), QStringLiteral("DropPath")));
    if (browser.DoModal() != IDOK)
        return;
    QString folder = browser.GetFolderPath();
    // "/home/data" becomes "/home/data/", both for the transfer and for the remembered setting,
    // while a root folder "/" is left as it is.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    Profile::WriteString(QStringLiteral("MassStorage"), QStringLiteral("DropPath"), folder);
    if (Tree)
        TreeItem = Tree->currentItem();
    // The offer is filled after the browser closes, because events run while it is open and the
    // selection or the tree item may have changed.
    if (!FillDataSource())
        return;
    std::shared_ptr<CDevice> device = Tree ? Tree->Device() : nullptr;
    if (!device)
        return;
    // For 5 files the range ends at 8. Position 1 is set before the transfer, and later positions
    // come from the callback, which refers to this local dialog and must not be kept beyond the
    // call.
    CProgressDialog progress(this, QStringLiteral("Quorvex File transfer progress"), 0,
                             int(DataSource.FileNames.size()) + 3, 1, TRUE, TRUE);
    progress.SetText(QStringLiteral("Please wait !"));
    progress.SetPos(1);
    CScopeDevice scope(device.get());
    TransferFilesToPc(scope, IsDriveLetter(), DataSource.Path, DataSource.FileNames, folder,
                      [&progress](int position) { progress.SetPos(position); });
    progress.DestroyWindow();
}
