// The panel list window's report list, its toolbar and its menu.
#include "waveform/ui/PanelListView.h"

#include "comm/Device.h"
#include "framework/CommandTarget.h"
#include "framework/Profile.h"
#include "framework/Prompter.h"
#include "framework/WaitCursor.h"
#include "framework/ui/CommandActions.h"
#include "resources/ResourceIds.h"
#include "shell/DisplayFlags.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/CommandToolBar.h"
#include "shell/ui/ListColumnWidths.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/MainMenu.h"
#include "waveform/PanelListActions.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QToolBar>

namespace {
// Constructor and SaveColumnWidths both use this section, so the widths saved are the ones found
// when the list is next built.
const QString kColumnSection = QStringLiteral("PanelListView");
constexpr int kColumnCount = 3;
// The list's images in bitmap 193: one per panel kind, from this one on.
constexpr int kFirstPanelImage = 17;
// Lies inside the range counted from kFirstPanelImage: a panel of kind 1 on another family gets 17
// + 1 = 18 as well.
constexpr int kQuillonImage = 18;

// Asked anew at each use and not kept, so the list follows a change of the active device.
CDevice* ActiveDevice() {
    return theApp.GetActiveDevice();
}
} // namespace

// Sets up the columns, signals and commands but reads no files; the rows come with RebuildList.
// Qt's own sorting is left off: m_rows is sorted instead, so that an item's position is also its
// index in m_rows, which the handlers rely on.
CPanelListView::CPanelListView(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setUniformRowHeights(true);
    // Labels change only through Rename Panel.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    CListColumnWidths(this, kColumnSection)
        .InsertColumns(kColumnCount,
                       {PanelColumnTitle(PANEL_COLUMN_NAME), PanelColumnTitle(PANEL_COLUMN_DATE),
                        PanelColumnTitle(PANEL_COLUMN_VERSION)},
                       {100, 70, 100});
    // Clicks on the header drive the sort. Qt's indicator stays hidden because the sort state is
    // shown in the header text, which FillRows takes from m_sort.
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(false);
    m_images.CreateFromBitmap(IDB_TREE_IMAGES, 16, 15);
    setIconSize(QSize(16, 15));

    connect(header(), &QHeaderView::sectionClicked, this, &CPanelListView::OnColumnClick);
    // itemChanged is emitted for changes made by code as well as by the user, so code that alters
    // items here sets m_filling around it.
    connect(this, &QTreeWidget::itemChanged, this, &CPanelListView::OnItemChanged);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnCurrentItemChanged(current); });

    // Only sending and editing have an update handler that enables or disables them by the
    // selection; the others reach their handler without one.
    MapCommand(ID_GET_PANEL, this, &CPanelListView::OnGetPanel);
    MapCommand(ID_SEND_PANEL, this, &CPanelListView::OnSendPanel);
    MapUpdate(ID_SEND_PANEL, this, &CPanelListView::OnUpdateSendPanel);
    MapCommand(ID_REFRESH, this, &CPanelListView::OnRefresh);
    MapCommand(ID_DELETE_PANEL, this, &CPanelListView::OnDeletePanel);
    MapCommand(ID_RENAME_PANEL, this, &CPanelListView::OnRenamePanel);
    MapCommand(ID_EDIT_PANEL, this, &CPanelListView::OnEditPanel);
    MapUpdate(ID_EDIT_PANEL, this, &CPanelListView::OnUpdateEditPanel);
    MapCommand(ID_EXPLORE, this, &CPanelListView::OnExplore);
}

CPanelListView::~CPanelListView() {
    // The toolbar is created for the main window and would outlive this view if it were not
    // deleted here. Deleting null is harmless when none was made.
    delete m_wndToolBar;
}

// Serves both the menu bar and the context menu, so an entry changed here changes in both.
MenuEntry CPanelListView::PanelPopup() {
    return {"&Panel",
            {{"&Get Panel from Scope", ID_GET_PANEL},
             {"&Send Panel to Scope", ID_SEND_PANEL},
             {},
             {"&Refresh Panel List", ID_REFRESH},
             {},
             {"&Delete Panel", ID_DELETE_PANEL},
             {"Re&name Panel", ID_RENAME_PANEL},
             {"&Edit Panel", ID_EDIT_PANEL},
             {},
             {"E&xplore", ID_EXPLORE}}};
}

