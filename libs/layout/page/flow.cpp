// Paragraph placement in the page flow: spacing between paragraphs, keep rules, splitting
// across columns and pages with widow and orphan control and footnotes, and placing pieces.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>

#include "base/numeric.hpp"
#include "doc/model/paragraph_internal.hpp"
#include "layout/contour/contour.hpp"
#include "layout/limits.hpp"
#include "layout/page/floats.hpp"
#include "layout/page/pass_internal.hpp"
#include "layout/page/records_internal.hpp"
#include "layout/para/layout.hpp"
#include "layout/para/types_internal.hpp"

namespace quirewell::layout {
namespace {

using doc::para::Paragraph;
using para::LineEnd;

constexpr float kTol = 0.01f;

bool sets_text_box(const doc::para::InlineObject& o) { return !o.text_boxes().empty(); }

// A copy of the paragraph whose objects anchored in the layout's clusters `hide` picks (by the
// object and its anchor offset) are hidden: placed with it, they draw nothing and take no frame.
template <class Hide>
Paragraph hiding(const Paragraph& p, const para::ParaLayout& pl, Hide hide) {
    Paragraph shown = p;
    for (const auto& cl : pl.clusters) {
        if (cl.kind.tag != para::ClKind::Object || cl.kind.object >= shown.objects.size()) continue;
        doc::para::Float* f = shown.objects[cl.kind.object].float_();
        if (f && hide(*f, cl.start)) f->hidden = true;
    }
    return shown;
}

// A layout of the paragraph with the running equation number it started with; the number
// then stands after the paragraph's numbered equations, however often it was laid out.
SharedPara lay(Ctx& ctx, const Paragraph& p, const para::LabelIn* label, std::span<const para::Exclusion> ex,
               float width, std::uint32_t e0) {
    ctx.eq = e0;
    return ctx.para_labelled(p, nullptr, ex, label, width);
}

// The paragraph laid out around the page's wrap areas at y, its floats positioned.
Anchored anchored(Ctx& ctx, PageBuilder& b, const Paragraph& p, std::size_t keep, const para::LabelIn* label, float y,
                  float space_before, std::uint32_t e0) {
    ctx.eq = e0;
    return anchor_floats(ctx, b, p, keep, label, y, space_before);
}

bool same(const std::vector<para::Exclusion>& a, const std::vector<para::Exclusion>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto &x = a[i], &y = b[i];
        if (x.top != y.top || x.bottom != y.bottom || x.left != y.left || x.right != y.right ||
            x.top_bottom != y.top_bottom || x.side != y.side || bool(x.contour) != bool(y.contour) ||
            (x.contour && !(*x.contour == *y.contour)))
            return false;
    }
    return true;
}

// The exclusions of a paragraph continuing at the line whose top is `cut`.
std::vector<para::Exclusion> continued_exclusions(const std::vector<para::Exclusion>& old,
                                                  const std::vector<para::Exclusion>& fresh, float cut, float width) {
    std::vector<para::Exclusion> out;
    for (auto e : old)
        if (e.top < cut) {
            if (!std::isnan(cut)) e.bottom = std::min(e.bottom, cut);
            out.push_back(std::move(e));
        }
    for (auto e : fresh)
        if (e.bottom > cut && e.right > -width && e.left < 2 * width) {
            if (!e.contour && e.top < cut) e.top = cut;
            out.push_back(std::move(e));
        }
    return out;
}

bool only_breaks(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == 0x0C || c == 0x0E; });
}

bool only_markers(const Paragraph& p, std::size_t a, std::size_t b) {
    return doc::para::only_objects(p, a, b, [](const doc::para::InlineObject* o) { return o && o->is_marker(); });
}

// Whether the next body block is a paragraph whose list level shows a number.
bool next_is_numbered(Ctx& ctx, std::size_t index) {
    const auto& body = ctx.doc.body;
    if (index + 1 >= body.size()) return false;
    const auto* p = body[index + 1]->para();
    if (!p) return false;
    auto ref = p->props->numbering ? p->props->numbering : ctx.resolved(*p).numbering;
    if (!ref || ref->num == 0) return false;
    const auto lv = ctx.doc.numbering.level(ref->num, std::min<std::uint8_t>(ref->level, 8));
    return lv && lv->format != doc::NumFormat::none;
}

// The layout of a footnote as a box at the text width.
std::optional<NoteBox> note_box(Ctx& ctx, PageBuilder& b, std::uint32_t id) {
    auto it = ctx.doc.parts.find(id);
    if (it == ctx.doc.parts.end() || it->second.kind != doc::PartKind::footnote) return std::nullopt;
    Boxed box = layout_box(ctx, doc::StoryRef::Part(id), it->second.blocks, {}, text_width(*b.sect), 0);
    return NoteBox{std::move(box.items), id, box.height, 0};
}

