/*
 * Turns the elements an accessor describes into packed vectors of floats or 32-bit indices. Both
 * accessor readers first go through FindAccessor, which vets type and count before anything is
 * allocated, and then through LocateElements, which gets the view's bytes from ReadViewBytes and
 * proves that the last element lies within them. The copying loops do no range checks on their
 * source, so they depend on this order. Float output starts as zeros, takes the view's data if
 * there is a view, and then the sparse replacements. Decoded meshopt views are kept in the
 * document, which is why it is passed as non-const.
 */
#include "importgltf/Accessors.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>

#include "importgltf/MeshoptDecode.h"

namespace trivert {

namespace {

// Zero marks an unknown component type. Callers must refuse it, since LocateElements divides by a
// stride that may come from this size.
std::size_t ComponentBytes(int componentType) {
    switch (componentType) {
        case gltf::BYTE:
        case gltf::UNSIGNED_BYTE: return 1;
        case gltf::SHORT:
        case gltf::UNSIGNED_SHORT: return 2;
        case gltf::UNSIGNED_INT:
        case gltf::FLOAT: return 4;
        default: return 0;
    }
}

// `count` elements of `elementBytes` bytes, `stride` bytes apart from `base` on.
struct ElementRun {
    // Points into a buffer or a view's decoded bytes, so a run is valid just as long as the
    // document keeps those unchanged.
    const std::uint8_t* base = nullptr;
    std::size_t stride = 0;
};

// a + b, false when it overflows.
bool Add(std::size_t a, std::size_t b, std::size_t& sum) {
    // Unsigned addition wraps around, so a sum smaller than an operand reveals the overflow.
    sum = a + b;
    return sum >= a;
}

// A compressed view whose own buffer holds the bytes uncompressed as well (the extension is
// then optional), which a build without the decoder reads instead.
bool HasOwnBytes(const gltf::Document& doc, const gltf::BufferView& v) {
    // A placeholder buffer has no bytes and fails the size test below. That test subtracts instead
    // of adding, so a huge byteOffset cannot wrap it.
    if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= doc.buffers.size() || v.byteLength == 0) return false;
    const std::size_t size = doc.buffers[static_cast<std::size_t>(v.buffer)].bytes.size();
    return v.byteOffset <= size && v.byteLength <= size - v.byteOffset;
}

}  // namespace

// The span refers to storage in the document: the buffer itself for a plain view, decodedBytes for
// a decoded one. Nothing is copied for the caller.
bool ReadViewBytes(gltf::Document& doc, int view, std::span<const std::uint8_t>& bytes, std::string& why) {
    if (view < 0 || static_cast<std::size_t>(view) >= doc.bufferViews.size()) {
        why = "buffer view " + std::to_string(view) + " does not exist";
        return false;
    }
    gltf::BufferView& v = doc.bufferViews[static_cast<std::size_t>(view)];
    // For a compressed view the document has checked the compressed range, not byteOffset and
    // byteLength, so HasOwnBytes has to approve those before the subspan.
    if (!v.meshopt || (!MeshoptAvailable() && HasOwnBytes(doc, v))) {
        // The document has checked that the view lies inside its buffer.
        bytes = doc.buffers[static_cast<std::size_t>(v.buffer)].bytes.subspan(v.byteOffset, v.byteLength);
        return true;
    }
    if (!v.decoded) {
        const auto compressed =
            doc.buffers[static_cast<std::size_t>(v.meshoptBuffer)].bytes.subspan(v.meshoptOffset, v.meshoptLength);
        if (!DecodeMeshoptView(compressed, v.meshoptView, v.decodedBytes, why)) {
            why = "buffer view " + std::to_string(view) + ": " + why;
            return false;
        }
        // Set after success, so later accessors on this view reuse decodedBytes, while a view that
        // failed is tried again.
        v.decoded = true;
    }
    // The smaller of the two lengths is exposed, so that range checks made against this span count
    // bytes that exist.
    bytes = std::span<const std::uint8_t>(v.decodedBytes).first(std::min(v.byteLength, v.decodedBytes.size()));
    return true;
}

