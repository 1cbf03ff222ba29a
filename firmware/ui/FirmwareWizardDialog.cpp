// The firmware update wizard's window and its pages.
#include "firmware/ui/FirmwareWizardDialog.h"

#include "firmware/ui/FirmwareAdvancedDialog.h"
#include "shell/ui/AboutDialogs.h"
#include "shell/ui/Pictures.h"
#include "shell/ui/StaticLink.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A static text shows "&Next" as the button's name, "Next" ("&&" stands for "&").
QString WithoutMnemonics(const QString& text) {
    QString shown;
    // Skipping the "&" and then copying the next character without testing it is what keeps one
    // "&" of a pair: "R&&D &Next" becomes "R&D Next". A lone "&" at the very end has nothing after
    // it and is kept.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// The members and the controls of one page, by control id.
class WidgetExchange : public CDataExchange {
public:
    // save gives the direction: TRUE copies the controls into the page's members, FALSE the
    // members into the controls. An id with no matching control on the page is passed over
    // silently.
    WidgetExchange(QWidget& page, BOOL save) : CDataExchange(save), m_page(page) {}

    // An edit field goes both ways. A label is only written, so on saving its member keeps its
    // value.
    void Text(int id, QString& value) override {
        if (auto* edit = Find<QLineEdit>(id)) {
            if (m_bSaveAndValidate)
                value = edit->text();
            else
                edit->setText(value);
        } else if (auto* label = Find<QLabel>(id); label && !m_bSaveAndValidate) {
            label->setText(WithoutMnemonics(value));
        }
    }
    // The direction is not looked at: the items are replaced on saving too. clear() drops the
    // current choice, so an index has to be set after this call, and one read after it is no
    // longer the user's.
    void ListItems(int id, const QStringList& items) override {
        if (auto* combo = Find<QComboBox>(id)) {
            combo->clear();
            combo->addItems(items);
        } else if (auto* list = Find<QListWidget>(id)) {
            list->clear();
            list->addItems(items);
        }
    }
    // For both kinds of control, -1 means that no item is chosen.
    void ListIndex(int id, int& index) override {
        if (auto* combo = Find<QComboBox>(id)) {
            if (m_bSaveAndValidate)
                index = combo->currentIndex();
            else
                combo->setCurrentIndex(index);
        } else if (auto* list = Find<QListWidget>(id)) {
            if (m_bSaveAndValidate)
                index = list->currentRow();
            else
                list->setCurrentRow(index);
        }
    }
    // The buttons of a group need consecutive ids, and value is the offset from the first: with
    // ids 1213 and 1214, a checked 1214 gives 1. On saving with none checked, value stays as it
    // was.
    void Radio(int firstId, int& value) override {
        QList<QRadioButton*> group;
        // The group ends at the first id that is not a radio button of this page, so a gap in the
        // ids cuts off the buttons behind it.
        for (int id = firstId; auto* button = Find<QRadioButton>(id); ++id)
            group.append(button);
        for (int i = 0; i < group.size(); ++i) {
            if (m_bSaveAndValidate && group[i]->isChecked())
                value = i;
            else if (!m_bSaveAndValidate)
                group[i]->setChecked(i == value);
        }
    }

private:
    // A control's object name is its id in decimal. The search covers nested widgets but stays
    // within this page, so two pages can use the same id; a control of another class than T is not
    // found.
    template <class T> T* Find(int id) const { return m_page.findChild<T*>(QString::number(id)); }
    QWidget& m_page;
};

// Returns the widget with its own type, so that creating it, giving it an id and using it fit in
// one expression.
template <class T> T* WithId(T* widget, int id) {
    return Dialog::WithId(widget, id);
}

// Adds to the end of the page's column, so the order of the calls in a builder is the order on
// screen. Plain text keeps characters such as "<" from being taken for markup.
QLabel* Para(CFirmwareWizardPageWidget* page, const QString& text, bool bold = false) {
    auto* label = new QLabel(text, page);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        // The size is relative to the label's own font: 10 points become 12.
        font.setPointSizeF(font.pointSizeF() * 1.2);
        label->setFont(font);
    }
    page->Column()->addWidget(label);
    return label;
}

// A static text of the page filled on entry.
QLabel* Static(CFirmwareWizardPageWidget* page, int id, bool bold = false) {
    // The label is empty until the page's data exchange writes to it by its id.
    QLabel* label = Para(page, QString(), bold);
    return WithId(label, id);
}

