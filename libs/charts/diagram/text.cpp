// Text of diagram shapes: paragraphs wrapped with estimated widths, centred in the text box.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "charts/diagram/diagram.hpp"
#include "charts/drawingml/color.hpp"
#include "charts/drawingml/shape_style.hpp"
#include "charts/drawingml/units.hpp"
#include "charts/limits.hpp"
#include "charts/text_width.hpp"

namespace quirewell::charts::diagram {

using doc::graphic::GraphicItem;
using doc::props::Rgb;

namespace {

// Non-finite values become 0 before the clamp, since std::clamp would let NaN through and turn
// infinity into the limit. Clamping while the value is still a double keeps the narrowing to float
// in range.
float clamp_pt(double v) {
    if (!std::isfinite(v)) return 0.0f;
    return static_cast<float>(std::clamp(v, -limits::kMaxLengthPt, limits::kMaxLengthPt));
}

// The words of a text: maximal runs of characters that are not white space.
std::vector<std::string_view> words_of(std::string_view text) {
    // The results are views into `text`, so its bytes must outlive them.
    std::vector<std::string_view> out;
    std::size_t i = 0, start = 0;
    bool in_word = false;
    while (i < text.size()) {
        const auto d = base::utf8::decode(text, i);
        const bool space = base::is_white_space(d.cp);
        if (space && in_word) out.push_back(text.substr(start, i - start));
        if (!space && !in_word) start = i;
        in_word = !space;
        // The step is at least one byte, so the loop ends even for a decoded length of 0.
        i += std::max<std::size_t>(d.len, 1);
    }
    // A word that runs to the end of the text meets no white space to close it, so it is added
    // here.
    if (in_word) out.push_back(text.substr(start));
    return out;
}

}  // namespace

// Only runs that are direct children of the paragraph contribute. They are joined without a
// separator, so a word split over two runs stays whole.
std::string text(const El& p) {
    std::string raw;
    for (const El* r : p.children("a:r"))
        if (const El* t = r->child("a:t")) raw += t->text();
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        const auto d = base::utf8::decode(raw, i);
        const std::size_t len = std::max<std::size_t>(d.len, 1);
        // Control characters become a space each, so a tab or line break still separates words for
        // `wrap`. The trim at the end leaves a paragraph of nothing else empty, and `shape_text`
        // skips it.
        if (d.cp <= 0x1F || (d.cp >= 0x7F && d.cp <= 0x9F))
            out += ' ';
        else
            out.append(raw, i, len);
        i += len;
    }
    return std::string(base::trim_white_space(out));
}

// Fills lines greedily and puts one space between words, however much white space stood there.
// Words that do not fit in `max_lines` lines are dropped, and a maximum of 0 gives no lines.
std::vector<std::string> wrap(std::string_view text, std::size_t max_lines, float size, float width) {
    // A width or size that is not positive gives no usable limit, so the whole text goes on one
    // line.
    const double limit = width > 0 && size > 0 ? static_cast<double>(width) : std::numeric_limits<double>::infinity();
    const double unit = text_width(" ", size);
    std::vector<std::string> lines;
    std::string line;
    double c = 0;
    for (std::string_view word : words_of(text)) {
        const double ww = text_width(word, size);
        // The first word is not compared with the limit: a word wider than the box stands alone
        // and overflows instead of being split.
        if (line.empty()) {
            line.assign(word);
            c = ww;
            continue;
        }
        // With a space of 3, a limit of 50 and words of 20, 20 and 10, the second word brings the
        // line to 43. The third would need 43 + 3 + 10 = 56, so it opens a new line.
        c += unit;
        if (c + ww > limit) {
            // The line still being built counts too: when it takes the last place it is stored and
            // the remaining words are left out.
            if (lines.size() + 1 >= max_lines) {
                if (lines.size() < max_lines) lines.push_back(std::move(line));
                return lines;
            }
            lines.push_back(std::move(line));
            line.assign(word);
            c = ww;
            continue;
        }
        line += ' ';
        line += word;
        c += ww;
    }
    if (!line.empty() && lines.size() < max_lines) lines.push_back(std::move(line));
    return lines;
}

