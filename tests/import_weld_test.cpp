// The vertex weld the OBJ mesh builder and the store step share: each (source vertex,
// texture coordinate) pair gets one mesh vertex, numbered in order of first use, and a new
// mesh starts the numbering afresh.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "import/VertexWeld.h"

namespace trivert {
namespace {

constexpr int NO_KEY = VertexWeld::NO_TEXCOORD;

TEST(VertexWeld, PairsNumberedInOrderOfFirstUseAndPerMesh) {
    struct Step {
        bool nextMesh;
        std::uint32_t v;
        int vt;
        std::uint32_t vertex;
        bool fresh;
    } steps[] = {
        {true, 4, 0, 0, true},        {false, 2, NO_KEY, 1, true},
        {false, 4, 0, 0, false},      // the same pair again
        {false, 4, 1, 2, true},       // the same position with another texture coordinate
        {false, 4, NO_KEY, 3, true},  // and with none, which is a coordinate of its own
        {false, 4, 1, 2, false},      // a second coordinate is found again
        {false, 4, NO_KEY, 3, false}, {false, 0, 7, 4, true},
        {true, 4, 1, 0, true},  // a new mesh: the pairs of the last one are new again
        {false, 2, NO_KEY, 1, true},  {false, 4, 0, 2, true},
        {false, 4, 1, 0, false},
    };
    VertexWeld weld(5);
    std::uint32_t next = 0;
    int n = 0;
    for (const Step& s : steps) {
        const std::string at = "step " + std::to_string(n++);
        if (s.nextMesh) {
            weld.NextMesh();
            next = 0;
        }
        EXPECT_EQ(weld.Holds(s.v, s.vt), !s.fresh) << at;
        bool fresh = false;
        EXPECT_EQ(weld.Find(s.v, s.vt, next, fresh), s.vertex) << at;
        EXPECT_EQ(fresh, s.fresh) << at;
        EXPECT_TRUE(weld.Holds(s.v, s.vt)) << at;
        if (fresh) ++next;
    }
}

}  // namespace
}  // namespace trivert
