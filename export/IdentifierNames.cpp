// Picks distinct, valid C identifiers for the materials and exported objects of the C
// include file.
#include "export/IdentifierNames.h"

#include <string>
#include <unordered_set>

#include "scene/StoreQueries.h"

namespace trivert {

namespace {

// The constants the file defines or uses whatever the scene holds.
const char* const FILE_CONSTANTS[] = {"NUM_MESHES", "M_NULL", "TRUE", "FALSE", "NULL"};

bool IsIdentifierChar(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
}

// `name` made valid and numbered: each character outside the identifier set becomes '_',
// then "_<index>" is appended while `taken` says the result is in use.
template <typename Taken>
std::string Renamed(std::string name, std::size_t index, Taken&& taken) {
    for (char& ch : name) {
        if (!IsIdentifierChar(ch)) ch = '_';
    }
    std::string suffix(1, '_');
    suffix += std::to_string(index);
    do {
        name += suffix;
    } while (taken(name));
    return name;
}

// Material constants in table order; each one is added to `constants`.
std::vector<std::string> PickMaterialConstants(const std::vector<std::string_view>& materials,
                                               std::unordered_set<std::string>& constants) {
    std::vector<std::string> picked;
    picked.reserve(materials.size());
    const auto taken = [&](const std::string& name) { return constants.count("M_" + name) != 0; };
    for (std::size_t m = 0; m < materials.size(); ++m) {
        std::string name(materials[m]);
        if (!IsIdentifier("M_" + name) || taken(name)) name = Renamed(std::move(name), m, taken);
        picked.push_back("M_" + name);
        constants.insert(picked.back());
    }
    return picked;
}

// The constant of the first material named `material`, or M_NULL.
std::string MaterialReference(const std::vector<std::string_view>& materials, const std::vector<std::string>& constants,
                              std::string_view material) {
    for (std::size_t m = 0; m < materials.size(); ++m) {
        if (materials[m] == material) return constants[m];
    }
    return "M_NULL";
}

}  // namespace

bool IsIdentifier(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (const char ch : name) {
        if (!IsIdentifierChar(ch)) return false;
    }
    return true;
}

std::string UpperCase(std::string_view name) {
    std::string upper(name);
    for (char& ch : upper) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return upper;
}

IncludeNames PickIncludeNames(const std::vector<std::string_view>& materials, const std::vector<ObjectName>& objects) {
    std::unordered_set<std::string> constants(std::begin(FILE_CONSTANTS), std::end(FILE_CONSTANTS));
    IncludeNames picked;
    picked.materialConstants = PickMaterialConstants(materials, constants);
    picked.objectNames.resize(objects.size());
    picked.materialReferences.resize(objects.size());

    std::unordered_set<std::string> names;
    const auto taken = [&](const std::string& name) {
        return names.count(name) != 0 || constants.count(UpperCase(name)) != 0;
    };
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i].exported) continue;
        std::string name(objects[i].stored);
        if (!IsIdentifier(name) || taken(name)) name = Renamed(std::move(name), i, taken);
        constants.insert(UpperCase(name));
        names.insert(name);
        picked.objectNames[i] = std::move(name);
        picked.materialReferences[i] = MaterialReference(materials, picked.materialConstants, objects[i].material);
    }
    return picked;
}

IncludeNames PickIncludeNames(const SceneStore& store) {
    std::vector<std::string_view> materials;
    for (int m = 0; m < LiveMaterialCount(store); ++m) materials.push_back(TextView(store.Materials[m].MatName));
    std::vector<ObjectName> objects;
    for (int i = 0; i < LiveObjectCount(store); ++i) {
        objects.push_back(
            {TextView(store.Objects[i].Name), store.Rows[i].Add != 0, TextView(store.Objects[i].MaterialName)});
    }
    return PickIncludeNames(materials, objects);
}

}  // namespace trivert
