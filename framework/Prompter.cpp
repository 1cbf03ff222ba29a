// The console prompter used when no window system is in play.
#include "framework/Prompter.h"

#include <cstdio>

namespace {
// Answers message boxes without a user: the text goes to stderr and DefaultAnswer works out the
// default button from the type's flags.
class ConsolePrompter : public Prompter {
public:
    int Show(const QString& text, const QString& caption, unsigned type) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
        return DefaultAnswer(type);
    }
};
} // namespace

Prompter& Prompter::Fallback() {
    static ConsolePrompter console;
    return console;
}

int DefaultAnswer(unsigned type) {
    // Rows are indexed by the MB_ button-set number, so their order matters. Sets with fewer than
    // three buttons repeat the last one.
    static const int answers[][3] = {
        {IDOK, IDOK, IDOK},            // MB_OK
        {IDOK, IDCANCEL, IDCANCEL},    // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},  // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},       // MB_YESNOCANCEL
        {IDYES, IDNO, IDNO},           // MB_YESNO
        {IDRETRY, IDCANCEL, IDCANCEL}, // MB_RETRYCANCEL
    };
    const unsigned set = type & MB_TYPEMASK;
    // MB_YESNO | MB_DEFBUTTON2 is 0x104: set 4, def 1, hence IDNO.
    const unsigned def = (type & MB_DEFMASK) >> 8;
    if (set >= sizeof answers / sizeof answers[0] || def > 2)
        return IDOK;
    return answers[set][def];
}

int QvMessageBox(const QString& text, unsigned type, const QString& caption) {
    return Prompter::Instance().Show(text, caption.isEmpty() ? QStringLiteral("Quorvex") : caption, type);
}
