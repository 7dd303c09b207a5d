#include "importgltf/MeshoptDecode.h"

#ifdef TRIVERT_HAVE_MESHOPT
#include <meshoptimizer.h>
#endif

namespace trivert {

#ifdef TRIVERT_HAVE_MESHOPT

namespace {

// Most elements one view may declare, the cap the accessors keep too: more cannot reach the
// store (100 objects of 65,535 faces).
constexpr std::size_t MAX_MESHOPT_ELEMENTS = std::size_t{1} << 25;

// No encoding packs more than 64 bytes of output into one byte of input: an attribute
// stream spends at least 2 header bits on every 16 bytes, a triangle at least one byte, an
// index of a sequence at least one byte. A view that claims more is refused before its
// output is allocated.
constexpr std::size_t MAX_EXPANSION = 64;

bool Fail(std::string& why, std::string reason) {
    why = std::move(reason);
    return false;
}

// The byte stride the filter needs, checked against the view's; empty text when it fits.
std::string FilterMismatch(const MeshoptView& view) {
    const std::string& filter = view.filter;
    if (filter.empty() || filter == "NONE") return {};
    if (view.mode != "ATTRIBUTES") return "the meshopt filter " + filter + " is only for ATTRIBUTES";
    if (filter == "OCTAHEDRAL") {
        return view.byteStride == 4 || view.byteStride == 8 ? "" : "the OCTAHEDRAL filter needs a stride of 4 or 8";
    }
    if (filter == "QUATERNION") return view.byteStride == 8 ? "" : "the QUATERNION filter needs a stride of 8";
    if (filter == "EXPONENTIAL") return "";  // any stride ATTRIBUTES allows: a multiple of 4
    return "unknown meshopt filter " + filter;
}

// Empty text when the view's mode, stride, count and filter are what the extension allows.
std::string ViewProblem(const MeshoptView& view, std::size_t compressedSize) {
    if (view.mode == "ATTRIBUTES") {
        if (view.byteStride == 0 || view.byteStride % 4 != 0 || view.byteStride > 256) {
            return "a meshopt ATTRIBUTES view needs a stride that is a multiple of 4 up to 256, not " +
                   std::to_string(view.byteStride);
        }
    } else if (view.mode == "TRIANGLES" || view.mode == "INDICES") {
        if (view.byteStride != 2 && view.byteStride != 4) {
            return "a meshopt " + view.mode + " view needs a stride of 2 or 4, not " + std::to_string(view.byteStride);
        }
        if (view.mode == "TRIANGLES" && view.count % 3 != 0) {
            return "a meshopt TRIANGLES view of " + std::to_string(view.count) + " indices is not whole triangles";
        }
    } else {
        return "unknown meshopt mode " + view.mode;
    }
    if (view.count == 0 || view.count > MAX_MESHOPT_ELEMENTS) {
        return "a meshopt view of " + std::to_string(view.count) + " elements";
    }
    if (view.count * view.byteStride > compressedSize * MAX_EXPANSION) {
        return "a meshopt view of " + std::to_string(compressedSize) + " bytes is too short for " +
               std::to_string(view.count) + " elements";
    }
    return FilterMismatch(view);
}

void UndoFilter(const MeshoptView& view, std::vector<std::uint8_t>& out) {
    if (view.filter == "OCTAHEDRAL") meshopt_decodeFilterOct(out.data(), view.count, view.byteStride);
    if (view.filter == "QUATERNION") meshopt_decodeFilterQuat(out.data(), view.count, view.byteStride);
    if (view.filter == "EXPONENTIAL") meshopt_decodeFilterExp(out.data(), view.count, view.byteStride);
}

}  // namespace

bool MeshoptAvailable() {
    return true;
}

bool DecodeMeshoptView(std::span<const std::uint8_t> compressed, const MeshoptView& view,
                       std::vector<std::uint8_t>& out, std::string& why) {
    out.clear();
    std::string problem = ViewProblem(view, compressed.size());
    if (!problem.empty()) return Fail(why, std::move(problem));
    out.resize(view.count * view.byteStride);
    int status = 0;
    if (view.mode == "ATTRIBUTES") {
        status =
            meshopt_decodeVertexBuffer(out.data(), view.count, view.byteStride, compressed.data(), compressed.size());
    } else if (view.mode == "TRIANGLES") {
        status =
            meshopt_decodeIndexBuffer(out.data(), view.count, view.byteStride, compressed.data(), compressed.size());
    } else {
        status =
            meshopt_decodeIndexSequence(out.data(), view.count, view.byteStride, compressed.data(), compressed.size());
    }
    if (status != 0) {
        out.clear();
        return Fail(why, "the meshopt " + view.mode + " data cannot be read (code " + std::to_string(status) + ")");
    }
    UndoFilter(view, out);
    return true;
}

#else  // no meshoptimizer library in this build

bool MeshoptAvailable() {
    return false;
}

bool DecodeMeshoptView(std::span<const std::uint8_t>, const MeshoptView&, std::vector<std::uint8_t>& out,
                       std::string& why) {
    out.clear();
    why = "this build cannot read EXT_meshopt_compression";
    return false;
}

#endif

}  // namespace trivert
