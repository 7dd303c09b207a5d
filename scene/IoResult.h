// What a load or a save ended with. The loader and the writers only return it; the desktop
// application shows a failure in an error box titled ERROR_BOX_TITLE, trivert-cli as a line
// on standard error.
#pragma once

namespace trivert {

inline constexpr const char* ERROR_BOX_TITLE = "I/O Error";

// Refusal of a path that does not fit the store's 200-byte path fields.
inline constexpr const char* NAME_TOO_LONG_TEXT = "File name too long";

enum class IoStatus {
    Ok,
    PathTooLong,  // refused before anything was read or written; the store is unchanged
    Failed,       // the load or the save ran and failed
};

class [[nodiscard]] IoResult {
public:
    static IoResult Success() { return IoResult(IoStatus::Ok, ""); }
    static IoResult PathTooLong() { return IoResult(IoStatus::PathTooLong, NAME_TOO_LONG_TEXT); }
    // `message` is a text with static storage, shown to the user as it is. `systemError` is
    // the system's code of the failure behind it (errno; GetLastError on Windows), 0 when
    // there is none.
    static IoResult Failure(const char* message, int systemError = 0) {
        return IoResult(IoStatus::Failed, message, systemError);
    }

    bool Ok() const { return status_ == IoStatus::Ok; }
    IoStatus Status() const { return status_; }
    // The text the user must see; empty on success.
    const char* Message() const { return message_; }
    // Why the system refused, for a user interface to add to the message; 0 when unknown.
    int SystemError() const { return systemError_; }

private:
    IoResult(IoStatus status, const char* message, int systemError = 0)
        : status_(status), message_(message), systemError_(systemError) {}

    IoStatus status_;
    const char* message_;
    int systemError_;
};

}  // namespace trivert
