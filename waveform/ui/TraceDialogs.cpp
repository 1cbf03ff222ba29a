// The trace list's dialogs (see TraceDialogs.h).
#include "waveform/ui/TraceDialogs.h"

#include "framework/Profile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <climits>

namespace {
enum : int {
    IDC_ALL_POINTS = 1021,
    IDC_FROM_FIRST_POINT = 1023,
    IDC_ALL_SEGMENTS = 1025,
    IDC_BYTE = 1075,
    IDC_WORD = 1077,
    IDC_SPARSING = 1080,
    IDC_NUMBER_OF_POINTS = 1082,
    IDC_FIRST_POINT = 1084,
    IDC_SEGMENT_NUMBER = 1086,
    IDC_NO_SPARSING = 1090,
    IDC_DESCRIPTOR_TEXT = 1109,
    IDC_AMPLITUDE_ONLY = 1205,
    IDC_TIME_AND_AMPLITUDE = 1206,
    IDC_SPACE = 1207,
    IDC_COMMA = 1208,
    IDC_TAB = 1209,
    IDC_RAW_VALUES = 1225,
    IDC_INCLUDE_HEADER = 1226,
    IDC_ADVANCED = 1259,
};
// The height of the Capture Trace dialog without its advanced part (more when its fonts need it).
constexpr int kCollapsedHeight = 115;

// Section that the ASCII Trace Format dialog reads in its constructor and writes in OnOK. The
// entry names are spelled out in both places, so a renamed entry has to change in both or the
// saved choice is no longer found.
const QString kTraceSection = QStringLiteral("Trace");

// Makes the edit a child of the dialog even when it belongs in the advanced part; adding it to
// that part's layout moves it to the right parent.
QLineEdit* NumberEdit(Dialog* dialog, int id) {
    auto* edit = Dialog::WithId(new QLineEdit(dialog), id);
    edit->setMaximumWidth(110);
    return edit;
}
} // namespace

// ---- Capture Trace -------------------------------------------------------------------------------

CCaptureTraceDialog::CCaptureTraceDialog(QWidget* parent) : Dialog(parent) {
    setWindowTitle(QStringLiteral("Capture Trace"));
    m_points = NumberEdit(this, IDC_NUMBER_OF_POINTS);
    m_allPoints = WithId(new QCheckBox(QStringLiteral("All Points"), this), IDC_ALL_POINTS);
    m_first = NumberEdit(this, IDC_FIRST_POINT);
    m_fromFirstPoint = WithId(new QCheckBox(QStringLiteral("First Point"), this), IDC_FROM_FIRST_POINT);
    m_toggle = WithId(new QPushButton(QStringLiteral("Advanced>>"), this), IDC_ADVANCED);
    // A push button in a Qt dialog is auto-default, so without this Return could press the toggle
    // instead of accepting the dialog.
    m_toggle->setAutoDefault(false);
    connect(m_toggle, &QPushButton::clicked, this, &CCaptureTraceDialog::OnToggleAdvanced);

    auto* simple = new QGridLayout;
    simple->addWidget(new QLabel(QStringLiteral("Number Of Points"), this), 0, 0);
    simple->addWidget(m_points, 0, 1);
    simple->addWidget(m_allPoints, 0, 2);
    simple->addWidget(new QLabel(QStringLiteral("First Point"), this), 1, 0);
    simple->addWidget(m_first, 1, 1);
    simple->addWidget(m_fromFirstPoint, 1, 2);

    // One container holds the whole advanced part, so ShowExpanded can show or hide it with a
    // single call. Its layout is installed at construction, which means that each widget added
    // below becomes a child of the container and disappears with it.
    m_advanced = new QWidget(this);
    auto* advanced = new QGridLayout(m_advanced);
    advanced->setContentsMargins(0, 0, 0, 0);
    m_sparsing = NumberEdit(this, IDC_SPARSING);
    m_noSparsing = WithId(new QCheckBox(QStringLiteral("All Points"), m_advanced), IDC_NO_SPARSING);
    m_segment = NumberEdit(this, IDC_SEGMENT_NUMBER);
    m_allSegments = WithId(new QCheckBox(QStringLiteral("All Segments"), m_advanced), IDC_ALL_SEGMENTS);
    advanced->addWidget(new QLabel(QStringLiteral("Sparsing"), m_advanced), 0, 0);
    advanced->addWidget(m_sparsing, 0, 1);
    advanced->addWidget(m_noSparsing, 0, 2);
    advanced->addWidget(new QLabel(QStringLiteral("(2 = every other point....)"), m_advanced), 1, 1, 1, 2);
    advanced->addWidget(new QLabel(QStringLiteral("Segment Number"), m_advanced), 2, 0);
    advanced->addWidget(m_segment, 2, 1);
    advanced->addWidget(m_allSegments, 2, 2);
    auto* wordSize = new QGroupBox(QStringLiteral("Word Size"), m_advanced);
    // Both radios have the group box as parent, and Qt makes sibling radio buttons exclusive. That
    // is why checking one clears the other without a button group.
    m_byte = WithId(new QRadioButton(QStringLiteral("Byte"), wordSize), IDC_BYTE);
    m_word = WithId(new QRadioButton(QStringLiteral("Word"), wordSize), IDC_WORD);
    auto* advice = new QLabel(QStringLiteral("Acquired (non-processed) waveforms should be transferred using "
                                             "'Byte' mode. Most processed waveforms should be transferred "
                                             "using 'Word' mode."),
                              wordSize);
    advice->setWordWrap(true);
    auto* words = new QGridLayout(wordSize);
    words->addWidget(m_byte, 0, 0);
    words->addWidget(m_word, 1, 0);
    words->addWidget(advice, 0, 1, 2, 1);
    words->setColumnStretch(1, 1);
    advanced->addWidget(wordSize, 3, 0, 1, 3);

    auto* buttons = OkCancelRow(this);
    buttons->insertWidget(0, m_toggle);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(simple);
    layout->addLayout(buttons);
    // The advanced part goes below the buttons, so collapsing the dialog cuts off its bottom and
    // leaves the buttons where they are.
    layout->addWidget(m_advanced);
    setMinimumWidth(420);
}

