// What the tests keep of the results of loads and saves: the text of each failure, in
// order, as a window would show them in its error boxes.
#pragma once

#include <string>
#include <vector>

#include "scene/IoResult.h"

namespace trivert::testing {

struct ErrorLog {
    // Keeps the message of a failed result; returns whether it succeeded.
    bool Record(const IoResult& result) {
        if (!result.Ok()) errors.emplace_back(result.Message());
        return result.Ok();
    }

    std::vector<std::string> errors;
};

// One load: its error (if any), and whether it succeeded, after which a window shows the
// new rows and names the file in its title.
struct LoadReport : ErrorLog {
    explicit LoadReport(const IoResult& result) : loaded(Record(result)) {}
    bool loaded;
};

}  // namespace trivert::testing
