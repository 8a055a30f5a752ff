// A program started beside this one that this one talks to: its standard input and output on one
// end of a socket pair, its standard error on a pipe. Started with an argument vector, never
// through a shell, so no word of it is ever interpreted.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace dolvanik::platform {

struct ChildProcess {
    pid_t pid = -1;
    // This end of the socket pair that is the program's standard input and output. A socket and
    // not two pipes: it can be written without the signal a pipe raises when the program is gone
    // (MSG_NOSIGNAL), and shut down one way.
    UniqueFd channel;
    UniqueFd errors;  // the program's standard error, to read
};

// Starts `arguments[0]`, searched on the PATH when it holds no "/", with the environment of this
// process. Nothing of this process's other files is passed on. `ownProcessGroup`: the program gets
// a process group of its own, so that a Ctrl-C on the terminal reaches only this process, which
// ends the program itself. Returns 0, or the system's error number of why the program could not
// be started (ENOENT when it is not found).
int StartChildProcess(const std::vector<std::string>& arguments, bool ownProcessGroup,
                      ChildProcess& child);

// Waits up to `milliseconds` for the child `pid` to end; its wait status into `status`. False
// when it still runs.
bool WaitForChild(pid_t pid, int milliseconds, int& status);

// Ends the child `pid`: it is given `graceMilliseconds` to end by itself (its input has been
// closed), then terminated, and killed if that does not end it either. Its wait status into
// `status`.
void EndChild(pid_t pid, int graceMilliseconds, int& status);

}  // namespace dolvanik::platform
