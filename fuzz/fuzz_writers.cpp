// libFuzzer target: the input describes a small scene directly (a few objects, at most
// MAX_VERTICES vertices in all, any float bit patterns, corners inside and outside the
// vertex list, any switches, a few materials), which then goes through seam splitting and
// both writers twice, with the checks the whole-conversion target makes. The .3ds reader
// is left out, so every input reaches the writers.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/FuzzCommon.h"
#include "geometry/Geometry.h"

namespace {

using namespace trivert;

constexpr int MAX_OBJECTS_HERE = 6;
// Shared by all objects of a scene, while the face limit holds for each one: at most 2000 vertices
// and 6 * 600 = 3600 faces.
constexpr int MAX_VERTICES = 2000;
constexpr int MAX_FACES_PER_OBJECT = 600;
constexpr float SPECIAL[] = {0.0f,
                             -0.0f,
                             0.1f,
                             0.5f,
                             0.9f,
                             1.0f,
                             -1.0f,
                             1e-45f,
                             3.4e38f,
                             1e7f,
                             123456.789f,
                             __builtin_nanf(""),
                             __builtin_inff(),
                             -__builtin_inff()};

float Number(FuzzedDataProvider& in) {
    // When the input has run out, the provider returns the low end of a range, so this ends up at
    // SPECIAL[0], which is 0.0f.
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: return in.PickValueInArray(SPECIAL);
        case 1: return in.ConsumeFloatingPointInRange(-2.0f, 2.0f);
        // Steps of 0.125 from -125 to 125. Eighths are exact in binary, so equal draws give
        // exactly equal coordinates.
        case 2: return static_cast<float>(in.ConsumeIntegralInRange(-1000, 1000)) / 8.0f;
        default: {
            // Any bit pattern can come out, including NaNs and denormals.
            const auto bits = in.ConsumeIntegral<std::uint32_t>();
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return f;
        }
    }
}

template <std::size_t N>
void Text(FuzzedDataProvider& in, char (&field)[N], std::size_t longest) {
    CopyText(field, in.ConsumeRandomLengthString(longest));
}

Face MakeFace(FuzzedDataProvider& in, int vertices) {
    auto corner = [&] {
        // Mostly inside the vertex list, sometimes anywhere.
        if (vertices > 0 && in.ConsumeIntegralInRange(0, 7) != 0)
            return static_cast<std::uint16_t>(in.ConsumeIntegralInRange(0, vertices - 1));
        return in.ConsumeIntegral<std::uint16_t>();
    };
    Face f;
    // Separate statements fix the order in which the corners take bytes from the input.
    f.a = corner();
    f.b = corner();
    f.c = corner();
    f.flags = in.ConsumeIntegral<std::uint16_t>();
    return f;
}

