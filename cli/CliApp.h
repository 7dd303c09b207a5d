// trivert-cli: the conversion without a window.
#pragma once

namespace trivert {

// Runs the command line; returns the process exit status (0 ok, 1 an error box was shown,
// 2 usage error).
int RunCli(int argc, char** argv);

}  // namespace trivert
