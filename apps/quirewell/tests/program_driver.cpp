/*
 * Sends one JSON request per line over a socket and reads one line back. The first call opens and
 * authenticates a connection that later calls share. Calls also tally the input events they queue,
 * which the inspection wait turns into a frame target.
 */
#include "program_driver.hpp"

namespace quirewell::testing {

int Program::open() {
    int fd = connect_to(port_);
    if (fd < 0) return -1;
    send_all(fd, Json{{"id", 0}, {"method", "auth"}, {"params", {{"key", key_}}}}.dump() + "\n");
    auto line = read_line(fd);
    if (!line || Json::parse(*line)["ok"] != true) {
        ::close(fd);
        return -1;
    }
    return fd;
}

Json Program::call(const std::string& method, Json params) {
    // A failed open leaves -1 here, so this call returns null and the next one tries to connect
    // again.
    if (fd_ < 0) fd_ = open();
    const uint64_t events = scripted_events(method, params);
    send_all(fd_, Json{{"id", ++seq_}, {"method", method}, {"params", std::move(params)}}.dump() + "\n");
    auto line = read_line(fd_);
    Json reply = line ? Json::parse(*line) : Json(nullptr);
    if (events > 0 && reply.is_object() && reply.value("ok", false)) queued_events_ += events;
    return reply;
}

Json Program::inspect_after_frames(uint64_t n) {
    Json r = call("ui.inspect");
    if (r["ok"] != true) return nullptr;
    const auto frame_of = [](const Json& reply) { return reply["result"]["perf"]["frames"].get<uint64_t>(); };
    // A plain click queues 3 events, so from frame 100 with n = 4 the target is frame 107.
    const uint64_t until = frame_of(r) + queued_events_ + n;
    queued_events_ = 0;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    Json last;
    uint64_t last_frame = frame_of(r);
    int same = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        r = call("ui.inspect");
        if (r["ok"] != true) return nullptr;
        const uint64_t frame = frame_of(r);
        if (frame == last_frame) continue;  // answered in the frame of the one before
        Json shown = r["result"];
        // The frame counter in here differs between frames, so leaving it in would keep two
        // inspections from ever comparing equal.
        shown.erase("perf");
        same = shown == last ? same + 1 : 0;
        last = std::move(shown);
        last_frame = frame;
        if (frame >= until && same >= 2) break;
    }
    return std::move(r["result"]);
}

}  // namespace quirewell::testing
