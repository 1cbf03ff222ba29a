// The local flash-file update's dialog: the flash file's path, Browse, the way to the wizard instead, the
// warnings, and UPDATE. The steps are in firmware/LocalFlashUpdate.h.
#pragma once

#include "framework/ui/Dialog.h"

class CDevice;
class QLineEdit;

class CUpdateScopeFirmwareDialog : public Dialog {
    Q_OBJECT
public:
    enum { IDD = 166, IDC_FLASH_FILE = 1156, IDC_BROWSE = 1158, IDC_USE_WIZARD = 3 };

    explicit CUpdateScopeFirmwareDialog(CDevice* device, QWidget* parent = nullptr);

    // Reads the path used last from the profile, then runs the dialog.
    int DoModal();

    int m_bUseWizard = 0;  // 1 when the user chose the wizard instead
    QString m_strFileName; // the flash file's path, shown in edit 1156
    CDevice* m_pDevice;    // the instrument to flash

protected:
    void OnInitDialog() override;
    // UPDATE: flashes the file; FALSE keeps the dialog open for another try.
    BOOL OnOK() override;

private:
    void DoDataExchange(BOOL saveAndValidate);
    void OnBrowse();
    // Ends the dialog as OK does, but without flashing: the caller opens the wizard.
    void OnUseWizard();

    QLineEdit* m_edit;
};

// The application's local flash-file command: the dialog over device, modal; TRUE when the user asked
// for the wizard instead.
BOOL RunUpdateScopeFirmwareDialog(CDevice* device);