// Reads the members and not the widgets, so what the user typed shows up here only after OnOK has
// returned TRUE. After a cancel it still gives the values the caller set.
CaptureChoice CCaptureTraceDialog::Choice() const {
    CaptureChoice c;
    c.allPoints = m_bAllPoints;
    c.allSegments = m_bAllSegments;
    c.noSparsing = m_bNoSparsing;
    c.sparsing = m_nSparsing;
    c.fromFirstPoint = m_bFromFirstPoint;
    c.segmentNumber = m_nSegmentNumber;
    c.numberOfPoints = m_nNumberOfPoints;
    c.firstPoint = m_nFirstPoint;
    c.wordSize = m_nWordSize;
    return c;
}

// Sets the members only. The widgets are filled from them in OnInitDialog, so a call after that
// point changes nothing on screen, and OnOK may overwrite it.
void CCaptureTraceDialog::SetChoice(const CaptureChoice& c) {
    m_bAllPoints = c.allPoints;
    m_bAllSegments = c.allSegments;
    m_bNoSparsing = c.noSparsing;
    m_nSparsing = c.sparsing;
    m_bFromFirstPoint = c.fromFirstPoint;
    m_nSegmentNumber = c.segmentNumber;
    m_nNumberOfPoints = c.numberOfPoints;
    m_nFirstPoint = c.firstPoint;
    m_nWordSize = c.wordSize;
}

// Fills the controls, then greys out those that do not apply, and finally measures the full dialog
// before collapsing it.
void CCaptureTraceDialog::OnInitDialog() {
    m_allPoints->setChecked(m_bAllPoints != 0);
    m_allSegments->setChecked(m_bAllSegments != 0);
    m_noSparsing->setChecked(m_bNoSparsing != 0);
    m_fromFirstPoint->setChecked(m_bFromFirstPoint != 0);
    m_sparsing->setText(QString::number(m_nSparsing));
    m_segment->setText(QString::number(m_nSegmentNumber));
    m_points->setText(QString::number(m_nNumberOfPoints));
    m_first->setText(QString::number(m_nFirstPoint));
    // A word size other than 0 or 1 matches neither comparison and leaves both radios clear. With
    // -1 they are also disabled below, and OnOK then keeps the -1.
    m_byte->setChecked(m_nWordSize == 0);
    m_word->setChecked(m_nWordSize == 1);
    // A negative segment number, such as -1, switches off sparsing as well as the segment. OnOK
    // tests isEnabled on these edits, so their numbers are then neither parsed nor changed.
    const bool segments = m_nSegmentNumber >= 0;
    for (QWidget* w : {static_cast<QWidget*>(m_segment), static_cast<QWidget*>(m_allSegments),
                       static_cast<QWidget*>(m_sparsing), static_cast<QWidget*>(m_noSparsing)})
        w->setEnabled(segments);
    m_byte->setEnabled(m_nWordSize >= 0);
    m_word->setEnabled(m_nWordSize >= 0);
    // The advanced part must be visible while adjustSize runs, or m_rcFull would record the short
    // form and expanding would have no full height to return to.
    m_advanced->show();
    adjustSize();
    m_rcFull = geometry();
    ShowExpanded(false);
}

