// What trivert-cli keeps of a run for --report, and the steps that feed it besides the
// load and the saves: the pictures copied with --textures and the report itself.
#pragma once

#include <string>

#include "save/RunReport.h"
#include "scene/SceneStore.h"

namespace trivert {

// Prints `text` as a warning on standard error ("trivert-cli: warning: ...") and keeps it.
void Warn(RunRecord& record, const std::string& text);

// Copies the pictures of the written objects into `folder` (save/Textures.h), warning of each
// one skipped. Returns false when a picture found could not be written: an error is reported
// then and the exit status is 1; skipped pictures leave it as it is.
bool CopyTexturesStep(const SceneStore& store, const std::string& folder, RunRecord& record);

// Looks up the pictures of the written objects for a report of a run without --textures.
void LookUpTextures(const SceneStore& store, RunRecord& record);

// Writes the report to `path` with `status` as the run's exit status; returns the exit
// status after it: 1 when the report cannot be written and the run had succeeded.
int WriteReportStep(const SceneStore& store, RunRecord& record, const std::string& path, int status);

}  // namespace trivert
