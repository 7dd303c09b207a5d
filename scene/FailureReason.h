// Why a load or a save failed, as one line for the user: what follows the error's message on
// standard error and in the error box.
#pragma once

#include <string>

#include "scene/IoResult.h"

namespace trivert {

// The system's text for the result's code ("No such file or directory"), then the reason its
// reader or writer gave, apart by "; "; empty when neither is known.
std::string FailureReason(const IoResult& result);

}  // namespace trivert
