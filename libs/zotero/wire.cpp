/*
 * Moves length-prefixed frames over a byte stream and translates their payloads. An incoming frame
 * goes through read_frame, and its payload then to Call::parse; an outgoing payload is made by
 * encode_reply or command_payload and wrapped by write_frame. Transaction ids pass through as
 * plain numbers, and matching them is left to the caller. Nothing is remembered between calls, so
 * read_frame must start exactly at a frame's first byte. Stream failures arrive as texts and
 * become Io errors, while broken framing becomes a Protocol error.
 */
#include "zotero/wire.hpp"

#include <cerrno>
#include <cstring>

#include <fmt/format.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quirewell::zotero {

std::string LinkError::display() const {
    switch (kind) {
    case Kind::Connect:
        return "Zotero isn't running (start Zotero and try again): " + text;
    case Kind::Io:
        return "connection to Zotero failed: " + text;
    case Kind::Protocol:
        break;
    }
    return "unexpected data from Zotero: " + text;
}

namespace wire {

namespace detail {
// The same limit binds read_frame and write_frame, so a frame we send is one we would also accept.
extern const std::uint32_t kMaxPayload = 0x2000000;  // 32 MiB, in both directions
}  // namespace detail
using detail::kMaxPayload;

// May return fewer bytes than asked for, so callers loop. Since 0 means the end of the stream,
// they must not ask with an empty span, which also gives 0.
std::expected<std::size_t, std::string> FdStream::read(std::span<std::uint8_t> into) {
    for (;;) {
        ssize_t n = ::read(fd_, into.data(), into.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        // A signal arrived before any byte was moved, so the same call can simply be repeated.
        if (errno == EINTR) continue;
        return std::unexpected(std::string(std::strerror(errno)));
    }
}

std::expected<std::size_t, std::string> FdStream::write(std::span<const std::uint8_t> from) {
    for (;;) {
        // Without MSG_NOSIGNAL, sending to a peer that has closed would raise SIGPIPE, which by
        // default ends the process; with it the call fails with EPIPE and becomes an error text.
        ssize_t n = ::send(fd_, from.data(), from.size(), MSG_NOSIGNAL);
        // send works on sockets only. A pipe answers ENOTSOCK, and the bytes then go through
        // write; the checks below serve whichever call came last.
        if (n < 0 && errno == ENOTSOCK) n = ::write(fd_, from.data(), from.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        return std::unexpected(std::string(std::strerror(errno)));
    }
}

namespace {

std::uint32_t be32(const std::uint8_t* p) {
    // Each byte is widened to unsigned before the shift, which would otherwise be done in signed
    // int. 0 0 1 2 gives 258, whatever the byte order of the machine.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

void put_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // The cast keeps the low eight bits of each shifted value, so 258 is written as 0 0 1 2.
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

}  // namespace

std::expected<std::optional<Frame>, LinkError> read_frame(Stream& stream) {
    std::uint8_t header[8];
    std::size_t have = 0;
    // A stream may hand over the header in pieces, so reading goes on behind what is already
    // there.
    while (have < sizeof header) {
        auto n = stream.read(std::span(header + have, sizeof header - have));
        if (!n) return std::unexpected(LinkError::io(n.error()));
        if (*n == 0) {
            // The end before the first byte is the one regular way to stop; after 1 to 7 bytes it
            // is an error.
            if (have == 0) return std::optional<Frame>();
            return std::unexpected(LinkError::protocol("connection closed inside a frame header"));
        }
        have += *n;
    }
    Frame frame;
    frame.id = be32(header);
    const std::uint32_t len = be32(header + 4);
    // Checked before the resize: the length comes from the peer and could otherwise ask for almost
    // 4 GiB of memory. The refused payload is left unread, so the stream no longer stands at a
    // frame's start.
    if (len > kMaxPayload)
        return std::unexpected(
            LinkError::protocol(fmt::format("frame of {} bytes is over the {}-byte limit", len, kMaxPayload)));
    frame.payload.resize(len);
    std::size_t got = 0;
    // With a length of 0 the loop is skipped, so an empty payload does not lead to a read of
    // nothing that looks like the end.
    while (got < len) {
        auto n = stream.read(std::span(frame.payload.data() + got, len - got));
        if (!n) return std::unexpected(LinkError::io(n.error()));
        if (*n == 0) return std::unexpected(LinkError::io("failed to fill whole buffer"));
        got += *n;
    }
    return std::optional<Frame>(std::move(frame));
}

std::expected<void, LinkError> write_frame(Stream& stream, std::uint32_t id, std::span<const std::uint8_t> payload) {
    // Comes before anything is written, and also ensures that the size fits the 32-bit length
    // field below.
    if (payload.size() > kMaxPayload) return std::unexpected(LinkError::protocol("reply too large"));
    std::vector<std::uint8_t> buf;
    buf.reserve(8 + payload.size());
    put_be32(buf, id);
    put_be32(buf, static_cast<std::uint32_t>(payload.size()));
    buf.insert(buf.end(), payload.begin(), payload.end());
    std::size_t sent = 0;
    // Header and payload lie in one buffer, and a partial write continues where it stopped. If a
    // later write fails, the peer may already hold part of the frame.
    while (sent < buf.size()) {
        auto n = stream.write(std::span<const std::uint8_t>(buf.data() + sent, buf.size() - sent));
        if (!n) return std::unexpected(LinkError::io(n.error()));
        // Without this, a stream that accepts nothing would keep the loop running forever.
        if (*n == 0) return std::unexpected(LinkError::io("failed to write whole buffer"));
        sent += *n;
    }
    return {};
}

std::expected<Call, std::string> Call::parse(std::span<const std::uint8_t> payload) {
    // The manager's calls are flat lists of plain values; a nesting budget keeps a hostile
    // payload from exhausting the stack.
    constexpr int kMaxDepth = 128;
    Json value;
    try {
        // The parser calls this for its events with the current depth. The exception leaves parse
        // in the middle of the text and is caught below like a syntax error; true keeps the value.
        value = Json::parse(payload.begin(), payload.end(), [](int depth, Json::parse_event_t, Json&) {
            if (depth > kMaxDepth) throw std::runtime_error("nested more than 128 levels deep");
            return true;
        });
    } catch (const std::exception& e) {
        return std::unexpected(std::string("not JSON: ") + e.what());
    }
    if (!value.is_array()) return std::unexpected(std::string("a call must be a JSON array"));
    // empty() is asked first because value[0] needs an element to look at.
    if (value.empty() || !value[0].is_string())
        return std::unexpected(std::string("a call must start with the method name"));
    Call call;
    call.method = value[0].get<std::string>();
    // Arguments come either as one list or side by side. ["m",[1,2]] gives two, ["m",[]] none, and
    // ["m",[[1,2]]] one that is itself a list.
    if (value.size() == 2 && value[1].is_array()) {
        for (auto& v : value[1]) call.args.push_back(std::move(v));
    } else {
        // Starts behind the method name, so ["m"] leaves the arguments empty.
        for (std::size_t i = 1; i < value.size(); ++i) call.args.push_back(std::move(value[i]));
    }
    return call;
}

std::vector<std::uint8_t> encode_reply(const Reply& reply) {
    std::string text;
    if (reply) {
        try {
            // -1 writes everything on one line, and false leaves characters beyond ASCII as UTF-8.
            // Strict handling throws on a string that is not valid UTF-8.
            text = reply->dump(-1, ' ', false, Json::error_handler_t::strict);
        } catch (const std::exception&) {
            // The call still gets a well-formed answer, and the exception does not reach the
            // caller.
            text = "null";
        }
    } else {
        // The error text follows the mark as it is, without quotes or escapes, so this payload is
        // not JSON.
        text = "ERR:" + reply.error();
    }
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> command_payload(std::string_view command) {
    // This type writes its keys in the order they were added, so "command" comes first.
    nlohmann::ordered_json o;
    o["command"] = std::string(command);
    o["templateVersion"] = 1;
    std::string text;
    try {
        text = o.dump();
    } catch (const std::exception&) {
        // A command name that is not valid UTF-8 cannot be written as JSON and gives an empty
        // payload.
        return {};
    }
    return {text.begin(), text.end()};
}

}  // namespace wire
}  // namespace quirewell::zotero
