#pragma once
// PDF files written from the window — File › Export › PDF, Save As with a .pdf name and Print ›
// "Save these pages as PDF…": the document as it is when the path is picked (a copy, which shares
// its blocks with the open one) is laid out and written on a thread of its own while the window
// goes on drawing and answering. One export runs at a time. An export that takes longer than half
// a second shows how far it has come in the File view and the status bar; the outcome is told in
// the status bar when it ends. Edits made meanwhile are not in the file. Closing the program
// cancels a running export before its next page and waits for its thread; nothing is written then.
#include <expected>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "interface/error.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::pdf_export {

struct Job;

// The delay before a running export shows its progress, in milliseconds.
inline constexpr double kShowAfterMs = 500;

// Starts exporting the open document to the path (".pdf" added when missing), with markup when
// Print Markup is on. The reply is {"exporting": true, "path"} at once; a refused path or a
// running export is an error, also told in the status line.
std::expected<nlohmann::json, UiError> start(file_view::FileViewContext& ctx, const std::string& path);
// Once a frame: takes a finished export's outcome (a status text) and keeps the progress text up
// to date. Asks for the frames that show it while an export runs.
void poll(file_view::FileViewContext& ctx);
// ui.inspect's "pdfExport": null, or {"path", "page", "pages", "shown"} of the running export.
nlohmann::json inspect(const file_view::FileViewContext& ctx);

// Deleting a job cancels it and waits for its thread.
struct JobDeleter {
    void operator()(Job* job) const;
};
using JobHandle = std::unique_ptr<Job, JobDeleter>;

}  // namespace quirewell::interface::pdf_export
