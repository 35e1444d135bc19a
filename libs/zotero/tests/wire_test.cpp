// The frame format, call parsing and reply encoding of the reference manager's protocol,
// over a real socket pair.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <sys/ioctl.h>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "zotero/wire.hpp"

namespace quirewell::zotero::wire {
namespace detail {
// Declared here because the header does not offer it. A const at namespace scope is private to its
// source unless it is extern, so both this declaration and the definition say so.
extern const std::uint32_t kMaxPayload;  // the frame payload limit, in both directions
}  // namespace detail

namespace {
using detail::kMaxPayload;

// A connected pair of sockets for each test: fds[0] is our end and fds[1] plays the manager.
// FdStream does not own its descriptor, so closing is left to the fixture.
class WirePair : public ::testing::Test {
protected:
    // -1 stands for no open descriptor, which TearDown passes over.
    int fds[2] = {-1, -1};
    void SetUp() override { ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
    void TearDown() override {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
    // Goes around write_frame so that a test can send headers and payloads that do not fit
    // together.
    void send_raw(const std::vector<std::uint8_t>& bytes) {
        ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void close_peer() {
        ::close(fds[1]);
        // Forgotten at once, or TearDown would close the same number again, which may by then
        // belong to another descriptor.
        fds[1] = -1;
    }
    // Highest byte first: header(5, 10) is 0 0 0 5 0 0 0 10.
    static std::vector<std::uint8_t> header(std::uint32_t id, std::uint32_t len) {
        return {std::uint8_t(id >> 24),  std::uint8_t(id >> 16),  std::uint8_t(id >> 8),  std::uint8_t(id),
                std::uint8_t(len >> 24), std::uint8_t(len >> 16), std::uint8_t(len >> 8), std::uint8_t(len)};
    }
};

TEST_F(WirePair, FramesTravelBothWays) {
    FdStream mine(fds[0]), theirs(fds[1]);
    const std::string text = R"(["Document_getFields",1])";
    ASSERT_TRUE(write_frame(theirs, 77, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    // A frame without payload is just its 8 header bytes, and must not be taken for the end of the
    // stream.
    ASSERT_TRUE(write_frame(theirs, 78, {}));
    auto a = read_frame(mine);
    // Two questions in one: that reading did not fail, and that a frame came rather than a clean
    // end.
    ASSERT_TRUE(a && *a);
    EXPECT_EQ((*a)->id, 77u);
    EXPECT_EQ(std::string((*a)->payload.begin(), (*a)->payload.end()), text);
    auto b = read_frame(mine);
    ASSERT_TRUE(b && *b);
    EXPECT_EQ((*b)->id, 78u);
    EXPECT_TRUE((*b)->payload.empty());
    close_peer();
    auto end = read_frame(mine);
    ASSERT_TRUE(end);
    EXPECT_FALSE(*end) << "a close between frames is a clean end";
}

TEST_F(WirePair, BrokenFramesAreLinkErrors) {
    FdStream mine(fds[0]);
    // Three of the eight header bytes, then the end: the reader has begun a frame, so this is no
    // clean close.
    send_raw({0, 0, 1});
    close_peer();
    auto r = read_frame(mine);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), LinkError::protocol("connection closed inside a frame header"));
    EXPECT_EQ(r.error().display(), "unexpected data from Zotero: connection closed inside a frame header");
}

TEST_F(WirePair, APayloadCutShortFailsToFill) {
    FdStream mine(fds[0]);
    auto h = header(5, 10);
    // The header promises 10 bytes and 2 follow. A payload cut short counts as an I/O failure,
    // unlike a cut header, which is a protocol error.
    h.insert(h.end(), {'[', '"'});
    send_raw(h);
    close_peer();
    auto r = read_frame(mine);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), LinkError::io("failed to fill whole buffer"));
}

TEST_F(WirePair, TheLengthLimitIsCheckedBeforeReading) {
    FdStream mine(fds[0]);
    // Only the header is sent and the peer stays open, so a reader that went for the payload first
    // would wait here forever.
    send_raw(header(9, kMaxPayload + 1));
    auto r = read_frame(mine);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, "frame of 33554433 bytes is over the 33554432-byte limit");

