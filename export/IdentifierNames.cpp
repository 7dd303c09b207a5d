// Picks distinct, valid names for the C identifiers of the exported objects.
#include "export/IdentifierNames.h"

#include <string>
#include <unordered_set>

namespace trivert {

namespace {

bool IsIdentifierChar(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
}

bool IsIdentifier(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (const char ch : name) {
        if (!IsIdentifierChar(ch)) return false;
    }
    return true;
}

}  // namespace

std::string UpperCase(std::string_view name) {
    std::string upper(name);
    for (char& ch : upper) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return upper;
}

std::vector<std::string> PickIdentifierNames(const std::vector<ObjectName>& objects) {
    std::vector<std::string> picked(objects.size());
    std::unordered_set<std::string> names;
    std::unordered_set<std::string> constants;
    const auto taken = [&](const std::string& name) { return names.count(name) != 0 || constants.count(UpperCase(name)) != 0; };

    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i].exported) continue;
        std::string name(objects[i].stored);
        if (!IsIdentifier(name) || taken(name)) {
            for (char& ch : name) {
                if (!IsIdentifierChar(ch)) ch = '_';
            }
            std::string suffix(1, '_');
            suffix += std::to_string(i);
            do {
                name += suffix;
            } while (taken(name));
        }
        constants.insert(UpperCase(name));
        names.insert(name);
        picked[i] = std::move(name);
    }
    return picked;
}

}  // namespace trivert
