// The scope selector dialog.
#include "shell/ui/ScopeSelectorDialog.h"

#include "comm/DeviceList.h"
#include "framework/Profile.h"
#include "framework/Prompter.h"
#include "framework/WaitCursor.h"
#include "resources/ResourceIds.h"
#include "shell/ScopeFinder.h"
#include "shell/SelectorRows.h"
#include "shell/ui/ListColumnWidths.h"
#include "shell/ui/SharedDialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {
// Lets the user edit the caller's device list through a list widget, with m_nSelectedIndex as the
// link between the two. A command acts on the entry at that index, changes or queries the device
// list, and then calls RefreshList, which rebuilds the rows from it. OnFind holds m_bSearching
// true while the finder runs, and the other commands, the list notifications and both ways of
// closing return at once meanwhile. Changes go straight into the device list: OK also saves it,
// while Cancel stores only the column widths and takes nothing back.
const QString kNoSelection =
    QStringLiteral("No device is selected, use 'Add' or 'Find' to add to the device list.");
const QString kNothingFound =
    QStringLiteral("No devices found\nCheck cable connections and try again\nEnsure that any RS232 devices "
                   "are configured\nfor 19,200 baud, 8 bits, no parity.");
const QString kRs232Note =
    QStringLiteral("Note for RS232 users:\nThe 'Find' feature will find ONLY RS232 devices that are "
                   "configured for 19200 baud, no parity, 8 data bits, and one stop bit. Devices that use "
                   "other communication settings can be added manually using 'Add Device'.");
const QString kColumnSection = QStringLiteral("DeviceList");
constexpr int kColumns = 6;

const QString kGeneral = QStringLiteral("General");
const QString kFoundBefore = QStringLiteral("FoundDevicesBefore");

// Marks a search as running for as long as it lives.
class SearchRunning {
public:
    // Holds a reference, so the flag must outlive this object. The destructor clears the flag
    // however the scope is left. Two of them on one flag must not overlap, because the inner one
    // would clear it too early; OnFind's first test prevents that.
    explicit SearchRunning(bool& flag) : m_flag(flag) { m_flag = true; }
    ~SearchRunning() { m_flag = false; }

private:
    bool& m_flag;
};
} // namespace

// Creates the widgets and connections only; columns, images and rows wait for OnInitDialog. The
// device list is used by pointer and not deleted here, so it must outlive the dialog.
CScopeSelectorDialog::CScopeSelectorDialog(CDeviceList* deviceList, int autoFind, QWidget* parent,
                                           uint8_t networkDialogOption, uint8_t imageVariant)
    : Dialog(parent), m_pDeviceList(deviceList), m_bAutoFind(autoFind),
      m_NetworkDialogOption(networkDialogOption), m_ImageVariant(imageVariant) {
    setWindowTitle(QStringLiteral("Scope Selector"));
    auto* layout = new QVBoxLayout(this);
    m_List = WithId(new QTreeWidget(this), IDC_LIST);
    m_List->setRootIsDecorated(false);
    m_List->setUniformRowHeights(true);
    m_List->setSelectionMode(QAbstractItemView::SingleSelection);
    m_List->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_List->setIconSize(QSize(16, 15));
    m_List->setMinimumSize(460, 160);
    layout->addWidget(m_List, 1);

    auto* bottom = new QHBoxLayout;
    auto* note = new QLabel(kRs232Note, this);
    note->setWordWrap(true);
    auto* left = new QVBoxLayout;
    auto* buttons = new QHBoxLayout;
    const struct {
        const char* text;
        int id;
        // A null command leaves the button without a click handler.
        void (CScopeSelectorDialog::*command)();
    } commands[] = {
        {"Find", IDC_FIND, &CScopeSelectorDialog::OnFind},
        {"Add", IDC_ADD, &CScopeSelectorDialog::OnAdd},
        {"Remove", IDC_REMOVE, &CScopeSelectorDialog::OnRemove},
        {"Disable", IDC_ENABLE, nullptr},
        {"Test", ID_TEST, &CScopeSelectorDialog::OnTest},
        {"Properties", IDC_PROPERTIES, &CScopeSelectorDialog::OnProperties},
        {"Use Selected", IDC_USE_SELECTED, &CScopeSelectorDialog::OnUseSelected},
    };
    for (const auto& c : commands) {
        auto* b = WithId(new QPushButton(QString::fromLatin1(c.text), this), c.id);
        // Dialog buttons are auto-default in Qt. Switching that off keeps Enter on OK, even when
        // one of these buttons has the focus.
        b->setAutoDefault(false);
        if (c.command) {
            // Copied for the lambda, because the table is a local array that is gone by the time a
            // button is clicked.
            const auto command = c.command;
            connect(b, &QPushButton::clicked, this, [this, command] { (this->*command)(); });
        }
        buttons->addWidget(b);
    }
    m_EnableButton = GetDlgItem<QPushButton>(IDC_ENABLE);
    m_EnableButton->hide();
    m_EnableButton->setEnabled(false);
    left->addLayout(buttons);
    left->addWidget(note);
    bottom->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* ok = WithId(new QPushButton(QStringLiteral("OK"), this), IDOK);
    auto* cancel = WithId(new QPushButton(QStringLiteral("Cancel"), this), IDCANCEL);
    ok->setDefault(true);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CScopeSelectorDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CScopeSelectorDialog::reject);
    right->addWidget(ok);
    right->addWidget(cancel);
    right->addStretch();
    bottom->addLayout(right);
    layout->addLayout(bottom);

    m_Columns = new CListColumnWidths(m_List, kColumnSection);
    // The current item is null when the list loses its last row or is cleared; that is not a
    // choice of a row and is not passed on.
    connect(m_List, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current)
            OnItemChanged(m_List->indexOfTopLevelItem(current));
    });
    connect(m_List, &QTreeWidget::itemDoubleClicked, this, [this] { OnDoubleClick(); });
}

