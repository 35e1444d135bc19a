#include "layout/display/picture_text.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/text/symbol_fonts.hpp"
#include "fonts/fontdb.hpp"
#include "fonts/shape.hpp"
#include "fonts/word.hpp"

namespace quirewell::layout::display {

namespace {

// Symbol's pieces of tall parentheses, brackets, braces and integrals, its line extenders and
// its sans-serif marks, which the Adobe encoding gives only private-use values: their Unicode
// characters (equation pictures build tall delimiters from the pieces). 0 for other codes.
char32_t symbol_piece(char32_t code) {
    if (code >= 0xF020 && code <= 0xF0FF) code -= 0xF000;
    static constexpr char32_t kE6[] = {0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA};
    static constexpr char32_t kF6[] = {0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD};
    if (code >= 0xE6 && code <= 0xEF) return kE6[code - 0xE6];
    if (code >= 0xF6 && code <= 0xFE) return kF6[code - 0xF6];
    switch (code) {
    case 0xBD:
        return 0x23D0;
    case 0xBE:
        return 0x23AF;
    case 0xD2:
    case 0xE2:
        return 0x00AE;
    case 0xD3:
    case 0xE3:
        return 0x00A9;
    case 0xD4:
    case 0xE4:
        return 0x2122;
    case 0xF4:
        return 0x23AE;
    default:
        return 0;
    }
}

// MT Extra, the companion font of equation pictures, keeps its ellipses, accents and extra
// operators at letter codes (0x4C an ellipsis on the maths axis, not "L"): the characters they
// stand for, 0 for codes with no character of their own (pieces of horizontal braces and the
// like). The accents become their spacing forms, as each is placed on its own.
char32_t mt_extra_char(char32_t code) {
    if (code >= 0xF020 && code <= 0xF0FF) code -= 0xF000;
    switch (code) {
    case 0x20:
        return 0x0020;
    case 0x23:
        return 0x02CB;  // grave
    case 0x24:
        return 0x02C6;  // circumflex
    case 0x25:
        return 0x02DC;  // tilde
    case 0x26:
        return 0x02D9;  // dot above
    case 0x43:
        return 0x2210;  // n-ary coproduct
    case 0x44:
        return 0x019B;  // lambda with stroke
    case 0x49:
        return 0x2229;  // intersection
    case 0x4B:
        return 0x2026;  // ellipsis on the baseline
    case 0x4C:
        return 0x22EF;  // ellipsis on the maths axis
    case 0x4D:
        return 0x22EE;  // vertical ellipsis
    case 0x4E:
        return 0x22F0;  // up-right diagonal ellipsis
    case 0x4F:
        return 0x22F1;  // down-right diagonal ellipsis
    case 0x51:
        return 0x2235;  // because
    case 0x55:
        return 0x222A;  // union
    case 0x60:
        return 0x2035;  // reversed prime
    case 0x61:
        return 0x21A6;  // maps to
    case 0x62:
        return 0x2195;  // up-down arrow
    case 0x63:
        return 0x21D5;  // up-down double arrow
    case 0x68:
        return 0x210F;  // h-bar
    case 0x6C:
        return 0x2113;  // script small l
    default:
        return 0;
    }
}

bool is_mt_extra(std::string_view family) {
    family = base::trim_white_space(family);
    return base::ascii_iequal(family, "MT Extra");
}

}  // namespace

PictureText shape_picture_text(std::string_view given, std::string_view family, bool bold, bool italic) {
    PictureText out;
    const auto resolved = fonts::word::resolve(family.empty() ? std::string_view("Arial") : family, bold, italic);
    if (!resolved.face) return out;
    const fonts::FontFace& primary = *resolved.face;
    {
        const auto [asc, desc] = fonts::word::line_metrics(primary);
        const double upm = std::max(primary.units_per_em, 1.0);
        if (asc > 0 && desc >= 0 && std::isfinite(asc + desc)) out.ascent = asc / upm, out.descent = desc / upm;
    }
    // Text in a classic symbol font (Symbol, Wingdings, ...): a code the face found for it draws in
    // the font's private-use form is drawn so; any other code as the character it stands for
    // (equation pictures spell their operators and Greek letters in Symbol).
    const auto* table = doc::symbol_fonts::table(family);
    const bool mt_extra = !table && is_mt_extra(family);
    if (table || mt_extra) {
        const bool symbol = table && table == doc::symbol_fonts::table("Symbol");
        for (std::size_t i = 0; i < given.size();) {
            const auto d = base::utf8::decode(given, i);
            i += std::max<std::size_t>(d.len, 1);
            char32_t c = d.cp;
            if ((c >= 0x20 && c <= 0xFF) || (c >= 0xF020 && c <= 0xF0FF)) {
                const char32_t pua = c | 0xF000;
                if (primary.glyph_for(pua) != 0)
                    c = pua;
                else if (const char32_t piece = symbol ? symbol_piece(c) : 0)
                    c = piece;
                else if (mt_extra)
                    c = mt_extra_char(c) ? mt_extra_char(c) : pua;
                else {
                    std::string one;
                    base::utf8::append(one, c);
                    c = base::utf8::decode(doc::symbol_fonts::map_text(family, one), 0).cp;
                }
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
        auto shaped = fonts::shape(*face, text.substr(b0, b1 - b0), {}, fonts::same_char);
        PictureRun run{face, synth_bold, synth_italic, {}};
        const double em = 1.0 / std::max(face->units_per_em, 1.0);
        for (const auto& g : shaped) {
            const std::size_t at = b0 + g.cluster;
            auto it = std::upper_bound(out.offsets.begin() + start, out.offsets.begin() + end, at);
            const auto ch = static_cast<std::uint32_t>(std::max<std::ptrdiff_t>(it - out.offsets.begin() - 1, 0));
            run.glyphs.push_back({g.glyph_id, ch, g.x_advance * em, g.x_offset * em, g.y_offset * em});
        }
        out.runs.push_back(std::move(run));
        start = end;
    }
    return out;
}

}  // namespace quirewell::layout::display
