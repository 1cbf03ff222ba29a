// CAnnotationDialog: "Quorvex Annotation Dialog", where the user writes a note's text and picks its font
// and colours. The colour swatches and the font fields open their choosers when clicked. OK checks that
// the text fits the picture and gives the note its size in the picture's pixels.
#pragma once

#include "display/PostItRules.h"
#include "framework/ui/Dialog.h"
#include "shell/ui/DrawFilledRect.h"

#include <QFrame>

class CPostItTextWnd;
class CScopeDisplayView;
class QLabel;
class QTextEdit;

// A part of a dialog that answers a click.
class ClickArea : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// A colour shown as a filled 22 x 18 rectangle.
class CColorSwatch : public ClickArea {
    Q_OBJECT
public:
    explicit CColorSwatch(QWidget* parent = nullptr);
    void SetColor(COLORREF colour);
    COLORREF Color() const { return m_crColor; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    COLORREF m_crColor = 0;
};

class CAnnotationDialog : public Dialog {
    Q_OBJECT
public:
    enum {
        IDD = 249,
        IDC_TEXT = 1290,
        IDC_FONT = 1291,
        IDC_BACK_COLOR = 1292,
        IDC_POINT_SIZE = 1298,
        IDC_FONT_NAME = 1299,
        IDC_TEXT_COLOR = 1297,
        IDC_DEFAULTS = 1231,
        IDC_TEXT_SWATCH = 10001, // our own: the clickable swatches and font fields
        IDC_BACK_SWATCH = 10002,
        IDC_FONT_FIELDS = 10003,
    };
    explicit CAnnotationDialog(QWidget* parent = nullptr);

    // The back colour of the settings and of Defaults: light yellow on screens of 16 bits or more.
    static COLORREF DefaultBackColor();
    // The font the settings keep for new notes ("ScopeDisplay"), and writing it there.
    static LogFont ProfileFont();
    static void WriteProfileFont(const LogFont& font);

    LogFont m_LogFont;
    COLORREF m_crTextColor = 0;
    COLORREF m_crBackColor = 0;
    CPostItTextWnd* m_pTextWnd = nullptr;
    CScopeDisplayView* m_pView = nullptr;
    QString m_strText; // lines ended by CR LF
    QString m_strFontName;
    int m_nPointSize = 0;

    void OnTextColor();
    void OnBackColor();
    void OnFont();
    void OnDefaults();

protected:
    void OnInitDialog() override;
    BOOL OnOK() override;

private:
    // The members into the controls, and the text back.
    void ShowFields();
    void TakeFields();
    void FontFieldsFromLogFont();
    // The colour chooser on colour, and the fields shown again.
    void ChooseColor(COLORREF& colour);

    QTextEdit* m_pEdit = nullptr;
    QLabel* m_pFontName = nullptr;
    QLabel* m_pPointSize = nullptr;
    CColorSwatch* m_pTextSwatch = nullptr;
    CColorSwatch* m_pBackSwatch = nullptr;
};

// The Qt colour and font dialogs as the annotation dialog's choosers.
void InstallNoteChoosers();
