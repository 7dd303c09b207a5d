/*
 * Converts between UTF-8 text and std::filesystem paths, and cuts folders, last components and
 * stems out of path strings.
 */
#include "os/Path.h"

namespace trivert::os {

std::filesystem::path PathFromUtf8(std::string_view path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

PathParts SplitPath(std::string_view path) {
    const std::string name = Utf8FromPath(PathFromUtf8(path).filename());
    // The name is the tail of the path, so lengths give the cut: "maps/wood.png" is 13 - 8 = 5,
    // folder "maps/".
    const std::size_t cut = path.size() - name.size();
    return {std::string(path.substr(0, cut)), name};
}

std::string_view LastPathComponent(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    // The view points into the caller's text; a trailing separator gives an empty one.
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view Stem(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace trivert::os
