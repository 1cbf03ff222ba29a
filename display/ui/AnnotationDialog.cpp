// The annotation dialog and the Qt choosers it asks.
#include "display/ui/AnnotationDialog.h"

#include "display/ui/PostIt.h"
#include "framework/Profile.h"
#include "framework/Prompter.h"
#include "resources/ResourceIds.h"
#include "resources/Strings.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
// Lets the user edit a note's text, font and colours, and supplies the Qt colour and font dialogs
// used for it. The dialog works on its own members: TakeFields reads the editor, a handler changes
// the members and ShowFields puts them back on screen, so a handler must take before it shows or
// typed text is lost. An accepted font is stored in the profile at once, where the next note
// without a font finds it. The note's size and position change in OnOK, once the tests have
// passed.
const QString kSection = QStringLiteral("ScopeDisplay");
} // namespace

void ClickArea::mousePressEvent(QMouseEvent* event) {
    // Acts on the press, not the release. Other buttons go to QFrame so that they get the normal
    // Qt handling.
    if (event->button() == Qt::LeftButton)
        emit clicked();
    else
        QFrame::mousePressEvent(event);
}

CColorSwatch::CColorSwatch(QWidget* parent) : ClickArea(parent) {
    setFixedSize(22, 18);
    setCursor(Qt::PointingHandCursor);
}

void CColorSwatch::SetColor(COLORREF colour) {
    m_crColor = colour;
    update();
}

void CColorSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Border and fill take the same colour, so the whole swatch shows it.
    DrawFilledRect(&painter, 0, 0, width(), height(), m_crColor, m_crColor);
}

// ---- The dialog ----------------------------------------------------------------------------------

