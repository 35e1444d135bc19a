#pragma once
// What the shared controls of the window reach (the command buttons, the menu and split buttons,
// the font boxes, the colour drop-downs and the items of an open menu): the editing session to
// read, the command entry, the platform host, the interface settings, the open menu's note for
// scripts, the colour dialog's state and the dialog services. The interface root holds one; every
// part's context hands it on.
#include <cstdint>
#include <expected>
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

namespace quirewell::engine {
class Session;
}

namespace quirewell::interface {

class DialogServices;

namespace colors {
struct ColorsDialog;
}
namespace dialogs {
class Dialog;
}

namespace widgets {

struct WidgetContext {
    engine::Session& session;
    Host*& host;  // none without a window (tests, tools)
    // The window's rendered pictures (gallery tiles, glyphs, equation thumbnails) and font lists.
    previews::Previews& previews;
    CommandEntry& commands;
    FrameServices& frame;
    UiState& ui;
    // Set when the pages are to take the keyboard back in the next frame (after a command).
    bool& pages_focus_request;
    // The menu open in this frame and its items as drawn, for scripts (null while none is).
    nlohmann::json& menu_seen;
    // The same request as `pages_focus_request` (the canvas state's `focus_request`), as the menus
    // and the Equation tab set it after a menu choice or a gallery pick.
    bool& refocus_canvas;
    // The split buttons' remembered colours and the open colour dialog ("More Colors…").
    std::string& remembered_font_color;
    std::string& remembered_shading;
    std::unique_ptr<colors::ColorsDialog>& colors_dialog;
    // The open document dialog; none when no dialog is open.
    const std::optional<dialogs::Dialog>& dialog;
    // The dialogs: the Customize Ribbon dialog opens through them.
    DialogServices& dialog_services;

    std::expected<nlohmann::json, UiError> run(std::string_view id, const nlohmann::json& params) {
        return commands.run(id, params);
    }
    bool enabled(std::string_view id) const { return commands.enabled(id); }
    bool document_open() const { return frame.document_open(); }
    void status(std::string text) { frame.status(std::move(text)); }
};

}  // namespace widgets

}  // namespace quirewell::interface
