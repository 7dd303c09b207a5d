// The OBJ statement parser: numbers read as OBJ files have long been read (the number at a
// word's start, correctly rounded), corner indices as atoi reads them, and each statement's
// contribution to what the meshes are built from.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "import/FileBytes.h"
#include "importobj/MtlReader.h"
#include "importobj/ObjNumbers.h"
#include "importobj/ObjParser.h"
#include "importobj/ObjStatements.h"
#include "importobj/ObjText.h"

namespace trivert {
namespace {

constexpr float FALLBACK = 7.0f;

float Real(const std::string& word, std::size_t* used = nullptr) {
    const char* p = word.data();
    const float value = ParseObjReal(p, word.data() + word.size(), FALLBACK);
    if (used) *used = static_cast<std::size_t>(p - word.data());
    return value;
}

TEST(ObjNumbers, ReadTheNumberAtAWordsStart) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* word;
        float value;
    } cases[] = {
        {"1.5", 1.5f},
        {"-0.25", -0.25f},
        {"+2", 2.0f},
        {".5", 0.5f},
        {"5.", 5.0f},
        {"-.5", -0.5f},
        {"1e3", 1000.0f},
        {"1.5E-2", 0.015f},
        {"5.e1", 50.0f},
        {"1.5abc", 1.5f},
        {"2/3", 2.0f},
        {".", 0.0f},
        {"1e400", inf},
        {"-1e400", -inf},
        {"1e-400", 0.0f},
        // No number at the start, an 'e' without digits, an exponent past nine digits.
        {"abc", FALLBACK},
        {"-", FALLBACK},
        {"+", FALLBACK},
        {"1e", FALLBACK},
        {"1.5e+", FALLBACK},
        {"1ex", FALLBACK},
        {"nan", FALLBACK},
        {"inf", FALLBACK},
        {"-inf", FALLBACK},
        {"1e99999999999", FALLBACK},
        {"", FALLBACK},
    };
    for (const auto& c : cases) EXPECT_EQ(Real(c.word), c.value) << c.word;
    // The sign of a zero is kept.
    EXPECT_TRUE(std::signbit(Real("-0")));
    EXPECT_TRUE(std::signbit(Real("-0.000e-5")));
    EXPECT_TRUE(std::signbit(Real("-.")));
    EXPECT_FALSE(std::signbit(Real("0.0")));
}

TEST(ObjNumbers, AWordIsReadUpToItsBlankOnly) {
    std::size_t used = 0;
    EXPECT_EQ(Real("1.25 9", &used), 1.25f);
    EXPECT_EQ(used, 4u);
    EXPECT_EQ(Real("1.25x\t9", &used), 1.25f);
    EXPECT_EQ(used, 5u);  // the rest of the word is passed over
    EXPECT_EQ(Real("q 9", &used), FALLBACK);
    EXPECT_EQ(used, 1u);
}

// Decimal numbers as exporters write them, and ones with more digits than a float holds,
// near the ends of the float range: each rounded as strtof rounds it.
TEST(ObjNumbers, WellFormedNumbersRoundAsStrtof) {
    std::mt19937_64 random(20261218);
    std::uniform_int_distribution<int> digits(1, 20), exponent(-45, 38), format(0, 3);
    char text[64];
    for (int n = 0; n < 200000; ++n) {
        std::string mantissa;
        const int count = digits(random);
        for (int k = 0; k < count; ++k) mantissa += static_cast<char>('0' + random() % 10);
        switch (format(random)) {
            case 0: std::snprintf(text, sizeof text, "%s", mantissa.c_str()); break;
            case 1: std::snprintf(text, sizeof text, "-0.%s", mantissa.c_str()); break;
            case 2:
                std::snprintf(text, sizeof text, "%s.%se%d", mantissa.substr(0, 1).c_str(), mantissa.c_str(),
                              exponent(random));
                break;
            default:
                std::snprintf(text, sizeof text, "%.9g", std::bit_cast<float>(static_cast<std::uint32_t>(random())));
        }
        const float expected = std::strtof(text, nullptr);
        if (std::isnan(expected)) continue;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(Real(text)), std::bit_cast<std::uint32_t>(expected)) << text;
    }
}

