/*
 * Walks the live materials, then the material names of the objects whose Add switch is on, and
 * collects each name holding a character other than an ASCII letter, digit or underscore.
 */
#include "ui/MaterialNameCheck.h"

#include <algorithm>
#include <string_view>

#include "scene/StoreQueries.h"

namespace trivert {

namespace {

bool IsIdentifierCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether "M_" + name is a C identifier: the prefix makes any first character legal.
bool MakesIdentifier(std::string_view name) { return std::all_of(name.begin(), name.end(), IsIdentifierCharacter); }

// The linear search keeps names in the order they were first met, which a sorted set would lose.
void AddOnce(std::vector<std::string>& names, std::string_view name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
}

}  // namespace

std::vector<std::string> NonIdentifierMaterialNames(const SceneStore& store) {
    std::vector<std::string> names;
    const int materials = LiveMaterialCount(store);
    for (int m = 0; m < materials; ++m) {
        const std::string_view name = TextView(store.Materials[m].MatName);
        // An empty name passes, since M_ alone is an identifier; so does 01, giving M_01, while
        // Red 01 is listed for its space.
        if (!MakesIdentifier(name)) AddOnce(names, name);
    }
    const int objects = LiveObjectCount(store);
    for (int i = 0; i < objects; ++i) {
        if (store.Rows[i].Add == 0) continue;
        const std::string_view name = TextView(store.Objects[i].MaterialName);
        if (!MakesIdentifier(name)) AddOnce(names, name);
    }
    return names;
}

}  // namespace trivert
