// The list label of a numbered paragraph: shaped in the label's properties, reordered for a
// right-to-left paragraph, split into runs of one style with the text each shows.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <string>

#include "base/utf8.hpp"
#include "doc/model/block.hpp"
#include "doc/text/symbol_fonts.hpp"
#include "layout/para/bidi.hpp"
#include "layout/para/label_picture.hpp"
#include "layout/para/layout.hpp"
#include "layout/para/layout_internal.hpp"

namespace quirewell::layout::para {

// The first definition with the level's id decides: if its media is empty or absent, the search
// ends there and the label keeps its text.
std::optional<LabelPicture> bullet_picture(const doc::Document& doc, const doc::numbering::Level& level, float rise,
                                           float font_size) {
    if (!level.picBullet) return std::nullopt;
    for (const auto& pb : doc.numbering.picBullets) {
        if (pb.id != *level.picBullet) continue;
        if (pb.media.empty() || !doc.media.contains(pb.media)) return std::nullopt;
        // Width and height are used together or not at all; one unusable value makes the picture a
        // square of the font size.
        const bool sized = std::isfinite(pb.width) && std::isfinite(pb.height) && pb.width > 0 && pb.height > 0;
        float w = sized ? pb.width : font_size, h = sized ? pb.height : font_size;
        // Shrinks in proportion: 20 by 10 under a rise of 8 becomes 16 by 8. The width is scaled
        // first because the ratio needs the old height. A rise of 0 sets no limit.
        if (rise > 0 && h > rise) {
            w *= rise / h;
            h = rise;
        }
        if (!(w > 0 && h > 0)) return std::nullopt;
        return LabelPicture{pb.media, w, h};
    }
    return std::nullopt;
}

// The paragraph's own reference wins over its style's, so an own num of 0 takes the paragraph out
// of a list its style would give it. Levels above 8 are read as 8.
std::optional<doc::numbering::Level> list_level(const doc::Document& doc, const doc::para::Paragraph& p) {
    std::optional<doc::props::NumRef> ref = p.props->numbering;
    if (!ref) ref = doc.styles.resolve_para_in(p.props).numbering;
    if (!ref || ref->num == 0) return std::nullopt;
    return doc.numbering.level(ref->num, std::min<std::uint8_t>(ref->level, 8));
}

// Borrows the paragraph's builder: the label's clusters and glyphs are appended, copied out and
// cut off again, while its styles stay in `b.styles`, because the label's runs refer to them by
// index. It must therefore run before the caller moves the styles out.
void build_label(Builder& b, ParaLayout& out, const doc::para::Paragraph& para, const LabelIn& label,
                 std::uint32_t mark_style) {
    const auto& sheet = b.env.doc->styles;
    auto style = para.props->style ? std::optional<std::string_view>(*para.props->style) : std::nullopt;
    doc::props::CharProps props = para.mark;
    props.overlay(label.level.chr);
    RcRef rc(sheet.resolve_char_in(style, b.env.cell ? &b.env.cell->chr : nullptr, props));

    const std::size_t c0 = b.clusters.size(), g_before = b.glyphs.size();
    b.shape_with(label.text, 0, rc, false);
    std::vector<Cluster> cls(b.clusters.begin() + static_cast<std::ptrdiff_t>(c0), b.clusters.end());
    // Only the clusters can go yet; the copies still index `b.glyphs`, which is cut back after the
    // loop.
    b.clusters.resize(c0);

    std::vector<std::size_t> order(cls.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (out.rp->bidi) {
        auto levels = bidi_levels(label.text, true);
        std::vector<std::uint8_t> per(cls.size());
        // A cluster without a level of its own gets 1, the right-to-left base level.
        for (std::size_t i = 0; i < cls.size(); ++i) per[i] = cls[i].start < levels.size() ? levels[cls[i].start] : 1;
        order = visual_order(per);
    }
    const bool symbol = doc::symbol_fonts::table(rc->font) != nullptr;
    Label lb;
    float pen = 0;
    std::optional<std::uint32_t> last_style;
    for (std::size_t i : order) {
        const Cluster& c = cls[i];
        if (c.style < b.styles.size()) {
            const StyleRun& st = b.styles[c.style];
            auto [asc, desc] = fontsvc::line_metrics(st.face);
            // Font units to points: an ascent of 750 at size 12 and 1000 units per em gives 9.
            // Raised text adds its shift; lowered text takes nothing off.
            float a = static_cast<float>(asc * st.size / std::max(st.face.upem, 1.0));
            if (st.shift > 0) a += st.shift;
            lb.ascent = std::max(lb.ascent, a);
        }
        std::size_t gstart = lb.glyphs.size();
        for (std::uint32_t g = c.g0; g < c.g1 && g < b.glyphs.size(); ++g) {
            Glyph gl = b.glyphs[g];
            // The pen holds the advances of the clusters already placed, so each offset becomes
            // relative to the label's start.
            gl.dx += pen;
            lb.glyphs.push_back(gl);
        }
        std::string t;
        if (c.start <= c.end && c.end <= label.text.size()) t = label.text.substr(c.start, c.end - c.start);
        if (symbol) t = doc::symbol_fonts::map_text(rc->font, t);
        std::string capped;
        for (std::size_t k = 0; k < t.size();) {
            auto d = base::utf8::decode(t, k);
            base::utf8::append(capped, caps_char(*rc, d.cp));
            // Steps at least one byte, so a decoded length of 0 cannot stall the loop.
            k += std::max<std::size_t>(d.len, 1);
        }
        // Clusters are merged as neighbours in visual order, so a run's text is in visual order
        // too.
        if (!lb.runs.empty() && lb.runs.back().style == c.style) {
            lb.runs.back().glyphs.second = lb.glyphs.size();
            lb.runs.back().text += capped;
        } else {
            lb.runs.push_back(LabelRun{c.style, {gstart, lb.glyphs.size()}, std::move(capped)});
        }
        pen += c.adv;
        last_style = c.style;
    }
    lb.style = last_style.value_or(mark_style);
    lb.width = pen;
    lb.x = 0;
    // Unlike the runs' text, this stays in logical order and without the capitals mapping.
    lb.text = symbol ? doc::symbol_fonts::map_text(rc->font, label.text) : label.text;
    b.glyphs.resize(g_before);
    const float rise = mark_style < b.styles.size() ? b.styles[mark_style].ascent : 0;
    // A picture bullet: shaped as its text, the label would show the level's fallback symbol in
    // place of the file's picture. The display list draws the picture into the label's box: no
    // glyphs, its width and its height above the baseline.
    if (auto pic = bullet_picture(*b.env.doc, label.level, rise, rc->size)) {
        lb.glyphs.clear();
        lb.runs.clear();
        lb.style = mark_style;
        lb.width = pic->w;
        lb.ascent = pic->h;
    }
    out.label = std::move(lb);
}

}  // namespace quirewell::layout::para
