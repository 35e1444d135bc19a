#pragma once
// The File view's Print page: how the document is printed (printer panel or the copies of the
// other routes), which pages, a preview of the pages as they are laid out for printing, and the
// buttons that save a copy in another format.

#include <nlohmann/json_fwd.hpp>

#include "interface/file_view/print_settings.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface {

namespace print_page {

// The page's content in the current window.
void show(file_view::FileViewContext& ctx);
// The export buttons, one per format.
void export_formats(file_view::FileViewContext& ctx);
// A layout of a long document being made on a thread of its own (kept in the File view's state).
struct Relayout;
// ui.inspect's "printPreview": null before the page has a layout, or {"pages", "generation" (the
// edit generation it was laid out for), "current" (of the document as it is), "preparing" (a
// layout is being made)}.
nlohmann::json inspect(const file_view::FileViewContext& ctx);

}  // namespace print_page
}  // namespace quirewell::interface
