// Menus and accelerator tables as data, registered by resource id. The main window builds its menu bar
// from the menu of the active window's template (or its own when the template has none) and its
// shortcuts from an accelerator table.
//
//   Menus::Register(IDR_MAINFRAME, {
//       {"&File", {{"New &Terminal", ID_FILE_NEW_TERMINAL}, {}, {"E&xit", ID_APP_EXIT}}},
//   });
//   Accelerators::Register(IDR_MAINFRAME, {{"Ctrl+N", ID_FILE_NEW}, {"F5", ID_REFRESH}});
#pragma once

#include <QList>
#include <QString>

// An entry of a menu: a command (text and id), a submenu (text and items) or a separator (neither).
// A tab in the text separates the shortcut shown at the right.
struct MenuEntry {
    MenuEntry() = default;
    MenuEntry(const char* text, int id) : text(QString::fromUtf8(text)), id(id) {}
    MenuEntry(const char* text, QList<MenuEntry> items)
        : text(QString::fromUtf8(text)), items(std::move(items)) {}

    bool IsSeparator() const { return id == 0 && items.isEmpty(); }
    bool IsPopup() const { return !items.isEmpty(); }

    QString text;
    int id = 0;
    QList<MenuEntry> items;
};

struct Accelerator {
    QString keys; // as QKeySequence reads it: "Ctrl+Alt+Shift+A", "Alt+F4", "Del"
    int id;
};

namespace Menus {
void Register(int menuId, const QList<MenuEntry>& menuBar);
// The menu bar of that id; null when none is registered.
const QList<MenuEntry>* Find(int menuId);
} // namespace Menus

namespace Accelerators {
void Register(int tableId, const QList<Accelerator>& table);
const QList<Accelerator>* Find(int tableId);
} // namespace Accelerators
