// The main menu, the explorer's menu and the accelerator table.
#include "shell/ui/MainMenu.h"

#include "framework/StandardIds.h"
#include "resources/ResourceIds.h"

namespace MainMenu {
// Builds the menu bars of the main window, the explorer, the terminal and the display from shared
// popups, and registers each under its resource id. The popup functions return a new MenuEntry by
// value, so Register can insert entries into its own copy without changing the other menus.
// Register also hands over the accelerator table, whose rows reach the same command ids as the
// menu entries.
MenuEntry FilePopup() {
    return {"&File",
            {{"New &Terminal", ID_FILE_NEW_TERMINAL},
             {"New &Display Image", ID_FILE_NEW_DISPLAY},
             {"New &Panel List", ID_FILE_NEW_PANEL_LIST},
             {"New &Trace List", ID_FILE_NEW_TRACE_LIST},
             {"New &Front Panel", ID_FILE_NEW_FRONT_PANEL},
             {"New &Mass Storage Explorer", ID_FILE_NEW_MASS_STORAGE},
             {},
             {"&Close active document", ID_FILE_CLOSE},
             {},
             {"P&rint Setup...", ID_FILE_PRINT_SETUP},
             {},
             {"E&xit", ID_APP_EXIT}}};
}

MenuEntry ScopePopup() {
    return {"&Scope",
            {{"&Scope Finder", ID_SCOPE_FINDER},
             {},
             {"&Update scope Firmware from Internet or CD", ID_FIRMWARE_UPDATE_WIZARD},
             {"Update scope Firmware from local &FLA file", ID_FIRMWARE_UPDATE_FROM_FILE}}};
}

// These entries carry only a text and an id. The enable rules for the two conversions and for the
// clock are declared in CMainFrame.
MenuEntry ToolsPopup() {
    return {"&Tools",
            {{"&Convert Waveform to ASCII", ID_CONVERT_WAVEFORM},
             {"&Batch Waveform Conversion", ID_BATCH_CONVERT_WAVEFORM},
             {},
             {"&Set Scope from PC clock", ID_SET_SCOPE_CLOCK}}};
}

MenuEntry WindowPopup() {
    return {"&Window",
            {{"&Cascade", ID_WINDOW_CASCADE},
             {"&Tile", ID_WINDOW_TILE_HORZ},
             {"&Arrange Icons", ID_WINDOW_ARRANGE}}};
}

MenuEntry HelpPopup() {
    return {"&Help",
            {{"&Help Topics", ID_HELP_FINDER},
             {},
             {"What's New", ID_WHATS_NEW},
             {},
             {"&About Quorvex...", ID_APP_ABOUT}}};
}

// ID_REFRESH also stands in DisplayPopup, labelled there with F5. The accelerator table maps both
// Alt+E and F5 to it, so either key sends the same command.
MenuEntry TerminalPopup() {
    return {"Termina&l",
            {{"&Remote\tAlt+K", ID_TERMINAL_REMOTE},
             {"&Local\tAlt+L", ID_TERMINAL_LOCAL},
             {"&Device Clear\tAlt+C", ID_TERMINAL_DEVICE_CLEAR},
             {"&Serial Poll Device\tAlt+S", ID_TERMINAL_SERIAL_POLL},
             {"&Auto-refresh", ID_TERMINAL_AUTO_UPDATE},
             {"&Refresh (read from device)\tAlt+E", ID_REFRESH},
             {},
             {"&Settings", ID_TERMINAL_SETTINGS}}};
}

// Copy shares ID_EDIT_COPY with the Edit popup that Register puts in the same menu bar, so both
// entries send one command.
MenuEntry DisplayPopup() {
    return {"&Display",
            {{"&Copy to Clipboard", ID_EDIT_COPY},
             {"&Refresh Image\tF5", ID_REFRESH},
             {"&Auto-Refresh", ID_DISPLAY_AUTO_REFRESH},
             {"A&llow Multiple Windows", ID_DISPLAY_ALLOW_MULTIPLE},
             {},
             {"&White background + Colors", ID_DISPLAY_WHITE_BACKGROUND},
             {"White background  &NO color", ID_DISPLAY_WHITE_NO_COLOR},
             {},
             {"Auto-Size (&Full)", ID_DISPLAY_AUTOSIZE_FULL},
             {"Auto-Size (Fit front &panel)", ID_AUTOSIZE_FIT_FRONTPANEL},
             {"Auto-Size (Full + front panel)", ID_DISPLAY_AUTOSIZE_FULL_FRONTPANEL},
             {},
             {"Anno&tate", ID_DISPLAY_ANNOTATE}}};
}

// The table is built at the first call and lives until the program ends, so the returned reference
// stays valid. Several keys may share one command, as Ctrl+C and Ctrl+Ins do. The macro keys count
// up from ID_MACRO1: Alt+F3 sends ID_MACRO1 + 2, the id that Register gives to the third macro
// entry, so ID_MACRO8 has to equal ID_MACRO1 + 7.
const QList<Accelerator>& AcceleratorTable() {
    // Windows sends the keypad's Enter as Return: both carry Alt+Enter.
    static const QList<Accelerator> table = {
        {"Ctrl+A", ID_SELECT_ALL_FILES},
        {"Ctrl+Alt+Shift+A", ID_AUTHORS},
        {"Ctrl+C", ID_EDIT_COPY},
        {"Alt+C", ID_TERMINAL_DEVICE_CLEAR},
        {"Alt+E", ID_REFRESH},
        {"Ctrl+Alt+Shift+F", ID_FIRMWARE_UPDATE_WIZARD},
        {"Alt+K", ID_TERMINAL_REMOTE},
        {"Alt+L", ID_TERMINAL_LOCAL},
        {"Ctrl+N", ID_FILE_NEW},
        {"Ctrl+O", ID_FILE_OPEN},
        {"Ctrl+P", ID_FILE_PRINT},
        {"Ctrl+S", ID_FILE_SAVE},
        {"Ctrl+V", ID_EDIT_PASTE},
        {"Alt+Backspace", ID_EDIT_UNDO},
        {"Del", ID_FILE_DELETE},
        {"Shift+Del", ID_EDIT_CUT},
        {"F1", ID_HELP},
        {"Shift+F1", ID_CONTEXT_HELP},
        {"Alt+F1", ID_MACRO1},
        {"Alt+F2", ID_MACRO1 + 1},
        {"Alt+F3", ID_MACRO1 + 2},
        {"Alt+F4", ID_MACRO1 + 3},
        {"Alt+F5", ID_MACRO1 + 4},
        {"Alt+F6", ID_MACRO1 + 5},
        {"Alt+F7", ID_MACRO1 + 6},
        {"Alt+F8", ID_MACRO8},
        {"F5", ID_REFRESH},
        {"F6", ID_NEXT_PANE},
        {"Shift+F6", ID_PREV_PANE},
        {"Ctrl+Ins", ID_EDIT_COPY},
        {"Shift+Ins", ID_EDIT_PASTE},
        {"Alt+Return", ID_MEDIA_PROPERTIES},
        {"Alt+Enter", ID_MEDIA_PROPERTIES},
        {"Alt+Space", ID_DISPLAY_REFRESH_INVERT_CROP},
        {"Ctrl+X", ID_EDIT_CUT},
        {"Ctrl+Z", ID_EDIT_UNDO},
    };
    return table;
}

// The steps build on one another: the explorer's File popup is the main one plus printing, and the
// display's is the explorer's plus Save As.
void Register() {
    Menus::Register(IDR_MAINFRAME, {FilePopup(), ScopePopup(), ToolsPopup(), WindowPopup(), HelpPopup()});
    // The explorer's menu: the main menu, with its printing in the File menu.
    MenuEntry file = FilePopup();
    // Finds the place of Print Setup by its id, so entries added above it in FilePopup need no
    // change here. With the present items setup becomes 9; without a Print Setup entry it would
    // equal the size, and the inserts would append.
    qsizetype setup = 0;
    while (setup < file.items.size() && file.items[setup].id != ID_FILE_PRINT_SETUP)
        ++setup;
    // Both inserts use the same index, so the later one ends up first: Print at 9, Print Preview
    // at 10 and Print Setup at 11.
    file.items.insert(setup, MenuEntry("Print Pre&view", ID_FILE_PRINT_PREVIEW));
    file.items.insert(setup, MenuEntry("&Print...\tCtrl+P", ID_FILE_PRINT));
    Menus::Register(IDR_EXPLORER, {file, ScopePopup(), ToolsPopup(), WindowPopup(), HelpPopup()});
    // The terminal's menu: the main menu with Edit, the terminal's own popup and the macros.
    const MenuEntry edit = {"&Edit",
                            {{"&Undo\tCtrl+Z", ID_EDIT_UNDO},
                             {},
                             {"Cu&t\tCtrl+X", ID_EDIT_CUT},
                             {"&Copy\tCtrl+C", ID_EDIT_COPY},
                             {"&Paste\tCtrl+V", ID_EDIT_PASTE}}};
    QList<MenuEntry> macros;
    static const char* const kMacroTexts[] = {"Execute Macro&1", "Execute Macro&2", "Execute Macro&3",
                                              "Execute Macro&4", "Execute Macro&5", "Execute Macro&6",
                                              "Execute Macro&7", "Execute Macro&8"};
    // Relies on eight consecutive macro ids and on eight texts: i = 2 pairs "Execute Macro&3" with
    // ID_MACRO1 + 2.
    for (int i = 0; i < 8; ++i)
        macros.append(MenuEntry(kMacroTexts[i], ID_MACRO1 + i));
    macros << MenuEntry() << MenuEntry("&Macro Editor", ID_MACRO_EDITOR) << MenuEntry()
           << MenuEntry("Script &Selector", ID_SCRIPT_SELECTOR)
           << MenuEntry("Script &Editor", ID_SCRIPT_EDITOR) << MenuEntry("&Run Script", ID_RUN_SCRIPT);
    Menus::Register(IDR_TERMINAL, {FilePopup(), edit, ScopePopup(), TerminalPopup(),
                                   MenuEntry("&Macros", macros), ToolsPopup(), WindowPopup(), HelpPopup()});
    // The display's menu: File with Save As and printing, Edit, and its own popup fourth (its context menu).
    MenuEntry displayFile = file;
    // The copy has Print at index 9, so setup still fits: Save As lands there and moves the three
    // printing entries down to 10, 11 and 12.
    displayFile.items.insert(setup, MenuEntry("Save &As...", ID_FILE_SAVE_AS));
    Menus::Register(IDR_DISPLAY, {displayFile, MenuEntry("&Edit", {{"&Copy\tCtrl+C", ID_EDIT_COPY}}),
                                  ScopePopup(), DisplayPopup(), ToolsPopup(), WindowPopup(), HelpPopup()});
    Accelerators::Register(IDR_MAINFRAME, AcceleratorTable());
}
} // namespace MainMenu
