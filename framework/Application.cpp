// The framework's application object.
#include "framework/Application.h"

#include "framework/CommandDialogs.h"
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/FileDialogs.h"
#include "framework/FrameWindow.h"
#include "framework/IdleHook.h"
#include "framework/Profile.h"
#include "framework/Prompter.h"
#include "framework/StandardIds.h"
#include "framework/View.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
// Keeps the current application and ties its templates, main window, recent files and commands
// together. Run installs the idle hook, enters Qt's event loop and finishes with ExitInstance,
// which closes documents before the window and flushes the profile last. Commands travel a route
// built afresh for each call, from the active view out to the application, whose own handlers the
// constructor maps. Opening by dialog or from the recent files passes through OpenDocumentFile,
// which picks the template.
Application* g_current = nullptr;
}

Application::Application() {
    g_current = this;
    MapCommand(ID_FILE_NEW, this, &Application::OnFileNew);
    MapCommand(ID_FILE_OPEN, this, &Application::OnFileOpen);
    MapCommand(ID_FILE_PRINT_SETUP, this, &Application::OnFilePrintSetup);
    MapCommand(ID_APP_EXIT, this, &Application::OnAppExit);
    MapCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, this, &Application::OnOpenRecentFile);
    MapUpdateRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, this, &Application::OnUpdateRecentFileMenu);
}

Application::~Application() {
    // The hook's callback captures this and reaches the main window, so it goes first. After
    // ExitInstance the hook and window are already null and these steps do nothing.
    m_idleHook.reset();
    DestroyMainWindow();
    // Each template leaves the list before it is deleted, so the list never holds a dead pointer;
    // the last one registered goes first.
    while (!m_templates.isEmpty())
        delete m_templates.takeLast();
    Profile::Flush();
    // A later Application may have taken the place, and its pointer must stay.
    if (g_current == this)
        g_current = nullptr;
}

Application* Application::Current() {
    return g_current;
}

QWidget* Application::MainWindowWidget() {
    return g_current && g_current->m_pMainWnd ? g_current->m_pMainWnd->Widget() : nullptr;
}

int Application::ExitInstance() {
    m_idleHook.reset();
    CloseAllDocuments();
    DestroyMainWindow();
    // Written before the flush, so that the flush covers these entries too.
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
    Profile::Flush();
    return 0;
}

int Application::Run() {
    // Without a Qt application object there is no event loop to enter, so shut-down follows at
    // once.
    if (!QCoreApplication::instance())
        return ExitInstance();
    m_idleHook = std::make_unique<IdleHook>([this] { RunIdle(); });
    QCoreApplication::exec();
    return ExitInstance();
}

BOOL Application::OnIdle(long count) {
    if (count <= 0 && m_pMainWnd)
        m_pMainWnd->OnIdleUpdate();
    // Count 0 gives TRUE and count 1 gives FALSE, so RunIdle calls this twice per idle period and
    // the toolbars update once.
    return count < 1;
}

void Application::RunIdle() {
    // Bounded, so that an OnIdle that never says "done" cannot hang the program.
    for (long count = 0; count < 100000 && OnIdle(count); ++count) {
    }
}

void Application::SetCommandLine(const QStringList& argv) {
    m_argv = argv;
    m_commandLine = argv.join(QLatin1Char(' '));
}

void Application::ParseCommandLine(CommandLineInfo& info) const {
    // Drops the first word, the program itself.
    info.Parse(m_argv.mid(1));
}

void Application::SetRegistryKey(const QString& key) {
    m_registryKey = key;
    // The application name is read now, so a different m_appName must be set before this call.
    Profile::SetRegistryKey(key, m_appName);
}

void Application::LoadStdProfileSettings(int recentFiles) {
    m_pRecentFileList = std::make_unique<RecentFileList>(recentFiles);
    m_pRecentFileList->ReadList();
}

void Application::AddDocTemplate(DocTemplate* tmpl) {
    // The destructor deletes each entry, so a template listed twice would be deleted twice.
    if (tmpl && !m_templates.contains(tmpl))
        m_templates.append(tmpl);
}

DocTemplate* Application::FindTemplate(int resourceId) const {
    for (DocTemplate* t : m_templates) {
        if (t->GetResourceId() == resourceId)
            return t;
    }
    return nullptr;
}

