#pragma once
// The PDF export's entries that only the File view's own files use (Save As with a .pdf name,
// the print page's Save as PDF, the progress line drawn in its pages), and the progress text.
#include <expected>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "interface/error.hpp"
#include "interface/file_view/pdf_export.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::pdf_export {

// `start` for Save As with a .pdf name: the document is stamped as a save stamps it (modified
// time, revision, zoom) before it is copied.
std::expected<nlohmann::json, UiError> start_save(file_view::FileViewContext& ctx, const std::string& path);
// The print page's pages, copies and collation (`params`, as file.printPdf takes them) written
// to the path (".pdf" added when missing). A layout for print that the preview holds is used;
// otherwise the document is laid out on the export's thread, where a range that names no page
// fails the export.
std::expected<nlohmann::json, UiError> start_print(file_view::FileViewContext& ctx, const std::string& path,
                                                   const nlohmann::json& params);
// Draws the progress line into the current window when there is one.
void show_progress(const file_view::FileViewContext& ctx);

namespace detail {
// The progress line ("Exporting PDF… page 3 of 40"), then the outcome ("Exported …") while the
// status bar tells it; empty while there is nothing to show.
std::string progress_text(const file_view::FileViewContext& ctx);
}  // namespace detail

}  // namespace quirewell::interface::pdf_export
