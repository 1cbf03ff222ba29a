// The front-panel window kinds: each family's document, its view and the fixed-size child frame.
#include "display/ui/FrontPanels.h"

#include "display/FrontPanelDoc.h"
#include "display/ui/FrontPanelKeyView.h"
#include "display/ui/FrontPanelPictureView.h"
#include "framework/ui/WindowKinds.h"
#include "resources/ResourceIds.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/ChildFrames.h"

#include <functional>
#include <utility>

namespace {
// Maps resource ids to factories that build the matching document template, and offers that table
// three ways: as a list of ids, as a lookup that builds one template, and as a registration with
// the application. All three functions walk this one table, so a new kind added here reaches each
// of them. The factories capture nothing and run only when called, so filling the table builds no
// template. Its entries hold std::function objects that are set up at program start, so no other
// static initialiser may rely on them.
const std::pair<int, std::function<DocTemplate*()>> kKinds[] = {
    {IDR_FRONTPANEL_YC,
     [] { return MakeDocTemplate<CFrontPanelYCDoc, CChildFrame2, CFrontPanelYCView>(IDR_FRONTPANEL_YC); }},
    {IDR_FRONTPANEL_YT,
     [] { return MakeDocTemplate<CFrontPanelYTDoc, CChildFrame2, CFrontPanelYTView>(IDR_FRONTPANEL_YT); }},
    {IDR_FRONTPANEL_YS,
     [] { return MakeDocTemplate<CFrontPanelYSDoc, CChildFrame2, CFrontPanelYSView>(IDR_FRONTPANEL_YS); }},
    {IDR_FRONTPANEL_RKA,
     [] { return MakeDocTemplate<CFrontPanelRKADoc, CChildFrame2, CFrontPanelRKAView>(IDR_FRONTPANEL_RKA); }},
    {IDR_FRONTPANEL_R8X4,
     [] {
         // The id stands twice in an entry, as the key and as the argument of MakeDocTemplate.
         // Both must be the same, or a lookup by one id would build a template for another.
         return MakeDocTemplate<CFrontPanelR8x4Doc, CChildFrame2, CFrontPanelR8x4View>(IDR_FRONTPANEL_R8X4);
     }},
    {IDR_FRONTPANEL_R8X2,
     [] {
         return MakeDocTemplate<CFrontPanelR8x2Doc, CChildFrame2, CFrontPanelR8x2View>(IDR_FRONTPANEL_R8X2);
     }},
    {IDR_FRONTPANEL_RKP,
     [] { return MakeDocTemplate<CFrontPanelRKPDoc, CChildFrame2, CFrontPanelRKPView>(IDR_FRONTPANEL_RKP); }},
    {IDR_FRONTPANEL_DU,
     [] { return MakeDocTemplate<CFrontPanelDUDoc, CChildFrame2, CFrontPanelDUView>(IDR_FRONTPANEL_DU); }},
    {IDR_FRONTPANEL_YP,
     [] { return MakeDocTemplate<CFrontPanelYPDoc, CChildFrame2, CFrontPanelYPView>(IDR_FRONTPANEL_YP); }},
    {IDR_FRONTPANEL_OS,
     [] { return MakeDocTemplate<CFrontPanelOSDoc, CChildFrame2, CFrontPanelOSView>(IDR_FRONTPANEL_OS); }},
    {IDR_FRONTPANEL_RKM,
     [] { return MakeDocTemplate<CFrontPanelRKMDoc, CChildFrame2, CFrontPanelRKMView>(IDR_FRONTPANEL_RKM); }},
    {IDR_FRONTPANEL_HA2,
     [] { return MakeDocTemplate<CFrontPanelHA2Doc, CChildFrame2, CFrontPanelHA2View>(IDR_FRONTPANEL_HA2); }},
    {IDR_FRONTPANEL_BR2,
     [] { return MakeDocTemplate<CFrontPanelBR2Doc, CChildFrame2, CFrontPanelBR2View>(IDR_FRONTPANEL_BR2); }},
    {IDR_FRONTPANEL_BR4,
     [] { return MakeDocTemplate<CFrontPanelBR4Doc, CChildFrame2, CFrontPanelBR4View>(IDR_FRONTPANEL_BR4); }},
    {IDR_FRONTPANEL_HA,
     [] { return MakeDocTemplate<CFrontPanelHADoc, CChildFrame2, CFrontPanelHAView>(IDR_FRONTPANEL_HA); }},
    {IDR_FRONTPANEL_BRZO2,
     [] {
         // The spelling differs between the parts here: the id and the document have ZO2, the view
         // has Zo2. The view classes for 2 and 4 differ in the same way.
         return MakeDocTemplate<CFrontPanelBRZO2Doc, CChildFrame2, CFrontPanelBRZo2View>(
             IDR_FRONTPANEL_BRZO2);
     }},
    {IDR_FRONTPANEL_HAZU2,
     [] {
         return MakeDocTemplate<CFrontPanelHAZu2Doc, CChildFrame2, CFrontPanelHAZu2View>(
             IDR_FRONTPANEL_HAZU2);
     }},
    {IDR_FRONTPANEL_BRZO4,
     [] {
         return MakeDocTemplate<CFrontPanelBRZO4Doc, CChildFrame2, CFrontPanelBRZO4View>(
             IDR_FRONTPANEL_BRZO4);
     }},
    {IDR_FRONTPANEL_HAZU,
     [] {
         return MakeDocTemplate<CFrontPanelHAZuDoc, CChildFrame2, CFrontPanelHAZuView>(IDR_FRONTPANEL_HAZU);
     }},
    {IDR_FRONTPANEL_FW,
     [] { return MakeDocTemplate<CFrontPanelFwDoc, CChildFrame2, CFrontPanelFwView>(IDR_FRONTPANEL_FW); }},
    {IDR_FRONTPANEL_FP,
     [] { return MakeDocTemplate<CFrontPanelFPDoc, CChildFrame2, CFrontPanelFPView>(IDR_FRONTPANEL_FP); }},
};
} // namespace

// The ids come out in table order.
QList<int> FrontPanelKinds() {
    QList<int> ids;
    for (const auto& kind : kKinds)
        ids << kind.first;
    return ids;
}

// Linear search by id. Each successful call runs the factory again instead of returning a stored
// template.
DocTemplate* MakeFrontPanelTemplate(int resourceId) {
    for (const auto& kind : kKinds) {
        if (kind.first == resourceId)
            return kind.second();
    }
    return nullptr;
}

// Hands over the factory itself and does not call it, so registering builds no template here.
void RegisterFrontPanelKinds(CQuorvexApp& app) {
    for (const auto& kind : kKinds)
        app.RegisterWindowKind(kind.first, kind.second);
}