void CPanelListView::RegisterMenu() {
    Menus::Register(IDR_PANEL_LIST, {MainMenu::FilePopup(), MainMenu::ScopePopup(), PanelPopup(),
                                     MainMenu::ToolsPopup(), MainMenu::WindowPopup(), MainMenu::HelpPopup()});
}

void CPanelListView::OnInitialUpdate() {
    CreateToolBar();
    View::OnInitialUpdate();
}

// The sender and the hint are ignored: any update reads the folder again.
void CPanelListView::OnUpdate(View*, long) {
    RebuildList();
}

void CPanelListView::CreateToolBar() {
    auto* main = dynamic_cast<CMainFrame*>(theApp.GetMainWnd());
    // Does nothing without a main frame to dock in, and a second call keeps the toolbar that
    // exists.
    if (!main || m_wndToolBar)
        return;
    m_wndToolBar =
        MakeCommandToolBar(QStringLiteral("Panel List"), IDR_PANEL_LIST, {ID_GET_PANEL, ID_SEND_PANEL}, main);
    main->DockBesideMainToolBar(m_wndToolBar);
}

// Reads the panel files afresh, puts them in the current sort order and shows them. The selection
// is lost on the way, since FillRows resets it; OnColumnClick, which wants to keep it, sorts the
// rows it has instead.
void CPanelListView::RebuildList() {
    WaitCursor wait;
    QString folder;
    if (!PreparePanelsFolder(&folder))
        QvMessageBox(QStringLiteral("Panels directory cannot be created"));
    CDevice* device = ActiveDevice();
    m_rows = ListPanelFiles(folder, device->ModelFamily, device->FirmwareVersionNumber);
    // m_sort outlives the rows, so the column the user clicked last still rules after a refresh.
    m_sort.Apply(m_rows);
    FillRows();
}

// Shows m_rows in order, one top-level item per row. m_filling silences the item and selection
// handlers meanwhile, which would otherwise take these changes for the user's; for that reason the
// selection fields are reset by hand.
void CPanelListView::FillRows() {
    m_filling = true;
    clear();
    m_nSelectedItem = -1;
    m_strSelectedFile.clear();
    const bool quillon = ActiveDevice()->ModelFamily == FAMILY_QUILLON;
    for (const PanelFileRow& row : m_rows) {
        auto* item = new QTreeWidgetItem(this, {row.name, row.date, row.description});
        // Items are not editable by default, and editItem opens no editor without this flag. The
        // edit triggers are off, so a click still does not start one.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        // A Quillon scope shows one image for every panel; otherwise the kind is an offset, so
        // kind 2 gives image 17 + 2 = 19.
        item->setIcon(0, m_images.Icon(quillon ? kQuillonImage : kFirstPanelImage + row.kind));
    }
    for (int column = 0; column < kColumnCount; ++column)
        headerItem()->setText(column, m_sort.HeaderText(column));
    m_filling = false;
}

void CPanelListView::OnColumnClick(int column) {
    m_sort.Click(column);
    // The selected file stays selected in its new place.
    const QString selected = m_strSelectedFile;
    // FillRows clears m_strSelectedFile, so the copy has to be taken before it. The name
    // identifies the row because its index changes with the order.
    m_sort.Apply(m_rows);
    FillRows();
    for (int i = 0; i < m_rows.size(); ++i) {
        // m_filling is off again here, so setCurrentItem reaches OnCurrentItemChanged, which
        // restores both the index and the file name. An empty name means nothing was selected.
        if (!selected.isEmpty() && m_rows[i].fileName == selected)
            setCurrentItem(topLevelItem(i));
    }
}

// Keeps the index and the file name in step. No current item gives -1 and an empty name, which the
// commands below receive as no selection.
void CPanelListView::OnCurrentItemChanged(QTreeWidgetItem* current) {
    if (m_filling)
        return;
    const int index = current ? indexOfTopLevelItem(current) : -1;
    m_nSelectedItem = index;
    m_strSelectedFile = index >= 0 && index < m_rows.size() ? m_rows[index].fileName : QString();
}

