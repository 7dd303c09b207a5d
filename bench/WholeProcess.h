// A program run to its end as a process of its own, timed from outside: what the
// benchmarks that compare whole commands share.
#pragma once

#include <string>
#include <vector>

namespace trivert::bench {

// Runs `argv` (the program found on PATH when its name has no slash) with its output thrown
// away: the elapsed seconds, or -1 when it could not be started or did not exit with
// status 0.
double TimeProcess(const std::vector<std::string>& argv);

}  // namespace trivert::bench
