// Geometry compressed with KHR_draco_mesh_compression, decoded with Google's Draco
// (Debian's libdraco-dev). Builds without the library refuse such files with a reason.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace trivert {

// One decoded primitive: three floats per position, two per texture coordinate (empty when
// none was asked for), three indices per triangle into the positions.
struct DracoPrimitive {
    std::vector<float> positions;
    std::vector<float> uvs;
    std::vector<std::uint32_t> indices;
};

// True when this build can decode Draco geometry.
bool DracoAvailable();

// Decodes the Draco mesh in `compressed` (the bytes of the extension's buffer view).
// `positionId` and `texcoordId` are the Draco attribute ids the extension's "attributes"
// gives for POSITION and TEXCOORD_0 (texcoordId -1: none). False, with the reason in `why`,
// when the data is not a Draco triangle mesh, declares more faces or points than a primitive
// may have (or than its bytes could plausibly hold), an id names no attribute or one of the
// wrong width (POSITION 3 values, TEXCOORD_0 2), or the build has no decoder.
bool DecodeDracoPrimitive(std::span<const std::uint8_t> compressed, int positionId, int texcoordId, DracoPrimitive& out,
                          std::string& why);

}  // namespace trivert
