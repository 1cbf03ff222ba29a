// The program's user-interface layer on the application object: the Qt services, the progress window,
// the bus dialogs, the main window and the windows of every part. Called once, before InitInstance.
//
// Each part that brings a window kind or a dialog the application opens adds its line here:
//     app.RegisterWindowKind(IDR_TERMINAL, [] {
//         return MakeDocTemplate<CTerminalDoc, CTerminalChildFrm, CTerminalInputView>(IDR_TERMINAL); });
//     app.m_windows.about = [] { CAboutDialog().exec(); };
#pragma once

class CQuorvexApp;

void InstallQuorvexUi(CQuorvexApp& app);
