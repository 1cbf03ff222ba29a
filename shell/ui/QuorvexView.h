// CQuorvexView: the explorer window's view, a small fixed tree ("My Scope" with "Terminal" and "Scope
// Display") whose items start nothing. Printing prints an empty page.
#pragma once

#include "framework/View.h"
#include "framework/ui/ViewPrinting.h"
#include "shell/ui/ImageListHolder.h"

#include <QTreeWidget>

class CQuorvexView : public QTreeWidget, public View, public PrintableView {
    Q_OBJECT
public:
    enum { kScopeImage = 20, kTerminalImage = 24 };

    explicit CQuorvexView(QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    QTreeWidgetItem* Root() const { return m_hRoot; }
    // The data word of the item selected last (0 for every item of this tree).
    qintptr SelectedItemData() const { return m_nSelectedData; }

private:
    void BuildTree();
    void OnSelChanged();
    void OnDoubleClick();

    CImageListHolder m_ImageList;
    QTreeWidgetItem* m_hRoot = nullptr;
    qintptr m_nSelectedData = 0;
};