// Only creates the field; the caller puts it in a layout. A limit of 0 leaves Qt's own maximum
// length in place.
QLineEdit* Edit(QWidget* parent, int id, bool readOnly, int limit = 0) {
    auto* edit = WithId(new QLineEdit(parent), id);
    edit->setReadOnly(readOnly);
    if (limit > 0)
        edit->setMaxLength(limit);
    return edit;
}

QPushButton* Button(CFirmwareWizardPageWidget* page, int id, const QString& text) {
    auto* button = WithId(new QPushButton(text, page), id);
    // In a dialog, Enter presses a focused auto-default button. Turning that off leaves Enter to
    // the wizard's Next or Finish.
    button->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addWidget(button);
    // The stretch takes up the rest of the row, so the button keeps its natural width.
    row->addStretch();
    page->Column()->addLayout(row);
    return button;
}

// Sets only the text shown. The address goes into the link later, through MakeLink with the same
// id.
CStaticLink* Link(CFirmwareWizardPageWidget* page, int id, const QString& text) {
    auto* link = WithId(new CStaticLink(QString(), FALSE, page), id);
    link->setText(text);
    page->Column()->addWidget(link);
    return link;
}

// A label and a field in one row.
void Field(CFirmwareWizardPageWidget* page, const QString& label, QLineEdit* edit) {
    auto* row = new QHBoxLayout;
    auto* name = new QLabel(label, page);
    // The common minimum width makes the fields of successive rows start at the same place, as
    // long as no label is wider than 110 pixels.
    name->setMinimumWidth(110);
    row->addWidget(name);
    row->addWidget(edit, 1);
    page->Column()->addLayout(row);
}

