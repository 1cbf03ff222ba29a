// The display image document.
#include "display/ui/ScopeDisplayDoc.h"

#include "comm/ScopeDevice.h"
#include "display/DisplayImageSteps.h"
#include "display/DisplayRules.h"
#include "display/ui/AutoRefreshDialog.h"
#include "display/ui/DisplayNote.h"
#include "display/ui/ScopeDisplayView.h"
#include "framework/FileDialogs.h"
#include "framework/FileError.h"
#include "framework/Profile.h"
#include "framework/Prompter.h"
#include "framework/StandardIds.h"
#include "framework/WaitCursor.h"
#include "framework/ui/MdiChildFrame.h"
#include "framework/ui/MdiMainWindow.h"
#include "resources/ResourceIds.h"
#include "resources/Strings.h"
#include "shell/DisplayFlags.h"
#include "shell/QuorvexApp.h"

#include <QMdiArea>
#include <QSaveFile>

// Reads the instrument's screen into a raw image, derives the working image from it with the
// colour flags, and gives that image to the view, a file or the clipboard. A read runs decoding,
// CreateWorkingImage and ConvertTo8bpp in that order. Saving and copying back the working image
// up, burn the notes in, write it out and restore it, so the notes do not stay in the picture.
// Auto-refresh lives in three places, the program-wide flag, the title suffix and the view's
// timer, and ToggleAutoRefresh moves them together.
BOOL g_bReadingImage = FALSE;

namespace {
const QString kDisplaySection = QStringLiteral("Display");

// Holds the read guard for one read and lets it go on every way out.
class ReadGuard {
public:
    // Sets the flag without looking at it, so the caller has to test g_bReadingImage before making
    // a guard.
    ReadGuard() { g_bReadingImage = TRUE; }
    // After an early Release this writes FALSE a second time, which changes nothing unless another
    // read has begun in between.
    ~ReadGuard() { Release(); }
    void Release() { g_bReadingImage = FALSE; }
    ReadGuard(const ReadGuard&) = delete;
    ReadGuard& operator=(const ReadGuard&) = delete;
};

// Keeps the program-wide auto-refresh flag cleared while Save As or Copy works, and puts it back.
class AutoRefreshPause {
public:
    // The old value is kept rather than assumed TRUE, so a paused program stays paused afterwards.
    // The timers run on meanwhile; their ticks do nothing while the flag is FALSE.
    AutoRefreshPause() : m_saved(g_bDisplayAutoRefresh) { g_bDisplayAutoRefresh = FALSE; }
    ~AutoRefreshPause() { g_bDisplayAutoRefresh = m_saved; }
    AutoRefreshPause(const AutoRefreshPause&) = delete;
    AutoRefreshPause& operator=(const AutoRefreshPause&) = delete;

private:
    BOOL m_saved;
};
} // namespace

CScopeDisplayDoc::CScopeDisplayDoc() {
    m_InvertImage = Profile::GetInt(kDisplaySection, QStringLiteral("InvertImage"), 0);
    // For the other families the stored choice is not read and the flag starts at 0.
    if (theApp.GetActiveDevice()->ModelFamily == FAMILY_CLASSIC)
        m_BlackAndWhite = Profile::GetInt(kDisplaySection, QStringLiteral("BlackAndWhite"), 0);
    m_AllowMultipleWindows = Profile::GetInt(kDisplaySection, QStringLiteral("AllowMultipleWindows"), 0);

    MapCommand(ID_EDIT_COPY, this, &CScopeDisplayDoc::OnEditCopy);
    MapCommand(ID_REFRESH, this, &CScopeDisplayDoc::OnRefresh);
    MapCommand(ID_DISPLAY_REFRESH_INVERT_CROP, this, &CScopeDisplayDoc::OnRefreshInvertCrop);
    MapCommand(ID_DISPLAY_AUTO_REFRESH, this, &CScopeDisplayDoc::OnAutoRefresh);
    MapUpdate(ID_DISPLAY_AUTO_REFRESH, this, &CScopeDisplayDoc::OnUpdateAutoRefresh);
    MapCommand(ID_DISPLAY_ALLOW_MULTIPLE, this, &CScopeDisplayDoc::OnAllowMultipleWindows);
    MapUpdate(ID_DISPLAY_ALLOW_MULTIPLE, this, &CScopeDisplayDoc::OnUpdateAllowMultipleWindows);
    MapCommand(ID_DISPLAY_WHITE_BACKGROUND, this, &CScopeDisplayDoc::OnWhiteBackground);
    MapUpdate(ID_DISPLAY_WHITE_BACKGROUND, this, &CScopeDisplayDoc::OnUpdateWhiteBackground);
    MapCommand(ID_DISPLAY_WHITE_NO_COLOR, this, &CScopeDisplayDoc::OnWhiteNoColor);
    MapUpdate(ID_DISPLAY_WHITE_NO_COLOR, this, &CScopeDisplayDoc::OnUpdateWhiteNoColor);
    MapCommand(ID_FILE_SAVE_AS, this, &CScopeDisplayDoc::OnFileSaveAs);
    MapUpdate(ID_AUTOSIZE_FIT_FRONTPANEL, this, &CScopeDisplayDoc::OnUpdateFitFrontPanel);
}

