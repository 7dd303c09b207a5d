// The C include file of every real scene compiles as C99 without a warning, and a program
// that includes it finds the meshes in Mesh[] after calling CreateMeshesArray(), with the
// material indices that the binary file of the same scene gives; so too in vertex cache order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/WritersInternal.h"
#include "save/Save.h"
#include "support/Build3ds.h"
#include "support/FileHelpers.h"
#include "support/LoadHelpers.h"
#include "support/Manifest.h"
#include "support/Process.h"
#include "support/ZebReader.h"

namespace trivert {
namespace {

namespace fs = std::filesystem;

// Prints the counts, then for every element of Mesh[] its fields and a few values: the last
// vertex, the first normal, the first texture coordinate, the last face and the terminator
// row after the vertices; then what PrintConstants (written for each scene) prints.
const char* const PROGRAM = R"(#include <stdio.h>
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
// arrays, and whether that constant selects the element holding those arrays; then for
// every material constant its value and the texture file and alpha flag of the MatInfo
// element it selects.
std::string ConstantsFunction(const std::string& header) {
    const std::string assignment = "].Vertex    = (float *)Vertex_";
    std::string body = "static void PrintConstants(void) {\n";
    for (std::size_t at = header.find(assignment); at != std::string::npos; at = header.find(assignment, at + 1)) {
        const std::size_t begin = at + assignment.size();
        const std::string name = header.substr(begin, header.find(';', begin) - begin);
        std::string constant = name;
        for (char& ch : constant) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        body += "    printf(\"constant %d %d\\n\", " + constant + ", Mesh[" + constant +
                "].Vertex == (float *)Vertex_" + name + ");\n";
    }
    const std::string define = "\r\n#define M_";
    for (std::size_t at = header.find(define, header.find("MATERIALS")); at != std::string::npos;
         at = header.find(define, at + 1)) {
        const std::size_t begin = at + 10;
        const std::string constant = header.substr(begin, header.find(' ', begin) - begin);
        if (constant == "M_NULL") continue;
        body += "    printf(\"material %d %s %d\\n\", " + constant + ", MatInfo[" + constant + "].MatFile, MatInfo[" +
                constant + "].MatAlphaMap);\n";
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

// What the binary file of the same scene says of the materials: for each material its
// texture file and alpha flag (chunk 11), and for each exported object, in index order,
// its material index (chunk 16).
struct ZebMaterials {
    std::vector<std::string> table;
    std::vector<int> objects;
};

ZebMaterials ReadZebMaterials(const std::string& bytes) {
    const testing::ZebFile zeb = testing::ReadZeb(bytes);
    EXPECT_EQ(zeb.error, "");
    ZebMaterials found;
    for (const testing::ZebChunk& chunk : zeb.chunks) {
        if (chunk.id == 11) {
            const std::string file = chunk.String(0);
            found.table.push_back(file + " " + std::to_string(chunk.Int(4 + file.size())));
        }
        if (chunk.id == 16) found.objects.push_back(chunk.Int(0));
    }
    return found;
}

// What the program must print for the store as it was written. Mesh[].Material is the
// material index of the binary file, or M_NULL (0) where the table lacks the material.
std::string ExpectedOutput(const SceneStore& store, const ZebMaterials& zeb) {
    const int materials = static_cast<int>(zeb.table.size());
    std::string out = F("%d %d end\n", store.ObjectCount, materials);
    std::size_t exported = 0;
    for (int i = 0; i < store.ObjectCount; ++i) {
        const MeshObject& o = store.Objects[i];
        if (store.Rows[i].Add == 0) {
            out += F("%d -\n", i);
            continue;
        }
        const int index = exported < zeb.objects.size() ? zeb.objects[exported++] : -1;
        const int material = index < materials ? index : 0;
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
    for (int m = 0; m < materials; ++m) out += "material " + std::to_string(m) + " " + zeb.table[m] + "\n";
    return out;
}

struct SceneCase {
    std::string file;
    bool firstLeftOut;      // else every object is exported
    bool optimize = false;  // faces and vertices in vertex cache order
};

void PrintTo(const SceneCase& c, std::ostream* os) {
    *os << c.file << (c.firstLeftOut ? ", first left out" : ", all exported") << (c.optimize ? ", optimized" : "");
}

class CompileFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("trivert_compile_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Saves the include file of `store` with every switch on (but the first object's Add
    // where `firstLeftOut`), compiles it with a program that prints what it holds, and
    // compares that with the store and with the binary file of the same scene.
    void ExpectCompilesAndAgrees(SceneStore& store, bool firstLeftOut, bool optimize = false) {
        store.OptimizeOrder = optimize ? 1 : 0;
        // Texture coordinates and seam splitting on everywhere; where the first object is
        // left out, the indices of the others are not renumbered.
        for (int i = 0; i < store.ObjectCount; ++i) {
            store.Rows[i].UVMap = 1;
            store.Rows[i].Wrap = 1;
            store.Rows[i].Add = 1;
        }
        if (firstLeftOut && store.ObjectCount > 1) store.Rows[0].Add = 0;

        const IoResult saved = SaveIncludeFile(store, (dir / "scene.h").string());
        ASSERT_TRUE(saved.Ok()) << saved.Message();
        const std::string header = testing::ReadAll(dir / "scene.h");
        std::ofstream(dir / "main.c") << PROGRAM << ConstantsFunction(header);

        // Only the warnings that the format's layout gives are allowed: MatInfo gives no
        // braces of its own to each material, and its closing NULL sets the name alone.
        const testing::ProcessResult compiled = testing::RunProcess(
            {TRIVERT_C_COMPILER, "-std=c99", "-Wall", "-Wextra", "-Werror", "-Wno-missing-braces",
             "-Wno-missing-field-initializers", "-o", (dir / "program").string(), (dir / "main.c").string()},
            dir.string());
        ASSERT_EQ(compiled.status, 0) << compiled.err;
        EXPECT_EQ(compiled.err, "") << "the compiler warned";

        // The binary file of the store as written (a save would split the seams once more).
        StringSink binary;
        ASSERT_TRUE(RenderBinaryFile(store, binary));
        const ZebMaterials zeb = ReadZebMaterials(binary.text);
        const testing::ProcessResult run = testing::RunProcess({(dir / "program").string()});
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.out, ExpectedOutput(store, zeb));
    }

    fs::path dir;
};

class CompileInclude : public CompileFixture, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(CompileInclude, CompilesAndAgreesWithTheBinaryFile) {
    // A cross build's tests run on the target, where the build machine's compiler does not.
    if (std::string_view(TRIVERT_C_COMPILER).empty()) GTEST_SKIP() << "no C compiler for the machine the tests run on";
    auto store = std::make_unique<SceneStore>();
    ASSERT_TRUE(testing::LoadPath(*store, testing::TestDataPath(GetParam().file)).errors.empty());
    ExpectCompilesAndAgrees(*store, GetParam().firstLeftOut, GetParam().optimize);
}

// Every real file with every switch on, and so in vertex cache order; some of them also with
// their first object left out.
std::vector<SceneCase> RealScenes() {
    std::vector<SceneCase> cases;
    for (const std::string& file : testing::LoadableScenes()) cases.push_back({file, false});
    for (const std::string& file : testing::LoadableScenes()) cases.push_back({file, false, true});
    for (const char* file : {"assimp/test1.3ds", "assimp/cubes_with_alpha.3DS", "assimp/fels.3ds",
                             "assimp/testFormatDetection", "celestia/bacchus.3ds", "celestia/gemini.3ds",
                             "celestia/marsglobalsurvr.3ds", "online3dviewer/cube_hierarchy.3ds"}) {
        cases.push_back({file, true});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(RealScenes, CompileInclude, ::testing::ValuesIn(RealScenes()),
                         [](const ::testing::TestParamInfo<SceneCase>& info) {
    std::string name = fs::path(info.param.file).stem().string();
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    name += info.param.firstLeftOut ? "_first_left_out" : "_every_switch";
    if (info.param.optimize) name += "_optimized";
    return name + "_" + std::to_string(info.index);
});

// Names a real scene may hold that C does not take as they are: materials named alike, named
// NULL or with characters such as ':' and '@'; objects named like the file's own constants or
// like a material constant, or naming a material that the table lacks.
build3ds::Bytes AwkwardNames() {
    using namespace build3ds;
    const std::vector<V3> triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const auto mesh = [&](const char* name, const char* material) {
        return Mesh(name, {PointArray(triangle), FaceArray({{0, 1, 2, 7}}, {MatGroup(material, {0})})});
    };
    std::vector<Chunk> chunks;
    for (const char* name : {"Wood", "NULL", "Wood", "a:b", "x@y", "k^`", "TRUE"}) {
        chunks.push_back(MatEntry({MatName(name), TexMap({MapName(std::string(name) + ".png")})}));
    }
    for (const auto& [name, material] : std::vector<std::pair<const char*, const char*>>{{"Null", "a:b"},
                                                                                         {"num_meshes", "Wood"},
                                                                                         {"m_wood", "NULL"},
                                                                                         {"M_TRUE", "Iron"},
                                                                                         {"true", "x@y"},
                                                                                         {"Null", "k^`"}}) {
        chunks.push_back(mesh(name, material));
    }
    chunks.push_back(Mesh("plain", {PointArray(triangle), FaceArray({{0, 1, 2, 7}})}));
    return File({Version(), Mdata(std::move(chunks))});
}

TEST_F(CompileFixture, AwkwardNamesCompileAndAgree) {
    if (std::string_view(TRIVERT_C_COMPILER).empty()) GTEST_SKIP() << "no C compiler for the machine the tests run on";
    auto store = testing::LoadedStore(AwkwardNames());
    ASSERT_EQ(store->ObjectCount, 7);
    ASSERT_EQ(store->MaterialCount, 7);
    ExpectCompilesAndAgrees(*store, false);
}

}  // namespace
}  // namespace trivert