void CCaptureTraceDialog::ShowExpanded(bool expanded) {
    m_bExpanded = expanded ? 1 : 0;
    m_toggle->setText(expanded ? QStringLiteral("<< Simple") : QStringLiteral("Advanced>>"));
    m_advanced->setVisible(expanded);
    if (expanded) {
        // Only the height goes back to the one measured at opening; the current width stays, so a
        // dialog the user has widened does not jump back. The size hint wins if the contents need
        // more than the recorded height.
        resize(width(), qMax(m_rcFull.height(), minimumSizeHint().height()));
    } else {
        // Hidden first, so that the layout lets the window shrink.
        layout()->activate();
        // The hint is the lower bound: if the layout needs 140 the window becomes 140 high, and if
        // it needs 90 it becomes 115.
        resize(width(), qMax(kCollapsedHeight, minimumSizeHint().height()));
    }
}

void CCaptureTraceDialog::OnToggleAdvanced() {
    ShowExpanded(!m_bExpanded);
}

// Parses into local copies first and stores them only after each check has passed. If the points
// are valid but the segment is not, the method returns FALSE with all members as they were.
BOOL CCaptureTraceDialog::OnOK() {
    int points = m_nNumberOfPoints, first = m_nFirstPoint, sparsing = m_nSparsing, segment = m_nSegmentNumber;
    // A value counts only where its box is cleared; only those must be numbers.
    if (!m_allPoints->isChecked() && !TakeInteger(m_points, 0, INT_MAX, points))
        return FALSE;
    if (!m_fromFirstPoint->isChecked() && !TakeInteger(m_first, 0, INT_MAX, first))
        return FALSE;
    // The edit is disabled when OnInitDialog found a negative segment number, and its old value
    // then passes through. Hiding the advanced part does not disable it, so a number entered there
    // is checked in the collapsed dialog too.
    if (m_sparsing->isEnabled() && !m_noSparsing->isChecked() &&
        !TakeInteger(m_sparsing, 0, INT_MAX, sparsing))
        return FALSE;
    if (m_segment->isEnabled() && !m_allSegments->isChecked() && !TakeInteger(m_segment, 0, INT_MAX, segment))
        return FALSE;
    m_nNumberOfPoints = points;
    m_nFirstPoint = first;
    m_nSparsing = sparsing;
    m_nSegmentNumber = segment;
    m_bAllPoints = m_allPoints->isChecked() ? 1 : 0;
    m_bFromFirstPoint = m_fromFirstPoint->isChecked() ? 1 : 0;
    m_bNoSparsing = m_noSparsing->isChecked() ? 1 : 0;
    m_bAllSegments = m_allSegments->isChecked() ? 1 : 0;
    // A negative word size means there was no choice to make, so it is kept; reading the radios
    // would turn it into 0, which means byte.
    if (m_nWordSize >= 0)
        m_nWordSize = m_word->isChecked() ? 1 : 0;
    return TRUE;
}

// ---- ASCII Trace Format --------------------------------------------------------------------------

CAsciiTraceFormatDialog::CAsciiTraceFormatDialog(QWidget* parent) : Dialog(parent) {
    setWindowTitle(QStringLiteral("ASCII Trace Format"));
    // The stored settings are loaded here and not in OnInitDialog, so a caller can still change
    // members between construction and DoModal. An entry that is not in the profile gives 0:
    // amplitude only, space, scaled values, no header.
    m_nFileFormat = Profile::GetInt(kTraceSection, QStringLiteral("FileFormat"), 0);
    m_nDelimiter = Profile::GetInt(kTraceSection, QStringLiteral("DelimiterEnum"), 0);
    m_bRawValues = Profile::GetInt(kTraceSection, QStringLiteral("RawADCValues"), 0);
    m_bIncludeHeader = Profile::GetInt(kTraceSection, QStringLiteral("IncludeHeader"), 0);

    auto* format = new QGroupBox(QStringLiteral("File Format"), this);
    auto* formatLayout = new QVBoxLayout(format);
    // The array index is the value kept in m_nFileFormat and in the profile, so swapping the
    // buttons would change the meaning of settings already saved. The delimiter array follows the
    // same rule.
    m_formats[0] =
        WithId(new QRadioButton(QStringLiteral("Amplitude Data Only"), format), IDC_AMPLITUDE_ONLY);
    m_formats[1] =
        WithId(new QRadioButton(QStringLiteral("Time and Amplitude Data"), format), IDC_TIME_AND_AMPLITUDE);
    auto* delimiter = new QGroupBox(QStringLiteral("Delimiter"), this);
    auto* delimiterLayout = new QVBoxLayout(delimiter);
    m_delimiters[0] = WithId(new QRadioButton(QStringLiteral("Space"), delimiter), IDC_SPACE);
    m_delimiters[1] = WithId(new QRadioButton(QStringLiteral("Comma"), delimiter), IDC_COMMA);
    m_delimiters[2] = WithId(new QRadioButton(QStringLiteral("Tab"), delimiter), IDC_TAB);
    for (QRadioButton* r : m_formats) {
        formatLayout->addWidget(r);
        // The clicked signal is used because setChecked does not emit it. With toggled, the first
        // setChecked in OnInitDialog could run TakeControls while the raw box is still clear and
        // overwrite a loaded raw value of 1 with 0.
        connect(r, &QRadioButton::clicked, this, &CAsciiTraceFormatDialog::UpdateControls);
    }
    for (QRadioButton* r : m_delimiters)
        delimiterLayout->addWidget(r);
    m_raw = WithId(new QCheckBox(QStringLiteral("Raw (unscaled) ADC values"), this), IDC_RAW_VALUES);
    connect(m_raw, &QCheckBox::clicked, this, &CAsciiTraceFormatDialog::UpdateControls);
    m_header = WithId(new QCheckBox(QStringLiteral("Include header"), this), IDC_INCLUDE_HEADER);

    auto* groups = new QHBoxLayout;
    groups->addWidget(format);
    groups->addWidget(delimiter);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(m_raw);
    layout->addWidget(m_header);
    layout->addLayout(OkCancelRow(this));
}

