#include "scene/ObjectSelection.h"

#include <charconv>
#include <system_error>

#include "scene/StoreQueries.h"

namespace trivert {

namespace {

bool AllDigits(std::string_view word) {
    return !word.empty() && word.find_first_not_of("0123456789") == std::string_view::npos;
}

// One word of a selection: an index, or a name that selects every object of that name.
bool ResolveWord(const SceneStore& store, std::string_view word, std::vector<int>& objects, std::string& message) {
    const int count = LiveObjectCount(store);
    if (AllDigits(word)) {
        // An index; object names never begin with a digit. Too many digits for an int are
        // out of range as well.
        int value = 0;
        const std::errc error = std::from_chars(word.data(), word.data() + word.size(), value).ec;
        if (error != std::errc() || value >= count) {
            message =
                "object index " + std::string(word) + " out of range (" + std::to_string(count) + " objects loaded)";
            return false;
        }
        objects.push_back(value);
        return true;
    }
    const std::size_t before = objects.size();
    for (int i = 0; i < count; ++i) {
        if (TextView(store.Objects[i].Name) == word) objects.push_back(i);
    }
    if (objects.size() == before) {
        message = "no loaded object is named '" + std::string(word) + "'";
        return false;
    }
    return true;
}

}  // namespace

bool ResolveSelection(const SceneStore& store, std::string_view selection, std::vector<int>& objects,
                      std::string& message) {
    objects.clear();
    if (selection == "all") {
        for (int i = 0; i < LiveObjectCount(store); ++i) objects.push_back(i);
        return true;
    }
    // Splitting an empty selection gives no word at all; it is one empty word.
    if (selection.empty()) {
        message = "empty object in selection ''";
        return false;
    }
    // Words between commas; a comma at either end gives an empty word.
    for (std::size_t start = 0;;) {
        const std::size_t comma = selection.find(',', start);
        const std::string_view word =
            selection.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (word.empty()) {
            message = "empty object in selection '" + std::string(selection) + "'";
            return false;
        }
        if (!ResolveWord(store, word, objects, message)) return false;
        if (comma == std::string_view::npos) return true;
        start = comma + 1;
    }
}

std::string ObjectWord(const SceneStore& store, int object) {
    const std::string_view name = TextView(store.Objects[object].Name);
    if (name.empty() || AllDigits(name) || name == "all" || name.find(',') != std::string_view::npos) {
        return std::to_string(object);
    }
    for (int j = 0; j < LiveObjectCount(store); ++j) {
        if (j != object && TextView(store.Objects[j].Name) == name) return std::to_string(object);
    }
    return std::string(name);
}

}  // namespace trivert
