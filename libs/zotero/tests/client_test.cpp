// One conversation with the reference manager: the command frame, calls answered one at a
// time, the end of the conversation, the link's errors and the caps of an outside peer.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <chrono>

#include "testing/log_capture.hpp"
#include "zotero/client.hpp"
#include "zotero/tests/fake_peer.hpp"

namespace quirewell::zotero::wire::detail {
// A const at namespace scope is local to its source file unless declared extern, so the definition
// needs external linkage too for this to link.
extern const std::uint32_t kMaxPayload;  // the frame payload limit, in both directions
}  // namespace quirewell::zotero::wire::detail

namespace quirewell::zotero::client {
namespace {

using testing::FakePeer;
using J = nlohmann::json;

// The default settings on another port.
LinkConfig on_port(std::uint16_t port) {
    // The address is generic storage viewed as IPv4, and its port is kept in network byte order.
    // Everything else, the loopback address included, stays at its default.
    LinkConfig config;
    reinterpret_cast<sockaddr_in&>(config.addr).sin_port = htons(port);
    return config;
}

// Answers with the method's name, so a recorded reply shows which call it belongs to.
Reply echo_method(const wire::Call& c) { return J(c.method); }

// Names are compared without regard to case but aren't trimmed, so the trailing space in "refresh
// " makes it unknown.
TEST(ZoteroClient, CommandNamesIgnoreLetterCaseOnly) {
    EXPECT_EQ(from_name("ADDEDITCITATION"), Command::AddEditCitation);
    EXPECT_EQ(from_name("setdocprefs"), Command::SetDocPrefs);
    EXPECT_EQ(from_name("Refresh"), Command::Refresh);
    EXPECT_EQ(from_name("refresh "), std::nullopt);
    EXPECT_EQ(from_name("status"), std::nullopt);
    EXPECT_EQ(name_of(Command::RemoveCodes), "removeCodes");
}

TEST(ZoteroClient, AConversationRunsToDocumentComplete) {
    // Must come before the conversation, or the warning checked at the end would be missed.
    quirewell::testing::watch_warnings();
    // The script holds two irregular frames: one with id 0, which gets no answer, and one that
    // isn't JSON, which is answered with an error while the conversation goes on. The last call
    // comes after the end and must stay unanswered.
    FakePeer peer({FakePeer::call(5, J::array({"Application_getActiveDocument", 3})),
                   FakePeer::call_text(0, R"(["ignored"])", false), FakePeer::call_text(6, "not json"),
                   FakePeer::call(7, J::array({"document_complete"})),
                   FakePeer::call(8, J::array({"Document_complete"})), FakePeer::call(9, J::array({"Never_read"}))});
    auto out = run_command(on_port(peer.port()), Command::AddEditBibliography, echo_method);
    // The peer's thread writes the records, so they may be read only once it has been joined.
    peer.finish();
    ASSERT_TRUE(out) << out.error().display();
    EXPECT_TRUE(out->completed);
    // The four are ids 5 to 8; the malformed call counts too.
    EXPECT_EQ(out->calls, 4u) << "id 0 frames are not counted";
    ASSERT_EQ(out->errors.size(), 1u);
    EXPECT_TRUE(out->errors[0].starts_with("not JSON: "));
    EXPECT_EQ(peer.command, R"({"command":"addEditBibliography","templateVersion":1})");
    EXPECT_EQ(peer.reply_ids, (std::vector<std::uint32_t>{5, 6, 7, 8}));
    EXPECT_EQ(peer.replies[0], R"("Application_getActiveDocument")");
    EXPECT_TRUE(peer.replies[1].starts_with("ERR:not JSON: "));
    EXPECT_EQ(peer.replies[2], R"("document_complete")") << "letter case matters for the end";
    const auto warned = quirewell::testing::warnings();
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned[0], "quirewell_zotero::client Zotero call failed: " + out->errors[0]);
}

// Closing between two frames is an ordinary end and gives a result, not an error, with completed
// left false.
TEST(ZoteroClient, APeerThatClosesEndsWithoutCompleting) {
    FakePeer peer({FakePeer::call(1, J::array({"a"})), FakePeer::call(2, J::array({"b"})),
                   FakePeer::call(3, J::array({"c"})), FakePeer::close()});
    auto out = run_command(on_port(peer.port()), Command::Refresh, echo_method);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->calls, 3u);
    EXPECT_FALSE(out->completed);
}

TEST(ZoteroClient, FaultsOfThePeerAreClearErrors) {
    struct Case {
        std::vector<FakePeer::Step> steps;
        LinkError::Kind kind;
        std::string text;
    };
    // A header is eight bytes, the id and then the payload length, both with the high byte first.
    // The explicit sizes are needed because the zero bytes would otherwise end the strings early.
    std::string oversize = std::string("\0\0\0\1", 4) + std::string("\x7f\xff\xff\xff", 4);
    std::string short_header = std::string("\0\0\0\1\0", 5);
    // Announces 16 bytes of payload and sends 6. A break inside the payload is an Io error, while
    // one inside the header is a Protocol error.
    std::string mid_frame = std::string("\0\0\0\1\0\0\0\x10", 8) + "[\"Docu";
    Case cases[] = {
        {{FakePeer::raw(short_header), FakePeer::close()},
         LinkError::Kind::Protocol,
         "connection closed inside a frame header"},
        {{FakePeer::raw(oversize), FakePeer::close()},
         LinkError::Kind::Protocol,
         "frame of 2147483647 bytes is over the 33554432-byte limit"},
        {{FakePeer::raw(mid_frame), FakePeer::close()}, LinkError::Kind::Io, "failed to fill whole buffer"},
    };
    for (auto& c : cases) {
        FakePeer peer(std::move(c.steps));
        auto out = run_command(on_port(peer.port()), Command::AddNote, echo_method);
        ASSERT_FALSE(out) << c.text;
        EXPECT_EQ(out.error().kind, c.kind);
        EXPECT_EQ(out.error().text, c.text);
    }
}

