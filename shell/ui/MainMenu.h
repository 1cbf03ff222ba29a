// The main window's menu (resource 132) and the program's one accelerator table, which every window uses.
// The windows' own menus repeat the main menu's File, Scope, Tools, Window and Help popups: build them from
// the functions below so that the entries stay the same everywhere.
#pragma once

#include "framework/Menu.h"

#include <QList>

namespace MainMenu {
// The popups of the main menu, each as one popup entry ("&File" and its items).
MenuEntry FilePopup();
MenuEntry ScopePopup();
MenuEntry ToolsPopup();
MenuEntry WindowPopup();
MenuEntry HelpPopup();
// The terminal's own popup "Termina&l", also the input pane's context menu.
MenuEntry TerminalPopup();
// The display window's own popup, also its context menu.
MenuEntry DisplayPopup();

// The accelerator table 132.
const QList<Accelerator>& AcceleratorTable();

// Registers menu 132, the explorer's menu 133, the terminal's menu 134 and accelerator table 132 (again,
// harmlessly, when called twice).
void Register();
} // namespace MainMenu
