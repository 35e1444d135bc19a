#pragma once
// The control server: scripts and agents connect on 127.0.0.1, prove the per-run key and have
// their JSON requests carried out by the interface thread, one request per line.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "interface/control.hpp"

namespace quirewell::control_server {

// The key file written for this run; removed when the program quits.
struct KeyFile {
    std::filesystem::path path;
    void remove() const;
};

struct Limits {
    std::size_t max_line = 1048576;                  // bytes before the line feed
    std::chrono::milliseconds first_request{30000};  // for a first request that passes the key check
    std::chrono::milliseconds reply_wait{60000};
    // Connections waiting for their first request that passes the key check, at once; 0: as many
    // as half the file descriptors the process may open, less those kept for its own files
    // (`waiting_connections_allowed`).
    std::size_t max_waiting = 0;
};

struct Threads;

struct Server {
    std::shared_ptr<interface::RequestChannel> requests;
    std::optional<KeyFile> key_file;
    uint16_t port = 0;
    std::shared_ptr<Threads> threads;
    // Stops listening, ends every connection and joins the server's threads; requests still
    // waiting for the interface get no answer (their connections end). Called once, at quit.
    void stop();
};

// Binds 127.0.0.1:`port`, draws the key, writes the key file and starts the accept thread.
// `wake` asks the interface thread for a frame (any thread). None when the socket cannot be bound
// or no key can be drawn.
std::optional<Server> start(uint16_t port, const std::optional<std::filesystem::path>& settings,
                            std::function<void()> wake, Limits limits = {});

// 64 lower-case hexadecimal digits of 32 bytes from the system's entropy source.
std::expected<std::string, base::OsError> random_key();

}  // namespace quirewell::control_server
