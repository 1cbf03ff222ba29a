// The folder chooser with its status line.
#include "shell/BrowseFolderDialog.h"

namespace {
// The title lived in a buffer of 260 characters, the terminating zero included. The chosen path is kept
// whole: a path cut to such a length would name another folder.
constexpr int kTextLimit = 259;
} // namespace

CBrowseFolderDialog::CBrowseFolderDialog(const QString& initialPath)
    : m_strInitialPath(initialPath), m_strSelectedPath(initialPath),
      m_strTitle(QStringLiteral("Original Path:\n\n%1").arg(initialPath).left(kTextLimit)) {}

int CBrowseFolderDialog::DoModal() {
    m_strSelectedPath = m_strInitialPath;
    FolderRequest request;
    request.title = m_strTitle;
    request.startFolder = m_strInitialPath;
    request.statusText = true;
    request.events = this;
    QString chosen;
    if (!FolderChooser::Instance().Choose(request, chosen) || chosen.isEmpty())
        return IDCANCEL;
    m_strSelectedPath = chosen;
    return IDOK;
}

void CBrowseFolderDialog::OnInitialized(FolderBrowser& browser) {
    browser.SetSelection(m_strInitialPath);
    browser.SetStatusText(ShortenPath(m_strInitialPath));
}

void CBrowseFolderDialog::OnSelChanged(FolderBrowser& browser, const QString& path) {
    if (path.isEmpty())
        return;
    m_strSelectedPath = path;
    browser.SetStatusText(ShortenPath(m_strSelectedPath));
}

QString CBrowseFolderDialog::ShortenPath(const QString& path) {
    return path.size() > 35 ? path.left(35) + QStringLiteral("...") : path;
}
