// Failures made on purpose in the calls a FileReplacement makes on POSIX systems, so that
// tests can break the disk at any chosen call of a save. Only tests set a fault; the program
// never does.
#pragma once

namespace trivert::os {

// The calls of a replacement that can be made to fail.
enum class FileCall { Write, Sync, Close, Rename };

// Asked before each such call: returns the error code (errno) the call fails with instead,
// or 0 to make it. It may be asked from any thread.
using FileCallFault = int (*)(FileCall call);

// Sets the fault asked from now on; nullptr makes every call again.
void SetFileCallFault(FileCallFault fault);

// What the fault set says about `call`: 0 when none is set.
int InjectedFileFault(FileCall call);

}  // namespace trivert::os