Document* Application::OpenDocumentFile(const QString& path) {
    if (m_templates.isEmpty() || path.isEmpty())
        return nullptr;
    // Made absolute so that a relative path still matches a document that is already open.
    const QString full = QFileInfo(path).absoluteFilePath();
    DocTemplate* best = nullptr;
    for (DocTemplate* t : m_templates) {
        for (Document* d : t->Documents()) {
            if (!d->GetPathName().isEmpty() && QFileInfo(d->GetPathName()).absoluteFilePath() == full) {
                if (View* v = d->GetFirstView(); v && v->GetParentFrame())
                    v->GetParentFrame()->ActivateFrame();
                return d;
            }
        }
        const QString ext = t->GetDocString(DocTemplate::filterExt);
        // The first template with a fitting extension wins, but the loop goes on, since a later
        // template may already hold this file open.
        if (!best && !ext.isEmpty() && full.endsWith(ext, Qt::CaseInsensitive))
            best = t;
    }
    // With no fitting extension the first registered template gets the file.
    Document* doc = (best ? best : m_templates.first())->OpenDocumentFile(full, TRUE);
    if (doc && m_pRecentFileList)
        m_pRecentFileList->Add(full);
    return doc;
}

void Application::CloseAllDocuments() {
    for (DocTemplate* t : m_templates)
        t->CloseAllDocuments();
}

CommandRoute Application::GetCommandRoute() {
    FrameWindow* frame = m_pMainWnd ? m_pMainWnd->GetActiveFrame() : nullptr;
    View* view = frame ? frame->GetActiveView() : nullptr;
    Document* doc = view ? view->GetDocument() : nullptr;
    CommandRoute route;
    // The order sets who is asked first. Null members are skipped, and an object that fills two
    // places is added once, at the earlier one.
    for (CommandTarget* t : {static_cast<CommandTarget*>(view), static_cast<CommandTarget*>(doc),
                             static_cast<CommandTarget*>(frame), static_cast<CommandTarget*>(m_pMainWnd),
                             static_cast<CommandTarget*>(this)}) {
        if (t && !route.contains(t))
            route.append(t);
    }
    return route;
}

BOOL Application::ExecuteCommand(int id) {
    return CommandRouter::Execute(GetCommandRoute(), id);
}

CommandState Application::UpdateCommand(int id) {
    return CommandRouter::Update(GetCommandRoute(), id);
}

void Application::OnFileNew() {
    QList<DocTemplate*> offered;
    for (DocTemplate* t : m_templates) {
        // A template without a name for File New is not offered; the user is asked only when two
        // or more remain.
        if (!t->GetDocString(DocTemplate::fileNewName).isEmpty())
            offered << t;
    }
    if (offered.isEmpty())
        return;
    DocTemplate* chosen = offered.first();
    if (offered.size() > 1) {
        chosen = CommandDialogs::Instance().ChooseNewTemplate(offered);
        if (!chosen)
            return;
    }
    chosen->OpenDocumentFile(QString(), TRUE);
}

void Application::OnFileOpen() {
    QString filter;
    for (DocTemplate* t : m_templates) {
        const QString name = t->GetDocString(DocTemplate::filterName);
        const QString ext = t->GetDocString(DocTemplate::filterExt);
        // A template named "Setups" with extension ".set" adds "Setups|*.set|"; the closing "||"
        // comes with the All Files entry.
        if (!name.isEmpty() && !ext.isEmpty())
            filter += name + QLatin1Char('|') + QLatin1Char('*') + ext + QLatin1Char('|');
    }
    filter += QStringLiteral("All Files (*.*)|*.*||");
    FileDialogRequest request;
    request.title = QStringLiteral("Open");
    request.filter = filter;
    request.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    if (RunFileDialog(request) == IDOK)
        OpenDocumentFile(request.chosenPath);
}

void Application::OnFilePrintSetup() {
    CommandDialogs::Instance().PrintSetup();
}

void Application::OnAppExit() {
    if (m_pMainWnd)
        m_pMainWnd->CloseWindow();
}

void Application::OnOpenRecentFile(int id) {
    const int index = id - ID_FILE_MRU_FILE1;
    if (!m_pRecentFileList || index >= m_pRecentFileList->Count())
        return;
    const QString path = m_pRecentFileList->At(index);
    // An entry that no longer opens is dropped from the list.
    if (!OpenDocumentFile(path))
        m_pRecentFileList->Remove(index);
}

void Application::OnUpdateRecentFileMenu(CommandState& state) {
    const int index = state.m_nID - ID_FILE_MRU_FILE1;
    const int count = m_pRecentFileList ? m_pRecentFileList->Count() : 0;
    if (index < count) {
        state.SetText(m_pRecentFileList->MenuText(index));
        return;
    }
    // With an empty list the first item stays as a greyed placeholder. With two files, items 0 and
    // 1 show them and the rest are hidden.
    if (index == 0) {
        state.SetText(QStringLiteral("Recent File"));
        state.Enable(FALSE);
    } else {
        state.Show(FALSE);
    }
}

void Application::DestroyMainWindow() {
    MainWindow* w = m_pMainWnd;
    // Cleared before the delete, so code that runs during the window's destruction finds no main
    // window instead of a half-destroyed one.
    m_pMainWnd = nullptr;
    delete w;
}
