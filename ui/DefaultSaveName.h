// The file name a save dialog proposes for the loaded file.
#pragma once

#include <string>
#include <string_view>

namespace trivert {

// `loaded` without the extension of its file name, followed by `extension`. The name is cut
// at the last '.' of the last path component; a name without one, or whose only '.' leads
// it (".ship"), is kept whole. Folders with dots in their names stay as they are.
std::string DefaultSaveName(std::string_view loaded, std::string_view extension);

}  // namespace trivert
