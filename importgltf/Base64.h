// Base64 (RFC 4648, the alphabet of data: URIs) decoded through a table, four characters at
// a time.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace trivert {

// Decodes `text` (padding '=' optional) into `out`. False when it holds a character outside
// the alphabet or its length cannot be base64.
bool DecodeBase64(std::string_view text, std::vector<std::uint8_t>& out);

}  // namespace trivert