// Places lines l0..e of the layout as one piece in the current column.
// Places lines l0..e of the paragraph with their objects; `floats_from`: the floating objects
// anchored before that offset stand on an earlier page already.
void place_piece(Ctx& ctx, PageBuilder& b, const Paragraph& p, std::size_t index, const SharedPara& pl,
                 const RectMap& rects, std::size_t l0, std::size_t e, float lead, std::vector<NoteBox>& pending,
                 const std::vector<std::pair<std::size_t, std::uint32_t>>& notes, float w0, float para_top,
                 std::size_t floats_from) {
    const auto& lines = pl->lines;
    std::size_t n = lines.size();
    // 1. Notes of the piece.
    std::size_t c_end = 0;
    if (e >= 1 && e - 1 < n)
        c_end = lines[e - 1].c1;
    else if (e == 0 && n > 0)
        c_end = lines[0].c1;
    float old = b.note_area();
    for (auto& nb : pending) {
        bool keep = std::any_of(notes.begin(), notes.end(),
                                [&](const auto& pr) { return pr.second == nb.id && pr.first < c_end; });
        if (keep) b.page_notes.push_back(std::move(nb));
    }
    pending.clear();
    // 2. Column bottom.
    if (b.cap) {
        b.content_limit = b.body_bottom - b.note_area();
        if (b.cap->first + 1 == b.pages.size() && !std::isnan(b.cap->second))
            b.content_limit = std::min(b.content_limit, b.col_top + b.cap->second);
    } else {
        b.content_limit -= b.note_area() - old;
    }
    // 3. Position.
    float shift = 0;
    if (b.number % 2 == 0 && !b.continuous && pl->rp->mirrorIndents)
        shift = pl->rp->bidi ? pl->rp->indentLeft - pl->rp->indentRight : pl->rp->indentRight - pl->rp->indentLeft;
    float x = b.column_x() + shift;
    float y = b.y + lead;
    // 4. Notes above the text.
    if (!b.page_notes.empty() && !b.continuous && l0 < n && e >= 1) {
        float bottom = y + lines_height(*pl, l0, e);
        if (bottom > b.content_limit + kTol)
            b.content_limit = std::min(std::max(b.text_bottom(), bottom), b.body_bottom);
    }
    // 5. Items (room for the shading, the lines and their borders).
    const doc::Path path = doc::Path::top(std::uint32_t(index));
    std::vector<Placed> items;
    items.reserve(4);
    push_para(items, doc::StoryRef::Body(), path, pl, x, y, w0, l0, e, true);
    // 6. Anchored objects.
    AnchorFrame anchor{x, w0, nullptr, PageFrame{b.sect, 0, 0, b.number, ctx.mirror}, b.continuous ? y : para_top};
    // The floating objects anchored before `floats_from` stand on an earlier page already.
    const std::optional<Paragraph> rest =
        floats_from == 0 ? std::nullopt
                         : std::optional<Paragraph>(hiding(p, *pl, [&](const doc::para::Float& f, std::size_t at) {
                               return f.wrap != doc::para::Wrap::inline_ && at < floats_from;
                           }));
    auto [behind, front] =
        place_objects(ctx, doc::StoryRef::Body(), x, y, path, rest ? *rest : p, *pl, l0, e, anchor, rects, 0);
    for (auto& it : front) items.push_back(std::move(it));
    // 7. Line numbers.
    const auto& ln = b.sect->lineNumbers;
    if (ln && !b.continuous && pl->rp->style != "Header" && !pl->rp->suppressLineNumbers) {
        // An infinite distance counts as none: it would put every number at an infinite x.
        float d = ln->distance > 0 && std::isfinite(ln->distance) ? ln->distance : 18.0f;
        for (std::size_t k = l0; k < e && k < n; ++k) {
            if (lines[k].beside) continue;
            if (b.line_no < 0xFFFFFFFFu) ++b.line_no;
            std::uint64_t number64 = std::uint64_t(b.line_no) + (ln->start > 1 ? ln->start - 1 : 0);
            std::uint32_t number = std::uint32_t(std::min<std::uint64_t>(number64, 0xFFFFFFFFu));
            if (ln->countBy > 1 && number % ln->countBy != 0) continue;
            auto it = ctx.line_numbers.find(number);
            if (it == ctx.line_numbers.end()) {
                doc::props::CharProps cp;
                cp.size = 10;
                Paragraph np = Paragraph::with_text(std::to_string(number), cp);
                para::ParaEnv env;
                env.doc = &ctx.doc;
                env.width = 60;
                it = ctx.line_numbers.emplace(number, SharedPara(para::layout_para(np, env))).first;
            }
            const auto& nl = *it->second;
            float w = 10, nb = 10;
            if (!nl.lines.empty()) {
                if (!nl.lines[0].xs.empty()) w = nl.lines[0].xs.back();
                nb = nl.lines[0].baseline;
            }
            placed::Lines item{doc::StoryRef::Part(kNoStory),
                               {},
                               it->second,
                               0,
                               1,
                               b.sect->marginLeft + b.sect->gutter - d - w,
                               y + (lines[k].top - lines[l0].top) + (lines[k].baseline - lines[k].top) - nb};
            items.push_back(std::move(item));
        }
    }
    // 8. Commit.
    b.commit(behind, items);
    // 9. Cursor.
    if (l0 < n && e >= 1 && e - 1 < n) {
        b.y = y + lines_height(*pl, l0, e);
        if (!std::isnan(b.y)) b.lowest = std::max(b.lowest, b.y);
    }
}

}  // namespace