CScopeSelectorDialog::~CScopeSelectorDialog() {
    // Runs before the base class deletes the child widgets, so m_List still exists while its
    // column helper is destroyed.
    delete m_Columns;
}

void CScopeSelectorDialog::OnInitDialog() {
    // Titles and widths are parallel lists, and both need kColumns entries: "Device" is 90 wide,
    // "S/N" 100.
    m_Columns->InsertColumns(kColumns, {"Device", "Status", "Bus", "Address", "Soft Rev", "S/N"},
                             {90, 50, 60, 80, 60, 100});
    // The images are 16 x 15 pixels whatever the variant asked for.
    m_ImageList.CreateFromBitmap(IDB_TREE_IMAGES, 16, 15);
    // Read before RefreshList, which selects the row at this index, so the dialog opens with the
    // active instrument selected.
    m_nSelectedIndex = m_pDeviceList->GetActiveIndex();
    RefreshList();
    // Started from the dialog's own event loop, once it shows and is modal, so that the search's
    // progress windows over it can be used.
    if (m_bAutoFind)
        QTimer::singleShot(0, this, &CScopeSelectorDialog::OnFind);
}

CDevice* CScopeSelectorDialog::Selected() const {
    // The index can lie outside the list: with no entries it may still be 0, and 0 >= 0 gives null
    // here.
    if (m_nSelectedIndex < 0 || m_nSelectedIndex >= m_pDeviceList->GetCount())
        return nullptr;
    return m_pDeviceList->GetAt(m_nSelectedIndex);
}

CDevice* CScopeSelectorDialog::SelectedForCommand() {
    CDevice* device = Selected();
    if (!device)
        QvMessageBox(kNoSelection);
    return device;
}

void CScopeSelectorDialog::WriteSelectedBus() {
    if (CDevice* device = Selected())
        Profile::WriteInt(CDeviceList::SectionName(m_nSelectedIndex), QStringLiteral("DeviceBus"),
                          device->GetDeviceBus());
}

// The device must be the selected one, since the bus is written by m_nSelectedIndex while Identify
// works on the argument.
void CScopeSelectorDialog::StoreBusAndIdentify(CDevice* device) {
    WaitCursor wait;
    WriteSelectedBus();
    device->Identify(0, 1.0f, 0);
}

