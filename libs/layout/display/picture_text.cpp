#include "layout/display/picture_text.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/utf8.hpp"
#include "doc/text/symbol_fonts.hpp"
#include "fonts/fontdb.hpp"
#include "fonts/shape.hpp"
#include "fonts/zuva.hpp"

namespace quirewell::layout::display {

PictureText shape_picture_text(std::string_view given, std::string_view family, bool bold, bool italic) {
    PictureText out;
    const auto resolved = fonts::zuva::resolve(family.empty() ? std::string_view("Arial") : family, bold, italic);
    if (!resolved.face) return out;
    const fonts::FontFace& primary = *resolved.face;
    {
        const auto [asc, desc] = fonts::zuva::line_metrics(primary);
        const double upm = std::max(primary.units_per_em, 1.0);
        if (asc > 0 && desc >= 0 && std::isfinite(asc + desc)) out.ascent = asc / upm, out.descent = desc / upm;
    }
    // Text in a classic symbol font (Symbol, Wingdings, ...): a code the face found for it draws in
    // the font's private-use form is drawn so; any other code as the character it stands for
    // (equation pictures spell their operators and Greek letters in Symbol).
    if (const auto* table = doc::symbol_fonts::table(family)) {
        for (std::size_t i = 0; i < given.size();) {
            const auto d = base::utf8::decode(given, i);
            i += std::max<std::size_t>(d.len, 1);
            char32_t c = d.cp;
            if ((c >= 0x20 && c <= 0xFF) || (c >= 0xF020 && c <= 0xF0FF)) {
                const char32_t pua = c | 0xF000;
                c = primary.glyph_for(pua) != 0 ? pua : doc::symbol_fonts::map_char(*table, c);
            }
            base::utf8::append(out.text, c);
        }
    } else {
        out.text = given;
    }
    const std::string_view text = out.text;
    // Characters with their byte offsets, and runs of those one face draws.
    std::vector<char32_t> chars;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        out.offsets.push_back(i);
        chars.push_back(d.cp);
        i += std::max<std::size_t>(d.len, 1);
    }
    out.offsets.push_back(text.size());
    auto& db = fonts::FontDb::global();
    auto primary_has = [&](char32_t c) { return primary.glyph_for(c) != 0 || c <= 0x20; };
    std::size_t start = 0;
    while (start < chars.size()) {
        fonts::FaceRef face = resolved.face;
        bool synth_bold = resolved.synthetic_bold, synth_italic = resolved.synthetic_italic;
        if (!primary_has(chars[start]))
            if (auto fb = db.fallback_styled(chars[start], primary.id, bold, italic)) {
                face = fonts::FaceRef::of(fb);
                synth_bold = synth_italic = false;
            }
        std::size_t end = start + 1;
        while (end < chars.size()) {
            const bool has = primary_has(chars[end]);
            if (has != (face == resolved.face)) break;
            if (!has && face->glyph_for(chars[end]) == 0) break;
            ++end;
        }
        const std::size_t b0 = out.offsets[start], b1 = out.offsets[end];
        auto shaped = fonts::shape(*face, text.substr(b0, b1 - b0), {});
        PictureRun run{face, synth_bold, synth_italic, {}};
        const double em = 1.0 / std::max(face->units_per_em, 1.0);
        for (const auto& g : shaped) {
            const std::size_t at = b0 + g.cluster;
            auto it = std::upper_bound(out.offsets.begin() + start, out.offsets.begin() + end, at);
            const auto ch = static_cast<std::uint32_t>(std::max<std::ptrdiff_t>(it - out.offsets.begin() - 1, 0));
            run.glyphs.push_back({g.glyph, ch, g.x_advance * em, g.x_offset * em, g.y_offset * em});
        }
        out.runs.push_back(std::move(run));
        start = end;
    }
    return out;
}

}  // namespace quirewell::layout::display
