// The saves into a sink instead of a file, for the tests and the fuzz targets: the same two
// steps as SaveIncludeFile and SaveBinaryFile (save/Save.h), without a path to record.
#pragma once

#include "export/Sinks.h"
#include "scene/SceneStore.h"

namespace trivert {

// Splits the seams, then streams the file's bytes into `sink`; without a loaded object
// writes nothing. Return false when the sink failed.
[[nodiscard]] bool SaveIncludeInto(SceneStore& store, ByteSink& sink);
[[nodiscard]] bool SaveBinaryInto(SceneStore& store, ByteSink& sink);

}  // namespace trivert
