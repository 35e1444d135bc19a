#pragma once
// What the document dialogs reach of the window: the shared controls' context, the editing
// session, the platform host, the command entry and the root's frame services, the interface
// settings, the open-dialog slot and the colour dialog's state. The interface root holds one and
// hands it to every dialog. (The shared controls' context declares the types it refers to.)
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "interface/input.hpp"
#include "interface/widgets/context.hpp"

namespace quirewell::interface::dialogs {

struct DialogContext {
    widgets::WidgetContext& widgets;
    engine::Session& session;
    Host*& host;  // none without a window (tests, tools)
    CommandEntry& commands;
    FrameServices& frame;
    UiState& ui;
    // The open dialog; none when no dialog is open (opening one replaces it).
    std::optional<Dialog>& dialog;
    // The open colour dialog ("More Colors…") and the colours it picked for dialog colour fields
    // (by field id).
    std::unique_ptr<colors::ColorsDialog>& colors_dialog;
    std::map<uint32_t, std::string>& color_field_results;
    InputQueue& frame_events;  // the events fed to the toolkit in this frame
    // A web page to open in the system browser (the frame takes it).
    std::optional<std::string>& open_url;
    // The dialog of that name as it opens now (none when it cannot open); the caller puts it in
    // the open-dialog slot.
    std::function<std::optional<Dialog>(std::string_view name)> open_dialog;

    operator widgets::WidgetContext&() { return widgets; }
    operator const widgets::WidgetContext&() const { return widgets; }

    std::expected<nlohmann::json, UiError> run(std::string_view id, const nlohmann::json& params) {
        return commands.run(id, params);
    }
    bool enabled(std::string_view id) const { return commands.enabled(id); }
    bool document_open() const { return frame.document_open(); }
    bool modal_open() const { return frame.modal_open(); }
    void status(std::string text) { frame.status(std::move(text)); }
};

}  // namespace quirewell::interface::dialogs
