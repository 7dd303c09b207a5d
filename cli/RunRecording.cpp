/*
 * Keeps the run record in step with what standard error shows: warnings go to both, and the
 * texture results stay in the record for the report written last.
 */
#include "cli/RunRecording.h"

#include <cstdio>

#include "os/Path.h"
#include "save/Textures.h"
#include "scene/IoResult.h"

namespace trivert {

void Warn(RunRecord& record, const std::string& text) {
    std::fprintf(stderr, "trivert-cli: warning: %s\n", text.c_str());
    record.warnings.push_back(text);
}

bool CopyTexturesStep(const SceneStore& store, const std::string& folder, RunRecord& record) {
    record.texturesRequested = true;
    record.texturesFolder = folder;
    record.textures = FindSavedTextures(store);
    const bool ok = WriteTextures(store, record.textures, os::PathFromUtf8(folder));
    for (const TexturePicture& picture : record.textures) {
        const std::string problem = TextureProblemText(picture);
        if (problem.empty()) continue;
        // Only a picture that could not be written is printed as an error; any other problem
        // becomes a warning, which the record keeps too.
        if (picture.outcome != TextureOutcome::CantWrite) {
            Warn(record, problem);
            continue;
        }
        const std::string target = os::Utf8FromPath(os::PathFromUtf8(folder) / os::PathFromUtf8(picture.name));
        std::fprintf(stderr, "%s: %s\ntrivert-cli: %s: %s\n", ERROR_BOX_TITLE, IoErrorText(IoError::CantWrite),
                     target.c_str(), problem.c_str());
    }
    return ok;
}

void LookUpTextures(const SceneStore& store, RunRecord& record) {
    // After a copy step the record already holds the list with each picture's outcome, which a new
    // lookup would overwrite.
    if (!record.texturesRequested) record.textures = FindSavedTextures(store);
}

int WriteReportStep(const SceneStore& store, RunRecord& record, const std::string& path, int status) {
    // Stored first, so the report carries the status from before its own writing. A failed report
    // turns 0 into 1 but leaves 1 or 2 as it is.
    record.exitStatus = status;
    const IoResult written = WriteRunReport(store, record, path);
    if (written.Ok()) return status;
    std::fprintf(stderr, "%s: %s\ntrivert-cli: %s: the report cannot be written\n", ERROR_BOX_TITLE, written.Message(),
                 path.c_str());
    return status == 0 ? 1 : status;
}

}  // namespace trivert