// Appends one item per wrapped line, at most `budget` of them. The lines are collected first
// because the top of the first one depends on the height of them all.
void shape_text(const El& sp, const Xf& xf, const Box& box, float k, bool has_fill, const std::vector<Rgb>& theme,
                std::size_t budget, std::vector<GraphicItem>& out) {
    const El* body = sp.child("dsp:txBody");
    if (!body) return;
    const El* body_pr = body->child("a:bodyPr");
    // The scale counts in 1/100000, so 62500 gives 0.625. It can only shrink the text, to a tenth
    // at the least.
    double autofit = 1;
    if (const El* fit = body_pr ? body_pr->child("a:normAutofit") : nullptr)
        if (auto fs = units::int_(fit->attr("fontScale").value_or("")))
            autofit = std::clamp(static_cast<double>(*fs) / 100000.0, 0.1, 1.0);

    // A text box of the drawing's own is used as it is; otherwise the body's insets shrink the
    // shape's box.
    Box tb{};
    std::optional<Box> own;
    if (const El* tx = sp.child("dsp:txXfrm")) own = xfrm_box(*tx);
    if (own) {
        tb = *own;
    } else {
        // The defaults are EMU, 7.2 points at the sides and 3.6 at top and bottom; negative insets
        // count as 0.
        auto inset = [&](std::string_view name, double dflt) {
            if (!body_pr) return dflt;
            auto v = units::int_(body_pr->attr(name).value_or(""));
            return v ? std::clamp(static_cast<double>(*v), 0.0, limits::kMaxLengthEmu) : dflt;
        };
        const double l = inset("lIns", 91440), r = inset("rIns", 91440);
        const double t = inset("tIns", 45720), b = inset("bIns", 45720);
        // Insets larger than the box leave a size of 0; a negative size would be taken for a
        // mirrored box below.
        tb = Box{box[0] + l, box[1] + t, std::max(box[2] - l - r, 0.0), std::max(box[3] - t - b, 0.0)};
    }
    double bx = xf.xs * tb[0] + xf.xo, bw = xf.xs * tb[2];
    double by = xf.ys * tb[1] + xf.yo, bh = xf.ys * tb[3];
    // A negative scale yields a negative size, so the origin moves to the other edge first: 100
    // with width -40 becomes 60 with width 40.
    if (bw < 0) bx += bw, bw = -bw;
    if (bh < 0) by += bh, bh = -bh;
    const float box_x = clamp_pt(bx), box_y = clamp_pt(by), box_w = clamp_pt(bw), box_h = clamp_pt(bh);

    // Filled shapes start from light text and unfilled ones from dark, with white and black
    // standing in for a short theme. The style's font colour replaces this, and a run's own fill
    // replaces both.
    Rgb fallback =
        has_fill ? (theme.size() > 1 ? theme[1] : Rgb{0xFF, 0xFF, 0xFF}) : (!theme.empty() ? theme[0] : Rgb{0, 0, 0});
    if (const El* style = sp.child("dsp:style"))
        if (const El* font_ref = style->child("a:fontRef"))
            if (auto c = drawing_color::color(*font_ref, theme)) fallback = *c;

    std::vector<Line> lines;
    for (const El* p : body->children("a:p")) {
        // This check also keeps the unsigned `budget - lines.size()` below from wrapping round.
        if (lines.size() >= budget) break;
        std::string t = text(*p);
        if (t.empty()) continue;
        float size = 18;
        Rgb color = fallback;
        bool bold = false;
        std::optional<std::string> font;
        const El* lead = nullptr;
        // The first run that has an "a:t" sets the look of the whole paragraph; the formatting of
        // later runs is not used.
        for (const El* r : p->children("a:r"))
            if (r->child("a:t")) {
                lead = r;
                break;
            }
        if (const El* rpr = lead ? lead->child("a:rPr") : nullptr) {
            // Sizes are in hundredths of a point: 1800 gives 18.
            if (auto sz = units::int_(rpr->attr("sz").value_or("")))
                size = static_cast<float>(std::clamp(static_cast<double>(*sz) / 100.0, 1.0, 400.0));
            if (const El* fill = rpr->child("a:solidFill"))
                if (auto c = drawing_color::color(*fill, theme)) color = *c;
            auto b = rpr->attr("b");
            bold = b && (*b == "1" || *b == "true");
            // A typeface that begins with "+" refers to a theme font and names no face, so `font`
            // stays unset.
            if (const El* latin = rpr->child("a:latin"))
                if (auto face = latin->attr("typeface"); face && !face->empty() && !face->starts_with("+"))
                    font = std::string(*face);
        }
        auto align = doc::graphic::TextAlign::center;
        if (const El* ppr = p->child("a:pPr")) {
            auto a = ppr->attr("algn").value_or("");
            if (a == "l" || a == "just" || a == "dist")
                align = doc::graphic::TextAlign::left;
            else if (a == "r")
                align = doc::graphic::TextAlign::right;
        }
        // Wrapping measures at the final size, so the line breaks match the size stored in the
        // items.
        const float eff = static_cast<float>(size * autofit * k);
        for (auto& s : wrap(t, budget - lines.size(), eff, box_w))
            lines.push_back(Line{std::move(s), font, eff, bold, align, color});
    }
    double block = 0;
    for (const auto& l : lines) block += 1.2 * l.size;
    // Three lines of size 20 take 72, so in a box 100 high they start 14 below its top. A block
    // taller than the box gives a negative offset and overflows equally above and below.
    double top = box_y + (box_h - block) / 2;
    for (auto& l : lines) {
        const double lh = 1.2 * l.size;
        doc::graphic::TextItem item;
        item.rect = {box_x, clamp_pt(top), box_w, clamp_pt(lh)};
        item.text = std::move(l.text);
        item.font = std::move(l.font);
        item.size = l.size;
        item.color = l.color;
        item.bold = l.bold;
        item.align = l.align;
        out.push_back(std::move(item));
        top += lh;
    }
}

}  // namespace quirewell::charts::diagram
