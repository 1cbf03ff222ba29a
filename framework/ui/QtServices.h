// The desktop services on Qt: message boxes, file dialogs, the folder chooser, the shell, the clipboard,
// the wait cursor, and the framework's New chooser and printer set-up. The program installs them at
// start-up; tests keep the scripted ones.
#pragma once

#include "framework/Clipboard.h"
#include "framework/CommandDialogs.h"
#include "framework/DragRunner.h"
#include "framework/FileDialogs.h"
#include "framework/FolderChooser.h"
#include "framework/Shell.h"
#include "framework/WaitCursor.h"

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
    BOOL EditText(const QString& path) override;
};

class QtClipboard : public Clipboard {
public:
    void SetText(const QString& text) override;
    QString Text() override;
    bool SetImage(const QByteArray& bmp) override;
    QByteArray Image() override;
    void SetMimeData(QMimeData* data) override;
    const QMimeData* MimeData() override;
};

// The window system's drag. Escape ends it inside the drag itself, which then reports no action.
class QtDragRunner : public DragRunner {
public:
    Qt::DropAction Run(QObject* source, QMimeData* data, Qt::DropActions actions,
                       Qt::DropAction defaultAction) override;
    Qt::MouseButtons Buttons() override;
    bool EscapePressed() override { return false; }
};

class QtCursor : public CursorService {
public:
    void BeginWait() override;
    void EndWait() override;
};

class QtCommandDialogs : public CommandDialogs {
public:
    DocTemplate* ChooseNewTemplate(const QList<DocTemplate*>& offered) override;
    void PrintSetup() override;
};

// Installs every Qt service.
void InstallQtServices();
// The printer that printing and the printer set-up share.
QPrinter& SharedPrinter();
