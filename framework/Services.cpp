// The fallbacks of the small desktop services, used when no window system is installed.
#include "framework/Clipboard.h"
#include "framework/CommandDialogs.h"
#include "framework/DragRunner.h"
#include "framework/FolderChooser.h"
#include "framework/Shell.h"
#include "framework/WaitCursor.h"

namespace {
class NoFolderChooser : public FolderChooser {
public:
    // Leaves the caller's folder as it was.
    BOOL Choose(const FolderRequest&, QString&) override { return FALSE; }
};
class NoShell : public Shell {
public:
    BOOL Open(const QString&) override { return FALSE; }
    BOOL ExploreFolder(const QString&) override { return FALSE; }
    BOOL EditText(const QString&) override { return FALSE; }
};
class NoCommandDialogs : public CommandDialogs {
public:
    // Returns null even when the list holds templates, so callers have to handle that.
    DocTemplate* ChooseNewTemplate(const QList<DocTemplate*>&) override { return nullptr; }
    void PrintSetup() override {}
};
class NoCursor : public CursorService {
public:
    void BeginWait() override {}
    void EndWait() override {}
};
} // namespace

FolderChooser& FolderChooser::Fallback() {
    static NoFolderChooser none;
    return none;
}

Shell& Shell::Fallback() {
    static NoShell none;
    return none;
}

namespace {
class NoDrag : public DragRunner {
public:
    Qt::DropAction Run(QObject*, QMimeData* data, Qt::DropActions, Qt::DropAction) override {
        // Run takes ownership of data, and with no drag to hand it to, it is freed here; callers
        // must not touch it afterwards.
        delete data;
        return Qt::IgnoreAction;
    }
    Qt::MouseButtons Buttons() override { return Qt::NoButton; }
    bool EscapePressed() override { return false; }
};
} // namespace

DragRunner& DragRunner::Fallback() {
    static NoDrag none;
    return none;
}

Clipboard& Clipboard::Fallback() {
    static MemoryClipboard memory;
    return memory;
}

CommandDialogs& CommandDialogs::Fallback() {
    static NoCommandDialogs none;
    return none;
}

CursorService& CursorService::Fallback() {
    static NoCursor none;
    return none;
}
