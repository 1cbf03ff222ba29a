// The advanced version dialog: the user picks another of the updates that apply to the instrument (an
// older one, to go back) and, for old firmware, between flashing the image and a boot floppy. Its rules
// are in firmware/AdvancedVersionChoice.h.
#pragma once

#include "firmware/AdvancedVersionChoice.h"
#include "framework/ui/Dialog.h"

class CInternetFirmwareUpdate;
class QLabel;
class QListWidget;
class QRadioButton;

class CFirmwareAdvancedDialog : public Dialog {
    Q_OBJECT
public:
    enum {
        IDD = 230,
        IDC_VERSION_LIST = 1263,
        IDC_FLASH_IMAGE = 1264,
        IDC_BOOT_DISK = 1214,
        IDC_EXPLANATION = 1313,
        IDI_PROGRAM = 132
    };

    explicit CFirmwareAdvancedDialog(QWidget* parent = nullptr);

    // Set by the caller before the dialog runs.
    const QStringList* m_pCandidates = nullptr;   // the record's candidate updates
    CInternetFirmwareUpdate* m_pClient = nullptr; // whose database gives their versions
    int m_nSelected = 0;      // in: the list line selected first; out (OK): the chosen candidate's index
    int m_nImageChoice = 1;   // 1 flash image (FLA), 0 boot-disk image (BIN)
    int m_bChoiceOffered = 1; // whether the image choice may be changed
    QString m_strCurrentVersion;

protected:
    void OnInitDialog() override;
    // No line selected: ends the dialog as Cancel does, so the caller changes nothing.
    BOOL OnOK() override;

private:
    void OnFlashImage();
    void OnBootDisk();

    QList<AdvancedVersionLine> m_lines; // the list's lines, in order
    QListWidget* m_VersionList;
    QLabel* m_explanation;
    QRadioButton* m_flashImage;
    QRadioButton* m_bootDisk;
};
