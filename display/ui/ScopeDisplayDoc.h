// CScopeDisplayDoc: the document of the display image window. It reads the active instrument's screen as
// a BMP file, keeps it as the raw image and derives the image the window shows (the working image: on a
// white background when the user asks for one, 1-bit screens widened to 8 bits). It saves that image as
// a .bmp file, copies it (or a fixed strip of it) to the clipboard, burns the view's notes into it for
// both, and switches the window's auto-refresh on and off.
//
// Reads are guarded: a read that starts while another runs (a timer tick pumped during a transfer)
// returns FALSE at once. A read that ends in a message, or finds the instrument not answering, stops
// the auto-refresh, so the message is not repeated on every tick.
#pragma once

#include "comm/TraceClient.h"
#include "display/ScreenImage.h"
#include "framework/Document.h"

#include <QByteArray>
#include <QString>

class CommandState;
class CScopeDisplayView;
class DisplayNote;
class QIODevice;

// Set while a read of a new image runs; a second read meanwhile returns FALSE.
extern BOOL g_bReadingImage;

class CScopeDisplayDoc : public Document {
public:
    CScopeDisplayDoc();
    ~CScopeDisplayDoc() override;

    // Reads the first image; FALSE (no image) keeps the window from opening. Titles the window "Display"
    // unless several display windows are allowed.
    BOOL OnNewDocument() override;
    // Writes the path's file from the working image, as it is; FALSE when it could not be written (the
    // user was told).
    BOOL OnSaveDocument(const QString& path);
    // The working image's bytes onto file: a whole BMP file.
    BOOL Serialize(QIODevice& file) const;

    // Reads a new image from the active instrument into the raw and working images. FALSE when no image
    // came; the working image then keeps the last picture.
    BOOL ReadNewImage();

    // The image steps on this document's images and flags (display/DisplayImageSteps.h).
    BOOL DecodeCompressedBMP(const QByteArray& reply);
    void CreateWorkingImage();
    void ConvertTo8bpp();
    BOOL CropImage(ScreenImage& destination, int top, int left, int bottom, int right) const;

    void BackupWorkingImage();
    void RestoreWorkingImage();
    // Burns one note into the working image, where the note lies and no further than the image.
    void BurnPostIt(const DisplayNote& note);
    // Puts image on the clipboard with the view's notes burnt into the working image meanwhile (so the
    // working image itself is copied with them); nothing for no image.
    void CopyImageToClipboard(const ScreenImage& image);
    // -1 switches the window's auto-refresh off; 0 toggles it (asking for the period when switching on);
    // any other mode asks for the period and switches it on.
    void ToggleAutoRefresh(int mode);

    const ScreenImage& RawImage() const { return m_RawImage; }
    const ScreenImage& WorkingImage() const { return m_WorkingImage; }
    const ScreenImage& BackupImage() const { return m_BackupImage; }
    const QString& SourceSerialNumber() const { return m_strSourceSerial; }
    CScopeDisplayView* DisplayView() const;
    // The title the window shows (its frame's; the document's while it has none).
    QString FrameTitle() const;

    int m_InvertImage = 0;
    int m_BlackAndWhite = 0;
    int m_AllowMultipleWindows = 0;

    // The commands.
    void OnEditCopy();
    void OnRefresh();
    void OnRefreshInvertCrop();
    void OnAutoRefresh();
    void OnUpdateAutoRefresh(CommandState& state);
    void OnAllowMultipleWindows();
    void OnUpdateAllowMultipleWindows(CommandState& state);
    void OnWhiteBackground();
    void OnUpdateWhiteBackground(CommandState& state);
    void OnWhiteNoColor();
    void OnUpdateWhiteNoColor(CommandState& state);
    void OnFileSaveAs();
    void OnUpdateFitFrontPanel(CommandState& state);

private:
    // Burns every note of the view, in the view's order.
    void BurnViewNotes();
    // Stops this window's auto-refresh: its title suffix, its period and its timer.
    void StopOwnAutoRefresh();
    // The working image made again from the raw image with the colour flags, and shown.
    void RecolourWorkingImage();
    // Repaints the view.
    void UpdateView();

    QString m_strSourceSerial;
    ScreenImage m_RawImage;
    ScreenImage m_WorkingImage;
    ScreenImage m_BackupImage;
    CTraceClient m_TraceClient;
};
