/*
 * Compares the names picked for the C include file with the scene's own and writes a sentence for
 * each difference. Picked names and store entries are matched by index, so both must be in the
 * same order.
 */
#include "ui/IncludeNameNotes.h"

#include <string_view>

#include "export/IdentifierNames.h"
#include "scene/StoreQueries.h"

namespace trivert {

std::vector<std::string> IncludeNameNotes(const SceneStore& store) {
    const IncludeNames names = PickIncludeNames(store);
    std::vector<std::string> notes;
    for (std::size_t m = 0; m < names.materialConstants.size(); ++m) {
        const std::string_view name = TextView(store.Materials[m].MatName);
        // Skips the prefix and two more characters: with a 4-character prefix the comparison
        // starts at index 6. A constant shorter than that would make substr throw.
        if (names.materialConstants[m].substr(names.constantPrefix.size() + 2) != name) {
            notes.push_back("material \"" + std::string(name) + "\" is " + names.materialConstants[m]);
        }
    }
    for (std::size_t i = 0; i < names.objectNames.size(); ++i) {
        if (store.Rows[i].Add == 0) continue;
        const std::string_view name = TextView(store.Objects[i].Name);
        if (names.objectNames[i] != name) {
            notes.push_back("object \"" + std::string(name) + "\" is " + UpperCase(names.objectNames[i]));
        }
        const std::string_view material = TextView(store.Objects[i].MaterialName);
        // The text NULL is exempt from the lookup. One object can yield both this note and the one
        // above.
        if (material != "NULL" && FindMaterial(store, material) < 0) {
            notes.push_back("object \"" + std::string(name) + "\" names no material of the table (\"" +
                            std::string(material) + "\"), so it refers to M_NULL");
        }
    }
    return notes;
}

}  // namespace trivert
