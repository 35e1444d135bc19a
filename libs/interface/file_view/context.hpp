#pragma once
// What the File view reaches of the window: the shared controls' context, what the File view
// keeps between frames (its print and PDF export jobs among them), the editing session, the
// platform host, the command entry and the root's frame services, the interface settings, the
// platform's print services and the few parts of the root its pages read or ask for (the file
// dialogs, making the program the default app, the notice after an export). The interface root
// holds one and hands it to the File view.
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "interface/error.hpp"
#include "interface/file_view/printing.hpp"
#include "interface/forward.hpp"
#include "interface/widgets/context.hpp"

namespace quirewell::interface {

struct Services;

namespace file_dialogs {
struct PendingDialog;
}
namespace file_browser {
struct FileBrowser;
}

namespace file_view {

struct FileViewState;

struct FileViewContext {
    widgets::WidgetContext& widgets;
    FileViewState& state;
    // The print page's printer panel, the Print button's job while its pages are written before
    // they go to the spooler's worker, and the job outcome last shown in the status line (kept by
    // the root).
    tolvane::ui::printing::State& printers;
    printing::JobHandle& print_job;
    std::optional<tolvane::ui::printing::Status>& print_reported;
    engine::Session& session;
    Host*& host;  // none without a window (tests, tools)
    CommandEntry& commands;
    FrameServices& frame;
    UiState& ui;
    // Whether the Options page shows (the pages take no keys meanwhile).
    bool& options_open;
    // Asks that the interface fonts include the East Asian faces from the next frame on.
    bool& cjk_wanted;
    // The program is quitting (a print being written is cancelled).
    const bool& quit_requested;
    // The status line's message and when it was shown.
    const std::optional<std::string>& status_message;
    const double& status_time_ms;
    // The display's own scale, whether the system wants animations (none before it tells) and the
    // file the user saved to in this run.
    const float& native_scale;
    const std::optional<bool>& system_animations;
    const std::optional<std::string>& user_saved_path;
    // The platform's printing, its own save picker (a platform that writes files only through it)
    // and its way of making the program the default app; an empty hook means the platform lacks it.
    const Services& print;
    const std::function<std::expected<void, std::string>(const std::string& name, std::string bytes)>& download;
    const std::function<std::expected<bool, std::string>()>& default_app;
    // The file dialog waiting for the system's answer and the open built-in browser.
    const std::optional<file_dialogs::PendingDialog>& pending_dialog;
    const std::unique_ptr<file_browser::FileBrowser>& file_browser;
    // The display pixels of one interface point.
    std::function<float()> pixels_per_point;
    // The file dialogs: Save As, an export to a format, and Save as PDF from the Print page with
    // its choices.
    std::function<void()> save_as_dialog;
    std::function<void(const std::string& format)> export_dialog;
    std::function<void()> print_pdf_dialog;
    // Asks the platform to make the program the default app (the status line tells how it went).
    std::function<void()> make_default_app;
    // Tells that the PDF of a document with a password is not encrypted (the notice after an export).
    std::function<void(const std::string& path)> tell_unencrypted_copy;

    operator widgets::WidgetContext&() { return widgets; }
    operator const widgets::WidgetContext&() const { return widgets; }

    std::expected<nlohmann::json, UiError> run(std::string_view id, const nlohmann::json& params) {
        return commands.run(id, params);
    }
    bool document_open() const { return frame.document_open(); }
    bool modal_open() const { return frame.modal_open(); }
    void status(std::string text) { frame.status(std::move(text)); }
};

}  // namespace file_view

}  // namespace quirewell::interface
