// What the C include file names otherwise than the scene does, for the status bar after an
// include save.
#pragma once

#include <string>
#include <vector>

#include "scene/SceneStore.h"

namespace trivert {

// What the C include file of `store` names otherwise than the scene does, so that every name
// compiles: each material whose constant is not M_ and its name, each exported object whose
// constant is not its name in upper case, and each exported object that names a material
// the table lacks (it refers to M_NULL). Materials in table order, then objects in index order.
std::vector<std::string> IncludeNameNotes(const SceneStore& store);

}  // namespace trivert
