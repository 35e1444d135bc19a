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

struct Threads;

struct Server {
    std::shared_ptr<interface::RequestChannel> requests;
    std::optional<KeyFile> key_file;
    std::shared_ptr<Threads> threads;
    // Stops listening, ends every connection and joins the server's threads; requests still
    // waiting for the interface get no answer (their connections end). Called once, at quit.
    void stop();
};

// Binds 127.0.0.1:`port`, draws the key, writes the key file and starts the accept thread.
// `wake` asks the interface thread for a frame (any thread). None when the socket cannot be bound
// or no key can be drawn.
std::optional<Server> start(uint16_t port, const std::optional<std::filesystem::path>& settings,
                            std::function<void()> wake);

// 64 lower-case hexadecimal digits of 32 bytes from the system's entropy source.
std::expected<std::string, base::OsError> random_key();

}  // namespace quirewell::control_server
