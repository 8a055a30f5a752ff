/*
 * Shows a comparison run on a terminal. Pane texts and the gauge are stored as they arrive and
 * joined into one progress line on standard error. That line is redrawn in place at most once per
 * refresh interval and is erased before any message is printed. Every message and unreadable
 * directory adds to a failure count that callers read once the run ends. The summary finishes the
 * progress, then prints each flag's count in table columns.
 */
#include "cli/terminal_host.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

#include "cli/terminal_text.h"
#include "engine/flag_table.h"
#include "platform/tick_count.h"
#include "res/format_text.h"
#include "res/string_table.h"
#include "rows/flag_counts.h"

namespace dolvanik::cli {

CompareRequest MakeRequest(const RunOptions& options, const AppSettings& settings) {
    // The fields follow the member order of `CompareRequest`: directory 1, directory 2, the two
    // subdirectory switches, then the settings.
    return {options.dir1, options.dir2, options.withSubdirectories, options.onlyDir1Subdirectories,
            settings};
}

TerminalHost::TerminalHost(AppSettings settings, bool progress,
                           const std::atomic<bool>& interrupted, std::FILE* err)
    : settings_(std::move(settings)),
      progress_(progress),
      interrupted_(interrupted),
      err_(err),
      errIsTerminal_(::isatty(::fileno(err)) != 0) {}

uint32_t TerminalHost::GetTickCount() {
    return platform::GetTickCount();
}

void TerminalHost::SetPaneText(int indicator, const std::string& text, bool) {
    switch (indicator) {
        case kPaneMessage:
            message_ = text;
            break;
        case kPaneFiles:
            files_ = text;
            break;
        case kPaneRate:
            rate_ = text;
            break;
        case kPaneTime:
            time_ = text;
            break;
        // Unknown indicators are ignored and trigger no redraw.
        default:
            return;
    }
    DrawProgress(false);
}

void TerminalHost::SetGaugePercent(int percent) {
    gauge_ = percent;
    DrawProgress(false);
}

std::string TerminalHost::ProgressLine() const {
    std::string line = message_;
    auto add = [&line](const std::string& part) {
        // A single space counts as an empty pane.
        if (part.empty() || part == " ") return;
        if (!line.empty()) line += " | ";
        line += part;
    };
    // A negative gauge shows no percentage. For example, message "Lese", gauge 40 and files "12"
    // give "Lese | 40% | 12".
    if (gauge_ >= 0) add(res::FormatText("%d%%", gauge_));
    add(files_);
    add(rate_);
    add(time_);
    return line;
}

void TerminalHost::DrawProgress(bool force) {
    if (!progress_) return;
    uint32_t now = GetTickCount();
    // The unsigned subtraction stays correct when the tick count wraps around. The first draw is
    // never held back.
    if (!force && drawnOnce_ && now - lastDraw_ <= static_cast<uint32_t>(settings_.RefreshTime)) {
        return;
    }
    std::string line = EscapeForTerminal(ProgressLine(), false);
    // Nothing to show yet (the run begins by emptying a pane): the first refresh interval
    // starts with the first text, so that "Lese Verzeichnis 1 ein ..." appears at once.
    if (line.empty() && !force) return;
    drawnOnce_ = true;
    lastDraw_ = now;
    // One line only: cut to the terminal's width so that it can be rewritten in place. Only
    // the display is cut; the name on it may end in the middle of a character.
    struct winsize size {};
    // On 80 columns, a line of 80 bytes or more is cut to 79, so the cursor never wraps to a
    // second row.
    if (::ioctl(::fileno(err_), TIOCGWINSZ, &size) == 0 && size.ws_col > 1 &&
        line.size() >= size.ws_col) {
        line.resize(size.ws_col - 1);
    }
    // The carriage return goes back to the line start, and ESC [K erases the rest of the previous,
    // longer line.
    std::fprintf(err_, "\r%s\x1b[K", line.c_str());
    std::fflush(err_);
    lineShown_ = true;
}

void TerminalHost::ClearProgress() {
    if (!lineShown_) return;
    std::fputs("\r\x1b[K", err_);
    lineShown_ = false;
}

void TerminalHost::ShowMessage(const std::string& text) {
    // Every message counts as a failure, even when it is only informational text.
    ++failures_;
    ClearProgress();
    std::string message = errIsTerminal_ ? EscapeForTerminal(text, true) : text;
    while (!message.empty() && message.back() == '\n') message.pop_back();
    std::fprintf(err_, "%s\n", message.c_str());
    std::fflush(err_);
}

std::string TerminalHost::PathInMessage(const std::string& path) {
    return EscapeForTerminal(path, false);
}

void TerminalHost::DirectoryUnreadable(const std::string& path, int code) {
    ++failures_;
    ClearProgress();
    std::fprintf(err_, "dolvanik-cli: cannot read directory '%s': %s\n",
                 PathInMessage(path).c_str(), std::strerror(code));
    std::fflush(err_);
}

void TerminalHost::FinishProgress() {
    DrawProgress(true);
    ClearProgress();
    // The closing figures line is printed only when the time pane holds real text.
    if (progress_ && !time_.empty() && time_ != " ") {
        std::fprintf(err_, "%s  %s  %s\n", files_.c_str(), rate_.c_str(), time_.c_str());
    }
}

void TerminalHost::ShowSummary(const std::vector<CompareEntry*>& entries) {
    FinishProgress();
    const auto counts = CountFlags(entries);
    const std::string unreadable = UnreadableLine(CountUnreadable(entries));
    const auto& flags = FlagsInSummaryOrder();
    for (size_t i = 0; i < flags.size(); ++i) {
        // The code takes 4 columns, a space, the count 10 more, then two spaces, so descriptions
        // start at column 17.
        std::fprintf(err_, "%-4s %10d  %s\n", res::LoadString(flags[i].codeStringId).c_str(),
                     counts[i], res::LoadString(flags[i].descriptionStringId).c_str());
        // Under "<>", in the column of the descriptions.
        if (flags[i].bit == kFlagUnequal && !unreadable.empty()) {
            // Seventeen blanks put the unreadable line under the descriptions column.
            std::fprintf(err_, "%17s%s\n", "", unreadable.c_str());
        }
    }
    // What a manifest could not tell, said plainly under the counts.
    for (const std::string& line : UncheckedLines(entries))
        std::fprintf(err_, "%s\n", line.c_str());
    std::fflush(err_);
}

}  // namespace dolvanik::cli
