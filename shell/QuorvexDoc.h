// CQuorvexDoc: the document of the explorer window, the program's automation class. It holds no data;
// while one exists the application stays locked for automation (a client's object keeps it running).
#pragma once

#include "framework/Document.h"

class CQuorvexDoc : public Document {
public:
    // The interface of the (empty) dispatch map.
    static const char* const kInterfaceId;

    CQuorvexDoc();
    ~CQuorvexDoc() override;

    // The application's automation locks now held: one per explorer document.
    static int AutomationLocks();
};
