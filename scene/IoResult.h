// What a load or a save ended with. The loader and the writers only return it; the desktop
// application shows a failure in an error box titled ERROR_BOX_TITLE, trivert-cli as a line
// on standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace trivert {

inline constexpr const char* ERROR_BOX_TITLE = "I/O Error";

// Why a load or a save did not succeed; None when it did. Code decides by these, never by
// the text shown for them.
enum class IoError {
    None,
    NameTooLong,  // a path that does not fit the store's 200-byte path fields; refused before anything ran
    Cancelled,    // stopped on request (WorkProgress::Cancel)
    CantOpen,     // the system refused to open or read the scene's file
    CantRead,     // the file opened, but its reader refused what it holds
    CantWrite,    // an output file cannot be written whole
    NotA3ds,      // a file that does not begin as a 3D Studio file does
    NoMdata,      // a 3D Studio file without its mesh data chunk
    NoMemory,     // memory ran out, or the work ended by an exception
};

struct IoErrorEntry {
    IoError error;
    const char* text;  // shown to the user as it is
};

inline constexpr IoErrorEntry IO_ERROR_TEXTS[] = {
    {IoError::None, ""},
    {IoError::NameTooLong, "File name too long"},
    {IoError::Cancelled, "Cancelled"},
    {IoError::CantOpen, "Can't open this File"},
    {IoError::CantRead, "Can't read this File"},
    {IoError::CantWrite, "Can't write this File"},
    {IoError::NotA3ds, "This is not a 3DStudio File"},
    {IoError::NoMdata, "3DS MDATA not found"},
    {IoError::NoMemory, "No Memory"},
};

namespace io_result_detail {
// Every error has one entry, with a text unless it is None.
constexpr bool OneTextPerError() {
    for (const IoErrorEntry& a : IO_ERROR_TEXTS) {
        int entries = 0;
        for (const IoErrorEntry& b : IO_ERROR_TEXTS) entries += a.error == b.error ? 1 : 0;
        if (entries != 1 || (a.error != IoError::None && *a.text == '\0')) return false;
    }
    return sizeof(IO_ERROR_TEXTS) / sizeof(IO_ERROR_TEXTS[0]) == static_cast<std::size_t>(IoError::NoMemory) + 1;
}
static_assert(OneTextPerError(), "IO_ERROR_TEXTS needs exactly one entry for each IoError");
}  // namespace io_result_detail

// The text the user sees for `error`.
constexpr const char* IoErrorText(IoError error) {
    for (const IoErrorEntry& entry : IO_ERROR_TEXTS) {
        if (entry.error == error) return entry.text;
    }
    return "";
}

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

constexpr IoStatus StatusOf(IoError error) {
    switch (error) {
        case IoError::None: return IoStatus::Ok;
        case IoError::NameTooLong: return IoStatus::PathTooLong;
        case IoError::Cancelled: return IoStatus::Cancelled;
        default: return IoStatus::Failed;
    }
}

class [[nodiscard]] IoResult {
public:
    static IoResult Success() { return IoResult(IoError::None); }
    // A success with something the user should know: what the load left out.
    static IoResult Success(std::string detail) { return IoResult(IoError::None, std::move(detail)); }
    static IoResult PathTooLong() { return IoResult(IoError::NameTooLong); }
    static IoResult Cancelled() { return IoResult(IoError::Cancelled); }
    // `systemError` is the system's code of the failure behind `error` (errno; GetLastError
    // on Windows), 0 when there is none; `detail` says why in the words of the library that
    // gave up (shown beside the message, never instead).
    static IoResult Failure(IoError error, int systemError = 0) { return IoResult(error, {}, systemError); }
    static IoResult Failure(IoError error, std::string detail) { return IoResult(error, std::move(detail)); }

    bool Ok() const { return error_ == IoError::None; }
    IoStatus Status() const { return StatusOf(error_); }
    IoError Error() const { return error_; }
    // The text the user must see; empty on success.
    const char* Message() const { return IoErrorText(error_); }
    // Why the system refused, for a user interface to add to the message; 0 when unknown.
    int SystemError() const { return systemError_; }
    // More for the status bar and standard error: on failure the reason a library gave, on
    // success what the load left out. Empty when there is nothing to add (always for .3ds).
    const std::string& Detail() const { return detail_; }

    // Set by a load that met a file cut short, whether it then succeeded or failed.
    const std::optional<CutShort>& CutShortFile() const { return cutShort_; }
    void SetCutShort(const CutShort& cut) { cutShort_ = cut; }

private:
    explicit IoResult(IoError error, std::string detail = {}, int systemError = 0)
        : error_(error), detail_(std::move(detail)), systemError_(systemError) {}

    IoError error_;
    std::string detail_;
    int systemError_;
    std::optional<CutShort> cutShort_;
};

}  // namespace trivert
