// The id of the running process.
#pragma once

namespace trivert::os {

// The id of this process, for names no other process picks.
unsigned long ProcessId();

}  // namespace trivert::os
