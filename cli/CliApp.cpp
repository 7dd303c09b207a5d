#include "cli/CliApp.h"

namespace trivert {

int RunCli(int, char**) { return 0; }

}  // namespace trivert
