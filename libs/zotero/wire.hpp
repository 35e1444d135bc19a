#pragma once
// The reference manager's integration protocol: frames of a big-endian transaction id, a
// big-endian payload length and a JSON payload; the manager's calls and our replies.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace quirewell::zotero {

using Json = nlohmann::json;

// Why a conversation with the manager failed.
struct LinkError {
    enum class Kind : std::uint8_t { Connect, Io, Protocol };
    Kind kind = Kind::Io;
    std::string text;

    static LinkError connect(std::string t) { return {Kind::Connect, std::move(t)}; }
    static LinkError io(std::string t) { return {Kind::Io, std::move(t)}; }
    static LinkError protocol(std::string t) { return {Kind::Protocol, std::move(t)}; }
    // What the user is shown.
    std::string display() const;
    bool operator==(const LinkError&) const = default;
};

// The answer to one call: a JSON value, or an error text.
using Reply = std::expected<Json, std::string>;

namespace wire {

// A blocking byte stream; both answer the bytes moved (0 at the end of the stream) or the
// system's error text. Interrupted calls are repeated by the implementation.
class Stream {
public:
    virtual ~Stream() = default;
    virtual std::expected<std::size_t, std::string> read(std::span<std::uint8_t> into) = 0;
    virtual std::expected<std::size_t, std::string> write(std::span<const std::uint8_t> from) = 0;
};

// A stream over a connected socket or pipe descriptor (not owned).
class FdStream final : public Stream {
public:
    explicit FdStream(int fd) : fd_(fd) {}
    std::expected<std::size_t, std::string> read(std::span<std::uint8_t> into) override;
    std::expected<std::size_t, std::string> write(std::span<const std::uint8_t> from) override;

private:
    int fd_;
};

struct Frame {
    std::uint32_t id = 0;
    std::vector<std::uint8_t> payload;
};

// Nothing when the peer closed the connection cleanly between frames.
std::expected<std::optional<Frame>, LinkError> read_frame(Stream& stream);
std::expected<void, LinkError> write_frame(Stream& stream, std::uint32_t id, std::span<const std::uint8_t> payload);

struct Call {
    std::string method;
    std::vector<Json> args;

    static std::expected<Call, std::string> parse(std::span<const std::uint8_t> payload);
};

std::vector<std::uint8_t> encode_reply(const Reply& reply);
std::vector<std::uint8_t> command_payload(std::string_view command);

}  // namespace wire
}  // namespace quirewell::zotero
