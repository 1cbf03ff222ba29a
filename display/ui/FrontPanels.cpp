// The front-panel window kinds: each family's document, its view and the fixed-size child frame.
#include "display/ui/FrontPanels.h"

#include "display/FrontPanelDoc.h"
#include "display/ui/FrontPanelKeyView.h"
#include "display/ui/FrontPanelPictureView.h"
#include "framework/ui/WindowKinds.h"
#include "resources/ResourceIds.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/ChildFrames.h"

void RegisterFrontPanelKinds(CQuorvexApp& app) {
    app.RegisterWindowKind(IDR_FRONTPANEL_YC, [] {
        return MakeDocTemplate<CFrontPanelYCDoc, CChildFrame2, CFrontPanelYCView>(IDR_FRONTPANEL_YC);
    });
    app.RegisterWindowKind(IDR_FRONTPANEL_YT, [] {
        return MakeDocTemplate<CFrontPanelYTDoc, CChildFrame2, CFrontPanelYTView>(IDR_FRONTPANEL_YT);
    });
    app.RegisterWindowKind(IDR_FRONTPANEL_YS, [] {
        return MakeDocTemplate<CFrontPanelYSDoc, CChildFrame2, CFrontPanelYSView>(IDR_FRONTPANEL_YS);
    });
    app.RegisterWindowKind(IDR_FRONTPANEL_RKA, [] {
        return MakeDocTemplate<CFrontPanelRKADoc, CChildFrame2, CFrontPanelRKAView>(IDR_FRONTPANEL_RKA);
    });
    app.RegisterWindowKind(IDR_FRONTPANEL_R8X4, [] {
        return MakeDocTemplate<CFrontPanelR8x4Doc, CChildFrame2, CFrontPanelR8x4View>(IDR_FRONTPANEL_R8X4);
    });
    app.RegisterWindowKind(IDR_FRONTPANEL_R8X2, [] {
        return MakeDocTemplate<CFrontPanelR8x2Doc, CChildFrame2, CFrontPanelR8x2View>(IDR_FRONTPANEL_R8X2);
    });
    app.RegisterWindowKind(IDR_FRONTPANEL_RKP, [] {
        return MakeDocTemplate<CFrontPanelRKPDoc, CChildFrame2, CFrontPanelRKPView>(IDR_FRONTPANEL_RKP);
    });
    app.RegisterWindowKind(IDR_FRONTPANEL_DU, [] {
        return MakeDocTemplate<CFrontPanelDUDoc, CChildFrame2, CFrontPanelDUView>(IDR_FRONTPANEL_DU);
    });
    app.RegisterWindowKind(IDR_FRONTPANEL_YP, [] {
        return MakeDocTemplate<CFrontPanelYPDoc, CChildFrame2, CFrontPanelYPView>(IDR_FRONTPANEL_YP);
    });
    app.RegisterWindowKind(IDR_FRONTPANEL_OS, [] {
        return MakeDocTemplate<CFrontPanelOSDoc, CChildFrame2, CFrontPanelOSView>(IDR_FRONTPANEL_OS);
    });
    app.RegisterWindowKind(IDR_FRONTPANEL_RKM, [] {
        return MakeDocTemplate<CFrontPanelRKMDoc, CChildFrame2, CFrontPanelRKMView>(IDR_FRONTPANEL_RKM);
    });
    app.RegisterWindowKind(IDR_FRONTPANEL_HA2, [] {
        return MakeDocTemplate<CFrontPanelHA2Doc, CChildFrame2, CFrontPanelHA2View>(IDR_FRONTPANEL_HA2);
    });
    app.RegisterWindowKind(IDR_FRONTPANEL_BR2, [] {
        return MakeDocTemplate<CFrontPanelBR2Doc, CChildFrame2, CFrontPanelBR2View>(IDR_FRONTPANEL_BR2);
    });
    app.RegisterWindowKind(IDR_FRONTPANEL_BR4, [] {
        return MakeDocTemplate<CFrontPanelBR4Doc, CChildFrame2, CFrontPanelBR4View>(IDR_FRONTPANEL_BR4);
    });
    app.RegisterWindowKind(IDR_FRONTPANEL_HA, [] {
        return MakeDocTemplate<CFrontPanelHADoc, CChildFrame2, CFrontPanelHAView>(IDR_FRONTPANEL_HA);
    });
    app.RegisterWindowKind(IDR_FRONTPANEL_BRZO2, [] {
        return MakeDocTemplate<CFrontPanelBRZO2Doc, CChildFrame2, CFrontPanelBRZo2View>(IDR_FRONTPANEL_BRZO2);
    });
    app.RegisterWindowKind(IDR_FRONTPANEL_HAZU2, [] {
        return MakeDocTemplate<CFrontPanelHAZu2Doc, CChildFrame2, CFrontPanelHAZu2View>(IDR_FRONTPANEL_HAZU2);
    });
    app.RegisterWindowKind(IDR_FRONTPANEL_BRZO4, [] {
        return MakeDocTemplate<CFrontPanelBRZO4Doc, CChildFrame2, CFrontPanelBRZO4View>(IDR_FRONTPANEL_BRZO4);
    });
    app.RegisterWindowKind(IDR_FRONTPANEL_HAZU, [] {
        return MakeDocTemplate<CFrontPanelHAZuDoc, CChildFrame2, CFrontPanelHAZuView>(IDR_FRONTPANEL_HAZU);
    });
    app.RegisterWindowKind(IDR_FRONTPANEL_FW, [] {
        return MakeDocTemplate<CFrontPanelFwDoc, CChildFrame2, CFrontPanelFwView>(IDR_FRONTPANEL_FW);
    });
    app.RegisterWindowKind(IDR_FRONTPANEL_FP, [] {
        return MakeDocTemplate<CFrontPanelFPDoc, CChildFrame2, CFrontPanelFPView>(IDR_FRONTPANEL_FP);
    });
}
