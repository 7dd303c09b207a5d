#include "export/NamePrefix.h"

#include "export/IdentifierNames.h"

namespace trivert {

bool IsUsablePrefix(std::string_view prefix) {
    return IsIdentifier(prefix);
}

std::string PrefixRefusal(std::string_view prefix) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about "'" + std::string.
    std::string text(1, '\'');
    text.append(prefix);
    text.append("' is not the start of a C identifier: it needs a letter or _ first, then letters, digits and _ only");
    return text;
}

}  // namespace trivert
