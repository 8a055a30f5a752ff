/*
 * Encodes and decodes the wire format. FrameWriter builds a frame into one string. FrameParser
 * collects incoming bytes and cuts off the greeting first and then whole frames, with FieldReader
 * walking the fields of each frame. SendAll pushes the finished bytes out over a socket or a pipe,
 * and Escaped renders bytes that did not parse so they can be shown in a message.
 */
#include "remote/wire.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "res/format_text.h"
#include "res/string_table.h"

namespace dolvanik::remote {

// The frame opens with its 9-byte header. The fields that follow start at offset kFrameHeader,
// which is where FrameParser::Next cuts them off again.
FrameWriter::FrameWriter(Message type, uint32_t id) {
    bytes_.reserve(64);
    bytes_.append(4, '\0');  // the length, set by Finish
    U8(static_cast<uint8_t>(type));
    U32(id);
}

FrameWriter& FrameWriter::U8(uint8_t value) {
    bytes_.push_back(static_cast<char>(value));
    return *this;
}

FrameWriter& FrameWriter::U32(uint32_t value) {
    // Least significant byte first, so 0x01020304 goes out as 04 03 02 01.
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    return *this;
}

FrameWriter& FrameWriter::U64(uint64_t value) {
    for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    return *this;
}

FrameWriter& FrameWriter::Text(std::string_view text) {
    U32(static_cast<uint32_t>(text.size()));
    bytes_.append(text);
    return *this;
}

FrameWriter& FrameWriter::Raw(std::string_view bytes) {
    bytes_.append(bytes);
    return *this;
}

std::string& FrameWriter::Finish() {
    // The length leaves out its own 4 bytes. A frame with no fields is 9 bytes, so its length is
    // 5.
    const auto length = static_cast<uint32_t>(bytes_.size() - 4);
    for (int i = 0; i < 4; ++i) bytes_[i] = static_cast<char>((length >> (8 * i)) & 0xff);
    return bytes_;
}

bool FieldReader::Take(size_t size) {
    // The failure is sticky. Once a field runs past the end, rest_ is emptied, so every later read
    // fails too and gives zero or empty.
    if (!ok_ || rest_.size() < size) {
        ok_ = false;
        rest_ = {};
        return false;
    }
    return true;
}

uint8_t FieldReader::U8() {
    if (!Take(1)) return 0;
    const auto value = static_cast<uint8_t>(rest_[0]);
    rest_.remove_prefix(1);
    return value;
}

uint32_t FieldReader::U32() {
    if (!Take(4)) return 0;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= uint32_t{static_cast<uint8_t>(rest_[i])} << (8 * i);
    rest_.remove_prefix(4);
    return value;
}

uint64_t FieldReader::U64() {
    if (!Take(8)) return 0;
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= uint64_t{static_cast<uint8_t>(rest_[i])} << (8 * i);
    rest_.remove_prefix(8);
    return value;
}

std::string_view FieldReader::Text() {
    // A garbled size larger than what is left only makes Raw fail. Nothing is allocated for it.
    const uint32_t size = U32();
    return Raw(size);
}

std::string_view FieldReader::Raw(size_t size) {
    if (!Take(size)) return {};
    const std::string_view value = rest_.substr(0, size);
    rest_.remove_prefix(size);
    return value;
}

std::string Greeting(std::string_view programVersion) {
    std::string bytes(kGreetingMagic);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((kProtocolVersion >> (8 * i)) & 0xff));
    // A longer version is cut to 64 bytes, so its size always fits the 16-bit length written next,
    // low byte first.
    programVersion = programVersion.substr(0, kMaxProgramVersion);
    bytes.push_back(static_cast<char>(programVersion.size() & 0xff));
    bytes.push_back(static_cast<char>(programVersion.size() >> 8));
    bytes.append(programVersion);
    return bytes;
}

void FrameParser::Compact() {
    // Moved down only now and then: most of the time the buffer empties by itself.
    if (used_ == buffer_.size()) {
        buffer_.clear();
        used_ = 0;
    } else if (used_ > (size_t{1} << 16) && used_ * 2 > buffer_.size()) {
        buffer_.erase(0, used_);
        used_ = 0;
    }
}

FrameParser::Result FrameParser::Greeting(uint32_t& version, std::string& program,
                                          std::string& what) {
    const std::string_view have = std::string_view(buffer_).substr(used_);
    // Only as much of the magic as has arrived is compared. A far end that prints anything else is
    // recognised at its first differing byte, without waiting for more.
    const size_t compared = std::min(have.size(), kGreetingMagic.size());
    if (have.substr(0, compared) != kGreetingMagic.substr(0, compared)) {
        what = res::Format<res::IDS_REMOTE_NOT_PROTOCOL>(Escaped(have, 120));
        return Result::kGarbage;
    }
    // The magic's 16 bytes, the 4-byte protocol version and the 2-byte length: 22 bytes before the
    // program version.
    const size_t fixed = kGreetingMagic.size() + 4 + 2;
    if (have.size() < fixed) return Result::kNeedMore;
    FieldReader fields(have.substr(kGreetingMagic.size()));
    version = fields.U32();
    const size_t length = fields.U8() | (size_t{fields.U8()} << 8);
    if (length > kMaxProgramVersion) {
        what = res::Format<res::IDS_REMOTE_NOT_PROTOCOL>(Escaped(have, 120));
        return Result::kGarbage;
    }
    if (have.size() < fixed + length) return Result::kNeedMore;
    program = std::string(have.substr(fixed, length));
    used_ += fixed + length;
    Compact();
    return Result::kReady;
}

FrameParser::Result FrameParser::Next(Frame& frame, std::string& what) {
    const std::string_view have = std::string_view(buffer_).substr(used_);
    if (have.size() < 4) return Result::kNeedMore;
    FieldReader header(have);
    const uint32_t length = header.U32();
    // The length must cover at least the type and id (5 bytes). It must also keep the whole frame,
    // length included, within kMaxFrame.
    if (length > kMaxFrame - 4 || length < kFrameHeader - 4) {
        what = res::Format<res::IDS_REMOTE_FRAME_SIZE>(static_cast<long long>(length),
                                                       static_cast<long long>(kMaxFrame));
        return Result::kGarbage;
    }
    if (have.size() < 4 + length) return Result::kNeedMore;
    frame.type = static_cast<Message>(header.U8());
    frame.id = header.U32();
    // The fields are what follows the 9-byte header: length minus 5 bytes.
    frame.fields.assign(have.substr(kFrameHeader, length - (kFrameHeader - 4)));
    used_ += 4 + length;
    Compact();
    return Result::kReady;
}

int SendAll(int fd, std::string_view bytes) {
    bool socket = true;
    while (!bytes.empty()) {
        // send with MSG_NOSIGNAL is tried first. ENOTSOCK switches to write for the rest of the
        // call.
        ssize_t sent = socket ? ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                              : ::write(fd, bytes.data(), bytes.size());
        if (sent < 0) {
            if (errno == EINTR) continue;
            if (errno == ENOTSOCK && socket) {
                socket = false;
                continue;
            }
            // On a non-blocking descriptor this waits up to 100 ms for room, then tries again.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd wait{fd, POLLOUT, 0};
                ::poll(&wait, 1, 100);
                continue;
            }
            return errno;
        }
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return 0;
}

std::string Escaped(std::string_view bytes, size_t limit) {
    std::string out;
    for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // A backslash is escaped as well, so every "\x" in the output stands for an escaped byte.
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            // Five bytes hold "\xHH" and its terminating NUL.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    if (bytes.size() > limit) out += "...";
    return out;
}

}  // namespace dolvanik::remote
