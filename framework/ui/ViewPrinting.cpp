// Printing views.
#include "framework/ui/ViewPrinting.h"

#include "framework/ui/DialogRunner.h"
#include "framework/ui/QtServices.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {
// Prints a view page by page with one painter, for both the printer and the preview. PrintView and
// PrintPreviewView share the program's printer and differ only in what runs before PrintPages.
BOOL PrintPages(PrintableView& view, QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer))
        return FALSE;
    // A page count of zero or less still prints one page.
    const int pages = qMax(1, view.GetPageCount());
    for (int page = 1; page <= pages; ++page) {
        // Starting the painter already opens page 1, so three pages need two newPage calls.
        if (page > 1)
            printer.newPage();
        view.OnPrint(painter, printer, page);
    }
    return painter.end();
}
} // namespace

BOOL PrintView(PrintableView& view, BOOL askUser, QWidget* parent) {
    QPrinter& printer = SharedPrinter();
    if (askUser) {
        QPrintDialog dialog(&printer, parent);
        if (RunModal(dialog) != QDialog::Accepted)
            return FALSE;
    }
    return PrintPages(view, printer);
}

void PrintPreviewView(PrintableView& view, QWidget* parent) {
    QPrintPreviewDialog preview(&SharedPrinter(), parent);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&view](QPrinter* printer) { PrintPages(view, *printer); });
    RunModal(preview);
}
