// Derived geometry: vertex normals, centres and planar texture coordinates computed once per
// load, and the splitting of an object's faces along the texture seam, which a save runs.
#pragma once

#include "scene/SceneStore.h"

namespace trivert {

// Normal of the triangle (a, b, c) of object `object`, written into `out`.
// The caller guarantees that a, b and c are below the object's NumVertex.
void ComputeFaceNormal(const SceneStore& store, int object, int a, int b, int c, Vec3& out);

void ComputeVertexNormals(SceneStore& store);
void ComputeCenters(SceneStore& store);
void GeneratePlanarUVs(SceneStore& store);

// The same passes one object at a time, for loaders that share the objects out among
// threads. Objects are independent of each other; only the group centre needs them all.

// Working memory of the normal pass, reused from object to object; one per thread.
class NormalScratch {
public:
    struct alignas(16) Sum {
        float v[4];  // x, y, z and the use count
    };
    NormalScratch();
    ~NormalScratch();
    NormalScratch(const NormalScratch&) = delete;
    NormalScratch& operator=(const NormalScratch&) = delete;
    // `count` zeroed sums, or null when they cannot be obtained.
    Sum* Sums(int count);
    // Room for BATCH face normals on their way to the sums.
    static constexpr int BATCH = 256;
    Sum* Batch() { return batch_; }

private:
    Sum batch_[BATCH];
    StoreArray<Sum> sums_;
    std::size_t capacity_ = 0;
};

void ComputeObjectNormals(MeshObject& object, NormalScratch& scratch);
// Sets the object's Center from its vertices; an object without vertices keeps its Center.
void ComputeObjectCenter(MeshObject& object);
void GenerateObjectPlanarUVs(MeshObject& object);
// The mean of the Centers of the objects that have vertices, over all objects.
void ComputeGroupCenter(SceneStore& store);

// True when the face with these corner u values crosses the texture seam: two of its u
// values lie more than 0.5 apart.
bool IsSeamFace(float ua, float ub, float uc);

// Splits the faces of one object that straddle the texture seam: their corners on the low
// side are re-pointed at duplicates of their vertices whose u is raised past it. A save
// runs it for each object whose row has UVMap and Wrap set (save/Save.h).
void SplitObjectWrapSeams(MeshObject& object);

}  // namespace trivert
