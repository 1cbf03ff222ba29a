// About, What's New, the authors and the welcome.
#include "shell/ui/AboutDialogs.h"

#include "comm/TextHelpers.h"
#include "shell/ui/Pictures.h"
#include "shell/ui/StaticLink.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#ifndef QUORVEX_WEB_ADDRESS
// Used only when the build does not define the macro itself. The value has to be a string literal,
// because MakerWebAddress puts it inside QStringLiteral.
#define QUORVEX_WEB_ADDRESS "http://www.velmar.example/"
#endif

namespace {
// The parent owns the label, so callers only place it in a layout and never delete it.
QLabel* PictureLabel(int bitmapId, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(LoadBitmapResource(bitmapId));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Clicking the button ends the dialog through Dialog::accept, whatever its text says. As the
// default button it also answers the Enter key.
QPushButton* OkButton(Dialog* dialog, const QString& text = QStringLiteral("OK")) {
    auto* ok = Dialog::WithId(new QPushButton(text, dialog), IDOK);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &Dialog::accept);
    return ok;
}
} // namespace

QString MakerWebAddress() {
    return QStringLiteral(QUORVEX_WEB_ADDRESS);
}

QString ProgramVersionValue(const char* name) {
    QString value;
    // applicationFilePath needs a running application object. Without one the file is not asked
    // and the value stays empty.
    if (QCoreApplication::instance())
        GetFileVersionString(QString::fromLatin1(name), value, QCoreApplication::applicationFilePath(),
                             FALSE);
    return value;
}

// ---- About ----------------------------------------------------------------------------------------

CAboutDialog::CAboutDialog(QWidget* parent) : Dialog(parent) {
    setWindowTitle(QStringLiteral("About Quorvex"));
    setWindowIcon(LoadIconResource(IDI_PROGRAM));
    auto* icon = new QLabel(this);
    icon->setPixmap(LoadIconResource(IDI_PROGRAM).pixmap(32, 32));
    auto* title = new QLabel(QStringLiteral("<b>Quorvex</b>"), this);
    // The three version labels start empty and get their text in OnInitDialog, so the constructor
    // reads no version information.
    m_productVersion = WithId(new QLabel(this), IDC_PRODUCT_VERSION);
    m_fileVersion = WithId(new QLabel(this), IDC_FILE_VERSION);
    m_copyright = WithId(new QLabel(this), IDC_COPYRIGHT);
    auto* contact = new QLabel(QStringLiteral("Velmar\nCustomer Support"), this);
    m_pLink = WithId(new CStaticLink(QString(), FALSE, this), IDC_WEB_LINK);
    m_pLink->setText(MakerWebAddress());
    auto* notice = new QLabel(QStringLiteral("All rights reserved.\nWritten by the Quorvex team."), this);

    auto* texts = new QVBoxLayout;
    // This list sets the order on screen from top to bottom, which differs from the order of
    // creation above: the notice comes before the contact. The casts give the entries one common
    // type, without which the list would not compile.
    for (QWidget* w :
         {static_cast<QWidget*>(title), static_cast<QWidget*>(m_productVersion),
          static_cast<QWidget*>(m_fileVersion), static_cast<QWidget*>(m_copyright),
          static_cast<QWidget*>(notice), static_cast<QWidget*>(contact), static_cast<QWidget*>(m_pLink)})
        texts->addWidget(w);
    // Row 0 holds the icon, the texts and the logo side by side; the OK button sits in row 1 under
    // the logo.
    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
    grid->addLayout(texts, 0, 1);
    grid->addWidget(PictureLabel(IDB_LOGO, this), 0, 2, Qt::AlignTop);
    grid->addWidget(OkButton(this), 1, 2, Qt::AlignRight);
}

void CAboutDialog::OnInitDialog() {
    m_strProductVersion = QStringLiteral("Product Version ") + ProgramVersionValue("ProductVersion");
    m_strFileVersion = QStringLiteral("Build   ") + ProgramVersionValue("FileVersion");
    m_strCopyright = ProgramVersionValue("LegalCopyright");
    m_productVersion->setText(m_strProductVersion);
    m_fileVersion->setText(m_strFileVersion);
    m_copyright->setText(m_strCopyright);
}

