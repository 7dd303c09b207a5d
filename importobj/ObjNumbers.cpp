#include "importobj/ObjNumbers.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace trivert {

namespace {

bool IsDigit(char c) {
    return static_cast<unsigned>(c - '0') < 10;
}

// The part of a word that reads as a number: a sign, digits with one '.', an exponent.
struct NumberSpan {
    const char* end = nullptr;  // nullptr when the word starts with no number
    bool negative = false;
    bool zero = true;  // its digits are all zeros
    int exponent = 0;
};

// Digits from `p`; notes a nonzero one.
const char* Digits(const char* p, const char* end, NumberSpan& span) {
    for (; p < end && IsDigit(*p); ++p) span.zero = span.zero && *p == '0';
    return p;
}

// The exponent after an 'e' at `p`; nullptr when it has no digits or has more than a tenth of
// the largest int before its last digit (the last one may take it past that int: it wraps).
const char* Exponent(const char* p, const char* end, int& exponent) {
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-')) ++p;
    if (p == end || !IsDigit(*p)) return nullptr;
    std::int64_t value = 0;
    for (; p < end && IsDigit(*p); ++p) {
        if (value > INT_MAX / 10) return nullptr;
        value = value * 10 + (*p - '0');
    }
    exponent = static_cast<int>(static_cast<std::uint32_t>(negative ? -value : value));
    return p;
}

// The number at the start of the word: "[sign] digits [. digits] [e [sign] digits]", where
// the digits before the '.' may be missing when it is there, and those after it may be too.
NumberSpan ScanNumber(const char* p, const char* end) {
    NumberSpan span;
    if (p < end && (*p == '+' || *p == '-')) span.negative = *p++ == '-';
    const bool leadingDot = p < end && *p == '.';
    if (!leadingDot) {
        const char* digits = p;
        p = Digits(p, end, span);
        if (p == digits) return span;
    }
    if (p < end && *p == '.') p = Digits(p + 1, end, span);
    if (p < end && (*p == 'e' || *p == 'E')) p = Exponent(p + 1, end, span.exponent);
    span.end = p;
    return span;
}

// The number read the slow way, for a word the quick one does not take whole.
float ScannedNumber(const char* word, const char* end, float fallback) {
    const NumberSpan span = ScanNumber(word, end);
    if (span.end == nullptr) return fallback;
    if (span.zero) {
        // As the number is built as mantissa * 5^e * 2^e: zero, unless 5^e runs out of range.
        const double zero = span.exponent ? std::ldexp(0.0 * std::pow(5.0, span.exponent), span.exponent) : 0.0;
        return static_cast<float>(span.negative ? -zero : zero);
    }
    float value = 0.0f;
    const char* first = *word == '+' ? word + 1 : word;
    fast_float::from_chars(first, span.end, value);
    return value;
}

}  // namespace

float ParseObjReal(const char*& p, const char* end, float fallback) {
    float value = 0.0f;
    if (p < end && (IsDigit(*p) || *p == '-' || *p == '.')) {
        const fast_float::from_chars_result read = fast_float::from_chars(p, end, value);
        // Zero and infinity may come of an exponent too long to read: those go the slow way.
        const bool whole = read.ptr == end || *read.ptr == ' ' || *read.ptr == '\t';
        if (read.ec == std::errc() && whole && value != 0.0f && std::isfinite(value)) {
            p = read.ptr;
            return value;
        }
    }
    const char* word = p;
    while (p < end && *p != ' ' && *p != '\t') ++p;
    return ScannedNumber(word, p, fallback);
}

int ParseObjIndex(const char*& p, const char* end) {
    const char* q = p;
    while (q < end && (*q == ' ' || (*q >= '\t' && *q <= '\r'))) ++q;
    const bool blanks = q != p;
    const bool negative = q < end && *q == '-';
    if (q < end && (*q == '+' || *q == '-')) ++q;
    // As strtol: saturated at the range of a 64-bit long, then cut to int as atoi does.
    constexpr std::uint64_t LIMIT = std::uint64_t(LLONG_MAX) + 1;
    std::uint64_t magnitude = 0;
    for (; q < end && IsDigit(*q); ++q)
        magnitude = magnitude > LIMIT / 10 ? LIMIT : std::min(LIMIT, magnitude * 10 + std::uint64_t(*q - '0'));
    if (!negative && magnitude == LIMIT) magnitude = LIMIT - 1;
    if (!blanks) p = q;
    const std::uint64_t bits = negative ? 0 - magnitude : magnitude;
    return static_cast<int>(static_cast<std::uint32_t>(bits));
}

}  // namespace trivert
