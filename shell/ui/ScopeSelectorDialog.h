// The "Scope Selector": the device list with each entry's status, where the user searches for
// instruments, adds, configures, tests and removes entries, and chooses the active instrument. It is the
// one window that works on entries other than the active one.
//
//   CScopeSelectorDialog selector(&theApp.m_DeviceList, FALSE, mainWindow, 1, 0);
//   selector.DoModal();
//
// A search (Find, or the automatic one of autoFind, which starts once the dialog shows) runs with its
// progress windows over this dialog, which takes no input meanwhile; the commands that change the list
// do nothing while a search runs.
#pragma once

#include "framework/ui/Dialog.h"
#include "shell/ui/ImageListHolder.h"

#include <cstdint>

class CDevice;
class CDeviceList;
class CListColumnWidths;
class QPushButton;
class QTreeWidget;

class CScopeSelectorDialog : public Dialog {
    Q_OBJECT
public:
    enum {
        IDD = 152,
        IDC_LIST = 1073,
        IDC_FIND = 1081,
        IDC_USE_SELECTED = 1088,
        IDC_ADD = 1114,
        IDC_REMOVE = 1117,
        IDC_PROPERTIES = 1123,
        IDC_ENABLE = 1318,
        ID_TEST = 32853,
    };
    CScopeSelectorDialog(CDeviceList* deviceList, int autoFind, QWidget* parent, uint8_t networkDialogOption,
                         uint8_t imageVariant);
    ~CScopeSelectorDialog() override;

    // The commands, as the buttons and the list run them.
    void OnFind();
    void OnAdd();
    void OnRemove();
    void OnProperties();
    void OnTest();
    void OnUseSelected();
    // The list's notifications: another row became the selection; a row was double-clicked.
    void OnItemChanged(int row);
    void OnDoubleClick();
    void RefreshList();

    int SelectedIndex() const { return m_nSelectedIndex; }
    bool Searching() const { return m_bSearching; }

    void accept() override;
    void reject() override;

protected:
    void OnInitDialog() override;

private:
    // The selected device; null when the selected index lies outside the list.
    CDevice* Selected() const;
    // The same for a command that needs a selection: null after telling the user there is none.
    CDevice* SelectedForCommand();
    // Stores the selected device's bus kind in its profile section.
    void WriteSelectedBus();
    // Under the wait cursor: the bus kind stored, then the selected device identified.
    void StoreBusAndIdentify(CDevice* device);
    void SaveColumnWidths();

    CDeviceList* m_pDeviceList;
    CImageListHolder m_ImageList;
    int m_nSelectedIndex = 0;
    int m_bAutoFind;
    uint8_t m_NetworkDialogOption;
    uint8_t m_ImageVariant;
    bool m_bSearching = false;
    QPushButton* m_EnableButton;
    QTreeWidget* m_List;
    CListColumnWidths* m_Columns;
};
