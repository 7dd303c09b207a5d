// Every file of the OBJ and glTF regression corpus (tests/corpus/obj/, tests/corpus/gltf/:
// inputs the fuzzers found and the small hand-made seeds of fuzz/make_import_seeds.py) is
// loaded as the fuzz targets load it, with the store's invariants checked; the hand-made
// files must keep reaching what they were made for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "importgltf/DracoDecode.h"
#include "load/LoadScene.h"
#include "support/ConvertAll.h"
#include "support/FileHelpers.h"
#include "support/SplitInput.h"

namespace trivert {
namespace {

namespace fs = std::filesystem;

const fs::path CORPUS = TRIVERT_FUZZ_CORPUS_DIR;

struct CorpusLoad {
    std::unique_ptr<SceneStore> store = std::make_unique<SceneStore>();
    IoResult result = IoResult::Success();
};

CorpusLoad LoadCorpusFile(const fs::path& path) {
    const std::string text = testing::ReadAll(path);
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    CorpusLoad load;
    const bool obj = path.parent_path().filename() == "obj";
    const fuzzing::SplitInput input = obj ? fuzzing::Split(bytes) : fuzzing::SplitGltf(bytes);
    load.result = obj ? LoadObjFromMemory(*load.store, input.model, fuzzing::SideFileOf(input))
                      : LoadGltfFromMemory(*load.store, input.model, fuzzing::SideFileOf(input));
    return load;
}

std::vector<fs::path> CorpusFiles() {
    std::vector<fs::path> files;
    for (const char* folder : {"obj", "gltf"})
        for (const auto& entry : fs::directory_iterator(CORPUS / folder))
            if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ImportCorpus, EveryFileLoadsOrFailsCleanly) {
    const std::vector<fs::path> files = CorpusFiles();
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        const CorpusLoad load = LoadCorpusFile(file);
        EXPECT_EQ(fuzzing::CheckStore(*load.store), "") << file;
        if (!load.result.Ok()) {
            EXPECT_STREQ(load.result.Message(), "Can't read this File") << file;
            EXPECT_EQ(load.store->ObjectCount, 0) << file;
        }
    }
}

TEST(ImportCorpus, HandMadeFilesReachWhatTheyWereMadeFor) {
    struct Expected {
        const char* file;
        bool ok;
        int objects;
        int materials;
        const char* detail;  // a part of Detail()
    };
    const Expected expected[] = {
        {"obj/cube-groups.obj", true, 2, 2, ""},
        {"obj/ngon-points-lines.obj", true, 1, 0, "3 points; 4 line segments; 1 face whose corners name no vertex"},
        {"obj/no-material-file.obj", true, 1, 0, "missing.mtl"},
        {"gltf/nodes-materials-image.glb", true, 4, 2, "4 points; 2 line segments"},
        {"gltf/external-buffer.gltf", true, 4, 2, "4 points"},
        {"gltf/data-uri.gltf", true, 4, 2, "4 points"},
        {"gltf/view-past-buffer.glb", false, 0, 0, "runs past the end of its buffer"},
        // Requires Draco but compresses nothing: read like any other file where the build
        // has the decoder, refused by name where it has none.
        DracoAvailable() ? Expected{"gltf/draco-required.glb", true, 4, 2, "4 points; 2 line segments"}
                         : Expected{"gltf/draco-required.glb", false, 0, 0, "KHR_draco_mesh_compression"},
    };
    for (const Expected& e : expected) {
        const CorpusLoad load = LoadCorpusFile(CORPUS / e.file);
        EXPECT_EQ(load.result.Ok(), e.ok) << e.file << ": " << load.result.Detail();
        EXPECT_EQ(load.store->ObjectCount, e.objects) << e.file;
        if (e.ok) {
            EXPECT_EQ(load.store->MaterialCount, e.materials) << e.file;
        }
        EXPECT_NE(load.result.Detail().find(e.detail), std::string::npos) << e.file << ": " << load.result.Detail();
    }
}

}  // namespace
}  // namespace trivert