CScopeDisplayDoc::~CScopeDisplayDoc() = default;

// Null while no display view is attached, so callers test the result.
CScopeDisplayView* CScopeDisplayDoc::DisplayView() const {
    for (View* v : Views()) {
        if (auto* view = dynamic_cast<CScopeDisplayView*>(v))
            return view;
    }
    return nullptr;
}

QString CScopeDisplayDoc::FrameTitle() const {
    CScopeDisplayView* view = DisplayView();
    FrameWindow* frame = view ? view->GetParentFrame() : nullptr;
    return frame ? frame->GetWindowTitle() : GetTitle();
}

// Starting from the raw image keeps colour changes from piling up: inverting and inverting back
// gives the first picture again, without a new transfer.
void CScopeDisplayDoc::RecolourWorkingImage() {
    CreateWorkingImage();
    // Widened again: what is shown, cut and burnt into is 8-bit after every recolouring too.
    ConvertTo8bpp();
    UpdateView();
}

void CScopeDisplayDoc::UpdateView() {
    if (CScopeDisplayView* view = DisplayView())
        view->update();
}

BOOL CScopeDisplayDoc::OnNewDocument() {
    // The read comes before the base class sets the document up, so a failed read ends here with
    // nothing to undo in the base.
    if (!ReadNewImage())
        return FALSE;
    if (!Document::OnNewDocument())
        return FALSE;
    if (!m_AllowMultipleWindows)
        SetTitle(SingleDisplayTitle(GetTitle()));
    return TRUE;
}

// ---- Reading -------------------------------------------------------------------------------------

