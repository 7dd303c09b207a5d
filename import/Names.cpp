/*
 * Makes foreign names fit the store by cutting them to a byte limit and then replacing bytes one
 * for one, so replacement never changes a length.
 */
#include "import/Names.h"

#include <algorithm>

namespace trivert {

namespace {

std::string Sanitised(std::string_view raw, std::size_t maxBytes) {
    std::string name(raw.substr(0, maxBytes));
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x30 || byte > 0x7A) c = '_';
    }
    return name;
}

}  // namespace

std::string ObjectName(std::string_view raw) {
    std::string name = Sanitised(raw, MAX_OBJECT_NAME);
    // The digit is replaced, not prefixed: "3box" becomes "Nbox".
    if (!name.empty() && name[0] >= '0' && name[0] <= '9') name[0] = 'N';
    return name;
}

std::string PartName(std::string_view objectName, int part) {
    if (part <= 1) return std::string(objectName);
    std::string suffix(1, '_');
    suffix += std::to_string(part);
    // Part 12 has the suffix "_12", which leaves 16 of the 19 bytes. The inner minimum keeps the
    // subtraction from wrapping.
    const std::size_t room = MAX_OBJECT_NAME - std::min(MAX_OBJECT_NAME, suffix.size());
    std::string name(objectName.substr(0, room));
    name += suffix;
    return name;
}

std::string MaterialName(std::string_view raw) {
    return Sanitised(raw, MAX_MATERIAL_NAME);
}

}  // namespace trivert
