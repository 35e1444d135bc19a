#include "render/text.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "base/utf8.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/text/bidi.hpp"
#include "fonts/fontdb.hpp"
#include "fonts/shape.hpp"
#include "fonts/word.hpp"
#include "layout/page/records.hpp"
#include "layout/para/bidi.hpp"
#include "render/color_glyph.hpp"
#include "render/render.hpp"
#include "render/render_internal.hpp"

namespace quirewell::render {

Rendered render_text_line(fonts::FaceRef ref, std::string_view text, float size, float width, float height, float inset,
                          float scale) {
    size = std::isfinite(size) && size >= 0 ? std::min(size, 1000.0f) : 12.0f;
    inset = std::isfinite(inset) && inset >= 0 ? std::min(inset, 1000.0f) : 0.0f;
    scale = std::isfinite(scale) && scale > 0 ? std::min(scale, 16.0f) : 1.0f;
    if (!(std::isfinite(width) && width >= 0)) width = 1;
    if (!(std::isfinite(height) && height >= 0)) height = 1;
    const std::uint32_t w = clamp_side(double(width) * scale), h = clamp_side(double(height) * scale);
    std::vector<std::uint32_t> px(std::size_t(w) * h, 0);
    if (!ref) return Rendered{PixelBytes(px.size() * 4, 255), w, h};
    const fonts::FontFace& face = *ref;
    {
        Painter painter(px.data(), int(w), int(h), int(w * 4));
        painter.clear_to({255, 255, 255});
        const double upm = face.units_per_em > 0 && std::isnormal(face.units_per_em) ? face.units_per_em : 1000.0;
        const double ascent = std::isfinite(face.ascent) ? std::clamp(face.ascent, 0.0, 4 * upm) : 0.8 * upm;
        const double k = size / upm;
        const bool colour = face.has_color_glyphs();
        double pen = inset;
        const double baseline = inset + ascent * k;
        for (const auto& g : fonts::shape(face, text, {}, fonts::same_char)) {
            Affine gt{scale * k, 0, 0, scale * k, scale * (pen + g.x_offset * k), scale * (baseline - g.y_offset * k)};
            bool drawn = false;
            if (colour)
                if (auto d = color_glyph::drawable(ref, g.glyph_id, false, size * scale)) {
                    painter.colour_glyph(*d, gt, {0, 0, 0, 1}, upm, 1);
                    drawn = true;
                }
            if (!drawn) painter.fill_outline(face.glyph_outline(g.glyph_id), gt, {0, 0, 0}, 1);
            pen += g.x_advance * k;
            if (pen > width) break;
        }
        painter.flush();
    }
    return to_rendered(px, w, h);
}

namespace detail {

// The watermark's text shaped in `face` with no features, its glyphs left to right: right-to-left
// runs in visual order, the paragraph's direction that of its first strong character (a Hebrew or
// Arabic watermark in shaping order would be drawn back to front).
std::vector<fonts::ShapedGlyph> watermark_glyphs(const fonts::FontFace& face, std::string_view text);

std::vector<fonts::ShapedGlyph> watermark_glyphs(const fonts::FontFace& face, std::string_view text) {
    auto glyphs = fonts::shape(face, text, {}, fonts::same_char);
    // The paragraph takes the direction of its first strong character; the shaper gives each
    // run's glyphs in text order, so right-to-left stretches are turned round by cluster, each
    // cluster keeping its glyphs in the shaper's order.
    const auto levels = layout::para::bidi_levels(text, doc::bidi::first_strong_is_rtl(text));
    if (levels.empty() || glyphs.empty()) return glyphs;
    std::vector<std::span<const fonts::ShapedGlyph>> clusters;
    std::vector<std::uint8_t> cluster_levels;
    for (std::size_t i = 0; i < glyphs.size();) {
        std::size_t j = i + 1;
        while (j < glyphs.size() && glyphs[j].cluster == glyphs[i].cluster) ++j;
        clusters.emplace_back(glyphs.data() + i, j - i);
        cluster_levels.push_back(glyphs[i].cluster < levels.size() ? levels[glyphs[i].cluster] : levels.back());
        i = j;
    }
    std::vector<fonts::ShapedGlyph> out;
    out.reserve(glyphs.size());
    for (std::size_t k : layout::para::visual_order(cluster_levels))
        out.insert(out.end(), clusters[k].begin(), clusters[k].end());
    return out;
}

}  // namespace detail

void draw_watermark(Painter& painter, const doc::Watermark& wm, const layout::Page& page, const Affine& view,
                    const RenderOptions& options) {
    // A face that has the text's characters: a family lacking them (an East Asian watermark in a
    // substituted family) would draw empty glyphs and the watermark would be lost.
    auto face = fonts::word::resolve_covering(wm.font, wm.text);
    if (!face) return;
    const auto glyphs = detail::watermark_glyphs(*face, wm.text);
    const double upm = std::max(face->units_per_em, 1.0);
    double N = 0;
    for (const auto& g : glyphs) N += g.x_advance;
    N /= upm;
    if (!(N > 0)) return;
    const double P = std::max(double(page.w) - std::max(double(page.markup_w), 0.0), 1.0);
    const double H = std::min(double(page.h), 2000.0);
    double size, theta;
    if (wm.diagonal) {
        size = std::min(0.5 * std::sqrt(H * H + P * P) / N, 200.0);
        theta = -std::atan(H / P);
    } else {
        size = std::min(0.5 * P / N, 200.0);
        theta = 0;
    }
    const double w = N * size;
    const Rgb colour = options.ink(wm.color);
    // On screen a watermark is light behind the text: about 35 % when semi-transparent, 80 %
    // otherwise.
    const double alpha = wm.semitransparent ? 89.0 / 255 : 204.0 / 255;
    const double cs = std::cos(theta), sn = std::sin(theta);
    const double lx = -w / 2, ly = 0.35 * size;
    const double ox = P / 2 + lx * cs - ly * sn, oy = H / 2 + lx * sn + ly * cs;
    const Affine base = view * Affine{cs, sn, -sn, cs, ox, oy};
    auto& db = fonts::FontDb::global();
    double pen = 0;
    const double k = size / upm;
    for (const auto& g : glyphs) {
        auto outline = db.outline(*face, g.glyph_id);
        if (outline) painter.fill_outline(*outline, base * Affine{k, 0, 0, k, pen, 0}, colour, alpha);
        pen += g.x_advance * k;
    }
}

}  // namespace quirewell::render