// `objects_placed`: the page holds items of its own for the piece's inline pictures; drawn by
// the lines as well, each would come out twice (twice as dark where it is translucent, twice
// in an exported PDF and to a screen reader).
void push_para(std::vector<Placed>& items, doc::StoryRef story, const doc::Path& path, const SharedPara& para, float x,
               float y, float width, std::size_t l0, std::size_t l1, bool objects_placed) {
    const auto& pl = *para;
    std::size_t n = pl.lines.size();
    if (l1 == 0 || l1 > n || l0 >= n) return;
    float s = pl.rp->indentLeft, e = pl.rp->indentRight, f = pl.rp->indentFirst;
    float inset = std::isnan(s + f) ? s : std::min(s, s + f);
    float left, right;
    if (!pl.rp->bidi) {
        left = x + inset;
        right = x + width - e;
    } else {
        left = x + e;
        right = x + width - inset;
    }
    float h = lines_height(pl, l0, l1);
    const auto& bd = pl.rp->borders;
    bool any = bd && (bd->top || bd->left || bd->bottom || bd->right);
    if (pl.rp->shading) {
        float pad = !any ? 0.0f : (bd->left ? bd->left->space : 4.0f);
        Rect r{left - pad, y, right - left + 2 * pad, h};
        using base::finite_or_zero;
        r = {finite_or_zero(r.x), finite_or_zero(r.y), std::max(finite_or_zero(r.w), 0.0f),
             std::max(finite_or_zero(r.h), 0.0f)};
        items.push_back(placed::Fill{r, *pl.rp->shading});
    }
    items.push_back(placed::Lines{story, path, para, std::uint32_t(l0), std::uint32_t(l1), x, y,
                                  TextDirection::horizontal, objects_placed});
    if (!any) return;
    auto space = [](const std::optional<doc::props::Border>& b) { return b ? b->space : 0.0f; };
    float L = left - space(bd->left), R = right + space(bd->right), T = y - space(bd->top),
          B = y + h + space(bd->bottom);
    auto draws = [](const std::optional<doc::props::Border>& b) {
        return b && b->style != doc::props::BorderStyle::none && b->width > 0;
    };
    if (l0 == 0 && draws(bd->top)) items.push_back(placed::Rule{L, T, R, T, *bd->top});
    if (l1 >= n && draws(bd->bottom)) items.push_back(placed::Rule{L, B, R, B, *bd->bottom});
    if (draws(bd->left)) items.push_back(placed::Rule{L, T, L, B, *bd->left});
    if (draws(bd->right)) items.push_back(placed::Rule{R, T, R, B, *bd->right});
}

