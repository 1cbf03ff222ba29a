// The 21 front-panel window kinds, plugged into the application.
#pragma once

class CQuorvexApp;

void RegisterFrontPanelKinds(CQuorvexApp& app);
