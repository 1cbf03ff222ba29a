// The folder chooser with a status line that shows the current choice and with an initial selection.
//
//   CBrowseFolderDialog dialog(lastFolder);
//   if (dialog.DoModal() == IDOK) lastFolder = dialog.GetFolderPath();
#pragma once

#include "framework/FolderChooser.h"
#include "framework/Prompter.h" // IDOK, IDCANCEL

#include <QString>

class CBrowseFolderDialog : public FolderBrowserEvents {
public:
    explicit CBrowseFolderDialog(const QString& initialPath = QString());
    ~CBrowseFolderDialog() override = default;

    // Runs the chooser: IDOK with the chosen folder, or IDCANCEL (the selected path then keeps the last
    // folder the browser showed).
    virtual int DoModal();
    QString GetFolderPath() const { return m_strSelectedPath; }
    const QString& Title() const { return m_strTitle; }

    void OnInitialized(FolderBrowser& browser) override;
    void OnSelChanged(FolderBrowser& browser, const QString& path) override;

    // A path as the status line shows it: longer than 35 characters, its first 35 and "...".
    static QString ShortenPath(const QString& path);

private:
    QString m_strInitialPath;
    QString m_strSelectedPath;
    QString m_strTitle;
};