namespace {

// Keep-with-next of a body paragraph: off for a paragraph that ends a section whose successor
// starts in a new column or on a new page. Kept with a paragraph that goes to another column or
// page anyway, it would only be moved away from the text before it, to stand there alone.
bool keeps_with_next(const Ctx& ctx, const doc::resolve::ResolvedPara& rp, std::size_t index) {
    return rp.keepNext && !std::binary_search(ctx.breaking_ends.begin(), ctx.breaking_ends.end(), index);
}

float next_first_line(Ctx& ctx, std::size_t index, int depth, float width) {
    const auto& body = ctx.doc.body;
    if (index + 1 >= body.size()) return 0;
    const auto* p = body[index + 1]->para();
    if (!p) return 24;
    auto saved = std::pair(ctx.counters, ctx.eq);
    SharedPara pl = ctx.para_labelled(*p, nullptr, {}, nullptr, width);
    ctx.counters = std::move(saved.first);
    ctx.eq = saved.second;
    const auto& rp = *pl->rp;
    float r = rp.spaceBefore;
    if (depth < limits::kKeepChain && keeps_with_next(ctx, rp, index + 1)) {
        r += pl->height + rp.spaceAfter + next_first_line(ctx, index + 1, depth + 1, width);
    } else if (rp.keepLines) {
        r += pl->height;
    } else if (rp.widowControl && pl->lines.size() >= 2) {
        r += pl->lines[1].top + pl->lines[1].height - pl->lines[0].top;
    } else if (!pl->lines.empty()) {
        r += pl->lines[0].height;
    }
    return r;
}

// The space before a body paragraph after `prev` (the paragraph before, if any; `flag`: a page
// break ended it), added to the cursor, which first takes back the space after the paragraph
// before where the two share it. Gives the space added.
float space_before(Ctx& ctx, PageBuilder& b, const doc::resolve::ResolvedPara& rp, const para::LabelIn* lab,
                   std::size_t index, bool broke, const std::optional<PrevPara>& prev, bool flag) {
    // The room of a line above the text is the paragraph's own: no break or neighbour takes it.
    const float room = para::line_room(rp, true);
    float sb = rp.spaceBefore - room;
    float after_p = prev ? prev->after : 0;
    float space = sb;
    if (b.at_column_top()) {
        if (flag || (broke && ctx.doc.settings.compatMode >= 15))
            space = 0;
        else
            space = prev ? std::max(sb - std::max(after_p, 0.0f), 0.0f) : sb;
    } else if (prev) {
        bool taken_back = false;
        if (prev->style == rp.style) {
            if (prev->contextual) {
                b.y -= after_p;
                space = std::max(sb - after_p, 0.0f);
                after_p = 0;
                taken_back = true;
            }
            if (rp.contextualSpacing) space = 0;
        }
        if (prev->had_label && lab) {
            if (prev->after_auto && !taken_back) {
                b.y -= after_p;
                after_p = 0;
            }
            if (rp.beforeAuto) space = 0;
        }
        if (space > 0 && after_p > 0 && !ctx.doc.settings.sumParagraphSpacing) space = std::max(space - after_p, 0.0f);
    }
    if (rp.beforeAuto && index == 0) space = 0;
    space += room;
    b.y += space;
    return space;
}

// Whether the paragraphs the keep rules look at after block `index` (as `next_first_line` does)
// have no objects, so that what they give depends on nothing but these blocks and the width.
bool plain_after(const Ctx& ctx, std::size_t index) {
    const auto& body = ctx.doc.body;
    for (std::size_t j = index + 1; j < body.size() && j <= index + 1 + std::size_t(limits::kKeepChain); ++j) {
        const auto* q = body[j]->para();
        if (!q) return true;
        if (!q->objects.empty()) return false;
    }
    return true;
}

void record_placed(Ctx& ctx, const Paragraph& p, std::size_t index, const SharedPara& pl,
                   std::optional<para::LabelIn> label, float width, const KeyUse& key, std::optional<float> next,
                   std::size_t next0, std::size_t next1) {
    PlacedPara& m = ctx.placed->blocks[index];
    m.para = &p;
    m.layout = pl;
    m.label = label ? label_hash(*label) : 0;
    m.look = ctx.placed->look_of(PlacedLook::of(ctx.grid, width));
    m.key = key;
    m.has_next = next && plain_after(ctx, index);
    m.next = m.has_next ? *next : 0.0f;
    if (m.has_next)
        m.next_keys = std::vector<KeyUse>(ctx.cache.used.begin() + std::ptrdiff_t(next0),
                                          ctx.cache.used.begin() + std::ptrdiff_t(next1));
    else
        m.next_keys.clear();
}

// What an earlier pass recorded of placing the paragraph of block `index`, when it is this one.
const PlacedPara* placed_before(const Ctx& ctx, const Paragraph& p, std::size_t index) {
    if (!ctx.placed || index >= ctx.placed->blocks.size()) return nullptr;
    const PlacedPara& m = ctx.placed->blocks[index];
    return m.para == &p && m.layout.has_value() ? &m : nullptr;
}

// Places the paragraph of block `index` again from what an earlier pass recorded of it (`m`),
// where it goes whole into the current column below other text as the flow stands, with no
// objects, notes, floats, line numbers or balancing around it: what the full placement does
// there, without looking its layout or the paragraphs after it up again. Otherwise places
// nothing and gives false; `label` then holds the label if it was taken (`taken`).
bool place_moved(Ctx& ctx, PageBuilder& b, const Paragraph& p, std::size_t index, const PlacedPara& m,
                 std::optional<para::LabelIn>& label, bool& taken) {
    const SharedPara pl = m.layout;
    const auto& rp = *pl->rp;
    if (b.continuous || b.cap || b.pages.empty() || !b.wraps.empty() || !b.page_notes.empty() || !b.carried.empty() ||
        b.sect->lineNumbers || !ctx.budget.open.empty() || !p.objects.empty() || !pl->extras().notes.empty() ||
        b.at_column_top() || rp.pageBreakBefore)
        return false;
    const float w0 = b.column_width();
    if (!ctx.placed->placed_with(m, PlacedLook::of(ctx.grid, w0))) return false;
    const bool keep_next = keeps_with_next(ctx, rp, index);
    if (keep_next && !m.has_next) return false;
    label = ctx.label_of(p);
    taken = true;
    if ((label ? label_hash(*label) : 0) != m.label) return false;
    const para::LabelIn* lab = label ? &*label : nullptr;
    // As the full placement goes: the space before, the keep rules, every line above the column's end.
    const float y_at = b.y;
    std::optional<PrevPara> prev = std::move(b.prev);
    b.prev.reset();
    const bool flag = std::exchange(b.page_break_flag, false);
    auto undo = [&] {
        b.y = y_at;
        b.prev = std::move(prev);
        b.page_break_flag = flag;
        return false;
    };
    space_before(ctx, b, rp, lab, index, false, prev, flag);
    bool looked_next = false;
    if (rp.keepLines || keep_next) {
        std::optional<float> need;
        if (rp.keepLines) {
            need = pl->height + (keep_next ? m.next : 0.0f);
            looked_next = keep_next;
        } else if (b.y + pl->height <= b.content_limit + kTol) {
            need = pl->height + m.next;
            looked_next = true;
        }
        if (need && !(b.y + *need <= b.content_limit) && !b.at_column_top() && !b.continuous) {
            float avail = b.body_bottom - b.note_area() - b.col_top;
            if (*need <= avail) return undo();
        }
    }
    const auto& lines = pl->lines;
    const std::size_t n = lines.size();
    float lead = 0;
    if (n > 0) {
        lead = std::max(lines[0].top, 0.0f);
        float limit = b.content_limit;
        limit += kTol;
        for (std::size_t l = 0; l < n; ++l) {
            if (lines[l].end == LineEnd::PageBreak || lines[l].end == LineEnd::ColumnBreak) return undo();
            float bottom = b.y + lead + (lines[l].top + lines[l].height - lines[0].top);
            if (bottom > limit) return undo();
        }
    }
    // The keys the full placement would have used, in its order.
    auto use = [&](const KeyUse& k) {
        if (!ctx.cache.one_layout) ctx.cache.used.push_back(k);
        if (ctx.segment_keys) ctx.segment_keys->push_back(k);
        ++ctx.cache.hits;
    };
    use(m.key);
    if (looked_next)
        for (const auto& k : m.next_keys) use(k);
    ctx.fields.page = b.number;
    if (n > 0) {
        std::vector<NoteBox> pending;
        place_piece(ctx, b, p, index, pl, RectMap{}, 0, n, lead, pending, {}, w0, y_at, 0);
    }
    const float room = para::line_room(rp, false);
    float after = b.page_break_flag ? 0.0f : rp.spaceAfter - room;
    b.y += after + room;
    b.prev = PrevPara{rp.style, after, rp.contextualSpacing, rp.afterAuto, lab != nullptr};
    ++ctx.cache.placed_again;
    return true;
}

// `given`: the paragraph's label, already taken (`label_of` advances the counters).
// A framed paragraph: laid out at its frame's width and placed where the frame says, against the
// column, the margins or the page and the paragraph's place in the flow. The text after it goes on
// at the same height, around the frame; a frame that stands with the text and no longer fits on
// the page starts the next column or page. A framed paragraph right after one with an equal frame
// goes into the same frame, under it.
void place_framed(Ctx& ctx, PageBuilder& b, const Paragraph& p, std::size_t index, float top, const para::LabelIn* lab,
                  std::uint32_t e0) {
    const float w0 = b.column_width();
    SharedPara pl = lay(ctx, p, lab, {}, w0, e0);
    const doc::props::TextFrame fr = *pl->rp->frame;
    const float fw = frame_width(fr, *pl);
    if (std::fabs(fw - w0) > kTol) pl = lay(ctx, p, lab, {}, fw, e0);
    auto& run = b.frame_run;
    if (joins_frame_run(run.get(), fr, index, b.wraps) && run->pages == b.pages.size() && run->column == b.column) {
        const float x = run->rect.x, y = extend_frame_run(*run, index, fw, pl->height, b.wraps);
        std::vector<Placed> behind, items;
        push_para(items, doc::StoryRef::Body(), doc::Path::top(std::uint32_t(index)), pl, x, y, fw, 0,
                  pl->lines.size());
        b.commit(behind, items);
        return;
    }
    const float fh = frame_height(fr, *pl);
    const doc::para::Float fl = frame_float(fr);
    if (fl.vRel == doc::para::Anchor::paragraph && !fl.vAlign && b.y + fl.y + fh > b.content_limit + kTol &&
        !b.at_forcing_top() && !b.continuous)
        b.next_column(top, index);
    std::optional<PageFrame> frame;
    if (!b.continuous) frame = PageFrame{b.sect, 0, 0, b.number, ctx.mirror};
    const Rect r = float_rect(frame, fl, b.column_x(), b.column_width(), b.y, fw, fh);
    std::vector<Placed> behind, items;
    push_para(items, doc::StoryRef::Body(), doc::Path::top(std::uint32_t(index)), pl, r.x, r.y, fw, 0,
              pl->lines.size());
    b.commit(behind, items);
    run = open_frame_run(fr, index, r, pl->height, b.wraps);
    run->pages = b.pages.size();
    run->column = b.column;
}

void place_para_in_flow(Ctx& ctx, PageBuilder& b, const Paragraph& p, std::size_t index, float top,
                        std::optional<para::LabelIn>* given = nullptr) {
    // 1-3. Width, label, first layout.
    float w0 = b.column_width();
    std::uint32_t e0 = ctx.eq;
    std::optional<para::LabelIn> label = given ? std::move(*given) : ctx.label_of(p);
    const para::LabelIn* lab = label ? &*label : nullptr;
    const auto& resolved = ctx.resolved(p);
    // A framed paragraph stands where its frame puts it, as box layout places one: placed as
    // text of the flow, it would show in the column where the frame does not stand.
    if (resolved.frame) {
        place_framed(ctx, b, p, index, top, lab, e0);
        return;
    }
    // What the placement looks up, for a record of it (see `PlacedPara`).
    const std::size_t used0 = ctx.cache.used.size();
    std::size_t used_next0 = 0, used_next1 = 0;
    std::optional<float> next;
    bool relaid = false;
    std::size_t keep = b.wraps.size();
    float sb0 = resolved.spaceBefore;
    float y0 = b.y + sb0;
    Anchored cur = anchored(ctx, b, p, keep, lab, y0, sb0, e0);
    SharedPara pl = cur.para;
    float width = b.column_width();
    std::uint32_t start_page = b.number;
    float para_top = b.y;
    std::size_t pages0 = b.pages.size(), col0 = b.column;
    const auto& rp0 = *pl->rp;
    // 4. Page break before.
    bool broke = false;
    if (rp0.pageBreakBefore && !b.at_forcing_top() && !b.continuous) {
        b.new_page(top, index);
        broke = true;
    }
    // 5. Space before.
    std::optional<PrevPara> prev = std::move(b.prev);
    b.prev.reset();
    bool flag = std::exchange(b.page_break_flag, false);
    float applied = space_before(ctx, b, *pl->rp, lab, index, broke, prev, flag);
    // 6. Keep rules.
    const bool keep_next = keeps_with_next(ctx, *pl->rp, index);
    if (pl->rp->keepLines || keep_next) {
        std::optional<float> need;
        auto after = [&] {
            used_next0 = ctx.cache.used.size();
            next = next_first_line(ctx, index, 0, w0);
            used_next1 = ctx.cache.used.size();
            return *next;
        };
        if (pl->rp->keepLines) {
            need = pl->height + (keep_next ? after() : 0.0f);
        } else if (b.y + pl->height <= b.content_limit + kTol) {
            need = pl->height + after();
        }
        if (need && !(b.y + *need <= b.content_limit) && !b.at_forcing_top() && !b.continuous) {
            // The room of a fresh column: the columns after a continuous section's start on this
            // page begin where it begins, those of the next page at the body's top.
            const float fresh_top = b.at_column_top() && !b.pages.empty() ? b.pages.back().body.y : b.col_top;
            float avail = b.body_bottom - b.note_area() - fresh_top;
            if (*need <= avail) {
                b.next_column(top, index);
                b.y += std::min(pl->rp->spaceBefore, 0.0f);
                applied = std::min(pl->rp->spaceBefore, 0.0f);
            }
        }
    }
    // 7. Re-layout for a new position.
    if (b.pages.size() != pages0 || b.column != col0 || (std::fabs(b.y - y0) > kTol && !b.wraps.empty())) {
        relaid = true;
        cur = anchored(ctx, b, p, keep, lab, b.y, applied, e0);
        pl = cur.para;
        start_page = b.number;
        width = b.column_width();
        para_top = b.y - applied;
    }
    // 9. Pieces.
    if (!pl->lines.empty()) {
        std::size_t l0 = 0;
        std::vector<NoteBox> pending;
        std::vector<std::pair<std::size_t, std::uint32_t>> page_map;
        int page_relayouts = 0;
        bool has_page_field = std::any_of(p.objects.begin(), p.objects.end(), [](const auto& o) {
            const auto* f = o.template as<doc::para::obj::Field>();
            return f && field_name(f->instr) == "PAGE";
        });
        // Every round places a piece or moves on; the guard bounds a round that would not, which
        // would otherwise hang the layout (and the program) on that paragraph.
        std::size_t guard = 0;
        int continuations = 0;
        // The floating objects anchored before this offset stand on an earlier page already (the
        // text went on below them once, in a later column). The piece placed after that holds
        // their anchors again, in its re-laid first line: placed again, each would show twice.
        std::size_t floats_from = 0;
        bool went_below_floats = false;
        while (l0 < pl->lines.size() && guard++ < 1000000) {
            std::size_t n = pl->lines.size();
            // 1. Continuation re-layout around the floats of the new column or page.
            if (l0 > 0 && !b.continuous && continuations < 64) {
                float cut = pl->lines[l0].top;
                auto fresh = rel_exclusions(b.wraps, b.column_x(), b.y - cut);
                auto ex = continued_exclusions(cur.exclusions, fresh, cut, width);
                if (!same(ex, cur.exclusions)) {
                    ctx.fields.page_starts = page_map;
                    ctx.fields.page = start_page;
                    SharedPara again = lay(ctx, p, lab, ex, width, e0);
                    ctx.fields.page_starts.clear();
                    ++continuations;
                    std::size_t at = pl->lines[l0].start;
                    auto it = std::find_if(again->lines.begin(), again->lines.end(), [&](const auto& l) {
                        return l.start == at && std::fabs(l.top - cut) <= kTol;
                    });
                    if (it != again->lines.end()) {
                        l0 = std::size_t(it - again->lines.begin());
                        pl = again;
                        cur.para = again;
                        cur.exclusions = std::move(ex);
                        n = pl->lines.size();
                    }
                }
            }
            // 2. Page-field re-layout.
            if (l0 > 0 && !b.continuous && pl->has_page_fields && page_relayouts < 64 && has_page_field) {
                std::uint32_t last = page_map.empty() ? start_page : page_map.back().second;
                if (last != b.number) {
                    std::size_t at = pl->lines[l0].start;
                    page_map.emplace_back(at, b.number);
                    ctx.fields.page_starts = page_map;
                    ctx.fields.page = start_page;
                    SharedPara again = lay(ctx, p, lab, cur.exclusions, width, e0);
                    ctx.fields.page_starts.clear();
                    ++page_relayouts;
                    auto it = std::find_if(again->lines.begin(), again->lines.end(),
                                           [&](const auto& l) { return l.start == at; });
                    if (it != again->lines.end()) {
                        l0 = std::size_t(it - again->lines.begin());
                        pl = again;
                        cur.para = again;
                        n = pl->lines.size();
                    } else {
                        page_map.pop_back();
                    }
                }
            }
            ctx.fields.page = b.number;
            const auto& lines = pl->lines;
            float lead = l0 == 0 ? std::max(lines[0].top, 0.0f) : 0.0f;
            // 4. Notes of the paragraph.
            std::vector<std::pair<std::size_t, std::uint32_t>> notes = pl->extras().notes;
            if (std::any_of(p.objects.begin(), p.objects.end(), sets_text_box))
                for (std::size_t c = 0; c < pl->clusters.size(); ++c) {
                    const auto& cl = pl->clusters[c];
                    if (cl.kind.tag != para::ClKind::Object || cl.kind.object >= p.objects.size()) continue;
                    const auto& o = p.objects[cl.kind.object];
                    if (const auto* fl = o.float_(); fl && fl->hidden) continue;
                    for (std::uint32_t tb : o.text_boxes())
                        for (std::uint32_t id : ctx.doc.notes_in_text_box(tb)) notes.emplace_back(c, id);
                }
            // 5. Line loop.
            float space_after = std::max(pl->rp->spaceAfter, 0.0f);
            if (index + 1 < ctx.doc.body.size()) {
                if (const auto* np = ctx.doc.body[index + 1]->para()) {
                    const auto& nrp = ctx.resolved(*np);
                    if (nrp.style == pl->rp->style && pl->rp->contextualSpacing) space_after = 0;
                    if (lab && pl->rp->afterAuto && next_is_numbered(ctx, index)) space_after = 0;
                }
            }
            enum class End { fit, page, column } end = End::fit;
            bool trailing = false;
            bool below_floats = false;
            std::size_t e = l0;
            bool by_cut = false;
            for (std::size_t l = l0; l < n; ++l) {
                std::vector<NoteBox> fresh;
                if (!b.continuous)
                    for (const auto& [c, id] : notes) {
                        if (c < lines[l].c0 || c >= lines[l].c1) continue;
                        auto known = [&](const std::vector<NoteBox>& v) {
                            return std::any_of(v.begin(), v.end(), [&](const NoteBox& nb) { return nb.id == id; });
                        };
                        // A note referenced twice in one line is boxed once: twice, it would take
                        // its room twice and be drawn twice at the foot of the page.
                        if (known(b.page_notes) || known(pending) || known(fresh)) continue;
                        if (auto nb = note_box(ctx, b, id)) fresh.push_back(std::move(*nb));
                    }
                float limit = b.content_limit;
                for (const auto& nb : pending) limit -= nb.height;
                float sep_h = b.seps->separator ? b.seps->separator->height : 12.0f;
                if (b.page_notes.empty() && (!pending.empty() || !fresh.empty())) limit -= sep_h;
                for (const auto& nb : fresh) limit -= nb.height;
                limit += kTol;
                float bottom = b.y + lead + (lines[l].top + lines[l].height - lines[l0].top);
                bool notes_involved = !b.page_notes.empty() || !pending.empty() || !fresh.empty();
                bool cut_fit = false;
                if (bottom > limit && !fresh.empty()) {
                    // The separator and the notes already waiting: the page's note area.
                    float need = (b.page_notes.empty() ? sep_h : b.note_area()) + std::max(b.text_bottom(), bottom);
                    for (const auto& nb : pending) need += nb.height;
                    for (std::size_t i = 0; i + 1 < fresh.size(); ++i) need += fresh[i].height;
                    auto cuts = fresh.back().cuts();
                    need += std::min(cuts.empty() ? fresh.back().height : cuts.front(), fresh.back().height);
                    if (b.seps->notice) need += b.seps->notice->height;
                    cut_fit = need <= b.body_bottom + kTol;
                }
                if (l == n - 1 && notes_involved) bottom += space_after;
                if (l > l0 && bottom > limit && !cut_fit) {
                    e = l;
                    break;
                }
                bool bare =
                    (lines[l].end == LineEnd::PageBreak || lines[l].end == LineEnd::ColumnBreak) &&
                    lines[l].start <= lines[l].stop && lines[l].stop <= p.text.size() &&
                    only_breaks(std::string_view(p.text).substr(lines[l].start, lines[l].stop - lines[l].start));
                if (l == l0 && bottom > limit && !cut_fit && !bare &&
                    !(p.text.empty() && p.section && b.next_starts_page) && !b.at_forcing_top()) {
                    e = l;
                    break;
                }
                // At the top of a column a first line that floats push past the column's end (a
                // picture taller than the page) is not forced in below them, out of sight: the
                // text goes on in the next column, the paragraph's floats staying here.
                if (l == 0 && bottom > limit && lead > 0 && b.y + lines[0].height <= limit && !went_below_floats &&
                    b.at_column_top() && !b.continuous) {
                    below_floats = true;
                    e = 0;
                    break;
                }
                for (auto& nb : fresh) pending.push_back(std::move(nb));
                e = l + 1;
                if ((lines[l].end == LineEnd::PageBreak || lines[l].end == LineEnd::ColumnBreak) && !b.continuous) {
                    end = lines[l].end == LineEnd::PageBreak ? End::page : End::column;
                    if (end == End::page && l + 2 == n && lines[l + 1].start <= lines[l + 1].stop &&
                        lines[l + 1].stop <= p.text.size() && only_markers(p, lines[l + 1].start, lines[l + 1].stop)) {
                        e = n;
                        trailing = true;
                    }
                    break;
                }
                if (cut_fit && bottom > limit) {
                    by_cut = true;
                    break;
                }
            }
            (void)by_cut;
            if (below_floats) {
                const float x = b.column_x();
                AnchorFrame anchor{x, width, nullptr, PageFrame{b.sect, 0, 0, b.number, ctx.mirror}, para_top};
                // The floats of the first line stay here; its inline objects go on with the text.
                const Paragraph floats = hiding(
                    p, *pl, [](const doc::para::Float& f, std::size_t) { return f.wrap == doc::para::Wrap::inline_; });
                auto [behind, front] =
                    place_objects(ctx, doc::StoryRef::Body(), x, b.y + lead, doc::Path::top(std::uint32_t(index)),
                                  floats, *pl, 0, 1, anchor, cur.rects, 0);
                b.commit(behind, front);
                floats_from = lines[0].stop;
                went_below_floats = true;
                b.next_column(top, index);
                // Laid out again around the wraps of the new column, its own floats left behind.
                cur.exclusions = rel_exclusions(b.wraps, b.column_x(), b.y);
                cur.para = lay(ctx, p, lab, cur.exclusions, b.column_width(), e0);
                pl = cur.para;
                start_page = b.number;
                width = b.column_width();
                para_top = b.y;
                pending.clear();
                continue;
            }
            // 6. Widows and orphans.
            if (end == End::fit && e < n && n >= 2 && pl->rp->widowControl) {
                std::size_t k = e - l0, r = n - e;
                if (l0 == 0 && k == 1 && !b.at_forcing_top()) {
                    e = 0;
                } else if (r == 1) {
                    if (k > 2)
                        --e;
                    else if (k == 2 && l0 > 0)
                        --e;
                    else if (k == 2 && l0 == 0 && !b.at_forcing_top())
                        e = 0;
                }
            }
            // 7. Bands stay together.
            while (l0 < e && e < n && lines[e].beside) --e;
            // 8. Empty piece.
            if (e <= l0) {
                if (b.at_forcing_top() || b.continuous) {
                    e = l0 + 1;
                } else {
                    b.next_column(top, index);
                    if (l0 == 0) {
                        cur = anchored(ctx, b, p, keep, lab, b.y, 0, e0);
                        pl = cur.para;
                        start_page = b.number;
                        width = b.column_width();
                        para_top = b.y;
                    }
                    pending.clear();
                    continue;
                }
            }
            // 9. Place.
            place_piece(ctx, b, p, index, pl, cur.rects, l0, e, lead, pending, notes, width, para_top, floats_from);
            l0 = e;
            // 10. After placing.
            if (end == End::fit) {
                if (l0 < pl->lines.size()) b.next_column(top, index);
            } else if (end == End::column) {
                b.forced_column_page = b.pages.empty() ? 0 : b.pages.size() - 1;
                b.next_column(top, index);
                if (std::fabs(b.column_width() - w0) > 0.5f && l0 < pl->lines.size()) {
                    ctx.fields.page_starts = page_map;
                    Anchored again = anchored(ctx, b, p, keep, lab, b.y, 0, e0);
                    ctx.fields.page_starts.clear();
                    std::size_t at = pl->lines[l0].start;
                    auto it = std::find_if(again.para->lines.begin(), again.para->lines.end(),
                                           [&](const auto& l) { return l.start == at; });
                    if (it != again.para->lines.end()) {
                        l0 = std::size_t(it - again.para->lines.begin());
                        cur = std::move(again);
                        pl = cur.para;
                        width = b.column_width();
                        start_page = b.number;
                        para_top = b.y;
                    }
                }
            } else if (trailing) {
                b.new_page(top, index);
                b.page_break_flag = true;
            } else {
                bool first_only = e == 1 && pl->lines[0].start < pl->lines[0].stop &&
                                  pl->lines[0].stop <= p.text.size() &&
                                  std::all_of(p.text.begin() + pl->lines[0].start, p.text.begin() + pl->lines[0].stop,
                                              [](char c) { return c == 0x0C; });
                b.new_page(top, index);
                if (first_only) b.y += std::max(pl->rp->spaceBefore, 0.0f);
            }
        }
    }
    // 10-11. Space after and the record.
    const float room = para::line_room(*pl->rp, false);
    float after = b.page_break_flag ? 0.0f : pl->rp->spaceAfter - room;
    b.y += after + room;
    b.prev = PrevPara{pl->rp->style, after, pl->rp->contextualSpacing, pl->rp->afterAuto, lab != nullptr};
    // 12. What a later pass may place this paragraph again from: a layout looked up once, no
    // objects, nothing around it, all in one column.
    const std::size_t used1 = ctx.cache.used.size();
    const std::size_t looked = used1 - used0, looked_next = used_next1 - used_next0;
    if (ctx.placed && index < ctx.placed->blocks.size() && !relaid && p.objects.empty() && cur.exclusions.empty() &&
        b.pages.size() == pages0 && b.column == col0 && looked == 1 + looked_next &&
        (!next || used_next0 == used0 + 1) && pl->extras().notes.empty())
        record_placed(ctx, p, index, pl, std::move(label), w0, ctx.cache.used[used0], next, used_next0, used_next1);
}

}  // namespace

