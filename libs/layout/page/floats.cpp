// Floating objects: positions against their frames, wrap areas and exclusions, objects left
// out, legacy frames, floating tables in the flow, and the paragraph laid out around them.
#include "layout/page/floats.hpp"

#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "layout/contour/contour.hpp"

namespace quirewell::layout {
namespace {

using doc::para::Anchor;
using doc::para::FloatAlign;
using doc::para::Wrap;

using base::finite_or_zero;
// Held to their ranges, an infinite value too; a NaN one counts as 0.
float offset(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, -31680.0f, 31680.0f); }
// Negative distances become 0, so a distance can only grow the area around an object, never shrink
// it: -5 gives 0.
float dist(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1584.0f); }

// The margins as they stand on one page, and how far mirroring moves the text sideways there.
struct Sides {
    float left, right, shift;
};

// Positions on a mirrored even page keep the coordinates of an odd one, and `shift` leads between
// the two. With a left margin of 72, a gutter of 18 and a right margin of 54, an even page gives
// {54, 90, -36}: the text still starts at 54 + 36 = 90, while the paper's left edge lies at 36.
// Margins whose difference is not finite are left unswapped.
Sides sides(const SectionProps& s, std::uint32_t number, bool mirror) {
    float G = s.marginLeft + s.gutter, E = s.marginRight;
    if (mirror && number % 2 == 0 && std::isfinite(E - G)) return {E, G, E - G};
    return {G, E, 0};
}

// Places an extent `w` within a frame that starts at `f` and is `fw` long; the offset counts only
// when there is no alignment. For f = 90, fw = 450 and w = 150, center gives 240 and end gives
// 390. Inside is the start on odd pages and the end on even ones; with no page known, it is
// treated as on an odd page.
float aligned(std::optional<FloatAlign> a, float f, float fw, float w, float off, bool odd, bool have_page) {
    if (!a) return f + offset(off);
    FloatAlign k = *a;
    if (k == FloatAlign::inside)
        k = !have_page || odd ? FloatAlign::start : FloatAlign::end;
    else if (k == FloatAlign::outside)
        k = !have_page || odd ? FloatAlign::end : FloatAlign::start;
    switch (k) {
    case FloatAlign::center:
        return f + (fw - w) / 2;
    case FloatAlign::end:
        return f + fw - w;
    default:
        return f;
    }
}

}  // namespace

std::pair<float, float> object_size(const doc::para::InlineObject& o) {
    if (const auto* im = o.as<doc::para::obj::Image>()) return {im->w, im->h};
    if (const auto* g = o.as<doc::para::obj::Graphic>()) return {g->w, g->h};
    if (const auto* s = o.as<doc::para::obj::Shape>()) return {s->w, s->h};
    if (const auto* g = o.as<doc::para::obj::Group>()) return {g->w, g->h};
    return {0, 0};
}