namespace {

// Finds `count` elements at `offset` in buffer view `view`; with `tight` the view's stride is
// not used (the sparse arrays are tightly packed).
bool LocateElements(gltf::Document& doc, int view, std::size_t offset, std::size_t count, std::size_t elementBytes,
                    bool tight, ElementRun& run, std::string& why) {
    std::span<const std::uint8_t> bytes;
    if (!ReadViewBytes(doc, view, bytes, why)) return false;
    const gltf::BufferView& v = doc.bufferViews[static_cast<std::size_t>(view)];
    // A byteStride of 0 stands for tightly packed elements.
    run.stride = tight || v.byteStride == 0 ? elementBytes : v.byteStride;
    if (run.stride < elementBytes) {
        why = "buffer view " + std::to_string(view) + " has a stride shorter than its elements";
        return false;
    }
    std::size_t needed = 0;
    // With no elements nothing will be read, so the offset is not checked.
    if (count > 0) {
        const std::size_t last = count - 1;
        // The last element needs its own bytes but not a whole stride: 3 elements of 12 bytes, 16
        // apart from offset 4, need 4 + 2 * 16 + 12 = 48. The division comes first so that the
        // product cannot overflow.
        if (last > (std::numeric_limits<std::size_t>::max() - elementBytes) / run.stride ||
            !Add(offset, last * run.stride + elementBytes, needed) || needed > bytes.size()) {
            why = "its data runs past the end of buffer view " + std::to_string(view);
            return false;
        }
    }
    run.base = bytes.data() + offset;
    return true;
}

// Goes through memcpy because offset and stride may leave the value unaligned for its type.
template <typename T>
T Load(const std::uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

float ComponentValue(const std::uint8_t* p, int componentType, bool normalized) {
    switch (componentType) {
        case gltf::FLOAT: return Load<float>(p);
        case gltf::UNSIGNED_BYTE: return normalized ? *p / 255.0f : *p;
        case gltf::BYTE: {
            const auto v = static_cast<std::int8_t>(*p);
            // Signed types reach one step further down than up: -128 / 127 is about -1.008, which
            // the clamp brings back to -1.
            return normalized ? std::max(v / 127.0f, -1.0f) : v;
        }
        case gltf::UNSIGNED_SHORT: {
            const auto v = Load<std::uint16_t>(p);
            return normalized ? v / 65535.0f : v;
        }
        case gltf::SHORT: {
            const auto v = Load<std::int16_t>(p);
            return normalized ? std::max(v / 32767.0f, -1.0f) : v;
        }
        case gltf::UNSIGNED_INT: {
            const auto v = Load<std::uint32_t>(p);
            // Divided as double, because a float cannot hold 4294967295 exactly; the rounding to
            // float comes last.
            return normalized ? static_cast<float>(v / 4294967295.0) : static_cast<float>(v);
        }
        default: return 0.0f;
    }
}

// Copies `count` elements of the run into `out` from element `first` on.
void CopyElements(const ElementRun& run, std::size_t count, int components, int componentType, bool normalized,
                  float* out) {
    const std::size_t bytes = ComponentBytes(componentType);
    const auto n = static_cast<std::size_t>(components);
    // Packed floats need no conversion and go over in one block. The test of count keeps memcpy
    // from being given a null base, which is not allowed even for 0 bytes.
    if (componentType == gltf::FLOAT && run.stride == n * bytes) {
        if (count > 0) std::memcpy(out, run.base, count * n * bytes);
        return;
    }
    // The stride applies to the source alone; the output is packed, so component 1 of element 2 of
    // a VEC3 lands in out[7].
    for (std::size_t e = 0; e < count; ++e) {
        const std::uint8_t* element = run.base + e * run.stride;
        for (std::size_t c = 0; c < n; ++c)
            out[e * n + c] = ComponentValue(element + c * bytes, componentType, normalized);
    }
}

// Widens each index to 32 bits. An unsupported type gives false without a reason, so the caller
// has to supply one or rule such types out beforehand.
bool ReadIndexRun(const ElementRun& run, std::size_t count, int componentType, std::vector<std::uint32_t>& out) {
    out.resize(count);
    for (std::size_t e = 0; e < count; ++e) {
        const std::uint8_t* p = run.base + e * run.stride;
        switch (componentType) {
            case gltf::UNSIGNED_BYTE: out[e] = *p; break;
            case gltf::UNSIGNED_SHORT: out[e] = Load<std::uint16_t>(p); break;
            case gltf::UNSIGNED_INT: out[e] = Load<std::uint32_t>(p); break;
            default: return false;
        }
    }
    return true;
}

// Replaces the elements that a sparse accessor lists.
bool ApplySparse(gltf::Document& doc, const gltf::Accessor& a, int components, std::vector<float>& out,
                 std::string& why) {
    // This also bounds the arrays below, because FindAccessor has capped a.count.
    if (a.sparseCount > a.count) {
        why = "a sparse accessor lists more elements than it has";
        return false;
    }
    const std::size_t count = a.sparseCount;
    const std::size_t indexBytes = ComponentBytes(a.sparseIndices.componentType);
    ElementRun indexRun;
    ElementRun valueRun;
    std::vector<std::uint32_t> indices;
    const std::size_t elementBytes = ComponentBytes(a.componentType) * static_cast<std::size_t>(components);
    // FLOAT, for example, has a size and passes the first test, but ReadIndexRun then refuses it
    // without a reason; the fallback text below covers that case.
    if (indexBytes == 0 ||
        !LocateElements(doc, a.sparseIndices.bufferView, a.sparseIndices.byteOffset, count, indexBytes, true, indexRun,
                        why) ||
        !ReadIndexRun(indexRun, count, a.sparseIndices.componentType, indices) ||
        !LocateElements(doc, a.sparseValues.bufferView, a.sparseValues.byteOffset, count, elementBytes, true, valueRun,
                        why)) {
        if (why.empty()) why = "a sparse accessor has indices of a type that cannot be";
        return false;
    }
    std::vector<float> values(count * static_cast<std::size_t>(components));
    CopyElements(valueRun, count, components, a.componentType, a.normalized, values.data());
    const auto n = static_cast<std::size_t>(components);
    for (std::size_t k = 0; k < count; ++k) {
        // Must precede the copy, which would otherwise write past the end of out. Replacements
        // made before a failure stay in place, and if an index occurs twice the later value wins.
        if (indices[k] >= a.count) {
            why = "a sparse accessor replaces an element it does not have";
            return false;
        }
        // With 3 components, k = 1 and indices[1] = 5, values 3 to 5 replace floats 15 to 17.
        std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(k * n), n,
                    out.begin() + static_cast<std::ptrdiff_t>(indices[k] * n));
    }
    return true;
}

// The pointer leads into doc.accessors, which decoding a view does not touch, so it stays usable
// while the data is read.
const gltf::Accessor* FindAccessor(const gltf::Document& doc, int index, int components, std::string& why) {
    if (index < 0 || static_cast<std::size_t>(index) >= doc.accessors.size()) {
        why = "accessor " + std::to_string(index) + " does not exist";
        return nullptr;
    }
    const gltf::Accessor& a = doc.accessors[static_cast<std::size_t>(index)];
    if (a.components != components || ComponentBytes(a.componentType) == 0) {
        why = "accessor " + std::to_string(index) + " is not of the type its use needs";
        return nullptr;
    }
    if (a.count > MAX_ACCESSOR_ELEMENTS) {
        why = "accessor " + std::to_string(index) + " declares " + std::to_string(a.count) + " elements";
        return nullptr;
    }
    return &a;
}

bool ReadFloats(gltf::Document& doc, const gltf::Accessor& a, int components, std::vector<float>& out,
                std::string& why) {
    out.assign(a.count * static_cast<std::size_t>(components), 0.0f);
    if (a.bufferView >= 0) {
        ElementRun run;
        const std::size_t elementBytes = ComponentBytes(a.componentType) * static_cast<std::size_t>(components);
        if (!LocateElements(doc, a.bufferView, a.byteOffset, a.count, elementBytes, false, run, why)) return false;
        CopyElements(run, a.count, components, a.componentType, a.normalized, out.data());
    }
    return !a.sparse || ApplySparse(doc, a, components, out, why);
}

}  // namespace

