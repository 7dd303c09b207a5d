/*
 * Turns base64 text into bytes, over the text itself or into a vector. Padding is stripped, the
 * output size follows from the remaining length, and whole groups of four characters are decoded
 * before a shorter last one. Characters are not tested one by one: their table values are gathered
 * and checked at the end, so output has already been written when a bad character is reported.
 */
#include "importgltf/Base64.h"

#include <array>

namespace trivert {

namespace {

constexpr std::uint32_t INVALID = 0xFFu;

// Each character's six bits, INVALID for those outside the alphabet.
constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (auto& entry : table) entry = INVALID;
    constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::uint32_t k = 0; k < 64; ++k) table[static_cast<unsigned char>(ALPHABET[k])] = k;
    return table;
}

constexpr std::array<std::uint32_t, 256> TABLE = MakeTable();

std::uint32_t Sextet(char c) {
    // The cast keeps a signed char above 127 from becoming a negative index.
    return TABLE[static_cast<unsigned char>(c)];
}

// The number of bytes `text` (without its padding) decodes to; false when no text of base64
// has its length.
bool DecodedSize(std::string_view text, std::size_t& size) {
    // One leftover character holds 6 bits, too few for a byte. Two or three give one or two bytes,
    // so 6 characters make 3 + 1 = 4.
    if (text.size() % 4 == 1) return false;
    size = text.size() / 4 * 3 + (text.size() % 4 == 0 ? 0 : text.size() % 4 - 1);
    return true;
}

std::string_view Unpadded(std::string_view text) {
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    return text;
}

}  // namespace

bool DecodeBase64(std::string_view text, std::uint8_t* out, std::size_t& size) {
    text = Unpadded(text);
    if (!DecodedSize(text, size)) return false;
    const std::size_t whole = text.size() / 4;
    const std::size_t rest = text.size() % 4;
    const char* in = text.data();
    std::uint8_t* o = out;
    std::uint32_t bad = 0;
    for (std::size_t g = 0; g < whole; ++g, in += 4, o += 3) {
        const std::uint32_t a = Sextet(in[0]), b = Sextet(in[1]), c = Sextet(in[2]), d = Sextet(in[3]);
        bad |= a | b | c | d;
        const std::uint32_t v = a << 18 | b << 12 | c << 6 | d;
        o[0] = static_cast<std::uint8_t>(v >> 16);
        o[1] = static_cast<std::uint8_t>(v >> 8);
        o[2] = static_cast<std::uint8_t>(v);
    }
    if (rest > 0) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < rest; ++k) {
            const std::uint32_t s = Sextet(in[k]);
            bad |= s;
            v |= s << (18 - 6 * k);
        }
        // "TQ" gives 19 << 18 | 16 << 12, whose top byte is 77; the bits left over are dropped
        // unchecked.
        for (std::size_t k = 0; k + 1 < rest; ++k) o[k] = static_cast<std::uint8_t>(v >> (16 - 8 * k));
    }
    // Every valid sextet is below 64; an invalid character sets a higher bit.
    return (bad & ~std::uint32_t{63}) == 0;
}

bool DecodeBase64(std::string_view text, std::vector<std::uint8_t>& out) {
    std::size_t size = 0;
    if (!DecodedSize(Unpadded(text), size)) return false;
    // Sized first, because the pointer overload does not check for room.
    out.resize(size);
    return DecodeBase64(text, out.data(), size);
}

}  // namespace trivert