// The result is in the coordinates of the box being laid out, hence the subtraction of `dx` and
// `dy` from each page position. Without a page every anchor falls back to the column and the
// paragraph, whatever the float asks for.
Rect float_rect(const std::optional<PageFrame>& frame, const doc::para::Float& fl, float col_x, float col_w,
                float para_y, float w, float h) {
    // The size is bounded before it is used, since alignment subtracts it: a NaN or zero size
    // becomes 1 point.
    w = std::isnan(w) ? 1.0f : std::clamp(w, 1.0f, 4000.0f);
    h = std::isnan(h) ? 1.0f : std::clamp(h, 1.0f, 4000.0f);
    float xf = col_x, wf = col_w, yf = para_y, hf = 0;
    bool odd = true;
    if (frame && frame->page) {
        const SectionProps& s = *frame->page;
        odd = frame->number % 2 == 1;
        Sides sd = sides(s, frame->number, frame->mirror);
        auto left_margin = [&] { return std::pair{-sd.shift - frame->dx, sd.left}; };
        // The right margin strip starts where the text area ends, moved by the same shift as the
        // paper's left edge.
        auto right_margin = [&] { return std::pair{s.pageW - sd.right - sd.shift - frame->dx, sd.right}; };
        std::pair<float, float> hx{col_x, col_w};
        switch (fl.hRel) {
        case Anchor::margin:
            // Left margin minus shift comes to the same x on odd and even pages, so
            // margin-anchored objects stay with the text.
            hx = {sd.left - sd.shift - frame->dx, text_width(s)};
            break;
        case Anchor::page:
            hx = {-sd.shift - frame->dx, s.pageW};
            break;
        case Anchor::leftMargin:
            hx = left_margin();
            break;
        case Anchor::rightMargin:
            hx = right_margin();
            break;
        case Anchor::insideMargin:
            hx = odd ? left_margin() : right_margin();
            break;
        case Anchor::outsideMargin:
            hx = odd ? right_margin() : left_margin();
            break;
        default:
            break;
        }
        xf = hx.first;
        wf = hx.second;
        switch (fl.vRel) {
        case Anchor::margin:
            yf = s.marginTop - frame->dy, hf = s.pageH - s.marginTop - s.marginBottom;
            break;
        case Anchor::page:
            yf = -frame->dy, hf = s.pageH;
            break;
        case Anchor::topMargin:
        // Vertically, the inside margin is the top one and the outside margin the bottom one, on
        // odd and even pages alike.
        case Anchor::insideMargin:
            yf = -frame->dy, hf = s.marginTop;
            break;
        case Anchor::bottomMargin:
        case Anchor::outsideMargin:
            yf = s.pageH - s.marginBottom - frame->dy, hf = s.marginBottom;
            break;
        default:
            break;
        }
    }
    bool have_page = frame && frame->page;
    float x = aligned(fl.hAlign, xf, wf, w, fl.x, odd, have_page);
    std::optional<FloatAlign> va = fl.vAlign;
    // Inside and outside mean top and bottom here and do not depend on the page's parity.
    if (va == FloatAlign::inside) va = FloatAlign::start;
    if (va == FloatAlign::outside) va = FloatAlign::end;
    // Against the paragraph the frame has no height, so center puts the object's middle at
    // `para_y` and end puts its bottom there: an object 40 high starts 20 or 40 above it.
    float y = aligned(va, yf, hf, h, fl.y, true, true);
    return {finite_or_zero(x), finite_or_zero(y), finite_or_zero(w), finite_or_zero(h)};
}

std::optional<WrapArea> wrap_area(const Rect& rect, const doc::para::Float& fl,
                                  const std::optional<std::vector<contour::Pt>>& polygon) {
    if (fl.wrap == Wrap::inline_ || fl.wrap == Wrap::behindText || fl.wrap == Wrap::inFrontOfText) return std::nullopt;
    if ((fl.wrap == Wrap::tight || fl.wrap == Wrap::through) && polygon) {
        // A polygon too small to make a contour wraps as a square: with no area at all the
        // text would run straight through the object.
        if (auto area = contour::contour_area(rect, fl, *polygon))
            return WrapArea{area->first, std::make_shared<const contour::Contour>(std::move(area->second)), false,
                            fl.wrapText};
    }
    float d = dist(fl.dist), dt = dist(fl.distTop), db = dist(fl.distBottom);
    // The angle is brought into 0 to 360 degrees; one that is not finite counts as unturned.
    float deg = std::isfinite(fl.rot) ? std::fmod(fl.rot, 360.0f) : 0.0f;
    if (deg < 0) deg += 360;
    float t = deg * 0.017453292f;
    float w = std::fabs(finite_or_zero(rect.w)), h = std::fabs(finite_or_zero(rect.h));
    // The upright box around the turned rectangle, about the same centre. A 100 x 40 object at (0,
    // 0) turned by 90 degrees takes 40 x 100 from (30, -30); a side distance of 9 then makes it
    // start at x = 21 and be 58 wide.
    float W = w * std::fabs(std::cos(t)) + h * std::fabs(std::sin(t));
    float H = w * std::fabs(std::sin(t)) + h * std::fabs(std::cos(t));
    float cx = rect.x + rect.w / 2, cy = rect.y + rect.h / 2;
    Rect r{finite_or_zero(cx - W / 2 - d), finite_or_zero(cy - H / 2 - dt), std::max(finite_or_zero(W + 2 * d), 0.0f),
           std::max(finite_or_zero(H + dt + db), 0.0f)};
    // Without a contour the rectangle itself is what the text avoids; this also serves tight and
    // through wrapping when no usable polygon came.
    return WrapArea{r, nullptr, fl.wrap == Wrap::topAndBottom, fl.wrapText};
}