// Frames with id 0 get no answer, yet each one counts against the caps of the conversation.
TEST(ZoteroClient, UnansweredFramesCountAgainstTheCaps) {
    struct Case {
        std::string payload;  // of each id 0 frame
        std::uint64_t max_frames, max_bytes;
        std::string text;
    };
    const Case cases[] = {
        {std::string(1000, 'x'), kMaxFrames, 4096, "more than 4096 bytes in one command"},
        {"", 5, kMaxBytes, "more than 5 frames in one command"},
        // The call frame takes 8 + 34 bytes; then the headers of empty frames count.
        {"", kMaxFrames, 70, "more than 70 bytes in one command"},
    };
    for (const auto& c : cases) {
        std::vector<FakePeer::Step> steps{FakePeer::call(1, J::array({"Application_getActiveDocument"}))};
        // Ten frames are enough to pass each cap: with 1000 bytes of payload they take 10 * 1008 =
        // 10080 bytes, with the call they make 11 frames, and their empty headers alone take 80
        // bytes.
        for (int i = 0; i < 10; ++i) steps.push_back(FakePeer::call_text(0, c.payload, false));
        // Keeps the connection open, so the conversation can't end by the peer closing and the
        // error has to come from the cap.
        steps.push_back(FakePeer::hold());
        FakePeer peer(std::move(steps));
        auto config = on_port(peer.port());
        config.read_timeout = std::chrono::milliseconds(5000);  // a runner that ignores the caps waits this long
        config.max_frames = c.max_frames;
        config.max_bytes = c.max_bytes;
        auto out = run_command(config, Command::Refresh, echo_method);
        peer.finish();
        ASSERT_FALSE(out) << c.text;
        EXPECT_EQ(out.error().kind, LinkError::Kind::Protocol);
        EXPECT_EQ(out.error().text, c.text);
        // The one reply is to the call before the id 0 frames.
        EXPECT_EQ(peer.replies.size(), 1u);
    }
    const LinkConfig defaults;
    EXPECT_EQ(defaults.max_bytes, std::uint64_t(1) << 30);
    EXPECT_EQ(defaults.max_frames, 100000u);
}

TEST(ZoteroClient, AReplyTooLargeEndsTheConversation) {
    FakePeer peer({FakePeer::call(1, J::array({"big"}))});
    // The string fills the limit by itself, and its two JSON quotes take the payload two bytes
    // over.
    auto out = run_command(on_port(peer.port()), Command::Refresh,
                           [](const wire::Call&) -> Reply { return J(std::string(wire::detail::kMaxPayload, 'x')); });
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error(), LinkError::protocol("reply too large"));
}

TEST(ZoteroClient, NothingListeningIsConnectAndNoTimeoutIsRefused) {
    std::uint16_t port;
    {
        // Borrows a free port from the system. When the block ends the listener is closed, so
        // nothing answers on that port.
        FakePeer peer({FakePeer::close()});
        port = peer.port();
        // Connect once so the peer's thread ends, then the port is free again.
        auto out = run_command(on_port(port), Command::Refresh, echo_method);
        ASSERT_TRUE(out);
    }
    auto refused = run_command(on_port(port), Command::Refresh, echo_method);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, LinkError::Kind::Connect);
    EXPECT_TRUE(refused.error().display().starts_with("Zotero isn't running (start Zotero and try again): "));

    // The peer's destructor joins a thread that waits for a connection, so the runner has to
    // connect before it refuses the timeout, or this test would hang.
    FakePeer peer({FakePeer::close()});
    auto config = on_port(peer.port());
    // For a socket a receive timeout of zero means waiting without end, so it is reported as an
    // error.
    config.read_timeout = std::chrono::milliseconds(0);
    auto zero = run_command(config, Command::Refresh, echo_method);
    ASSERT_FALSE(zero);
    EXPECT_EQ(zero.error(), LinkError::io("cannot set a 0 duration timeout"));
}

TEST(ZoteroClient, SettingsDefaultToTheManagersLoopbackPort) {
    const LinkConfig config;
    // Port and address are converted from network byte order before they are compared.
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(config.addr);
    EXPECT_EQ(v4.sin_family, AF_INET);
    EXPECT_EQ(ntohs(v4.sin_port), 23116);
    EXPECT_EQ(ntohl(v4.sin_addr.s_addr), INADDR_LOOPBACK);
    EXPECT_EQ(config.connect_timeout, std::chrono::milliseconds(3000));
    EXPECT_EQ(config.read_timeout, std::chrono::milliseconds(3600 * 1000));
}

TEST(ZoteroClient, OnlyTheLoopbackAddressIsUsed) {
    auto config = on_port(23116);
    // Replaces the loopback address with one from a block reserved for documentation. The error
    // has the same kind as when nothing is listening.
    inet_pton(AF_INET, "192.0.2.1", &reinterpret_cast<sockaddr_in&>(config.addr).sin_addr);
    auto out = run_command(config, Command::Refresh, echo_method);
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error().kind, LinkError::Kind::Connect);
}

}  // namespace
}  // namespace quirewell::zotero::client
