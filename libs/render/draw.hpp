#pragma once
// Painting display commands onto a Cairo image surface. `Painter` owns the drawing context of
// one target (a whole pixmap or one band of it); `draw` paints one command and its children.
// Commands outside the visible rectangle are skipped; nothing here fails.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "doc/model/document.hpp"
#include "fonts/path.hpp"
#include "layout/display/draw.hpp"
#include "render/affine.hpp"
#include "render/color_glyph.hpp"
#include "render/options.hpp"

namespace quirewell::render {

// An axis-aligned area (x0, y0)–(x1, y1).
struct Area {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool meets(double ax0, double ay0, double ax1, double ay1) const {
        return x0 <= ax1 && y0 <= ay1 && ax0 <= x1 && ay0 <= y1;
    }
    // The bounds of the four corners mapped through m (a NaN never wins over a number).
    Area mapped(const Affine& m) const;
};

// The page points visible in a target of width × height pixels under `view`, grown by 40 pt.
Area visible_area(const Affine& view, double width, double height);

// Premultiplied 0xAARRGGBB words as a rendering result (R, G, B, A bytes).
Rendered to_rendered(const std::vector<std::uint32_t>& px, std::uint32_t width, std::uint32_t height);
// The same reordering in place over `count` words.
void to_rgba_bytes(std::uint32_t* px, std::size_t count);

// Glyph outlines and pictures fetched once for a display list on the calling thread, so that
// band workers neither take the caches' locks nor decode a picture twice.
class OutlineTable {
public:
    // `scale`: device pixels a page point, which sizes the pictures decoded for the list; raster
    // pictures are decoded on up to `workers` threads besides the calling one.
    void add(const doc::Document& document, const layout::display::DrawList& draws, double scale, unsigned workers = 0);
    const fonts::GlyphPath* find(std::uint32_t face, std::uint32_t glyph) const;
    // The ink box of a glyph's outline (font units, y down); none for an empty outline or a
    // glyph not fetched.
    const fonts::PathBounds* bounds(std::uint32_t face, std::uint32_t glyph) const;
    // The prepared picture of a media name: (vector, pixmap), either possibly empty; none when
    // the name was not fetched.
    const std::pair<std::shared_ptr<const struct Vector>, std::shared_ptr<const struct Pixmap>>* picture(
        const std::string& media) const;

private:
    struct Outline {
        std::shared_ptr<const fonts::GlyphPath> path;
        std::optional<fonts::PathBounds> box;
    };
    struct Wanted {
        std::string media;
        std::pair<std::uint32_t, std::uint32_t> drawn;
    };
    void fetch(const fonts::FontFace& face, std::uint32_t glyph);
    void collect(const doc::Document& document, const layout::display::DrawList& draws, double scale,
                 std::vector<Wanted>& wanted);
    std::unordered_map<std::uint64_t, Outline> map_;
    std::unordered_map<std::string, std::pair<std::shared_ptr<const Vector>, std::shared_ptr<const Pixmap>>> pictures_;
};

class Painter {
public:
    // Paints into premultiplied 0xAARRGGBB words, `stride` bytes a row.
    Painter(std::uint32_t* pixels, int width, int height, int stride);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Fills the whole target with an opaque colour.
    void clear_to(Rgb color);
    // Paints one command under `transform`, skipping what lies outside `visible`.
    void draw(const doc::Document& document, const layout::display::Draw& command, const Affine& transform,
              const Area& visible, const RenderOptions& options);
    // Paints a picture over a rectangle (page picture): stretched, or tiled at `tile_scale`.
    void image(const struct Pixmap& pixmap, const Affine& transform, double x, double y, double w, double h, bool tile,
               double tile_scale);
    // Fills a glyph outline (font units, y down) under `transform` with a colour.
    void fill_outline(const fonts::GlyphPath& outline, const Affine& transform, Rgb colour, double alpha);
    // Paints a colour glyph under its glyph transform.
    void colour_glyph(const color_glyph::Drawable& drawable, const Affine& transform,
                      const color_glyph::Foreground& foreground, double units_per_em, float opacity);
    void flush();
    // Outlines to take before asking the font database (kept by the caller while painting).
    void use_outlines(const OutlineTable* table);

    struct Impl;

private:
    Impl* p_;
};

}  // namespace quirewell::render
