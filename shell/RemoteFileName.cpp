// The plain-file-name check for names that come from outside the program.
#include "shell/RemoteFileName.h"

BOOL IsSafeRemoteFileName(const QString& name) {
    // 255 bytes is the longest name the common file systems take for one path component.
    if (name.isEmpty() || name.toUtf8().size() > 255 || name == "." || name == "..")
        return FALSE;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == '/' || u == '\\' || u == ':')
            return FALSE;
    }
    return TRUE;
}
