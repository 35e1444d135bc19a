// The text watermark: the text shaped with one face and no features, right-to-left runs put in
// visual order, centred on the page along its diagonal or horizontally.
#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

#include "base/utf8.hpp"
#include "fonts/shape.hpp"
#include "fonts/word.hpp"
#include "pdf/exporter.hpp"
#include "pdf/watermark.hpp"

namespace quirewell::pdf {

namespace {

bool has_right_to_left(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
        i += d.len ? d.len : 1;
        auto dir = u_charDirection(UChar32(d.cp));
        if (dir == U_RIGHT_TO_LEFT || dir == U_RIGHT_TO_LEFT_ARABIC) return true;
    }
    return false;
}

// Glyphs of one direction run, clusters counted from `base`, with the text range of each glyph
// (its cluster to the next larger cluster of the run, or the run's end).
void shape_run(const fonts::FontFace& face, std::string_view text, std::size_t base, std::size_t end, bool rtl,
               std::vector<WatermarkGlyph>& out) {
    auto shaped = fonts::shape_run(face, text.substr(base, end - base), {}, fonts::same_char, rtl);
    std::vector<WatermarkGlyph> run;
    for (std::size_t i = 0; i < shaped.size(); ++i) {
        std::size_t c = base + shaped[i].cluster, next = end;
        for (std::size_t k = i + 1; k < shaped.size(); ++k)
            if (base + shaped[k].cluster > c) {
                next = base + shaped[k].cluster;
                break;
            }
        run.push_back({shaped[i], std::min(c, next), next});
    }
    if (rtl) {
        // Visual order: clusters right to left, each cluster's glyphs in the shaper's order. The
        // glyphs are drawn left to right, so a run in logical order would print backwards.
        std::vector<WatermarkGlyph> visual;
        for (std::size_t i = run.size(); i > 0;) {
            std::size_t j = i;
            while (j > 0 && run[j - 1].glyph.cluster == run[i - 1].glyph.cluster) --j;
            visual.insert(visual.end(), run.begin() + std::ptrdiff_t(j), run.begin() + std::ptrdiff_t(i));
            i = j;
        }
        run = std::move(visual);
    }
    out.insert(out.end(), run.begin(), run.end());
}

}  // namespace

std::vector<WatermarkGlyph> watermark_glyphs(const fonts::FontFace& face, std::string_view text) {
    std::vector<WatermarkGlyph> out;
    if (!has_right_to_left(text)) {
        shape_run(face, text, 0, text.size(), false, out);
        return out;
    }
    // The bidirectional runs in visual order, each shaped on its own.
    std::u16string u16;
    std::vector<std::size_t> at;  // UTF-16 index to UTF-8 offset
    for (std::size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
        std::size_t len = d.len ? d.len : 1;
        char32_t cp = d.cp;
        if (cp >= 0x10000) {
            u16 += char16_t(0xD800 + ((cp - 0x10000) >> 10));
            u16 += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
            at.push_back(i), at.push_back(i);
        } else {
            u16 += char16_t(cp);
            at.push_back(i);
        }
        i += len;
    }
    at.push_back(text.size());
    UErrorCode err = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(int32_t(u16.size()), 0, &err);
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(u16.data()), int32_t(u16.size()), UBIDI_DEFAULT_LTR, nullptr,
                  &err);
    int32_t runs = U_SUCCESS(err) ? ubidi_countRuns(bidi, &err) : 0;
    if (U_FAILURE(err)) {
        ubidi_close(bidi);
        shape_run(face, text, 0, text.size(), false, out);
        return out;
    }
    for (int32_t r = 0; r < runs; ++r) {
        int32_t start = 0, length = 0;
        UBiDiDirection dir = ubidi_getVisualRun(bidi, r, &start, &length);
        std::size_t b = at[std::size_t(start)], e = at[std::size_t(start + length)];
        if (e > b) shape_run(face, text, b, e, dir == UBIDI_RTL, out);
    }
    ubidi_close(bidi);
    return out;
}

void Exporter::watermark(writer::Surface& s, const doc::Watermark& wm, float w, float h) {
    if (base::utf8::sanitize(wm.text).find_first_not_of(" \t\r\n\v\f") == std::string::npos) return;
    const std::string text = cut_title(wm.text);
    // The face the screen draws the watermark with, also when the named family lacks its
    // characters: the named face alone would give empty boxes.
    fonts::FaceRef face = fonts::word::resolve_covering(wm.font, text);
    if (!face) return;
    const double upem = std::max(face->units_per_em, 1.0);
    auto glyphs = watermark_glyphs(*face, text);
    double em = 0;
    for (const auto& g : glyphs) em += g.glyph.x_advance;
    em /= upem;
    if (!std::isfinite(em) || !(em > 0)) return;
    // Seven tenths of the page's width or diagonal, at most 300 points, centred on the page.
    const double W = w, H = std::min(double(h), 2000.0);
    double size, a;
    if (wm.diagonal) {
        size = 0.7 * std::sqrt(W * W + H * H) / em;
        a = -std::atan(H / std::max(W, 1.0));
    } else {
        size = 0.7 * W / em;
        a = 0;
    }
    size = std::min(size, 300.0);
    auto pdf_font = font(face);
    if (!pdf_font && !outline_faces.contains(face->id)) return;
    const double G = -em * size * 0.5, c = std::cos(a), sn = std::sin(a);
    const double tx = c * G - 0.35 * size * sn + W * 0.5, ty = 0.35 * size * c + G * sn + H * 0.5;
    // (x, y) to (cos a·x − sin a·y + tx, sin a·x + cos a·y + ty).
    s.push_transform({float(c), float(sn), float(-sn), float(c), float(tx), float(ty)});
    s.set_stroke(std::nullopt);
    s.set_fill(writer::Fill{writer::Rgb{wm.color.r, wm.color.g, wm.color.b}, wm.semitransparent ? 0.5f : 1.0f,
                            writer::FillRule::nonZero});
    if (pdf_font) {
        std::vector<writer::Glyph> records;
        for (const auto& g : glyphs)
            records.push_back({g.glyph.glyph_id, uint32_t(g.start), uint32_t(g.end), float(g.glyph.x_advance / upem),
                               float(g.glyph.x_offset / upem), float(g.glyph.y_offset / upem), 0});
        s.draw_glyphs(0, 0, records, pdf_font, text, float(size));
    } else {
        const double k = size / upem;
        double pen = 0;
        std::vector<PlacedGlyph> placed;
        for (const auto& g : glyphs) {
            placed.push_back({g.glyph.glyph_id, float(pen + g.glyph.x_offset * k), float(-g.glyph.y_offset * k)});
            pen += g.glyph.x_advance * k;
        }
        if (auto p = glyph_outlines(*face, placed, float(size))) s.draw_path(*p);
    }
    s.set_fill(std::nullopt);
    s.pop();
}

}  // namespace quirewell::pdf
