#pragma once
// The small rendered equations of the Equation tab (button faces, gallery tiles, symbols): each
// typeset by the equation layout and the page renderer like an equation on a page, turned into a
// white coverage mask that the caller tints with its text colour, and packed into shelves on at
// most four 2048-pixel atlas pages instead of a texture each. When every page is full, the page
// used longest ago (never one drawn in this frame) is emptied for the new picture.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/eq/math.hpp"
#include "engine/forward.hpp"
#include "interface/forward.hpp"
#include "interface/previews/preview_cache.hpp"

namespace quirewell::interface::previews {

// A thumbnail's place: its page's texture and its rectangle in the page's normalised coordinates.
struct AtlasSpot {
    std::uint64_t texture = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

class MathAtlas {
public:
    static constexpr std::uint32_t kPageSide = 2048;
    static constexpr std::uint32_t kGap = 2;  // right of each thumbnail and below each shelf
    static constexpr std::size_t kMaxPages = 4;

    struct Page {
        std::uint64_t texture = 0;  // 0: none made yet
        std::uint32_t x = 0, y = 0, shelf = 0;
        std::uint64_t last_used = 0;
    };

    // The thumbnail under `key` when its page still holds it; marks the page used in `frame`.
    std::optional<AtlasSpot> find(std::string_view key, std::uint64_t frame);
    // Puts a `w` × `h` picture of RGBA bytes on a page of `host` under `key`: first fit over the
    // pages, a new page while there are fewer than four, else the least recently used page not
    // drawn in `frame` emptied. Nothing when the picture is empty or larger than a page, every
    // page was drawn in this frame, or the host refuses the texture.
    std::optional<AtlasSpot> place(Host& host, std::string_view key, std::uint32_t w, std::uint32_t h,
                                   const std::vector<std::uint8_t>& rgba, std::uint64_t frame);
    // Destroys the pages' textures (through `host` when given) and forgets every thumbnail.
    void clear(Host* host);

    const std::vector<Page>& pages() const { return pages_; }
    std::size_t slots() const { return slots_.size(); }
    std::uint64_t recycles() const { return recycles_; }

private:
    struct Slot {
        std::size_t page = 0;
        AtlasSpot spot;
    };
    std::vector<Page> pages_;
    std::map<std::string, Slot, std::less<>> slots_;
    std::uint64_t recycles_ = 0;
    // Where a w × h thumbnail goes on `page`, moving its cursor; none when it is full for it.
    static std::optional<std::pair<std::uint32_t, std::uint32_t>> fit(Page& page, std::uint32_t w, std::uint32_t h);
};

// The thumbnail of `nodes` for a box `width` × `height` from the atlas of the window's cache, at
// the toolkit's pixels per point and marked used in its current frame; rendered now when the
// frame's budget of pictures allows, nothing while it is not there.
std::optional<AtlasSpot> math_texture(Previews& cache, const engine::Session& session, std::string_view key,
                                      const doc::math::Row& nodes, float size, float width, float height, bool display);

}  // namespace quirewell::interface::previews
