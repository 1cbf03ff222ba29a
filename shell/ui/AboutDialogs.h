// The dialogs that tell about the program: About, What's New, the authors and the first-run welcome.
#pragma once

#include "framework/ui/Dialog.h"

class CStaticLink;
class QLabel;

// The maker's web address, a setting of the build (QUORVEX_WEB_ADDRESS).
QString MakerWebAddress();
// A value of the running program's version information ("ProductVersion", "FileVersion",
// "LegalCopyright"); empty when there is none.
QString ProgramVersionValue(const char* name);

class CAboutDialog : public Dialog {
    Q_OBJECT
public:
    enum {
        IDD = 100,
        IDC_COPYRIGHT = 1084,
        IDC_FILE_VERSION = 1085,
        IDC_PRODUCT_VERSION = 1086,
        IDC_WEB_LINK = 1244,
        IDB_LOGO = 168,
        IDI_PROGRAM = 132
    };

    explicit CAboutDialog(QWidget* parent = nullptr);

    // The link control: the maker's web address, which is its own text.
    CStaticLink* m_pLink;
    QString m_strProductVersion;
    QString m_strFileVersion;
    QString m_strCopyright;

protected:
    // Fills the three version texts from the program's version information.
    void OnInitDialog() override;

private:
    QLabel* m_productVersion;
    QLabel* m_fileVersion;
    QLabel* m_copyright;
};

class CWhatsNewDialog : public Dialog {
    Q_OBJECT
public:
    enum { IDD = 200 };
    explicit CWhatsNewDialog(QWidget* parent = nullptr);
    // The version history, newest first: "Version 2.25" and its line, down to "Version 2.20".
    static QStringList History();
};

class CAuthorsDialog : public Dialog {
    Q_OBJECT
public:
    enum { IDD = 156, IDB_PICTURE = 195 };
    explicit CAuthorsDialog(QWidget* parent = nullptr);
};

// Ends with 3 for "OK, Search Now" and 4 for "No, Search Later".
class CWelcomeDialog : public Dialog {
    Q_OBJECT
public:
    enum { IDD = 154, IDC_SEARCH_NOW = 3, IDC_SEARCH_LATER = 4 };
    explicit CWelcomeDialog(QWidget* parent = nullptr);
};
