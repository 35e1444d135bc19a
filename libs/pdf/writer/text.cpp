// Glyph runs: glyphs placed exactly where the records put them (TJ adjustments along a line, a
// new text matrix where the baseline moves), each glyph's text given by the font's ToUnicode map
// when the glyph always stands for the same text, and by an ActualText span otherwise.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "base/utf8.hpp"
#include "pdf/writer/state.hpp"
#include "pdf/writer/syntax.hpp"

namespace quirewell::pdf::writer {

using syntax::num;

namespace {

// UTF-16 code units of UTF-8 text (malformed bytes as U+FFFD), as the ToUnicode map holds them.
std::u16string utf16(std::string_view utf8) {
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        auto d = base::utf8::decode(utf8, i);
        i += d.len ? d.len : 1;
        if (d.cp >= 0x10000) {
            out += char16_t(0xD800 + ((d.cp - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((d.cp - 0x10000) & 0x3FF));
        } else {
            out += char16_t(d.cp);
        }
    }
    return out;
}

float unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

// w / 1000.0, for a glyph's width in thousandths of an em: the quotients of the usual widths
// made once, as a division for every glyph drawn costs more than the rest of placing it.
double milli(int w) {
    static const auto table = [] {
        std::array<double, 4096> t{};
        for (int k = 0; k < int(t.size()); ++k) t[std::size_t(k)] = k / 1000.0;
        return t;
    }();
    return w >= 0 && w < int(table.size()) ? table[std::size_t(w)] : w / 1000.0;
}

}  // namespace

void Surface::draw_glyphs(float x, float y, std::span<const Glyph> glyphs, const std::shared_ptr<Font>& font,
                          std::string_view text, float size) {
    DocState& s = doc_->state();
    if (!s.page_open || !font || glyphs.empty() || !std::isfinite(size) || !(size > 0)) return;
    if (!s.fill && !s.stroke) return;
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    FontData& f = font->data();
    int ref = 0;
    for (const auto& [fo, r] : s.fonts)
        if (fo == font) ref = r;
    if (!ref) {
        ref = s.alloc();
        s.fonts.emplace_back(font, ref);
    }
    std::string fname = "F" + std::to_string(ref);
    Layer& layer = s.layers.back();
    layer.res.font[fname] = ref;

    // Paint: the fill and stroke of the surface, as a text rendering mode. Runs that follow one
    // another share one text object; only what changes between them is written.
    auto colour = [&](const Paint& p, bool stroke) {
        const auto* stops = stops_of(p);
        Rgb c = !stops ? std::get<Rgb>(p) : stops->empty() ? Rgb{} : (*stops)[0].colour;
        std::string op;
        num(op, c.r / 255.0), op += ' ', num(op, c.g / 255.0), op += ' ', num(op, c.b / 255.0);
        op += stroke ? " RG" : " rg";
        s.set_colour(std::move(op), stroke);
    };
    if (!layer.text.open) {
        layer.ops += "BT\n";
        layer.text.open = true;
    }
    s.set_alpha(s.fill ? unit(s.fill->opacity) : layer.gs.fill_alpha / 1000.0f,
                s.stroke ? unit(s.stroke->opacity) : layer.gs.stroke_alpha / 1000.0f);
    if (s.fill) colour(s.fill->paint, false);
    if (s.stroke) {
        colour(s.stroke->paint, true);
        s.set_line(*s.stroke);
    }
    std::string& o = layer.ops;
    std::string tf = "/" + fname + " ";
    num(tf, size);
    tf += " Tf";
    if (tf != layer.gs.font) {
        o += tf + "\n";
        layer.gs.font = std::move(tf);
    }
    int mode = s.fill && s.stroke ? 2 : s.fill ? 0 : 1;
    if (mode != layer.gs.mode) {
        o += std::to_string(mode) + " Tr\n";
        layer.gs.mode = mode;
    }

    // The cursor holds where the next glyph of the line would land, so that a run continuing the
    // line of the one before goes on without a new text matrix.
    TextCursor& cur = layer.text;
    bool tj = false, hex = false;
    auto close_hex = [&] {
        if (hex) o += '>';
        hex = false;
    };
    auto close_tj = [&] {
        close_hex();
        if (tj) o += "] TJ\n";
        tj = false;
    };
    static const char* digits = "0123456789ABCDEF";
    auto show = [&](const Glyph& g, double gx, double gy) {  // gx: where the glyph belongs
        if (!cur.line || std::abs(gy - cur.y) > 1e-4) {
            close_tj();
            o += "1 0 0 -1 ";
            num(o, gx), o += ' ', num(o, gy);
            o += " Tm [";
            tj = true;
            cur.line = true;
            cur.x = gx, cur.y = gy;
        } else {
            if (!tj) o += '[';
            tj = true;
            // Adjustments in whole thousandths of an em, written only when the glyph would
            // otherwise land more than 1.5 thousandths (a fiftieth of a point at 12 points) from
            // its place: each glyph is measured against its own place, so the error never adds
            // up along the line, and the rounding of the font's widths costs no numbers.
            // A glyph well within that (most are) needs no quotient: its own rounding cannot take
            // it past 1.5.
            const double d = cur.x - gx;
            double adj = 0;
            if (!(std::abs(d) < 0.0014 * size)) {
                const double off = d / size * 1000.0;
                adj = std::abs(off) <= 1.5 ? 0.0 : std::round(off);
            }
            if (adj != 0) {
                close_hex();
                o += ' ';
                num(o, adj);
                o += ' ';
                gx = cur.x - adj / 1000.0 * size;
            } else {
                gx = cur.x;  // what the line above gives for no adjustment
            }
        }
        // The four digits made as one word and stored at once: stored apart and read back as one
        // word, the read would wait for the stores.
        const uint16_t code = f.code(g.id);
        if (!hex) o += '<';
        uint32_t four = uint32_t(uint8_t(digits[code >> 12])) | uint32_t(uint8_t(digits[(code >> 8) & 15])) << 8 |
                        uint32_t(uint8_t(digits[(code >> 4) & 15])) << 16 | uint32_t(uint8_t(digits[code & 15])) << 24;
        if constexpr (std::endian::native == std::endian::big) four = std::byteswap(four);
        char word[4];
        std::memcpy(word, &four, 4);
        o.append(word, 4);
        hex = true;
        const int w = f.show(g.id, *font);
        cur.x = gx + milli(w) * size;
    };

    double pen = x;
    for (std::size_t i = 0; i < glyphs.size();) {
        std::size_t j = i + 1;
        while (j < glyphs.size() && glyphs[j].start == glyphs[i].start && glyphs[j].end == glyphs[i].end) ++j;
        const Glyph& first = glyphs[i];
        std::string_view ctext;
        if (first.start <= first.end && first.end <= text.size())
            ctext = text.substr(first.start, first.end - first.start);
        // Mostly one character of ASCII for one glyph.
        bool actual = false;
        if (ctext.size() == 1 && static_cast<unsigned char>(ctext[0]) < 0x80) {
            actual = j - i != 1 || f.other_char(first.id, char16_t(ctext[0]));
        } else if (!ctext.empty()) {
            const std::u16string u = utf16(ctext);
            if (!u.empty()) actual = j - i != 1 || f.other_text(first.id, u);
        }
        if (actual) {
            close_tj();
            o += "/Span << /ActualText <FEFF" + syntax::utf16_hex(ctext) + "> >> BDC\n";
        }
        for (std::size_t k = i; k < j; ++k) {
            const Glyph& g = glyphs[k];
            double gx = pen + double(g.x_offset) * size, gy = double(y) - double(g.y_offset) * size;
            // A glyph the face does not have cannot be drawn with it.
            if (std::isfinite(gx) && std::isfinite(gy) && g.id < f.glyphs) show(g, gx, gy);
            pen += double(g.x_advance) * size;
            if (!std::isfinite(pen)) pen = x;
        }
        if (actual) {
            close_tj();
            o += "EMC\n";
        }
        i = j;
    }
    close_tj();
}

}  // namespace quirewell::pdf::writer