// FindAccessor names the accessor in its own reasons, so the number is put in front of ReadFloats
// failures alone. After a failure out may hold partial data.
bool ReadFloatAccessor(gltf::Document& doc, int index, int components, std::vector<float>& out, std::string& why) {
    const gltf::Accessor* a = FindAccessor(doc, index, components, why);
    if (a == nullptr) return false;
    if (!ReadFloats(doc, *a, components, out, why)) {
        why = "accessor " + std::to_string(index) + ": " + why;
        return false;
    }
    return true;
}

// Indices come back as stored; they are not compared with a vertex count here.
bool ReadIndexAccessor(gltf::Document& doc, int index, std::vector<std::uint32_t>& out, std::string& why) {
    const gltf::Accessor* a = FindAccessor(doc, index, 1, why);
    if (a == nullptr) return false;
    // FindAccessor lets through every type with a known size, so signed and float types are
    // refused here.
    if (a->componentType != gltf::UNSIGNED_BYTE && a->componentType != gltf::UNSIGNED_SHORT &&
        a->componentType != gltf::UNSIGNED_INT) {
        why = "accessor " + std::to_string(index) + " holds indices that are not unsigned integers";
        return false;
    }
    if (a->bufferView < 0 || a->sparse) {
        // Indices without data of their own would all be 0; sparse indices are not allowed.
        why = "index accessor " + std::to_string(index) + " has no buffer view of its own";
        return false;
    }
    ElementRun run;
    if (!LocateElements(doc, a->bufferView, a->byteOffset, a->count, ComponentBytes(a->componentType), false, run,
                        why)) {
        why = "accessor " + std::to_string(index) + ": " + why;
        return false;
    }
    // The type test above leaves ReadIndexRun nothing to refuse, so no reason is needed at this
    // point.
    return ReadIndexRun(run, a->count, a->componentType, out);
}

}  // namespace trivert
