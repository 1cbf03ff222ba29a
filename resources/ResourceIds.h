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
    IDS_SOFTKEY_TIP_CAPTION = 10172, // the front panels' soft-key tip: caption and its two texts
    IDS_SOFTKEY_TIP_TEXT1 = 10173,
    IDS_SOFTKEY_TIP_TEXT2 = 10174,

    ID_SCOPE_FINDER = 32771,
    ID_FIRMWARE_UPDATE_FROM_FILE = 32844,
    ID_FIRMWARE_UPDATE_WIZARD = 32856,
};

// ---- Main frame and its commands -----------------------------------------------------------------
enum : int {
    // Pictures.
    IDI_QUESTION = 106,
    IDB_ABOUT_LOGO = 168,
    IDB_TREE_IMAGES = 193,
    IDB_AUTHORS = 195,
    IDB_SPLASH = 5555,

    // Commands of the main menu, the main toolbar and the accelerator table.
    ID_FILE_NEW_TERMINAL = 32773,
    ID_FILE_NEW_DISPLAY = 32774,
    ID_TERMINAL_REMOTE = 32780,
    ID_TERMINAL_LOCAL = 32781,
    ID_TERMINAL_DEVICE_CLEAR = 32782,
    ID_REFRESH = 32787,
    ID_DISPLAY_REFRESH_INVERT_CROP = 32791,
    ID_MACRO1 = 32793,
    ID_MACRO8 = 32800,
    ID_FILE_NEW_PANEL_LIST = 32812,
    ID_FILE_NEW_TRACE_LIST = 32821,
    ID_AUTHORS = 32824,
    ID_FILE_NEW_FRONT_PANEL = 32845,
    ID_WHATS_NEW = 32860,
    ID_CONVERT_WAVEFORM = 32862,
    ID_BATCH_CONVERT_WAVEFORM = 32864,
    ID_FILE_NEW_MASS_STORAGE = 32865,
    ID_FILE_DELETE = 32879,
    ID_SELECT_ALL_FILES = 32883,
    ID_MEDIA_PROPERTIES = 32897,
    ID_SET_SCOPE_CLOCK = 32914,
};

// ---- Screen image --------------------------------------------------------------------------------
enum : int {
    IDD_AUTO_REFRESH = 217, // "Auto Refresh Setup"
    IDR_POSTIT = 202,       // a note's context menu, "PostIt"
    IDD_ANNOTATION = 249,   // "Quorvex Annotation Dialog"

    IDS_DISPLAY_READ_FAILED = 127,    // "Could not read scope display image"
    IDS_DISPLAY_R9_UNSUPPORTED = 191, // no screen capture on R9xx instruments
    IDS_NOTE_TOO_LARGE = 10127,       // a note's text does not fit the picture
    IDS_TOO_MANY_NOTES = 10128,       // "Maximum allowed is %d"

    ID_DISPLAY_AUTOSIZE_FULL = 32786,
    ID_DISPLAY_WHITE_BACKGROUND = 32788, // "White background + Colors"
    ID_AUTOSIZE_FIT_FRONTPANEL = 32823,  // the display view sizes itself beside a front panel
    ID_DISPLAY_AUTO_REFRESH = 32857,
    ID_DISPLAY_ALLOW_MULTIPLE = 32858,
    ID_DISPLAY_ANNOTATE = 32899,
    ID_POSTIT_EDIT = 32901,
    ID_POSTIT_DELETE = 32903,
    ID_POSTIT_PROPERTIES = 32907,
    ID_DISPLAY_WHITE_NO_COLOR = 32913, // "White background  NO color"
    ID_DISPLAY_AUTOSIZE_FULL_FRONTPANEL = 32919,
};

// ---- Mass storage --------------------------------------------------------------------------------
enum : int {
    IDB_FILE_IMAGES = 193, // the tree's and the list's images, 16 x 15
    IDD_AUTOEXEC_ACTION = 238,
    IDC_AUTOEXEC_FILE_NAME = 1278,
    IDC_AUTOEXEC_NOTE = 1302,
    ID_FILES_PASTE = 32870,
    ID_FILES_SELECT_ALL = 32871,
    ID_FILES_FORMAT = 32875,
    ID_FILES_PROPERTIES = 32876,
    ID_FILES_REFRESH_ROOT = 32880,
    ID_FILES_REFRESH_MEDIUM = 32881,
    ID_FILES_COPY = 32882,
    ID_FILES_REFRESH_DIRECTORY = 32886,
    ID_FILES_REFRESH_LIST = 32887,
    ID_FILES_DELETE = 32867,
    ID_FILES_TO_PC = 32890,
    ID_FILES_TO_DSO = 32891,
    ID_FILES_LIST_TO_PC = 32893,
    ID_FILES_LIST_TO_DSO = 32894,
    ID_FILES_VIEW_OPEN = 32895,
    ID_FILES_CREATE_DIRECTORY = 32917,
    ID_FILES_DELETE_DIRECTORY = 32918,
};

// ---- Terminal ------------------------------------------------------------------------------------
enum : int {
    IDR_TERMINAL_MACROS = 139, // the macro toolbar (the device toolbar is IDR_TERMINAL)
    IDD_TERMINAL_SETTINGS = 150,
    IDD_SERIAL_POLL = 151,
    IDD_TERMINAL_MACROS = 153,

    IDS_NO_DATA_READ = 120,
    IDS_TERMINAL_EMPTY_FILE = 10610, // a "<" file with nothing in it
    IDS_TERMINAL_REPLY_CUT = 10611,  // a ">" reply that the time-out cut short
    IDS_SERIAL_POLL_FAILED = 10612,  // SerialPoll answered 0

    ID_TERMINAL_SETTINGS = 32776,
    ID_TERMINAL_SERIAL_POLL = 32783,
    ID_MACRO_EDITOR = 32790,
    ID_TERMINAL_AUTO_UPDATE = 32792,
    ID_SCRIPT_SELECTOR = 32925,
    ID_SCRIPT_EDITOR = 32926,
    ID_RUN_SCRIPT = 32927,
};

// ---- Panel list ----------------------------------------------------------------------------------
enum : int {
    ID_GET_PANEL = 32810,
    ID_SEND_PANEL = 32811,
    ID_DELETE_PANEL = 32813,
    ID_RENAME_PANEL = 32814,
    ID_EDIT_PANEL = 32915,
    ID_EXPLORE = 32923, // the panel and trace lists' Explore
};

// ---- Trace list ----------------------------------------------------------------------------------
enum : int {
    IDB_TRACE_LARGE_IMAGES = 5557, // the trace list's 32 x 32 images (cells 26-30 used)
    IDD_WAVEFORM_PROPERTIES = 157,
    IDD_CAPTURE_TRACE = 167,
    IDD_ASCII_TRACE_FORMAT = 204,

    ID_GET_TRACE_ASCII = 32817,
    ID_GET_TRACE_BINARY = 32818,
    ID_SEND_TRACE_TO_MEMORY = 32825,
    ID_SHOW_TRACE_PROPERTIES = 32833,
};