// One object as the loader leaves it: arrays with the splitting reserve, names terminated.
void MakeObject(FuzzedDataProvider& in, SceneStore& store, int index, int& verticesLeft) {
    MeshObject& o = store.Objects[index];
    Text(in, o.Name, NAME_SIZE - 1);
    Text(in, o.MaterialName, 16);
    // About one object in ten gets no vertex arrays, and so does each object reached after the
    // input has run out, because the draw is then 0.
    if (in.ConsumeIntegralInRange(0, 9) != 0) {
        const int n = in.ConsumeIntegralInRange(0, verticesLeft);
        // What one object takes is gone for the next: after 1500 vertices, at most 500 are left.
        // An object may also take 0 and still get arrays holding just the reserve.
        verticesLeft -= n;
        o.Vertex = AllocateZeroed<Vec3>(static_cast<std::size_t>(n) + SPLIT_RESERVE);
        o.Normals = AllocateZeroed<Vec3>(static_cast<std::size_t>(n) + SPLIT_RESERVE);
        o.UV = AllocateZeroed<TexCoord>(static_cast<std::size_t>(n) + SPLIT_RESERVE);
        if (!o.Vertex || !o.Normals || !o.UV) trivert::fuzzing::Fail("fuzz_writers", "no memory for a small scene");
        // The capacity counts the reserve and must match the three allocations above; NumVertex
        // counts the filled entries alone.
        o.VertexCapacity = n + SPLIT_RESERVE;
        o.NumVertex = n;
        o.HasTexVerts = in.ConsumeBool();
        for (int v = 0; v < n; ++v) {
            // A braced list is evaluated from left to right, so x, y and z take their bytes in a
            // fixed order.
            o.Vertex[v] = {Number(in), Number(in), Number(in)};
            // Filled even when HasTexVerts is false, so the flag and the contents vary
            // independently.
            o.UV[v] = {Number(in), Number(in)};
        }
    }
    if (in.ConsumeIntegralInRange(0, 9) != 0) {
        const int f = in.ConsumeIntegralInRange(0, MAX_FACES_PER_OBJECT);
        o.Faces = AllocateZeroed<Face>(static_cast<std::size_t>(f));
        if (!o.Faces) trivert::fuzzing::Fail("fuzz_writers", "no memory for a small scene");
        o.NumFaces = o.FaceCapacity = f;
        // Needs NumVertex, so the vertices have to be made first. If there are none, the corners
        // are arbitrary 16-bit values.
        for (int k = 0; k < f; ++k) o.Faces[k] = MakeFace(in, o.NumVertex);
    }
    // The row repeats the names and counts of the object and is filled last, when these are final.
    // The three switches are drawn freely; Add is on in about 3 of 4 rows.
    ObjectRow& row = store.Rows[index];
    std::copy(std::begin(o.Name), std::end(o.Name), row.Name);
    std::copy(std::begin(o.MaterialName), std::end(o.MaterialName), row.Material);
    row.Vertices = o.NumVertex;
    row.Faces = o.NumFaces;
    row.UVMap = in.ConsumeBool();
    row.Wrap = in.ConsumeBool();
    row.Add = in.ConsumeIntegralInRange(0, 3) != 0;
}

void MakeMaterial(FuzzedDataProvider& in, MaterialRecord& m) {
    Text(in, m.MatName, 16);
    Text(in, m.MatFile, 20);
    m.MatAlphaMap = in.ConsumeBool();
    // The components are not clamped to 0..1, so negative, huge and NaN colours get through.
    for (float* colour : {m.MatAmbient, m.MatDiffuse, m.MatSpecular}) {
        for (int k = 0; k < 3; ++k) colour[k] = Number(in);
    }
    m.MatShininess = Number(in);
    m.MatTransparency = Number(in);
    m.MatShading = in.ConsumeIntegral<std::int16_t>();
}

// Normals, centres and planar coordinates as the loader derives them, or left as given.
void Derive(FuzzedDataProvider& in, SceneStore& store) {
    if (!in.ConsumeBool()) {
        for (int i = 0; i < store.ObjectCount; ++i) {
            store.Objects[i].Center = {Number(in), Number(in), Number(in)};
            // Normals is null for an object that was given no vertex arrays.
            if (store.Objects[i].Normals) {
                for (int v = 0; v < store.Objects[i].NumVertex; ++v)
                    store.Objects[i].Normals[v] = {Number(in), Number(in), Number(in)};
            }
        }
        store.GroupCenter = {Number(in), Number(in), Number(in)};
        return;
    }
    ComputeVertexNormals(store);
    ComputeCenters(store);
    GeneratePlanarUVs(store);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trivert::fuzzing;
    // The order of the draws is in effect the input format: adding, removing or moving one makes
    // saved inputs describe different scenes.
    FuzzedDataProvider in(data, size);
    FreshStore store;
    // Both counts must be set before the loops and Derive, which run up to them. An empty input
    // gives 0 and 0, and the empty scene still goes through the checks and writers.
    store->ObjectCount = in.ConsumeIntegralInRange(0, MAX_OBJECTS_HERE);
    store->MaterialCount = in.ConsumeIntegralInRange(0, 3);
    int verticesLeft = MAX_VERTICES;
    for (int i = 0; i < store->ObjectCount; ++i) MakeObject(in, *store, i, verticesLeft);
    for (int m = 0; m < store->MaterialCount; ++m) MakeMaterial(in, store->Materials[m]);
    Derive(in, *store);
    // Checked before saving, so that an inconsistent scene built here is reported under its own
    // prefix and not as a problem of the writers.
    if (std::string p = CheckStore(*store); !p.empty()) Fail("fuzz_writers", "the scene built: " + p);
    ConversionResult result;
    if (std::string p = SaveRounds(*store, result); !p.empty()) Fail("fuzz_writers", p);
    return 0;
}
