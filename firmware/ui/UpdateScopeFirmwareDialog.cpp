// The local flash-file update's dialog.
#include "firmware/ui/UpdateScopeFirmwareDialog.h"

#include "firmware/LocalFlashUpdate.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Lets the user name a flash file and program it into one instrument, or leave for the wizard
// instead. The path is held in m_strFileName, and DoDataExchange copies it to or from the edit, so
// OnBrowse and OnOK pull the typed text before they use it. OnUseWizard records its choice in
// m_bUseWizard, which RunUpdateScopeFirmwareDialog reads once the dialog has closed.
QLabel* Text(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setWordWrap(true);
    return label;
}
} // namespace

CUpdateScopeFirmwareDialog::CUpdateScopeFirmwareDialog(CDevice* device, QWidget* parent)
    : Dialog(parent), m_pDevice(device) {
    setWindowTitle(QStringLiteral("Update Scope Firmware"));

    auto* location = new QLabel(QStringLiteral("Firmware Update File Location"), this);
    m_edit = WithId(new QLineEdit(this), IDC_FLASH_FILE);
    auto* browse = WithId(new QPushButton(QStringLiteral("Browse"), this), IDC_BROWSE);
    // A push button in a QDialog is auto-default unless told otherwise, and Enter in the path edit
    // could then press it.
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    auto* wizard =
        WithId(new QPushButton(
                   QStringLiteral("Click this to use the Wizard to update via Internet or via CD"), this),
               IDC_USE_WIZARD);
    wizard->setAutoDefault(false);
    connect(wizard, &QPushButton::clicked, this, [this] { OnUseWizard(); });

    auto* warning =
        Text("Warning:\nReprogramming the flash memory is a procedure to be performed with care.", this);
    QFont bold = warning->font();
    bold.setBold(true);
    warning->setFont(bold);

    QPushButton* ok = nullptr;
    QHBoxLayout* buttons = OkCancelRow(this, &ok);
    ok->setText(QStringLiteral("UPDATE"));

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_edit, 1);
    fileRow->addWidget(browse);

    auto* column = new QVBoxLayout(this);
    column->addWidget(location);
    column->addLayout(fileRow);
    column->addWidget(wizard);
    column->addSpacing(8);
    column->addWidget(warning);
    column->addWidget(Text("Any loss of power or communication during the update process could cause the "
                           "scope to require factory service.",
                           this));
    column->addWidget(
        Text("The update process requires a Velmar supplied firmware-update file (with extension "
             "'.fla'). This contains the necessary information to update your scope's firmware.",
             this));
    column->addWidget(
        Text("Note that the firmware update files for the Velmar R8xx series scopes are NOT "
             "compatible with those of the YCxxx series. Ensure that the correct file is used to "
             "prevent rendering the scope unusable.",
             this));
    column->addStretch();
    column->addLayout(buttons);
    resize(460, 340);
}

int CUpdateScopeFirmwareDialog::DoModal() {
    // Has to precede the base call: OnInitDialog copies m_strFileName into the edit. A path the
    // caller set beforehand is overwritten.
    m_strFileName = ReadFlashFileName();
    return Dialog::DoModal();
}

void CUpdateScopeFirmwareDialog::DoDataExchange(BOOL saveAndValidate) {
    // TRUE moves the edit's text into the member, FALSE the member into the edit; the path is not
    // checked either way.
    if (saveAndValidate)
        m_strFileName = m_edit->text();
    else
        m_edit->setText(m_strFileName);
}

void CUpdateScopeFirmwareDialog::OnInitDialog() {
    DoDataExchange(FALSE);
}

void CUpdateScopeFirmwareDialog::OnBrowse() {
    // Text typed since the last exchange is only in the edit, so it is fetched first for the file
    // chooser to get the current path.
    DoDataExchange(TRUE);
    m_strFileName = BrowseForFlashFile(m_strFileName);
    DoDataExchange(FALSE);
}

void CUpdateScopeFirmwareDialog::OnUseWizard() {
    // The flag alone tells the caller about this choice, because the result of DoModal is not
    // looked at.
    m_bUseWizard = 1;
    EndDialog(IDOK);
}

BOOL CUpdateScopeFirmwareDialog::OnOK() {
    DoDataExchange(TRUE);
    return UpdateScopeFirmwareFromFile(m_pDevice, m_strFileName);
}

BOOL RunUpdateScopeFirmwareDialog(CDevice* device) {
    CUpdateScopeFirmwareDialog dialog(device);
    dialog.DoModal();
    // Both a cancelled dialog and an update run from it give FALSE here.
    return dialog.m_bUseWizard ? TRUE : FALSE;
}
