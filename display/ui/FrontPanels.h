// The 21 front-panel window kinds, plugged into the application.
#pragma once

#include <QList>

class CQuorvexApp;
class DocTemplate;

void RegisterFrontPanelKinds(CQuorvexApp& app);
// The kinds' resource ids, and the template of one of them (null for any other id).
QList<int> FrontPanelKinds();
DocTemplate* MakeFrontPanelTemplate(int resourceId);
