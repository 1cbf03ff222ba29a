// The waveform conversions' options dialogs.
#include "waveform/ui/ConvertWaveformDialogs.h"

#include "framework/FileDialogs.h"
#include "framework/Prompter.h"
#include "shell/FileUtils.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

namespace {
// The id is the control's identifier only; the number that ends up in the settings is the button's
// place in the list.
struct Radio {
    const char* text;
    int id;
};

// A framed column of radio buttons, numbered 0, 1 ... in group.
QGroupBox* RadioBox(QWidget* parent, const QString& title, std::initializer_list<Radio> radios,
                    QButtonGroup*& group) {
    // The box and its buttons belong to the dialog through Qt parents, and so does the group, so
    // nothing here is deleted by hand. The caller's pointer is set through the reference
    // parameter.
    auto* box = new QGroupBox(title, parent);
    auto* column = new QVBoxLayout(box);
    group = new QButtonGroup(parent);
    int number = 0;
    for (const Radio& r : radios) {
        // Numbers follow the order of the list, and they are what the settings store: in Space,
        // Comma, Tab the Comma button has control id 1208 but number 1. Reordering a list would
        // therefore change the meaning of choices already stored.
        auto* radio = Dialog::WithId(new QRadioButton(QString::fromLatin1(r.text), box), r.id);
        group->addButton(radio, number++);
        column->addWidget(radio);
    }
    return box;
}
} // namespace

// Builds the controls but leaves them without values; OnInitDialog fills them in. The derived
// dialogs differ in the settings object, the texts and the three path handlers.
CWaveformOptionsDialog::CWaveformOptionsDialog(QWidget* parent, WaveformConversionSettings settings,
                                               const QString& title, const QString& explanation,
                                               const QString& sourceLabel, const QString& destLabel,
                                               const QString& sameLabel)
    : Dialog(parent), m_settings(std::move(settings)) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    // The one-file dialog passes no explanation, and then no label is made.
    if (!explanation.isEmpty()) {
        auto* text = new QLabel(explanation, this);
        text->setWordWrap(true);
        layout->addWidget(text);
    }

    auto* paths = new QGridLayout;
    m_source = WithId(new QLineEdit(this), IDC_SOURCE);
    m_dest = WithId(new QLineEdit(this), IDC_DEST);
    m_source->setMinimumWidth(320);
    auto* browseSource = WithId(new QPushButton(QStringLiteral("Browse..."), this), IDC_BROWSE_SOURCE);
    auto* browseDest = WithId(new QPushButton(QStringLiteral("Browse..."), this), IDC_BROWSE_DEST);
    auto* same = WithId(new QPushButton(sameLabel, this), IDC_SAME_AS_SOURCE);
    // Qt makes push buttons in a dialog auto-default, so without this Enter in a path field could
    // press one of these instead of Convert.
    for (QPushButton* b : {browseSource, browseDest, same})
        b->setAutoDefault(false);
    paths->addWidget(new QLabel(sourceLabel, this), 0, 0);
    paths->addWidget(m_source, 0, 1);
    paths->addWidget(browseSource, 0, 2);
    paths->addWidget(new QLabel(destLabel, this), 1, 0);
    paths->addWidget(m_dest, 1, 1);
    paths->addWidget(browseDest, 1, 2);
    paths->addWidget(same, 2, 1, Qt::AlignLeft);
    layout->addLayout(paths);
    // The lambdas call the virtual handlers at click time, when the derived dialog is fully built,
    // so its overrides run.
    connect(browseSource, &QPushButton::clicked, this, [this] { OnBrowseSource(); });
    connect(browseDest, &QPushButton::clicked, this, [this] { OnBrowseDest(); });
    connect(same, &QPushButton::clicked, this, [this] { OnSameAsSource(); });

    // Amplitude only becomes number 0 and time with amplitude number 1, the value EnableDelimiters
    // tests for.
    QGroupBox* formatBox = RadioBox(
        this, QStringLiteral("File Format"),
        {{"Amplitude Data Only", IDC_AMPLITUDE_ONLY}, {"Time and Amplitude Data", IDC_TIME_AND_AMPLITUDE}},
        m_fileFormat);
    // idClicked comes from the user's clicks, not from setChecked, so OnInitDialog has to call
    // EnableDelimiters itself.
    connect(m_fileFormat, &QButtonGroup::idClicked, this, [this] { EnableDelimiters(); });
    QGroupBox* delimiterBox =
        RadioBox(this, QStringLiteral("Delimiter"),
                 {{"Space", IDC_SPACE}, {"Comma", IDC_COMMA}, {"Tab", IDC_TAB}}, m_delimiter);

    m_raw = WithId(new QCheckBox(QStringLiteral("Raw (unscaled) ADC values"), this), IDC_RAW_ADC_VALUES);
    m_header = WithId(new QCheckBox(QStringLiteral("Include header"), this), IDC_INCLUDE_HEADER);
    auto* checks = new QVBoxLayout;
    checks->addWidget(m_raw);
    checks->addWidget(m_header);
    checks->addStretch();
    auto* options = new QHBoxLayout;
    options->addWidget(formatBox);
    options->addWidget(delimiterBox);
    options->addLayout(checks);
    layout->addLayout(options);

    QPushButton* ok = nullptr;
    layout->addLayout(OkCancelRow(this, &ok));
    ok->setText(QStringLiteral("Convert"));
}

