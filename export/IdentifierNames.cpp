// Picks distinct, valid C identifiers for the materials and exported objects of the C
// include file.
#include "export/IdentifierNames.h"

#include <string>
#include <unordered_set>

#include "scene/StoreQueries.h"

namespace trivert {

namespace {

// The constants the file defines whatever the scene holds, which take the constant prefix,
// and those it uses, which the including program defines.
const char* const FILE_CONSTANTS[] = {"NUM_MESHES", "M_NULL"};
const char* const USED_CONSTANTS[] = {"TRUE", "FALSE", "NULL"};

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

// Material constants in table order, each `start` ("M_" after the constant prefix) and the
// name; each one is added to `constants`.
std::vector<std::string> PickMaterialConstants(const std::vector<std::string_view>& materials, const std::string& start,
                                               std::unordered_set<std::string>& constants) {
    std::vector<std::string> picked;
    picked.reserve(materials.size());
    const auto taken = [&](const std::string& name) { return constants.count(start + name) != 0; };
    for (std::size_t m = 0; m < materials.size(); ++m) {
        std::string name(materials[m]);
        if (!IsIdentifier(start + name) || taken(name)) name = Renamed(std::move(name), m, taken);
        picked.push_back(start + name);
        constants.insert(picked.back());
    }
    return picked;
}

// The constant of the first material named `material`, or `none`.
std::string MaterialReference(const std::vector<std::string_view>& materials, const std::vector<std::string>& constants,
                              std::string_view material, const std::string& none) {
    for (std::size_t m = 0; m < materials.size(); ++m) {
        if (materials[m] == material) return constants[m];
    }
    return none;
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

IncludeNames PickIncludeNames(const std::vector<std::string_view>& materials, const std::vector<ObjectName>& objects,
                              std::string_view prefix) {
    IncludeNames picked;
    picked.prefix = prefix;
    picked.constantPrefix = UpperCase(prefix);
    std::unordered_set<std::string> constants(std::begin(USED_CONSTANTS), std::end(USED_CONSTANTS));
    for (const char* constant : FILE_CONSTANTS) constants.insert(picked.constantPrefix + constant);
    picked.materialConstants = PickMaterialConstants(materials, picked.constantPrefix + "M_", constants);
    picked.objectNames.resize(objects.size());
    picked.materialReferences.resize(objects.size());

    const std::string none = picked.constantPrefix + "M_NULL";
    std::unordered_set<std::string> names;
    const auto taken = [&](const std::string& name) {
        return names.count(name) != 0 || constants.count(picked.constantPrefix + UpperCase(name)) != 0;
    };
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i].exported) continue;
        std::string name(objects[i].stored);
        if (!IsIdentifier(picked.prefix + name) || taken(name)) name = Renamed(std::move(name), i, taken);
        constants.insert(picked.constantPrefix + UpperCase(name));
        names.insert(name);
        picked.objectNames[i] = std::move(name);
        picked.materialReferences[i] =
            MaterialReference(materials, picked.materialConstants, objects[i].material, none);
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
    return PickIncludeNames(materials, objects, store.IncludePrefix);
}

}  // namespace trivert