void place_para(Ctx& ctx, PageBuilder& b, const Paragraph& p, std::size_t index, float top) {
    // A frame that framed paragraphs share ends at the first block that does not go into it.
    if (b.frame_run && (b.frame_run->next != index || !ctx.resolved(p).frame)) b.frame_run.reset();
    // A paragraph placed in an earlier pass of these styles and options did not fold away, or
    // was the last block then (a block added after it leaves no record of it).
    const PlacedPara* m = placed_before(ctx, p, index);
    // A paragraph that shows nothing (all hidden or deleted text, its mark too) joins the next
    // one: laid out, it would leave an empty line where nothing of it shows.
    if (!m && index + 1 < ctx.doc.body.size() && ctx.folds_away(p, nullptr)) return;
    if (!b.continuous && std::binary_search(ctx.break_paras.begin(), ctx.break_paras.end(), index)) {
        float y = b.y, lowest = b.lowest, limit = b.content_limit;
        auto prev = b.prev;
        std::size_t pages = b.pages.size(), col = b.column;
        b.content_limit = 8.5070587e37f;
        place_para_in_flow(ctx, b, p, index, top);
        b.content_limit = limit;
        if (b.pages.size() == pages && b.column == col) {
            b.y = y;
            b.prev = std::move(prev);
            b.lowest = lowest;
        }
        return;
    }
    if (m) {
        std::optional<para::LabelIn> label;
        bool taken = false;
        if (place_moved(ctx, b, p, index, *m, label, taken)) return;
        if (taken) {
            place_para_in_flow(ctx, b, p, index, top, &label);
            return;
        }
    }
    place_para_in_flow(ctx, b, p, index, top);
}

PlacedLook PlacedLook::of(const para::Grid& g, float width) {
    auto bits = [](std::optional<float> v) { return std::bit_cast<std::uint32_t>(v.value_or(0)); };
    return PlacedLook{{bits(g.line_pitch), bits(g.char_pitch), std::bit_cast<std::uint32_t>(g.base_size)},
                      std::bit_cast<std::uint32_t>(width),
                      g.snap_chars};
}

std::uint32_t PlacedParas::look_of(const PlacedLook& l) {
    if (last_ < looks.size() && looks[last_] == l) return last_;
    auto it = std::find(looks.begin(), looks.end(), l);
    if (it == looks.end()) it = looks.insert(it, l);
    last_ = std::uint32_t(it - looks.begin());
    return last_;
}

}  // namespace quirewell::layout
