// The Qt implementations of the desktop services.
#include "framework/ui/QtServices.h"

#include "framework/Application.h"
#include "framework/DocTemplate.h"
#include "framework/FrameWindow.h"
#include "framework/Prompter.h"
#include "framework/ui/DialogRunner.h"
#include "framework/ui/QtPrompter.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDrag>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPersistentModelIndex>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Carries out the desktop services with Qt's dialogs, clipboard, drag and desktop opener.
// InstallQtServices registers one static object per service. Dialogs here take their parent from
// OwnerOr: the given owner first, then the main window's widget, then whatever window is active.
// Choosing a folder runs a FolderDialog, which reports each change of selection to the request's
// events and reads the final selection after the dialog closes. Page set-up works on
// SharedPrinter, so its settings reach later printing.
QWidget* OwnerOr(QWidget* owner) {
    if (owner)
        return owner;
    Application* app = Application::Current();
    return app && app->GetMainWnd() ? app->GetMainWnd()->Widget() : QApplication::activeWindow();
}

// The dialog passes itself to the request's events as their FolderBrowser, so they can change the
// selection and the status text while it is open.
class FolderDialog : public QDialog, public FolderBrowser {
public:
    FolderDialog(const FolderRequest& request)
        : QDialog(OwnerOr(request.owner)), m_events(request.events), m_status(new QLabel(this)) {
        setWindowTitle(QStringLiteral("Browse for Folder"));
        auto* layout = new QVBoxLayout(this);
        auto* title = new QLabel(request.title, this);
        title->setWordWrap(true);
        layout->addWidget(title);
        m_status->setVisible(request.statusText);
        layout->addWidget(m_status);
        m_model.setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
        m_model.setRootPath(QDir::rootPath());
        m_tree = new QTreeView(this);
        m_tree->setModel(&m_model);
        // Column 0 holds the name. The other columns are hidden, and with one column left the
        // header has no use.
        for (int c = 1; c < m_model.columnCount(); ++c)
            m_tree->hideColumn(c);
        m_tree->header()->hide();
        m_tree->setRootIndex(m_model.index(QDir::rootPath()));
        layout->addWidget(m_tree, 1);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
        resize(420, 480);
        // The model reads the folders in the background: rows above the revealed folder keep arriving
        // (and being sorted) after it was selected, and would push it out of sight.
        connect(&m_model, &QFileSystemModel::directoryLoaded, this, &FolderDialog::KeepInView);
        connect(&m_model, &QAbstractItemModel::rowsInserted, this, &FolderDialog::KeepInView);
        connect(&m_model, &QAbstractItemModel::layoutChanged, this, &FolderDialog::KeepInView);
        // Once the user scrolls, the view is theirs.
        connect(m_tree->verticalScrollBar(), &QScrollBar::actionTriggered, this,
                [this] { m_revealed = QPersistentModelIndex(); });
        // Done before currentChanged is connected, so selecting the start folder does not raise
        // OnSelChanged.
        Reveal(request.startFolder);
        connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& now) {
                    if (m_events)
                        m_events->OnSelChanged(*this, m_model.filePath(now));
                });
        // Comes last: the tree is complete by now, so OnInitialized may call SetSelection, and
        // that selection is reported through OnSelChanged.
        if (m_events)
            m_events->OnInitialized(*this);
    }

    void SetSelection(const QString& path) override { Reveal(path); }
    void SetStatusText(const QString& text) override { m_status->setText(text); }
    // Empty when the tree has no current folder; Choose treats that as no choice.
    QString Selected() const { return m_model.filePath(m_tree->currentIndex()); }

protected:
    // Scrolling done in the constructor worked without the final size of the tree, so the folder
    // is centred again once the dialog is shown.
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        KeepInView();
    }

