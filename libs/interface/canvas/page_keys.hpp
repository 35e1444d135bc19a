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
#include <string_view>
#include <vector>

#include "layout/forward.hpp"

namespace quirewell::interface::canvas {

struct CanvasState;

// SipHash-1-3 with a zero key over the bytes written, in order.
class SipHash13 {
public:
    void bytes(const void* data, std::size_t n);
    void u8(std::uint8_t v) { bytes(&v, 1); }
    void u64(std::uint64_t v);      // little-endian
    void f32(float v);              // its bit pattern, little-endian
    void text(std::string_view s);  // its bytes and 0xFF
    std::uint64_t finish() const;

private:
    void compress(std::uint64_t m);
    std::uint64_t v0 = 0x736f6d6570736575ULL, v1 = 0x646f72616e646f6dULL, v2 = 0x6c7967656e657261ULL,
                  v3 = 0x7465646279746573ULL;
    std::uint64_t tail = 0;
    std::size_t length = 0;
};

// Serial numbers standing for shared objects (paragraph layouts, graphics, freeforms, shape
// looks): an object keeps its number while anything holds it, and an object made later never
// takes the number of one gone, even at the same address. Interface thread.
class Identities {
public:
    Identities();
    ~Identities();
    Identities(const Identities&) = delete;
    Identities& operator=(const Identities&) = delete;
    // The number of the object `held` holds, keeping it alive; `address` is the object's.
    struct Held;
    std::uint64_t number(const void* address, std::unique_ptr<Held> (*hold)(const void*), const void* shared);
    // Lets go of the objects only this table still holds.
    void sweep();
    std::size_t size() const;

private:
    struct Table;
    std::unique_ptr<Table> table;
};

// The content hashes of the pages of one layout.
struct PageKeys {
    std::shared_ptr<const layout::DocLayout> layout;   // compared by identity
    std::vector<std::optional<std::uint64_t>> hashes;  // one per page of `layout`
    std::shared_ptr<Identities> identities = std::make_shared<Identities>();
};

// The hash of a page's laid-out content: its size and its three item lists.
std::uint64_t content_hash(const layout::Page& page, Identities& identities);

// The key of the image of page `index` of `layout` in a view whose settings hash to `view` and at
// `scale` image pixels per point. Updates the canvas state's `PageKeys`.
std::uint64_t page_key(CanvasState& state, const std::shared_ptr<const layout::DocLayout>& layout, std::size_t index,
                       std::uint64_t view, float scale);
std::uint64_t page_key(PageKeys& keys, const std::shared_ptr<const layout::DocLayout>& layout, std::size_t index,
                       std::uint64_t view, float scale);

}  // namespace quirewell::interface::canvas
