// The program's resource and command ids: windows' templates (their document string, menu and icon),
// status-bar panes, cursors, messages of the string table and commands. Each area adds its ids here, in
// its own block, with the numbers its windows and menus use.
#pragma once

// ---- Application shell ---------------------------------------------------------------------------
enum : int {
    // Templates in the order of their registration (the resource id is also the menu and icon id).
    IDR_MAINFRAME = 132, // main window: title "Quorvex", its menu, toolbar and accelerator table
    IDR_EXPLORER = 133,  // "Quorvex.Document"
    IDR_DISPLAY = 135,   // "QVDisplay.Document"
    IDR_TERMINAL = 134,  // "QVTerminal.Document"
    IDR_TRACE_LIST = 144,
    IDR_PANEL_LIST = 137,
    IDR_FRONTPANEL_YC = 240,
    IDR_FRONTPANEL_OS = 264,
    IDR_FRONTPANEL_HA2 = 272,
    IDR_FRONTPANEL_HA = 275,
    IDR_FRONTPANEL_BR2 = 273,
    IDR_FRONTPANEL_BR4 = 274,
    IDR_FRONTPANEL_FW = 293,
    IDR_FRONTPANEL_HAZU2 = 290,
    IDR_FRONTPANEL_HAZU = 292,
    IDR_FRONTPANEL_BRZO2 = 289,
    IDR_FRONTPANEL_BRZO4 = 291,
    IDR_FRONTPANEL_FP = 294,
    IDR_FRONTPANEL_RKM = 265,
    IDR_FRONTPANEL_DU = 262,
    IDR_FRONTPANEL_YT = 241,
    IDR_FRONTPANEL_YP = 263,
    IDR_FRONTPANEL_YS = 242,
    IDR_FRONTPANEL_RKA = 243,
    IDR_FRONTPANEL_RKP = 261,
    IDR_FRONTPANEL_R8X4 = 248,
    IDR_FRONTPANEL_R8X2 = 251,
    IDR_MASS_STORAGE = 136, // "QVFileTree.Document"

    IDC_HAND_CURSOR = 104,
    ID_INDICATOR_DEVICE = 105, // the status-bar pane naming the active instrument

    IDP_OLE_INIT_FAILED = 101,
    IDP_SOCKETS_INIT_FAILED = 103,
    IDS_SCOPE_NOT_RESPONDING = 110,
    IDS_ALIGN_FRONT_PANEL = 10175,

    ID_SCOPE_FINDER = 32771,
    ID_FIRMWARE_UPDATE_FROM_FILE = 32844,
    ID_FIRMWARE_UPDATE_WIZARD = 32856,
};

// ---- Screen image --------------------------------------------------------------------------------
enum : int {
    ID_AUTOSIZE_FIT_FRONTPANEL = 32823, // the display view sizes itself beside a front panel
};
