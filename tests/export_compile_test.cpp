// The C include file of real scenes compiles as C, and a program that includes it finds the
// meshes in Mesh[] after calling CreateMeshesArray().
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "save/Save.h"
#include "support/LoadHelpers.h"
#include "support/Process.h"

namespace trivert {
namespace {

namespace fs = std::filesystem;

// Prints the counts, then for every element of Mesh[] its fields and a few values: the last
// vertex, the first normal, the first texture coordinate, the last face and the terminator
// row after the vertices; then what PrintConstants (written for each scene) prints.
const char* const kProgram = R"(#include <stdio.h>
#define TRUE 1
#define FALSE 0
#undef NULL
#define NULL ((void *)0)
#include "scene.h"

static void PrintConstants(void);

int main(void) {
    int i;
    CreateMeshesArray();
    printf("%d %d %s\n", NUM_MESHES, NumMaterials, MatInfo[NumMaterials].MatName == NULL ? "end" : "?");
    for (i = 0; i < NUM_MESHES; ++i) {
        const int nv = Mesh[i].NumVertex, nf = Mesh[i].NumFaces;
        if (Mesh[i].Vertex == NULL) {
            printf("%d -\n", i);
            continue;
        }
        printf("%d %d %d %d %d", i, nv, nf, Mesh[i].TexMap, Mesh[i].Material);
        printf(" c %f %f %f", Mesh[i].Center[0], Mesh[i].Center[1], Mesh[i].Center[2]);
        if (nv > 0) {
            printf(" v %f %f %f", Mesh[i].Vertex[3 * nv - 3], Mesh[i].Vertex[3 * nv - 2], Mesh[i].Vertex[3 * nv - 1]);
            printf(" n %f %f %f", Mesh[i].Normals[0], Mesh[i].Normals[1], Mesh[i].Normals[2]);
            if (Mesh[i].TexMap) printf(" t %f %f", Mesh[i].UV[0], Mesh[i].UV[1]);
        }
        if (nf > 0) printf(" f %d %d %d", Mesh[i].Faces[3 * nf - 3], Mesh[i].Faces[3 * nf - 2], Mesh[i].Faces[3 * nf - 1]);
        printf(" z %f %f %f\n", Mesh[i].Vertex[3 * nv], Mesh[i].Vertex[3 * nv + 1], Mesh[i].Vertex[3 * nv + 2]);
    }
    PrintConstants();
    return 0;
}
)";

// For every object that CreateMeshesArray fills, the value of the constant named after its
// arrays, and whether that constant selects the element holding those arrays.
std::string ConstantsFunction(const std::string& header) {
    const std::string assignment = "].Vertex    = (float *)Vertex_";
    std::string body = "static void PrintConstants(void) {\n";
    for (std::size_t at = header.find(assignment); at != std::string::npos; at = header.find(assignment, at + 1)) {
        const std::size_t begin = at + assignment.size();
        const std::string name = header.substr(begin, header.find(';', begin) - begin);
        std::string constant = name;
        for (char& ch : constant) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        body += "    printf(\"constant %d %d\\n\", " + constant + ", Mesh[" + constant + "].Vertex == (float *)Vertex_" +
                name + ");\n";
    }
    return body + "}\n";
}

std::string F(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string F(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// What the program must print for the store as it was written.
std::string ExpectedOutput(const SceneStore& store) {
    std::string out = F("%d %d end\n", store.ObjectCount, store.MaterialCount);
    for (int i = 0; i < store.ObjectCount; ++i) {
        const MeshObject& o = store.Objects[i];
        if (store.Rows[i].Add == 0) {
            out += F("%d -\n", i);
            continue;
        }
        // The value of M_<name> where it is used: of two materials named alike, the later
        // definition holds.
        int material = 0;
        for (int m = 0; m < store.MaterialCount; ++m) {
            if (TextView(store.Materials[m].MatName) == TextView(o.MaterialName)) material = m;
        }
        const int nv = o.NumVertex, nf = o.NumFaces;
        out += F("%d %d %d %d %d", i, nv, nf, store.Rows[i].UVMap, material);
        out += F(" c %f %f %f", o.Center.x, o.Center.z, o.Center.y);
        if (nv > 0) {
            const Vec3& v = o.Vertex[nv - 1];
            out += F(" v %f %f %f", v.x, v.z, v.y);
            out += F(" n %f %f %f", o.Normals[0].x, o.Normals[0].z, o.Normals[0].y);
            if (store.Rows[i].UVMap) out += F(" t %f %f", o.UV[0].u, o.UV[0].v);
        }
        if (nf > 0) {
            const Face& f = o.Faces[nf - 1];
            out += F(" f %d %d %d", f.c, f.b, f.a);
        }
        out += " z 0.000000 0.000000 0.000000\n";
    }
    for (int i = 0; i < store.ObjectCount; ++i) {
        if (store.Rows[i].Add != 0) out += F("constant %d 1\n", i);
    }
    return out;
}

struct SceneCase {
    const char* file;
    bool firstLeftOut;  // else every object is exported
    // Material constants defined twice because the file names two materials alike.
    std::vector<std::string> repeatedMaterialConstants = {};
};

// Lines of the compiler's output that report a warning or an error.
std::vector<std::string> DiagnosticLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.find("warning:") != std::string::npos || line.find("error:") != std::string::npos) lines.push_back(line);
    }
    return lines;
}

