#include "importgltf/DracoDecode.h"

namespace trivert {

bool DracoAvailable() {
    return false;
}

bool DecodeDracoPrimitive(std::span<const std::uint8_t>, int, int, DracoPrimitive&, std::string& why) {
    why = "this build cannot read KHR_draco_mesh_compression";
    return false;
}

}  // namespace trivert
