// CPanelListDoc: the panel list window's document. The panels are files in the Panels folder, so the
// document holds no data; its views list the folder.
#pragma once

#include "framework/Document.h"

class CPanelListDoc : public Document {
public:
    // "Panel List1" becomes "Panel List": the title ends after its first "ist".
    BOOL OnNewDocument() override;
};
