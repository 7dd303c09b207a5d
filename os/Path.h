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

// A UTF-8 path as a std::filesystem path, and back. On POSIX the bytes pass unchanged.
std::filesystem::path PathFromUtf8(std::string_view path);
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace trivert::os