// Only the rectangle's edges are made relative to the paragraph; the contour is shared as it is.
// An area from y = 100 to 150 seen by a paragraph at 120 runs from -20 to 30: it began above the
// paragraph but still pushes its first lines aside.
std::vector<para::Exclusion> rel_exclusions(const std::vector<WrapArea>& areas, float x0, float y0) {
    std::vector<para::Exclusion> out;
    for (const auto& a : areas) {
        para::Exclusion e;
        e.top = a.rect.y - y0;
        e.bottom = a.rect.y + a.rect.h - y0;
        e.left = a.rect.x - x0;
        e.right = a.rect.x + a.rect.w - x0;
        e.top_bottom = a.top_bottom;
        e.contour = a.contour;
        e.side = a.side;
        // An area that ends exactly at the paragraph's top is dropped too, and so is one whose
        // bottom is NaN.
        if (e.bottom > 0) out.push_back(std::move(e));
    }
    return out;
}

// The flags follow the order of the object marks in the text, the k-th mark standing for the k-th
// object. The result may be shorter than the object list, or empty when nothing can be left out,
// so a caller must test the index and take a lacking flag as "not left out".
std::vector<bool> left_out_objects(const doc::Document& d, const doc::para::Paragraph& p,
                                   const doc::props::CharProps* cell_chars, bool show_hidden, bool hide_deleted) {
    std::vector<bool> out;
    if ((show_hidden && !hide_deleted) || p.objects.empty()) return out;
    auto style = p.props->style ? std::optional<std::string_view>(*p.props->style) : std::nullopt;
    // `run_end` is the text offset just past the current run; it moves forward along with the
    // marks, so the runs are walked once.
    std::size_t run = 0, run_end = p.runs.empty() ? 0 : p.runs[0].len;
    std::size_t last_run = SIZE_MAX;
    bool last_answer = false;
    // The marks are found as the text's search finds them: this runs for every page a paragraph
    // covers, and a paragraph of thousands of note marks covers hundreds.
    for (std::size_t off = p.text.find("\xEF\xBF\xBC"); off != std::string::npos && out.size() < p.objects.size();
         off = p.text.find("\xEF\xBF\xBC", off + 3)) {
        // A mark at a run's end offset belongs to the next run: with runs of 5 and 4 bytes, a mark
        // at 5 lies in the second. Empty runs are stepped over by the same test.
        while (run < p.runs.size() && off >= run_end) {
            ++run;
            if (run < p.runs.size()) run_end += p.runs[run].len;
        }
        // Styles are resolved once per run, and further marks in that run reuse the answer.
        if (run != last_run) {
            // A mark beyond the last run takes the properties of the paragraph mark.
            const auto& props = run < p.runs.size() ? p.runs[run].props : p.mark;
            auto rc = d.styles.resolve_char_in(style, cell_chars, props);
            last_answer = (rc.hidden && !show_hidden) || (rc.del.has_value() && hide_deleted);
            last_run = run;
        }
        out.push_back(last_answer);
    }
    return out;
}

