// The fixture folder's MANIFEST.md: one section per real file, "## FILE", an empty line,
// then between ``` fences what `trivert-cli --info --list FILE` prints and its exit status.
#pragma once

#include <string>
#include <vector>

#include "support/FileHelpers.h"
#include "support/LoadHelpers.h"

namespace trivert::testing {

struct ManifestEntry {
    std::string file;      // relative to the fixture folder
    std::string expected;  // the text between the fences, ending "exit N\n"
};

// Every section in file order; empty when the manifest cannot be read.
inline std::vector<ManifestEntry> ReadManifest() {
    const std::string manifest = ReadAll(TestDataPath("MANIFEST.md"));
    std::vector<ManifestEntry> entries;
    std::size_t at = 0;
    while ((at = manifest.find("\n## ", at)) != std::string::npos) {
        const std::size_t nameEnd = manifest.find('\n', at + 4);
        const std::size_t fence = manifest.find("```\n", nameEnd);
        const std::size_t fenceEnd = fence == std::string::npos ? fence : manifest.find("```", fence + 4);
        if (nameEnd == std::string::npos || fenceEnd == std::string::npos) break;
        entries.push_back(
            {manifest.substr(at + 4, nameEnd - (at + 4)), manifest.substr(fence + 4, fenceEnd - (fence + 4))});
        at = fenceEnd;
    }
    return entries;
}

// The real files that load: those whose listed run ends with exit status 0.
inline std::vector<std::string> LoadableScenes() {
    std::vector<std::string> files;
    for (const ManifestEntry& entry : ReadManifest()) {
        if (entry.expected.ends_with("exit 0\n")) files.push_back(entry.file);
    }
    return files;
}

}  // namespace trivert::testing
