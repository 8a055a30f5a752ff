// The frames of the protocol: what a reader takes from bytes that are not what they should be.
#include "remote/wire.h"

#include <gtest/gtest.h>

namespace dolvanik::remote {
namespace {

TEST(Wire, FieldsComeBackAsTheyWereWritten) {
    FrameWriter writer(Message::kStatAnswer, 77);
    writer.U8(200).U32(0xfffffffe).I32(-5).I64(-1234567890123).Text(std::string("a\0b\xff", 4));
    FrameParser parser;
    const std::string& bytes = writer.Finish();
    // Byte by byte: a frame is taken only when whole.
    Frame frame;
    std::string what;
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        parser.Append(&bytes[i], 1);
        ASSERT_EQ(parser.Next(frame, what), FrameParser::Result::kNeedMore);
    }
    parser.Append(&bytes.back(), 1);
    ASSERT_EQ(parser.Next(frame, what), FrameParser::Result::kReady);
    EXPECT_EQ(frame.type, Message::kStatAnswer);
    EXPECT_EQ(frame.id, 77u);
    FieldReader fields(frame.fields);
    EXPECT_EQ(fields.U8(), 200);
    EXPECT_EQ(fields.U32(), 0xfffffffeu);
    EXPECT_EQ(fields.I32(), -5);
    EXPECT_EQ(fields.I64(), -1234567890123);
    EXPECT_EQ(fields.Text(), std::string("a\0b\xff", 4));
    EXPECT_TRUE(fields.Complete());
}

TEST(Wire, LengthsBeyondTheFrameAreRefusedWithoutReadingOrAllocating) {
    // A text that claims four gigabytes in a frame of a few bytes.
    const std::string fields(
        "\xff\xff\xff\xff"
        "abc",
        7);
    FieldReader reader(fields);
    EXPECT_EQ(reader.Text(), "");
    EXPECT_FALSE(reader.Ok());
    EXPECT_EQ(reader.U32(), 0u);  // and nothing after it either
    FieldReader shortNumber(std::string_view("\x01\x02", 2));
    EXPECT_EQ(shortNumber.I64(), 0);
    EXPECT_FALSE(shortNumber.Ok());

    struct Case {
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {std::string("\xff\xff\xff\x7f\x41", 5), "2147483647 Bytes"},
        {std::string("\x01\x00\x10\x00\x41", 5), "1048577 Bytes"},
        {std::string("\x03\x00\x00\x00\x41\x00\x00", 7), "3 Bytes"},  // shorter than a header
    };
    for (const Case& c : cases) {
        FrameParser parser;
        parser.Append(c.bytes.data(), c.bytes.size());
        Frame frame;
        std::string what;
        EXPECT_EQ(parser.Next(frame, what), FrameParser::Result::kGarbage);
        EXPECT_NE(what.find(c.reason), std::string::npos) << what;
    }
}

TEST(Wire, AGreetingIsKnownByItsFirstBytes) {
    FrameParser parser;
    const std::string greeting = Greeting("9.9");
    parser.Append(greeting.data(), 10);
    uint32_t version = 0;
    std::string program;
    std::string what;
    EXPECT_EQ(parser.Greeting(version, program, what), FrameParser::Result::kNeedMore);
    parser.Append(greeting.data() + 10, greeting.size() - 10);
    EXPECT_EQ(parser.Greeting(version, program, what), FrameParser::Result::kReady);
    EXPECT_EQ(version, kProtocolVersion);
    EXPECT_EQ(program, "9.9");

    // What a login script might print before the program starts.
    FrameParser other;
    const std::string motd = "Welcome to nas\x1b[0m\n";
    other.Append(motd.data(), motd.size());
    EXPECT_EQ(other.Greeting(version, program, what), FrameParser::Result::kGarbage);
    EXPECT_NE(what.find("Welcome to nas\\x1b[0m\\x0a"), std::string::npos) << what;
}

}  // namespace
}  // namespace dolvanik::remote
