#include "importgltf/MeshoptDecode.h"

namespace trivert {

bool MeshoptAvailable() {
    return false;
}

bool DecodeMeshoptView(std::span<const std::uint8_t>, const MeshoptView&, std::vector<std::uint8_t>&,
                       std::string& why) {
    why = "this build cannot read EXT_meshopt_compression";
    return false;
}

}  // namespace trivert