// Every diagnostic is the redefinition of one of `constants`, and each of them is reported.
void ExpectOnlyRedefinitions(const std::string& output, const std::vector<std::string>& constants) {
    std::set<std::string> reported;
    for (const std::string& line : DiagnosticLines(output)) {
        bool known = false;
        for (const std::string& constant : constants) {
            if (line.find("warning:") != std::string::npos && line.find("redefined") != std::string::npos &&
                line.find(constant) != std::string::npos) {
                known = true;
                reported.insert(constant);
            }
        }
        EXPECT_TRUE(known) << "unexpected diagnostic: " << line;
    }
    EXPECT_EQ(reported, std::set<std::string>(constants.begin(), constants.end()));
}

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.file << (c.firstLeftOut ? ", first left out" : ", all exported"); }

class CompileInclude : public ::testing::TestWithParam<SceneCase> {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("trivert_compile_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_P(CompileInclude, CompilesAndFillsMeshArray) {
    // A cross build's tests run on the target, where the build machine's compiler does not.
    if (std::string_view(TRIVERT_C_COMPILER).empty()) GTEST_SKIP() << "no C compiler for the machine the tests run on";
    auto store = std::make_unique<SceneStore>();
    ASSERT_TRUE(testing::LoadPath(*store, testing::TestDataPath(GetParam().file)).errors.empty());
    // Texture coordinates and seam splitting on everywhere; where the first object is left
    // out, the indices of the others are not renumbered.
    for (int i = 0; i < store->ObjectCount; ++i) {
        store->Rows[i].UVMap = 1;
        store->Rows[i].Wrap = 1;
        store->Rows[i].Add = 1;
    }
    if (GetParam().firstLeftOut && store->ObjectCount > 1) store->Rows[0].Add = 0;

    const IoResult saved = SaveIncludeFile(*store, (dir / "scene.h").string());
    ASSERT_TRUE(saved.Ok()) << saved.Message();
    std::ifstream headerFile(dir / "scene.h", std::ios::binary);
    const std::string header((std::istreambuf_iterator<char>(headerFile)), std::istreambuf_iterator<char>());
    std::ofstream(dir / "main.c") << kProgram << ConstantsFunction(header);

    // The material table gives no braces of its own to each material, by design of the format.
    const testing::ProcessResult compiled =
        testing::RunProcess({TRIVERT_C_COMPILER, "-std=c99", "-Wall", "-Wextra", "-Wno-missing-braces", "-o",
                             (dir / "program").string(), (dir / "main.c").string()},
                            dir.string());
    ASSERT_EQ(compiled.status, 0) << compiled.err;
    if (GetParam().repeatedMaterialConstants.empty()) {
        EXPECT_EQ(compiled.err, "") << "the compiler warned";
    } else {
        ExpectOnlyRedefinitions(compiled.err, GetParam().repeatedMaterialConstants);
    }

    const testing::ProcessResult run = testing::RunProcess({(dir / "program").string()});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.out, ExpectedOutput(*store));
}

// The celestia scenes with every switch on name several objects alike (names cut to ten
// characters); mercury7 also names two pairs of its materials alike.
INSTANTIATE_TEST_SUITE_P(RealScenes, CompileInclude,
                         ::testing::Values(SceneCase{"assimp/test1.3ds", true}, SceneCase{"assimp/cubes_with_alpha.3DS", true},
                                           SceneCase{"assimp/fels.3ds", true}, SceneCase{"assimp/testFormatDetection", true},
                                           SceneCase{"celestia/bacchus.3ds", true}, SceneCase{"celestia/gemini.3ds", true},
                                           SceneCase{"celestia/marsglobalsurvr.3ds", true},
                                           SceneCase{"online3dviewer/cube_hierarchy.3ds", true},
                                           SceneCase{"celestia/apollo.3ds", false}, SceneCase{"celestia/skylab.3ds", false},
                                           SceneCase{"celestia/mercury7.3ds", false, {"M_MERCURYCAP_ME_1", "M_MERCURYCAP_ME_2"}},
                                           SceneCase{"celestia/marsodyssey.3ds", false}),
                         [](const ::testing::TestParamInfo<SceneCase>& info) {
                             std::string name = fs::path(info.param.file).stem().string();
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             if (!info.param.firstLeftOut) name += "_every_switch";
                             return name + "_" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace trivert
