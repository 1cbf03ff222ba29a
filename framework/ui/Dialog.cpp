// The dialog base.
#include "framework/ui/Dialog.h"

#include "framework/ui/DialogRunner.h"

Dialog::Dialog(QWidget* parent) : QDialog(parent) {}

int Dialog::DoModal() {
    OnInitDialog();
    return ResultCode(RunModal(*this));
}

void Dialog::EndDialog(int result) {
    done(result == IDCANCEL ? QDialog::Rejected : result);
}

int Dialog::ResultCode(int qtResult) {
    if (qtResult == QDialog::Accepted)
        return IDOK;
    if (qtResult == QDialog::Rejected)
        return IDCANCEL;
    return qtResult;
}

void Dialog::accept() {
    if (OnOK())
        QDialog::accept();
}
