// Copying or moving from the terminal: the copy dialog's loop (transfer/transfer_run) with one
// line per file on standard output instead of the dialog's fields and message boxes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/compare_entry.h"
#include "remote/remote_tree.h"
#include "transfer/transfer_run.h"

namespace dolvanik::cli {

struct TerminalTransferOptions {
    bool moveFiles = false;
    bool dryRun = false;  // list what would be done; nothing is touched, no log is written
    std::string logPath;  // empty = no log
    char terminator = '\n';
    bool onTerminal = false;  // standard output is a terminal: control characters escaped
    // How a directory on another machine is reached (the settings SshProgramm and
    // EntferntesProgramm).
    remote::ConnectOptions connect;
};

struct TerminalTransferResult {
    TransferResult transfer;
    bool logFailed = false;  // the log could not be opened: nothing was transferred
    int logWriteError = 0;   // the system's error number of a log write that failed, or 0
};

// Transfers the files of `rows` from `sourceDir` into `targetDir` (both ending in the
// separator). Each file gives one line on `out`: "kopiert" or "verschoben", or the failure text
// on one line, then a tab and the relative name; at the end the dialog's result line with the
// counts. A dry run gives "Kopieren" or "Verschieben", a tab and the name, and nothing else.
// `logError` receives why the log file could not be opened.

TerminalTransferResult RunTerminalTransfer(const std::vector<const CompareEntry*>& rows,
                                           const std::string& sourceDir,
                                           const std::string& targetDir,
                                           const TerminalTransferOptions& options, std::FILE* out,
                                           std::string& logError);

}  // namespace dolvanik::cli
