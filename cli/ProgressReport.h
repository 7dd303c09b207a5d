// trivert-cli's account of its load and saves: each step's WorkProgress, with --progress a
// line on standard error that follows the running step and, at the end, one line with what
// was read and written and the time taken. Ctrl+C (or SIGTERM) stops the running step as a
// cancel does, so that no temporary file of a save is left behind; the program then ends by
// that signal as it would have without the report.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scene/IoResult.h"
#include "scene/WorkProgress.h"

namespace trivert {

class ProgressReport {
public:
    struct Settings {
        bool show = false;  // --progress
        std::FILE* out = stderr;
        bool terminal = false;  // rewrite one line in place rather than add lines
        // How often the line follows the step; off a terminal a step shorter than this shows
        // no line at all.
        std::chrono::milliseconds period{1000};
        bool catchInterrupts = false;  // Ctrl+C and SIGTERM cancel the running step
    };

    // The settings of trivert-cli: --progress on this process's standard error, and the
    // interrupts caught.
    static Settings ForStandardError(bool show);

    explicit ProgressReport(const Settings& settings);
    ~ProgressReport();
    ProgressReport(const ProgressReport&) = delete;
    ProgressReport& operator=(const ProgressReport&) = delete;

    // A step begins: the file `path` is read or written. Returns the counter it updates.
    WorkProgress& BeginRead(const std::string& path);
    WorkProgress& BeginWrite(const std::string& path);
    // The running step ended with `result` (its line, on a terminal, is cleared).
    void End(const IoResult& result);

    // Whether Ctrl+C or SIGTERM asked the program to stop.
    static bool Interrupted();
    // With --progress the closing line; after an interrupt the program then ends by that
    // signal.
    void Finish();

    // "reading ship.3ds: 45.1 of 156.3 MB, 37 objects", "writing ship.h: 37 of 100 objects,
    // 345.2 MB".
    static std::string StepText(bool reading, const std::string& path, const WorkProgress::Counts& counts);

private:
    struct Entry {
        bool reading;
        std::string path;
        IoStatus status;
        WorkProgress::Counts counts;
    };

    WorkProgress& Begin(bool reading, const std::string& path);
    void PrintLoop();
    void PrintLine(const std::string& text);
    void ClearLine();
    std::string Summary() const;

    Settings settings_;
    WorkProgress progress_;
    std::vector<Entry> entries_;
    std::chrono::steady_clock::time_point start_;

    // Shared with the printing thread.
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool running_ = false;     // a step is running
    std::uint64_t steps_ = 0;  // steps begun
    bool reading_ = false;
    std::string path_;
    std::size_t shownWidth_ = 0;  // characters of the line on the terminal
    std::thread printer_;
    using Handler = void (*)(int);
    Handler previousInt_ = nullptr;
    Handler previousTerm_ = nullptr;
};

}  // namespace trivert
