/*
 * Finds which object is selected or under the pointer, picks the matching cursor, handles the keys
 * for a selected object and paints its frame. The selection in the session is the source of truth:
 * selected() reads an object out of it, active() adds its place in the layout, and grab_at(), the
 * cursor and the painting build on those two. Hits are kept in page points and turned into screen
 * pixels with the scale of their page. Cropping is asked first by the cursor, key and paint
 * functions, and a drag in progress comes before the resting state. Changes go through commands
 * run on the context, not by writing to the document here.
 */
#include "interface/canvas/objects.hpp"
#include "interface/canvas/objects_internal.hpp"

#include <SDL_scancode.h>

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "doc/drawing/shape_look.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/session.hpp"
#include "interface/canvas/canvas.hpp"
#include "interface/canvas/canvas_internal.hpp"
#include "interface/canvas/context.hpp"
#include "interface/canvas/crop.hpp"
#include "interface/canvas/frame_internal.hpp"
#include "interface/canvas/object_grabs.hpp"
#include "interface/canvas/state.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/input.hpp"
#include "layout/page/records.hpp"

namespace quirewell::interface::objects {

using engine::Json;
namespace para = doc::para;

namespace {

// Screen pixels. The knob and connector ends are compared on screen, whereas kReachPx is first
// divided by the scale, because objects are tested in page points.
constexpr float kReachPx = 5.0f;
constexpr float kKnobReach = 8.0f;
constexpr float kEndReach = 7.0f;

// The body is no part and an unknown id gives nothing either, so comparing the result with a kind
// is false in both cases.
std::optional<doc::PartKind> part_kind(const doc::Document& d, doc::StoryRef story) {
    if (story.is_body()) return std::nullopt;
    auto it = d.parts.find(story.id);
    if (it == d.parts.end()) return std::nullopt;
    return it->second.kind;
}

// Pictures, groups and shapes that are not text boxes.
bool behind_kind(const para::InlineObject& o) {
    return o.is<para::obj::Image>() || o.is<para::obj::Group>() || (o.is<para::obj::Shape>() && !is_text_box(o));
}

float page_scale_of(const std::vector<ScreenRect>& pages, const layout::DocLayout& laid, std::size_t page,
                    float fallback) {
    return page < pages.size() ? canvas::page_scale(pages[page], laid, page, fallback) : fallback;
}

// The rectangle stays upright; callers pass angle_of() along with it. A hit at x = 50 with scale 2
// on a page drawn at x = 30 lands at 130.
std::optional<ScreenRect> screen_rect(const ObjectHit& h, const layout::DocLayout& laid,
                                      const std::vector<ScreenRect>& pages, float scale) {
    if (h.page >= pages.size()) return std::nullopt;
    const float s = page_scale_of(pages, laid, h.page, scale);
    const ScreenRect& p = pages[h.page];
    return ScreenRect{p.x + h.rect.x * s, p.y + h.rect.y * s, h.rect.w * s, h.rect.h * s};
}

float angle_of(const ObjectHit& h) { return frame::normalized(h.spin.deg); }

// Pages hold their own header and footer items, so a position in the document may not settle which
// placed object is meant; the hit lookups get this page as well.
std::size_t caret_page(const canvas::CanvasContext& ctx) { return ctx.session.caret_page; }

}  // namespace

// True for the body, headers and footers. Other stories, text boxes among them, and unknown ids
// give false.
bool object_story(const doc::Document& d, doc::StoryRef story) {
    if (story.is_body()) return true;
    const auto kind = part_kind(d, story);
    return kind == doc::PartKind::header || kind == doc::PartKind::footer;
}

const para::InlineObject* object_at(const doc::Document& d, const doc::Pos& pos) {
    const para::Paragraph* p = d.para(pos.story, pos.path);
    return p ? p->object_at(static_cast<std::size_t>(pos.off)) : nullptr;
}

// What makes a shape a text box is having a story of its own, not its kind.
bool is_text_box(const para::InlineObject& o) {
    const auto* sh = o.as<para::obj::Shape>();
    return sh && sh->story.has_value();
}

bool is_connector(const para::InlineObject& o) {
    const auto* sh = o.as<para::obj::Shape>();
    return sh && (sh->kind == para::ShapeKind::straightConnector || sh->kind == para::ShapeKind::elbowConnector ||
                  sh->kind == para::ShapeKind::curvedConnector);
}

namespace {

bool drawing(const para::InlineObject& o) {
    return o.is<para::obj::Image>() || o.is<para::obj::Graphic>() || o.is<para::obj::Shape>() ||
           o.is<para::obj::Group>();
}

}  // namespace

// The range must cover exactly one object's three units in one paragraph. Offsets 12 to 15 give 12
// in either direction, as the ends are ordered first; 12 to 16 gives nothing. An object inside a
// text box's story is not reported.
std::optional<doc::Pos> selected(const canvas::CanvasContext& ctx) {
    const engine::Session& s = ctx.session;
    const auto [a, b] = s.selection.ordered();
    if (a.story != b.story || a.path != b.path || b.off != a.off + 3) return std::nullopt;
    const para::InlineObject* o = object_at(s.doc, a);
    if (!o || !drawing(*o) || !object_story(s.doc, a.story)) return std::nullopt;
    return a;
}

// A selected object comes before the caret's text box. If it is selected but not found in the
// layout, the result is empty and the caret is not tried.
std::optional<Active> active(const canvas::CanvasContext& ctx, const layout::DocLayout& laid) {
    const engine::Session& s = ctx.session;
    if (auto sel = selected(ctx)) {
        if (auto h = layout::hit::object(laid, *sel, caret_page(ctx))) return Active{*h, false};
        return std::nullopt;
    }
    const doc::StoryRef story = s.selection.focus.story;
    if (part_kind(s.doc, story) == doc::PartKind::textBox)
        if (auto h = layout::hit::text_box(laid, story.id, caret_page(ctx))) return Active{*h, true};
    return std::nullopt;
}

// With the caret in a text box this is the story that holds the box, so its neighbours can be
// grabbed; otherwise it is the caret's own story.
doc::StoryRef context_story(const canvas::CanvasContext& ctx, const layout::DocLayout& laid) {
    if (auto host = canvas::text_box_host(ctx, laid)) return *host;
    return ctx.session.selection.focus.story;
}

bool movable(const canvas::CanvasContext& ctx, const ObjectHit& hit) {
    return hit.path.size() <= 3 && object_story(ctx.session.doc, hit.story);
}

bool fixed(const canvas::CanvasContext& ctx, const ObjectHit& hit) {
    const para::InlineObject* o = object_at(ctx.session.doc, hit.pos());
    return o && o->is<para::obj::Graphic>();
}

bool behind_draggable(const canvas::CanvasContext& ctx, const ObjectHit& hit) {
    const para::InlineObject* o = object_at(ctx.session.doc, hit.pos());
    return o && behind_kind(*o);
}

// The order settles overlaps: the active object's knob, its handles, a selected object behind the
// text, then the ordinary hit test. Knob and handles lie at the edge of the object or outside it,
// so a body test made first could hide them.
std::optional<Grab> grab_at(const canvas::CanvasContext& ctx, const layout::DocLayout& laid,
                            const std::vector<ScreenRect>& pages, float scale, float px, float py) {
    const engine::Session& s = ctx.session;
    const doc::StoryRef story = context_story(ctx, laid);
    if (auto act = active(ctx, laid); act && act->hit.story == story && !fixed(ctx, act->hit))
        if (auto r = screen_rect(act->hit, laid, pages, scale)) {
            const float a = angle_of(act->hit);
            const frame::Point k = frame::knob_point(*r, a);
            if (std::hypot(k.x - px, k.y - py) <= kKnobReach) return Grab{act->hit, GrabKind::turn, {}};
            if (auto h = frame::handle_at(*r, a, px, py)) return Grab{act->hit, GrabKind::resize, *h};
        }
    const auto page = canvas::nearest_page(pages, px, py);
    if (!page || *page >= laid.pages.size()) return std::nullopt;
    const float ps = page_scale_of(pages, laid, *page, scale);
    const float x = (px - pages[*page].x) / ps, y = (py - pages[*page].y) / ps;
    const float reach = kReachPx / std::max(scale, 0.01f);
    // A selected object behind the text stays grabbable over its whole area.
    if (auto sel = selected(ctx)) {
        const para::InlineObject* o = object_at(s.doc, *sel);
        if (o && behind_kind(*o) && sel->path.size() == 1)
            if (auto h = layout::hit::object(laid, *sel, caret_page(ctx));
                h && h->page == *page && h->wrap == para::Wrap::behindText) {
                // Undoing the turn lets the upright rectangle, widened by the reach, serve for
                // rotated objects too.
                const auto p = h->unspin({x, y});
                if (p.x >= h->rect.x - reach && p.x <= h->rect.x + h->rect.w + reach && p.y >= h->rect.y - reach &&
                    p.y <= h->rect.y + h->rect.h + reach)
                    return Grab{*h, GrabKind::move, {}};
            }
    }
    if (auto h = layout::hit::object_at_in(laid, *page, story, x, y, reach)) return Grab{*h, GrabKind::move, {}};
    return std::nullopt;
}

// True means that an object was hit, even if the selection did not have to change. In a header or
// footer it declines before any hit test.
bool select_at(canvas::CanvasContext& ctx, const layout::DocLayout& laid, const std::vector<ScreenRect>& pages,
               float scale, float px, float py) {
    const engine::Session& s = ctx.session;
    const doc::StoryRef story = context_story(ctx, laid);
    const auto kind = part_kind(s.doc, story);
    if (kind == doc::PartKind::header || kind == doc::PartKind::footer) return false;
    const auto g = grab_at(ctx, laid, pages, scale, px, py);
    if (!g) return false;
    const doc::Pos at = g->hit.pos();
    // One of several objects picked together keeps them all picked.
    const std::vector<doc::Pos> picked = engine::cmd::objects::picked_objects(s);
    if (std::find(picked.begin(), picked.end(), at) != picked.end()) return true;
    (void)ctx.run("select.range", Json{{"anchor", engine::cmd::pos_json(at)},
                                       {"focus", engine::cmd::pos_json(doc::Pos{at.story, at.path, at.off + 3})}});
    return true;
}

std::optional<ConnectorEnds> connector_ends(const canvas::CanvasContext& ctx, const layout::DocLayout& laid) {
    const auto sel = selected(ctx);
    if (!sel) return std::nullopt;
    const para::InlineObject* o = object_at(ctx.session.doc, *sel);
    if (!o || !is_connector(*o)) return std::nullopt;
    const auto h = layout::hit::object(laid, *sel, caret_page(ctx));
    if (!h) return std::nullopt;
    const auto& r = h->rect;
    // Unflipped, a connector runs from top left to bottom right, and each flip swaps one axis. A
    // rectangle at (10, 20) of 100 by 40 with flip_h starts at (110, 20) and ends at (10, 60).
    const frame::Point start{h->spin.flip_h ? r.x + r.w : r.x, h->spin.flip_v ? r.y + r.h : r.y};
    const frame::Point end{h->spin.flip_h ? r.x : r.x + r.w, h->spin.flip_v ? r.y : r.y + r.h};
    return ConnectorEnds{*h, start, end};
}

std::optional<std::pair<bool, ConnectorEnds>> connector_end_at(const canvas::CanvasContext& ctx,
                                                               const layout::DocLayout& laid,
                                                               const std::vector<ScreenRect>& pages, float scale,
                                                               float px, float py) {
    const auto ends = connector_ends(ctx, laid);
    if (!ends || ends->hit.page >= pages.size()) return std::nullopt;
    const ScreenRect& p = pages[ends->hit.page];
    const float s = page_scale_of(pages, laid, ends->hit.page, scale);
    auto near = [&](frame::Point q) { return std::hypot(p.x + q.x * s - px, p.y + q.y * s - py) <= kEndReach; };
    // On a connector so short that both ends are within reach, the end wins over the start.
    if (near(ends->end)) return std::make_pair(true, *ends);
    if (near(ends->start)) return std::make_pair(false, *ends);
    return std::nullopt;
}

// A handle with dx = 0 sits on the top or bottom edge, one with dy = 0 on a side. Corners with
// equal signs, such as (1, 1), lie on the diagonal from top left to bottom right.
Cursor handle_cursor(frame::Handle h) {
    if (h.dx == 0) return Cursor::resize_ns;
    if (h.dy == 0) return Cursor::resize_ew;
    return h.dx == h.dy ? Cursor::resize_nwse : Cursor::resize_nesw;
}

std::optional<Cursor> cursor(const canvas::CanvasContext& ctx, const layout::DocLayout& laid,
                             const std::vector<ScreenRect>& pages, float scale, float px, float py) {
    if (auto own = crop::cursor(ctx, laid, pages, scale, px, py)) return own;
    // While a drag runs, its mode alone sets the cursor, so it does not flicker when the pointer
    // passes over other objects. The copy cursor waits until the object has moved.
    if (const auto& d = ctx.canvas.object_drag) {
        if (d->end) return Cursor::crosshair;
        if (d->copy && d->drag.moved) return Cursor::copy;
        switch (d->drag.mode) {
        case frame::Mode::move:
            return Cursor::move;
        case frame::Mode::turn:
            return Cursor::crosshair;
        case frame::Mode::resize:
            return handle_cursor(d->drag.handle);
        }
    }
    if (connector_end_at(ctx, laid, pages, scale, px, py)) return Cursor::crosshair;
    const auto g = grab_at(ctx, laid, pages, scale, px, py);
    if (!g) return std::nullopt;
    if (fixed(ctx, g->hit)) return Cursor::arrow;
    switch (g->kind) {
    case GrabKind::move:
        return Cursor::move;
    case GrabKind::turn:
        return Cursor::crosshair;
    case GrabKind::resize:
        return handle_cursor(g->handle);
    }
    return std::nullopt;
}

// True means that the key was used. Without a selected object the arrows and Return are left to
// others, and a nudge whose command fails also counts as unused.
bool key(canvas::CanvasContext& ctx, int scancode, const Mods& mods) {
    if (crop::key(ctx, scancode)) return true;
    if (!selected(ctx)) return false;
    // Six units a press, or one with Alt, Ctrl or the command key held for fine steps.
    const float step = mods.alt || mods.ctrl || mods.command ? 1.0f : 6.0f;
    float dx = 0, dy = 0;
    switch (scancode) {
    case SDL_SCANCODE_LEFT:
        dx = -step;
        break;
    case SDL_SCANCODE_RIGHT:
        dx = step;
        break;
    case SDL_SCANCODE_UP:
        dy = -step;
        break;
    case SDL_SCANCODE_DOWN:
        dy = step;
        break;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return enter_text_box(ctx);
    default:
        return false;
    }
    return ctx.run("arrange.nudge", Json{{"dx", dx}, {"dy", dy}}).has_value();
}

bool enter_text_box(canvas::CanvasContext& ctx) {
    const engine::Session& s = ctx.session;
    const auto sel = selected(ctx);
    if (!sel) return false;
    const para::InlineObject* o = object_at(s.doc, *sel);
    const auto* sh = o ? o->as<para::obj::Shape>() : nullptr;
    if (!sh || !sh->story) return false;
    const doc::StoryRef box = doc::StoryRef::Part(*sh->story);
    if (part_kind(s.doc, box) != doc::PartKind::textBox) return false;
    uint32_t first = *sh->story;
    // In a chain of linked boxes the caret goes to the end of the first box's story, whichever box
    // is selected; a box without a chain uses its own.
    if (auto chain = s.doc.text_box_chain(*sh->story); chain && !chain->empty()) first = chain->front();
    const doc::Pos end = s.doc.end_of(doc::StoryRef::Part(first));
    return ctx.run("caret.set", Json{{"pos", engine::cmd::pos_json(end)}}).has_value();
}

// The cases exclude one another from the top down: cropping, a dragged connector end, a selected
// connector, a moving object, and last the frames at rest. Moving one changes what hides what.
void paint(canvas::CanvasContext& ctx, ImDrawList* dl, const theme::Tokens& t, const layout::DocLayout& laid,
           const std::vector<ScreenRect>& pages, float scale) {
    if (crop::paint(ctx, dl, t, laid, pages, scale)) return;
    // A connector end being dragged paints itself (nothing before it moves).
    if (ctx.canvas.object_drag && ctx.canvas.object_drag->end) {
        paint_drag(ctx, dl, t, laid, pages, scale);
        return;
    }
    // A selected connector shows its two ends and no frame, also while it is dragged as a whole.
    if (auto ends = connector_ends(ctx, laid)) {
        if (ends->hit.page >= pages.size()) return;
        const ScreenRect& p = pages[ends->hit.page];
        const float s = page_scale_of(pages, laid, ends->hit.page, scale);
        const para::InlineObject* o = object_at(ctx.session.doc, ends->hit.pos());
        const auto* sh = o ? o->as<para::obj::Shape>() : nullptr;
        const uint32_t accent = t.accent.packed();
        // An end attached to a shape is filled with the accent colour and a loose one is white, as
        // for a snapped end in paint_drag().
        for (const auto& [pt, glued] : {std::make_pair(ends->start, sh && sh->extra.start.has_value()),
                                        std::make_pair(ends->end, sh && sh->extra.end.has_value())}) {
            const ImVec2 c(p.x + pt.x * s, p.y + pt.y * s);
            dl->AddCircleFilled(c, 4.5f, glued ? accent : IM_COL32(255, 255, 255, 255));
            dl->AddCircle(c, 4.5f, accent, 0, 1.2f);
        }
        return;
    }
    if (paint_drag(ctx, dl, t, laid, pages, scale)) return;
    // The objects picked together, each with a plain frame; the active one gets its own below.
    for (const doc::Pos& at : engine::cmd::objects::picked_objects(ctx.session))
        if (auto h = layout::hit::object(laid, at, caret_page(ctx)))
            if (auto r = screen_rect(*h, laid, pages, scale))
                frame::paint(dl, t, *r, false, false, false, angle_of(*h));
    const auto act = active(ctx, laid);
    if (!act) return;
    const auto r = screen_rect(act->hit, laid, pages, scale);
    if (!r) return;
    // Handles are left out where they would have no use: on fixed objects and on those outside the
    // body, headers and footers.
    const bool handles = object_story(ctx.session.doc, act->hit.story) && !fixed(ctx, act->hit);
    frame::paint(dl, t, *r, act->caret_box, handles, handles, angle_of(act->hit));
}

}  // namespace quirewell::interface::objects
