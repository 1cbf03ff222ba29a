// The frames of the program's windows inside the main window:
//   CChildFrame        display image, trace list, panel list: no smaller than 100 x 100 pixels;
//   CChildFrame2       the front panels: no sizing border and no maximise box, so a panel keeps its size;
//   CQuorvexChildFrm   the explorer: no caption, a strip over the left quarter of the main window;
//   CTerminalChildFrm  the terminal: two panes, input above output.
// Each shows its window kind's icon.
#pragma once

#include "framework/DocTemplate.h"
#include "framework/ui/MdiChildFrame.h"

class QSplitter;

class CChildFrame : public MdiChildFrame {
    Q_OBJECT
public:
    enum { kMinimumWidth = 100, kMinimumHeight = 100 };
    CChildFrame();
    BOOL Create(Document* doc, DocTemplate* tmpl, MdiMainWindow* host) override;
};

class CChildFrame2 : public MdiChildFrame {
    Q_OBJECT
public:
    CChildFrame2();
    BOOL Create(Document* doc, DocTemplate* tmpl, MdiMainWindow* host) override;
};

class CQuorvexChildFrm : public MdiChildFrame {
    Q_OBJECT
public:
    CQuorvexChildFrm();
    BOOL Create(Document* doc, DocTemplate* tmpl, MdiMainWindow* host) override;
    // Places the frame over the left quarter of the main window's window area, full height, then
    // activates it.
    void ActivateFrame(int showCommand = -1) override;
};

class CTerminalChildFrm : public MdiChildFrame {
    Q_OBJECT
public:
    // The panes' first size; the input pane keeps its height, the output pane takes the rest.
    enum { kPaneWidth = 180, kPaneHeight = 80 };

    // The output pane's view, which the terminal brings (the input pane's is the template's view).
    static void SetOutputViewFactory(DocTemplate::ViewFactory factory);

    CTerminalChildFrm();
    BOOL Create(Document* doc, DocTemplate* tmpl, MdiMainWindow* host) override;
    // The splitter with the input view in row 0 and the output view in row 1; any failure fails the frame.
    BOOL OnCreateClient(Document* doc, DocTemplate* tmpl) override;
    QSplitter* Splitter() const { return m_splitter; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSplitter* m_splitter = nullptr;
    bool m_sized = false;
};
