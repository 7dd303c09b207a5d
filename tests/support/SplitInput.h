// An OBJ or glTF input of the fuzz targets and the regression corpus (tests/corpus/obj/,
// tests/corpus/gltf/): the model, and after its first zero byte the file it names beside itself.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "import/FileBytes.h"
#include "importgltf/GltfReader.h"

namespace trivert::fuzzing {

// An input is the model up to its first zero byte; what follows is handed out as every
// file the model names beside itself (an OBJ file's .mtl, a .gltf file's buffers).
struct SplitInput {
    std::span<const std::uint8_t> model;
    std::vector<std::uint8_t> side;
    bool hasSide = false;
};

inline SplitInput Split(std::span<const std::uint8_t> input) {
    SplitInput split{input, {}, false};
    const auto zero = std::find(input.begin(), input.end(), std::uint8_t{0});
    if (zero == input.end()) return split;
    const auto at = static_cast<std::size_t>(zero - input.begin());
    split.model = input.first(at);
    split.side.assign(input.begin() + static_cast<std::ptrdiff_t>(at) + 1, input.end());
    split.hasSide = true;
    return split;
}

// A binary glTF input is the model as a whole; other glTF inputs split as above.
inline SplitInput SplitGltf(std::span<const std::uint8_t> input) {
    return IsBinaryGltf(input) ? SplitInput{input, {}, false} : Split(input);
}

inline SideFileReader SideFileOf(const SplitInput& split) {
    return [&split](std::string_view, std::vector<std::uint8_t>& bytes) {
        bytes = split.side;
        return split.hasSide;
    };
}

}  // namespace trivert::fuzzing
