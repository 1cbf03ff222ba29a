// The trace list window (see TraceListView.h).
#include "waveform/ui/TraceListView.h"

#include "comm/Device.h"
#include "framework/AppPaths.h"
#include "framework/FileError.h"
#include "framework/Menu.h"
#include "framework/Profile.h"
#include "framework/Prompter.h"
#include "framework/WaitCursor.h"
#include "framework/ui/CommandActions.h"
#include "resources/ResourceIds.h"
#include "shell/DisplayFlags.h"
#include "shell/DisplayRefresh.h"
#include "shell/FileUtils.h"
#include "shell/ListColumns.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/CommandToolBar.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/MainMenu.h"
#include "waveform/QuillonExport.h"
#include "waveform/Tarnwell.h"
#include "waveform/ui/TraceDialogs.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTemporaryFile>
#include <QToolBar>

namespace {
const QString kColumnSection = QStringLiteral("TraceListView");
// The report columns the list keeps the widths of: "Trace", "Samples", "Segments", "Sweeps",
// "Filename", "Index".
const int kDefaultWidths[6] = {60, 70, 70, 70, 100, 40};

// Built anew on each call and used for both the window's menu and the context menu, so the two
// always offer the same commands.
MenuEntry TracePopup() {
    return MenuEntry("&Trace", {{"Get in &Binary Form", ID_GET_TRACE_BINARY},
                                {"Get in &ASCII Form", ID_GET_TRACE_ASCII},
                                {"&Send trace to Memory", ID_SEND_TRACE_TO_MEMORY},
                                {"Show Trace &Properties", ID_SHOW_TRACE_PROPERTIES},
                                {},
                                {"&Explore", ID_EXPLORE},
                                {"&Refresh\tF5", ID_REFRESH}});
}

// The two parts are joined as they are, so the separator has to come from one of them.
QString TemplatePath() {
    return theApp.GetAppDirectory() + QString::fromLatin1(kWaveformTemplateFileName);
}
} // namespace

void CTraceListView::RegisterMenu() {
    Menus::Register(IDR_TRACE_LIST, {MainMenu::FilePopup(), MainMenu::ScopePopup(), TracePopup(),
                                     MainMenu::ToolsPopup(), MainMenu::WindowPopup(), MainMenu::HelpPopup()});
}

CTraceListView::CTraceListView(QWidget* parent) : QListWidget(parent) {
    RegisterMenu();
    setViewMode(QListView::IconMode);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(32, 32));
    setGridSize(QSize(72, 64));
    m_SmallImages.CreateFromBitmap(IDB_TREE_IMAGES, 16, 15);
    m_LargeImages.CreateFromBitmap(IDB_TRACE_LARGE_IMAGES, 32, 32);
    // The list is in icon mode and shows no columns, yet the six widths are loaded here and
    // written back by SaveColumnWidths. A missing entry takes its default, such as 100 for index
    // 4.
    for (int i = 0; i < 6; ++i)
        m_columnWidths << Profile::GetInt(kColumnSection, ColumnWidthEntry(i), kDefaultWidths[i]);

    MapCommand(ID_GET_TRACE_BINARY, this, &CTraceListView::OnGetBinary);
    MapCommand(ID_GET_TRACE_ASCII, this, &CTraceListView::OnGetAscii);
    MapCommand(ID_SEND_TRACE_TO_MEMORY, this, &CTraceListView::OnSendToMemory);
    // Sending to memory and showing properties are the two commands that get an update handler; it
    // greys them out for the Quillon family. The other commands stay available for each family.
    MapUpdate(ID_SEND_TRACE_TO_MEMORY, this, &CTraceListView::OnUpdateNotQuillon);
    MapCommand(ID_SHOW_TRACE_PROPERTIES, this, &CTraceListView::OnShowProperties);
    MapUpdate(ID_SHOW_TRACE_PROPERTIES, this, &CTraceListView::OnUpdateNotQuillon);
    MapCommand(ID_EXPLORE, this, &CTraceListView::OnExplore);
    MapCommand(ID_REFRESH, this, &CTraceListView::OnRefresh);
    // Keeps the selected row and its two names in step with the list, whether the change comes
    // from the user or from SelectTrace.
    connect(this, &QListWidget::currentRowChanged, this, &CTraceListView::OnItemChanged);
}

CTraceListView::~CTraceListView() {
    // The toolbar is created for the main frame, not for this view, so it has to be removed here
    // or it could outlive the list it serves.
    delete m_wndToolBar;
}

void CTraceListView::OnInitialUpdate() {
    // Without a CMainFrame there is nothing to dock to and no toolbar is made. The second test
    // keeps a repeated call from adding another.
    if (auto* main = dynamic_cast<CMainFrame*>(theApp.GetMainWnd()); main && !m_wndToolBar) {
        m_wndToolBar = MakeCommandToolBar(
            QStringLiteral("Trace List"), IDR_TRACE_LIST,
            {ID_GET_TRACE_BINARY, ID_GET_TRACE_ASCII, ID_SEND_TRACE_TO_MEMORY, ID_SHOW_TRACE_PROPERTIES},
            main);
        main->DockBesideMainToolBar(m_wndToolBar);
    }
    PrepareTracesFolder();
    View::OnInitialUpdate();
}

