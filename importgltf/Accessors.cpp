#include "importgltf/Accessors.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace trivert {

namespace {

std::size_t ComponentBytes(int componentType) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
        default: return 0;
    }
}

int TypeComponents(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR: return 1;
        case TINYGLTF_TYPE_VEC2: return 2;
        case TINYGLTF_TYPE_VEC3: return 3;
        case TINYGLTF_TYPE_VEC4: return 4;
        default: return 0;
    }
}

// `count` elements of `elementBytes` bytes, `stride` bytes apart from `base` on.
struct ElementRun {
    const std::uint8_t* base = nullptr;
    std::size_t stride = 0;
};

// a + b, false when it overflows.
bool Add(std::size_t a, std::size_t b, std::size_t& sum) {
    sum = a + b;
    return sum >= a;
}

// Finds `count` elements at `offset` in buffer view `view`; with `tight` the view's stride is
// not used (the sparse arrays are tightly packed).
bool LocateElements(const tinygltf::Model& model, int view, std::size_t offset, std::size_t count,
                    std::size_t elementBytes, bool tight, ElementRun& run, std::string& why) {
    if (view < 0 || static_cast<std::size_t>(view) >= model.bufferViews.size()) {
        why = "buffer view " + std::to_string(view) + " does not exist";
        return false;
    }
    const tinygltf::BufferView& v = model.bufferViews[static_cast<std::size_t>(view)];
    if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= model.buffers.size()) {
        why = "buffer view " + std::to_string(view) + " names no buffer";
        return false;
    }
    const std::vector<unsigned char>& data = model.buffers[static_cast<std::size_t>(v.buffer)].data;
    std::size_t viewEnd = 0;
    if (!Add(v.byteOffset, v.byteLength, viewEnd) || viewEnd > data.size()) {
        why = "buffer view " + std::to_string(view) + " runs past the end of its buffer";
        return false;
    }
    run.stride = tight || v.byteStride == 0 ? elementBytes : v.byteStride;
    if (run.stride < elementBytes) {
        why = "buffer view " + std::to_string(view) + " has a stride shorter than its elements";
        return false;
    }
    std::size_t needed = 0;
    if (count > 0) {
        const std::size_t last = count - 1;
        if (last > (std::numeric_limits<std::size_t>::max() - elementBytes) / run.stride ||
            !Add(offset, last * run.stride + elementBytes, needed) || needed > v.byteLength) {
            why = "an accessor runs past the end of buffer view " + std::to_string(view);
            return false;
        }
    }
    run.base = data.data() + v.byteOffset + offset;
    return true;
}

