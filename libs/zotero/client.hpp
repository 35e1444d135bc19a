#pragma once
// The citation commands and the runner of one conversation with the reference manager.
#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <netinet/in.h>

#include "zotero/wire.hpp"

namespace quirewell::zotero::client {

enum class Command : std::uint8_t { AddEditCitation, AddEditBibliography, AddNote, Refresh, RemoveCodes, SetDocPrefs };

inline constexpr std::array<std::string_view, 6> kCommandNames = {
    "addEditCitation", "addEditBibliography", "addNote", "refresh", "removeCodes", "setDocPrefs"};

// The command whose protocol name equals the text, ignoring ASCII letter case.
std::optional<Command> from_name(std::string_view text);
std::string_view name_of(Command command);

// Caps on one conversation: the manager is an outside program on an unauthenticated port, and
// without them a peer that keeps sending failing calls grows `errors` until memory runs out;
// every frame it sends counts, those with id 0 that get no answer included.
inline constexpr std::uint64_t kMaxFrames = 100000;
inline constexpr std::uint64_t kMaxBytes = std::uint64_t(1) << 30;  // frame bytes read in total

struct LinkConfig {
    sockaddr_storage addr{};  // IPv4 or IPv6 with port; only loopback addresses are used
    std::chrono::milliseconds connect_timeout{3000};
    std::chrono::milliseconds read_timeout{3600 * 1000};
    std::uint64_t max_frames = kMaxFrames;
    std::uint64_t max_bytes = kMaxBytes;  // headers and payloads

    // `addr` 127.0.0.1, port 23116.
    LinkConfig();
};

struct Outcome {
    std::vector<std::string> errors;
    std::uint64_t calls = 0;
    bool completed = false;
};

using Handler = std::function<Reply(const wire::Call&)>;

// Connects, sends the command frame and answers the manager's calls one at a time until
// "Document_complete" is answered, the manager closes the connection or the link fails.
std::expected<Outcome, LinkError> run_command(const LinkConfig& config, Command command, const Handler& handler);

}  // namespace quirewell::zotero::client