CAnnotationDialog::CAnnotationDialog(QWidget* parent) : Dialog(parent) {
    setWindowTitle(QStringLiteral("Quorvex Annotation Dialog"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Enter the annotation text."), this));
    m_pEdit = WithId(new QTextEdit(this), IDC_TEXT);
    // Pasted text loses its formatting, as a note has one font and one colour for all its text.
    m_pEdit->setAcceptRichText(false);
    // Tab moves to the next control instead of entering a tab character in the note.
    m_pEdit->setTabChangesFocus(true);
    m_pEdit->setMinimumSize(360, 110);
    layout->addWidget(m_pEdit);

    auto* row = new QHBoxLayout;
    auto* buttons = new QGridLayout;
    auto* font = WithId(new QPushButton(QStringLiteral("&Font"), this), IDC_FONT);
    auto* text = WithId(new QPushButton(QStringLiteral("&Text Color"), this), IDC_TEXT_COLOR);
    auto* back = WithId(new QPushButton(QStringLiteral("&Background Color"), this), IDC_BACK_COLOR);
    auto* defaults = WithId(new QPushButton(QStringLiteral("Defaults"), this), IDC_DEFAULTS);
    // Push buttons in a QDialog are auto-default, so Enter could press one of these; switching
    // that off leaves Enter to the OK and Cancel row.
    for (QPushButton* b : {font, text, back, defaults})
        b->setAutoDefault(false);
    m_pTextSwatch = WithId(new CColorSwatch(this), IDC_TEXT_SWATCH);
    m_pBackSwatch = WithId(new CColorSwatch(this), IDC_BACK_SWATCH);
    buttons->addWidget(font, 0, 0);
    buttons->addWidget(text, 1, 0);
    buttons->addWidget(m_pTextSwatch, 1, 1);
    buttons->addWidget(back, 2, 0);
    buttons->addWidget(m_pBackSwatch, 2, 1);
    buttons->addWidget(defaults, 3, 0);
    row->addLayout(buttons);

    // The font's name and size; a click on them opens the font chooser too.
    auto* fields = WithId(new ClickArea(this), IDC_FONT_FIELDS);
    fields->setFrameShape(QFrame::StyledPanel);
    fields->setCursor(Qt::PointingHandCursor);
    auto* grid = new QGridLayout(fields);
    grid->addWidget(new QLabel(QStringLiteral("Font name"), fields), 0, 0);
    m_pFontName = WithId(new QLabel(fields), IDC_FONT_NAME);
    grid->addWidget(m_pFontName, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Font size"), fields), 1, 0);
    m_pPointSize = WithId(new QLabel(fields), IDC_POINT_SIZE);
    grid->addWidget(m_pPointSize, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("pt. size"), fields), 1, 2);
    row->addWidget(fields, 1, Qt::AlignTop);
    layout->addLayout(row);
    layout->addLayout(OkCancelRow(this));

    connect(font, &QPushButton::clicked, this, &CAnnotationDialog::OnFont);
    // The field panel and the two swatches share the slots of their buttons, so either way in
    // behaves the same.
    connect(fields, &ClickArea::clicked, this, &CAnnotationDialog::OnFont);
    connect(text, &QPushButton::clicked, this, &CAnnotationDialog::OnTextColor);
    connect(m_pTextSwatch, &ClickArea::clicked, this, &CAnnotationDialog::OnTextColor);
    connect(back, &QPushButton::clicked, this, &CAnnotationDialog::OnBackColor);
    connect(m_pBackSwatch, &ClickArea::clicked, this, &CAnnotationDialog::OnBackColor);
    connect(defaults, &QPushButton::clicked, this, &CAnnotationDialog::OnDefaults);
}

COLORREF CAnnotationDialog::DefaultBackColor() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The values are 0x00BBGGRR: 0x0080FFFF is red 255, green 255, blue 128, a pale yellow, and
    // 0x0000FFFF is full yellow for screens of low colour depth or when there is no screen.
    return screen && screen->depth() >= 16 ? 0x0080FFFFu : 0x0000FFFFu;
}

// Reads the same six keys that WriteProfileFont writes; a field added to one must be added to the
// other. The remaining LogFont fields stay 0. Keys not yet stored give Arial, 13 pixels high,
// normal weight.
LogFont CAnnotationDialog::ProfileFont() {
    LogFont f;
    f.faceName = Profile::GetString(kSection, QStringLiteral("FontName"), QStringLiteral("Arial"));
    f.charSet = Profile::GetInt(kSection, QStringLiteral("CharSet"), 0);
    f.width = Profile::GetInt(kSection, QStringLiteral("FontWidth"), 0);
    f.height = Profile::GetInt(kSection, QStringLiteral("FontHeight"), -13);
    f.weight = Profile::GetInt(kSection, QStringLiteral("FontWeight"), 400);
    f.italic = Profile::GetInt(kSection, QStringLiteral("FontItalic"), 0);
    return f;
}

void CAnnotationDialog::WriteProfileFont(const LogFont& f) {
    Profile::WriteInt(kSection, QStringLiteral("CharSet"), f.charSet);
    Profile::WriteInt(kSection, QStringLiteral("FontWidth"), f.width);
    Profile::WriteInt(kSection, QStringLiteral("FontHeight"), f.height);
    Profile::WriteInt(kSection, QStringLiteral("FontWeight"), f.weight);
    Profile::WriteInt(kSection, QStringLiteral("FontItalic"), f.italic);
    Profile::WriteString(kSection, QStringLiteral("FontName"), f.faceName);
}

void CAnnotationDialog::OnInitDialog() {
    // A new note comes with no font and starts from the last one chosen; an edited note keeps its own.
    if (m_LogFont.IsEmpty())
        m_LogFont = ProfileFont();
    FontFieldsFromLogFont();
    ShowFields();
    m_pEdit->selectAll();
    m_pEdit->setFocus();
}

void CAnnotationDialog::FontFieldsFromLogFont() {
    m_strFontName = m_LogFont.faceName;
    // The size follows from the height and this widget's resolution: 13 pixels at 96 per inch are
    // 13 x 72 / 96 = 9.75, about 10 points. Call this after each change of m_LogFont, or the label
    // and the range test in OnOK use the old size.
    m_nPointSize = PointSizeOf(m_LogFont.height, logicalDpiY());
}

void CAnnotationDialog::ShowFields() {
    // setPlainText resets the cursor and the undo history, so the editor is refilled only when its
    // text differs. Both sides are compared with CR LF, the form m_strText is kept in.
    if (WithCrLf(m_pEdit->toPlainText()) != m_strText)
        m_pEdit->setPlainText(WithLf(m_strText));
    m_pFontName->setText(m_strFontName);
    m_pPointSize->setText(QString::number(m_nPointSize));
    m_pTextSwatch->SetColor(m_crTextColor);
    m_pBackSwatch->SetColor(m_crBackColor);
}

void CAnnotationDialog::TakeFields() {
    m_strText = WithCrLf(m_pEdit->toPlainText());
}

void CAnnotationDialog::OnTextColor() {
    ChooseColor(m_crTextColor);
}

void CAnnotationDialog::OnBackColor() {
    ChooseColor(m_crBackColor);
}

void CAnnotationDialog::ChooseColor(COLORREF& colour) {
    TakeFields();
    // The chooser works on a copy, which is taken over only after it answers true, so a cancel
    // cannot change the colour.
    uint32_t chosen = colour;
    if (NoteChoosers::Instance().ChooseColor(chosen))
        colour = chosen;
    ShowFields();
}

void CAnnotationDialog::OnFont() {
    TakeFields();
    LogFont chosen = m_LogFont;
    if (!NoteChoosers::Instance().ChooseFont(chosen))
        return;
    // These four fields are not stored in the profile. Clearing them makes the note's font equal
    // to what ProfileFont will read back.
    chosen.outPrecision = chosen.clipPrecision = chosen.quality = chosen.pitchAndFamily = 0;
    m_LogFont = chosen;
    FontFieldsFromLogFont();
    ShowFields();
    // Saved here and not in OnOK, so the choice stays the starting font for new notes even when
    // the dialog is then cancelled.
    WriteProfileFont(m_LogFont);
}

void CAnnotationDialog::OnDefaults() {
    TakeFields();
    m_LogFont.faceName = QStringLiteral("Arial");
    m_LogFont.height = -13;
    m_LogFont.width = 0;
    m_crTextColor = 0;
    m_crBackColor = DefaultBackColor();
    FontFieldsFromLogFont();
    ShowFields();
}

BOOL CAnnotationDialog::OnOK() {
    // Must come first, because the measuring below uses m_strText and would otherwise miss the
    // latest typing.
    TakeFields();
    // Accepts 4 to 72 points. The size cannot be typed in this dialog, but the font chooser or a
    // stored height can bring one outside that range.
    const QString problem = IntegerProblem(QString::number(m_nPointSize), 4, 72);
    if (!problem.isEmpty()) {
        QvMessageBox(problem, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Without a text window or its note there is nothing to measure or move, and the dialog simply
    // closes with its members filled.
    if (!m_pTextWnd || !m_pTextWnd->m_pPostIt)
        return TRUE;
    CPostIt* note = m_pTextWnd->m_pPostIt;
    const QSize size = m_pTextWnd->MeasureText(m_strText, &m_LogFont);
    const QSize image = note->ImageSize();
    // Returning FALSE before the note is touched keeps its old size and position, so the user can
    // shorten the text or pick a smaller font.
    if (!FitsImage(size, image)) {
        QvMessageBox(LoadResString(IDS_NOTE_TOO_LARGE), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    note->m_sizeImage = size;
    // Uses the new size, since a note that has grown may now reach over the picture's edge from
    // its old position.
    note->m_ptImage = PulledIntoImage(note->m_ptImage, size, image);
    return TRUE;
}

// ---- The Qt choosers -----------------------------------------------------------------------------

namespace {
class QtNoteChoosers : public NoteChoosers {
public:
    bool ChooseColor(uint32_t& colour) override {
        const QColor chosen = QColorDialog::getColor(ColorFromColorRef(colour), QApplication::activeWindow());
        // getColor returns an invalid colour when the user cancels; colour is then left alone.
        if (!chosen.isValid())
            return false;
        colour = RGB(chosen.red(), chosen.green(), chosen.blue());
        return true;
    }
    bool ChooseFont(LogFont& font) override {
        bool ok = false;
        QWidget* parent = QApplication::activeWindow();
        const QFont chosen =
            QFontDialog::getFont(&ok, FontOf(font), parent, QString(), QFontDialog::ScalableFonts);
        if (!ok)
            return false;
        // The height in pixels depends on the resolution, so the active window's is used, or 96
        // when no window is active.
        const int dpi = parent ? parent->logicalDpiY() : 96;
        const LogFont picked = LogFontOf(chosen, dpi);
        // Only these four fields are taken over; charSet and width keep the values the caller
        // passed in.
        font.faceName = picked.faceName;
        font.height = picked.height;
        font.weight = picked.weight;
        font.italic = picked.italic;
        return true;
    }
};
} // namespace

void InstallNoteChoosers() {
    // Static because Install is given its address: the object has to outlive this call.
    static QtNoteChoosers choosers;
    NoteChoosers::Install(&choosers);
}
