// The write half of the protocol with an end that does not keep to it: garbage ends the session
// with a message at the end that received it, never with a crash or a file half written.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <functional>
#include <thread>

#include "platform/unique_fd.h"
#include "remote/remote_tree.h"
#include "remote/remote_tree_write.h"
#include "remote/server.h"
#include "remote/write_wire.h"
#include "tests/support/fixture_tree.h"

namespace dolvanik::remote {
namespace {

// Sends `requests` to a far end serving `root` and waits for its end; its status and message.
std::pair<int, std::string> ServeRequests(const std::string& root, const std::string& requests) {
    int pair[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    platform::UniqueFd near(pair[0]), far(pair[1]);
    int status = -1;
    std::string error;
    std::thread server(
        [&] { status = remote::Serve(far.Get(), far.Get(), ServeOptions(), error); });
    FrameWriter open(Message::kOpen, 0);
    open.Text(root);
    EXPECT_EQ(SendAll(near.Get(), Greeting("x") + open.Finish() + requests), 0);
    // The answers are few and small: the socket holds them until the far end has ended.
    ::shutdown(near.Get(), SHUT_WR);
    server.join();
    return {status, error};
}

TEST(WriteHalf, GarbageToTheFarEndEndsTheSessionAndWritesNothing) {
    test::TempDir dir;
    FileHead head;
    FrameWriter truncatedHead(kWriteBegin, 1);
    truncatedHead.Text("a").U8(1).U32(0644).I64(1);
    FrameWriter badNanoseconds(kWriteBegin, 1);
    badNanoseconds.Text("a").U8(1);
    PutHead(badNanoseconds, head);
    badNanoseconds.PatchU32(badNanoseconds.Size() - 20, 2000000000);
    FrameWriter longName(kMakeDirectory, 1);
    longName.U32(1000).Raw("ab");
    FrameWriter shortEnd(kWriteEnd, 1);
    shortEnd.Raw("not a digest");
    for (FrameWriter* frame : {&truncatedHead, &badNanoseconds, &longName, &shortEnd}) {
        const auto [status, error] = ServeRequests(dir.Path(), frame->Finish());
        EXPECT_EQ(status, 2);
        EXPECT_NE(error.find("not valid"), std::string::npos) << error;
    }
    // Bytes for a write that is not (or no longer) there are passed over: the session goes on.
    FrameWriter stray(kWriteData, 7);
    stray.Text("stray");
    FrameWriter strayEnd(kWriteEnd, 7);
    strayEnd.Raw(std::string(kDigestSize, '\0')).I64(5);
    const auto [status, error] = ServeRequests(dir.Path(), stray.Finish() + strayEnd.Finish());
    EXPECT_EQ(status, 0) << error;
    EXPECT_TRUE(test::ListNames(dir.Path()).empty());
}

// A far end whose answer to a fetch or a write does not hold what that answer holds.
TEST(WriteHalf, GarbageToTheNearEndEndsTheConnectionWithAMessage) {
    struct Case {
        const char* what;
        std::function<void(FrameWriter&)> answer;  // fields of the answer of type `type`
        Message type;
        bool write;  // the request is a write (else a fetch)
    };
    const Case cases[] = {
        {"a head with too many nanoseconds",
         [](FrameWriter& frame) {
             FileHead head;
             frame.I32(0);
             PutHead(frame, head);
             frame.PatchU32(frame.Size() - 20, 1000000000);
         },
         kFetchHead, false},
        {"a head cut short", [](FrameWriter& frame) { frame.I32(0).U32(0644); }, kFetchHead, false},
        {"the answer of a write to a fetch", [](FrameWriter& frame) { frame.I32(0).U32(1 << 20); },
         kWriteReady, false},
        {"a write ready without its window", [](FrameWriter& frame) { frame.I32(0); }, kWriteReady,
         true},
    };
    for (const Case& c : cases) {
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        platform::UniqueFd far(pair[1]);
        // The far end: greets, opens, and answers the first request of the write half so.
        std::thread farEnd([&] {
            FrameWriter opened(Message::kOpened, 0);
            opened.I32(0);
            SendAll(far.Get(), Greeting("1") + opened.Finish());
            FrameParser parser;
            char buffer[4096];
            bool greeted = false;
            for (;;) {
                const ssize_t got = ::read(far.Get(), buffer, sizeof buffer);
                if (got <= 0) return;
                parser.Append(buffer, static_cast<size_t>(got));
                uint32_t version = 0;
                std::string program, what;
                if (!greeted &&
                    parser.Greeting(version, program, what) != FrameParser::Result::kReady) {
                    continue;
                }
                greeted = true;
                Frame frame;
                while (parser.Next(frame, what) == FrameParser::Result::kReady) {
                    if (!IsWriteRequest(frame.type)) continue;
                    FrameWriter answer(c.type, frame.id);
                    c.answer(answer);
                    SendAll(far.Get(), answer.Finish());
                }
            }
        });
        std::string error;
        ConnectOptions options;
        options.connectSeconds = 5;
        options.silenceSeconds = 5;
        auto tree =
            RemoteTree::OverSocket(platform::UniqueFd(pair[0]), "nas", "/srv", options, {}, error);
        ASSERT_TRUE(tree) << error;
        RemoteTreeWrite nas(std::move(tree), "nas:/srv/");
        int code = 0;
        if (c.write) {
            std::unique_ptr<TreeFileOut> out;
            code = nas.OpenOut("a", FileHead(), true, out);
        } else {
            std::unique_ptr<TreeFileIn> in;
            code = nas.OpenIn("a", in);
        }
        EXPECT_EQ(code, kConnectionLost) << c.what;
        EXPECT_NE(nas.Failure().find("nicht im Protokoll von Dolvanik"), std::string::npos)
            << c.what << ": " << nas.Failure();
        ::shutdown(far.Get(), SHUT_RDWR);
        farEnd.join();
    }
}

}  // namespace
}  // namespace dolvanik::remote
