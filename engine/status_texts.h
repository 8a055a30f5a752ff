// The status texts of a run, made from its progress events in one place for the window and the
// terminal: which pane shows what, in German, and how often (the record count at every tenth
// file, the byte gauge and the rate at most once per `RefreshTime`).
#pragma once

#include <cstdint>
#include <string>

#include "engine/compare_host.h"
#include "engine/progress_sink.h"

namespace dolvanik {

class StatusTexts : public ProgressSink {
  public:
    explicit StatusTexts(CompareHost& host) : host_(host) {}

    // Milliseconds between two steps of the byte gauge or the rate; compared as unsigned.
    int32_t refreshTime = 1000;

    // The start of a command: the refresh interval of its settings, the time pane emptied.
    void RunStarting(int32_t refreshInterval);

    void PhaseStarted(RunPhase phase) override;
    void FilesRead(int32_t records, int32_t dir2FilesRead, bool passDone) override;
    void PairStarted(std::string_view name) override;
    void BytesDone(int64_t done, int64_t total, bool pairDone) override;
    void ContentsDone(int64_t done, int64_t total) override;
    void Cancelled(int32_t records, bool kept) override;
    void Failure(const std::string& text, bool logged) override;
    std::string PathInMessage(const std::string& path) override {
        return host_.PathInMessage(path);
    }
    void DirectoryUnreadable(const std::string& path, int code) override;
    bool CancelRequested() override;

    // The single displays. The record count and the gauge by files (`everyTenth`: only when the
    // count is a multiple of ten); the gauge by bytes; the average rate and the remaining time;
    // the duration of the content phase.
    void ShowFileCount(int32_t records, int32_t dir2FilesRead, bool everyTenth);
    void UpdateByteGauge(int64_t done, int64_t total);
    void ShowRate(int64_t done, int64_t total);
    void ShowElapsed();
    // The number of records of the result, in the files pane.
    void ShowRecordCount(int32_t records);

    uint32_t startTick = 0;  // the start of the content phase
    uint32_t lastGaugeTick = 0;
    uint32_t lastRateTick = 0;

  private:
    CompareHost& host_;
};

}  // namespace dolvanik
