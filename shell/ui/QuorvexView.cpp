// The explorer's tree.
#include "shell/ui/QuorvexView.h"

#include "framework/Document.h"
#include "framework/StandardIds.h"
#include "resources/ResourceIds.h"
#include "shell/ui/Pictures.h"

#include <QHeaderView>

// Builds a small fixed tree once, in the constructor, and ties it to the print commands and the
// document. BuildTree runs before the signals are connected, so filling the tree reports no
// selection change. Afterwards a new selection copies the item's data word into m_nSelectedData,
// and a double-click is passed on to the document.
CQuorvexView::CQuorvexView(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setFrameShape(QFrame::StyledPanel);
    setIconSize(QSize(16, 15));
    BuildTree();
    connect(this, &QTreeWidget::itemSelectionChanged, this, &CQuorvexView::OnSelChanged);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &CQuorvexView::OnDoubleClick);

    QWidget* w = this;
    MapCommand(ID_FILE_PRINT, [this, w] { PrintView(*this, TRUE, w); });
    MapCommand(ID_FILE_PRINT_DIRECT, [this, w] { PrintView(*this, FALSE, w); });
    MapCommand(ID_FILE_PRINT_PREVIEW, [this, w] { PrintPreviewView(*this, w); });
}

void CQuorvexView::OnInitialUpdate() {
    View::OnInitialUpdate();
}

void CQuorvexView::BuildTree() {
    clear();
    InitPictureResources();
    // Must come before the first call of add, which takes each item's icon from this list at once.
    m_ImageList.CreateFromBitmap(IDB_TREE_IMAGES, 16, 15);
    const auto add = [this](QTreeWidgetItem* parent, const QString& text, int image) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
        item->setText(0, text);
        item->setIcon(0, m_ImageList.Icon(image));
        item->setData(0, Qt::UserRole, qintptr(0));
        return item;
    };
    m_hRoot = add(nullptr, QStringLiteral("My Scope"), kScopeImage);
    add(m_hRoot, QStringLiteral("Terminal"), kTerminalImage)->setExpanded(true);
    add(m_hRoot, QStringLiteral("Scope Display"), kScopeImage)->setExpanded(true);
    m_hRoot->setExpanded(true);
}

void CQuorvexView::OnSelChanged() {
    const QList<QTreeWidgetItem*> items = selectedItems();
    // An empty selection also gives 0, the word stored in each item, so 0 does not tell whether an
    // item is selected.
    m_nSelectedData = items.isEmpty() ? 0 : items.first()->data(0, Qt::UserRole).value<qintptr>();
}

void CQuorvexView::OnDoubleClick() {
    // The items start nothing; the document's other views hear of it (there are none).
    if (Document* doc = GetDocument())
        doc->UpdateAllViews(nullptr);
}
