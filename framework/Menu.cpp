// The registries of menus and accelerator tables.
#include "framework/Menu.h"

#include <map>

namespace {
std::map<int, QList<MenuEntry>>& MenuTable() {
    static std::map<int, QList<MenuEntry>> table;
    return table;
}
std::map<int, QList<Accelerator>>& AcceleratorTable() {
    static std::map<int, QList<Accelerator>> table;
    return table;
}
} // namespace

namespace Menus {
void Register(int menuId, const QList<MenuEntry>& menuBar) {
    MenuTable()[menuId] = menuBar;
}
const QList<MenuEntry>* Find(int menuId) {
    auto it = MenuTable().find(menuId);
    return it == MenuTable().end() ? nullptr : &it->second;
}
} // namespace Menus

namespace Accelerators {
void Register(int tableId, const QList<Accelerator>& table) {
    AcceleratorTable()[tableId] = table;
}
const QList<Accelerator>* Find(int tableId) {
    auto it = AcceleratorTable().find(tableId);
    return it == AcceleratorTable().end() ? nullptr : &it->second;
}
} // namespace Accelerators