// Lets frames share the placement and wrapping of floating objects. An unknown wrap word wraps as
// a square, and an unknown vertical anchor means the paragraph, so such a frame moves with the
// text. "none" becomes in front of the text, for which `wrap_area` gives no area.
doc::para::Float frame_float(const doc::props::TextFrame& f) {
    doc::para::Float fl;
    fl.wrap = f.wrap == "none"        ? Wrap::inFrontOfText
              : f.wrap == "tight"     ? Wrap::tight
              : f.wrap == "through"   ? Wrap::through
              : f.wrap == "notBeside" ? Wrap::topAndBottom
                                      : Wrap::square;
    fl.hRel = f.hAnchor == "page" ? Anchor::page : f.hAnchor == "margin" ? Anchor::margin : Anchor::column;
    fl.vRel = f.vAnchor == "page" ? Anchor::page : f.vAnchor == "margin" ? Anchor::margin : Anchor::paragraph;
    // One table serves both axes. A word it does not know gives no alignment, and the position
    // then comes from the frame's offset.
    auto al = [](const std::optional<std::string>& k) -> std::optional<FloatAlign> {
        if (!k) return std::nullopt;
        if (*k == "left" || *k == "top") return FloatAlign::start;
        if (*k == "center") return FloatAlign::center;
        if (*k == "right" || *k == "bottom") return FloatAlign::end;
        if (*k == "inside") return FloatAlign::inside;
        if (*k == "outside") return FloatAlign::outside;
        return std::nullopt;
    };
    fl.hAlign = al(f.xAlign);
    fl.vAlign = al(f.yAlign);
    fl.x = f.x;
    fl.y = f.y;
    fl.dist = f.hSpace;
    fl.distTop = fl.distBottom = f.vSpace;
    return fl;
}

// Lines are measured between the x of their first and last offsets, as an absolute value because
// the end may lie left of the start. Negative indents add nothing: lines of 120 and 180 with
// indents 10 and -5 give 190.
float frame_width(const doc::props::TextFrame& fr, const para::ParaLayout& pl) {
    float fw;
    if (fr.w) {
        fw = *fr.w;
    } else {
        fw = 0;
        for (std::size_t k = 0; k < pl.lines.size(); ++k) {
            auto a = pl.x_of(k, pl.lines[k].start), b = pl.x_of(k, pl.lines[k].stop);
            if (a && b) fw = std::max(fw, std::fabs(*b - *a));
        }
        fw += std::max(pl.rp->indentLeft, 0.0f) + std::max(pl.rp->indentRight, 0.0f);
    }
    // Clamping alone would let a NaN through, so a width that is not finite becomes 1.
    return std::isfinite(fw) ? std::clamp(fw, 1.0f, 1584.0f) : 1.0f;
}

float frame_height(const doc::props::TextFrame& fr, const para::ParaLayout& pl) { return frame_height(fr, pl.height); }

// A stated height of 30 with text 50 high gives 50, or 30 when the height is exact.
float frame_height(const doc::props::TextFrame& fr, float text_height) {
    float fh = !fr.h ? text_height : fr.hExact ? *fr.h : std::max(*fr.h, text_height);
    return std::isfinite(fh) ? std::max(fh, 1.0f) : 1.0f;
}

// The wrap index is checked because `anchor_floats` can cut the list back, after which the index
// would name no area.
bool joins_frame_run(const FrameRun* run, const doc::props::TextFrame& frame, std::size_t index,
                     const std::vector<WrapArea>& wraps) {
    return run && run->next == index && run->frame == frame && (!run->wrap || *run->wrap < wraps.size());
}

// `filled` is the height of the text alone and may be less than the rectangle's, which a stated
// height can enlarge. The wrap area is remembered by index, since a pointer would not survive
// growth of the vector.
FrameRun open_frame_run(const doc::props::TextFrame& frame, std::size_t index, const Rect& rect, float filled,
                        std::vector<WrapArea>& wraps) {
    FrameRun run;
    run.frame = frame;
    run.next = index + 1;
    run.rect = rect;
    run.filled = std::isfinite(filled) ? filled : 0.0f;
    if (auto area = wrap_area(rect, frame_float(frame), std::nullopt)) {
        run.wrap = wraps.size();
        wraps.push_back(std::move(*area));
    }
    return run;
}

