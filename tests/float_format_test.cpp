// FormatFixed6 must give exactly the text of "%f" for every finite float widened to double.
// The full sweep over all 2^32 bit patterns is the separate program bench/float_sweep.cpp;
// here a sample of the patterns that matter is compared with snprintf in the "C" locale.
#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "export/FloatFormat.h"

namespace trivert {
namespace {

std::string Format(float value) {
    char buffer[FIXED6_MAX_CHARS + 8];
    std::memset(buffer, 'X', sizeof buffer);
    char* end = FormatFixed6(buffer, value);
    EXPECT_LE(end - buffer, FIXED6_MAX_CHARS);
    EXPECT_EQ(end[0], 'X') << "wrote past the returned end";
    return std::string(buffer, end);
}

// What "%f" prints for the float widened to double (the tests run in the "C" locale).
std::string Reference(float value) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    return std::string(buffer, static_cast<std::size_t>(n));
}

float FromBits(std::uint32_t bits) {
    return std::bit_cast<float>(bits);
}

// Compares every finite pattern of `bits` with snprintf; reports the first few mismatches.
void ExpectMatchesPrintf(const std::vector<std::uint32_t>& bits) {
    int mismatches = 0;
    for (std::uint32_t b : bits) {
        const float value = FromBits(b);
        if (!std::isfinite(value)) continue;
        const std::string got = Format(value);
        const std::string want = Reference(value);
        if (got != want) {
            ADD_FAILURE() << "bits 0x" << std::hex << b << ": got " << got << ", \"%f\" gives " << want;
            if (++mismatches >= 10) return;
        }
    }
}

TEST(FormatFixed6, KnownValues) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, "0.000000"},
        {-0.0f, "-0.000000"},
        {1.5f, "1.500000"},
        {-1.5f, "-1.500000"},
        {0.1f, "0.100000"},
        {1.0f / 128, "0.007812"},  // exact tie ...7812.5: rounds to the even neighbour
        {3.0f / 128, "0.023438"},  // exact tie ...23437.5: rounds up to even
        {-1.0f / 128, "-0.007812"},
        {4e-7f, "0.000000"},    // below half a unit of the last decimal
        {-4e-7f, "-0.000000"},  // rounds to zero and keeps its sign
        {6e-7f, "0.000001"},
        {FromBits(0x00000001), "0.000000"},  // smallest subnormal
        {FromBits(0x80000001), "-0.000000"},
        {16777215.0f, "16777215.000000"},
        {123456.789f, "123456.789062"},
        {18446744073709551616.0f, "18446744073709551616.000000"},  // 2^64, beyond the fast range
        {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440.000000"},
        {-std::numeric_limits<float>::max(), "-340282346638528859811704183484516925440.000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.value), c.text) << "for bits 0x" << std::hex << std::bit_cast<std::uint32_t>(c.value);
}

TEST(FormatFixed6, NonFiniteValuesAreWrittenAsZero) {
    const float values[] = {std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(),
                            -std::numeric_limits<float>::quiet_NaN(),
                            FromBits(0x7F800001),
                            FromBits(0xFFFFFFFF)};
    for (float v : values) EXPECT_EQ(Format(v), "0.000000");
}

TEST(FormatFixed6, EveryPowerOfTwoAndItsNeighboursMatchPrintf) {
    std::vector<std::uint32_t> bits;
    for (std::uint32_t sign = 0; sign < 2; ++sign) {
        for (std::uint32_t exponent = 0; exponent < 255; ++exponent) {
            const std::uint32_t power = (sign << 31) | (exponent << 23);
            for (std::uint32_t d = 0; d < 3; ++d) {
                bits.push_back(power + d);
                bits.push_back(power - d);  // the largest values of the binade below
            }
        }
        // Subnormal powers of two.
        for (int k = 0; k < 23; ++k) bits.push_back((sign << 31) | (1u << k));
    }
    ExpectMatchesPrintf(bits);
}

// A float is exactly halfway between two six-decimal results when it is an odd multiple of
// 2^-7 (10^6 / 2^7 = 7812.5). Those ties and the floats right beside them are where rounding
// goes wrong first.
TEST(FormatFixed6, ValuesAtAndNearRoundingTiesMatchPrintf) {
    std::vector<std::uint32_t> bits;
    auto addWithNeighbours = [&](float value) {
        const std::uint32_t b = std::bit_cast<std::uint32_t>(value);
        for (std::uint32_t d = 0; d < 3; ++d) {
            bits.push_back(b + d);
            bits.push_back(b - d);
            bits.push_back((b + d) ^ 0x80000000u);
        }
    };
    // Every tie below 64, then a stride over the ties up to 2^17 (where the spacing of floats
    // reaches 2^-7 and every float with a fractional part is a tie or a multiple of one).
    for (std::uint32_t n = 1; n < 64 * 128; n += 2) addWithNeighbours(static_cast<float>(n) / 128.0f);
    for (std::uint32_t n = 64 * 128 + 1; n < (1u << 24); n += 2 * 97) addWithNeighbours(static_cast<float>(n) / 128.0f);
    // Ties in the other binades: x.5 micro-units for values with few significant bits.
    for (int e = -30; e <= 30; ++e) {
        for (std::uint32_t odd = 1; odd < 1024; odd += 2) addWithNeighbours(std::ldexp(static_cast<float>(odd), e));
    }
    ExpectMatchesPrintf(bits);
}

TEST(FormatFixed6, RandomBitPatternsMatchPrintf) {
    std::mt19937 random(20261216);
    std::vector<std::uint32_t> bits(2'000'000);
    for (std::uint32_t& b : bits) b = static_cast<std::uint32_t>(random());
    // Geometry lives mostly between 1e-3 and 1e4: weight a third of the sample there.
    std::uniform_real_distribution<float> usual(-10000.0f, 10000.0f);
    for (std::size_t i = 0; i < bits.size(); i += 3) bits[i] = std::bit_cast<std::uint32_t>(usual(random));
    ExpectMatchesPrintf(bits);
}

TEST(FormatFixed6, IgnoresTheProcessLocale) {
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr && std::setlocale(LC_NUMERIC, "de_DE.utf8") == nullptr &&
        std::setlocale(LC_NUMERIC, "German_Germany.1252") == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    const std::string text = Format(-1234.5f);
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(text, "-1234.500000");
}

}  // namespace
}  // namespace trivert
