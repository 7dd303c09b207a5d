/*
 * Fetches the process id from the system, as unsigned long on either platform.
 */
#include "os/ProcessId.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace trivert::os {

unsigned long ProcessId() {
#ifdef _WIN32
    return ::GetCurrentProcessId();
#else
    return static_cast<unsigned long>(::getpid());
#endif
}

}  // namespace trivert::os