void CTraceListView::OnUpdate(View*, long) {
    OnRefresh();
}

// Lists the active instrument's traces from scratch. The selection is dropped and not restored, so
// callers that need the selected names must use them before calling this. An active device must
// exist, because it is dereferenced without a test.
void CTraceListView::OnRefresh() {
    WaitCursor wait;
    // Blocks currentRowChanged, so clear and addItem do not run OnItemChanged in the middle of the
    // rebuild. That is also why the three selection members are reset by hand below.
    const QSignalBlocker quiet(this);
    clear();
    m_nSelected = -1;
    m_strDisplayName.clear();
    m_strCommandName.clear();
    const QStringList names = TraceNamesFor(*theApp.GetActiveDevice());
    for (int row = 0; row < names.size(); ++row)
        addItem(new QListWidgetItem(m_LargeImages.Icon(TraceImageIndex(names[row], row)), names[row]));
}

// Makes the row current, and the signal from that runs OnItemChanged, just as a click would.
void CTraceListView::SelectTrace(int row) {
    setCurrentRow(row);
}

// Row is -1 when nothing is current, which leaves the display name empty. The display name serves
// for file names and the memory check; the command name derived from it is what most reads send.
void CTraceListView::OnItemChanged(int row) {
    m_nSelected = row;
    const QListWidgetItem* it = row >= 0 ? item(row) : nullptr;
    m_strDisplayName = it ? it->text() : QString();
    m_strCommandName = TraceCommandName(*theApp.GetActiveDevice(), m_strDisplayName);
}

void CTraceListView::OnUpdateNotQuillon(CommandState& state) {
    state.Enable(theApp.GetActiveDevice()->ModelFamily != FAMILY_QUILLON);
}

// Reads one trace into data, asking for the part to read when showDialog is set and the family is
// not Quillon. It also leaves the sparsing and first point in members, which OnGetAscii later
// passes to the decoder. A cancelled dialog returns FALSE before anything is read.
BOOL CTraceListView::ReadTrace(const QString& name, QByteArray& data, const QString& what, BOOL showDialog,
                               BOOL words) {
    CDevice* device = theApp.GetActiveDevice();
    // Cleared on each call, so a read without the dialog, or a cancelled one, does not leave the
    // values of an earlier trace behind.
    m_nSparsing = 0;
    m_nFirstPoint = 0;
    TraceReadRequest request;
    request.words = words;
    if (device->ModelFamily != FAMILY_QUILLON && showDialog) {
        CCaptureTraceDialog capture(this);
        capture.m_nSparsing = request.sparsing;
        capture.m_nNumberOfPoints = request.points;
        capture.m_nFirstPoint = request.firstPoint;
        capture.m_nSegmentNumber = request.segment;
        if (capture.DoModal() != IDOK)
            return FALSE;
        request = ApplyCaptureChoice(request, capture.Choice());
        m_nSparsing = request.sparsing;
        m_nFirstPoint = request.firstPoint;
    }
    return ReadTraceFromScope(name, data, what, request);
}

void CTraceListView::OnGetBinary() {
    QByteArray data;
    if (!ReadTrace(m_strCommandName, data, QStringLiteral("ALL"), TRUE))
        return;
    QString folder = StoredTracesFolder();
    const TraceFileKind kind = BinaryTraceFileKind(theApp.GetActiveDevice()->ModelFamily);
    // The proposed name is the display name plus the family's extension: C1 with the extension trc
    // gives C1.trc.
    QString path = m_strDisplayName + QLatin1Char('.') + kind.extension;
    ExportByteArray(folder, path, &data, TRUE, kind.extension, kind.filter, kind.headerDigits);
    StoreTracesFolder(folder);
    // Comes last because it clears m_strDisplayName, which the file name above is built from.
    OnRefresh();
}

void CTraceListView::OnGetAscii() {
    CDevice* device = theApp.GetActiveDevice();
    // Branches off before any read, since the Quillon export has to find out the word size first
    // and never shows the capture dialog.
    if (device->ModelFamily == FAMILY_QUILLON) {
        ExportQuillonText();
        return;
    }
    QByteArray block;
    if (!ReadTrace(m_strCommandName, block, QStringLiteral("ALL"), TRUE))
        return;
    CAsciiTraceFormatDialog format(this);
    if (format.DoModal() != IDOK)
        return;
    const BOOL timeColumn = format.m_nFileFormat == 1;
    const char delimiter = TraceDelimiter(format.m_nDelimiter);
    // These models skip the decoder. Only the column and delimiter choices are passed on; the raw
    // and header choices have no part in this format.
    if (device->Model.startsWith(QLatin1String("TDS"))) {
        SaveOtherMakerText(device, m_strDisplayName, block, timeColumn, delimiter);
        return;
    }
    Tarnwell decoder;
    if (!decoder.LoadWaveform(block, TemplatePath(), FALSE, FALSE))
        return;
    const QString path = AskTextFileName(m_strDisplayName);
    if (path.isEmpty())
        return;
    // Created only now, so the wait cursor covers the writing and not the dialogs before it.
    WaitCursor wait;
    decoder.WriteAsciiWaveform(path, timeColumn, delimiter, format.m_bRawValues, format.m_bIncludeHeader,
                               m_nSparsing, m_nFirstPoint);
}

