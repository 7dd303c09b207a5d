// Number formatting for the C include file: exactly the text of C's "%f" for a float widened
// to double, independent of the process locale.
#pragma once

namespace trivert {

// Longest text FormatFixed6 writes: sign, 39 integer digits, point, six decimals.
inline constexpr int FIXED6_MAX_CHARS = 48;

// Writes `value` (widened to double) in fixed-point notation with six decimals, as "%f" does,
// into `out` (at least FIXED6_MAX_CHARS bytes); returns the end of the text (no terminator).
// A value that is not finite is written as "0.000000".
char* FormatFixed6(char* out, float value);

}  // namespace trivert
