// Objects named the way trivert-cli and switches files name them: "all", or a
// comma-separated list of object indices (0-based) and object names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scene/SceneStore.h"

namespace trivert {

// The objects `selection` names, in the order written; a name selects every object of that
// name. Returns false with `message` when a word is empty or names no loaded object.
bool ResolveSelection(const SceneStore& store, std::string_view selection, std::vector<int>& objects,
                      std::string& message);

// The word that selects object `object` alone: its name, unless another object has it or it
// would read as something else (empty, all digits, "all", or holding a comma); then its index.
std::string ObjectWord(const SceneStore& store, int object);

}  // namespace trivert