BOOL CScopeDisplayDoc::ReadNewImage() {
    WaitCursor wait;
    // This test must stay ahead of the guard: a guard made here and destroyed on the way out would
    // clear the flag of the read that is still running.
    if (g_bReadingImage)
        return FALSE;
    ReadGuard guard;
    CTraceScope region(&m_TraceClient, QStringLiteral("CScopeDisplayDoc::ReadNewImage"), this);

    CDevice* device = theApp.GetActiveDevice();
    CScopeDevice scope(device);
    // Emptied before anything can fail. The exits below then leave no raw image, while the working
    // image still holds the last picture.
    m_RawImage = ScreenImage();
    if (device->ModelFamily == FAMILY_CLASSIC)
        device->Local();

    m_TraceClient.LogMessage(QStringLiteral("CScopeDisplayDoc::ReadNewImage:IsScopeResponding"), this);
    if (!theApp.CheckDeviceResponds()) {
        // The read is over at this point, so the flag goes down before the auto-refresh is
        // switched off. Mode -1 shows no dialog.
        guard.Release();
        ToggleAutoRefresh(-1);
        return FALSE;
    }
    CScopeDisplayView* view = DisplayView();
    // The serial number of the last identification is compared with the device's present one,
    // together with the view's refresh period. During the first read there may be no view yet, and
    // the period then counts as 0.
    if (NeedsReidentification(m_strSourceSerial, device->SerialNumber, view ? view->m_nRefreshPeriod : 0)) {
        device->Identify(1, 5.0f, 0);
        m_strSourceSerial = device->SerialNumber;
    }
    // Tested after the identification above, so it sees the model the device holds once that has
    // run.
    if (IsScreenCaptureUnsupported(device->Model)) {
        QvMessageBox(LoadResString(IDS_DISPLAY_R9_UNSUPPORTED), MB_OK | MB_ICONEXCLAMATION);
        guard.Release();
        // Every tick would say it again.
        ToggleAutoRefresh(-1);
        return FALSE;
    }

    m_TraceClient.LogMessage(QStringLiteral("CScopeDisplayDoc::ReadNewImage:ScopeSupportsCompressedBitmap"),
                             this);
    const BOOL compressed = scope.ScopeSupportsCompressedBitmap();
    const int background = HardcopyBackground(device->ModelFamily, device->Model, m_InvertImage);
    const QString command = HardcopyCommand(device->ModelFamily, compressed);

    QByteArray reply;
    // A failed transfer clears the program-wide flag and leaves the raw image empty. The window's
    // own title and timer are dealt with after the guard is released, below.
    if (!scope.GetHardcopy(reply, command, background)) {
        QvMessageBox(LoadResString(IDS_DISPLAY_READ_FAILED), MB_OK | MB_ICONEXCLAMATION);
        g_bDisplayAutoRefresh = FALSE;
        m_RawImage = ScreenImage();
    } else {
        BOOL decoded;
        {
            // The inner blocks end each trace scope with its own step, rather than at the end of
            // the whole read.
            CTraceScope step(&m_TraceClient,
                             QStringLiteral("CScopeDisplayDoc::ReadNewImage:DecodeCompressedBMP"), this);
            decoded = DecodeCompressedBMP(reply);
        }
        if (!decoded) {
            // The image was refused with a message: auto-refresh pauses as after a failed transfer, and
            // this window stops below, rather than showing the message on every tick.
            g_bDisplayAutoRefresh = FALSE;
        }
        {
            CTraceScope step(&m_TraceClient,
                             QStringLiteral("CScopeDisplayDoc::ReadNewImage:CreateWorkingImage"), this);
            CreateWorkingImage();
        }
        {
            CTraceScope step(&m_TraceClient, QStringLiteral("CScopeDisplayDoc::ReadNewImage:ConvertTo8bpp"),
                             this);
            ConvertTo8bpp();
        }
    }

    guard.Release();
    // The flag is FALSE here after a failure above, but also when something else cleared it, such
    // as a new view's constructor. A title that still shows the suffix then loses it, and the
    // timer stops.
    if (!g_bDisplayAutoRefresh && TitleShowsAutoRefresh(FrameTitle()))
        ToggleAutoRefresh(-1);
    // The raw image decides the result: an empty one means that no new picture came, whichever
    // step failed.
    if (m_RawImage.IsEmpty())
        return FALSE;
    // A two-colour screen turns both colour choices off for the reads and recolourings that
    // follow.
    if (m_RawImage.Layout().colorCount == 2) {
        m_InvertImage = 0;
        m_BlackAndWhite = 0;
        Profile::WriteInt(kDisplaySection, QStringLiteral("InvertImage"), 0);
    }
    return TRUE;
}

// ---- The image steps -----------------------------------------------------------------------------

BOOL CScopeDisplayDoc::DecodeCompressedBMP(const QByteArray& reply) {
    // The leading :: reaches the free function; without it the member of the same name would hide
    // it.
    return ::DecodeCompressedBMP(reply, m_RawImage);
}

void CScopeDisplayDoc::CreateWorkingImage() {
    ::CreateWorkingImage(m_RawImage, m_WorkingImage, m_InvertImage, m_BlackAndWhite,
                         theApp.GetActiveDevice()->ModelFamily);
}

void CScopeDisplayDoc::ConvertTo8bpp() {
    ::ConvertTo8bpp(m_WorkingImage);
}

BOOL CScopeDisplayDoc::CropImage(ScreenImage& destination, int top, int left, int bottom, int right) const {
    // Cuts from the working image, so the part has the colours now shown and any notes burnt in at
    // that moment.
    return ::CropImage(m_WorkingImage, destination, top, left, bottom, right);
}

