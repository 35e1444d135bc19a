#pragma once
// A stand-in for the reference manager in tests: listens on an ephemeral loopback port,
// accepts one connection, reads the command frame and plays a script of steps — send a call
// and wait for its reply, send raw bytes, close — recording what it was sent.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "zotero/wire.hpp"

namespace quirewell::zotero::testing {

class FakePeer {
public:
    struct Step {
        enum class Kind { call, raw, close, hold } kind = Kind::call;
        std::uint32_t id = 0;
        std::string payload;  // the call's JSON text, or raw bytes
        bool wait_reply = true;
    };

    static Step call(std::uint32_t id, const nlohmann::json& c) { return {Step::Kind::call, id, c.dump(), true}; }
    static Step call_text(std::uint32_t id, std::string text, bool wait = true) {
        return {Step::Kind::call, id, std::move(text), wait};
    }
    static Step raw(std::string bytes) { return {Step::Kind::raw, 0, std::move(bytes), false}; }
    static Step close() { return {Step::Kind::close, 0, {}, false}; }
    // Says nothing more and waits until the other side closes the connection.
    static Step hold() { return {Step::Kind::hold, 0, {}, false}; }

    explicit FakePeer(std::vector<Step> steps) : steps_(std::move(steps)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        (void)::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        (void)::listen(listener_, 1);
        socklen_t len = sizeof a;
        (void)::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { play(); });
    }
    ~FakePeer() {
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    FakePeer(const FakePeer&) = delete;
    FakePeer& operator=(const FakePeer&) = delete;

    std::uint16_t port() const { return port_; }
    // Waits for the script to end; then the records below are complete.
    void finish() {
        if (thread_.joinable()) thread_.join();
    }
    std::string command;  // the command frame's payload
    std::vector<std::uint32_t> reply_ids;
    std::vector<std::string> replies;  // payloads of the replies, in order

private:
    void play() {
        int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) return;
        wire::FdStream s(fd);
        if (auto f = wire::read_frame(s); f && *f) command.assign((*f)->payload.begin(), (*f)->payload.end());
        for (const auto& step : steps_) {
            if (step.kind == Step::Kind::close) break;
            if (step.kind == Step::Kind::hold) {
                char c;
                while (::read(fd, &c, 1) > 0) {}
                break;
            }
            if (step.kind == Step::Kind::raw) {
                (void)::write(fd, step.payload.data(), step.payload.size());
                continue;
            }
            auto p = std::span(reinterpret_cast<const std::uint8_t*>(step.payload.data()), step.payload.size());
            if (!wire::write_frame(s, step.id, p)) break;
            if (!step.wait_reply) continue;
            auto r = wire::read_frame(s);
            if (!r || !*r) break;
            reply_ids.push_back((*r)->id);
            replies.emplace_back((*r)->payload.begin(), (*r)->payload.end());
        }
        ::close(fd);
    }

    std::vector<Step> steps_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

}  // namespace quirewell::zotero::testing
