#pragma once
// Scripting requests as the control server hands them to the interface thread, and the reply
// channel each one carries.
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/channel.hpp"
#include "engine/json_util.hpp"
#include "interface/error.hpp"

namespace quirewell::interface {

using ReplyChannel = base::Channel<engine::JsonBox>;

// The number member `name` of a request's parameters as a 32-bit float: none unless `params` is
// an object holding a JSON number there. Numbers beyond the float's range are clamped to its
// largest finite values rather than narrowed into infinities.
std::optional<float> control_number(const engine::Json& params, const char* name);
// The text member `name` of a request's parameters, borrowed from `params` (valid while it
// lives): none unless `params` is an object holding a JSON string there.
std::optional<std::string_view> control_text(const engine::Json& params, const char* name);

// The sending end of one request's reply: sends at most one value; dropping it unanswered closes
// the channel, which the waiting connection takes as no answer.
class ReplySender {
public:
    ReplySender() = default;
    explicit ReplySender(std::shared_ptr<ReplyChannel> channel) : channel_(std::move(channel)) {}
    ReplySender(ReplySender&& o) noexcept = default;
    ReplySender& operator=(ReplySender&& o) noexcept;
    ReplySender(const ReplySender&) = delete;
    ReplySender& operator=(const ReplySender&) = delete;
    ~ReplySender();

    // False when the receiver is gone or a value was sent already.
    bool send(engine::JsonBox value);

private:
    std::shared_ptr<ReplyChannel> channel_;
};

struct ControlRequest {
    std::string method;
    engine::JsonBox params;
    ReplySender reply;
};

using RequestChannel = base::Channel<ControlRequest>;

class ZuvaApp;

namespace control {

engine::Json ok(engine::Json value);
engine::Json err(std::string message);

// Page `page` (from 1; 0 is the first) of the document as a PNG picture at `scale` pixels a point
// (held to 0.1 to 8), laid out afresh for export: {"png" (Base64), "width", "height", "pages"},
// or "no page N" for a page the document lacks.
std::expected<engine::Json, UiError> render_png(const ZuvaApp& root, uint64_t page, float scale);
// The reply to a screenshot request: the window's picture (RGBA rows from the top) as a PNG,
// written to `file` when the request gave a path (`path`, named so in the reply and in a write
// error) and otherwise carried in the reply as Base64.
engine::Json save_screenshot(int width, int height, const std::vector<uint8_t>& rgba,
                             const std::optional<std::string>& path, const std::filesystem::path& file);

// Replies sent to their connections and not yet written out to the script: a reply sent counts
// until its connection calls `reply_written`. The program waits for them (at most `limit`)
// before it ends, so that a script's last request, a quit above all, gets its answer; false when
// some were still unwritten at the limit.
void reply_written();
bool wait_replies_written(std::chrono::milliseconds limit);

}  // namespace control

}  // namespace quirewell::interface
