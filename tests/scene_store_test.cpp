/*
 * Checks what a newly made store holds, then the length limit of StorePath, in two tests that
 * share no state.
 */
#include <gtest/gtest.h>

#include <memory>

#include "scene/SceneStore.h"

namespace trivert {
namespace {

TEST(SceneStore, FreshStoreHasItsInitialState) {
    auto store = std::make_unique<SceneStore>();
    EXPECT_EQ(store->ObjectCount, 0);
    EXPECT_EQ(store->MaterialCount, 0);
    EXPECT_EQ(store->FileLoaded, 0);
    EXPECT_STREQ(store->LoadedFileName, "No Loaded File");
    for (const MeshObject& o : store->Objects) {
        EXPECT_EQ(o.Vertex, nullptr);
        EXPECT_EQ(o.NumVertex, 0);
    }
}

TEST(SceneStore, StorePathRefusesPathsThatDoNotFit) {
    char field[PATH_SIZE] = "old";
    EXPECT_TRUE(StorePath(field, std::string(199, 'a')));
    EXPECT_EQ(TextLength(field), 199u);
    // 199 characters are still accepted and 200 are refused; the check after this one expects the
    // earlier text to survive the refusal.
    EXPECT_FALSE(StorePath(field, std::string(200, 'b')));
    EXPECT_EQ(field[0], 'a');
}

}  // namespace
}  // namespace trivert
