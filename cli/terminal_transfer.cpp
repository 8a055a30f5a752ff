#include "cli/terminal_transfer.h"

#include <cerrno>
#include <cstring>

#include "cli/terminal_text.h"
#include "res/format_text.h"
#include "res/string_table.h"
#include "settings/log_file.h"

namespace dolvanik::cli {
namespace {

// The copy dialog's host, in lines: a message box becomes the file's line, the name field and
// the progress bar become the moment the line is written.
class LineHost : public TransferHost {
  public:
    LineHost(LogFile& log, const TerminalTransferOptions& options, std::FILE* out)
        : log_(log), options_(options), out_(out) {}

    void WriteLog(const std::string& text) override { log_.Write(text); }
    void ShowMessage(const std::string& text) override {
        // A file can fail twice over (its directory, then the file): both texts, on one line.
        std::string line = text;
        while (!line.empty() && line.back() == '\n') line.pop_back();
        for (char& c : line) {
            if (c == '\n' || c == '\r') c = ' ';
        }
        if (!failure_.empty()) failure_ += ' ';
        failure_ += line;
    }
    void ShowCurrentName(const std::string& name) override {
        name_ = name;
        failure_.clear();
    }
    void SetProgress(int) override {
        const std::string& outcome =
            !failure_.empty() ? failure_
                              : res::LoadString(options_.moveFiles ? res::IDS_TRANSFER_MOVED
                                                                   : res::IDS_TRANSFER_COPIED);
        WriteLine(out_, outcome, name_, options_);
    }

    // The failure text names the file too: on a terminal both are shown escaped.
    static void WriteLine(std::FILE* out, const std::string& outcome, std::string_view name,
                          const TerminalTransferOptions& options) {
        std::string line = options.onTerminal ? EscapeForTerminal(outcome, false) : outcome;
        line += '\t';
        line += options.onTerminal ? EscapeForTerminal(name, false) : std::string(name);
        line += options.terminator;
        std::fwrite(line.data(), 1, line.size(), out);
    }

  private:
    LogFile& log_;
    const TerminalTransferOptions& options_;
    std::FILE* out_;
    std::string name_;
    std::string failure_;
};

}  // namespace

TerminalTransferResult RunTerminalTransfer(const std::vector<const CompareEntry*>& rows,
                                           const std::string& sourceDir,
                                           const std::string& targetDir,
                                           const TerminalTransferOptions& options, std::FILE* out,
                                           std::string& logError) {
    TerminalTransferResult result;
    if (options.dryRun) {
        const std::string& action =
            res::LoadString(options.moveFiles ? res::IDS_MOVE_BUTTON : res::IDS_COPY_BUTTON);
        for (const CompareEntry* entry : rows) {
            LineHost::WriteLine(out, action, entry->name, options);
        }
        return result;
    }
    LogFile log;
    // The user asked for this log: a transfer without it would leave no record of its steps.
    errno = 0;
    if (!log.Open(options.logPath, false)) {
        logError = errno != 0 ? std::strerror(errno) : "not a regular file";
        result.logFailed = true;
        return result;
    }
    LineHost host(log, options, out);
    result.transfer =
        RunTransfer(rows, sourceDir, targetDir, options.moveFiles, host, &options.connect);
    log.Close();
    result.logWriteError = log.TakeWriteError();
    const std::string counts = TransferResultText(result.transfer, options.moveFiles);
    std::fputs(counts.c_str(), out);
    std::fputc(options.terminator, out);
    return result;
}

}  // namespace dolvanik::cli
