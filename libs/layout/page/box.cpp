// Box layout: blocks stacked top to bottom in a box that never breaks (table cells, text
// boxes, headers and footers, notes, separators).
#include <algorithm>
#include <cmath>

#include "layout/page/pass.hpp"
#include "layout/table/table.hpp"

namespace quirewell::layout {

Boxed layout_box(Ctx& ctx, doc::StoryRef story, const doc::Blocks& blocks, const std::vector<std::uint32_t>& prefix,
                 float width, std::size_t depth, const CellLayer* cell) {
    Boxed out;
    bool saved_deleted = ctx.deleted_hidden;
    ctx.deleted_hidden = ctx.opt.hide_deleted || ctx.opt.screen_balloons;
    const auto& st = ctx.doc.settings;
    bool cellcompat =
        cell && st.allowSpaceOfSameStyleInTable && (st.compatMode == 11 || st.compatMode == 12 || st.compatMode == 14);
    float y = 0;
    std::optional<std::string> prev_style;
    float prev_after = 0;
    bool prev_contextual = false, prev_label = false, prev_after_auto = false;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        std::vector<std::uint32_t> path = prefix;
        path.push_back(std::uint32_t(i));
        if (const auto* t = blocks[i]->table()) {
            if (depth > 8) continue;
            if (t->props.float_) {
                auto tl = table::layout_table(ctx, story, *t, doc::Path(path), width, depth + 1);
                float ty = y;
                for (const auto& row : tl.rows) {
                    for (auto it : row.items) {
                        it.translate(tl.x, ty);
                        out.items.push_back(std::move(it));
                    }
                    ty += row.height;
                }
                continue;
            }
            auto tl = table::layout_table(ctx, story, *t, doc::Path(path), width, depth + 1);
            for (const auto& row : tl.rows) {
                for (auto it : row.items) {
                    it.translate(tl.x, y);
                    out.items.push_back(std::move(it));
                }
                y += row.height;
            }
            prev_style.reset();
            prev_after = 0;
            continue;
        }
        const auto* p = blocks[i]->para();
        if (!p) continue;
        auto label = ctx.label_of(*p);
        SharedPara pl = ctx.para_labelled(*p, cell, {}, label ? &*label : nullptr, width);
        const auto& rp = pl->rp;
        float sb = rp.spaceBefore;
        bool same = prev_style && !cellcompat && *prev_style == rp.style;
        if (same) {
            if (prev_contextual) {
                y -= prev_after;
                sb = std::max(sb - prev_after, 0.0f);
                prev_after = 0;
            }
            if (rp.contextualSpacing && !cellcompat) sb = 0;
        }
        if (i == 0) {
            if (rp.beforeAuto) sb = 0;
        } else {
            if (label && prev_label) {
                if (prev_after_auto) {
                    y -= prev_after;
                    prev_after = 0;
                }
                if (rp.beforeAuto) sb = 0;
            }
            if (sb > 0 && prev_after > 0 && !st.sumParagraphSpacing) sb = std::max(sb - prev_after, 0.0f);
            sb = std::max(sb, 0.0f);
        }
        y += sb;
        float top = pl->lines.empty() ? 0.0f : std::max(pl->lines[0].top, 0.0f);
        push_para(out.items, story, doc::Path(path), pl, 0, y + top, width, 0, pl->lines.size());
        float after = rp.afterAuto && i + 1 == blocks.size() ? 0.0f : rp.spaceAfter;
        y += pl->height + after;
        prev_style = rp.style;
        prev_after = after;
        prev_contextual = rp.contextualSpacing && !cellcompat;
        prev_label = label.has_value();
        prev_after_auto = rp.afterAuto;
    }
    out.height = std::isfinite(y) ? std::max(y, 0.0f) : 0.0f;
    ctx.deleted_hidden = saved_deleted;
    return out;
}

}  // namespace quirewell::layout
