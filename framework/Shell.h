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
    // Opens the text file at path in a text editor, the path handed over as one argument (never part of
    // a command line that a file name could change). FALSE when no editor started.
    virtual BOOL EditText(const QString& path) = 0;

    // Without a desktop nothing opens.
    static Shell& Fallback();
};
