/*
 * Holds one process-wide fault function in an atomic, so that one thread may set it while others
 * ask.
 */
#include "os/FileCallFaults.h"

#include <atomic>

namespace trivert::os {

namespace {

std::atomic<FileCallFault> g_fault{nullptr};

}  // namespace

void SetFileCallFault(FileCallFault fault) {
    g_fault.store(fault);
}

int InjectedFileFault(FileCall call) {
    // Loaded once, so that the null test and the call use the same pointer.
    const FileCallFault fault = g_fault.load(std::memory_order_relaxed);
    return fault != nullptr ? fault(call) : 0;
}

}  // namespace trivert::os
