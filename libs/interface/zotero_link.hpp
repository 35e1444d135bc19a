#pragma once
// The interface side of the citation manager's link: the `ui.zotero.` commands, the worker
// thread of a running citation command, the per-frame serving of the manager's document calls
// and its alert window.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "interface/error.hpp"
#include "interface/forward.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::interface {

class FrameServices;
namespace canvas {
struct CanvasState;
}

namespace zotero {

struct ZoteroLink;
struct LinkDeleter {
    void operator()(ZoteroLink* link) const;
};
// Held by the application root; ending it refuses the calls a running command waits on (its
// worker, detached, then ends with the manager or with the program).
using LinkHandle = std::unique_ptr<ZoteroLink, LinkDeleter>;

// What the link reaches of the window: the link itself (none until first used), the editing
// session, the platform host, the root's frame services (the status line), and what a call that
// moved the caret or an ended command sets: the canvas's request to keep the caret in view, when
// the last command ran, and the pages' keyboard request. The interface root holds one.
struct LinkContext {
    LinkHandle& link;
    engine::Session& session;
    Host*& host;  // none without a window (tests, tools)
    FrameServices& frame;
    canvas::CanvasState& canvas;
    double& last_command_ms;
    bool& refocus_canvas;
};

// Nothing for ids that do not begin with "ui.zotero.".
std::optional<std::expected<nlohmann::json, UiError>> command(LinkContext& ctx, std::string_view id,
                                                              const nlohmann::json& args);
// Each frame, after the control requests: serves the calls that arrived and takes the outcome.
void poll(LinkContext& ctx);
// Each frame, among the overlays: the manager's question.
void show_alert(LinkContext& ctx);
std::expected<nlohmann::json, UiError> answer(LinkContext& ctx, std::int64_t button);

}  // namespace zotero
}  // namespace quirewell::interface
