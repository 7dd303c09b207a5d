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

// Small blocks come from the heap, large ones are mapped on their own; both must read as
// zero, be aligned for the vector code and go back where they came from.
TEST(SceneStore, ZeroedArraysOfEverySizeAndOverflow) {
    for (const std::size_t count : {std::size_t{1}, std::size_t{1000}, std::size_t{21845}, std::size_t{66035}}) {
        SCOPED_TRACE(count);
        auto a = AllocateZeroed<Vec3>(count);
        ASSERT_TRUE(a);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.get()) % 16, 0u);
        const auto* bytes = reinterpret_cast<const unsigned char*>(a.get());
        // The entries and the 16-byte tail after them, which vector loads of the last entry read.
        std::size_t nonzero = 0;
        for (std::size_t i = 0; i < count * sizeof(Vec3) + 16; ++i) nonzero += bytes[i] != 0;
        EXPECT_EQ(nonzero, 0u);
        std::memset(a.get(), 0xFF, count * sizeof(Vec3));
    }
    EXPECT_EQ(AllocateZeroedBytes(SIZE_MAX / 8, 16), nullptr);
    EXPECT_EQ(AllocateZeroedBytes(SIZE_MAX, 1), nullptr);
    ReleaseZeroedBytes(nullptr);
}

}  // namespace
}  // namespace trivert
