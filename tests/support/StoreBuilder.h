// Fills a scene store directly, so that writer tests state every value they expect to see
// in the output without going through the loader and the geometry passes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "scene/SceneStore.h"

namespace trivert::testing {

// Describes objects and materials as plain recipes and writes them straight into a SceneStore. A
// test starts a recipe with Named, chains setters and passes it to AddObject, which fills the next
// MeshObject and the ObjectRow at the same index; AddMaterial does the like for a MaterialRecipe.
// Each call raises the store's count, so the order of calls gives the indexes. CubeVertices and
// CubeFaces supply a small closed mesh for recipes.
struct ObjectRecipe {
    std::string name;
    std::string material = "NULL";
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;  // zeros when shorter than vertices
    std::vector<TexCoord> uv;   // zeros when shorter than vertices
    std::vector<Face> faces;
    Vec3 center = {0.0f, 0.0f, 0.0f};
    int hasTexVerts = 0;
    int uvMap = 0;
    int wrap = 0;
    // Starts at 1, unlike the other switches; MeasureVertexCache, for one, skips a row whose Add
    // is 0.
    int add = 1;

    // The setters return the recipe itself for chaining. On a temporary from Named that reference
    // lasts only to the end of the full expression, so keep the result by value.
    ObjectRecipe& Material(std::string v) {
        material = std::move(v);
        return *this;
    }
    ObjectRecipe& Vertices(std::vector<Vec3> v) {
        vertices = std::move(v);
        return *this;
    }
    ObjectRecipe& Normals(std::vector<Vec3> v) {
        normals = std::move(v);
        return *this;
    }
    ObjectRecipe& UV(std::vector<TexCoord> v) {
        uv = std::move(v);
        return *this;
    }
    ObjectRecipe& Faces(std::vector<Face> v) {
        faces = std::move(v);
        return *this;
    }
    ObjectRecipe& Center(Vec3 v) {
        center = v;
        return *this;
    }
    ObjectRecipe& HasTexVerts(int v) {
        hasTexVerts = v;
        return *this;
    }
    ObjectRecipe& UVMap(int v) {
        uvMap = v;
        return *this;
    }
    ObjectRecipe& Wrap(int v) {
        wrap = v;
        return *this;
    }
    ObjectRecipe& Add(int v) {
        add = v;
        return *this;
    }
};

inline ObjectRecipe Named(std::string name) {
    ObjectRecipe recipe;
    recipe.name = std::move(name);
    return recipe;
}

// Appends an object with arrays of the capacity the loader gives (count + 500).
inline void AddObject(SceneStore& store, const ObjectRecipe& recipe) {
    const int i = store.ObjectCount++;
    MeshObject& o = store.Objects[i];
    o.Release();
    CopyText(o.Name, recipe.name);
    CopyText(o.MaterialName, recipe.material);
    const int n = static_cast<int>(recipe.vertices.size());
    // Leaves room beyond the used vertices: 8 cube corners give NumVertex 8 and a capacity of 508.
    o.VertexCapacity = n + SPLIT_RESERVE;
    o.Vertex = AllocateZeroed<Vec3>(static_cast<std::size_t>(o.VertexCapacity));
    o.Normals = AllocateZeroed<Vec3>(static_cast<std::size_t>(o.VertexCapacity));
    o.UV = AllocateZeroed<TexCoord>(static_cast<std::size_t>(o.VertexCapacity));
    for (int j = 0; j < n; ++j) {
        o.Vertex[j] = recipe.vertices[j];
        // A short or empty list leaves the allocated zeros in place; entries past the vertex count
        // are ignored.
        if (j < static_cast<int>(recipe.normals.size())) o.Normals[j] = recipe.normals[j];
        if (j < static_cast<int>(recipe.uv.size())) o.UV[j] = recipe.uv[j];
    }
    o.NumVertex = n;
    // Faces get no reserve: the capacity equals the count.
    o.FaceCapacity = static_cast<int>(recipe.faces.size());
    o.Faces = AllocateZeroed<Face>(recipe.faces.size());
    for (std::size_t j = 0; j < recipe.faces.size(); ++j) o.Faces[j] = recipe.faces[j];
    o.NumFaces = static_cast<int>(recipe.faces.size());
    o.Center = recipe.center;
    o.HasTexVerts = recipe.hasTexVerts;

    // The row repeats the object's names and counts and must agree with it. UVMap is set apart
    // from HasTexVerts, so a test can combine them freely.
    ObjectRow& row = store.Rows[i];
    CopyText(row.Name, recipe.name);
    CopyText(row.Material, recipe.material);
    row.Vertices = n;
    row.Faces = o.NumFaces;
    row.UVMap = recipe.uvMap;
    row.Wrap = recipe.wrap;
    row.Add = recipe.add;
}

struct MaterialRecipe {
    std::string name;
    std::string file;
    int alphaMap = 0;
    Vec3 ambient = {0, 0, 0}, diffuse = {0, 0, 0}, specular = {0, 0, 0};
    float shininess = 0.0f, transparency = 0.0f;
    std::int16_t shading = 0;
};

inline void SetMaterial(MaterialRecord& r, const MaterialRecipe& recipe) {
    r.ClearContents();
    CopyText(r.MatName, recipe.name);
    CopyText(r.MatFile, recipe.file);
    r.MatAlphaMap = recipe.alphaMap;
    // Pairs each colour with its array of three floats: a diffuse of {1, 0.5, 0} puts 0.5 in
    // MatDiffuse[1].
    const Vec3* colours[3] = {&recipe.ambient, &recipe.diffuse, &recipe.specular};
    float* targets[3] = {r.MatAmbient, r.MatDiffuse, r.MatSpecular};
    for (int k = 0; k < 3; ++k) {
        targets[k][0] = colours[k]->x;
        targets[k][1] = colours[k]->y;
        targets[k][2] = colours[k]->z;
    }
    r.MatShininess = recipe.shininess;
    r.MatTransparency = recipe.transparency;
    r.MatShading = recipe.shading;
}

inline void AddMaterial(SceneStore& store, const MaterialRecipe& recipe) {
    SetMaterial(store.Materials[store.MaterialCount++], recipe);
}

// The eight corners of the unit cube and its twelve triangles.
inline std::vector<Vec3> CubeVertices() {
    // Corner k + 4 lies directly above corner k, for k from 0 to 3.
    return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
}
// Two triangles per side, all wound alike: by the right-hand rule their normals point into the
// cube, as 0, 1, 2 on the z = 0 side gives +z.
inline std::vector<Face> CubeFaces() {
    return {{0, 1, 2, 7}, {0, 2, 3, 7}, {4, 6, 5, 7}, {4, 7, 6, 7}, {0, 5, 1, 7}, {0, 4, 5, 7},
            {1, 6, 2, 7}, {1, 5, 6, 7}, {2, 7, 3, 7}, {2, 6, 7, 7}, {3, 4, 0, 7}, {3, 7, 4, 7}};
}

}  // namespace trivert::testing