void CPanelListView::OnItemChanged(QTreeWidgetItem* item, int column) {
    // Passes only a change of the name column made outside a fill; the other columns have no edit
    // path.
    if (m_filling || column != PANEL_COLUMN_NAME)
        return;
    const int index = indexOfTopLevelItem(item);
    if (index < 0 || index >= m_rows.size())
        return;
    // The text and the file name are captured by value, since m_rows may be rebuilt before the
    // queued call runs. With this object as context, Qt drops the call if the view is destroyed
    // first.
    const QString newName = item->text(PANEL_COLUMN_NAME);
    // The editor is still closing: the rename, its message and the new rows come after it has gone.
    QMetaObject::invokeMethod(
        this,
        [this, index, newName, fileName = m_rows[index].fileName] { EndRename(index, fileName, newName); },
        Qt::QueuedConnection);
}

// The tests run left to right, so the file is renamed only for a name that is neither empty nor
// the old one. The index is checked again because the list may have become shorter while the call
// was queued. A successful rename rebuilds the list, which also sorts the new name into place.
void CPanelListView::EndRename(int index, const QString& fileName, const QString& newName) {
    if (!newName.isEmpty() && index < m_rows.size() && newName != m_rows[index].name &&
        RenamePanelFile(fileName, newName)) {
        RebuildList();
        return;
    }
    // The list shows the files as they are, never the edited text.
    if (QTreeWidgetItem* item = topLevelItem(index); item && index < m_rows.size()) {
        // setText emits itemChanged, and without the guard putting the old name back would queue
        // another EndRename.
        m_filling = true;
        item->setText(PANEL_COLUMN_NAME, m_rows[index].name);
        m_filling = false;
    }
}

void CPanelListView::OnGetPanel() {
    // Rebuilding only on success leaves the rows and the selection alone when no panel was
    // fetched.
    if (GetPanelFromScope())
        RebuildList();
}

void CPanelListView::OnSendPanel() {
    SendPanelToScope(m_strSelectedFile);
}

void CPanelListView::OnUpdateSendPanel(CommandState& state) {
    CDevice* device = ActiveDevice();
    // Judges the same file name that OnSendPanel sends, together with the device's family and
    // firmware.
    state.Enable(CanSendPanel(device->ModelFamily, device->FirmwareVersionNumber, m_strSelectedFile));
}

void CPanelListView::OnRefresh() {
    RebuildList();
}

void CPanelListView::OnDeletePanel() {
    if (DeletePanelFile(m_strSelectedFile))
        RebuildList();
}

void CPanelListView::OnRenamePanel() {
    // With nothing selected the index is -1, topLevelItem returns null and no editor opens. A
    // finished edit comes back through OnItemChanged.
    if (QTreeWidgetItem* item = topLevelItem(m_nSelectedItem))
        editItem(item, PANEL_COLUMN_NAME);
}

void CPanelListView::OnEditPanel() {
    EditPanelFile(m_strSelectedFile);
}

void CPanelListView::OnUpdateEditPanel(CommandState& state) {
    // No valid selection is passed on as kind -1.
    const int kind =
        m_nSelectedItem >= 0 && m_nSelectedItem < m_rows.size() ? m_rows[m_nSelectedItem].kind : -1;
    state.Enable(CanEditPanel(ActiveDevice()->ModelFamily, kind));
}

void CPanelListView::OnExplore() {
    ExplorePanelsFolder();
}

void CPanelListView::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
    // Taking the focus switches the display's automatic refresh flag off; focusOutEvent leaves the
    // flag as it stands.
    g_bDisplayAutoRefresh = FALSE;
}

void CPanelListView::focusOutEvent(QFocusEvent* event) {
    QTreeWidget::focusOutEvent(event);
    // Widths are stored each time the focus leaves the list, so they do not depend on how the
    // window is closed.
    SaveColumnWidths();
}

void CPanelListView::SaveColumnWidths() {
    CListColumnWidths(this, kColumnSection).SaveColumnWidths(kColumnCount, PanelColumnWidthToStore);
}

void CPanelListView::contextMenuEvent(QContextMenuEvent* event) {
    const MenuEntry popup = PanelPopup();
    QMenu* menu = BuildCommandMenu(popup.text, popup.items, window());
    // popup returns at once, so the menu has to live on after this function; it deletes itself
    // when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