// ---- What's New -----------------------------------------------------------------------------------

QStringList CWhatsNewDialog::History() {
    // A flat list of pairs: a version title at each even index and its description right after it.
    // The constructor relies on this, so a new version is added at the front as two strings.
    return {
        QStringLiteral("Version 2.25"),
        QStringLiteral("Quillon instruments with four channels."),
        QStringLiteral("Version 2.24"),
        QStringLiteral("The mass-storage drives of Kivo platform instruments in the DSO explorer."),
        QStringLiteral("Version 2.23"),
        QStringLiteral("Network instruments reached through VXI-11."),
        QStringLiteral("Version 2.22"),
        QStringLiteral("Screen touches on Kivo platform instruments from the display image."),
        QStringLiteral("Version 2.21"),
        QStringLiteral("Quillon instruments with two channels."),
        QStringLiteral("Version 2.20"),
        QStringLiteral("Front panels of the Kivo platform instruments."),
    };
}

CWhatsNewDialog::CWhatsNewDialog(QWidget* parent) : Dialog(parent) {
    setWindowTitle(QStringLiteral("What's New in this version of Quorvex?"));
    auto* layout = new QVBoxLayout(this);
    const QStringList history = History();
    // Steps through the pairs: the 12 strings give i = 0, 2, up to 10, which is six versions. The
    // test on i + 1 keeps history[i + 1] inside the list, so a last title without a description
    // would be left out.
    for (int i = 0; i + 1 < history.size(); i += 2) {
        // The title goes into markup, so it is escaped first; otherwise a '<' or '&' in it would
        // be read as HTML.
        layout->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(history[i].toHtmlEscaped()), this));
        auto* line = new QLabel(history[i + 1], this);
        // The indent of 16 sets the description under its title, and the 6 below it separates one
        // version from the next.
        line->setContentsMargins(16, 0, 0, 6);
        layout->addWidget(line);
    }
    layout->addWidget(OkButton(this), 0, Qt::AlignRight);
}

// ---- Authors --------------------------------------------------------------------------------------

CAuthorsDialog::CAuthorsDialog(QWidget* parent) : Dialog(parent) {
    setWindowTitle(QStringLiteral("The Authors!"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PictureLabel(IDB_PICTURE, this));
    // Only the text differs from the other OK buttons; this one also accepts the dialog.
    layout->addWidget(OkButton(this, QStringLiteral("Go Away!")), 0, Qt::AlignCenter);
}

// ---- Welcome --------------------------------------------------------------------------------------

CWelcomeDialog::CWelcomeDialog(QWidget* parent) : Dialog(parent) {
    setWindowTitle(QStringLiteral("Welcome"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Welcome to Velmar Quorvex"), this);
    // Works on a copy of the label's font, so the title grows with the font in use: 10 points
    // become 14.
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    title->setFont(big);
    layout->addWidget(title);
    for (const char* text :
         {"Since this is the first time that you have run this application would you like to search for a "
          "scope attached via GPIB or RS232?",
          "If you decide to search for your scope later, use the 'Scope Finder' button on the toolbar."}) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto* buttons = new QHBoxLayout;
    auto* now = WithId(new QPushButton(QStringLiteral("OK, Search Now"), this), IDC_SEARCH_NOW);
    auto* later = WithId(new QPushButton(QStringLiteral("No, Search Later"), this), IDC_SEARCH_LATER);
    now->setDefault(true);
    // Each button ends the dialog with its own id instead of accepting it, so the two answers can
    // be told apart.
    connect(now, &QPushButton::clicked, this, [this] { EndDialog(IDC_SEARCH_NOW); });
    connect(later, &QPushButton::clicked, this, [this] { EndDialog(IDC_SEARCH_LATER); });
    buttons->addStretch();
    buttons->addWidget(now);
    buttons->addWidget(later);
    layout->addLayout(buttons);
    // The texts wrap, so the dialog needs a least width to keep them from becoming a tall, narrow
    // column.
    setMinimumWidth(420);
}
