// The desktop's shell, as a service: opening a document, folder or web address with the program the
// user has for it, and opening a folder in a file-manager window.
#pragma once

#include "framework/Service.h"
#include "framework/Types.h"

#include <QString>

class Shell : public Service<Shell> {
public:
    // Opens target (a file path or a web address) as the desktop would on a double click. FALSE when
    // nothing could open it.
    virtual BOOL Open(const QString& target) = 0;
    // Shows folder in a new file-manager window. FALSE when that failed.
    virtual BOOL ExploreFolder(const QString& folder) = 0;
    // Opens the text file at path for reading and editing, as the desktop opens text. By default as Open
    // does; a shell that knows the desktop's text editor starts it with path as its one argument.
    virtual BOOL OpenInTextEditor(const QString& path) { return Open(path); }

    // Without a desktop nothing opens.
    static Shell& Fallback();
};
