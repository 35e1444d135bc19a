// Picture styles (frames, a drop shadow, rounded corners, soft edges) and picture borders,
// drawn into the pixels through the pipeline. Frames and the shadow enlarge the raster, and the
// enlarged raster is held to the same pixel limit as the picture.
#include <algorithm>
#include <cmath>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/props/color.hpp"
#include "engine/cmd/objects/picture_ops.hpp"
#include "engine/p_internal.hpp"

namespace quirewell::engine::cmd::objects {
namespace {

using Raster = picture::Image;
using RasterRgba = picture::ops::Rgba;
using RasterResult = std::expected<Raster, CmdError>;

// The alpha of 90 out of 255 makes the shadow about 35% opaque even before it is blurred.
constexpr RasterRgba kWhite{255, 255, 255, 255}, kDarkLine{40, 40, 40, 255}, kShadow{0, 0, 0, 90};
constexpr std::uint32_t kDefaultBorder = 4, kMaxBorder = 200;

// The unit that frames and the shadow are scaled by: a fortieth of the longer side in whole
// pixels, but at least 4. A 1000 × 600 picture gives 25; a 100 × 80 one would give 2 and so gets
// 4.
std::uint32_t pic_style_unit(const Raster& img) { return std::max<std::uint32_t>(4, std::max(img.w, img.h) / 40); }

// The picture stays at the top left and the canvas grows by 2b to the right and below. With b = 25
// the shadow starts at 37 and ends 37 past the picture's far edges, which leaves 13 of the 50
// added pixels for the blur to spread into.
RasterResult pic_drop_shadow(Raster img) {
    const std::uint32_t b = pic_style_unit(img), offset = b + b / 2;
    // Widened to 64 bits before adding, so a sum can't wrap around and slip past the size check.
    const std::uint64_t w = std::uint64_t(img.w) + 2 * b, h = std::uint64_t(img.h) + 2 * b;
    QW_TRY(check_edit_size(w, h));
    // The canvas starts transparent and black, so compositing the blurred shadow layer onto it
    // gives the layer itself.
    Raster layer = picture::ops::filled(std::uint32_t(w), std::uint32_t(h), {0, 0, 0, 0});
    picture::ops::composite_over(layer, picture::ops::filled(img.w, img.h, kShadow), offset, offset);
    // Blurred before the picture is drawn, so only the shadow loses its sharpness.
    Raster canvas = picture::ops::gaussian_blur(layer, b / 2.0f);
    picture::ops::composite_over(canvas, img, 0, 0);
    return canvas;
}

// Fades the alpha within `feather` pixels of the edges, and outside corner arcs of `radius`.
Raster pic_edge_mask(Raster img, float radius, float feather) {
    const float W = float(img.w), H = float(img.h), r = radius;
    for (std::uint32_t y = 0; y < img.h; ++y) {
        const float py = y + 0.5f;
        // How far the row's centre reaches into the top or bottom band of height r, 0 between the
        // bands; dx below is the same for columns.
        const float dy = std::max({r - py, py - (H - r), 0.0f});
        const float ey = std::min(py, H - py);
        std::uint8_t* row = img.px.data() + std::size_t(y) * img.w * 4;
        for (std::uint32_t x = 0; x < img.w; ++x) {
            const float px = x + 0.5f;
            float e = std::min({px, W - px, ey});
            // Only a pixel inside both bands lies in a corner square; there the distance to the
            // arc replaces the distance to the sides. With r = 12 the first pixel has dx = dy =
            // 11.5, so e is about -4.3 and it becomes transparent. A radius of 0 skips this.
            if (dy > 0 && r > 0) {
                const float dx = std::max({r - px, px - (W - r), 0.0f});
                if (dx > 0) e = r - std::sqrt(dx * dx + dy * dy);
            }
            // Divides by `feather`, so it must be above 0; the callers pass 1.5 or at least 2. The
            // factor scales the existing alpha, so pixels that were transparent stay so.
            const float k = std::min(1.0f, std::max(0.0f, e / feather));
            std::uint8_t& a = row[4 * std::size_t(x) + 3];
            a = static_cast<std::uint8_t>(std::clamp(a * k, 0.0f, 255.0f));
        }
    }
    return img;
}

std::uint32_t pic_border_width(const Json& args) {
    const Json* v = p::member(args, "width");
    if (!v || !v->is_number()) return kDefaultBorder;
    const double d = v->get<double>();
    if (!std::isfinite(d) || d < 0) return kDefaultBorder;
    // Capped as a double first, because converting a double beyond the integer's range is
    // undefined. 7.9 gives 7, 1000 gives 200, and 0 gives 1.
    return std::clamp<std::uint32_t>(static_cast<std::uint32_t>(std::min(d, double(kMaxBorder))), 1, kMaxBorder);
}

}  // namespace

RasterResult frame(const Raster& picture, std::uint32_t m, RasterRgba colour) {
    const std::uint64_t w = std::uint64_t(picture.w) + 2ull * m, h = std::uint64_t(picture.h) + 2ull * m;
    // Checked before the canvas is allocated; sides that pass also fit the 32-bit casts below.
    QW_TRY(check_edit_size(w, h));
    Raster out = picture::ops::filled(std::uint32_t(w), std::uint32_t(h), colour);
    picture::ops::composite_over(out, picture, m, m);
    return out;
}

CmdResult picture_style(Session& s, const Json& args) {
    const std::string style(p::str(args, "style").value_or("simpleFrame"));
    return adjust_rgba(s, false, [&](Raster img) -> RasterResult {
        const std::uint32_t b = pic_style_unit(img);
        const float shorter = float(std::min(img.w, img.h));
        // Two nested frames: for b = 25, 50 pixels of white and then a dark line of 12 around
        // them.
        if (style == "thickFrame") {
            const Raster white = QW_TRY(frame(img, 2 * b, kWhite));
            return frame(white, b / 2, kDarkLine);
        }
        if (style == "shadow") return pic_drop_shadow(std::move(img));
        if (style == "rounded") return pic_edge_mask(std::move(img), 0.12f * shorter, 1.5f);
        if (style == "softEdge") return pic_edge_mask(std::move(img), 0, std::max(0.08f * shorter, 2.0f));
        // Reached by "simpleFrame" and by every style name not matched above, so an unknown name
        // is no error.
        return frame(img, b, kWhite);
    });
}

CmdResult picture_border(Session& s, const Json& args) {
    const auto text = p::str(args, "color");
    const doc::props::Rgb colour = (text ? doc::props::Rgb::parse(*text) : std::nullopt).value_or(doc::props::Rgb{});
    const std::uint32_t width = pic_border_width(args);
    // Works on the current media, not the first one, so a second border goes around the one
    // already drawn.
    return adjust_rgba(s, false, [&](Raster img) -> RasterResult {
        return frame(img, width, RasterRgba{colour.r, colour.g, colour.b, 255});
    });
}

}  // namespace quirewell::engine::cmd::objects
