// libFuzzer target: arbitrary bytes through the whole conversion (load, derived geometry,
// seam splitting, both writers, twice), read from memory and through a file descriptor,
// which must agree. Scenes beyond the work budget are loaded and checked only.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "fuzz/FuzzCommon.h"

namespace {

// An anonymous in-memory file holding the input, so the file reader is fuzzed as well
// without touching the disk. Returns -1 when none can be made.
int MemoryFile(const std::uint8_t* data, std::size_t size) {
    const int fd = ::memfd_create("fuzz-input", MFD_CLOEXEC);
    if (fd < 0) return -1;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::write(fd, data + done, size - done);
        if (got <= 0) {
            ::close(fd);
            return -1;
        }
        done += static_cast<std::size_t>(got);
    }
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trivert::fuzzing;
    const int fd = MemoryFile(data, size);
    const std::string path = fd >= 0 ? "/proc/self/fd/" + std::to_string(fd) : std::string();
    FreshStore first(0), second(1);
    const ConversionResult result = Convert({data, size}, path, FUZZ_BUDGET, &*first, &*second);
    if (fd >= 0) ::close(fd);
    if (!result.problem.empty()) Fail("fuzz_convert", result.problem);
    return 0;
}
