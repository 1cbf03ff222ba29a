// The open-file and save-file dialogs, as a service.
//
// Filters are written as the rest of the program writes them: pairs of a name and its patterns, each
// ended by '|', the list ended by a second '|' ("Panel Files (*.pnl)|*.pnl|All Files (*.*)|*.*||").
#pragma once

#include "framework/Service.h"
#include "framework/Types.h"

#include <QString>
#include <QStringList>

class QWidget;

// Options of a file dialog, numbered as the window system numbers them.
enum : unsigned {
    OFN_OVERWRITEPROMPT = 0x2,
    OFN_HIDEREADONLY = 0x4,
    OFN_ALLOWMULTISELECT = 0x200,
    OFN_PATHMUSTEXIST = 0x800,
    OFN_FILEMUSTEXIST = 0x1000,
};

struct FileDialogRequest {
    bool save = false;        // a save-file dialog, else an open-file dialog
    QString title;            // empty: "Open" or "Save As"
    QString defaultExtension; // added to a typed name without one ("pnl" or ".pnl")
    QString fileName;         // the initial file name, also with a folder
    QString initialFolder;    // where the dialog starts when fileName names no folder
    QString filter;           // as above; empty: all files
    unsigned flags = 0;       // OFN_ options
    QWidget* owner = nullptr; // null: the main window

    // The answer: the chosen path (the first one with several), and all chosen paths.
    QString chosenPath;
    QStringList chosenPaths;
};

class FileDialogs : public Service<FileDialogs> {
public:
    // Shows the dialog; IDOK with the chosen paths filled in, or IDCANCEL.
    virtual int Run(FileDialogRequest& request) = 0;

    // Without a window system every dialog is cancelled.
    static FileDialogs& Fallback();
};

// Shows an open-file dialog (or a save-file dialog); IDOK or IDCANCEL.
int RunFileDialog(FileDialogRequest& request);
// An open-file dialog for one existing file, starting at path (default extension, filter); IDOK with
// path replaced by the chosen one, or IDCANCEL with path as it was.
int ChooseFileToOpen(QString& path, const QString& defaultExtension, const QString& filter);

// The filter as the Qt dialogs take it: "Panel Files (*.pnl);;All Files (*)". "*.*" becomes "*", which
// also matches names without a dot; a name that does not show its patterns gets them added in brackets.
QString ToQtFileFilter(const QString& filter);
// The patterns of the filter's first entry ("*.pnl"), to check typed names against.
QStringList FirstFilterPatterns(const QString& filter);
// path with the default extension added when its file name has no extension.
QString WithDefaultExtension(const QString& path, const QString& defaultExtension);
