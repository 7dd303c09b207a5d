/*
 * Tracks one file step at a time between Begin and End and keeps each result for a closing
 * summary, while an optional second thread prints the running step's counts. Both threads share
 * the step's state under one mutex and announce changes through one condition variable. The signal
 * handler reaches the counter through a global pointer, so one report at a time can catch
 * interrupts. Finish belongs after the last End, since a caught signal ends the program there.
 */
#include "cli/ProgressReport.h"

#include <atomic>
#include <csignal>

#include "os/Path.h"
#include "os/Terminal.h"

namespace trivert {

namespace {

// What the signal handler reaches: the counter of the running step and the signal taken.
std::atomic<WorkProgress*> g_interruptTarget{nullptr};
volatile std::sig_atomic_t g_signal = 0;

extern "C" void OnInterrupt(int signal) {
    // Recorded before the cancel, so that Begin still finds the signal if its Reset comes after
    // the cancel.
    g_signal = signal;
    if (WorkProgress* progress = g_interruptTarget.load()) progress->Cancel();
    // A second Ctrl+C ends the program at once, whatever it is doing.
    std::signal(signal, SIG_DFL);
}

std::string Megabytes(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

std::string Count(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

ProgressReport::Settings ProgressReport::ForStandardError(bool show) {
    Settings settings;
    settings.show = show;
    settings.terminal = os::IsTerminal(stderr);
    settings.period = std::chrono::milliseconds(settings.terminal ? 200 : 1000);
    settings.catchInterrupts = true;
    return settings;
}

ProgressReport::ProgressReport(const Settings& settings)
    : settings_(settings), start_(std::chrono::steady_clock::now()) {
    if (settings_.catchInterrupts) {
        // Set before the handlers go in, so that the first signal already finds a counter to
        // cancel.
        g_interruptTarget.store(&progress_);
        previousInt_ = std::signal(SIGINT, OnInterrupt);
        previousTerm_ = std::signal(SIGTERM, OnInterrupt);
        // A signal ignored from the start (a job started in the background, nohup) stays so.
        if (previousInt_ == SIG_IGN) std::signal(SIGINT, SIG_IGN);
        if (previousTerm_ == SIG_IGN) std::signal(SIGTERM, SIG_IGN);
    }
    if (settings_.show) printer_ = std::thread([this] { PrintLoop(); });
}

ProgressReport::~ProgressReport() {
    {
        // Set under the mutex, so that the printer cannot miss it between testing stopping_ and
        // waiting. The block ends before the join, because the printer needs the mutex to leave
        // its wait.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (printer_.joinable()) printer_.join();
    if (settings_.catchInterrupts) {
        // SIG_ERR means the handler could not be installed; the default action is then put back.
        // The handlers go before the pointer they use is cleared.
        std::signal(SIGINT, previousInt_ == SIG_ERR ? SIG_DFL : previousInt_);
        std::signal(SIGTERM, previousTerm_ == SIG_ERR ? SIG_DFL : previousTerm_);
        g_interruptTarget.store(nullptr);
    }
}

WorkProgress& ProgressReport::BeginRead(const std::string& path) {
    return Begin(true, path);
}
WorkProgress& ProgressReport::BeginWrite(const std::string& path) {
    return Begin(false, path);
}

WorkProgress& ProgressReport::Begin(bool reading, const std::string& path) {
    std::lock_guard lock(mutex_);
    progress_.Reset();
    // An interrupt between two steps stops the next one before it starts.
    if (g_signal != 0) progress_.Cancel();
    running_ = true;
    ++steps_;
    reading_ = reading;
    path_ = path;
    wake_.notify_all();
    return progress_;
}

void ProgressReport::End(const IoResult& result) {
    std::lock_guard lock(mutex_);
    // The counts are copied here, because the next Begin resets the counter. With the mutex held,
    // the printer cannot draw the line again once it is cleared.
    entries_.push_back({reading_, path_, result.Status(), progress_.Now()});
    running_ = false;
    ClearLine();
    wake_.notify_all();
}

bool ProgressReport::Interrupted() {
    return g_signal != 0;
}

void ProgressReport::Finish() {
    if (settings_.show) {
        std::lock_guard lock(mutex_);
        ClearLine();
        std::fprintf(settings_.out, "trivert-cli: %s\n", Summary().c_str());
        std::fflush(settings_.out);
    }
    if (const int signal = g_signal; signal != 0) {
        // With the default action restored, raising the signal again ends the process by it, so
        // the parent process sees an interrupt rather than an exit status.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

std::string ProgressReport::StepText(bool reading, const std::string& path, const WorkProgress::Counts& counts) {
    const std::string name = os::SplitPath(path).name;
    if (reading) {
        std::string text = "reading " + name + ": " + Megabytes(counts.bytesRead);
        // 45,100,000 bytes read of 156,300,000 give "45.1 MB of 156.3 MB"; a total of 0 leaves out
        // the "of" part.
        if (counts.bytesToRead > 0) text += " of " + Megabytes(counts.bytesToRead);
        return text + ", " + Count(static_cast<std::uint64_t>(counts.objectsRead), "object", "objects");
    }
    return "writing " + name + ": " + std::to_string(counts.objectsWritten) + " of " +
           Count(static_cast<std::uint64_t>(counts.objectsToWrite), "object", "objects") + ", " +
           Megabytes(counts.bytesWritten);
}

// A step's line first shows once the step has run for a period, then once every period.
void ProgressReport::PrintLoop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!running_) {
            wake_.wait(lock);
            continue;
        }
        const std::uint64_t step = steps_;
        // True means the report is stopping, or this step ended or gave way to another, so nothing
        // is printed and the loop starts over. The step number catches a step that was followed by
        // another before this thread woke, when running_ is true again.
        if (wake_.wait_for(lock, settings_.period, [&] { return stopping_ || steps_ != step || !running_; })) continue;
        PrintLine(StepText(reading_, path_, progress_.Now()));
    }
}

// Called with the mutex held.
void ProgressReport::PrintLine(const std::string& text) {
    const std::string line = "trivert-cli: " + text;
    if (settings_.terminal) {
        // Over the previous line, with spaces where it was longer.
        std::fprintf(settings_.out, "\r%s%s", line.c_str(),
                     std::string(shownWidth_ > line.size() ? shownWidth_ - line.size() : 0, ' ').c_str());
        // After a line of 40 characters, one of 35 gets 5 spaces. Off a terminal the width stays
        // 0, so ClearLine does nothing there.
        shownWidth_ = line.size();
    } else {
        std::fprintf(settings_.out, "%s\n", line.c_str());
    }
    std::fflush(settings_.out);
}

// Called with the mutex held.
void ProgressReport::ClearLine() {
    if (shownWidth_ == 0) return;
    std::fprintf(settings_.out, "\r%s\r", std::string(shownWidth_, ' ').c_str());
    std::fflush(settings_.out);
    shownWidth_ = 0;
}

// Builds two lists, each in step order, such as "read ship.3ds (2000000 bytes, 1 object); wrote
// ship.h (stopped); 1.25 s".
std::string ProgressReport::Summary() const {
    std::string read, written;
    for (const Entry& e : entries_) {
        std::string& list = e.reading ? read : written;
        list += list.empty() ? "" : ", ";
        list += e.path + " (";
        if (e.status == IoStatus::Ok) {
            const std::uint64_t bytes = e.reading ? e.counts.bytesRead : e.counts.bytesWritten;
            const int objects = e.reading ? e.counts.objectsRead : e.counts.objectsWritten;
            list +=
                Count(bytes, "byte", "bytes") + ", " + Count(static_cast<std::uint64_t>(objects), "object", "objects");
        } else {
            list += e.status == IoStatus::Cancelled ? "stopped" : "failed";
        }
        list += ")";
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    char time[32];
    std::snprintf(time, sizeof time, "%.2f s", seconds);
    std::string text = "read " + (read.empty() ? std::string("nothing") : read);
    text += "; wrote " + (written.empty() ? std::string("nothing") : written);
    return text + "; " + time;
}

}  // namespace trivert