void CWaveformOptionsDialog::OnInitDialog() {
    // Must come before the controls are filled: they show what was read here, not what the
    // constructor was given.
    m_settings.Read();
    const WaveformConversionOptions& o = m_settings.options;
    // Any stored format other than 1 is shown as 0, so one of the two buttons is always checked.
    if (QAbstractButton* b = m_fileFormat->button(o.m_nFileFormat == 1 ? 1 : 0))
        b->setChecked(true);
    // A number with no button gives null and leaves every delimiter unchecked. A stored 5, for
    // example, checks nothing, and OnOK then stores 0 unless the user picks one.
    if (QAbstractButton* b = m_delimiter->button(o.m_nDelimiterEnum))
        b->setChecked(true);
    m_raw->setChecked(o.m_bRawADCValues != 0);
    m_header->setChecked(o.m_bIncludeHeader != 0);
    // Needed after the format button is checked, since the enabled state is taken from it.
    EnableDelimiters();
    m_source->setText(m_settings.m_strSource);
    m_dest->setText(m_settings.m_strDest);
}

// Copies the controls into m_settings and writes the profile in one go, so the caller of DoModal
// and the next opening see the same choice. The paths are taken as typed, without a check.
BOOL CWaveformOptionsDialog::OnOK() {
    WaveformConversionOptions& o = m_settings.options;
    // checkedId is -1 when no button of the group is checked; qMax turns that into 0, the first
    // button.
    o.m_nFileFormat = qMax(0, m_fileFormat->checkedId());
    o.m_nDelimiterEnum = qMax(0, m_delimiter->checkedId());
    o.m_bRawADCValues = m_raw->isChecked() ? 1 : 0;
    o.m_bIncludeHeader = m_header->isChecked() ? 1 : 0;
    m_settings.m_strSource = m_source->text();
    m_settings.m_strDest = m_dest->text();
    m_settings.Write();
    return TRUE;
}

// Disabling leaves the checked button as it is, so the delimiter survives a switch of format. With
// Tab chosen and amplitude only, OnOK still stores delimiter 2 beside format 0.
void CWaveformOptionsDialog::EnableDelimiters() {
    const bool time = m_fileFormat->checkedId() == 1;
    for (QAbstractButton* b : m_delimiter->buttons())
        b->setEnabled(time);
}

// ---- One file -------------------------------------------------------------------------------------------

CConvertWaveformDialog::CConvertWaveformDialog(QWidget* parent)
    : CWaveformOptionsDialog(parent, WaveformConversionSettings::OneFile(),
                             QStringLiteral("Convert Velmar Binary Waveform to ASCII"), QString(),
                             QStringLiteral("Source file"), QStringLiteral("Destination file"),
                             QStringLiteral("Use same path && name")) {}

BOOL CConvertWaveformDialog::OnOK() {
    // Has to run first, because it brings m_settings.m_strDest up to date for the test below. It
    // also writes the profile, so the choice is kept even when the user then refuses to overwrite.
    // Its result is always TRUE and needs no test.
    CWaveformOptionsDialog::OnOK();
    if (FileExists(m_settings.m_strDest)) {
        const QString question = QStringLiteral("%1\n\nThis file already exists !\nO.K. to overwrite it ?")
                                     .arg(m_settings.m_strDest);
        if (QvMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return FALSE;
    }
    return TRUE;
}

void CConvertWaveformDialog::OnBrowseSource() {
    FileDialogRequest request;
    request.defaultExtension = QStringLiteral("trc");
    request.fileName = m_source->text();
    request.filter = QStringLiteral("Trace Files (*.trc)|*.trc|All Files (*.*)|*.*||");
    // Only the folder has to exist for this flag; a file name that does not exist is not turned
    // away by it.
    request.flags = OFN_PATHMUSTEXIST;
    request.owner = this;
    if (RunFileDialog(request) == IDOK)
        m_source->setText(request.chosenPath);
}

// The overwrite prompt covers only a name picked here. A path typed into the field skips it and
// meets the question in OnOK instead.
void CConvertWaveformDialog::OnBrowseDest() {
    FileDialogRequest request;
    request.save = true;
    request.defaultExtension = QStringLiteral("txt");
    request.fileName = m_dest->text();
    request.filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
    request.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    request.owner = this;
    if (RunFileDialog(request) == IDOK)
        m_dest->setText(request.chosenPath);
}

void CConvertWaveformDialog::OnSameAsSource() {
    QString dest;
    // When no destination can be derived from the source, the field keeps what it had.
    if (WaveformConversion::SamePathAndName(m_source->text(), dest))
        m_dest->setText(dest);
}

// ---- A folder -------------------------------------------------------------------------------------------

CBatchConvertDialog::CBatchConvertDialog(QWidget* parent)
    : CWaveformOptionsDialog(
          parent, WaveformConversionSettings::Batch(),
          QStringLiteral("Batch Waveform Conversion (Velmar Binary to ASCII)"),
          QStringLiteral(
              "Batch waveform conversion converts ALL Velmar Binary waveform files in the source path "
              "into plain ASCII text files which will be stored in the destination path.\n\n"
              "Destination files will have the same name as the source, but with the extension "
              "'.txt' appended."),
          QStringLiteral("Source path"), QStringLiteral("Destination path"),
          QStringLiteral("Destination = Source")) {}

void CBatchConvertDialog::OnBrowseSource() {
    // The variable goes both ways: it carries the field's present text in and the chosen folder
    // out, and the field changes only when the call reports success.
    QString folder = m_source->text();
    if (BrowseForFolder(this, QStringLiteral("Select source path"), folder))
        m_source->setText(folder);
}

void CBatchConvertDialog::OnBrowseDest() {
    QString folder = m_dest->text();
    if (BrowseForFolder(this, QStringLiteral("Select destination path"), folder))
        m_dest->setText(folder);
}

void CBatchConvertDialog::OnSameAsSource() {
    // Source and destination may be the same folder, as the results carry an added '.txt' in their
    // names.
    m_dest->setText(m_source->text());
}
