#include "engine/content_compare.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <new>
#include <system_error>

#include "engine/cold_read_signal.h"
#include "engine/compare_document.h"
#include "engine/digests_in_flight.h"
#include "engine/pairs_in_flight.h"
#include "engine/side_reader.h"
#include "platform/compare_file.h"
#include "platform/deferred_close.h"
#include "platform/directory_cache.h"
#include "res/format_text.h"
#include "res/string_table.h"

namespace dolvanik {
namespace {

// The threads that read pairs ahead of the comparison. Two keep two processors busy where the
// files are in memory; where they come from a disk the page cache warmer asks for more at once.
constexpr size_t kReadingThreads = 2;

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

}  // namespace

ContentComparison::ContentComparison(ProgressSink* sink) : sink_(sink) {}

ContentComparison::~ContentComparison() = default;

void ContentComparison::Finish() {
    for (auto& checker : checkers_) checker.reset();
    closer_.reset();
    closerFailed_ = false;
    for (auto& directories : directories_) directories.reset();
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
    treeLost = 0;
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
    return ReadCFile(path1, path2, size, buffers);
}

PairContent ContentComparison::ReadCFile(const std::string& path1, const std::string& path2,
                                         int64_t size, CompareBuffers* buffers) {
    bool differs = false;
    const int64_t savedDone = doneBytes;
    try {
        platform::StreamFile file1(path1, Directories(1));
        platform::StreamFile file2(path2, Directories(2));
        const bool scanned1 = AsScanned(path1, file1.IsRegular(), file1.SizeAtOpen(), size);
        const bool scanned2 = AsScanned(path2, file2.IsRegular(), file2.SizeAtOpen(), size);
        if (!scanned1 || !scanned2) return Verdict(false);
        int64_t position = 0;
        for (;;) {
            // The first file's error is the one reported.
            const size_t n1 = file1.Read(buffers->first.get(), kCompareChunkSize);
            const size_t n2 = file2.Read(buffers->second.get(), kCompareChunkSize);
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
    return ReadReadFile(path1, path2, size, buffers);
}

PairContent ContentComparison::ReadReadFile(const std::string& path1, const std::string& path2,
                                            int64_t size, CompareBuffers* buffers) {
    bool differs = false;
    const int64_t savedDone = doneBytes;
    platform::HandleFile file1;
    platform::HandleFile file2;
    platform::DeferredClose* closer = Closer();
    // Both files are tried, each failure reported; nothing is read unless both opened.
    const int open1 = file1.Open(path1, Directories(1), closer);
    const int open2 = file2.Open(path2, Directories(2), closer);
    for (const auto& [open, path] : {std::pair{open1, &path1}, std::pair{open2, &path2}}) {
        if (open != 0) Fail(res::Format<res::IDS_OPEN_ERROR>(sink_->PathInMessage(*path)));
    }
    if (open1 != 0 || open2 != 0) return Verdict(false);
    // What would be read of a file that is not as scanned is not looked at.
    const bool scanned1 = AsScanned(path1, file1.IsRegular(), file1.SizeAtOpen(), size);
    const bool scanned2 = AsScanned(path2, file2.IsRegular(), file2.SizeAtOpen(), size);
    if (!scanned1 || !scanned2) return Verdict(false);
    int64_t position = 0;
    for (;;) {
        size_t n1 = 0;
        size_t n2 = 0;
        const int error1 = file1.Read(buffers->first.get(), kCompareChunkSize, n1);
        const int error2 = file2.Read(buffers->second.get(), kCompareChunkSize, n2);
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
    }
    return Verdict(differs);
}

std::unique_ptr<PairsInFlight> ContentComparison::ReadAhead(
    size_t pairs,
    std::function<void(size_t pair, std::string& name1, std::string& name2, int64_t& size)>
        pairAt) {
    const std::string dir1 = runDir1;
    const std::string dir2 = runDir2;
    SideReader* checkers[2] = {Checker(1), Checker(2)};
    if (checkers[0] == nullptr || checkers[1] == nullptr) return nullptr;
    try {
        return std::make_unique<PairsInFlight>(
            pairs,
            [pairAt = std::move(pairAt)](size_t pair, PairsInFlight::Pair& into) {
                pairAt(pair, into.name1, into.name2, into.size);
            },
            [dir1, dir2](int side) { return MakeLocalReader(side == 1 ? dir1 : dir2); }, checkers,
            kReadingThreads);
    } catch (const std::system_error&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

SideReader* ContentComparison::Checker(int side) {
    std::unique_ptr<SideReader>& checker = checkers_[side - 1];
    if (!checker) {
        try {
            checker = MakeLocalReader(side == 1 ? runDir1 : runDir2);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return checker.get();
}

PairContent ContentComparison::ComparePair(bool readFile, PairsInFlight* ahead, size_t pair,
                                           std::string_view name, int64_t size,
                                           std::string_view nameInDir2) {
    const std::string path1 = std::string(runDir1).append(name);
    const std::string path2 = std::string(runDir2).append(nameInDir2);
    CompareBuffers* buffers = BeginPair(name);
    if (buffers == nullptr) return Verdict(false);
    if (ahead != nullptr) {
        const int64_t savedDone = doneBytes;
        PairContent content = PairContent::kEqual;
        if (FromAhead(readFile, *ahead, pair, name, size, nameInDir2, content)) return content;
        // Read again from its start: the bytes counted so far are counted again.
        doneBytes = savedDone;
    }
    const auto began = std::chrono::steady_clock::now();
    const PairContent content = readFile ? ReadReadFile(path1, path2, size, buffers)
                                         : ReadCFile(path1, path2, size, buffers);
    pairFromDisk_ = ColdReadSignal::Slow(std::chrono::steady_clock::now() - began, size);
    return content;
}

bool ContentComparison::FromAhead(bool readFile, PairsInFlight& ahead, size_t pair,
                                  std::string_view name, int64_t size, std::string_view nameInDir2,
                                  PairContent& content) {
    const int64_t savedDone = doneBytes;
    auto chunkSize = [size](int64_t chunk) {
        const int64_t left = size - chunk * static_cast<int64_t>(kCompareChunkSize);
        return left < static_cast<int64_t>(kCompareChunkSize)
                   ? left
                   : static_cast<int64_t>(kCompareChunkSize);
    };
    // Each chunk found equal is counted as the algorithms count it while they read, Escape
    // polled after each whole one.
    int64_t seen = 0;
    PairsInFlight::Progress progress;
    for (;;) {
        progress = ahead.Wait(pair, seen);
        for (; seen < progress.chunksEqual; ++seen) {
            const int64_t n = chunkSize(seen);
            doneBytes += n;
            sink_->BytesDone(doneBytes, totalBytes, false);
            if (n == static_cast<int64_t>(kCompareChunkSize) && CancelBetweenChunks()) {
                content = Verdict(false);
                return true;
            }
        }
        if (progress.finding != PairsInFlight::Finding::kReading) break;
    }
    if (progress.finding == PairsInFlight::Finding::kUnsettled) return false;
    const bool differs = progress.finding == PairsInFlight::Finding::kDifferent;
    // The checkers are there: ReadAhead made them.
    if (!checkers_[0]->UnchangedSince(pair, name, size, progress.start, progress.linkFree) ||
        !checkers_[1]->UnchangedSince(pair, nameInDir2, size, progress.start, progress.linkFree)) {
        return false;
    }
    if (differs) {
        // The chunk that differs is counted, then the whole pair.
        doneBytes += chunkSize(seen);
        sink_->BytesDone(doneBytes, totalBytes, false);
        doneBytes = savedDone + size;
    } else if (readFile && size % static_cast<int64_t>(kCompareChunkSize) == 0) {
        // The second algorithm counts the read that finds the end after a whole chunk.
        sink_->BytesDone(doneBytes, totalBytes, false);
    }
    content = differs ? PairContent::kDifferent : PairContent::kEqual;
    pairFromDisk_ = progress.waited;
    return true;
}

PairContent ContentComparison::ComparePairByDigests(bool readFile, DigestsInFlight& digests,
                                                    size_t pair, std::string_view name,
                                                    int64_t size, std::string_view nameInDir2) {
    const std::string path1 = std::string(runDir1).append(name);
    const std::string path2 = std::string(runDir2).append(nameInDir2);
    pairFailure_.clear();
    pairFromDisk_ = false;
    sink_->PairStarted(name);
    const int64_t savedDone = doneBytes;
    TreeDigest first;
    TreeDigest second;
    int lostSide = 0;
    // The bytes hashed on both sides count as compared, as the chunks read on both sides do.
    const int code = digests.Wait(
        pair, first, second,
        [&](int64_t hashed) {
            if (savedDone + hashed == doneBytes) return;
            doneBytes = savedDone + hashed;
            sink_->BytesDone(doneBytes, totalBytes, false);
        },
        [this] { return CancelBetweenChunks(); }, lostSide);
    if (code != 0) {
        doneBytes = savedDone;
        cancelled = true;
        if (code == kTreeUnreachable) treeLost = lostSide;
        return Verdict(false);
    }
    const std::vector<std::string> texts = DigestFailureTexts(
        readFile, sink_->PathInMessage(path1), first, sink_->PathInMessage(path2), second);
    for (const std::string& text : texts) Fail(text);
    if (!texts.empty()) {
        doneBytes = savedDone;
        return Verdict(false);
    }
    doneBytes = savedDone + size;
    sink_->BytesDone(doneBytes, totalBytes, false);
    // A manifest's file without a digest of the run's kind cannot be compared by content.
    if (first.digest.kind == platform::DigestKind::kNone ||
        first.digest.kind != second.digest.kind) {
        return PairContent::kUnchecked;
    }
    return Verdict(first.digest != second.digest);
}

std::string ReadFailureDetail(int code) {
    if (code == EXDEV) return res::LoadString(res::IDS_REMOTE_OUTSIDE) + "\n";
    return FormatSystemError(code);
}

std::vector<std::string> DigestFailureTexts(bool readFile, const std::string& path1,
                                            const TreeDigest& first, const std::string& path2,
                                            const TreeDigest& second) {
    using platform::FileFailure;
    std::vector<std::string> texts;
    const TreeDigest* sides[2] = {&first, &second};
    const std::string* paths[2] = {&path1, &path2};
    auto readError = [&](int code) {
        texts.push_back(res::Format<res::IDS_READ_ERROR>(path1, path2, ReadFailureDetail(code)));
    };
    // Opening: the first algorithm stops at the first file that does not open, the second tries
    // both and tells each.
    for (int side = 0; side < 2; ++side) {
        if (sides[side]->failure != FileFailure::kOpen) continue;
        if (!readFile) {
            readError(sides[side]->code);
            return texts;
        }
        texts.push_back(res::Format<res::IDS_OPEN_ERROR>(*paths[side]));
    }
    if (!texts.empty()) return texts;
    // What each file is, looked at before anything is read: not a regular file, or not of the
    // size the scan saw (a file that changed before a byte of it was read).
    auto atOpen = [](const TreeDigest& d) {
        return d.failure == FileFailure::kNotRegular ||
               (d.failure == FileFailure::kChanged && d.bytes == 0);
    };
    for (int side = 0; side < 2; ++side) {
        if (!atOpen(*sides[side])) continue;
        texts.push_back(sides[side]->failure == FileFailure::kNotRegular
                            ? res::Format<res::IDS_NOT_REGULAR_FILE>(*paths[side])
                            : res::Format<res::IDS_FILE_CHANGED>(*paths[side]));
    }
    if (!texts.empty()) return texts;
    // The reading: a failed read names the pair, the first file's failure first; a file that
    // changed while it was read is named itself.
    for (int side = 0; side < 2; ++side) {
        if (sides[side]->failure == FileFailure::kRead) {
            readError(sides[side]->code);
            return texts;
        }
    }
    for (int side = 0; side < 2; ++side) {
        if (sides[side]->failure == FileFailure::kChanged ||
            sides[side]->failure == FileFailure::kCancelled) {
            texts.push_back(res::Format<res::IDS_FILE_CHANGED>(*paths[side]));
        }
    }
    return texts;
}

}  // namespace dolvanik
