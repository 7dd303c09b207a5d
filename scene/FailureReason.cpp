/*
 * Starts from the system's text and appends the detail, with "; " only between two non-empty
 * parts.
 */
#include "scene/FailureReason.h"

#include "os/SystemErrorText.h"

namespace trivert {

std::string FailureReason(const IoResult& result) {
    std::string reason = os::SystemErrorText(result.SystemError());
    if (!result.Detail().empty()) reason += (reason.empty() ? "" : "; ") + result.Detail();
    return reason;
}

}  // namespace trivert
