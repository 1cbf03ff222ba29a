// The documents of the 21 front-panel windows. They hold nothing and save nothing: each exists to own its
// family's view. Building one hands the instrument back to local control (but for YS, whose instrument
// is left as it is), so that its own keys work beside the window's.
#pragma once

#include "framework/Document.h"

#include <QString>

// "Front Panel Control1" becomes "Front Panel Control": the title is cut behind the first "trol" found
// after its first character.
QString CutFrontPanelTitle(const QString& title);

class CFrontPanelDoc : public Document {
public:
    BOOL OnNewDocument() override;

protected:
    explicit CFrontPanelDoc(bool goLocal = true);
};

// clang-format off
class CFrontPanelYCDoc : public CFrontPanelDoc {};
class CFrontPanelYTDoc : public CFrontPanelDoc {};
class CFrontPanelYSDoc : public CFrontPanelDoc { public: CFrontPanelYSDoc() : CFrontPanelDoc(false) {} };
class CFrontPanelRKADoc : public CFrontPanelDoc {};
class CFrontPanelR8x4Doc : public CFrontPanelDoc {};
class CFrontPanelR8x2Doc : public CFrontPanelDoc {};
class CFrontPanelRKPDoc : public CFrontPanelDoc {};
class CFrontPanelDUDoc : public CFrontPanelDoc {};
class CFrontPanelYPDoc : public CFrontPanelDoc {};
class CFrontPanelOSDoc : public CFrontPanelDoc {};
class CFrontPanelRKMDoc : public CFrontPanelDoc {};
class CFrontPanelHA2Doc : public CFrontPanelDoc {};
class CFrontPanelBR2Doc : public CFrontPanelDoc {};
class CFrontPanelBR4Doc : public CFrontPanelDoc {};
class CFrontPanelHADoc : public CFrontPanelDoc {};
class CFrontPanelBRZO2Doc : public CFrontPanelDoc {};
class CFrontPanelHAZu2Doc : public CFrontPanelDoc {};
class CFrontPanelBRZO4Doc : public CFrontPanelDoc {};
class CFrontPanelHAZuDoc : public CFrontPanelDoc {};
class CFrontPanelFwDoc : public CFrontPanelDoc {};
class CFrontPanelFPDoc : public CFrontPanelDoc {};
// clang-format on