private:
    // Selects the folder at path, its parents open, and keeps it in view; anything but an existing
    // folder leaves the tree as it is.
    void Reveal(const QString& path) {
        if (path.isEmpty())
            return;
        // The path is normalised first: "/home/a/../b/" becomes "/home/b". A path that does not
        // exist gives an invalid index.
        const QModelIndex index = m_model.index(QDir::cleanPath(path));
        if (!index.isValid() || !m_model.isDir(index))
            return;
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
            m_tree->expand(p);
        m_tree->setCurrentIndex(index);
        // A persistent index follows its folder when rows are inserted or sorted above it; a plain
        // QModelIndex would go stale.
        m_revealed = QPersistentModelIndex(index);
        KeepInView();
    }
    // Runs after every batch of rows the model delivers. It stops acting when the current folder
    // is no longer the revealed one, or when scrolling has cleared m_revealed.
    void KeepInView() {
        if (m_revealed.isValid() && m_tree->currentIndex() == m_revealed)
            m_tree->scrollTo(m_revealed, QAbstractItemView::PositionAtCenter);
    }

    // Not owned, and may be null; each use checks it.
    FolderBrowserEvents* m_events;
    QFileSystemModel m_model;
    QTreeView* m_tree = nullptr;
    QLabel* m_status;
    QPersistentModelIndex m_revealed; // the folder kept in view, until the user moves on
};
} // namespace

// Fills chosenPaths and chosenPath only when it returns IDOK; on IDCANCEL the request stays as it
// was.
int QtFileDialogs::Run(FileDialogRequest& request) {
    QFileDialog dialog(OwnerOr(request.owner));
    dialog.setWindowTitle(request.title.isEmpty()
                              ? (request.save ? QStringLiteral("Save As") : QStringLiteral("Open"))
                              : request.title);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The order decides between flags: saving accepts a new name whatever the flags say, and
    // multiple selection comes before OFN_FILEMUSTEXIST because ExistingFiles already demands that
    // the files exist.
    if (request.save)
        dialog.setFileMode(QFileDialog::AnyFile);
    else if (request.flags & OFN_ALLOWMULTISELECT)
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else if (request.flags & OFN_FILEMUSTEXIST)
        dialog.setFileMode(QFileDialog::ExistingFile);
    else
        dialog.setFileMode(QFileDialog::AnyFile);
    // Qt asks before overwriting by default, so the question has to be switched off when the flag
    // is absent.
    if (!(request.flags & OFN_OVERWRITEPROMPT))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.filter.isEmpty())
        dialog.setNameFilter(ToQtFileFilter(request.filter));
    // The extension may come with or without its dot: ".txt" and "txt" both give the suffix "txt".
    QString ext = request.defaultExtension;
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    dialog.setDefaultSuffix(ext);
    const QFileInfo initial(request.fileName);
    // A folder within the file name wins over initialFolder: "/data/a.txt" opens /data with a.txt
    // preselected, while a bare "a.txt" leaves the folder to initialFolder.
    if (!request.fileName.isEmpty() && request.fileName.contains(QLatin1Char('/')))
        dialog.setDirectory(initial.absolutePath());
    else if (!request.initialFolder.isEmpty())
        dialog.setDirectory(request.initialFolder);
    if (!request.fileName.isEmpty())
        dialog.selectFile(initial.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return IDCANCEL;
    request.chosenPaths = dialog.selectedFiles();
    request.chosenPath = request.chosenPaths.first();
    return IDOK;
}

// Writes folder only when it returns TRUE, so the caller's old value survives a cancel.
BOOL QtFolderChooser::Choose(const FolderRequest& request, QString& folder) {
    FolderDialog dialog(request);
    if (RunModal(dialog) != QDialog::Accepted)
        return FALSE;
    const QString chosen = dialog.Selected();
    // The folder may have been removed while the dialog was open, so it is looked up on disk
    // again.
    if (chosen.isEmpty() || !QFileInfo(chosen).isDir())
        return FALSE;
    folder = chosen;
    return TRUE;
}

BOOL QtShell::Open(const QString& target) {
    if (target.isEmpty())
        return FALSE;
    // Only text with "://" or a leading "mailto:" is parsed as a URL. Anything else is a local
    // path, where characters such as # or % belong to the file name and must not be read as URL
    // syntax.
    const QUrl url = target.contains(QStringLiteral("://")) || target.startsWith(QStringLiteral("mailto:"))
                         ? QUrl(target)
                         : QUrl::fromLocalFile(target);
    return QDesktopServices::openUrl(url) ? TRUE : FALSE;
}

BOOL QtShell::ExploreFolder(const QString& folder) {
    // Without this test a path to a file would open in that file's own program instead of showing
    // a folder.
    if (!QFileInfo(folder).isDir())
        return FALSE;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)) ? TRUE : FALSE;
}

