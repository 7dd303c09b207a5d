#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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
    EXPECT_FALSE(StorePath(field, std::string(200, 'b')));
    EXPECT_EQ(field[0], 'a');
}

TEST(ArrayArena, HandsOutZeroedSeparateBlocksAndFallsBackWhenFull) {
    ArrayArena arena;
    auto a = AllocateZeroed<Vec3>(arena, 1001);
    auto b = AllocateZeroed<Face>(arena, 3);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.get()) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.get()) % 16, 0u);
    EXPECT_GE(reinterpret_cast<const char*>(b.get()), reinterpret_cast<const char*>(a.get() + 1001));
    for (int j = 0; j < 1001; ++j) EXPECT_TRUE(a[j].x == 0.0f && a[j].y == 0.0f && a[j].z == 0.0f);
    std::memset(a.get(), 0xAB, sizeof(Vec3) * 1001);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(b[j].a + b[j].b + b[j].c + b[j].flags, 0);

    // Larger than the largest scene, or overflowing: not from the arena.
    EXPECT_EQ(arena.Take(std::size_t{400} << 20, 1), nullptr);
    EXPECT_EQ(arena.Take(SIZE_MAX / 8, 16), nullptr);
    auto big = AllocateZeroed<char>(arena, std::size_t{400} << 20);
    ASSERT_TRUE(big);
    EXPECT_EQ(big[(std::size_t{400} << 20) - 1], 0);
    big.reset();

    // Blocks released one by one, then the arena; a fresh block reads as zero again.
    a.reset();
    b.reset();
    arena.Clear();
    auto c = AllocateZeroed<Vec3>(arena, 1001);
    ASSERT_TRUE(c);
    for (int j = 0; j < 1001; ++j) EXPECT_TRUE(c[j].x == 0.0f && c[j].y == 0.0f && c[j].z == 0.0f);
}

}  // namespace
}  // namespace trivert
