#pragma once
// Scripting requests as the control server hands them to the interface thread, and the reply
// channel each one carries.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/channel.hpp"
#include "engine/json_util.hpp"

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

namespace control {

engine::Json ok(engine::Json value);
engine::Json err(std::string message);

// Replies sent to their connections and not yet written out to the script: a reply sent counts
// until its connection calls `reply_written`. The program waits for them (at most `limit`)
// before it ends, so that a script's last request, a quit above all, gets its answer; false when
// some were still unwritten at the limit.
void reply_written();
bool wait_replies_written(std::chrono::milliseconds limit);

}  // namespace control

}  // namespace quirewell::interface
