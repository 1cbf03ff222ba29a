// The application object's framework part: start-up and shut-down, the event loop with its idle time, the
// command line, the profile's place, the document templates, the main window, the command route, and the
// commands the framework handles itself (New, Open, Print Setup, Exit and the recent files).
//
// The program derives its application class from Application and overrides InitInstance, OnIdle and
// ExitInstance. Exactly one Application exists at a time; Application::Current() finds it.
#pragma once

#include "framework/CommandLineInfo.h"
#include "framework/CommandTarget.h"
#include "framework/RecentFileList.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class DocTemplate;
class Document;
class IdleHook;
class MainWindow;
class QWidget;

class Application : public CommandTarget {
public:
    Application();
    ~Application() override;

    // The application object in use; null while there is none.
    static Application* Current();

    // Start-up; FALSE ends the program. The framework's does nothing.
    virtual BOOL InitInstance() { return TRUE; }
    // Shut-down once the event loop has ended: closes what is open, writes the recent files and the
    // profile. Returns the program's exit code.
    virtual int ExitInstance();
    // Runs the event loop (with idle time) until the main window closes, then ExitInstance.
    int Run();

    // One call of the idle work; count runs 0, 1, 2 ... within one idle period while the result is TRUE.
    // The framework's: count 0 updates the main window's toolbars; the result is count < 1.
    virtual BOOL OnIdle(long count);
    // One idle period: OnIdle with counts from 0 until it answers FALSE. The idle hook calls it; tests call
    // it directly.
    void RunIdle();

    // The words the program was started with, the program itself first.
    void SetCommandLine(const QStringList& argv);
    const QString& CommandLine() const { return m_commandLine; }
    void ParseCommandLine(CommandLineInfo& info) const;

    // Where the profile lives (the organisation, with the application's name) and the recent-file list
    // of the given size, read from the profile.
    void SetRegistryKey(const QString& key);
    void LoadStdProfileSettings(int recentFiles);
    RecentFileList* GetRecentFileList() const { return m_pRecentFileList.get(); }

    // Templates in registration order; the application owns them.
    void AddDocTemplate(DocTemplate* tmpl);
    const QList<DocTemplate*>& DocTemplates() const { return m_templates; }
    DocTemplate* FindTemplate(int resourceId) const;
    // Opens path with the template whose filter extension fits it (an open document of that file is
    // activated instead), and puts it on the recent-file list. Null when it could not be opened.
    Document* OpenDocumentFile(const QString& path);
    void CloseAllDocuments();

    // The main window; the application deletes it at shut-down.
    MainWindow* GetMainWnd() const { return m_pMainWnd; }
    void SetMainWnd(MainWindow* w) { m_pMainWnd = w; }
    // The current application's main window as a widget (what progress windows go over), or null.
    static QWidget* MainWindowWidget();

    // The route of commands now: active view, its document, its frame, the main window, the application.
    CommandRoute GetCommandRoute();
    // Runs a command by id as a menu or a key would. TRUE when a handler ran.
    BOOL ExecuteCommand(int id);
    CommandState UpdateCommand(int id);

    // Start-up steps that have no work to do on this platform; a test overrides them to see their
    // failure paths.
    virtual void InitCommonControls() {}
    virtual BOOL SocketInit() { return TRUE; }
    virtual BOOL OleInit() { return TRUE; }
    virtual void EnableControlContainer() {}
    virtual BOOL RegisterClassFactories() { return TRUE; }

    QString m_appName = QStringLiteral("Quorvex");
    QString m_registryKey;

protected:
    void OnFileNew();
    void OnFileOpen();
    void OnFilePrintSetup();
    void OnAppExit();
    void OnOpenRecentFile(int id);
    void OnUpdateRecentFileMenu(CommandState& state);

    MainWindow* m_pMainWnd = nullptr;

private:
    void DestroyMainWindow();

    QString m_commandLine;
    QStringList m_argv;
    QList<DocTemplate*> m_templates;
    std::unique_ptr<RecentFileList> m_pRecentFileList;
    std::unique_ptr<IdleHook> m_idleHook;
};