void CScopeDisplayDoc::BackupWorkingImage() {
    // There is one backup, not a stack: a second call before the restore replaces the first copy.
    // With no picture the call does nothing.
    if (!m_WorkingImage.IsEmpty())
        m_BackupImage = m_WorkingImage;
}

void CScopeDisplayDoc::RestoreWorkingImage() {
    // A working image of another byte count has been replaced by a different picture since the
    // backup, and it is kept. An empty backup must not wipe the picture either.
    if (!m_BackupImage.IsEmpty() && m_BackupImage.Bytes().size() == m_WorkingImage.Bytes().size())
        m_WorkingImage = m_BackupImage;
    // Dropped in both cases, so a backup serves one restore and a second call changes nothing.
    m_BackupImage = ScreenImage();
}

void CScopeDisplayDoc::BurnPostIt(const DisplayNote& note) {
    // The rectangle is in the picture's pixels, not the view's, so the window's size has no
    // influence on what is burnt.
    const QRect rect = note.ImageRect();
    if (m_WorkingImage.IsEmpty() || rect.isEmpty())
        return;
    // Format_RGB32 gives four bytes to a pixel, which the cast of the scan lines to QRgb below
    // relies on.
    const QImage drawn = note.RenderAtImageScale().convertToFormat(QImage::Format_RGB32);
    // The loops below index the drawing by the rectangle's width and height, so a drawing of
    // another size would be read out of bounds.
    if (drawn.size() != rect.size())
        return;
    // The note's pixels from its bottom row up, as the image stores its rows.
    QList<uint32_t> colours;
    // One factor is widened first, so the product is not computed in int.
    colours.reserve(qsizetype(rect.width()) * rect.height());
    // For a note 3 wide and 2 high, entries 0 to 2 come from row 1 and entries 3 to 5 from row 0.
    for (int y = rect.height() - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        // The mask drops the top byte, which Qt fills with alpha: 0xFFFFFF00 (yellow) becomes
        // 0x00FFFF00.
        for (int x = 0; x < rect.width(); ++x)
            colours << (line[x] & 0xFFFFFFu);
    }
    m_WorkingImage = BurntIn(m_WorkingImage, rect, colours);
}

void CScopeDisplayDoc::BurnViewNotes() {
    if (CScopeDisplayView* view = DisplayView()) {
        // Where two notes overlap, the one later in the list is burnt over the earlier one.
        for (const DisplayNote* note : view->Notes())
            BurnPostIt(*note);
    }
}

void CScopeDisplayDoc::CopyImageToClipboard(const ScreenImage& image) {
    if (image.IsEmpty())
        return;
    // Declared before the image is changed, so the flag comes back only after the picture has been
    // restored.
    AutoRefreshPause pause;
    // A strip cut beforehand is a separate image and is copied without notes, since the burning
    // changes the working image alone.
    BackupWorkingImage();
    // When image is the working image, the notes burnt into it are copied with it.
    BurnViewNotes();
    CopyBmpToClipboard(image);
    RestoreWorkingImage();
}

// ---- Auto-refresh --------------------------------------------------------------------------------

void CScopeDisplayDoc::StopOwnAutoRefresh() {
    // Leaves g_bDisplayAutoRefresh alone; ToggleAutoRefresh clears it before calling this.
    if (GetTitle().contains(QLatin1String(kAutoRefreshSuffix)))
        SetTitle(WithoutAutoRefreshSuffix(GetTitle()));
    if (CScopeDisplayView* view = DisplayView())
        view->StopRefreshTimer();
}

