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
    const std::size_t cut = path.size() - name.size();
    return {std::string(path.substr(0, cut)), name};
}

}  // namespace trivert::os
