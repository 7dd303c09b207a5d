// What the tests keep of the results of loads and saves: the text of each failure, in
// order, as a window would show them in its error boxes, and the system's reason for it.
#pragma once

#include <string>
#include <vector>

#include "scene/IoResult.h"

namespace trivert::testing {

struct ErrorLog {
    // Keeps the message and the system's code of a failed result; returns whether it
    // succeeded.
    bool Record(const IoResult& result) {
        if (!result.Ok()) {
            errors.emplace_back(result.Message());
            systemErrors.push_back(result.SystemError());
        }
        return result.Ok();
    }

    std::vector<std::string> errors;
    std::vector<int> systemErrors;
};

// One load: its error (if any), and whether it succeeded, after which a window shows the
// new rows and names the file in its title.
struct LoadReport : ErrorLog {
    explicit LoadReport(const IoResult& result) : loaded(Record(result)) {}
    bool loaded;
};

}  // namespace trivert::testing
