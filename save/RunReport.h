// A report of one conversion for a build to read: the input, the counts, each object with the
// C names the include file gives it, its material and texture, each save with its outcome,
// the pictures copied, every warning and what was left out. JSON, in the layout that
// docs/report-format.md describes and docs/report.schema.json checks ("version": 1).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "save/Textures.h"
#include "scene/IoResult.h"
#include "scene/SceneStore.h"

namespace trivert {

inline constexpr int RUN_REPORT_VERSION = 1;

// How a load or a save ended, as the report tells it.
struct RunOutcome {
    bool ok = true;
    std::string error;   // the message the user saw ("Can't write this File"); empty when ok
    std::string detail;  // the reason a library or the system gave; on a successful load what it left out
    int systemError = 0;

    static RunOutcome Of(const IoResult& result);
};

struct ReportedSave {
    std::string kind;  // "include" or "zeb"
    std::string path;
    RunOutcome outcome;
    std::uint64_t bytes = 0;  // the file's size after a successful save
    double seconds = 0.0;     // how long the save took
};

// What a run did beyond what the store tells.
struct RunRecord {
    std::string tool = "trivert-cli";
    std::string input;  // the path as given
    RunOutcome load;
    std::vector<ReportedSave> saves;
    std::vector<std::string> warnings;  // every warning given, as given
    bool texturesRequested = false;
    std::string texturesFolder;
    std::vector<TexturePicture> textures;  // after WriteTextures when requested, else only looked up
    int exitStatus = 0;
};

// The report's JSON text for `run` on `store` as the run left it.
std::string RenderRunReport(const SceneStore& store, const RunRecord& run);

// Writes the report to `path`, replacing a file there as the saves do; IoError::CantWrite
// when it cannot be written whole.
IoResult WriteRunReport(const SceneStore& store, const RunRecord& run, std::string_view path);

// "3ds", "obj", "gltf" or "glb" for the file at `path` (by its first bytes and its name, as
// the load decides), or "unknown".
std::string SceneFileFormat(std::string_view path);

}  // namespace trivert
