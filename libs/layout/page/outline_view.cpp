// Body paragraphs in the outline view: indented by their depth in the outline, with the
// outline symbol left of the text, hidden ones left out, on the view's one endless page.
#include <algorithm>
#include <cmath>

#include "layout/outline/outline.hpp"
#include "layout/outline/outline_internal.hpp"
#include "layout/page/floats.hpp"
#include "layout/page/pass.hpp"
#include "layout/page/pass_internal.hpp"

namespace quirewell::layout {

// Lays the paragraph out at the builder's cursor, commits its items to the current page and moves
// the cursor below it; it never starts a column or page.
void place_outline_para(Ctx& ctx, PageBuilder& b, const doc::para::Paragraph& p, std::size_t index,
                        const outline::OutlinePass& pass, std::uint8_t depth) {
    // Hidden paragraphs still take their list numbers.
    auto label = ctx.label_of(p);
    if (index < pass.hidden.size() && pass.hidden[index]) return;
    std::uint8_t level = index < pass.levels.size() ? pass.levels[index] : outline::kBody;
    float indent = 21.6f * float(depth);
    float x0 = b.column_x(), w = b.column_width();
    // In a column 468 wide, depth 2 indents by 43.2, so text starts 59.2 in and is 408.8 wide;
    // deep nesting in a narrow column stops shrinking at 72.
    float x = x0 + indent + 16, width = std::max(w - indent - 16, 72.0f);
    doc::para::Paragraph shown = outline::outline_para(ctx.doc, p, pass.view.hide_formatting);
    // Set before the paragraph is laid out, so that its page fields see this page's number.
    ctx.fields.page = b.number;
    SharedPara pl = ctx.para_labelled(shown, nullptr, {}, label ? &*label : nullptr, width);
    const auto& lines = pl->lines;
    b.y += std::max(pl->rp->spaceBefore, 0.0f);
    std::size_t count = lines.size();
    // Headings keep all their lines; only body-level paragraphs are cut to one.
    if (level >= outline::kBody && pass.view.first_line_only) count = std::min<std::size_t>(count, 1);
    float y = b.y + (lines.empty() ? 0.0f : std::max(lines[0].top, 0.0f));
    doc::Path path = doc::Path::top(std::uint32_t(index));
    std::vector<Placed> items;
    push_para(items, doc::StoryRef::Body(), path, pl, x, y, width, 0, count, true);
    AnchorFrame anchor{x, width, nullptr, PageFrame{b.sect, 0, 0, b.number, ctx.mirror}, y};
    auto [behind, front] =
        place_objects(ctx, doc::StoryRef::Body(), x, y, path, shown, *pl, 0, count, anchor, RectMap{}, 0);
    for (auto& it : front) items.push_back(std::move(it));
    bool children = level < outline::kBody && index + 1 < pass.levels.size() && pass.levels[index + 1] > level;
    // A heading counts as collapsed when the deeper block right after it is hidden.
    bool collapsed = children && pass.hidden[index + 1];
    for (auto& it : outline::symbol_items(*pl, level, children, collapsed, x, y)) items.push_back(std::move(it));
    b.commit(behind, items);
    // Uses the last line shown, not the last laid out: with tops 2 and 30 and a height of 14, the
    // cursor ends 44 lower.
    if (count > 0) b.y = y + lines[count - 1].top + lines[count - 1].height - lines[0].top;
    b.y += std::max(pl->rp->spaceAfter, 0.0f);
}

}  // namespace quirewell::layout