void CScopeDisplayDoc::ToggleAutoRefresh(int mode) {
    // Mode 0 takes the frame's title as the present state, not the program-wide flag, which may be
    // TRUE on account of another window.
    if (mode == -1 || (mode == 0 && TitleShowsAutoRefresh(FrameTitle()))) {
        g_bDisplayAutoRefresh = FALSE;
        StopOwnAutoRefresh();
        return;
    }
    CAutoRefreshDialog dialog;
    // Cancelling leaves the flag, the titles and the timers as they were, including those of the
    // other windows.
    if (dialog.DoModal() != IDOK)
        return;

    // Only one display window refreshes itself at a time: the others stop.
    CScopeDisplayView* own = DisplayView();
    auto* host = dynamic_cast<MdiMainWindow*>(theApp.GetMainWnd());
    if (host && host->MdiArea()) {
        for (QMdiSubWindow* sub : host->MdiArea()->subWindowList()) {
            auto* frame = dynamic_cast<MdiChildFrame*>(sub);
            // Without a view of its own the document has no frame to leave out, and the title test
            // alone picks the windows. A frame being destroyed is passed over because its view may
            // already be going.
            if (!frame || (own && frame == own->GetParentFrame()) || frame->IsDestroying() ||
                !IsOtherAutoRefreshingDisplay(frame->GetWindowTitle()))
                continue;
            auto* other = dynamic_cast<CScopeDisplayView*>(frame->GetActiveView());
            if (!other)
                continue;
            // Timer and title are changed together: a suffix left behind would show a check mark
            // for a window that no longer refreshes.
            other->StopRefreshTimer();
            if (Document* otherDoc = other->GetDocument())
                otherDoc->SetTitle(WithoutAutoRefreshSuffix(otherDoc->GetTitle()));
        }
    }

    // Set after the others have stopped, since the flag would let the ticks of their timers
    // through again.
    g_bDisplayAutoRefresh = TRUE;
    // A mode other than 0 and -1 gets here with the suffix already present, to change the period;
    // it must not be added twice.
    if (!GetTitle().contains(QLatin1String(kAutoRefreshSuffix)))
        SetTitle(GetTitle() + QLatin1String(kAutoRefreshSuffix));
    if (own)
        own->StartRefreshTimer(RefreshPeriodFromChoice(dialog.m_nChoice));
}

// ---- Saving --------------------------------------------------------------------------------------

BOOL CScopeDisplayDoc::Serialize(QIODevice& file) const {
    const QByteArray& bytes = m_WorkingImage.Bytes();
    // A short write counts as a failure, as does the -1 that write returns on an error.
    return file.write(bytes) == bytes.size() ? TRUE : FALSE;
}

BOOL CScopeDisplayDoc::OnSaveDocument(const QString& path) {
    // The old file stays whole until the new one is complete.
    QSaveFile file(path);
    // The tests run left to right, so commit replaces the old file only after the bytes are
    // written in full. On the other ways out QSaveFile discards its temporary file.
    if (!file.open(QIODevice::WriteOnly) || !Serialize(file) || !file.commit()) {
        ReportFileError(path, FileError::Of(file).reason);
        return FALSE;
    }
    return TRUE;
}

void CScopeDisplayDoc::OnFileSaveAs() {
    if (m_WorkingImage.IsEmpty())
        return;
    // The file dialog runs an event loop. A tick that read a new image during it would replace the
    // picture with the burnt notes, and the restore would no longer fit it.
    AutoRefreshPause pause;
    BackupWorkingImage();
    BurnViewNotes();
    FileDialogRequest request;
    request.save = true;
    request.defaultExtension = QStringLiteral(".bmp");
    request.filter = QStringLiteral("Bitmap (*.bmp)|*.bmp||");
    request.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    // The file gets the name the user gives; the window keeps its title, which says what it shows and
    // whether it refreshes itself.
    if (RunFileDialog(request) == IDOK && !request.chosenPath.isEmpty())
        OnSaveDocument(WithDefaultExtension(request.chosenPath, request.defaultExtension));
    // Reached after a cancelled dialog and a failed save too, because the notes were burnt in
    // before the dialog opened.
    RestoreWorkingImage();
}

// ---- Commands ------------------------------------------------------------------------------------

void CScopeDisplayDoc::OnEditCopy() {
    CopyImageToClipboard(m_WorkingImage);
}

void CScopeDisplayDoc::OnRefresh() {
    // The device is cleared before the read asks it for a new picture.
    theApp.GetActiveDevice()->DeviceClear(0);
    if (ReadNewImage())
        UpdateView();
}