void CScopeSelectorDialog::RefreshList() {
    // Probes the lowest pixel line of the view for the last visible row. If the rows end above it,
    // the index is invalid and lastRow becomes -1.
    const QModelIndex lastVisible = m_List->indexAt(QPoint(1, m_List->viewport()->height() - 1));
    const int lastRow = lastVisible.isValid() ? lastVisible.row() : -1;
    const int active = m_pDeviceList->GetActiveIndex();
    // Keeps the rebuild from reaching OnItemChanged, which treats a change of row as the user's
    // choice and disconnects the device selected before.
    QSignalBlocker block(m_List);
    m_List->clear();
    for (int i = 0; i < m_pDeviceList->GetCount(); ++i) {
        CDevice* device = m_pDeviceList->GetAt(i);
        const SelectorRow row = SelectorRowOf(*device, i == active);
        auto* item = new QTreeWidgetItem(m_List, row.texts);
        item->setIcon(0, m_ImageList.Icon(row.image));
        item->setData(0, Qt::UserRole, row.image);
    }
    // Clearing loses the scroll position, so the row that was lowest is brought back into view.
    // For -1, or a row that no longer exists, topLevelItem gives null and nothing scrolls.
    if (QTreeWidgetItem* item = m_List->topLevelItem(lastRow))
        m_List->scrollToItem(item);
    m_List->clearSelection();
    // An index outside the list leaves no row selected.
    if (QTreeWidgetItem* item = m_List->topLevelItem(m_nSelectedIndex)) {
        m_List->setCurrentItem(item);
        item->setSelected(true);
    }
}

void CScopeSelectorDialog::OnItemChanged(int row) {
    // A row equal to the stored index is no change, so its device is not disconnected.
    if (m_bSearching || row == m_nSelectedIndex)
        return;
    // Must come before the index moves, because Selected reads m_nSelectedIndex.
    if (CDevice* previous = Selected())
        previous->Disconnect();
    m_nSelectedIndex = row;
    CDevice* device = Selected();
    // The text names what a press would do, not the present state: an enabled device shows
    // "Disable".
    m_EnableButton->setText(device && device->Enabled ? QStringLiteral("Disable") : QStringLiteral("Enable"));
}

void CScopeSelectorDialog::OnDoubleClick() {
    if (m_bSearching)
        return;
    // Unlike OnUseSelected, this does not call WriteSelectedBus first.
    m_pDeviceList->SetActiveIndex(m_nSelectedIndex);
    RefreshList();
}

void CScopeSelectorDialog::OnUseSelected() {
    if (m_bSearching)
        return;
    if (!SelectedForCommand())
        return;
    WriteSelectedBus();
    m_pDeviceList->SetActiveIndex(m_nSelectedIndex);
    RefreshList();
    // RefreshList restores the old scroll position, which may leave the active row out of view.
    // The item is looked up afresh because the rebuild replaced the rows.
    if (QTreeWidgetItem* item = m_List->topLevelItem(m_nSelectedIndex))
        m_List->scrollToItem(item);
}

void CScopeSelectorDialog::OnRemove() {
    if (m_bSearching)
        return;
    if (CDevice* device = Selected()) {
        // Disconnected while it is still listed; the pointer is not used after RemoveAt.
        device->Disconnect();
        m_pDeviceList->RemoveAt(m_nSelectedIndex);
    }
    // Done even when nothing was removed: the first entry becomes active and selected. In a list
    // that is now empty, index 0 makes Selected return null.
    m_pDeviceList->SetActiveIndex(0);
    m_nSelectedIndex = 0;
    RefreshList();
}

void CScopeSelectorDialog::OnProperties() {
    if (m_bSearching)
        return;
    CDevice* device = SelectedForCommand();
    // A result other than 1 from Configure ends the command with nothing stored, identified or
    // redrawn.
    if (!device || device->Configure() != 1)
        return;
    StoreBusAndIdentify(device);
    RefreshList();
}

void CScopeSelectorDialog::OnTest() {
    if (m_bSearching)
        return;
    CDevice* device = SelectedForCommand();
    // A missing selection has already been reported by SelectedForCommand; a local device ends the
    // test without a message.
    if (!device || device->ModelFamily == FAMILY_LOCAL)
        return;
    StoreBusAndIdentify(device);
    // Alive is read after Identify has run, so the answer reflects this test. The row keeps its
    // old status until the message call returns and the list is rebuilt.
    QvMessageBox(device->Alive == 1
                     ? QStringLiteral("Connection to device is OK")
                     : QStringLiteral("Cannot communicate with device\nCheck cables and device address"));
    RefreshList();
}