// A stored value outside the choices, such as delimiter 5, checks no button; TakeControls then
// leaves that 5 alone until the user picks one.
void CAsciiTraceFormatDialog::OnInitDialog() {
    for (int i = 0; i < 2; ++i)
        m_formats[i]->setChecked(m_nFileFormat == i);
    for (int i = 0; i < 3; ++i)
        m_delimiters[i]->setChecked(m_nDelimiter == i);
    m_raw->setChecked(m_bRawValues != 0);
    m_header->setChecked(m_bIncludeHeader != 0);
    UpdateControls();
}

// Copies the controls back to the members. The check boxes come out as 0 or 1 whatever number the
// profile held, so a stored 7 becomes 1.
void CAsciiTraceFormatDialog::TakeControls() {
    // A radio group with none chosen keeps its value (a stored value outside the choices).
    for (int i = 0; i < 2; ++i)
        if (m_formats[i]->isChecked())
            m_nFileFormat = i;
    for (int i = 0; i < 3; ++i)
        if (m_delimiters[i]->isChecked())
            m_nDelimiter = i;
    m_bRawValues = m_raw->isChecked() ? 1 : 0;
    m_bIncludeHeader = m_header->isChecked() ? 1 : 0;
}

void CAsciiTraceFormatDialog::UpdateControls() {
    // The members have to be current first, because the enabling below is worked out from them and
    // not from the buttons.
    TakeControls();
    // Takes both the caller's lock and a ticked raw box. The raw box itself is never disabled
    // here, so clearing it brings the layout choices back.
    const bool locked = m_bRawLock && m_bRawValues;
    for (QRadioButton* r : m_formats)
        r->setEnabled(!locked);
    // A delimiter matters only between two columns, so format 0 greys it out. The disabled buttons
    // keep their check, and the choice is still saved.
    for (QRadioButton* r : m_delimiters)
        r->setEnabled(m_nFileFormat == 1 && !locked);
}

BOOL CAsciiTraceFormatDialog::OnOK() {
    // Needed although UpdateControls already does this on clicks: the delimiter buttons and the
    // header box are not connected to it, so their last state is picked up only here.
    TakeControls();
    Profile::WriteInt(kTraceSection, QStringLiteral("FileFormat"), m_nFileFormat);
    Profile::WriteInt(kTraceSection, QStringLiteral("DelimiterEnum"), m_nDelimiter);
    Profile::WriteInt(kTraceSection, QStringLiteral("RawADCValues"), m_bRawValues);
    Profile::WriteInt(kTraceSection, QStringLiteral("IncludeHeader"), m_bIncludeHeader);
    return TRUE;
}

// ---- Waveform Properties -------------------------------------------------------------------------

CWaveformPropertiesDialog::CWaveformPropertiesDialog(QWidget* parent) : Dialog(parent) {
    setWindowTitle(QStringLiteral("Waveform Properties"));
    m_text = WithId(new QPlainTextEdit(this), IDC_DESCRIPTOR_TEXT);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont fixed(QStringLiteral("Monospace"));
    // If no font named Monospace is installed, the hint makes Qt look for a typewriter-style one,
    // which keeps the columns of the text aligned.
    fixed.setStyleHint(QFont::TypeWriter);
    m_text->setFont(fixed);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(OkCancelRow(this));
    resize(520, 480);
}

// The text goes one way, from m_strText into the box, so the caller must set it before DoModal.
// This class never copies the box back.
void CWaveformPropertiesDialog::OnInitDialog() {
    m_text->setPlainText(m_strText);
}
