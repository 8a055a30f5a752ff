// The protocol between a tree's near end (RemoteTree) and its far end (Serve): the greeting, the
// frames and how their fields are written. Integers are little-endian of fixed width; a text is
// its length (32 bits) and its bytes, any bytes (a name is raw bytes, as the file system holds it).
//
//   greeting   "dolvanik remote\n", the protocol version (32 bits), the program's version as a
//              text of at most 64 bytes (16 bits of length). Both ends send theirs at once.
//   frame      length (32 bits, of what follows, at most kMaxFrame), type (8 bits), request id
//              (32 bits), the fields of the type.
//
// A reader checks every length against what is left of the frame before it takes anything, so
// that no field, however garbled, can make it read past a frame or allocate more than one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_digest.h"

namespace dolvanik::remote {

// Raised whenever a frame changes its meaning; both ends must speak the same.
inline constexpr uint32_t kProtocolVersion = 3;
inline constexpr std::string_view kGreetingMagic = "dolvanik remote\n";
inline constexpr size_t kMaxProgramVersion = 64;
// The largest frame, its type and id included: large enough that a frame's fixed cost vanishes,
// small enough that one stream's frame never holds up another's answer for long.
inline constexpr size_t kMaxFrame = size_t{1} << 20;
// The header in front of a frame's fields: length, type, id.
inline constexpr size_t kFrameHeader = 4 + 1 + 4;
// The bytes of a file that one data frame carries.
inline constexpr size_t kDataChunk = platform::kDigestChunk;

enum class Message : uint8_t {
    // Near end to far end.
    kOpen = 1,            // text root. Must come first; answered by kOpened
    kPatterns = 2,        // u8 form (0: texts, u32 count and each; 1: one text of lines); kDone
    kSubdirectories = 3,  // u32 count of (text directory, u32 count, texts names); kDone
    kWalk = 4,            // u8 switches, u8 attribute filter, u32 window: the entries of listings
                          // the far end may send ahead of kCredit, each listing counting one
                          // more for itself; kListing... then kDone
    kList = 5,            // text directory, u8 attribute filter; kListing... then kDone
    kStat = 6,            // text name; kStatAnswer
    kDigest = 7,          // text name, i64 size the scan saw (-1: any); kProgress... kDigestAnswer
    kRead = 8,            // text name, i64 size (-1: any), u32 window; kData... then kReadEnd
    kCredit = 9,          // u32 bytes the near end has taken of a read, or entries of a walk's
                          // listings (the id is the request's)
    kCancel = 10,         // ends the request of the id, or every request for id 0
    // Far end to near end.
    kOpened = 64,        // i32 error number
    kListing = 65,       // text directory, i32 error number, u8 more parts follow, u32 count of
                         // (text name, u32 attributes, u32 nanoseconds, i64 size, i64 time)
    kDone = 66,          // i32 error number, text message (empty unless the far end has words)
    kStatAnswer = 67,    // i32 error number, u32 attributes, u32 nanoseconds, i64 size, i64 time
    kProgress = 68,      // i64 bytes of the request done so far
    kDigestAnswer = 69,  // u8 failure, i32 error number, i64 bytes, 32 bytes SHA-256
    kData = 70,          // text bytes of the file, in order
    kReadEnd = 71,       // as kDigestAnswer, the digest of the bytes sent
    kKeepAlive = 72,     // id 0; the far end lives, even while a request is long at work
    kFatal = 73,         // id 0, text message: the far end ends the connection
    kEntered = 74,       // text directory, u8 more parts follow, u32 count of texts: the
                         // subdirectories a walk enters, its choice (engine/walk_rules.h), after
                         // the directory's last kListing
};

// The switches of kWalk.
inline constexpr uint8_t kWalkSubdirectories = 0x1;  // enter subdirectories at all
inline constexpr uint8_t kWalkOnlyPaired = 0x2;      // only those kSubdirectories pairs

// Why a digest or a read did not get to the end of a file (a u8 in kDigestAnswer and kReadEnd);
// the texts are those of the local content comparison.
using platform::FileFailure;
using platform::kLastFileFailure;

inline constexpr size_t kDigestSize = platform::kDigestSize;

// The attribute switches of the settings in one byte (kWalk, kList): which files are taken.
inline constexpr uint8_t kTakeArchive = 0x01;
inline constexpr uint8_t kTakeReadOnly = 0x02;
inline constexpr uint8_t kTakeHidden = 0x04;
inline constexpr uint8_t kTakeSystem = 0x08;
inline constexpr uint8_t kTakeNormal = 0x10;

// Writes one frame: the header first, the fields appended, the length filled in by Finish.
class FrameWriter {
  public:
    FrameWriter(Message type, uint32_t id);
    FrameWriter& U8(uint8_t value);
    FrameWriter& U32(uint32_t value);
    FrameWriter& I32(int32_t value) { return U32(static_cast<uint32_t>(value)); }
    FrameWriter& U64(uint64_t value);
    FrameWriter& I64(int64_t value) { return U64(static_cast<uint64_t>(value)); }
    FrameWriter& Text(std::string_view text);
    FrameWriter& Raw(std::string_view bytes);
    // The bytes of the frame so far, header included.
    size_t Size() const { return bytes_.size(); }
    // Sets a field written before, at `at` (a Size() taken before it was written).
    void PatchU8(size_t at, uint8_t value) { bytes_[at] = static_cast<char>(value); }
    void PatchU32(size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
    }
    // The frame, its length set.
    std::string& Finish();

