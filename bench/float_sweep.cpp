// Compares FormatFixed6 with snprintf("%f") on every float bit pattern (or a range of them).
//
//   float_sweep [--threads N] [--from HEX] [--to HEX] [--spread]
//
// The range is [from, to] inclusive, 0 .. FFFFFFFF by default. Non-finite patterns must give
// "0.000000". With --spread the whole space is visited in the order i * 9E3779B1 (mod 2^32),
// a permutation of all patterns, so that a sweep stopped early has checked an even sample of
// every binade instead of the smallest magnitudes only; there --from and --to are positions i
// in that order, so an interrupted sweep can be resumed. Prints progress to stderr, the mismatch count at the end, and
// exits with 1 when any pattern differs.
#include <atomic>
#include <bit>
#include <chrono>
#include <cinttypes>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "export/FloatFormat.h"

namespace {

constexpr std::uint64_t BLOCK = 1u << 20;

std::mutex reportMutex;
std::atomic<std::uint64_t> mismatches{0};
std::atomic<std::uint64_t> nextBlock{0};
std::atomic<std::uint64_t> done{0};
bool spread = false;

void Report(std::uint32_t bits, const char* got, std::size_t gotLength, const char* want) {
    const std::uint64_t n = ++mismatches;
    if (n > 20) return;
    std::lock_guard<std::mutex> lock(reportMutex);
    std::printf("MISMATCH bits %08" PRIX32 ": got %.*s, %%f gives %s\n", bits, static_cast<int>(gotLength), got, want);
    std::fflush(stdout);
}

void Worker(std::uint64_t from, std::uint64_t to) {
    char got[trivert::FIXED6_MAX_CHARS + 1];
    char want[64];
    for (;;) {
        const std::uint64_t start = from + nextBlock.fetch_add(1) * BLOCK;
        if (start > to) return;
        const std::uint64_t end = std::min<std::uint64_t>(start + BLOCK - 1, to);
        for (std::uint64_t b = start; b <= end; ++b) {
            const auto bits = spread ? static_cast<std::uint32_t>(b * 0x9E3779B1u) : static_cast<std::uint32_t>(b);
            const float value = std::bit_cast<float>(bits);
            const char* end_ = trivert::FormatFixed6(got, value);
            const auto length = static_cast<std::size_t>(end_ - got);
            if (std::isfinite(value)) {
                std::snprintf(want, sizeof want, "%f", static_cast<double>(value));
            } else {
                std::strcpy(want, "0.000000");
            }
            if (length != std::strlen(want) || std::memcmp(got, want, length) != 0) Report(bits, got, length, want);
        }
        done += end - start + 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    unsigned threads = 1;
    std::uint64_t from = 0;
    std::uint64_t to = 0xFFFFFFFFu;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 < argc && arg == "--threads") {
            threads = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (i + 1 < argc && arg == "--from") {
            from = std::strtoull(argv[++i], nullptr, 16);
        } else if (i + 1 < argc && arg == "--to") {
            to = std::strtoull(argv[++i], nullptr, 16);
        } else if (arg == "--spread") {
            spread = true;
        } else {
            std::fprintf(stderr, "usage: %s [--threads N] [--from HEX] [--to HEX] [--spread]\n", argv[0]);
            return 2;
        }
    }
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    if (to > 0xFFFFFFFFu || from > to) {
        std::fprintf(stderr, "float_sweep: bad range\n");
        return 2;
    }

    const auto started = std::chrono::steady_clock::now();
    const std::uint64_t total = to - from + 1;
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(Worker, from, to);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const std::uint64_t d = done.load();
        static auto lastReport = started;
        const auto now = std::chrono::steady_clock::now();
        if (d >= total) break;
        if (now - lastReport >= std::chrono::seconds(60)) {
            lastReport = now;
            const double seconds = std::chrono::duration<double>(now - started).count();
            std::fprintf(stderr, "float_sweep: %" PRIu64 " patterns (%.2f%%) after %.0f s, %" PRIu64 " mismatches\n", d,
                         100.0 * d / total, seconds, mismatches.load());
        }
    }
    for (std::thread& t : pool) t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("float_sweep: %" PRIu64 " patterns %08" PRIX64 " .. %08" PRIX64 " in %.0f s: %" PRIu64 " mismatches\n",
                total, from, to, seconds, mismatches.load());
    return mismatches.load() == 0 ? 0 : 1;
}