void CScopeDisplayDoc::OnRefreshInvertCrop() {
    OnRefresh();
    // The colour change has to come before the cut, because CropImage takes its pixels from the
    // working image.
    OnWhiteBackground();
    ScreenImage strip;
    // Columns 0 to 639 and rows 176 to 86, the larger row number being passed as the top. When the
    // cut fails, the clipboard keeps its content.
    if (CropImage(strip, 176, 0, 86, 639))
        CopyImageToClipboard(strip);
}

void CScopeDisplayDoc::OnAutoRefresh() {
    ToggleAutoRefresh(0);
}

void CScopeDisplayDoc::OnUpdateAutoRefresh(CommandState& state) {
    // Tells about this window only: a refresh running in another display window gives no check
    // mark here.
    state.SetCheck(TitleShowsAutoRefresh(FrameTitle()) ? 1 : 0);
}

void CScopeDisplayDoc::OnAllowMultipleWindows() {
    // The title of the open window does not change. The next display document reads the stored
    // value in its constructor and names itself by it.
    m_AllowMultipleWindows = m_AllowMultipleWindows ? 0 : 1;
    Profile::WriteInt(kDisplaySection, QStringLiteral("AllowMultipleWindows"), m_AllowMultipleWindows);
}

void CScopeDisplayDoc::OnUpdateAllowMultipleWindows(CommandState& state) {
    state.SetCheck(m_AllowMultipleWindows ? 1 : 0);
}

void CScopeDisplayDoc::OnWhiteBackground() {
    const int family = theApp.GetActiveDevice()->ModelFamily;
    // This family's background is set on the instrument, so the flags and the stored settings stay
    // untouched.
    if (family == FAMILY_QUILLON) {
        QvMessageBox(QStringLiteral("To get a white background, you should setup the scope manualy.\n\n"
                                    "Utilities/Copy/BackGround/White"),
                     MB_OK | MB_ICONINFORMATION);
        return;
    }
    // From (invert 0, no colour 0) this gives 1, and from (1, 0) it gives 0. From (1, 1), white
    // without colour, it gives 1 again, and the line below brings the colours back on the white
    // background.
    m_InvertImage = m_InvertImage && !m_BlackAndWhite ? 0 : 1;
    m_BlackAndWhite = 0;
    Profile::WriteInt(kDisplaySection, QStringLiteral("InvertImage"), m_InvertImage);
    Profile::WriteInt(kDisplaySection, QStringLiteral("BlackAndWhite"), 0);
    if (family == FAMILY_KIVO) {
        // The instrument draws the other background.
        ReadNewImage();
        UpdateView();
    } else {
        // The raw image already has what is needed, so no transfer takes place.
        RecolourWorkingImage();
    }
}

void CScopeDisplayDoc::OnUpdateWhiteBackground(CommandState& state) {
    // The raw image is asked for its kind because the working image has been widened to 8 bits and
    // no longer shows that a screen was 1-bit.
    UpdateWhiteBackgroundCommand(state, theApp.GetActiveDevice()->ModelFamily, RawImageKindOf(m_RawImage),
                                 m_InvertImage, m_BlackAndWhite);
}

// Switching on sets both flags to 1, since this look includes the white background; switching off
// sets both to 0 and returns to the instrument's own colours.
void CScopeDisplayDoc::OnWhiteNoColor() {
    m_BlackAndWhite = m_BlackAndWhite ? 0 : 1;
    m_InvertImage = m_BlackAndWhite;
    Profile::WriteInt(kDisplaySection, QStringLiteral("InvertImage"), 0);
    Profile::WriteInt(kDisplaySection, QStringLiteral("BlackAndWhite"), m_BlackAndWhite);
    RecolourWorkingImage();
}

void CScopeDisplayDoc::OnUpdateWhiteNoColor(CommandState& state) {
    UpdateNoColorCommand(state, theApp.GetActiveDevice()->ModelFamily, RawImageKindOf(m_RawImage),
                         m_InvertImage, m_BlackAndWhite);
}

// The document only updates the state of this command; the view carries it out.
void CScopeDisplayDoc::OnUpdateFitFrontPanel(CommandState& state) {
    const CDevice* device = theApp.GetActiveDevice();
    UpdateFitFrontPanelCommand(state, device->ModelFamily, device->BuildNumber);
}
