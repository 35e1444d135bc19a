#pragma once
// What the document dialogs reach of the window: the shared controls' context, the editing
// session, the platform host and its hooks, the command entry, the root's frame and dialog
// services, the interface settings, the open-dialog slot, the notices and the questions of the
// shell, the file dialogs' state and the colour dialog's state. The interface root holds one and
// hands it to every dialog. (The shared controls' context declares the types it refers to.)
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "interface/geometry.hpp"
#include "interface/input.hpp"
#include "interface/widgets/context.hpp"

namespace quirewell::interface {

struct ExportTold;
struct Services;
namespace dialogs_review {
struct RestrictPane;
}
namespace confirm {
struct NoticeForm;
struct LossForm;
}  // namespace confirm
namespace file_dialogs {
struct PendingDialog;
}
namespace file_browser {
struct FileBrowser;
}
namespace panes {
struct Memory;
}

}  // namespace quirewell::interface

namespace quirewell::interface::dialogs {

struct DialogContext {
    widgets::WidgetContext& widgets;
    engine::Session& session;
    Host*& host;  // none without a window (tests, tools)
    const Services& platform_hooks;
    CommandEntry& commands;
    FrameServices& frame;
    DialogServices& services;
    UiState& ui;
    // The open dialog; none when no dialog is open (opening one replaces it).
    std::optional<Dialog>& dialog;
    // The open colour dialog ("More Colors…").
    std::unique_ptr<colors::ColorsDialog>& colors_dialog;
    InputQueue& frame_events;  // the events fed to the toolkit in this frame
    // A web page to open in the system browser (the frame takes it).
    std::optional<std::string>& open_url;
    // The open dialog's window as last drawn.
    std::optional<ScreenRect>& dialog_rect;
    // Set when a dialog hands the keyboard back to the pages: the canvas state's `focus_request`.
    bool& refocus_canvas;
    // Set by a dialog that shows East Asian text: the interface fonts then take in the East Asian
    // faces (for the rest of the run).
    bool& cjk_wanted;
    // The message in the status line, if any.
    std::optional<std::string>& status_message;
    // The unsaved-changes prompt was opened by closing the window.
    bool& quit_after_prompt;
    // A message about a file until it is dismissed, what the last notice of a save's losses named,
    // and the question before a save that loses columns.
    std::unique_ptr<confirm::NoticeForm>& notice;
    std::optional<ExportTold>& export_told;
    std::unique_ptr<confirm::LossForm>& loss_form;
    // File dialogs: the system's (waiting for its answer) or the built-in browser, and the
    // template file picked for the templates dialog.
    const std::optional<file_dialogs::PendingDialog>& pending_dialog;
    const std::unique_ptr<file_browser::FileBrowser>& file_browser;
    std::optional<std::string>& picked_template;
    // The side panes between frames, and the Restrict Editing pane's form (the dialogs').
    std::unique_ptr<panes::Memory>& pane_memory;
    dialogs_review::RestrictPane& restrict_pane;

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