float extend_frame_run(FrameRun& run, std::size_t index, float width, float height, std::vector<WrapArea>& wraps) {
    // Taken before `filled` grows: for a frame at y = 100 holding 20 points of text, the new
    // paragraph starts at 120.
    const float top = run.rect.y + run.filled;
    if (std::isfinite(height)) run.filled += height;
    run.next = index + 1;
    run.rect.w = std::max(run.rect.w, width);
    // Worked out again from the whole text, not added to the old height, so a minimum height
    // absorbs new paragraphs until the text outgrows it.
    run.rect.h = frame_height(run.frame, run.filled);
    // Replaced in place, so that the indices of the other areas stay valid.
    if (run.wrap && *run.wrap < wraps.size())
        if (auto area = wrap_area(run.rect, frame_float(run.frame), std::nullopt)) wraps[*run.wrap] = std::move(*area);
    return top;
}

// The x follows the coordinates of `sides`, in which the text starts at `G` on every page and the
// paper's left edge is at minus the shift.
float float_table_x(const PageBuilder& b, const doc::props::TableFloat& fl, bool mirror, float width,
                    float cell_shift) {
    const SectionProps& s = *b.sect;
    Sides sd = sides(s, b.number, mirror);
    float G = s.marginLeft + s.gutter;
    float xf, wf;
    if (fl.hRel == Anchor::margin) {
        xf = G;
        wf = text_width(s);
    } else if (fl.hRel == Anchor::page) {
        xf = -sd.shift;
        wf = s.pageW;
    } else if (b.column < b.columns.size()) {
        // Column positions count from the text's left edge, so the margin and gutter are added.
        xf = G + b.columns[b.column].first;
        wf = b.columns[b.column].second;
    } else {
        xf = G;
        wf = text_width(s);
    }
    // The cell shift applies only to a table placed by offset; an aligned one ignores it.
    if (!fl.hAlign) return finite_or_zero(xf + offset(fl.x) - cell_shift);
    return finite_or_zero(aligned(fl.hAlign, xf, wf, width, 0, b.number % 2 == 1, true));
}

float float_table_y(const std::optional<PageFrame>& frame, const doc::props::TableFloat& fl, float y, float height) {
    float yf = y, hf = 0;
    if (fl.vRel == Anchor::margin || fl.vRel == Anchor::page) {
        // With no page to measure against, both alignment and offset are dropped and the table
        // stands at the flow's height.
        if (!frame || !frame->page) return finite_or_zero(y);
        const SectionProps& s = *frame->page;
        if (fl.vRel == Anchor::margin) {
            yf = s.marginTop - frame->dy;
            // The floor of 18 keeps the frame's height positive when the top and bottom margins
            // together exceed the page.
            hf = std::max(s.pageH - s.marginTop - s.marginBottom, 18.0f);
        } else {
            yf = -frame->dy;
            hf = s.pageH;
        }
    }
    std::optional<FloatAlign> va = fl.vAlign;
    if (va == FloatAlign::inside) va = FloatAlign::start;
    if (va == FloatAlign::outside) va = FloatAlign::end;
    return finite_or_zero(aligned(va, yf, hf, height, fl.y, true, true));
}

// The four distances are stored in the order left, top, right, bottom.
Rect float_table_box(const Rect& r, const doc::props::TableFloat& fl) {
    float dl = dist(fl.dist[0]), dt = dist(fl.dist[1]), dr = dist(fl.dist[2]), db = dist(fl.dist[3]);
    return {finite_or_zero(r.x - dl), finite_or_zero(r.y - dt), std::max(finite_or_zero(r.w + dl + dr), 0.0f),
            std::max(finite_or_zero(r.h + dt + db), 0.0f)};
}

