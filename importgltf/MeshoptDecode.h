// Buffer views compressed with EXT_meshopt_compression (what gltfpack -cc writes), decoded
// with meshoptimizer (Debian's libmeshoptimizer-dev). Builds without the library refuse such
// files with a reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace trivert {

// The extension's object of one buffer view.
struct MeshoptView {
    std::size_t count = 0;       // elements
    std::size_t byteStride = 0;  // bytes per element
    std::string mode;            // "ATTRIBUTES", "TRIANGLES" or "INDICES"
    std::string filter;          // "NONE", "OCTAHEDRAL", "QUATERNION" or "EXPONENTIAL"
};

// True when this build can decode meshopt buffer views.
bool MeshoptAvailable();

// Decodes `compressed` (the bytes the extension's own buffer, offset and length give) into
// `out`, count x byteStride bytes, filters undone (an empty filter is "NONE"). False, with the
// reason in `why` and `out` empty, when the view is malformed (a stride or filter the mode
// does not allow, more elements than a view may have or than the bytes can hold, data the
// codec rejects) or the build has no decoder.
bool DecodeMeshoptView(std::span<const std::uint8_t> compressed, const MeshoptView& view,
                       std::vector<std::uint8_t>& out, std::string& why);

}  // namespace trivert
