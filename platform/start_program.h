// Starting another program beside this one, as the compare program of a differing pair is.
#pragma once

#include <string>
#include <vector>

namespace dolvanik::platform {

// Starts the program `arguments[0]` (a path; no search on the PATH) with that argument vector and
// this process's environment, and does not wait for it: it runs on after this process ends, and
// leaves no process behind to be waited for. Returns 0 once the program runs, or the system's
// error number of why it could not be started (arguments too long, not executable, ...).
int StartProgram(const std::vector<std::string>& arguments);

}  // namespace dolvanik::platform
