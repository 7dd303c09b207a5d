// Fills a scene store directly, so that writer tests state every value they expect to see
// in the output without going through the loader and the geometry passes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "scene/SceneStore.h"

namespace trivert::testing {

struct ObjectSpec {
    std::string name;
    std::string material = "NULL";
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;     // zeros when shorter than vertices
    std::vector<TexCoord> uv;      // zeros when shorter than vertices
    std::vector<Face> faces;
    Vec3 center = {0.0f, 0.0f, 0.0f};
    int hasTexVerts = 0;
    int uvMap = 0;
    int wrap = 0;
    int add = 1;

    ObjectSpec& Material(std::string v) { material = std::move(v); return *this; }
    ObjectSpec& Vertices(std::vector<Vec3> v) { vertices = std::move(v); return *this; }
    ObjectSpec& Normals(std::vector<Vec3> v) { normals = std::move(v); return *this; }
    ObjectSpec& UV(std::vector<TexCoord> v) { uv = std::move(v); return *this; }
    ObjectSpec& Faces(std::vector<Face> v) { faces = std::move(v); return *this; }
    ObjectSpec& Center(Vec3 v) { center = v; return *this; }
    ObjectSpec& HasTexVerts(int v) { hasTexVerts = v; return *this; }
    ObjectSpec& UVMap(int v) { uvMap = v; return *this; }
    ObjectSpec& Wrap(int v) { wrap = v; return *this; }
    ObjectSpec& Add(int v) { add = v; return *this; }
};

inline ObjectSpec Named(std::string name) {
    ObjectSpec spec;
    spec.name = std::move(name);
    return spec;
}

// Appends an object with arrays of the capacity the loader gives (count + 500).
inline void AddObject(SceneStore& store, const ObjectSpec& spec) {
    const int i = store.ObjectCount++;
    MeshObject& o = store.Objects[i];
    o.Release();
    CopyText(o.Name, spec.name);
    CopyText(o.MaterialName, spec.material);
    const int n = static_cast<int>(spec.vertices.size());
    o.VertexCapacity = n + SPLIT_RESERVE;
    o.Vertex = AllocateZeroed<Vec3>(static_cast<std::size_t>(o.VertexCapacity));
    o.Normals = AllocateZeroed<Vec3>(static_cast<std::size_t>(o.VertexCapacity));
    o.UV = AllocateZeroed<TexCoord>(static_cast<std::size_t>(o.VertexCapacity));
    for (int j = 0; j < n; ++j) {
        o.Vertex[j] = spec.vertices[j];
        if (j < static_cast<int>(spec.normals.size())) o.Normals[j] = spec.normals[j];
        if (j < static_cast<int>(spec.uv.size())) o.UV[j] = spec.uv[j];
    }
    o.NumVertex = n;
    o.FaceCapacity = static_cast<int>(spec.faces.size());
    o.Faces = AllocateZeroed<Face>(spec.faces.size());
    for (std::size_t j = 0; j < spec.faces.size(); ++j) o.Faces[j] = spec.faces[j];
    o.NumFaces = static_cast<int>(spec.faces.size());
    o.Center = spec.center;
    o.HasTexVerts = spec.hasTexVerts;

    ObjectRow& row = store.Rows[i];
    CopyText(row.Name, spec.name);
    CopyText(row.Material, spec.material);
    row.Vertices = n;
    row.Faces = o.NumFaces;
    row.UVMap = spec.uvMap;
    row.Wrap = spec.wrap;
    row.Add = spec.add;
}

struct MaterialSpec {
    std::string name;
    std::string file;
    int alphaMap = 0;
    Vec3 ambient = {0, 0, 0}, diffuse = {0, 0, 0}, specular = {0, 0, 0};
    float shininess = 0.0f, transparency = 0.0f;
    std::int16_t shading = 0;
};

inline void SetMaterial(MaterialRecord& r, const MaterialSpec& spec) {
    r.ClearContents();
    CopyText(r.MatName, spec.name);
    CopyText(r.MatFile, spec.file);
    r.MatAlphaMap = spec.alphaMap;
    const Vec3* colours[3] = {&spec.ambient, &spec.diffuse, &spec.specular};
    float* targets[3] = {r.MatAmbient, r.MatDiffuse, r.MatSpecular};
    for (int k = 0; k < 3; ++k) {
        targets[k][0] = colours[k]->x;
        targets[k][1] = colours[k]->y;
        targets[k][2] = colours[k]->z;
    }
    r.MatShininess = spec.shininess;
    r.MatTransparency = spec.transparency;
    r.MatShading = spec.shading;
}

inline void AddMaterial(SceneStore& store, const MaterialSpec& spec) {
    SetMaterial(store.Materials[store.MaterialCount++], spec);
}

// The eight corners of the unit cube and its twelve triangles.
inline std::vector<Vec3> CubeVertices() {
    return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
}
inline std::vector<Face> CubeFaces() {
    return {{0, 1, 2, 7}, {0, 2, 3, 7}, {4, 6, 5, 7}, {4, 7, 6, 7}, {0, 5, 1, 7}, {0, 4, 5, 7},
            {1, 6, 2, 7}, {1, 5, 6, 7}, {2, 7, 3, 7}, {2, 6, 7, 7}, {3, 4, 0, 7}, {3, 7, 4, 7}};
}

}  // namespace trivert::testing
