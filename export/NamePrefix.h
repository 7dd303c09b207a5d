// The text an include file save may put in front of every name the file defines at file
// scope (--prefix), so that the include files of several scenes go into one program.
#pragma once

#include <string>
#include <string_view>

namespace trivert {

// Whether `prefix` can start every name of the include file: a C identifier (a letter or
// '_', then letters, digits and '_').
bool IsUsablePrefix(std::string_view prefix);

// Why `prefix` is refused, for a usage error: "'1ship' is not the start of a C identifier:
// ...".
std::string PrefixRefusal(std::string_view prefix);

}  // namespace trivert