// A numbered step: its number, then its text (or control) beside it.
void Step(CFirmwareWizardPageWidget* page, QLabel* number, QWidget* text) {
    auto* row = new QHBoxLayout;
    number->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The fixed width makes the texts of all steps start at the same place, whatever the number.
    number->setFixedWidth(18);
    row->addWidget(number, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    page->Column()->addLayout(row);
}

// Formats like Para but joins no layout, for texts that go into a Step or a nested column.
QLabel* Plain(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The closing pages' invitation and the link to the maker's site, whose address is its own text.
void WebsiteLine(CFirmwareWizardPageWidget* p) {
    // Three pages use this with the same link id, which works because controls are looked up
    // within one page.
    Para(p, QStringLiteral("Feel free to visit the Velmar website !"));
    Link(p, CFirmwareUpdateWizardClosingPage::IDC_WEB_LINK, MakerWebAddress());
}

// Holds fixed texts only. The sheet parameter is unused but needed, since the builders share one
// signature to fit the PageBuilder table.
void BuildStart(CFirmwareWizardPageWidget* p, CFirmwareUpdateWizardSheet&) {
    Para(p, QStringLiteral("Welcome to the Firmware Update Wizard"), true);
    Para(p, QStringLiteral(
                "This wizard updates the firmware of your Velmar instrument from the Internet or from "
                "a Velmar-supplied CD."));
    Para(p, QStringLiteral("IMPORTANT"), true);
    Para(p, QStringLiteral("To update from a CD, insert the CD now."));
    Para(p,
         QStringLiteral("If your connection to the Internet is made by hand (modem), connect to the Internet "
                        "now."));
    // A label with no buddy would show the "&" itself, so it is taken out of the button's name.
    Para(p, WithoutMnemonics(QStringLiteral("Click the &Next button to start the update process. ")));
}

void BuildNoConnection(CFirmwareWizardPageWidget* p, CFirmwareUpdateWizardSheet&) {
    Para(p, QStringLiteral("The connection to the Velmar Internet server could not be established."), true);
    Para(p, QStringLiteral("Please connect to the Internet, then press the Back button to try again."));
    Para(p,
         QStringLiteral("Your connection may not allow FTP transfers. To test it, open this address of the "
                        "Velmar server with your web browser:"));
    // The address is filled in on entry; making it selectable lets the user copy it into the
    // browser.
    Static(p, CFirmwareUpdateWizardNoConnection::IDC_SERVER_ADDRESS)
        ->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Para(p,
         QStringLiteral("The browser should show the list of the files in the server's firmware folder. If "
                        "it shows an error instead, FTP transfers are blocked between this PC and the "
                        "Internet; ask your network administrator."));
}

void BuildConnected(CFirmwareWizardPageWidget* p, CFirmwareUpdateWizardSheet& sheet) {
    // The click handler keeps this reference, so the sheet has to outlive the window. Passing p as
    // the connection's context ends the connection together with the page's widget.
    CFirmwareUpdateWizardConnected& page = sheet.m_Connected;
    Static(p, CFirmwareUpdateWizardConnected::IDC_DOWNLOADED);
    Para(p, QStringLiteral("Connect your instrument to this PC by RS232, GPIB or the network, then press "
                           "\"Find Scope\" to find it and choose it."));
    QObject::connect(Button(p, CFirmwareUpdateWizardConnected::IDC_FIND_SCOPE, QStringLiteral("Find Scope")),
                     &QPushButton::clicked, p, [&page] { page.OnFindScope(); });
    Para(p, QStringLiteral("If you press Next without a connection to the instrument, you will be asked to "
                           "enter its data by hand."));
}

void BuildIdentifyScope(CFirmwareWizardPageWidget* p, CFirmwareUpdateWizardSheet&) {
    using Page = CFirmwareUpdateWizardIdentifyScope;
    Para(p, QStringLiteral("The wizard determined the model number of your instrument:"), true);
    // The three fields are read-only: they show what was found out about the instrument, and data
    // to be typed in has its own page, built by BuildScopeData.
    Field(p, QStringLiteral("Model"), Edit(p, Page::IDC_MODEL, true));
    Field(p, QStringLiteral("Serial Number"), Edit(p, Page::IDC_SERIAL_NUMBER, true));
    Field(p, QStringLiteral("Current Version"), Edit(p, Page::IDC_CURRENT_VERSION, true));
    Static(p, Page::IDC_NEXT_TEXT);
}

void BuildSelectScope(CFirmwareWizardPageWidget* p, CFirmwareUpdateWizardSheet& sheet) {
    CFirmwareUpdateWizardSelectScope& page = sheet.m_SelectScope;
    using Page = CFirmwareUpdateWizardSelectScope;
    Para(p, QStringLiteral("The wizard could not determine the model of your instrument."), true);
    Para(p,
         QStringLiteral("An instrument with a floppy drive can still be updated: choose its model below."));
    // The box starts empty and gets its models through ListItems. Since it is not editable, the
    // user can only pick one of them, and the index is enough to identify the choice.
    auto* models = WithId(new QComboBox(p), Page::IDC_MODELS);
    models->setEditable(false);
    p->Column()->addWidget(models);
    Para(p,
         QStringLiteral("The model and the firmware version are shown on the instrument: press SHOW STATUS "
                        "and select 'System'."));
    Para(p, QStringLiteral("Older instruments with a 68020 CPU cannot be updated remotely."));
    QObject::connect(Button(p, Page::IDC_CPU_HELP, QStringLiteral("How to determine the CPU type ?")),
                     &QPushButton::clicked, p, [&page] { page.OnCpuHelp(); });
}

void BuildScopeData(CFirmwareWizardPageWidget* p, CFirmwareUpdateWizardSheet&) {
    using Page = CFirmwareUpdateWizardScopeData;
    // A Step takes one widget beside its number, so the text and its field are wrapped together.
    // The wrapper has no id: ShowControl can reach the number and the field, but not the step as a
    // whole.
    auto* version = new QWidget(p);
    auto* versionColumn = new QVBoxLayout(version);
    // Without the zero margins the text would sit lower than the step's number and further in.
    versionColumn->setContentsMargins(0, 0, 0, 0);
    versionColumn->addWidget(Plain(version, QStringLiteral("Enter the current firmware revision of your "
                                                           "instrument, for example 7.2.0 (shown under SHOW "
                                                           "STATUS, 'System'):")));
    versionColumn->addWidget(Edit(version, Page::IDC_VERSION, false, Page::kVersionLimit));
    Step(p, WithId(Plain(p, QStringLiteral("1.")), Page::IDC_STEP1), version);

    auto* serial = new QWidget(p);
    auto* serialColumn = new QVBoxLayout(serial);
    serialColumn->setContentsMargins(0, 0, 0, 0);
    // Unlike the first step's text, this one has an id, so the page can hide or show it along with
    // the number and the field.
    serialColumn->addWidget(WithId(Plain(serial, QStringLiteral("Enter the serial number of your instrument "
                                                                "(on the back of the instrument, or on its "
                                                                "System page):")),
                                   Page::IDC_SERIAL_TEXT));
    serialColumn->addWidget(Edit(serial, Page::IDC_SERIAL_NUMBER, false, Page::kSerialLimit));
    Step(p, WithId(Plain(p, QStringLiteral("2.")), Page::IDC_STEP2), serial);
}

void BuildShowUpdate(CFirmwareWizardPageWidget* p, CFirmwareUpdateWizardSheet& sheet) {
    CFirmwareUpdateWizardShowUpdate& page = sheet.m_ShowUpdate;
    using Page = CFirmwareUpdateWizardShowUpdate;
    Para(p, QStringLiteral("An upgrade to the version shown below is available for your instrument."), true);
    auto* latest = Edit(p, Page::IDC_LATEST_RELEASE, true);
    // The row is laid out by hand instead of with Field because the label needs an id of its own,
    // which Field does not give it.
    auto* row = new QHBoxLayout;
    row->addWidget(WithId(new QLabel(QStringLiteral("Latest Release"), p), Page::IDC_LATEST_LABEL));
    row->addWidget(latest, 1);
    p->Column()->addLayout(row);
    Para(p, QStringLiteral("The release notes and the documentation are PDF files, which Adobe Acrobat "
                           "reads:"));
    // The link has no address yet; the page supplies it through MakeLink.
    Link(p, Page::IDC_READER_LINK, QStringLiteral("Adobe Acrobat Download Web Page"));
    Para(p, QStringLiteral("You can fetch the release notes before you download the update."));
    QObject::connect(Button(p, Page::IDC_RELEASE_NOTES, QStringLiteral("Get Release Notes")),
                     &QPushButton::clicked, p, [&page] { page.OnReleaseNotes(); });
    QObject::connect(Button(p, Page::IDC_ADVANCED, QStringLiteral("Advanced")), &QPushButton::clicked, p,
                     [&page] { page.OnAdvanced(); });
}

void BuildUpdateFlash(CFirmwareWizardPageWidget* p, CFirmwareUpdateWizardSheet&) {
    // The bold headline comes from the page on entry, while the warnings below it are fixed.
    Static(p, 1301, true);
    Para(p, QStringLiteral("The wizard is ready to update your instrument."));
    Para(p, QStringLiteral("Do not interrupt the power of the instrument during the update, or it will need "
                           "service."));
    Para(p, QStringLiteral("There is no return to an earlier version without service."));
    Para(p, WithoutMnemonics(QStringLiteral("Click the &Next button to proceed with the Firwmare Update.")));
}

void BuildCreateFloppy(CFirmwareWizardPageWidget* p, CFirmwareUpdateWizardSheet&) {
    Static(p, 1301, true);
    Static(p, 1235);
    auto* group = new QGroupBox(QStringLiteral("Drive Letter"), p);
    auto* radios = new QHBoxLayout(group);
    auto* buttons = new QButtonGroup(group);
    // The ids have to stay consecutive and in this order, because Radio counts up from the first:
    // A: gives 0 and B: gives 1.
    for (const auto& [id, text] : {std::pair{1213, "A:"}, std::pair{1214, "B:"}}) {
        auto* radio = WithId(new QRadioButton(QString::fromLatin1(text), group), id);
        buttons->addButton(radio);
        radios->addWidget(radio);
    }
    p->Column()->addWidget(group);
    // These two texts stand below the drive choice and, like the two at the top, are empty until
    // the page fills them.
    Static(p, 1239);
    Static(p, 1236);
}

void BuildProcedure(CFirmwareWizardPageWidget* p, CFirmwareUpdateWizardSheet&) {
    Para(p, QStringLiteral("Manual Firmware Update Procedure"), true);
    // The first step's text depends on the page and is filled in by its id; the others are fixed.
    auto* first = WithId(Plain(p, QString()), 1235);
    Step(p, Plain(p, QStringLiteral("1")), first);
    const char* const steps[] = {
        "Insert the floppy disk labelled ***.FL1 (or FLA) into the instrument's drive.",
        "Press 'UTILITIES', then 'SPECIAL MODES'.",
        "Press 'Firmware Update'.",
        "Select 'Floppy' in 'Update From'.",
        "Press 'Update Flash' twice; the instrument asks for the second floppy disk by itself.",
    };
    // The first step is already on the page, so the five fixed ones are numbered 2 to 6. A step
    // added to the array gets its number by itself.
    int number = 2;
    for (const char* step : steps)
        Step(p, Plain(p, QString::number(number++)), Plain(p, QString::fromLatin1(step)));
    Para(p, QStringLiteral("An instrument without the 'Firmware Update' menu needs service to be updated."));
}

void BuildNotAvailable(CFirmwareWizardPageWidget* p, CFirmwareUpdateWizardSheet&) {
    Para(p, QStringLiteral("No firmware upgrade is currently available for this instrument."), true);
    Para(p, QStringLiteral("Please contact a Velmar service center."));
    WebsiteLine(p);
}

void BuildOtherFiles(CFirmwareWizardPageWidget* p, CFirmwareUpdateWizardSheet& sheet) {
    CFirmwareUpdateWizardOtherFiles& page = sheet.m_OtherFiles;
    Para(p, QStringLiteral("Further files, such as manuals, can be downloaded:"), true);
    // The files come from the page through ListItems, and the chosen row goes back through
    // ListIndex; OnDownload itself is given no row.
    auto* list = WithId(new QListWidget(p), 1215);
    list->setMinimumHeight(80);
    p->Column()->addWidget(list);
    Para(p, QStringLiteral("WARNING ! On-line manuals are normally large files !"));
    Para(p, QStringLiteral("Select a file and click \"Download\"."));
    QObject::connect(Button(p, CFirmwareUpdateWizardOtherFiles::IDC_DOWNLOAD, QStringLiteral("Download")),
                     &QPushButton::clicked, p, [&page] { page.OnDownload(); });
    Para(p, QStringLiteral("The documents are PDF files, which Adobe Acrobat reads:"));
    Link(p, CFirmwareUpdateWizardOtherFiles::IDC_READER_LINK,
         QStringLiteral("Adobe Acrobat Download Web Page"));
}

void BuildEnd(CFirmwareWizardPageWidget* p, CFirmwareUpdateWizardSheet&) {
    Para(p,
         QStringLiteral("The Firmware Update procedure has finished, Click on the Finish button to exit the "
                        "wizard."),
         true);
    WebsiteLine(p);
}

void BuildNoUpdate(CFirmwareWizardPageWidget* p, CFirmwareUpdateWizardSheet&) {
    Para(p,
         QStringLiteral("No firmware upgrade is available for your instrument: the latest release is "
                        "installed already."),
         true);
    WebsiteLine(p);
}

using PageBuilder = void (*)(CFirmwareWizardPageWidget*, CFirmwareUpdateWizardSheet&);
// Ties a page's template id to the function that fills its widget. A new page needs an entry here:
// without one it still gets a place in the stack, but shows only the picture.
const QMap<int, PageBuilder> kBuilders = {
    {CFirmwareUpdateWizardStart::IDD, BuildStart},
    {CFirmwareUpdateWizardNoConnection::IDD, BuildNoConnection},
    {CFirmwareUpdateWizardConnected::IDD, BuildConnected},
    {CFirmwareUpdateWizardIdentifyScope::IDD, BuildIdentifyScope},
    {CFirmwareUpdateWizardSelectScope::IDD, BuildSelectScope},
    {CFirmwareUpdateWizardScopeData::IDD, BuildScopeData},
    {CFirmwareUpdateWizardShowUpdate::IDD, BuildShowUpdate},
    {CFirmwareUpdateWizardUpdateFlash::IDD, BuildUpdateFlash},
    {CFirmwareUpdateWizardCreateFloppy::IDD, BuildCreateFloppy},
    {CFirmwareUpdateWizardProcedure::IDD, BuildProcedure},
    {CFirmwareUpdateWizardNotAvailable::IDD, BuildNotAvailable},
    {CFirmwareUpdateWizardOtherFiles::IDD, BuildOtherFiles},
    {CFirmwareUpdateWizardEnd::IDD, BuildEnd},
    {CFirmwareUpdateWizardNoUpdate::IDD, BuildNoUpdate},
};

} // namespace

// ---- a page ---------------------------------------------------------------------------------------

CFirmwareWizardPageWidget::CFirmwareWizardPageWidget(CFirmwareUpdateWizardPage& page, QWidget* parent)
    : QWidget(parent), m_page(page) {
    // Names the page's widget by its template id, in the same decimal form as the controls' ids.
    setObjectName(QString::number(page.TemplateId()));
    auto* row = new QHBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(LoadBitmapResource(CFirmwareUpdateWizardDialog::IDB_WIZARD));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    row->addWidget(picture, 0, Qt::AlignTop);
    // The column is empty here. The dialog's constructor runs the page's builder on it right after
    // this widget has been made.
    m_column = new QVBoxLayout;
    m_column->setSpacing(8);
    row->addLayout(m_column, 1);
    // Comes last, so that the page gets a view whose column already exists.
    page.AttachView(this);
}

CFirmwareWizardPageWidget::~CFirmwareWizardPageWidget() {
    // Done before the base class deletes the controls, so the page is not left with a pointer to a
    // dying view. It also means the page object has to live longer than this widget.
    m_page.AttachView(nullptr);
}

void CFirmwareWizardPageWidget::UpdateData(BOOL saveAndValidate) {
    // The page's DoDataExchange names the members and ids, and the exchange object does the
    // copying; the same page code thus serves both directions.
    WidgetExchange exchange(*this, saveAndValidate);
    m_page.DoDataExchange(exchange);
}

void CFirmwareWizardPageWidget::ShowControl(int id, BOOL show) {
    // An id that is not on the page is ignored, here and in the two methods below.
    if (QWidget* control = findChild<QWidget*>(QString::number(id)))
        control->setVisible(show != 0);
}

void CFirmwareWizardPageWidget::FocusControl(int id) {
    if (QWidget* control = findChild<QWidget*>(QString::number(id)))
        control->setFocus();
}

void CFirmwareWizardPageWidget::MakeLink(int id, const QString& address) {
    // Looks for a CStaticLink, so an id that belongs to another kind of control changes nothing.
    if (auto* link = findChild<CStaticLink*>(QString::number(id)))
        link->m_link = address;
}

// ---- the dialog -----------------------------------------------------------------------------------

CFirmwareUpdateWizardDialog::CFirmwareUpdateWizardDialog(CFirmwareUpdateWizardSheet& sheet, QWidget* parent)
    : Dialog(parent), m_sheet(sheet) {
    setWindowTitle(sheet.m_strCaption);
    m_stack = new QStackedWidget(this);
    // One widget is made for each page of the sheet, in the sheet's order. ShowPage depends on
    // this: the sheet's page index is used directly as the stack's index.
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        CFirmwareUpdateWizardPage* page = sheet.GetPage(i);
        auto* widget = new CFirmwareWizardPageWidget(*page, m_stack);
        // value() gives a null pointer for a template id that is not in the table, and the page
        // then stays without controls.
        if (const PageBuilder build = kBuilders.value(page->TemplateId()))
            build(widget, sheet);
        // Added after the builder has run, so that the spare height collects below the controls
        // and they stay at the top.
        widget->Column()->addStretch();
        m_stack->addWidget(widget);
        m_pageWidgets.append(widget);
    }

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    m_back = WithId(new QPushButton(QStringLiteral("< &Back"), this), ID_WIZBACK);
    m_next = WithId(new QPushButton(QStringLiteral("&Next >"), this), ID_WIZNEXT);
    m_finish = WithId(new QPushButton(QStringLiteral("Finish"), this), ID_WIZFINISH);
    m_cancel = WithId(new QPushButton(QStringLiteral("Cancel"), this), IDCANCEL);
    // With auto-default off, a focused button does not draw Enter to itself; SetButtons decides
    // which button is the default.
    for (QPushButton* button : {m_back, m_next, m_finish, m_cancel})
        button->setAutoDefault(false);
    // The buttons decide nothing themselves. They report to the sheet, which answers through
    // ShowPage, SetButtons and EndSheet.
    connect(m_back, &QPushButton::clicked, this, [this] { m_sheet.PressBack(); });
    connect(m_next, &QPushButton::clicked, this, [this] { m_sheet.PressNext(); });
    connect(m_finish, &QPushButton::clicked, this, [this] { m_sheet.PressFinish(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_sheet.PressCancel(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addWidget(m_finish);
    buttons->addSpacing(12);
    buttons->addWidget(m_cancel);

    auto* column = new QVBoxLayout(this);
    column->addWidget(m_stack, 1);
    column->addWidget(line);
    column->addLayout(buttons);
    // The sheet may call the view from here on, so the stack and the four buttons have to exist by
    // now.
    sheet.AttachView(this);
    // The advanced dialog is the window's own, unless another one (a test's) is in use.
    if (!FirmwareAdvancedChooser::IsInstalled()) {
        // The dialog owns this object, and the chooser is given just the bare pointer. A non-null
        // m_advanced also tells the destructor that the installed one is its own.
        m_advanced = std::make_unique<FirmwareAdvancedWindow>();
        FirmwareAdvancedChooser::Install(m_advanced.get());
    }
    // No flags: Back and Next are disabled and Finish is hidden until the sheet sets the buttons
    // for its first page.
    SetButtons(0);
    resize(600, 400);
}

// Runs before the members are destroyed, so the chooser lets go of m_advanced while it still
// exists. One installed by someone else is left in place. The page widgets die later, in the base
// class, and detach from their pages then, so the sheet must still be alive.
CFirmwareUpdateWizardDialog::~CFirmwareUpdateWizardDialog() {
    m_sheet.AttachView(nullptr);
    if (m_advanced)
        FirmwareAdvancedChooser::Install(nullptr);
}

CFirmwareWizardPageWidget* CFirmwareUpdateWizardDialog::PageWidget(int index) const {
    // An index outside the list gives a null pointer.
    return m_pageWidgets.value(index);
}

QPushButton* CFirmwareUpdateWizardDialog::Button(int id) const {
    // Covers the four navigation buttons only, compared by the object name that WithId gave them;
    // any other id ends in null.
    for (QPushButton* button : {m_back, m_next, m_finish, m_cancel})
        if (button->objectName() == QString::number(id))
            return button;
    return nullptr;
}

void CFirmwareUpdateWizardDialog::OnInitDialog() {
    // The sheet starts here and not in the constructor, when the window is complete and able to
    // show the first page.
    m_sheet.Begin();
}

void CFirmwareUpdateWizardDialog::ShowPage(int index) {
    m_stack->setCurrentIndex(index);
}

// For example, Back with Finish enables Back, hides Next and makes Finish the default. Without the
// finish flag, Next stays visible and is greyed when its own flag is missing. Finish has no
// disabled state here.
void CFirmwareUpdateWizardDialog::SetButtons(unsigned flags) {
    // Finish takes the place of Next.
    const bool finish = (flags & PSWIZB_FINISH) != 0;
    m_back->setEnabled((flags & PSWIZB_BACK) != 0);
    m_next->setVisible(!finish);
    m_next->setEnabled((flags & PSWIZB_NEXT) != 0);
    m_finish->setVisible(finish);
    (finish ? m_finish : m_next)->setDefault(true);
}

void CFirmwareUpdateWizardDialog::EndSheet(int result) {
    // IDCANCEL is 2 while Qt's Rejected is 0, so a cancel is translated; other results are passed
    // on as they are.
    done(result == IDCANCEL ? QDialog::Rejected : result);
}

// Qt calls this for Escape and for the window's close box. While the wizard runs, both count as
// pressing Cancel, so the sheet decides what happens; once it has ended, the window just closes.
// EndSheet goes through done() and so does not come back here.
void CFirmwareUpdateWizardDialog::reject() {
    if (!m_sheet.IsEnded())
        m_sheet.PressCancel();
    else
        Dialog::reject();
}

int FirmwareAdvancedWindow::Run(AdvancedVersionRequest& request) {
    // A new dialog for each run, so nothing of an earlier choice is left over. The members have to
    // be set before DoModal, because OnInitDialog reads them.
    CFirmwareAdvancedDialog dialog(request.owner);
    dialog.m_pCandidates = request.candidates;
    dialog.m_pClient = request.client;
    dialog.m_nSelected = request.selected;
    dialog.m_nImageChoice = request.imageChoice;
    dialog.m_bChoiceOffered = request.choiceOffered;
    dialog.m_strCurrentVersion = request.currentVersion;
    const int result = dialog.DoModal();
    // The results are copied back only after OK. A cancel, which includes OK with no line
    // selected, leaves the request as the caller filled it.
    if (result == IDOK) {
        request.selected = dialog.m_nSelected;
        request.imageChoice = dialog.m_nImageChoice;
    }
    return result;
}

void RunFirmwareUpdateWizard() {
    // Declared before the dialog so that it is destroyed after it: the dialog and its page widgets
    // still use the sheet and its pages in their destructors.
    CFirmwareUpdateWizardSheet sheet(ActiveDeviceShared(), nullptr);
    CFirmwareUpdateWizardDialog dialog(sheet);
    dialog.DoModal();
}
