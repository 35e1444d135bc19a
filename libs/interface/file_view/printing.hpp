#pragma once
// The interface side of printing: the printer panel on the Print page, ui.print/ui.printSubmit
// (write the chosen pages as PDF and hand them to the host's spooler worker or its print
// dialog), ui.printSettings (change and report the panel's choices) and the status texts of a
// job's outcome. The panel state is the File view's own; blocking work runs in the host.
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "interface/error.hpp"
#include "interface/forward.hpp"
#include "tolvane/ui/printing.hpp"

namespace quirewell::interface {

namespace printing {

namespace panel = tolvane::ui::printing;

// The panel and its status line, drawn into the current window. The File view's context carries
// what the panel needs (its state, the drawing area, the command entry), as it does for every page.
void show(file_view::FileViewContext& ctx);
// The status line text of a panel status ("Print job submitted: …", "Print failed: …").
std::string feedback(const panel::Status& status);
// ui.print and ui.printSubmit: the PDF is written in the call, and on a native host handed to
// the spooler's worker; the reply has its size.
std::expected<nlohmann::json, UiError> submit(file_view::FileViewContext& ctx, const nlohmann::json& params);
// The Print page's Print button, which does not print in the frame as `submit` does: writing
// a long document's pages there froze the window for as long as they took. On a native host the
// request is checked and the print taken out of the session in the call; the pages are laid out
// (unless the preview's layout serves), planned and written on a thread of their own while the
// window goes on answering, then handed to the spooler's worker. The job is pending from the start: the panel is disabled, another print is
// refused and the status is "Submitting print job…", with the page being written once it has run
// for half a second; a failure of planning or writing is the job's outcome. Other routes print as
// `submit` does.
std::expected<nlohmann::json, UiError> start(file_view::FileViewContext& ctx, const nlohmann::json& params);
// Once a frame: hands a written print to the spooler, or tells why it failed; cancels the writing
// when the program is quitting (nothing is sent then).
void poll(file_view::FileViewContext& ctx);
// The progress line of a print being written ("Submitting print job… page 3 of 40"), empty before
// half a second and once the pages are with the spooler's worker: with the writing beside the
// window, the count of pages written so far shows the print is under way.
std::string progress_text(const file_view::FileViewContext& ctx);
// ui.inspect's "printJob": null, or {"page", "pages", "shown"} of a print being written.
nlohmann::json inspect(const file_view::FileViewContext& ctx);
// Whether the Print button's pages are still being written (nothing has reached the spooler's
// worker yet): closing the window then cancels the print instead of waiting for it.
bool writing(const file_view::FileViewContext& ctx);

struct Job;
// Deleting a job cancels its writing and waits for its thread.
struct JobDeleter {
    void operator()(Job* job) const;
};
using JobHandle = std::unique_ptr<Job, JobDeleter>;
// ui.printSettings.
std::expected<nlohmann::json, UiError> settings(file_view::FileViewContext& ctx, const nlohmann::json& params);
// The catalogue entries of the three print commands.
nlohmann::json commands(const file_view::FileViewContext& ctx);
// Whether a print request has a route and, on a native host, a ready panel.
bool can_submit(const file_view::FileViewContext& ctx);

}  // namespace printing
}  // namespace quirewell::interface
