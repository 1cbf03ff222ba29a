// The advanced version dialog.
#include "firmware/ui/FirmwareAdvancedDialog.h"

#include "firmware/InternetFirmwareUpdate.h"
#include "shell/ui/Pictures.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Lets the user pick one of the candidate versions and, where offered, the kind of image, and
// hands both back through public members. The constructor only builds and wires the controls; the
// caller then sets the members, and OnInitDialog turns them into list lines, captions and button
// states when the dialog runs. The two radio handlers write the image choice at once, while the
// chosen version is written in OnOK. A caller should therefore take the results over only after
// OK.
CFirmwareAdvancedDialog::CFirmwareAdvancedDialog(QWidget* parent) : Dialog(parent) {
    setWindowTitle(QStringLiteral("Advanced Dialog"));
    auto* warning =
        new QLabel(QStringLiteral("If you are not a Velmar service person, or if you were not told to "
                                  "do so by a Velmar service person, please press the cancel "
                                  "button now.\nYou must be able to step back in case of trouble."),
                   this);
    warning->setWordWrap(true);
    auto* icon = new QLabel(this);
    icon->setPixmap(LoadIconResource(IDI_PROGRAM).pixmap(32, 32));
    m_VersionList = WithId(new QListWidget(this), IDC_VERSION_LIST);
    m_VersionList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_explanation = WithId(new QLabel(this), IDC_EXPLANATION);
    m_explanation->setWordWrap(true);
    m_flashImage =
        WithId(new QRadioButton(QStringLiteral("I want to update my scope (FLA)"), this), IDC_FLASH_IMAGE);
    m_bootDisk =
        WithId(new QRadioButton(QStringLiteral("I want to make a floppy for temporary upgrade (BIN)"), this),
               IDC_BOOT_DISK);
    // Each button sets both itself: the two are checked and cleared by the rules, not by a group.
    m_flashImage->setAutoExclusive(false);
    m_bootDisk->setAutoExclusive(false);
    connect(m_flashImage, &QRadioButton::clicked, this, [this] { OnFlashImage(); });
    connect(m_bootDisk, &QRadioButton::clicked, this, [this] { OnBootDisk(); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    WithId(buttons->button(QDialogButtonBox::Ok), IDOK);
    WithId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
    connect(buttons, &QDialogButtonBox::accepted, this, &Dialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
    grid->addWidget(warning, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Select the version you need"), this), 1, 1);
    grid->addWidget(m_VersionList, 2, 1);
    grid->addWidget(m_explanation, 3, 1);
    grid->addWidget(m_flashImage, 4, 1);
    grid->addWidget(m_bootDisk, 5, 1);
    grid->addWidget(buttons, 6, 0, 1, 2);
    resize(440, 360);
}

// Runs after the caller has set the public members, which is why the texts and states that depend
// on them are set here and not in the constructor.
void CFirmwareAdvancedDialog::OnInitDialog() {
    m_flashImage->setEnabled(m_bChoiceOffered != 0);
    m_bootDisk->setEnabled(m_bChoiceOffered != 0);
    m_explanation->setText(AdvancedChoiceExplanation(m_bChoiceOffered != 0));
    setWindowTitle(AdvancedDialogCaption(m_strCurrentVersion));

    m_VersionList->clear();
    m_lines.clear();
    // Without candidates or a client the list stays empty, and OnOK then has no row to look up.
    if (m_pCandidates && m_pClient)
        m_lines = SortCandidateVersions(*m_pCandidates, m_pClient->Database());
    // The rows are added in the order of m_lines, so a row number is also an index into m_lines.
    // OnOK relies on this, and sorting the widget by itself would break it.
    for (const AdvancedVersionLine& line : m_lines) {
        auto* item = new QListWidgetItem(line.version, m_VersionList);
        item->setData(Qt::UserRole, line.candidate);
    }
    // An index outside the list leaves the selection alone; with three lines, 0 to 2 are accepted.
    if (m_nSelected >= 0 && m_nSelected < m_VersionList->count())
        m_VersionList->setCurrentRow(m_nSelected);
    // Any value other than 1 counts as the boot disk, so exactly one button starts checked.
    m_flashImage->setChecked(m_nImageChoice == 1);
    m_bootDisk->setChecked(m_nImageChoice != 1);
}

void CFirmwareAdvancedDialog::OnFlashImage() {
    m_nImageChoice = 1;
    // With auto-exclusion off, a click on the checked button unchecks it. Setting both states
    // again keeps one of them checked.
    m_flashImage->setChecked(true);
    m_bootDisk->setChecked(false);
}

void CFirmwareAdvancedDialog::OnBootDisk() {
    m_nImageChoice = 0;
    m_flashImage->setChecked(false);
    m_bootDisk->setChecked(true);
}

BOOL CFirmwareAdvancedDialog::OnOK() {
    // The selection is asked, not the current row, because a list can have a current row that is
    // not selected. Row -1 stands for no selection.
    const QList<QListWidgetItem*> selected = m_VersionList->selectedItems();
    const int candidate =
        ChosenCandidate(m_lines, selected.isEmpty() ? -1 : m_VersionList->row(selected.first()));
    if (candidate < 0) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    // This is a position among the candidates, which differs from the row on screen wherever
    // sorting has moved a line.
    m_nSelected = candidate;
    return TRUE;
}
