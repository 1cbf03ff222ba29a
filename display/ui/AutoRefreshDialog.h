// CAutoRefreshDialog: "Auto Refresh Setup", where the user picks the delay between the display window's
// reads of a new image when it refreshes itself.
#pragma once

#include "framework/ui/Dialog.h"

#include <QList>

class QRadioButton;

class CAutoRefreshDialog : public Dialog {
    Q_OBJECT
public:
    enum {
        IDD = 217,
        IDC_HALF_SECOND = 1218, // the first of the group: "1/2 sec", "1 sec", "5 sec", "30 sec"
        IDC_ONE_SECOND = 1219,
        IDC_FIVE_SECONDS = 1220,
        IDC_THIRTY_SECONDS = 1221,
    };
    explicit CAutoRefreshDialog(QWidget* parent = nullptr);

    // The chosen button of the group, 0 ... 3.
    int m_nChoice = 2;

protected:
    void OnInitDialog() override;
    BOOL OnOK() override;

private:
    QList<QRadioButton*> m_buttons;
};
