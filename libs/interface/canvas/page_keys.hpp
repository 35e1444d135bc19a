#pragma once
// The keys of the page images: a page is rendered again only when its key changes. A key mixes a
// hash of the view settings that change how pages look, the render scale and a hash of the page's
// laid-out content. The content hash is computed once per page per layout, lazily, and kept in
// `PageKeys`; a paragraph stands in it by the identity of its shared layout and its line range, so
// a page whose paragraphs did not change keeps its key across edits elsewhere.
//
//   const uint64_t key = canvas::page_key(app.canvas, layout, page, view_hash, float(scale));
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "layout/forward.hpp"

namespace quirewell::interface::canvas {

struct CanvasState;

class Identities;

// The content hashes of the pages of one layout.
struct PageKeys {
    std::shared_ptr<const layout::DocLayout> layout;   // compared by identity
    std::vector<std::optional<std::uint64_t>> hashes;  // one per page of `layout`
    std::shared_ptr<Identities> identities;            // the numbers of its shared objects, made on first use
};

// The key of the image of page `index` of `layout` in a view whose settings hash to `view` and at
// `scale` image pixels per point. Updates the canvas state's `PageKeys`.
std::uint64_t page_key(CanvasState& state, const std::shared_ptr<const layout::DocLayout>& layout, std::size_t index,
                       std::uint64_t view, float scale);

}  // namespace quirewell::interface::canvas
