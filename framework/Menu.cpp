// The registries of menus and accelerator tables.
#include "framework/Menu.h"

#include <map>

namespace {
// One table by resource id of each kind of entry list.
template <class Entry> std::map<int, QList<Entry>>& Table() {
    static std::map<int, QList<Entry>> table;
    return table;
}
template <class Entry> const QList<Entry>* FindIn(int id) {
    const auto& table = Table<Entry>();
    auto it = table.find(id);
    return it == table.end() ? nullptr : &it->second;
}
} // namespace

namespace Menus {
void Register(int menuId, const QList<MenuEntry>& menuBar) {
    Table<MenuEntry>()[menuId] = menuBar;
}
const QList<MenuEntry>* Find(int menuId) {
    return FindIn<MenuEntry>(menuId);
}
} // namespace Menus

namespace Accelerators {
void Register(int tableId, const QList<Accelerator>& table) {
    Table<Accelerator>()[tableId] = table;
}
const QList<Accelerator>* Find(int tableId) {
    return FindIn<Accelerator>(tableId);
}
} // namespace Accelerators
