// Other programs the tests start at test time (assimp, gltfpack), found on PATH.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace trivert::testing {

// The program `name` in the first folder of PATH that holds it; empty when none does.
inline std::string ProgramOnPath(const std::string& name) {
    namespace fs = std::filesystem;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const fs::path candidate = fs::path(folders.substr(start, end - start)) / name;
        std::error_code error;
        if (end > start && fs::is_regular_file(candidate, error)) return candidate.string();
        start = end + 1;
    }
    return {};
}

}  // namespace trivert::testing