    // Exactly the limit is read: the peer writes the payload from another thread.
    int again[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, again), 0);
    // A payload of 32 MiB does not fit in the socket's buffers, so the write blocks until the
    // other end reads. On one thread the two would wait for each other.
    std::thread writer([&] {
        FdStream out(again[1]);
        std::vector<std::uint8_t> big(kMaxPayload, 'x');
        (void)write_frame(out, 3, big);
    });
    FdStream in(again[0]);
    auto ok = read_frame(in);
    // Joined before the descriptors are closed, as the writer uses again[1] until it returns.
    writer.join();
    ::close(again[0]);
    ::close(again[1]);
    ASSERT_TRUE(ok && *ok);
    EXPECT_EQ((*ok)->payload.size(), kMaxPayload);
}

TEST_F(WirePair, AReplyOverTheLimitIsNotSent) {
    FdStream theirs(fds[1]);
    std::vector<std::uint8_t> big(kMaxPayload + 1, 'x');
    auto r = write_frame(theirs, 1, big);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), LinkError::protocol("reply too large"));
    int pending = 0;
    // FIONREAD gives the bytes waiting at our end. Zero shows that not even the header went out
    // before the size was refused.
    ASSERT_EQ(::ioctl(fds[0], FIONREAD, &pending), 0);
    EXPECT_EQ(pending, 0);
}

// A view without a copy, so the text has to outlive the span.
std::span<const std::uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(WireCall, ShapesOfCalls) {
    struct Case {
        std::string_view payload;
        std::string method;
        std::size_t args;
        // Empty for a call that must parse, otherwise the start of the error. Only the start is
        // compared because the parser's own words follow "not JSON: ".
        std::string error;
    } cases[] = {
        {R"(["m",[1,2]])", "m", 2, ""},
        {R"(["m",[1,2],3])", "m", 2, ""},
        {R"(["m",1])", "m", 1, ""},
        {R"(["m"])", "m", 0, ""},
        {R"({"m":1})", "", 0, "a call must be a JSON array"},
        {"[]", "", 0, "a call must start with the method name"},
        {"[1,\"m\"]", "", 0, "a call must start with the method name"},
        {R"(["m"] x)", "", 0, "not JSON: "},
        {"", "", 0, "not JSON: "},
    };
    for (const auto& c : cases) {
        auto r = Call::parse(bytes(c.payload));
        if (c.error.empty()) {
            ASSERT_TRUE(r) << c.payload << ": " << r.error();
            EXPECT_EQ(r->method, c.method);
            EXPECT_EQ(r->args.size(), c.args) << c.payload;
        } else {
            ASSERT_FALSE(r) << c.payload;
            EXPECT_TRUE(r.error().starts_with(c.error)) << c.payload << ": " << r.error();
        }
    }
    // A list is opened up only when it is the sole argument; next to the 3 it stays one argument.
    auto nested = Call::parse(bytes(R"(["m",[[1,2]],3])"));
    ASSERT_TRUE(nested);
    ASSERT_EQ(nested->args.size(), 2u);
    EXPECT_TRUE(nested->args[0].is_array());
}

TEST(WireCall, DeepNestingIsRefusedNotRecursedInto) {
    // 100001 arrays inside one another, far past the limit of 128.
    std::string deep = "[\"m\"," + std::string(100000, '[') + std::string(100000, ']') + "]";
    auto r = Call::parse(bytes(deep));
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("not JSON: "));
}

TEST(WireReply, EncodingAndTheCommandFrame) {
    auto text = [](const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); };
    EXPECT_EQ(text(encode_reply(Json(nullptr))), "null");
    EXPECT_EQ(text(encode_reply(std::unexpected(std::string("x")))), "ERR:x");
    // Text is written compactly, without blanks between the elements; the blank inside "a b" is
    // data.
    EXPECT_EQ(text(encode_reply(Json::array({1, "a b", Json::object({{"k", true}})}))), R"([1,"a b",{"k":true}])");
    EXPECT_EQ(text(command_payload("addEditCitation")), R"({"command":"addEditCitation","templateVersion":1})");
}

}  // namespace
}  // namespace quirewell::zotero::wire