TEST(ObjNumbers, IndicesReadAsAtoiReadsThem) {
    const struct {
        std::string text;
        int value;
        std::size_t used;  // where the face parser goes on from
    } cases[] = {
        {"12/3", 12, 2},
        {"-3", -3, 2},
        {"+4 ", 4, 2},
        {"", 0, 0},
        {"/5", 0, 0},
        {"x", 0, 0},
        {" 5", 5, 0},                      // white space first: the parser goes on at the blank
        {"4294967297", 1, 10},             // past int: cut to its low bits
        {"99999999999999999999", -1, 20},  // past long: the largest long, cut
        {"-99999999999999999999", 0, 21},  // the smallest long, cut
    };
    for (const auto& c : cases) {
        const char* p = c.text.data();
        EXPECT_EQ(ParseObjIndex(p, c.text.data() + c.text.size()), c.value) << c.text;
        EXPECT_EQ(static_cast<std::size_t>(p - c.text.data()), c.used) << c.text;
    }
}

ObjText Parsed(const std::string& obj) {
    const SideFileReader none = NoSideFiles();
    SideMaterialReader mtl(none);
    ObjStatements statements({reinterpret_cast<const std::uint8_t*>(obj.data()), obj.size()});
    ObjText text;
    ParseObjStatements(statements, mtl, text);
    return text;
}

std::vector<int> CornerIndices(const ObjText& text) {
    std::vector<int> out;
    for (const ObjText::Corner& c : text.corners) out.insert(out.end(), {c.v, c.vt});
    return out;
}

// Corners in each form, as 0-based indices of what was read before the face (-1 for none).
TEST(ObjStatementParser, FaceCornersInEveryForm) {
    const std::string points = "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 1\n";
    const struct {
        const char* face;
        std::vector<int> corners;  // v, vt of each
    } cases[] = {
        {"f 1 2 3", {0, -1, 1, -1, 2, -1}},
        {"f 1/2 2/1 3/2", {0, 1, 1, 0, 2, 1}},
        {"f 1//1 2//1 3//1", {0, -1, 1, -1, 2, -1}},
        {"f 1/2/1 2/1/1\t 3/2/1", {0, 1, 1, 0, 2, 1}},
        {"f -3/-2 -2/-1 -1/-2", {0, 0, 1, 1, 2, 0}},
        {"f 0 4 -4", {-1, -1, 3, -1, -1, -1}},  // 0 and a count back past the first are none; 4 is kept for now
        // atoi reads the " 2" after '/' as the texture coordinate; the 2 is a corner too.
        {"f 1/ 2/2 3", {0, 1, 1, 1, 2, -1}},
        {"f 1/ 2 3", {0, 1, 1, -1, 2, -1}},
    };
    for (const auto& c : cases) {
        const ObjText text = Parsed(points + c.face + "\n");
        ASSERT_EQ(text.polygons.size(), 1u) << c.face;
        EXPECT_EQ(text.polygons[0].count * 2, static_cast<int>(c.corners.size())) << c.face;
        EXPECT_EQ(CornerIndices(text), c.corners) << c.face;
    }
}

// Vertices with coordinates missing or unreadable, a keyword alone, group and object names,
// and a zero byte that ends a line for the parser.
TEST(ObjStatementParser, StatementsAsTheyWereAlwaysRead) {
    const ObjText text = Parsed(
        "v 1 2\nv 1 x 3 4\nvt 0.5\nv\nv \nf\nf \n"
        "g  a\tb \no   Lid  left\ng \ng\nusemtl none\n" +
        std::string("o one\0two\nv 5\0 6 7\n", 19));
    EXPECT_EQ(std::vector<float>(text.positions.begin(), text.positions.end()),
              (std::vector<float>{1, 2, 0, 1, 0, 3, 0, 0, 0, 5, 0, 0}));
    EXPECT_EQ(std::vector<float>(text.texcoords.begin(), text.texcoords.end()), (std::vector<float>{0.5f, 0}));
    EXPECT_TRUE(text.polygons.empty());
    EXPECT_EQ(text.groups, (std::vector<std::string>{"", "a b", "Lid  left", "", "one"}));
    EXPECT_EQ(text.material, -1);
}

}  // namespace
}  // namespace trivert
