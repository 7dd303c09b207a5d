#include "export/FloatFormat.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace trivert {

char* FormatFixed6(char* out, float value) {
    if (!std::isfinite(value)) {
        std::memcpy(out, "0.000000", 8);
        return out + 8;
    }
    auto result = std::to_chars(out, out + FIXED6_MAX_CHARS, static_cast<double>(value),
                                std::chars_format::fixed, 6);
    return result.ptr;
}

}  // namespace trivert