BOOL QtShell::EditText(const QString& path) {
    if (!QFileInfo(path).isFile())
        return FALSE;
    // The desktop's opener picks the user's editor for a text file; QUORVEX_TEXT_EDITOR names another
    // program. Either gets the path as its one argument.
    QString editor = qEnvironmentVariable("QUORVEX_TEXT_EDITOR");
    if (editor.isEmpty())
        editor = QStringLiteral("xdg-open");
    // The path goes as a separate argument, not through a command shell, so spaces in it need no
    // quotes. TRUE means that the process started, not that the editor opened the file.
    return QProcess::startDetached(editor, {path}) ? TRUE : FALSE;
}

void QtClipboard::SetText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

QString QtClipboard::Text() {
    return QGuiApplication::clipboard()->text();
}

// Bytes that do not decode as a BMP return false and leave the clipboard's content alone.
bool QtClipboard::SetImage(const QByteArray& bmp) {
    const QImage image = QImage::fromData(bmp, "BMP");
    if (image.isNull())
        return false;
    QGuiApplication::clipboard()->setImage(image);
    return true;
}

// Whatever format the image was copied in, it is encoded again as BMP; with no image on the
// clipboard the result is empty.
QByteArray QtClipboard::Image() {
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The clipboard takes ownership of data, so the caller must not delete it. Null empties the
// clipboard.
void QtClipboard::SetMimeData(QMimeData* data) {
    if (data)
        QGuiApplication::clipboard()->setMimeData(data);
    else
        QGuiApplication::clipboard()->clear();
}

// The object still belongs to the clipboard and may go when its content changes, so callers should
// not keep the pointer.
const QMimeData* QtClipboard::MimeData() {
    return QGuiApplication::clipboard()->mimeData();
}

// Takes ownership of data on every path: with no source there is no drag to hand it to, so it is
// deleted here.
Qt::DropAction QtDragRunner::Run(QObject* source, QMimeData* data, Qt::DropActions actions,
                                 Qt::DropAction defaultAction) {
    if (!source) {
        delete data;
        return Qt::IgnoreAction;
    }
    // The drag and its data are Qt's from here on. On X11 another program asks for the dropped data
    // only after exec has returned, so the drag must not be deleted here: Qt keeps it until that
    // program is done, and deletes it itself where nothing can ask later.
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    return drag->exec(actions, defaultAction);
}

Qt::MouseButtons QtDragRunner::Buttons() {
    return QGuiApplication::mouseButtons();
}

// Override cursors stack in Qt, so each BeginWait needs its own EndWait; after two begins, one end
// still shows the wait cursor.
void QtCursor::BeginWait() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtCursor::EndWait() {
    QApplication::restoreOverrideCursor();
}

// Created at the first call rather than at program start, because a QPrinter needs the application
// object to exist.
QPrinter& SharedPrinter() {
    static QPrinter printer;
    return printer;
}

DocTemplate* QtCommandDialogs::ChooseNewTemplate(const QList<DocTemplate*>& offered) {
    QStringList names;
    // names is built in the order of offered, so the index of the chosen name also finds its
    // template. Cancelling gives null.
    for (DocTemplate* t : offered)
        names << t->GetDocString(DocTemplate::fileNewName);
    bool ok = false;
    const QString chosen = QInputDialog::getItem(OwnerOr(nullptr), QStringLiteral("New"),
                                                 QStringLiteral("New"), names, 0, false, &ok);
    const qsizetype index = names.indexOf(chosen);
    return ok && index >= 0 ? offered[index] : nullptr;
}

void QtCommandDialogs::PrintSetup() {
    QPageSetupDialog dialog(&SharedPrinter(), OwnerOr(nullptr));
    dialog.exec();
}

// The services are static so that the installed pointers stay valid after this function returns.
void InstallQtServices() {
    static QtPrompter prompter;
    static QtFileDialogs fileDialogs;
    static QtFolderChooser folderChooser;
    static QtShell shell;
    static QtClipboard clipboard;
    static QtCursor cursor;
    static QtDragRunner dragRunner;
    Prompter::Install(&prompter);
    FileDialogs::Install(&fileDialogs);
    FolderChooser::Install(&folderChooser);
    Shell::Install(&shell);
    Clipboard::Install(&clipboard);
    CursorService::Install(&cursor);
    DragRunner::Install(&dragRunner);

    static QtCommandDialogs commandDialogs;
    CommandDialogs::Install(&commandDialogs);
}
