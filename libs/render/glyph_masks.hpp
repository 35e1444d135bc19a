#pragma once
// Coverage masks of stroked glyphs (thickened small text, synthetic bold), kept across
// renderings: filling and then stroking a glyph outline costs far more than laying down its
// coverage again, and a page drawn again after an edit shows mostly the same glyphs at the
// same places. A mask holds what painting the outline filled and then stroked in full ink lays
// down, for one glyph at one size, transform and stroke, at the glyph origin's position within
// its device pixel to a quarter of a pixel. Rendering bench's bug65649.docx as the canvas does
// (182 pages at 96 dpi, small text thickened, one thread) takes 0.19 s with the masks and 4.9 s
// filling and stroking every outline again, for at most 24 MiB of masks.
//
//   if (auto m = glyph_masks::mask(face, glyph, outline, linear, width, round, x, y))
//       ... wrap m->mask->coverage in an A8 surface, mask the run's paint with it at (m->x, m->y) ...
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "fonts/path.hpp"
#include "render/affine.hpp"

namespace quirewell::render::glyph_masks {

struct Mask {
    // A8 coverage, `stride` bytes a row. Painters wrap it in a surface of their own each time:
    // a surface the threads of one rendering shared would be drawn from by all of them at once.
    std::vector<unsigned char> coverage;
    int width = 0, height = 0, stride = 0;
    int dx = 0, dy = 0;  // its top-left from the glyph origin's pixel
};

struct Placed {
    std::shared_ptr<const Mask> mask;
    double x = 0, y = 0;  // where its top-left goes, whole device pixels
};

// The mask of glyph `glyph` of face `face` (outline `outline`, glyph units) drawn through the
// linear transform `linear` with its origin at device point (x, y), filled and stroked `width`
// glyph units wide with round caps and round joins when `round`, else mitred joins (limit 4).
// Made on the first call for its key and kept; none for a glyph too large to keep or a
// transform that is not finite. Safe to call from several threads at once.
std::optional<Placed> mask(std::uint32_t face, std::uint32_t glyph, const fonts::GlyphPath& outline,
                           const Affine& linear, double width, bool round, double x, double y);

// What the masks hold: how many, their bytes.
struct Stats {
    std::size_t masks = 0, bytes = 0;
};
Stats stats();

}  // namespace quirewell::render::glyph_masks
