#include "engine/compare_document.h"
#include "platform/system_error.h"
#include "res/format_text.h"

namespace dolvanik {

void CompareDocument::ShowFileCount(bool everyTenth) {
    const int32_t n = static_cast<int32_t>(entries.size());
    if (n == 0) return;
    if (everyTenth && n % 10 != 0) return;
    host_->SetGaugePercent(static_cast<int32_t>(static_cast<int64_t>(scanCount) * 100 / n));
    host_->SetPaneText(kPaneFiles, res::FormatText("Dateien: %d", n), true);
}

void CompareDocument::UpdateByteGauge() {
    const uint32_t t = host_->GetTickCount();
    if (t - lastGaugeTick <= static_cast<uint32_t>(runSettings.RefreshTime)) return;
    lastGaugeTick = t;
    if (totalBytes > 0) {
        double share = static_cast<double>(doneBytes) * 100.0 / static_cast<double>(totalBytes);
        // Files that grew since the scan can push the bytes done past the total: the gauge
        // stays full rather than running past its pane.
        host_->SetGaugePercent(static_cast<int32_t>(share > 100.0 ? 100.0 : share));
    }
}

void CompareDocument::ShowRate() {
    const uint32_t elapsed = host_->GetTickCount() - startTick;
    if (elapsed == 0) return;
    const int64_t rate = doneBytes * 1000 / static_cast<int64_t>(elapsed);
    host_->SetPaneText(
        kPaneRate, res::FormatText("%5.2f MByte/Sek", static_cast<double>(rate) / 1048576.0), true);
    if (rate > 0) {
        // Past the total (files that grew since the scan) nothing remains, rather than the
        // wrapped low bits of a negative count.
        const int64_t remaining = doneBytes > totalBytes ? 0 : (totalBytes - doneBytes) / rate;
        host_->SetPaneText(kPaneTime,
                           "Restzeit: " + FormatDuration(static_cast<uint32_t>(remaining)), true);
    }
}

void CompareDocument::ShowElapsed() {
    const uint32_t seconds = (host_->GetTickCount() - startTick) / 1000;
    host_->SetPaneText(kPaneTime, "Zeit: " + FormatDuration(seconds), true);
}

std::string FormatDuration(uint32_t s) {
    const uint32_t h = s / 3600;
    const uint32_t m = (s % 3600) / 60;
    const uint32_t sec = s % 60;
    if (h > 0) return res::FormatText("%u:%02u:%02u Std", h, m, sec);
    if (m > 0) return res::FormatText("%u:%02u Min", m, sec);
    return res::FormatText("%u Sekunden", sec);
}

std::string FormatSystemError(int32_t code) {
    return res::FormatText("%s\nFehlercode = %d", platform::SystemErrorText(code).c_str(), code);
}

}  // namespace dolvanik
