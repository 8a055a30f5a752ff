#include "engine/content_compare.h"

#include <cstring>
#include <functional>
#include <new>
#include <system_error>

#include "engine/compare_document.h"
#include "platform/compare_file.h"
#include "platform/deferred_close.h"
#include "platform/directory_cache.h"
#include "platform/side_thread.h"
#include "res/format_text.h"
#include "res/string_table.h"

namespace dolvanik {
namespace {

// From this size on, the two files of a pair are read at the same time: with the ReadFile
// algorithm from the open on, with the CFile algorithm chunk by chunk. Below it, handing the
// work to the other thread costs about what the work itself does (measured: a run over 200,000
// pairs of 1 to 4 KB took 7 % longer with every pair handed over).
constexpr int64_t kSideReadMinimum = 8 * 1024;

// The helper object made at the first call and kept; nullptr once the system had no thread or
// memory for it, and the work is done on the calling thread instead.
template <typename Helper>
Helper* MadeOnce(std::unique_ptr<Helper>& made, bool& failed) {
    if (!made && !failed) {
        try {
            made = std::make_unique<Helper>();
        } catch (const std::system_error&) {
            failed = true;
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    }
    return made.get();
}

// Both jobs: at the same time when there is a side thread, else one after the other here.
void RunBoth(platform::SideThread* side, const std::function<void()>& first,
             const std::function<void()>& second) {
    if (side != nullptr) {
        side->RunBoth(first, second);
    } else {
        first();
        second();
    }
}

}  // namespace

ContentComparison::ContentComparison(ProgressSink* sink) : sink_(sink) {}

ContentComparison::~ContentComparison() = default;

void ContentComparison::Finish() {
    sideThread_.reset();
    sideThreadFailed_ = false;
    closer_.reset();
    closerFailed_ = false;
    for (auto& directories : directories_) directories.reset();
}

platform::SideThread* ContentComparison::SideReader(int64_t size) {
    if (size < kSideReadMinimum) return nullptr;
    return MadeOnce(sideThread_, sideThreadFailed_);
}

platform::DeferredClose* ContentComparison::Closer() {
    return MadeOnce(closer_, closerFailed_);
}

platform::DirectoryCache* ContentComparison::Directories(int side) {
    std::unique_ptr<platform::DirectoryCache>& directories = directories_[side - 1];
    if (!directories) {
        try {
            directories = std::make_unique<platform::DirectoryCache>();
        } catch (const std::bad_alloc&) {
            return nullptr;  // each file is opened by its whole path
        }
    }
    return directories.get();
}

void ContentComparison::Start(const std::string& dir1, const std::string& dir2) {
    runDir1 = dir1;
    runDir2 = dir2;
    totalBytes = 0;
    doneBytes = 0;
    cancelled = false;
}

// Obtained at the first comparison and kept for the life of the comparison: a run of many small
// pairs then costs no allocation per pair. nullptr when the memory cannot be had.
ContentComparison::CompareBuffers* ContentComparison::Buffers() {
    if (!buffers_) {
        try {
            buffers_ = std::make_unique<CompareBuffers>();
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return buffers_.get();
}

void ContentComparison::Fail(const std::string& text, bool logged) {
    if (!pairFailure_.empty()) pairFailure_ += '\n';
    pairFailure_ += text;
    sink_->Failure(text, logged);
}

void ContentComparison::ReportReadError(const std::string& path1, const std::string& path2,
                                        int code) {
    std::string detail = FormatSystemError(code);
    Fail(res::Format<res::IDS_READ_ERROR>(sink_->PathInMessage(path1), sink_->PathInMessage(path2),
                                          detail));
}

bool ContentComparison::AsScanned(const std::string& path, bool regular, int64_t sizeAtOpen,
                                  int64_t size) {
    // A directory or a fifo would read as empty: two of them would look equal unread.
    if (!regular) {
        Fail(res::Format<res::IDS_NOT_REGULAR_FILE>(sink_->PathInMessage(path)));
        return false;
    }
    if (sizeAtOpen != size) {
        Fail(res::Format<res::IDS_FILE_CHANGED>(sink_->PathInMessage(path)));
        return false;
    }
    return true;
}

bool ContentComparison::ReadsAsScanned(const std::string& path1, size_t n1,
                                       const std::string& path2, size_t n2, int64_t position,
                                       int64_t size) {
    // A pair the system reports with no size (files of the kernel's) is read to its end: its
    // reads need only agree.
    if (size == 0 && n1 == n2) return true;
    const int64_t left = size > position ? size - position : 0;
    const auto expected = static_cast<size_t>(
        left < static_cast<int64_t>(kCompareChunkSize) ? left : kCompareChunkSize);
    // Short: the file ends before its size, it shrank. Long: it grew since it was opened.
    if (n1 != expected) Fail(res::Format<res::IDS_FILE_CHANGED>(sink_->PathInMessage(path1)));
    if (n2 != expected) Fail(res::Format<res::IDS_FILE_CHANGED>(sink_->PathInMessage(path2)));
    return n1 == expected && n2 == expected;
}

PairContent ContentComparison::Verdict(bool differs) const {
    if (!pairFailure_.empty()) return PairContent::kUnreadable;
    return differs ? PairContent::kDifferent : PairContent::kEqual;
}

// The common start of both algorithms: the buffers and the pair's name in the status line.
// Without buffers the failure is shown and nothing is read (the pair cannot be compared).
ContentComparison::CompareBuffers* ContentComparison::BeginPair(std::string_view name) {
    pairFailure_.clear();
    CompareBuffers* buffers = Buffers();
    if (buffers == nullptr) {
        Fail(res::LoadString(res::IDS_OUT_OF_MEMORY), false);
        return nullptr;
    }
    sink_->PairStarted(name);
    return buffers;
}

// Compares one pair of chunks. On a difference the whole pair counts as done.
bool ContentComparison::CompareChunk(const char* a, const char* b, size_t n, int64_t savedDone,
                                     int64_t size) {
    if (std::memcmp(a, b, n) == 0) return true;
    doneBytes = savedDone + size;
    return false;
}

// Escape is polled between the chunks of a pair too, so that a pair of many gigabytes does not
// hold a cancel until its end. Only after a full chunk: a short one ends the pair anyway. The
// host keeps its poll cheap (the window dispatches its events at most every few dozen ms).
bool ContentComparison::CancelBetweenChunks() {
    if (sink_ == nullptr || !sink_->CancelRequested()) return false;
    cancelled = true;
    return true;
}

// Each file must read as the scan saw it: every read gives what the scan's size leaves (a whole
// chunk, the rest, then nothing), so that a file that changed is never taken for equal.
PairContent ContentComparison::CompareContentsCFile(std::string_view name, int64_t size,
                                                    std::string_view nameInDir2) {
    const std::string path1 = std::string(runDir1).append(name);
    const std::string path2 = std::string(runDir2).append(nameInDir2);
    CompareBuffers* buffers = BeginPair(name);
    if (buffers == nullptr) return Verdict(false);
    bool differs = false;
    const int64_t savedDone = doneBytes;
    try {
        platform::StreamFile file1(path1, Directories(1));
        platform::StreamFile file2(path2, Directories(2));
        const bool scanned1 = AsScanned(path1, file1.IsRegular(), file1.SizeAtOpen(), size);
        const bool scanned2 = AsScanned(path2, file2.IsRegular(), file2.SizeAtOpen(), size);
        if (!scanned1 || !scanned2) return Verdict(false);
        size_t n1 = 0;
        size_t n2 = 0;
        const std::function<void()> read1 = [&] {
            n1 = file1.Read(buffers->first.get(), kCompareChunkSize);
        };
        const std::function<void()> read2 = [&] {
            n2 = file2.Read(buffers->second.get(), kCompareChunkSize);
        };
        platform::SideThread* side = SideReader(size);
        int64_t position = 0;
        for (;;) {
            // The first file's error is the one reported, as when the reads run in turn.
            RunBoth(side, read1, read2);
            if (!ReadsAsScanned(path1, n1, path2, n2, position, size)) break;
            if (n1 == 0) break;
            position += static_cast<int64_t>(n1);
            doneBytes += static_cast<int64_t>(n1);
            sink_->BytesDone(doneBytes, totalBytes, false);
            if (!CompareChunk(buffers->first.get(), buffers->second.get(), n1, savedDone, size)) {
                differs = true;
                break;
            }
            if (n1 == kCompareChunkSize && CancelBetweenChunks()) break;
        }
    } catch (const platform::FileException& e) {
        ReportReadError(path1, path2, e.code);
    }
    return Verdict(differs);
}

PairContent ContentComparison::CompareContentsReadFile(std::string_view name, int64_t size,
                                                       std::string_view nameInDir2) {
    const std::string path1 = std::string(runDir1).append(name);
    const std::string path2 = std::string(runDir2).append(nameInDir2);
    CompareBuffers* buffers = BeginPair(name);
    if (buffers == nullptr) return Verdict(false);
    bool differs = false;
    const int64_t savedDone = doneBytes;

    auto reportOpenFailure = [this](const std::string& path) {
        Fail(res::Format<res::IDS_OPEN_ERROR>(sink_->PathInMessage(path)));
    };
    platform::HandleFile file1;
    platform::HandleFile file2;
    platform::DirectoryCache* directories1 = Directories(1);
    platform::DirectoryCache* directories2 = Directories(2);
    platform::DeferredClose* closer = Closer();
    size_t n1 = 0;
    size_t n2 = 0;
    int error1 = 0;
    int error2 = 0;
    int open1 = 0;
    int open2 = 0;
    // From kSideReadMinimum on, each file is opened and its first chunk read on a thread of its
    // own (an open that fails leaves its chunk empty). The failures are reported in the order
    // of a run one after the other: the first file's open, the second file's open, then a read.
    const std::function<void()> start1 = [&] {
        open1 = file1.Open(path1, directories1, closer);
        if (open1 == 0) error1 = file1.Read(buffers->first.get(), kCompareChunkSize, n1);
    };
    const std::function<void()> start2 = [&] {
        open2 = file2.Open(path2, directories2, closer);
        if (open2 == 0) error2 = file2.Read(buffers->second.get(), kCompareChunkSize, n2);
    };
    const std::function<void()> read1 = [&] {
        error1 = file1.Read(buffers->first.get(), kCompareChunkSize, n1);
    };
    const std::function<void()> read2 = [&] {
        error2 = file2.Read(buffers->second.get(), kCompareChunkSize, n2);
    };
    platform::SideThread* side = SideReader(size);
    if (side != nullptr) {
        side->RunBoth(start1, start2);
    } else {
        // One after the other, nothing is read unless both files opened.
        open1 = file1.Open(path1, directories1, closer);
        open2 = file2.Open(path2, directories2, closer);
        if (open1 == 0 && open2 == 0) {
            read1();
            read2();
        }
    }
    if (open1 != 0) reportOpenFailure(path1);
    if (open2 != 0) reportOpenFailure(path2);
    if (open1 != 0 || open2 != 0) return Verdict(false);
    // What was read of a file that is not as scanned is not looked at.
    const bool scanned1 = AsScanned(path1, file1.IsRegular(), file1.SizeAtOpen(), size);
    const bool scanned2 = AsScanned(path2, file2.IsRegular(), file2.SizeAtOpen(), size);
    if (!scanned1 || !scanned2) return Verdict(false);
    int64_t position = 0;
    for (;;) {
        if (error1 != 0 || error2 != 0) {
            ReportReadError(path1, path2, error1 != 0 ? error1 : error2);
            break;
        }
        if (!ReadsAsScanned(path1, n1, path2, n2, position, size)) break;
        position += static_cast<int64_t>(n1);
        doneBytes += static_cast<int64_t>(n1);
        sink_->BytesDone(doneBytes, totalBytes, false);
        if (!CompareChunk(buffers->first.get(), buffers->second.get(), n1, savedDone, size)) {
            differs = true;
            break;
        }
        if (n1 != kCompareChunkSize || CancelBetweenChunks()) break;
        RunBoth(side, read1, read2);
    }
    return Verdict(differs);
}

}  // namespace dolvanik
