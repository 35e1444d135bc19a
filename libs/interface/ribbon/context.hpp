#pragma once
// What the ribbon, its menus, its key tips and the mini toolbar reach of the window: the shared
// controls' context, the editing session, the canvas's state, the platform host, this frame's
// input, the interface settings, what the ribbon keeps between frames and what the last frame
// drew of it for scripts. The interface root holds one and hands it to the ribbon.
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "interface/error.hpp"
#include "interface/forward.hpp"
#include "interface/geometry.hpp"
#include "interface/input.hpp"
#include "interface/ribbon/keytips.hpp"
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
}

namespace ribbon {

// A control of the ribbon body or the mini toolbar as the last frame drew it, for scripts and tests.
struct RibbonControl {
    std::string group, kind, id, label;
    ScreenRect rect;
    bool checked = false, enabled = true;
};

// What only the ribbon keeps between frames: the offset the body's scroll area showed and the
// width of the chosen tab's groups in the last frame, the tab row of the last frame and where it
// drew each tab (for scripts and tests), the key-tip badges the last frame drew, and whether the
// Alt key is held with nothing else pressed yet.
struct RibbonState {
    float scroll = 0;
    float content = 0;
    std::vector<std::string> tabs;
    std::vector<std::pair<std::string, ScreenRect>> tab_rects;
    std::vector<keytips::Badge> keytip_shown;
    bool keytip_alt = false;
};

struct RibbonContext {
    widgets::WidgetContext& widgets;
    RibbonState& state;
    // The tabs to give back when equation editing or the Outline view ends (kept by the root).
    std::optional<std::string>& tab_before_equation;
    std::optional<std::string>& tab_before_outline;
    engine::Session& session;
    canvas::CanvasState& canvas;
    Host*& host;  // none without a window (tests, tools)
    UiState& ui;
    InputQueue& frame_events;  // the events fed to the toolkit in this frame; key tips take theirs
    // The item chosen in the SmartArt text pane, which the Design tab's buttons act on (kept by the
    // root).
    const std::optional<std::size_t>& smart_art_selected;
    // The canvas's context, for what the ribbon shows of the canvas (crop mode, the mini toolbar).
    const canvas::CanvasContext& canvas_context;
    // What the last frame drew, for scripts and tests: the controls of the body and of the mini
    // toolbar.
    std::vector<RibbonControl>& ribbon_controls;
    std::vector<RibbonControl>& mini_controls;
    // Key tips: the phase, the tab code typed so far and this frame's tab-level badges.
    keytips::Phase& keytip_phase;
    std::string& keytip_typed;
    std::vector<keytips::Badge>& keytip_targets;
    // The open menu's note and the split buttons' remembered colours (the shared controls').
    nlohmann::json& menu_seen;
    std::string& remembered_font_color;
    std::string& remembered_shading;

    operator widgets::WidgetContext&() { return widgets; }
    operator const widgets::WidgetContext&() const { return widgets; }

    std::expected<nlohmann::json, UiError> run(std::string_view id, const nlohmann::json& params) {
        return widgets.run(id, params);
    }
    bool enabled(std::string_view id) const { return widgets.enabled(id); }
    bool document_open() const { return widgets.document_open(); }
    bool modal_open() const { return widgets.frame.modal_open(); }
    void status(std::string text) { widgets.status(std::move(text)); }
    std::optional<std::string> selected_picture_media() const { return widgets.frame.selected_picture_media(); }
};

}  // namespace ribbon

}  // namespace quirewell::interface
