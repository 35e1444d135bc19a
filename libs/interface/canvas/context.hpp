#pragma once
// What the document canvas reaches of the window around it: the editing session, the canvas's own
// state, the platform host, this frame's input, the interface settings and the few parts of the
// window that decide whether the pages take a key or a press; commands go through the command
// entry and the root's frame services. The interface root holds one and hands it to the canvas.
#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "interface/command_entry.hpp"
#include "interface/error.hpp"
#include "interface/forward.hpp"
#include "interface/frame_services.hpp"
#include "interface/input.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::interface {

namespace dialogs {
class Dialog;
}
namespace keytips {
enum class Phase : uint8_t;
}
namespace a11y {
struct State;
}
namespace panes {
struct Memory;
}

namespace canvas {

struct CanvasState;

struct CanvasContext {
    engine::Session& session;
    CanvasState& canvas;
    std::optional<content_controls::ControlUi>& control_popup;  // the open pop-up of a list or date control
    Host*& host;                                                // none without a window (tests, tools)
    CommandEntry& commands;
    FrameServices& frame;
    const UiState& ui;
    InputQueue& frame_events;  // the events fed to the toolkit in this frame; the pages take theirs
    // The click count a scripted click sequence gave this frame's press of each button.
    const std::array<uint8_t, 3>& scripted_clicks;
    const bool& long_touched;  // a long touch became due in this frame
    const std::optional<bool>& system_animations;
    bool& quit_requested;
    // What else is over the window or holds the keyboard: the Options window, key tips, the open
    // dialog (the colour dialog says itself whether it is open).
    const bool& options_open;
    const keytips::Phase& keytip_phase;
    const bool& canvas_keys;  // the pages may take the keyboard in this frame
    const std::optional<dialogs::Dialog>& dialog;
    // The status line's message, and whether it is the one telling of the whole layout under way.
    std::optional<std::string>& status_message;
    bool& status_tells_layout;
    // What screen readers see, while one listens; the side panes between frames (the reply drafts
    // of the comment balloons).
    std::shared_ptr<a11y::State>& a11y;
    std::unique_ptr<panes::Memory>& pane_memory;
    // Draws the mini toolbar for the selection's anchor within the visible pages: its controls
    // are the ribbon's.
    std::function<void(const ScreenRect& anchor, const ScreenRect& visible)> mini_toolbar;
    // Draws the items of the ribbon's Wrap Text menu (the context menu's Wrap Text sub-menu).
    std::function<void()> wrap_text_items;

    std::expected<nlohmann::json, UiError> run(std::string_view id, const nlohmann::json& params) {
        return commands.run(id, params);
    }
    bool enabled(std::string_view id) const { return commands.enabled(id); }
    void status(std::string text) { frame.status(std::move(text)); }
    bool modal_open() const { return frame.modal_open(); }
    Keyboard keyboard() const { return frame.keyboard(); }
};

}  // namespace canvas

}  // namespace quirewell::interface
