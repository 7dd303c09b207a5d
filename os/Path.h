// Paths as the program passes them around: UTF-8 text on every system.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace trivert::os {

struct PathParts {
    std::string folder;  // up to and including the last separator; empty for a bare name
    std::string name;    // what follows it
};

// Splits `path` after its last separator, as std::filesystem reads it on this system: '/'
// on POSIX; '/', '\\' or the colon of a drive ("C:name") on Windows.
PathParts SplitPath(std::string_view path);

// The last component of a path written inside a file or a model, whichever system wrote it:
// what follows the last '/' or backslash ("textures/wood.png" and "C:\maps\wood.png" give
// "wood.png").
std::string_view LastPathComponent(std::string_view path);

// A file name without its extension: up to its last '.', unless that is its first byte
// ("ship.obj" gives "ship", ".hidden" stays).
std::string_view Stem(std::string_view name);

// A UTF-8 path as a std::filesystem path, and back. On POSIX the bytes pass unchanged.
std::filesystem::path PathFromUtf8(std::string_view path);
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace trivert::os