template <typename T>
T Load(const std::uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

float ComponentValue(const std::uint8_t* p, int componentType, bool normalized) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return Load<float>(p);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? *p / 255.0f : *p;
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            const auto v = static_cast<std::int8_t>(*p);
            return normalized ? std::max(v / 127.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            const auto v = Load<std::uint16_t>(p);
            return normalized ? v / 65535.0f : v;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            const auto v = Load<std::int16_t>(p);
            return normalized ? std::max(v / 32767.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            const auto v = Load<std::uint32_t>(p);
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
    if (componentType == TINYGLTF_COMPONENT_TYPE_FLOAT && run.stride == n * bytes) {
        if (count > 0) std::memcpy(out, run.base, count * n * bytes);
        return;
    }
    for (std::size_t e = 0; e < count; ++e) {
        const std::uint8_t* element = run.base + e * run.stride;
        for (std::size_t c = 0; c < n; ++c)
            out[e * n + c] = ComponentValue(element + c * bytes, componentType, normalized);
    }
}

bool ReadIndexRun(const ElementRun& run, std::size_t count, int componentType, std::vector<std::uint32_t>& out) {
    out.resize(count);
    for (std::size_t e = 0; e < count; ++e) {
        const std::uint8_t* p = run.base + e * run.stride;
        switch (componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: out[e] = *p; break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: out[e] = Load<std::uint16_t>(p); break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: out[e] = Load<std::uint32_t>(p); break;
            default: return false;
        }
    }
    return true;
}

// Replaces the elements that a sparse accessor lists.
bool ApplySparse(const tinygltf::Model& model, const tinygltf::Accessor& a, int components, std::vector<float>& out,
                 std::string& why) {
    const auto& sparse = a.sparse;
    if (sparse.count < 0 || static_cast<std::size_t>(sparse.count) > a.count) {
        why = "a sparse accessor lists more elements than it has";
        return false;
    }
    const auto count = static_cast<std::size_t>(sparse.count);
    const std::size_t indexBytes = ComponentBytes(sparse.indices.componentType);
    ElementRun indexRun;
    ElementRun valueRun;
    std::vector<std::uint32_t> indices;
    const std::size_t elementBytes = ComponentBytes(a.componentType) * static_cast<std::size_t>(components);
    if (indexBytes == 0 || sparse.indices.byteOffset < 0 || sparse.values.byteOffset < 0 ||
        !LocateElements(model, sparse.indices.bufferView, static_cast<std::size_t>(sparse.indices.byteOffset), count,
                        indexBytes, true, indexRun, why) ||
        !ReadIndexRun(indexRun, count, sparse.indices.componentType, indices) ||
        !LocateElements(model, sparse.values.bufferView, static_cast<std::size_t>(sparse.values.byteOffset), count,
                        elementBytes, true, valueRun, why)) {
        if (why.empty()) why = "a sparse accessor has indices of a type that cannot be";
        return false;
    }
    std::vector<float> values(count * static_cast<std::size_t>(components));
    CopyElements(valueRun, count, components, a.componentType, a.normalized, values.data());
    const auto n = static_cast<std::size_t>(components);
    for (std::size_t k = 0; k < count; ++k) {
        if (indices[k] >= a.count) {
            why = "a sparse accessor replaces an element it does not have";
            return false;
        }
        std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(k * n), n,
                    out.begin() + static_cast<std::ptrdiff_t>(indices[k] * n));
    }
    return true;
}

const tinygltf::Accessor* FindAccessor(const tinygltf::Model& model, int index, int components, std::string& why) {
    if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size()) {
        why = "accessor " + std::to_string(index) + " does not exist";
        return nullptr;
    }
    const tinygltf::Accessor& a = model.accessors[static_cast<std::size_t>(index)];
    if (TypeComponents(a.type) != components || ComponentBytes(a.componentType) == 0) {
        why = "accessor " + std::to_string(index) + " is not of the type its use needs";
        return nullptr;
    }
    if (a.count > MAX_ACCESSOR_ELEMENTS) {
        why = "accessor " + std::to_string(index) + " declares " + std::to_string(a.count) + " elements";
        return nullptr;
    }
    return &a;
}

}  // namespace

bool ReadFloatAccessor(const tinygltf::Model& model, int index, int components, std::vector<float>& out,
                       std::string& why) {
    const tinygltf::Accessor* a = FindAccessor(model, index, components, why);
    if (a == nullptr) return false;
    out.assign(a->count * static_cast<std::size_t>(components), 0.0f);
    if (a->bufferView >= 0) {
        ElementRun run;
        const std::size_t elementBytes = ComponentBytes(a->componentType) * static_cast<std::size_t>(components);
        if (!LocateElements(model, a->bufferView, a->byteOffset, a->count, elementBytes, false, run, why)) return false;
        CopyElements(run, a->count, components, a->componentType, a->normalized, out.data());
    }
    return !a->sparse.isSparse || ApplySparse(model, *a, components, out, why);
}

bool ReadIndexAccessor(const tinygltf::Model& model, int index, std::vector<std::uint32_t>& out, std::string& why) {
    const tinygltf::Accessor* a = FindAccessor(model, index, 1, why);
    if (a == nullptr) return false;
    if (a->componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
        a->componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        a->componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
        why = "accessor " + std::to_string(index) + " holds indices that are not unsigned integers";
        return false;
    }
    if (a->bufferView < 0 || a->sparse.isSparse) {
        // Indices without data of their own would all be 0; sparse indices are not allowed.
        why = "index accessor " + std::to_string(index) + " has no buffer view of its own";
        return false;
    }
    ElementRun run;
    if (!LocateElements(model, a->bufferView, a->byteOffset, a->count, ComponentBytes(a->componentType), false, run,
                        why))
        return false;
    return ReadIndexRun(run, a->count, a->componentType, out);
}

}  // namespace trivert
