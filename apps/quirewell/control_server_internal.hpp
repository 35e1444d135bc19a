#pragma once
// The control server's time and size limits, which its tests start it with in shorter forms.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>

#include "control_server.hpp"

namespace quirewell::control_server::detail {

struct Limits {
    std::size_t max_line = 1048576;                  // bytes before the line feed
    std::chrono::milliseconds first_request{30000};  // for a first request that passes the key check
    std::chrono::milliseconds reply_wait{60000};
    // Connections waiting for their first request that passes the key check, at once; 0: as many
    // as half the file descriptors the process may open, less those kept for its own files
    // (`waiting_connections_allowed`).
    std::size_t max_waiting = 0;
};

// `start` with limits of its own.
std::optional<Server> start(uint16_t port, const std::optional<std::filesystem::path>& settings,
                            std::function<void()> wake, Limits limits);

}  // namespace quirewell::control_server::detail
