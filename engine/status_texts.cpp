/*
 * StatusTexts turns a run's progress events into the host's pane texts, gauge and log. The reading
 * phases set the message pane, FilesRead drives the file count and the gauge by files, and
 * BytesDone drives the byte gauge and, at each pair's end, the rate. PhaseStarted for the content
 * phase must come before BytesDone and ContentsDone, since it sets the start and last-step ticks
 * they measure from. Ticks are unsigned, so differences stay right across a wrap of the counter.
 */
#include "engine/status_texts.h"

#include "engine/compare_document.h"
#include "res/format_text.h"
#include "res/string_table.h"

namespace dolvanik {

void StatusTexts::RunStarting(int32_t refreshInterval) {
    refreshTime = refreshInterval;
    host_.SetPaneText(kPaneTime, std::string(), true);
}

void StatusTexts::PhaseStarted(RunPhase phase) {
    switch (phase) {
        case RunPhase::kReadingDir1:
            host_.SetPaneText(kPaneMessage, res::LoadString(res::IDS_READING_DIR1), true);
            break;
        case RunPhase::kReadingDir2:
            host_.SetPaneText(kPaneMessage, res::LoadString(res::IDS_READING_DIR2), true);
            break;
        case RunPhase::kContents:
            // All three start together, so the elapsed time, the gauge interval and the rate
            // interval count from the content phase's start.
            startTick = lastGaugeTick = lastRateTick = host_.GetTickCount();
            host_.SetGaugePercent(0);
            break;
    }
}

void StatusTexts::FilesRead(int32_t records, int32_t dir2FilesRead, bool passDone) {
    // While a pass is still reading only every tenth count is shown; at the pass's end the count
    // shows whatever it is.
    ShowFileCount(records, dir2FilesRead, !passDone);
}

void StatusTexts::PairStarted(std::string_view name) {
    // Shown at the status bar's next refresh of its texts: a pair of small files is over long
    // before a redraw would be seen.
    host_.SetPaneText(kPaneMessage, res::Format<res::IDS_READING_FILE>(name), false);
}

void StatusTexts::BytesDone(int64_t done, int64_t total, bool pairDone) {
    if (!pairDone) {
        UpdateByteGauge(done, total);
        return;
    }
    const uint32_t t = host_.GetTickCount();
    // Unsigned subtraction: lastRateTick 4294967000 and t 700 give 996, so a wrapped counter still
    // measures the interval, and the rate shows at most once per refreshTime.
    if (t - lastRateTick > static_cast<uint32_t>(refreshTime)) {
        lastRateTick = t;
        ShowRate(done, total);
    }
}

void StatusTexts::ContentsDone(int64_t done, int64_t total) {
    ShowRate(done, total);
    host_.SetGaugePercent(0);
    host_.SetGaugePercent(-1);
    ShowElapsed();
}

void StatusTexts::Cancelled(int32_t records, bool kept) {
    host_.SetPaneText(kPaneMessage,
                      res::LoadString(kept ? res::IDS_CANCELLED_INCOMPLETE : res::IDS_CANCELLED),
                      true);
    ShowRecordCount(records);
    host_.SetGaugePercent(0);
    host_.SetGaugePercent(-1);
}

void StatusTexts::Failure(const std::string& text, bool logged) {
    if (logged) host_.WriteLog(text);
    host_.ShowMessage(text);
}

void StatusTexts::DirectoryUnreadable(const std::string& path, int code) {
    host_.DirectoryUnreadable(path, code);
}

bool StatusTexts::CancelRequested() {
    return host_.PollEscape();
}

void StatusTexts::ShowFileCount(int32_t n, int32_t dir2FilesRead, bool everyTenth) {
    // n is the divisor of the gauge below, so zero records shows nothing.
    if (n == 0) return;
    if (everyTenth && n % 10 != 0) return;
    // Widened to 64 bits so the product cannot overflow; 250 files of directory 2 read against
    // 1000 records gives 25 percent.
    host_.SetGaugePercent(static_cast<int32_t>(static_cast<int64_t>(dir2FilesRead) * 100 / n));
    host_.SetPaneText(kPaneFiles, res::FormatText("Dateien: %d", n), true);
}

void StatusTexts::UpdateByteGauge(int64_t doneBytes, int64_t totalBytes) {
    const uint32_t t = host_.GetTickCount();
    if (t - lastGaugeTick <= static_cast<uint32_t>(refreshTime)) return;
    lastGaugeTick = t;
    if (totalBytes > 0) {
        double share = static_cast<double>(doneBytes) * 100.0 / static_cast<double>(totalBytes);
        // Files that grew since the scan can push the bytes done past the total: the gauge
        // stays full rather than running past its pane.
        host_.SetGaugePercent(static_cast<int32_t>(share > 100.0 ? 100.0 : share));
    }
}

void StatusTexts::ShowRate(int64_t doneBytes, int64_t totalBytes) {
    const uint32_t elapsed = host_.GetTickCount() - startTick;
    // An elapsed time of zero would divide by zero below.
    if (elapsed == 0) return;
    // Bytes per second: 52428800 bytes in 2000 ms give 26214400, shown as 25.00 MByte/Sek.
    const int64_t rate = doneBytes * 1000 / static_cast<int64_t>(elapsed);
    host_.SetPaneText(
        kPaneRate, res::FormatText("%5.2f MByte/Sek", static_cast<double>(rate) / 1048576.0), true);
    if (rate > 0) {
        // Past the total (files that grew since the scan) nothing remains, rather than the
        // wrapped low bits of a negative count.
        const int64_t remaining = doneBytes > totalBytes ? 0 : (totalBytes - doneBytes) / rate;
        // The remaining count is in seconds, since the rate is per second: 104857600 bytes left at
        // 26214400 per second give 4.
        host_.SetPaneText(kPaneTime,
                          "Restzeit: " + FormatDuration(static_cast<uint32_t>(remaining)), true);
    }
}

void StatusTexts::ShowRecordCount(int32_t records) {
    host_.SetPaneText(kPaneFiles, res::FormatText("Dateien: %d", static_cast<int>(records)), true);
}

void StatusTexts::ShowElapsed() {
    // Whole seconds since the content phase started, the fraction dropped.
    const uint32_t seconds = (host_.GetTickCount() - startTick) / 1000;
    host_.SetPaneText(kPaneTime, "Zeit: " + FormatDuration(seconds), true);
}

}  // namespace dolvanik