void CScopeSelectorDialog::OnFind() {
    if (m_bSearching)
        return;
    // With a local device selected, Find starts no search and says nothing.
    if (CDevice* device = Selected(); device && device->ModelFamily == FAMILY_LOCAL)
        return;
    {
        // Declared before the finder and so destroyed after it: the flag stays set until the
        // finder is gone. The block ends before the message and the rebuild, which then run with
        // the flag clear.
        SearchRunning running(m_bSearching);
        CScopeFinder finder(this);
        finder.FindDevices(*m_pDeviceList);
    }
    const int count = m_pDeviceList->GetCount();
    if (count > 0)
        Profile::WriteInt(kGeneral, kFoundBefore, 1);
    // Nothing found is said when no entry answered, also when network entries were kept: they are
    // listed, but none of them is there.
    bool anyAlive = false;
    for (int i = 0; i < count; ++i)
        anyAlive = anyAlive || m_pDeviceList->GetAt(i)->Alive == 1;
    if (!anyAlive)
        QvMessageBox(kNothingFound);
    // The search may have changed the list, so the old index could mean another device; the
    // selection starts again at the first entry.
    m_pDeviceList->SetActiveIndex(0);
    m_nSelectedIndex = 0;
    RefreshList();
}

void CScopeSelectorDialog::OnAdd() {
    if (m_bSearching)
        return;
    // Happens before the choice of bus, so the device is disconnected even if the user then
    // cancels.
    if (CDevice* selected = Selected())
        selected->Disconnect();
    CAddDeviceDialog choice(this);
    int bus = BUS_INVALID;
    QString address;
    switch (choice.DoModal()) {
    // RS232 and GPIB start with address "1"; the two network kinds leave the address empty.
    case CAddDeviceDialog::IDC_RS232:
        bus = BUS_RS232;
        address = QStringLiteral("1");
        break;
    case CAddDeviceDialog::IDC_GPIB:
        bus = BUS_GPIB0;
        address = QStringLiteral("1");
        break;
    case CAddDeviceDialog::IDC_NETWORK:
        bus = BUS_NET;
        break;
    case CAddDeviceDialog::IDC_LXI:
        bus = BUS_NET_VXI11;
        break;
    default:
        return;
    }
    // Owns the candidate until it is listed, so each early return deletes it.
    std::unique_ptr<CDevice> device(
        m_pDeviceList->CreateDevice(bus, address, QString(), m_NetworkDialogOption));
    // A cancelled Configure ends Add as the cancelled choice does: nothing changes, the active entry
    // included.
    if (device->Configure() != 1)
        return;
    {
        WaitCursor wait;
        // A device that matches a listed one is not added twice: the existing entry is selected
        // and the candidate is deleted at the end of OnAdd. If Find returns 2, for example, row 2
        // becomes the selection.
        const int listed = m_pDeviceList->Find(device.get());
        if (listed < 0) {
            device->Identify(0, 1.0f, 0);
            // Only here does ownership pass to the list. The index is set directly, without
            // OnItemChanged, as the previous device was disconnected at the start.
            m_nSelectedIndex = m_pDeviceList->Add(device.release());
            Profile::WriteInt(kGeneral, kFoundBefore, 1);
        } else {
            m_nSelectedIndex = listed;
        }
    }
    // Stores the bus kind, makes the entry active and redraws, for a new entry and an already
    // listed one alike.
    OnUseSelected();
}

void CScopeSelectorDialog::SaveColumnWidths() {
    m_Columns->SaveColumnWidths(kColumns);
}

void CScopeSelectorDialog::accept() {
    if (m_bSearching)
        return;
    m_pDeviceList->Save();
    SaveColumnWidths();
    QDialog::accept();
}

void CScopeSelectorDialog::reject() {
    // In Qt, Escape and the window's close button also end in reject, so this keeps the dialog,
    // the finder's parent, open until the search is over.
    if (m_bSearching)
        return;
    SaveColumnWidths();
    QDialog::reject();
}