void CTraceListView::ExportQuillonText() {
    CDevice* device = theApp.GetActiveDevice();
    if (!theApp.CheckDeviceResponds())
        return;
    // Asked before the trace is read, so cancelling the file name costs no transfer.
    const QString path = AskTextFileName(m_strDisplayName);
    if (path.isEmpty())
        return;
    QuillonTrace trace;
    // Has to run before ReadTrace, because trace.words decides whether the data is asked for in
    // words or bytes.
    QuillonExport::QueryTraceKind(*device, m_strCommandName, trace);
    QByteArray block;
    if (!ReadTrace(m_strDisplayName, block, QStringLiteral("ALL"), FALSE, trace.words ? TRUE : FALSE))
        return;
    CAsciiTraceFormatDialog format(this);
    // Must be set before DoModal: OnInitDialog works out the greyed controls from it, so a stored
    // raw choice of 1 opens with the layout already locked.
    format.m_bRawLock = 1;
    if (format.DoModal() != IDOK || block.isEmpty())
        return;
    QuillonExport::SetChannel(m_strDisplayName, trace);
    QuillonExport::QueryProbes(*device, trace);
    // Raw values are written unscaled, so the scale queries are left out for them.
    if (!format.m_bRawValues)
        QuillonExport::QueryScales(*device, trace);
    QuillonExport::TextFormat text;
    text.timeColumn = format.m_nFileFormat == 1;
    text.delimiter = TraceDelimiter(format.m_nDelimiter);
    text.raw = format.m_bRawValues != 0;
    text.header = format.m_bIncludeHeader != 0;
    QuillonExport::Save(*device, path, trace, block, text);
}

void CTraceListView::OnSendToMemory() {
    // Checked first, so a trace that is not a memory ends here with a message and without
    // contacting the instrument.
    if (!IsMemoryTraceName(m_strDisplayName)) {
        QvMessageBox(QString::fromLatin1(kOnlyMemoriesMessage));
        return;
    }
    if (!theApp.CheckDeviceResponds())
        return;
    // The trailing slash makes this a folder with no file name proposed.
    QString path = StoredTracesFolder() + QLatin1Char('/');
    QByteArray data;
    if (!ImportByteArray(path, &data, TRUE, QStringLiteral("trc"),
                         QStringLiteral("Trace Files (*.trc)|*.trc||")))
        QvMessageBox(QStringLiteral("Could not read trace from disk"));
    else
        SendTraceToMemory(theApp.GetActiveDevice(), m_strDisplayName, data);
    RefreshFirstDisplayWindow();
}

void CTraceListView::OnShowProperties() {
    QByteArray block;
    if (!ReadTrace(m_strCommandName, block, QStringLiteral("DESC"), FALSE))
        return;
    // Only the descriptor was read, so the third argument is TRUE here, while OnGetAscii passes
    // FALSE for a whole trace.
    Tarnwell decoder;
    if (!decoder.LoadWaveform(block, TemplatePath(), TRUE, FALSE))
        return;
    // The descriptor goes through a file of its own in the temporary folder, which stays there.
    QTemporaryFile file(AppPaths::UserTempFolder() + QStringLiteral("/QJX_XXXXXX.tmp"));
    file.setAutoRemove(false);
    if (!file.open()) {
        ReportFileError(file.fileTemplate(), file.errorString());
        return;
    }
    // QTemporaryFile has its real name only once it is open. It is then closed so that the decoder
    // can write to it by path.
    QString path = file.fileName();
    file.close();
    if (!decoder.WriteDescriptorText(path, 1))
        return;
    QByteArray text;
    ImportByteArray(path, &text, FALSE, QString(), QString());
    CWaveformPropertiesDialog properties(this);
    // Latin-1 maps each byte to one character, so the conversion cannot fail on any byte in the
    // file.
    properties.m_strText = QString::fromLatin1(text);
    properties.DoModal();
}

void CTraceListView::OnExplore() {
    OpenExplorer(AppPaths::TracesFolder());
}

void CTraceListView::SaveColumnWidths() {
    for (int i = 0; i < m_columnWidths.size(); ++i)
        Profile::WriteInt(kColumnSection, ColumnWidthEntry(i),
                          TraceColumnWidthToStore(m_columnWidths[i], width()));
}

// Taking the focus turns the automatic display refresh off; nothing in this class turns it on
// again when the focus leaves.
void CTraceListView::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    g_bDisplayAutoRefresh = FALSE;
}

void CTraceListView::focusOutEvent(QFocusEvent* event) {
    QListWidget::focusOutEvent(event);
    SaveColumnWidths();
}

void CTraceListView::contextMenuEvent(QContextMenuEvent* event) {
    const MenuEntry popup = TracePopup();
    QMenu* menu = BuildCommandMenu(popup.text, popup.items, window());
    // popup returns at once, while the menu is still open, so the menu lives on the heap and
    // deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
