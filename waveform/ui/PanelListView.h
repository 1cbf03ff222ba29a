// CPanelListView: the panel list window's report list. It shows the panel files that PanelFiles.h
// lists for the active instrument, sorts them by a click on a column header, renames a row in place,
// and runs the panel commands of PanelListActions.h on the selected row. Its toolbar sits beside the
// main one; its "&Panel" menu is also the list's context menu.
#pragma once

#include "framework/Menu.h"
#include "framework/View.h"
#include "shell/ui/ImageListHolder.h"
#include "waveform/PanelFiles.h"

#include <QPointer>
#include <QTreeWidget>

class CommandState;
class QToolBar;

class CPanelListView : public QTreeWidget, public View {
    Q_OBJECT
public:
    explicit CPanelListView(QWidget* parent = nullptr);
    ~CPanelListView() override;

    // Menu 137, the main menu's popups with "&Panel" third.
    static void RegisterMenu();
    // The "&Panel" popup.
    static MenuEntry PanelPopup();

    void OnInitialUpdate() override;
    void OnUpdate(View* sender, long hint) override;

    // Deletes every row and lists the Panels folder again for the active instrument, in the sorted
    // column's order.
    void RebuildList();
    // A click on the header of column.
    void OnColumnClick(int column);

    void OnGetPanel();
    void OnSendPanel();
    void OnUpdateSendPanel(CommandState& state);
    void OnRefresh();
    void OnDeletePanel();
    void OnRenamePanel();
    void OnEditPanel();
    void OnUpdateEditPanel(CommandState& state);
    void OnExplore();

    int SelectedIndex() const { return m_nSelectedItem; }
    const QString& SelectedFile() const { return m_strSelectedFile; }
    const QList<PanelFileRow>& Rows() const { return m_rows; }
    QToolBar* ToolBar() const { return m_wndToolBar; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void FillRows();
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void EndRename(int index, const QString& fileName, const QString& newName);
    void OnCurrentItemChanged(QTreeWidgetItem* current);
    void SaveColumnWidths();
    void CreateToolBar();

    QPointer<QToolBar> m_wndToolBar;
    CImageListHolder m_images;
    QList<PanelFileRow> m_rows;
    PanelListSort m_sort;
    int m_nSelectedItem = -1;
    QString m_strSelectedFile;
    bool m_filling = false;
};
