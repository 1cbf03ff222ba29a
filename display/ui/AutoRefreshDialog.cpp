// The auto-refresh period dialog.
#include "display/ui/AutoRefreshDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

// Builds the radio buttons with ids counting up from IDC_HALF_SECOND and keeps them in m_buttons
// in the same order, so a position in that list is also a value of m_nChoice. OnInitDialog turns
// the value into a checked button, and OnOK turns the checked button back into the value.
CAutoRefreshDialog::CAutoRefreshDialog(QWidget* parent) : Dialog(parent) {
    setWindowTitle(QStringLiteral("Auto Refresh Setup"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* delay = new QGroupBox(QStringLiteral("Delay"), this);
    auto* buttons = new QVBoxLayout(delay);
    const char* const texts[] = {"1/2 sec", "1 sec", "5 sec", "30 sec"};
    for (int i = 0; i < 4; ++i) {
        m_buttons << WithId(new QRadioButton(QString::fromLatin1(texts[i]), delay), IDC_HALF_SECOND + i);
        buttons->addWidget(m_buttons.last());
    }
    row->addWidget(delay);
    row->addWidget(new QLabel(QStringLiteral("(between updates)"), this), 0, Qt::AlignVCenter);
    layout->addLayout(row);
    auto* note =
        new QLabel(QStringLiteral("Note that auto-refresh is not recommended when using an RS232 link "
                                  "to the Instrument, or when the DSO is a member of the R8xx family."),
                   this);
    note->setWordWrap(true);
    note->setMinimumWidth(300);
    layout->addWidget(note);
    layout->addLayout(OkCancelRow(this));
}

void CAutoRefreshDialog::OnInitDialog() {
    // A choice outside the list, such as -1 or 4, shows as 2, "5 sec"; m_nChoice itself stays as
    // it was until OK.
    const int choice = m_nChoice >= 0 && m_nChoice < int(m_buttons.size()) ? m_nChoice : 2;
    m_buttons[choice]->setChecked(true);
}

BOOL CAutoRefreshDialog::OnOK() {
    // If no button is checked, m_nChoice keeps its old value.
    for (int i = 0; i < int(m_buttons.size()); ++i) {
        if (m_buttons[i]->isChecked())
            m_nChoice = i;
    }
    return TRUE;
}
