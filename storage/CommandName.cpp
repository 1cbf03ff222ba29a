// The check of names before they are quoted in a command.
#include "storage/CommandName.h"

#include "framework/Prompter.h"
#include "resources/Strings.h"

namespace {

bool IsRefused(QChar c) {
    const char16_t u = c.unicode();
    return u == '\'' || u == '"' || u < 0x20 || u == 0x7F || u > 0xFF;
}

} // namespace

bool IsQuotableName(const QString& name) {
    for (QChar c : name) {
        if (IsRefused(c))
            return false;
    }
    return true;
}

BOOL CheckQuotableName(const QString& name) {
    if (IsQuotableName(name))
        return TRUE;
    // The name is shown with its control characters made visible, so the message keeps one line.
    QString shown = name;
    for (QChar& c : shown) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    }
    QvMessageBox(LoadResString(10902).arg(shown), MB_OK | MB_ICONERROR);
    return FALSE;
}
