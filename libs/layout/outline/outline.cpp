/*
 * Prepares blocks for an outline view: the level of each block, which blocks are hidden, and the
 * restyled text and symbol of a paragraph. OutlinePass computes the levels first and derives the
 * hidden flags from them, so both lists have one entry per block, at the block's index. The
 * paragraph helpers take no state from the pass; callers hand them the level and flags.
 */
#include "layout/outline/outline.hpp"
#include "layout/outline/outline_internal.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "base/numeric.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/styles/resolve.hpp"
#include "layout/para/types.hpp"

namespace quirewell::layout::outline {

// Stored levels 0 to 8 become 1 to 9; a paragraph without a level, one with 9 or more, and a block
// that is no paragraph get kBody.
std::vector<std::uint8_t> levels(const doc::Blocks& blocks, const doc::Document& d) {
    std::vector<std::uint8_t> out;
    out.reserve(blocks.size());
    for (const auto& b : blocks) {
        std::uint8_t l = kBody;
        if (const auto* p = b->para())
            if (auto lvl = d.styles.resolve_para_in(p->props).outlineLevel; lvl && *lvl < 9)
                l = static_cast<std::uint8_t>(*lvl + 1);
        out.push_back(l);
    }
    return out;
}

// One pass with at most one open collapse, which hides entries until one of the same or a higher
// rank comes. Levels 1, 2, 3, 1 with index 0 collapsed hide the middle two. A show level outside 1
// to 9 falls back to kBody.
std::vector<bool> hidden(const std::vector<std::uint8_t>& levels, const OutlineView& view) {
    const std::uint8_t shown = view.show_level >= 1 && view.show_level <= 9 ? view.show_level : kBody;
    std::vector<bool> out(levels.size(), false);
    std::optional<std::uint8_t> collapse;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (collapse && levels[i] > *collapse) {
            out[i] = true;
            continue;
        }
        collapse.reset();
        if (levels[i] > shown) {
            out[i] = true;
            continue;
        }
        if (levels[i] <= 9 && view.collapsed.contains(i)) collapse = levels[i];
    }
    return out;
}

// Members are initialised in the order the class declares them, so `levels` must come before
// `hidden`, and `hidden` before `view`, which moves from `v`.
OutlinePass::OutlinePass(const doc::Blocks& blocks, const doc::Document& d, OutlineView v)
    : levels(outline::levels(blocks, d)), hidden(outline::hidden(levels, v)), view(std::move(v)) {}

// Starts from defaults, so a property not listed here is dropped.
doc::props::CharProps plain_chars(const doc::props::CharProps& c) {
    doc::props::CharProps out;
    out.lang = c.lang;
    out.lang_bidi = c.lang_bidi;
    out.link = c.link;
    out.ins = c.ins;
    out.del = c.del;
    out.hidden = c.hidden;
    out.no_proof = c.no_proof;
    out.rtl = c.rtl;
    out.cs = c.cs;
    return out;
}

doc::para::Paragraph outline_para(const doc::Document& d, const doc::para::Paragraph& p, bool hide_formatting) {
    doc::para::Paragraph out = p;
    auto& pp = out.props.mut();
    pp.indentLeft = 0;
    pp.indentRight = 0;
    pp.indentFirst = 0;
    pp.align = doc::props::Align::left;
    pp.pageBreakBefore = false;
    pp.dropCap.reset();
    if (hide_formatting) {
        // Resolved from the untouched `p`, because numbering may come from the style that is
        // removed next.
        auto resolved = d.styles.resolve_para_in(p.props);
        pp.style.reset();
        pp.numbering = p.props->numbering ? p.props->numbering : resolved.numbering;
        pp.outlineLevel.reset();
        pp.shading.reset();
        pp.borders.reset();
        for (auto& r : out.runs) r.props = plain_chars(r.props);
        out.mark = plain_chars(out.mark);
    }
    return out;
}

std::vector<Placed> symbol_items(const para::ParaLayout& pl, std::uint8_t level, bool has_children,
                                 bool children_hidden, float x, float y) {
    std::vector<Placed> out;
    // The symbol is placed by the first line, so without lines there is none.
    if (pl.lines.empty()) return out;
    const auto& first = pl.lines.front();
    float s = 0.62f * std::max(first.baseline - first.top, 4.0f);
    float cx = x - 10, cy = y + s;
    const doc::props::Rgb gray{110, 110, 110}, white{255, 255, 255};
    using base::finite_or_zero;
    auto disc = [&](float r) {
        placed::Shape sh;
        sh.rect = {finite_or_zero(cx - r), finite_or_zero(cy - r), 2 * r, 2 * r};
        sh.kind = doc::para::ShapeKind::ellipse;
        sh.fill = gray;
        return sh;
    };
    auto rule = [](float x0, float y0, float x1, float y1, doc::props::BorderStyle style, float w,
                   doc::props::Rgb colour) {
        return placed::Rule{x0, y0, x1, y1, doc::props::Border{style, w, colour, 0}};
    };
    using doc::props::BorderStyle;
    if (level >= kBody) {
        out.push_back(disc(2));
        return out;
    }
    out.push_back(disc(4.6f));
    out.push_back(rule(cx - 2.6f, cy, cx + 2.6f, cy, BorderStyle::single, 1.1f, white));
    // The second stroke turns the minus into a plus.
    if (has_children) out.push_back(rule(cx, cy - 2.6f, cx, cy + 2.6f, BorderStyle::single, 1.1f, white));
    if (children_hidden) {
        float wy = y + (first.baseline - first.top) + 3;
        // The wave is as long as the line's last x position, but at least 12.
        float end = first.xs.empty() ? 12.0f : std::max(first.xs.back(), 12.0f);
        out.push_back(rule(x, wy, x + end, wy, BorderStyle::wave, 0.75f, gray));
    }
    return out;
}

}  // namespace quirewell::layout::outline
