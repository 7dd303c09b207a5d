// assimp's command-line program (Debian's assimp-utils), the independent reader the tests
// compare with at test time.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace trivert::testing {

// assimp's command-line program, found on PATH; empty when it is not installed.
inline std::string AssimpProgram() {
    namespace fs = std::filesystem;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const fs::path candidate = fs::path(folders.substr(start, end - start)) / "assimp";
        std::error_code error;
        if (end > start && fs::is_regular_file(candidate, error)) return candidate.string();
        start = end + 1;
    }
    return {};
}

}  // namespace trivert::testing
