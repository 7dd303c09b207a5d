// What a load or a save ended with. The loader and the writers only return it; the desktop
// application shows a failure in an error box titled ERROR_BOX_TITLE, trivert-cli as a line
// on standard error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace trivert {

inline constexpr const char* ERROR_BOX_TITLE = "I/O Error";

// Refusal of a path that does not fit the store's 200-byte path fields.
inline constexpr const char* NAME_TOO_LONG_TEXT = "File name too long";

// A file that ends before the bytes its main chunk announces. The load reads the missing
// bytes as zeros and goes on; the user is told.
struct CutShort {
    std::uint64_t fileBytes = 0;       // the file's size
    std::uint64_t announcedBytes = 0;  // the length its main chunk gives
};

// "the file ends after N of the M bytes its chunks announce; the rest reads as zeros"
inline std::string CutShortText(const CutShort& cut) {
    return "the file ends after " + std::to_string(cut.fileBytes) + " of the " + std::to_string(cut.announcedBytes) +
           " bytes its chunks announce; the rest reads as zeros";
}

enum class IoStatus {
    Ok,
    PathTooLong,  // refused before anything was read or written; the store is unchanged
    Failed,       // the load or the save ran and failed
    Cancelled,    // stopped on request (WorkProgress::Cancel); leaves what a failure leaves
};

// The text of a load or a save that was stopped on request.
inline constexpr const char* CANCELLED_TEXT = "Cancelled";

class [[nodiscard]] IoResult {
public:
    static IoResult Success() { return IoResult(IoStatus::Ok, ""); }
    // A success with something the user should know: what the load left out.
    static IoResult Success(std::string detail) { return IoResult(IoStatus::Ok, "", std::move(detail)); }
    static IoResult PathTooLong() { return IoResult(IoStatus::PathTooLong, NAME_TOO_LONG_TEXT); }
    static IoResult Cancelled() { return IoResult(IoStatus::Cancelled, CANCELLED_TEXT); }
    // `message` is a text with static storage, shown to the user as it is. `systemError` is
    // the system's code of the failure behind it (errno; GetLastError on Windows), 0 when
    // there is none; `detail` says why in the words of the library that gave up (shown beside
    // the message, never instead).
    static IoResult Failure(const char* message, int systemError = 0) {
        return IoResult(IoStatus::Failed, message, {}, systemError);
    }
    static IoResult Failure(const char* message, std::string detail) {
        return IoResult(IoStatus::Failed, message, std::move(detail));
    }

    bool Ok() const { return status_ == IoStatus::Ok; }
    IoStatus Status() const { return status_; }
    // The text the user must see; empty on success.
    const char* Message() const { return message_; }
    // Why the system refused, for a user interface to add to the message; 0 when unknown.
    int SystemError() const { return systemError_; }
    // More for the status bar and standard error: on failure the reason a library gave, on
    // success what the load left out. Empty when there is nothing to add (always for .3ds).
    const std::string& Detail() const { return detail_; }

    // Set by a load that met a file cut short, whether it then succeeded or failed.
    const std::optional<CutShort>& CutShortFile() const { return cutShort_; }
    void SetCutShort(const CutShort& cut) { cutShort_ = cut; }

private:
    IoResult(IoStatus status, const char* message, std::string detail = {}, int systemError = 0)
        : status_(status), message_(message), detail_(std::move(detail)), systemError_(systemError) {}

    IoStatus status_;
    const char* message_;
    std::string detail_;
    int systemError_;
    std::optional<CutShort> cutShort_;
};

}  // namespace trivert