  private:
    std::string bytes_;
};

// Reads the fields of one frame. Each read checks what is left: a field that would reach past
// the end makes the reader fail (Ok() false) and give zeros and empty texts from then on.
class FieldReader {
  public:
    explicit FieldReader(std::string_view fields) : rest_(fields) {}
    uint8_t U8();
    uint32_t U32();
    int32_t I32() { return static_cast<int32_t>(U32()); }
    uint64_t U64();
    int64_t I64() { return static_cast<int64_t>(U64()); }
    std::string_view Text();
    std::string_view Raw(size_t size);
    bool Ok() const { return ok_; }
    // Every field read, nothing left over and nothing missing.
    bool Complete() const { return ok_ && rest_.empty(); }
    size_t Left() const { return rest_.size(); }

  private:
    bool Take(size_t size);
    std::string_view rest_;
    bool ok_ = true;
};

struct Frame {
    Message type{};
    uint32_t id = 0;
    std::string fields;
};

// Gathers the bytes that arrive and cuts them into the greeting and frames.
class FrameParser {
  public:
    enum class Result { kReady, kNeedMore, kGarbage };

    void Append(const char* data, size_t size) { buffer_.append(data, size); }
    // The greeting of the other end: its protocol version and program version. kGarbage, with
    // `what` holding the start of what came (shown escaped), when it does not begin as a
    // greeting does.
    Result Greeting(uint32_t& version, std::string& program, std::string& what);
    // The next whole frame. kGarbage with `what` set (a German reason) when its length is
    // beyond kMaxFrame or too short to hold a header.
    Result Next(Frame& frame, std::string& what);
    bool Empty() const { return buffer_.size() == used_; }

  private:
    void Compact();
    std::string buffer_;
    size_t used_ = 0;  // bytes at the front already taken
};

// Our greeting.
std::string Greeting(std::string_view programVersion);

// Sends all of `bytes` on `fd`: without the signal of a closed connection where `fd` is a socket,
// with plain writes where it is a pipe. Returns 0 or the system's error number.
int SendAll(int fd, std::string_view bytes);

// `bytes` with every byte outside printable ASCII written as \xHH, at most `limit` bytes of it.
std::string Escaped(std::string_view bytes, size_t limit = 200);

}  // namespace dolvanik::remote
