// The write half of the protocol (wire.h has the frames and the read half): what a copy or a move
// across machines asks of the far end. The far end (write_server.h) does everything beneath the
// tree it serves, with the local copy's safety (platform/streamed_file.h); the near end
// (remote_tree_write.h) sends and takes the frames through RemoteTree.
//
// A file head is: u32 permission bits, i64 size, i64 + u32 access time (seconds, nanoseconds),
// i64 + u32 last-write time, u64 device, u64 inode.
//
//   kMakeDirectory   text name                          -> kWriteAnswer
//   kRemove          text name, u64 device, u64 inode   -> kWriteAnswer; removed only while the
//                    name (a link: the file it leads to) is that file (0, 0: any)
//   kKind            text name                          -> kKindAnswer
//   kFetch           text name, u32 window              -> kFetchHead, then (when it opened)
//                    kFetchData... within the window, kFetchEnd
//   kFetchCredit     u32 bytes the near end has taken of a fetch (the id is the fetch's)
//   kWriteBegin      text name, u8 replace, file head   -> kWriteReady; with a window
//   kWriteData       text bytes (the id is the write's) -> kWriteCredit once written
//   kWriteEnd        32 bytes SHA-256 of every byte sent, i64 bytes sent -> kWriteDone
//   kAbort           ends the fetch or write of the id; a write's temporary is gone
//
//   kWriteAnswer     i32 error number
//   kKindAnswer      i32 error number, u8 kind (platform::NodeKind)
//   kFetchHead       i32 error number, file head
//   kFetchData       text bytes of the file, in order
//   kFetchEnd        i32 error number (EAGAIN: it changed while it was read), i64 bytes,
//                    32 bytes SHA-256 of the bytes sent
//   kWriteReady      i32 error number, u32 window
//   kWriteCredit     u32 bytes written
//   kWriteDone       i32 error number, u64 device, u64 inode of the file put in place; may come
//                    before kWriteEnd, when writing failed (a full disk): the rest is not taken
#pragma once

#include <cstdint>

#include "engine/tree_write.h"
#include "remote/wire.h"

namespace dolvanik::remote {

// Near end to far end.
inline constexpr Message kMakeDirectory = static_cast<Message>(20);
inline constexpr Message kRemove = static_cast<Message>(21);
inline constexpr Message kKind = static_cast<Message>(22);
inline constexpr Message kFetch = static_cast<Message>(23);
inline constexpr Message kFetchCredit = static_cast<Message>(24);
inline constexpr Message kWriteBegin = static_cast<Message>(25);
inline constexpr Message kWriteData = static_cast<Message>(26);
inline constexpr Message kWriteEnd = static_cast<Message>(27);
inline constexpr Message kAbort = static_cast<Message>(28);
// Far end to near end.
inline constexpr Message kWriteAnswer = static_cast<Message>(80);
inline constexpr Message kKindAnswer = static_cast<Message>(81);
inline constexpr Message kFetchHead = static_cast<Message>(82);
inline constexpr Message kFetchData = static_cast<Message>(83);
inline constexpr Message kFetchEnd = static_cast<Message>(84);
inline constexpr Message kWriteReady = static_cast<Message>(85);
inline constexpr Message kWriteCredit = static_cast<Message>(86);
inline constexpr Message kWriteDone = static_cast<Message>(87);

// The kinds of frames of the write half, each way.
inline bool IsWriteRequest(Message type) {
    const auto n = static_cast<uint8_t>(type);
    return n >= 20 && n <= 29;
}
inline bool IsWriteAnswer(Message type) {
    const auto n = static_cast<uint8_t>(type);
    return n >= 80 && n <= 89;
}

inline void PutHead(FrameWriter& frame, const FileHead& head) {
    frame.U32(head.mode)
        .I64(head.size)
        .I64(head.accessed.tv_sec)
        .U32(static_cast<uint32_t>(head.accessed.tv_nsec))
        .I64(head.modified.tv_sec)
        .U32(static_cast<uint32_t>(head.modified.tv_nsec))
        .U64(head.device)
        .U64(head.inode);
}

// False when the nanoseconds are none (the reader then fails too).
inline bool TakeHead(FieldReader& fields, FileHead& head) {
    head.mode = fields.U32();
    head.size = fields.I64();
    head.accessed.tv_sec = fields.I64();
    head.accessed.tv_nsec = fields.U32();
    head.modified.tv_sec = fields.I64();
    head.modified.tv_nsec = fields.U32();
    head.device = fields.U64();
    head.inode = fields.U64();
    return fields.Ok() && head.accessed.tv_nsec < 1000000000 && head.modified.tv_nsec < 1000000000;
}

}  // namespace dolvanik::remote
