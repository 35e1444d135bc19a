/*
 * Fits the pages of read mode to the canvas area, turns them along a horizontal row, and keeps the
 * reader's place when the text is laid out anew. Pages lie one `stride` apart, so the horizontal
 * scroll offset divided by the stride gives the page. `before_layout` settles the page size and
 * may ask for the place to be restored; `after_layout` then scrolls to the anchor in the new
 * layout. `record_place` must follow it, since recording first would replace the anchor with
 * whatever the old offset shows in the new layout.
 */
#include "interface/canvas/read_mode.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/services.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "interface/canvas/canvas.hpp"
#include "interface/canvas/context.hpp"
#include "interface/canvas/state.hpp"
#include "interface/host.hpp"
#include "layout/page/records.hpp"
#include "layout/para/types.hpp"

namespace quirewell::interface::canvas::read {

namespace detail {
// The read page size in points for a canvas area of `vw` × `vh` px at `scale` px per point: as
// wide as the optional column width (144–612 pt), else a fifth to a whole of the width in columns
// of about 295 px; as tall as the area less 36 px, at least 192 px.
std::pair<float, float> page_size(float vw, float vh, float scale, std::optional<float> column_width);
}  // namespace detail
using detail::page_size;

std::pair<float, float> detail::page_size(float vw, float vh, float scale, std::optional<float> column_width) {
    const float w = std::isfinite(vw) ? std::max(vw, 0.0f) : 0.0f;
    const float h = std::isfinite(vh) ? std::max(std::max(vh, 0.0f) - 36, 192.0f) : 192.0f;
    float px;
    if (column_width && std::isfinite(*column_width)) {
        // The width is limited in points before scaling, then capped in pixels by the area; the
        // cap itself never falls below 144 px.
        px = std::min(std::clamp(*column_width, 144.0f, 612.0f) * scale, std::max(w - 36, 144.0f));
    } else {
        // For 1000 px, 1000 / 295 rounds to 3 columns; four gaps of 18 px leave 928 px, about 309
        // px a column.
        const float k = std::clamp(std::round(w / 295), 1.0f, 5.0f);
        px = std::max((w - 18 * (k + 1)) / k, 192.0f);
    }
    return {px / scale, h / scale};
}

// Positive results turn forward, negative ones back. `accumulator` carries pixel movement from
// call to call: three events of -20 reach -60, which turns one page forward and drops the rest.
int wheel_turns(const InputQueue& events, float& accumulator) {
    int n = 0;
    for (const InputEvent& e : events) {
        if (e.kind != InputEvent::Kind::wheel) continue;
        // A NaN let through here would stay in the accumulator and stop pixel scrolling from
        // turning pages.
        if (e.mods.command || e.mods.ctrl || !std::isfinite(e.dx) || !std::isfinite(e.dy)) continue;
        const float d = e.dx + e.dy;
        if (e.unit == WheelUnit::lines) {
            accumulator = 0;
            n -= static_cast<int>(std::clamp(std::round(d), -5.0f, 5.0f));
        } else if (e.unit == WheelUnit::pages) {
            accumulator = 0;
            n += d < 0 ? 1 : -1;  // a page event without a direction turns one page back
        } else {
            accumulator = std::clamp(accumulator + d, -300.0f, 300.0f);
            if (std::fabs(accumulator) >= 55) {
                n -= accumulator > 0 ? 1 : -1;
                accumulator = 0;
            }
        }
    }
    return std::clamp(n, -5, 5);
}

// The nearest page, counted from 0, with no upper limit: callers clamp it to their page count.
// With a stride of 400, offset 590 gives page 1 and 610 gives page 2.
std::size_t page_at(float offset, float stride) {
    if (!std::isnormal(stride) || stride <= 0 || !std::isfinite(offset)) return 0;
    return static_cast<std::size_t>(std::max(0.0f, std::round(offset / stride)));
}

std::size_t shown_page(const CanvasState& c, std::size_t pages) {
    const float stride = c.read_stride;
    if (!std::isnormal(stride) || stride <= 0) return 1;
    return std::min(page_at(c.scroll_offset.x, stride) + 1, std::max<std::size_t>(pages, 1));
}

void turn(CanvasState& c, float direction) {
    const float stride = c.read_stride;
    if (!std::isnormal(stride) || stride <= 0) return;
    // Counting from a turn still under way lets quick turns add up: with target 4 pending, another
    // forward turn aims at 5.
    const std::size_t from = c.read_turn_target ? *c.read_turn_target : page_at(c.scroll_offset.x, stride);
    const std::size_t last = c.page_columns > 0 ? c.page_columns - 1 : 0;  // in read mode every page is in the row
    c.read_turn_target = std::min(direction < 0 ? (from ? from - 1 : 0) : from + 1, last);
}

void before_layout(canvas::CanvasContext& ctx, const ScreenRect& area, double now) {
    CanvasState& c = ctx.canvas;
    engine::Session& s = ctx.session;
    if (!s.view.readMode) {
        c.read_view_size.reset();
        c.read_relayout_pending = false;
        c.read_anchor.reset();
        c.read_turn_target.reset();
        c.read_restore = false;
        return;
    }
    const bool first = !c.read_view_size;
    // Compared with the last size recorded, so shifts under about 0.7 px do not restart the wait.
    if (first || std::pow(c.read_view_size->first - area.w, 2) + std::pow(c.read_view_size->second - area.h, 2) > 0.5) {
        c.read_view_size = std::make_pair(area.w, area.h);
        c.read_resized_at = now;
    }
    const float scale =
        std::clamp(std::isfinite(s.view.readTextSize) ? s.view.readTextSize : 1.0f, 0.75f, 1.5f) * kPointScale;
    const auto size = page_size(area.w, area.h, scale, s.view.readColumnWidth);
    const bool differs = std::fabs(size.first - s.view.readColumnSize.first) > 0.5f ||
                         std::fabs(size.second - s.view.readColumnSize.second) > 0.5f;
    const bool pending = c.read_relayout_pending;
    c.read_relayout_pending = false;
    // Leaving read mode clears the anchor, so on entry the view follows the caret instead.
    if (differs && first) {
        s.view.readColumnSize = size;
        c.keep_caret_visible = true;
    } else if (differs && (pending || now - c.read_resized_at >= 0.16)) {
        s.view.readColumnSize = size;
        c.keep_caret_visible = false;
        c.read_restore = c.read_anchor.has_value();
    } else if (differs) {
        if (ctx.host) ctx.host->request_repaint(170);  // the relayout waits until resizing pauses
    } else if (pending && !first) {
        c.read_restore = c.read_anchor.has_value();
    }
}

void after_layout(canvas::CanvasContext& ctx, const layout::DocLayout& laid, float stride) {
    CanvasState& c = ctx.canvas;
    if (!c.read_restore) return;
    // Cleared before the checks: a restore that finds no place is not tried again.
    c.read_restore = false;
    const auto& service = ctx.session.services.layout;
    if (!c.read_anchor || !service.caret_on) return;
    // A hint beyond every page prefers none of them.
    if (auto caret = service.caret_on(laid, *c.read_anchor, SIZE_MAX)) {
        // A pending target counts pages of the former layout.
        c.read_turn_target.reset();
        c.scroll_target = canvas::Offset{static_cast<float>(caret->page) * stride, 0};
    }
}

void record_place(canvas::CanvasContext& ctx, const layout::DocLayout& laid, float stride) {
    CanvasState& c = ctx.canvas;
    if (!std::isnormal(stride) || stride <= 0 || laid.pages.empty()) return;
    // The offset may lie beyond the end of a layout that became shorter.
    const std::size_t p = std::min(page_at(c.scroll_offset.x, stride), laid.pages.size() - 1);
    for (const layout::Placed& item : laid.pages[p].items)
        if (auto lines = item.get<layout::placed::Lines>();
            lines && lines->story.is_body() && lines->l0 < lines->para->lines.size()) {
            c.read_anchor = doc::Pos{doc::StoryRef::Body(), lines->path, lines->para->lines[lines->l0].start};
            return;
        }
    // Without body lines on the page, its first block stands in as the place.
    c.read_anchor = doc::Pos::body(static_cast<std::uint32_t>(laid.pages[p].first_block), 0);
}

}  // namespace quirewell::interface::canvas::read