Rect clear_of_float_tables(Rect rect, const doc::props::TableFloat& fl, const std::vector<Rect>& others,
                           float cell_shift, float ref_left) {
    if (others.empty() || fl.overlap) return rect;
    float dl = dist(fl.dist[0]), dt = dist(fl.dist[1]);
    // The comparisons are strict, so boxes that only touch do not meet. Without that, a table
    // moved to just below another would count as meeting it again.
    auto meets = [](const Rect& a, const Rect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    // The x before any move; later rounds measure from it, so the left distance is applied once
    // and does not add up.
    const float entry_x = rect.x;
    const bool keeps_left_distance = cell_shift == 0 && !fl.hAlign && fl.x >= 0 &&
                                     (fl.hRel == doc::para::Anchor::column || fl.hRel == doc::para::Anchor::margin);
    for (int n = 0; n < 64; ++n) {
        // Taken anew each round, because a move down can bring the table against boxes it did not
        // meet before.
        Rect box = float_table_box(rect, fl);
        std::size_t first = others.size();
        for (std::size_t i = 0; i < others.size(); ++i)
            if (meets(others[i], box)) {
                first = i;
                break;
            }
        if (first == others.size()) break;
        // One move clears every box met at the present position, by going below the lowest bottom
        // among them.
        float bottom = others[first].y + others[first].h;
        for (std::size_t i = first + 1; i < others.size(); ++i)
            if (meets(others[i], box)) bottom = std::max(bottom, others[i].y + others[i].h);
        // The top distance is added because the box, not the table, must clear the others: with a
        // bottom at 150 and a distance of 10 the table goes to 160 and its box starts at 150.
        rect.y = bottom + dt;
        if (keeps_left_distance) rect.x = std::max(entry_x, ref_left + dl);
    }
    return rect;
}

// Can be called again for the same paragraph when it moves to another column or page. `keep` is
// the number of wrap areas that stood before the paragraph, so cutting the list back to it removes
// the areas of the earlier try; otherwise the text would also flow around the objects' old places.
Anchored anchor_floats(Ctx& ctx, PageBuilder& b, const doc::para::Paragraph& p, std::size_t keep,
                       const para::LabelIn* label, float y, float space_before) {
    Anchored out;
    if (b.wraps.size() > keep) b.wraps.resize(keep);
    // Set before the paragraph is laid out, so that its page fields see this page's number.
    ctx.fields.page = b.number;
    float col_x = b.column_x(), col_w = b.column_width();
    // A continuous flow places no floats here; the paragraph is still laid out around the areas
    // already in the list.
    if (!b.continuous) {
        auto left = left_out_objects(ctx.doc, p, nullptr, ctx.opt.hidden_text, ctx.deleted_hidden);
        PageFrame frame{b.sect, 0, 0, b.number, ctx.mirror};
        for (std::size_t k = 0; k < p.objects.size(); ++k) {
            const auto& o = p.objects[k];
            const auto* fl = o.float_();
            // Objects passed over get no rectangle and no wrap area, so they take no room from the
            // text.
            if (!fl || fl->wrap == Wrap::inline_ || fl->hidden || (k < left.size() && left[k])) continue;
            auto [w, h] = object_size(o);
            // Paragraph anchors measure from above the space before: with y = 200 and a space of
            // 12, the reference height is 188.
            Rect r = float_rect(frame, *fl, col_x, col_w, y - space_before, w, h);
            out.rects[k] = r;
            auto outline = contour::wrap_outline(o, ctx.doc.media, ctx.cache.outlines);
            std::optional<std::vector<contour::Pt>> polygon;
            if (outline && *outline) polygon = **outline;
            if (auto area = wrap_area(r, *fl, polygon)) b.wraps.push_back(std::move(*area));
        }
    }
    // Taken only after the loop, so that the text avoids all of its own objects, even those
    // anchored in its last lines, as well as the earlier ones on the page.
    out.exclusions = rel_exclusions(b.wraps, col_x, y);
    out.para = ctx.para_labelled(p, nullptr, out.exclusions, label, col_w);
    return out;
}

}  // namespace quirewell::layout
