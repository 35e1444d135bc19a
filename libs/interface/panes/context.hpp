#pragma once
// What the side panes and the read-aloud player reach of the window: the shared controls'
// context, the editing session, the canvas's state and context, the platform host, the interface
// settings, the panes' memory and what the player keeps between frames (the Restrict Editing
// pane and the Modify Style dialog belong to the dialogs, reached through the shared controls'
// context). The interface root holds one and hands it to the panes.
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "doc/model/position.hpp"
#include "interface/error.hpp"
#include "interface/forward.hpp"
#include "interface/geometry.hpp"
#include "interface/widgets/context.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::interface {

namespace canvas {
struct CanvasState;
}

namespace panes {

struct Memory;

// Where the read-aloud player was last drawn.
struct PlayerState {
    std::optional<ScreenRect> rect;
};

struct PaneContext {
    widgets::WidgetContext& widgets;
    engine::Session& session;
    canvas::CanvasState& canvas;
    // The canvas's context, for the comment boxes the pane shares with the balloons.
    canvas::CanvasContext& canvas_context;
    Host*& host;  // none without a window (tests, tools)
    UiState& ui;
    std::unique_ptr<Memory>& pane_memory;
    // Set when a pane hands the keyboard back to the pages: the canvas state's `focus_request`.
    bool& refocus_canvas;
    // The request to put the keyboard into the Navigation pane's search box (set when a command
    // answers {"focus": "navSearch"}; kept by the root).
    bool& focus_nav_search;
    PlayerState& player;
    // The read-aloud error last shown in the status line (told once) and the position the player
    // last reached, where the selection was moved (kept by the root).
    std::optional<std::string>& read_aloud_error;
    std::optional<doc::Pos>& read_aloud_pos;
    // The SmartArt text pane: the item whose field last had the keyboard focus, and the item whose
    // edit was last sent (typing in one item makes one undo step); kept by the root.
    std::optional<std::size_t>& smart_art_selected;
    std::optional<std::size_t>& smart_art_edited;

    operator widgets::WidgetContext&() { return widgets; }
    operator const widgets::WidgetContext&() const { return widgets; }
    operator canvas::CanvasContext&() { return canvas_context; }

    std::expected<nlohmann::json, UiError> run(std::string_view id, const nlohmann::json& params) {
        return widgets.run(id, params);
    }
    bool enabled(std::string_view id) const { return widgets.enabled(id); }
    bool document_open() const { return widgets.document_open(); }
    void status(std::string text) { widgets.status(std::move(text)); }
};

}  // namespace panes

}  // namespace quirewell::interface
