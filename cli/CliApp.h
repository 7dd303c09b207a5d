// trivert-cli: the conversion without a window.
#pragma once

namespace trivert {

struct SceneStore;

// Runs the command line on `store`, a store as newly made; returns the process exit status
// (0 ok, 1 an error box was shown, 2 usage error).
int RunCli(int argc, char** argv, SceneStore& store);

}  // namespace trivert
