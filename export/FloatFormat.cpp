#include "export/FloatFormat.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace trivert {

namespace {

// "00" "01" ... "99": two digits per lookup.
constexpr char DIGIT_PAIRS[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline void WritePair(char* out, std::uint32_t value) {
    std::memcpy(out, DIGIT_PAIRS + 2 * value, 2);
}

// Decimal digits of `value` (at least one digit).
inline int DigitCount(std::uint64_t value) {
    int digits = 1;
    while (value >= 10000) {
        value /= 10000;
        digits += 4;
    }
    if (value >= 10) ++digits;
    if (value >= 100) ++digits;
    if (value >= 1000) ++digits;
    return digits;
}

// Writes `value` in decimal without leading zeros; returns the end of the text.
inline char* WriteUnsigned(char* out, std::uint64_t value) {
    const int digits = DigitCount(value);
    char* p = out + digits;
    while (value >= 100) {
        p -= 2;
        WritePair(p, static_cast<std::uint32_t>(value % 100));
        value /= 100;
    }
    if (value >= 10) {
        p -= 2;
        WritePair(p, static_cast<std::uint32_t>(value));
    } else {
        *--p = static_cast<char>('0' + value);
    }
    return out + digits;
}

// Writes "." and exactly six digits of `fraction` (0 .. 999999).
inline char* WriteSixDecimals(char* out, std::uint32_t fraction) {
    out[0] = '.';
    WritePair(out + 1, fraction / 10000);
    WritePair(out + 3, (fraction / 100) % 100);
    WritePair(out + 5, fraction % 100);
    return out + 7;
}

constexpr std::uint64_t MICRO = 1000000;

}  // namespace

// A finite float is m * 2^e with an integer m < 2^24 and -149 <= e <= 104. Its value times
// 10^6, rounded to an integer (half to even, on the exact binary value), gives all the digits
// "%f" prints. For e < 0 that is m * 10^6 / 2^-e, computed exactly in 64 bits; for
// 0 <= e <= 40 the value is an integer below 2^64 and the decimals are zero. Larger values
// (at least 2^64) are rare and go through std::to_chars, which is exact as well.
char* FormatFixed6(char* out, float value) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t biasedExponent = (bits >> 23) & 0xFF;
    if (biasedExponent == 0xFF) {  // infinity or not a number
        std::memcpy(out, "0.000000", 8);
        return out + 8;
    }
    // The sign is written even when the value rounds to zero, as "%f" does ("-0.000000").
    // Written unconditionally and kept only for negative values: signs of normals and
    // coordinates are unpredictable for the branch predictor.
    *out = '-';
    char* p = out + (bits >> 31);

    std::uint64_t mantissa = bits & 0x7FFFFF;
    int exponent;
    if (biasedExponent == 0) {
        exponent = -149;  // subnormal
    } else {
        mantissa |= 0x800000;
        exponent = static_cast<int>(biasedExponent) - 150;
    }

    if (exponent >= 0) {
        if (exponent > 40) {
            const double magnitude = static_cast<double>(std::bit_cast<float>(bits & 0x7FFFFFFFu));
            return std::to_chars(p, out + FIXED6_MAX_CHARS, magnitude, std::chars_format::fixed, 6).ptr;
        }
        p = WriteUnsigned(p, mantissa << exponent);
        std::memcpy(p, ".000000", 7);
        return p + 7;
    }

    const int shift = -exponent;  // 1 .. 149
    std::uint64_t scaled = 0;     // the value times 10^6, rounded
    // mantissa * 10^6 < 2^44: with a shift of 45 or more the value is below half a unit of
    // the sixth decimal and rounds to zero.
    if (shift < 45) {
        const std::uint64_t product = mantissa * MICRO;
        scaled = product >> shift;
        const std::uint64_t remainder = product & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        scaled += static_cast<std::uint64_t>((remainder > half) | ((remainder == half) & (scaled & 1)));
    }
    const std::uint64_t integer = scaled / MICRO;
    // Most coordinates, normals and texture coordinates have one or two integer digits.
    if (integer < 10) {
        *p++ = static_cast<char>('0' + integer);
    } else if (integer < 100) {
        WritePair(p, static_cast<std::uint32_t>(integer));
        p += 2;
    } else {
        p = WriteUnsigned(p, integer);
    }
    return WriteSixDecimals(p, static_cast<std::uint32_t>(scaled - integer * MICRO));
}

}  // namespace trivert
