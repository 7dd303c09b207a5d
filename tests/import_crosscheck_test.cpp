// Cross-check on the real scenes: each .3ds file of the shared test data is written as OBJ and
// as binary glTF by an independent tool (assimp's command-line program, at test time), and
// read back here. The scene must come back as the .3ds file gives it: the same objects in the
// same order with the same face counts, and every face with the same corner positions (the
// tool writes Y-up files, which the readers turn back), within float rounding.
//
// Where a 3D Studio file holds what the other formats spell otherwise, the table says how the
// two compare: a mesh with several materials becomes one object per material, the keyframer's
// instances of a mesh become objects of their own, and an object that the keyframer's first
// frame moves comes back moved (the tool places it there; the .3ds loader reads the mesh as
// stored), face for face of the same shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "load/LoadScene.h"
#include "import3ds/Load3ds.h"
#include "os/Path.h"
#include "os/ProcessId.h"
#include "support/Assimp.h"
#include "support/LoadHelpers.h"
#include "support/Process.h"

namespace trivert {
namespace {

namespace fs = std::filesystem;

enum class Match {
    Same,         // object for object
    PerMaterial,  // the .3ds file's one object comes back as one object per material
    Instances,    // the keyframer draws the mesh `instances` times
    Moved,        // object for object, moved by the keyframer's first frame
};

struct CrossCase {
    const char* file;
    Match match;
    int instances;
};

const CrossCase CASES[] = {
    {"assimp/CameraRollAnim.3ds", Match::Same, 1},
    {"assimp/CameraRollAnimWithChildObject.3ds", Match::Moved, 1},
    {"assimp/RotatingCube.3DS", Match::Moved, 1},
    {"assimp/TargetCameraAnim.3ds", Match::Same, 1},
    {"assimp/cube_with_diffuse_texture.3DS", Match::Same, 1},
    {"assimp/cube_with_specular_texture.3DS", Match::Same, 1},
    {"assimp/cubes_with_alpha.3DS", Match::Same, 1},
    {"assimp/fels.3ds", Match::Same, 1},
    {"assimp/test1.3ds", Match::Same, 1},
    {"assimp/testFormatDetection", Match::PerMaterial, 1},
    {"celestia/apollo.3ds", Match::Same, 1},
    {"celestia/bacchus.3ds", Match::Same, 1},
    {"celestia/gemini.3ds", Match::Same, 1},
    {"celestia/marsglobalsurvr.3ds", Match::Same, 1},
    {"celestia/marsodyssey.3ds", Match::Same, 1},
    {"celestia/mercury7.3ds", Match::Same, 1},
    {"celestia/skylab.3ds", Match::Same, 1},
    {"celestia/toutatis.3ds", Match::Same, 1},
    {"online3dviewer/cube_four_instances.3ds", Match::Instances, 4},
    {"online3dviewer/cube_hierarchy.3ds", Match::Instances, 8},
    {"online3dviewer/cube_with_materials.3ds", Match::PerMaterial, 1},
};

using Triangle = std::array<Vec3, 3>;

// The faces of objects [first, last) of a store, as corner positions.
std::vector<Triangle> Triangles(const SceneStore& store, int first, int last) {
    std::vector<Triangle> out;
    for (int i = first; i < last; ++i) {
        const MeshObject& o = store.Objects[i];
        for (int f = 0; f < o.NumFaces; ++f) {
            const Face& face = o.Faces[f];
            out.push_back({o.Vertex[face.a], o.Vertex[face.b], o.Vertex[face.c]});
        }
    }
    return out;
}

// Equal within float rounding, taken from the size of the scene: the tool writes nine
// significant digits and passes the points through its node transforms.
bool Near(const Vec3& a, const Vec3& b, double scale) {
    const double tolerance = 1e-5 * scale;
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance && std::abs(a.z - b.z) <= tolerance;
}

double SceneScale(const SceneStore& store) {
    double scale = 1.0;
    for (const Triangle& t : Triangles(store, 0, store.ObjectCount))
        for (const Vec3& v : t)
            scale = std::max({scale, std::abs(double(v.x)), std::abs(double(v.y)), std::abs(double(v.z))});
    return scale;
}

// Face by face in order; corners may start at another corner of the same turn.
std::string CompareInOrder(const std::vector<Triangle>& expected, const std::vector<Triangle>& got, double scale) {
    if (expected.size() != got.size())
        return std::to_string(got.size()) + " faces instead of " + std::to_string(expected.size());
    for (std::size_t f = 0; f < expected.size(); ++f) {
        bool same = false;
        for (int r = 0; r < 3 && !same; ++r)
            same = Near(expected[f][0], got[f][r], scale) && Near(expected[f][1], got[f][(r + 1) % 3], scale) &&
                   Near(expected[f][2], got[f][(r + 2) % 3], scale);
        if (!same) return "face " + std::to_string(f) + " has other corners";
    }
    return {};
}

// The same faces in any order (the tool groups a mesh's faces by material).
std::string CompareAsSets(std::vector<Triangle> expected, std::vector<Triangle> got, double scale) {
    const auto key = [](const Triangle& t) {
        return std::array<float, 3>{t[0].x + t[1].x + t[2].x, t[0].y + t[1].y + t[2].y, t[0].z + t[1].z + t[2].z};
    };
    const auto byCentre = [&key](const Triangle& a, const Triangle& b) { return key(a) < key(b); };
    std::sort(expected.begin(), expected.end(), byCentre);
    std::sort(got.begin(), got.end(), byCentre);
    if (expected.size() != got.size())
        return std::to_string(got.size()) + " faces instead of " + std::to_string(expected.size());
    std::vector<bool> used(got.size(), false);
    for (const Triangle& t : expected) {
        // Candidates lie near in the sorted order; look both ways from where t would stand.
        const auto at = std::lower_bound(got.begin(), got.end(), t, byCentre) - got.begin();
        bool found = false;
        for (std::ptrdiff_t d = 0; d < 64 && !found; ++d) {
            for (std::ptrdiff_t k : {at + d, at - d - 1}) {
                if (k < 0 || k >= static_cast<std::ptrdiff_t>(got.size()) || used[static_cast<std::size_t>(k)])
                    continue;
                if (CompareInOrder({t}, {got[static_cast<std::size_t>(k)]}, scale).empty()) {
                    used[static_cast<std::size_t>(k)] = found = true;
                    break;
                }
            }
        }
        if (!found) return "a face of the .3ds file is missing";
    }
    return {};
}

double Distance(const Vec3& a, const Vec3& b) {
    return std::sqrt(double(a.x - b.x) * (a.x - b.x) + double(a.y - b.y) * (a.y - b.y) +
                     double(a.z - b.z) * (a.z - b.z));
}

// Face by face in order, each of the same shape: its sides equally long, wherever it lies.
std::string CompareShapes(const std::vector<Triangle>& expected, const std::vector<Triangle>& got, double scale) {
    if (expected.size() != got.size())
        return std::to_string(got.size()) + " faces instead of " + std::to_string(expected.size());
    for (std::size_t f = 0; f < expected.size(); ++f) {
        bool same = false;
        for (int r = 0; r < 3 && !same; ++r) {
            same = true;
            for (int k = 0; k < 3; ++k) {
                const double e = Distance(expected[f][k], expected[f][(k + 1) % 3]);
                const double g = Distance(got[f][(k + r) % 3], got[f][(k + r + 1) % 3]);
                same = same && std::abs(e - g) <= 1e-5 * scale;
            }
        }
        if (!same) return "face " + std::to_string(f) + " has another shape";
    }
    return {};
}

std::string CrossCheck(const CrossCase& c, const SceneStore& direct, const SceneStore& back) {
    const double scale = SceneScale(direct);
    if (c.match == Match::Instances) {
        if (back.TotalFaces != direct.TotalFaces * c.instances)
            return std::to_string(back.TotalFaces) + " faces for " + std::to_string(c.instances) + " instances";
        return {};
    }
    if (c.match == Match::PerMaterial) {
        if (direct.ObjectCount != 1 || back.ObjectCount < 2) return "expected one object split by material";
        return CompareAsSets(Triangles(direct, 0, 1), Triangles(back, 0, back.ObjectCount), scale);
    }
    if (back.ObjectCount != direct.ObjectCount)
        return std::to_string(back.ObjectCount) + " objects instead of " + std::to_string(direct.ObjectCount);
    for (int i = 0; i < direct.ObjectCount; ++i) {
        if (back.Objects[i].NumFaces != direct.Objects[i].NumFaces)
            return "object " + std::to_string(i) + ": face count";
        const auto compare = c.match == Match::Moved ? CompareShapes : CompareInOrder;
        const std::string faces = compare(Triangles(direct, i, i + 1), Triangles(back, i, i + 1), scale);
        if (!faces.empty()) return "object " + std::to_string(i) + ": " + faces;
    }
    return {};
}

class CrossCheckWithAssimp : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("trivert_crosscheck_" + std::to_string(os::ProcessId()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(CrossCheckWithAssimp, RealScenesComeBackFromObjAndGltf) {
    const std::string assimp = testing::AssimpProgram();
    ASSERT_FALSE(assimp.empty()) << "assimp (Debian's assimp-utils) is needed: scripts/install-deps.sh installs it";
    for (const CrossCase& c : CASES) {
        const std::string source = testing::TestDataPath(c.file);
        auto direct = std::make_unique<SceneStore>();
        ASSERT_TRUE(Load3dsFile(*direct, source).Ok()) << c.file;
        for (const char* extension : {".obj", ".glb"}) {
            const std::string exported = (dir / (fs::path(c.file).filename().string() + extension)).string();
            const testing::ProcessResult run = testing::RunProcess({assimp, "export", source, exported});
            ASSERT_EQ(run.status, 0) << c.file << extension << ": " << run.out << run.err;
            auto back = std::make_unique<SceneStore>();
            const IoResult result = LoadSceneFile(*back, exported);
            ASSERT_TRUE(result.Ok()) << c.file << extension << ": " << result.Message() << " " << result.Detail();
            EXPECT_EQ(CrossCheck(c, *direct, *back), "") << c.file << extension;
        }
    }
}

}  // namespace
}  // namespace trivert
