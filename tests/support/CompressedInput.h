// An input of the compressed-geometry fuzz target and its regression corpus
// (tests/corpus/gltf-decode/): a few bytes that choose the decoder and what the glTF file
// would say about the data, then the compressed bytes themselves.
//   byte 0   even: Draco, odd: meshopt
//   Draco    byte 1: the POSITION attribute id, byte 2: the TEXCOORD_0 id (255: none)
//   meshopt  byte 1: mode (0 ATTRIBUTES, 1 TRIANGLES, 2 INDICES, else unknown),
//            byte 2: filter (0 NONE, 1 OCTAHEDRAL, 2 QUATERNION, 3 EXPONENTIAL, else unknown),
//            byte 3: stride, bytes 4-7: count (little-endian)
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "importgltf/DracoDecode.h"
#include "importgltf/MeshoptDecode.h"

namespace trivert::fuzzing {

inline constexpr std::size_t DRACO_HEADER = 3;
inline constexpr std::size_t MESHOPT_HEADER = 8;

// What is wrong with a decoder's answer to `input` (empty: nothing): a success must hand
// back consistent arrays, a refusal must give its reason.
inline std::string DecodeCompressedInput(std::span<const std::uint8_t> input) {
    std::string why;
    if (input.size() >= DRACO_HEADER && input[0] % 2 == 0) {
        DracoPrimitive out;
        const int texcoordId = input[2] == 255 ? -1 : input[2];
        if (!DecodeDracoPrimitive(input.subspan(DRACO_HEADER), input[1], texcoordId, out, why))
            return why.empty() ? "Draco refused without a reason" : "";
        const std::size_t points = out.positions.size() / 3;
        if (out.positions.size() % 3 != 0 || out.indices.size() % 3 != 0) return "Draco arrays of partial elements";
        if (texcoordId != -1 && out.uvs.size() != points * 2) return "Draco uvs do not match the positions";
        for (std::uint32_t index : out.indices)
            if (index >= points) return "Draco index past the positions";
        return "";
    }
    if (input.size() >= MESHOPT_HEADER) {
        static const char* const MODES[] = {"ATTRIBUTES", "TRIANGLES", "INDICES", "POINTS"};
        static const char* const FILTERS[] = {"NONE", "OCTAHEDRAL", "QUATERNION", "EXPONENTIAL", "OTHER"};
        MeshoptView view;
        view.mode = MODES[input[1] < 3 ? input[1] : 3];
        view.filter = FILTERS[input[2] < 4 ? input[2] : 4];
        view.byteStride = input[3];
        view.count = input[4] | std::size_t(input[5]) << 8 | std::size_t(input[6]) << 16 | std::size_t(input[7]) << 24;
        std::vector<std::uint8_t> out;
        if (!DecodeMeshoptView(input.subspan(MESHOPT_HEADER), view, out, why))
            return why.empty() ? "meshopt refused without a reason" : "";
        if (out.size() != view.count * view.byteStride) return "meshopt output of the wrong size";
    }
    return "";
}

}  // namespace trivert::fuzzing
