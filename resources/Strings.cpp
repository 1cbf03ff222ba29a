// The string table, gathered from the areas' entry lists.
#include "resources/Strings.h"

#include <algorithm>
#include <vector>

namespace {
struct StringEntry {
    int id;
    const char* text;
};

// The closing entry keeps the array valid even if the included lists are all empty. SortedEntries
// leaves it out, so id 0 is not found through it.
const StringEntry kEntries[] = {
#include "resources/strings/comm.inc"
#include "resources/strings/display.inc"
#include "resources/strings/firmware.inc"
#include "resources/strings/shell.inc"
#include "resources/strings/storage.inc"
#include "resources/strings/waveform.inc"
    {0, ""}, // keeps the table non-empty
};

const std::vector<StringEntry>& SortedEntries() {
    // Built once, on the first lookup, and shared afterwards.
    static const std::vector<StringEntry> sorted = [] {
        std::vector<StringEntry> v(std::begin(kEntries), std::end(kEntries) - 1);
        // Find's binary search needs this order. Being stable, the sort keeps duplicates in
        // include order, and Find returns the first.
        std::stable_sort(v.begin(), v.end(),
                         [](const StringEntry& a, const StringEntry& b) { return a.id < b.id; });
        return v;
    }();
    return sorted;
}

const StringEntry* Find(int id) {
    const auto& v = SortedEntries();
    auto it = std::lower_bound(v.begin(), v.end(), id, [](const StringEntry& e, int i) { return e.id < i; });
    // lower_bound may stop at a larger id or at the end, so both are ruled out.
    return it != v.end() && it->id == id ? &*it : nullptr;
}
} // namespace

QString LoadResString(int id) {
    const StringEntry* e = Find(id);
    return e ? QString::fromUtf8(e->text) : QString();
}

bool HasResString(int id) {
    return Find(id) != nullptr;
}
