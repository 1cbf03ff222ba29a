// The folder chooser, as a service: a browser over the file system's folders that the caller can watch
// (it hears when the browser is ready and when the selection moves) and steer (initial selection,
// status line).
#pragma once

#include "framework/Service.h"
#include "framework/Types.h"

#include <QString>

class QWidget;

// The browser while it shows, as its events see it.
class FolderBrowser {
public:
    virtual ~FolderBrowser() = default;
    virtual void SetSelection(const QString& path) = 0;
    virtual void SetStatusText(const QString& text) = 0;
};

class FolderBrowserEvents {
public:
    virtual ~FolderBrowserEvents() = default;
    virtual void OnInitialized(FolderBrowser& browser) {}
    // path is the newly selected folder (empty when the selection is not a file-system folder).
    virtual void OnSelChanged(FolderBrowser& browser, const QString& path) {}
};

struct FolderRequest {
    QWidget* owner = nullptr;
    QString title;                         // the text above the tree
    QString startFolder;                   // selected and in view at the start, when it is a folder
    bool statusText = false;               // the browser shows a status line
    FolderBrowserEvents* events = nullptr; // may be null
};

class FolderChooser : public Service<FolderChooser> {
public:
    // TRUE with folder set when the user picked a file-system folder; FALSE (folder untouched) otherwise.
    virtual BOOL Choose(const FolderRequest& request, QString& folder) = 0;

    // Without a window system nothing is chosen.
    static FolderChooser& Fallback();
};
