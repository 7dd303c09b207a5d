// The check after a save of the C include file: material names whose constant will not
// compile.
#pragma once

#include <string>
#include <vector>

#include "scene/SceneStore.h"

namespace trivert {

// Material names whose M_ constant in the C include file is not a C identifier: every
// material of the table, and the material each exported object refers to. In table order,
// then object order, each name once.
std::vector<std::string> NonIdentifierMaterialNames(const SceneStore& store);

}  // namespace trivert
