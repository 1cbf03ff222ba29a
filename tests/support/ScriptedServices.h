// Desktop services for tests: each installs itself while it lives and records what it was asked.
//
//   ScriptedFileDialogs dialogs;
//   dialogs.Choose("/tmp/x/panel.pnl");       // the next dialog answers OK with this path
//   dialogs.Cancel();                         // the one after that is cancelled
#pragma once

#include "framework/Clipboard.h"
#include "framework/CommandDialogs.h"
#include "framework/FileDialogs.h"
#include "framework/FolderChooser.h"
#include "framework/Prompter.h"
#include "framework/Shell.h"
#include "framework/WaitCursor.h"

#include <QList>
#include <QStringList>

#include <functional>

class ScriptedFileDialogs : public FileDialogs {
public:
    ScriptedFileDialogs() { FileDialogs::Install(this); }
    ~ScriptedFileDialogs() override { FileDialogs::Install(nullptr); }

    void Choose(const QString& path) { m_script.append(QStringList{path}); }
    void ChooseMany(const QStringList& paths) { m_script.append(paths); }
    void Cancel() { m_script.append(QStringList{}); }

    int Run(FileDialogRequest& request) override {
        m_requests.append(request);
        if (m_script.isEmpty())
            return IDCANCEL;
        const QStringList answer = m_script.takeFirst();
        if (answer.isEmpty())
            return IDCANCEL;
        request.chosenPaths = answer;
        request.chosenPath = answer.first();
        return IDOK;
    }
    const QList<FileDialogRequest>& Requests() const { return m_requests; }

private:
    QList<QStringList> m_script;
    QList<FileDialogRequest> m_requests;
};

// Plays the user: the browser reports its start, then each selection in turn; the last one is picked
// (or, with Cancel, nothing is).
class ScriptedFolderChooser : public FolderChooser, public FolderBrowser {
public:
    ScriptedFolderChooser() { FolderChooser::Install(this); }
    ~ScriptedFolderChooser() override { FolderChooser::Install(nullptr); }

    void Select(const QString& path) { m_selections << path; }
    void CancelAtEnd() { m_cancel = true; }

    BOOL Choose(const FolderRequest& request, QString& folder) override {
        requests.append(request);
        if (request.events)
            request.events->OnInitialized(*this);
        for (const QString& p : m_selections) {
            selection = p;
            if (request.events)
                request.events->OnSelChanged(*this, p);
        }
        if (m_cancel || selection.isEmpty())
            return FALSE;
        folder = selection;
        return TRUE;
    }
    void SetSelection(const QString& path) override { selection = path; }
    void SetStatusText(const QString& text) override { statusTexts << text; }

    QList<FolderRequest> requests;
    QString selection;
    QStringList statusTexts;

private:
    QStringList m_selections;
    bool m_cancel = false;
};

class RecordingShell : public Shell {
public:
    RecordingShell() { Shell::Install(this); }
    ~RecordingShell() override { Shell::Install(nullptr); }
    BOOL Open(const QString& target) override {
        opened << target;
        return result;
    }
    BOOL ExploreFolder(const QString& folder) override {
        explored << folder;
        return result;
    }
    BOOL EditText(const QString& path) override {
        edited << path;
        return result;
    }
    QStringList opened, explored, edited;
    BOOL result = TRUE;
};

class TestClipboard : public MemoryClipboard {
public:
    TestClipboard() { Clipboard::Install(this); }
    ~TestClipboard() override { Clipboard::Install(nullptr); }
};

// Counts the wait cursor's uses; depth is how many waits are open now.
class CountingCursor : public CursorService {
public:
    CountingCursor() { CursorService::Install(this); }
    ~CountingCursor() override { CursorService::Install(nullptr); }
    void BeginWait() override {
        ++begins;
        ++depth;
    }
    void EndWait() override { --depth; }
    int begins = 0, depth = 0;
};

// New's type chooser answers with what choose returns (null: cancelled; none given: cancelled); Print
// Setup is counted.
class ScriptedCommandDialogs : public CommandDialogs {
public:
    ScriptedCommandDialogs() { CommandDialogs::Install(this); }
    ~ScriptedCommandDialogs() override { CommandDialogs::Install(nullptr); }
    DocTemplate* ChooseNewTemplate(const QList<DocTemplate*>& offered) override {
        return choose ? choose(offered) : nullptr;
    }
    void PrintSetup() override { ++printSetups; }
    std::function<DocTemplate*(const QList<DocTemplate*>&)> choose;
    int printSetups = 0;
};
