#pragma once
// The File view's Print page: how the document is printed (printer panel or the copies of the
// other routes), which pages, a preview of the pages as they are laid out for printing, and the
// buttons that save a copy in another format.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "doc/forward.hpp"
#include "interface/file_view/print_settings.hpp"
#include "interface/forward.hpp"
#include "layout/forward.hpp"

namespace quirewell::interface {

namespace print_page {

// What the page keeps between frames: the print layout of one edit generation with the document
// it was laid out of, and the preview image of one page.
struct PreviewKey {
    uint64_t generation = 0;
    std::size_t page = 0;
    uint32_t width = 0;    // displayed page width in points, truncated
    uint32_t density = 0;  // pixels per point × 100, truncated
    friend bool operator==(const PreviewKey&, const PreviewKey&) = default;
};
struct Relayout;
struct PageCache {
    std::shared_ptr<const layout::DocLayout> layout;
    std::shared_ptr<const doc::Document> layout_doc;
    uint64_t layout_generation = 0;
    // The first and last page the selection touched when the layout was of the document as it is.
    std::pair<std::size_t, std::size_t> selected{0, 0};
    // A layout of a larger document being made on a thread of its own; till it is ready the page
    // shows the layout before it, or that the preview is being prepared.
    std::shared_ptr<Relayout> relayout;
    // Lets go of a layout the page no longer shows, away from the frame (a large one takes tens
    // of milliseconds to free).
    std::jthread retiring;
    uint64_t texture = 0;
    PreviewKey texture_key;
};

// Documents whose body has fewer blocks (paragraphs and tables) than this are laid out for the
// preview inside the frame.
inline constexpr std::size_t kInFrameBlocks = 400;

// The page's content in the current window.
void show(file_view::FileViewContext& ctx);
// The export buttons, one per format.
void export_formats(file_view::FileViewContext& ctx);
// Frees the preview image and the layout (away from the frame). A layout being made goes on when
// `keep_running` (another page of the File view shows: the Print page may show again soon), else
// it is let go too.
void release(file_view::FileViewContext& ctx, bool keep_running);
// ui.inspect's "printPreview": null before the page has a layout, or {"pages", "generation" (the
// edit generation it was laid out for), "current" (of the document as it is), "preparing" (a
// layout is being made)}.
nlohmann::json inspect(const file_view::FileViewContext& ctx);

}  // namespace print_page
}  // namespace quirewell::interface
