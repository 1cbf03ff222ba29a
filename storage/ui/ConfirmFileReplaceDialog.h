// The question asked before a transfer replaces a file of the same name: the name, the existing file's
// size and time, the new one's, and Yes, Yes to all, No or Cancel (ReplaceChoice in Result).
#pragma once

#include "framework/ui/Dialog.h"
#include "storage/FileTransfers.h"

class CConfirmFileReplaceDialog : public Dialog {
    Q_OBJECT
public:
    enum { IDD = 232, IDC_YES = 1, IDC_NO = 2, IDC_YES_TO_ALL = 1273, IDC_CANCEL = 1274 };
    enum {
        IDC_FILE_NAME = 1268,
        IDC_EXISTING_SIZE = 1269,
        IDC_EXISTING_DATE = 1270,
        IDC_NEW_SIZE = 1271,
        IDC_NEW_DATE = 1272,
        IDC_ICON = 106,
        IDC_ICON_FILE = 234
    };
    explicit CConfirmFileReplaceDialog(QWidget* parent = nullptr);

    QString ExistingDate;
    QString ExistingSize;
    QString NewDate;
    QString NewSize;
    QString FileName;
    int Result = REPLACE_CANCEL;

protected:
    void OnInitDialog() override;
};

// Makes the dialog the program's replace question.
void InstallConfirmFileReplaceDialog();
