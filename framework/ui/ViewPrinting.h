// The framework's printing of a view: Print asks for the printer first, Print Direct prints at once on
// the program's printer (SharedPrinter), Print Preview shows the pages first. The view draws each page.
//
//   class CMyView : public QWidget, public View, public PrintableView { ... OnPrint ... };
//   MapCommand(ID_FILE_PRINT, [this] { PrintView(*this, TRUE, this); });
#pragma once

#include "framework/Types.h"

class QPainter;
class QPrinter;
class QWidget;

class PrintableView {
public:
    virtual ~PrintableView() = default;
    // How many pages a print run has.
    virtual int GetPageCount() const { return 1; }
    // Draws page (from 1) onto painter, which paints on printer. The default draws nothing.
    virtual void OnPrint(QPainter& painter, QPrinter& printer, int page) {}
};

// Prints the view's pages; with askUser the printer dialog comes first (through the DialogRunner).
// FALSE when the user cancelled or the printer could not be started.
BOOL PrintView(PrintableView& view, BOOL askUser, QWidget* parent);
// Shows the print preview of the view's pages (through the DialogRunner).
void PrintPreviewView(PrintableView& view, QWidget* parent);
