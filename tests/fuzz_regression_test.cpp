// Every file of the regression corpus (tests/corpus/: inputs the fuzzer found and small
// hand-made damaged files) goes through the whole conversion that the fuzz target runs:
// load from memory and from the file, seam splitting with every switch set, both writers
// twice, and a second load over the saved scene, with the store's invariants checked after
// every step. Under the sanitizer build this also proves that no array is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/ConvertAll.h"

namespace {

namespace fs = std::filesystem;
using trivert::fuzzing::ConversionResult;
using trivert::fuzzing::Convert;

const fs::path CORPUS = TRIVERT_FUZZ_CORPUS_DIR;

std::vector<std::string> CorpusFiles() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(CORPUS)) {
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ConversionResult ConvertCorpusFile(const std::string& name) {
    const fs::path path = CORPUS / name;
    return Convert(ReadAll(path), path.string());
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

class CorpusFile : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusFile, ConvertsWithoutFault) {
    const ConversionResult result = ConvertCorpusFile(GetParam());
    EXPECT_EQ(result.problem, "");
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusFile, ::testing::ValuesIn(CorpusFiles()), TestName);

TEST(FuzzCorpus, IsNotEmpty) {
    EXPECT_FALSE(CorpusFiles().empty()) << "no regression files in " << CORPUS;
}

// The hand-made files must keep reaching the paths they were made for: a file that no
// longer loads what it asks for tests nothing.
struct Expected {
    const char* file;
    const char* error;  // "" for a complete load
    int objects;
    int materials;
    int vertices;
    int faces;
    int savedVertices;  // object 0 after four saves; -1: not checked
};

const Expected EXPECTED[] = {
    {"box-wrapped.3ds", "", 1, 1, 8, 12, -1},
    {"zero-length-mdata.3ds", "3DS MDATA not found", 0, 0, 0, 0, -1},
    {"wrapping-length.3ds", "3DS MDATA not found", 0, 0, 0, 0, -1},
    {"no-mdata.3ds", "3DS MDATA not found", 0, 0, 0, 0, -1},
    {"magic-only.3ds", "3DS MDATA not found", 0, 0, 0, 0, -1},
    {"truncated-header.3ds", "3DS MDATA not found", 0, 0, 0, 0, -1},
    // A length of 0 ends the mesh walk before the face list.
    {"zero-length-in-mesh.3ds", "", 1, 0, 8, 0, 8},
    {"zero-length-in-material.3ds", "", 0, 1, 0, 0, -1},
    {"length-six-everywhere.3ds", "", 1, 1, 0, 0, 0},
    // Mesh, vertex list and material run far past the file: each is read, nothing after.
    {"huge-lengths.3ds", "", 1, 1, 8, 0, 8},
    // Counts promising the largest object from a few bytes: loaded as zeros.
    {"huge-counts.3ds", "", 1, 0, 65535, 65535, 65535},
    {"truncated-after-count.3ds", "", 1, 0, 8, 0, 8},
    // 60000 pairs into room for 503: NumVertex 503 and no reserve left for splitting.
    {"texverts-beyond-capacity.3ds", "", 1, 0, 503, 1, 503},
    // TEX_VERTS before POINT_ARRAY is ignored; the second POINT_ARRAY and FACE_ARRAY win.
    {"texverts-first-two-point-arrays.3ds", "", 1, 0, 8, 2, -1},
    // Faces with corners beyond the vertex list: the valid seam face gets two duplicates
    // in the first save; the face (0, 1, 3) becomes valid then and is split by the next.
    {"faces-out-of-range.3ds", "", 1, 0, 3, 4, 6},
    {"non-finite-uv.3ds", "", 1, 0, 4, 4, -1},
    // 460 seam faces needing two duplicates each: the 500 spare entries fill up, no more.
    {"seam-reserve-exhausted.3ds", "", 1, 0, 1380, 460, 1880},
    // Only one vertex number (65535) is left below the 16-bit limit.
    {"seam-at-vertex-limit.3ds", "", 1, 0, 65535, 3, 65536},
    // 19 characters and the odd-byte name load; 20 characters and an unterminated name do not.
    {"names.3ds", "", 2, 1, 16, 24, -1},
    {"name-runs-off-end.3ds", "", 0, 0, 0, 0, -1},
    {"many-objects.3ds", "", 100, 0, 300, 100, -1},
    {"many-materials.3ds", "", 1, 100, 3, 1, -1},
    {"many-headers.3ds", "", 0, 0, 0, 0, -1},
};

TEST(FuzzCorpus, HandMadeFilesLoadWhatTheyAskFor) {
    for (const Expected& e : EXPECTED) {
        SCOPED_TRACE(e.file);
        ASSERT_TRUE(fs::exists(CORPUS / e.file));
        const ConversionResult r = ConvertCorpusFile(e.file);
        EXPECT_EQ(r.problem, "");
        EXPECT_EQ(r.errors, e.error[0] ? std::vector<std::string>{e.error} : std::vector<std::string>{});
        EXPECT_EQ(r.objectCount, e.objects);
        EXPECT_EQ(r.materialCount, e.materials);
        EXPECT_EQ(r.totalVertices, e.vertices);
        EXPECT_EQ(r.totalFaces, e.faces);
        if (e.savedVertices >= 0) {
            ASSERT_FALSE(r.savedVertices.empty());
            EXPECT_EQ(r.savedVertices[0], e.savedVertices);
        }
    }
}

// The fuzz targets' work budget: a scene beyond it is loaded and checked but not saved;
// one within it goes all the way.
TEST(FuzzCorpus, WorkBudgetStopsLargeScenesAfterTheLoad) {
    const trivert::fuzzing::WorkBudget budget{4000};
    const ConversionResult large = Convert(ReadAll(CORPUS / "huge-counts.3ds"), {}, budget);
    EXPECT_EQ(large.problem, "");
    EXPECT_TRUE(large.overBudget);
    EXPECT_EQ(large.totalVertices, 65535);
    EXPECT_TRUE(large.digests.empty());
    const ConversionResult small = Convert(ReadAll(CORPUS / "box-wrapped.3ds"), {}, budget);
    EXPECT_EQ(small.problem, "");
    EXPECT_FALSE(small.overBudget);
    EXPECT_EQ(small.digests.size(), 4u);
}

}  // namespace
