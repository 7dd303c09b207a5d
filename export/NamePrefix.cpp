#include "export/NamePrefix.h"

#include "export/IdentifierNames.h"

namespace trivert {

bool IsUsablePrefix(std::string_view prefix) {
    return IsIdentifier(prefix);
}

std::string PrefixRefusal(std::string_view prefix) {
    return "'" + std::string(prefix) +
           "' is not the start of a C identifier: it needs a letter or _ first, then letters, digits and _ only";
}

}  // namespace trivert
