#include "ui/DefaultSaveName.h"

#include <filesystem>

#include "os/Path.h"

namespace trivert {

std::string DefaultSaveName(std::string_view loaded, std::string_view extension) {
    std::filesystem::path name = os::PathFromUtf8(loaded);
    // std::filesystem gives ".." no extension; cut at its last '.' as in any other name.
    if (name.filename() == "..") name.replace_filename(".");
    name.replace_extension();
    return os::Utf8FromPath(name) + std::string(extension);
}

}  // namespace trivert
