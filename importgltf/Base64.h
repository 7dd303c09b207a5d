// Base64 (RFC 4648, the alphabet of data: URIs) decoded through a table, four characters at
// a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace trivert {

// Decodes `text` (padding '=' optional) into `out`, which may be the text's own first byte:
// each group of four characters is read before its three bytes are written, so the bytes can
// replace the text they come from. `size` receives their number. False when the text holds a
// character outside the alphabet or its length cannot be base64.
bool DecodeBase64(std::string_view text, std::uint8_t* out, std::size_t& size);

// The same into a vector of its own.
bool DecodeBase64(std::string_view text, std::vector<std::uint8_t>& out);

}  // namespace trivert
