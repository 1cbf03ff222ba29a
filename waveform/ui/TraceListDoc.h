// CTraceListDoc: the trace list window's document. It keeps no data: the list is the active
// instrument's, rebuilt by the view.
#pragma once

#include "framework/Document.h"

class CTraceListDoc : public Document {
public:
    // "TraceList1" becomes "TraceList".
    BOOL OnNewDocument() override;
    BOOL SaveModified() override { return TRUE; }
};
