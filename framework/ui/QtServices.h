// The desktop services on Qt: message boxes, file dialogs, the folder chooser, the shell, the clipboard,
// the wait cursor, and the framework's New chooser and printer set-up. The program installs them at
// start-up; tests keep the scripted ones.
#pragma once

#include "framework/Clipboard.h"
#include "framework/FileDialogs.h"
#include "framework/FolderChooser.h"
#include "framework/Shell.h"
#include "framework/WaitCursor.h"

class Application;
class QPrinter;

class QtFileDialogs : public FileDialogs {
public:
    int Run(FileDialogRequest& request) override;
};

// A tree of the file system's folders, with the caller's title above it and an optional status line.
class QtFolderChooser : public FolderChooser {
public:
    BOOL Choose(const FolderRequest& request, QString& folder) override;
};

class QtShell : public Shell {
public:
    BOOL Open(const QString& target) override;
    BOOL ExploreFolder(const QString& folder) override;
};

class QtClipboard : public Clipboard {
public:
    void SetText(const QString& text) override;
    QString Text() override;
    bool SetImage(const QByteArray& bmp) override;
    QByteArray Image() override;
};

class QtCursor : public CursorService {
public:
    void BeginWait() override;
    void EndWait() override;
};

// Installs every Qt service, and the framework's window-system hooks on app.
void InstallQtServices(Application& app);
// The printer that printing and the printer set-up share.
QPrinter& SharedPrinter();
