// The far end's write half (the frames are in write_wire.h): directories made, files fetched for
// a copy to the near end, files written from the near end's bytes, files removed for a move,
// all beneath the tree the session serves and with the local copy's safety
// (platform/streamed_file.h). A file written is put in place only when the SHA-256 digest the
// near end sends is that of the bytes written.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "remote/wire.h"

namespace dolvanik::remote {

class WriteServer {
  public:
    // Sends one frame to the near end; false once the connection is gone.
    using Sender = std::function<bool(std::string& frame)>;

    // Serves beneath the directory open as `rootFd`, which outlives this object.
    WriteServer(int rootFd, Sender send);
    ~WriteServer();
    WriteServer(const WriteServer&) = delete;
    WriteServer& operator=(const WriteServer&) = delete;

    // A request of the write half (IsWriteRequest), on the session's reading thread. False, with
    // `error` set, when it is not valid.
    bool Handle(Frame& frame, std::string& error);
    // Ends the fetch or write `id` (0: all of them), as kAbort does.
    void Cancel(uint32_t id);
    // Ends every request and waits for the threads of the fetches.
    void End();

  private:
    struct Write;
    struct Fetch;
    void RunFetch(uint32_t id, Fetch& fetch, const std::string& name);
    bool Answer(Message type, uint32_t id, int code);

    const int rootFd_;
    const Sender send_;
    std::unordered_map<uint32_t, std::unique_ptr<Write>> writes_;
    std::unordered_map<uint32_t, std::shared_ptr<Fetch>> fetches_;
};

}  // namespace dolvanik::remote
