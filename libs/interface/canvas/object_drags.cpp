// The object tool's pointer: presses that select objects, drags that move, copy, resize and turn
// them or move a connector's end, snapping to alignment guides, the dragged object's preview,
// and the click that links a text box to the next.
#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "base/numeric.hpp"
#include "doc/drawing/connector.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "interface/canvas/canvas.hpp"
#include "interface/canvas/canvas_internal.hpp"
#include "interface/canvas/context.hpp"
#include "interface/canvas/crop.hpp"
#include "interface/canvas/frame_internal.hpp"
#include "interface/canvas/guides.hpp"
#include "interface/canvas/object_grabs.hpp"
#include "interface/canvas/objects_internal.hpp"
#include "interface/canvas/state.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/host.hpp"
#include "interface/previews/preview_cache.hpp"
#include "interface/ui_state.hpp"
#include "layout/display/page.hpp"
#include "layout/page/records.hpp"
#include "render/render.hpp"

namespace quirewell::interface::objects {

using engine::Json;
namespace para = doc::para;

namespace {

// JSON has no NaN or infinity, so either one goes out as null.
Json number(float v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

// An object takes three units of text: one at offset 12 gives anchor 12 and focus 15. selected()
// recognises an object by exactly this span, so the two must change together.
Json range_over(const doc::Pos& at) {
    return Json{{"anchor", engine::cmd::pos_json(at)},
                {"focus", engine::cmd::pos_json(doc::Pos{at.story, at.path, at.off + 3})}};
}

// The drag owns its preview texture, so each path of pointer() that drops a drag for good has to
// pass through here. Clearing the handle makes a second call do nothing.
void end_drag(canvas::CanvasContext& ctx, ObjectDrag& d) {
    if (d.preview && ctx.host) ctx.host->destroy_texture(*d.preview);
    d.preview.reset();
}

// The rotated bounding box of a rectangle turned by degrees about its centre; a part that is no
// finite number counts as 0.
frame::Box rotated_bounds(const frame::Box& r, float degrees) {
    using base::finite_or_zero;
    // Both sides are projected on each axis and the result keeps the old centre. A 100 by 40 box
    // at (0, 0) turned by 90 degrees has c = 0 and s = 1: it becomes 40 by 100 at (30, -30), still
    // centred on (50, 20).
    const float a = frame::normalized(degrees) * 3.14159265f / 180.0f;
    const float c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    const float w = finite_or_zero(std::fabs(r.w)), h = finite_or_zero(std::fabs(r.h));
    const float bw = std::max(finite_or_zero(w * c + h * s), 0.0f), bh = std::max(finite_or_zero(w * s + h * c), 0.0f);
    return {finite_or_zero(r.x + (r.w - bw) / 2), finite_or_zero(r.y + (r.h - bh) / 2), bw, bh};
}

// start and rect begin equal and the drag then changes rect, so their difference is the distance
// dragged. The grab point is in screen coordinates, the rectangles in page points.
ObjectDrag start_drag(const canvas::CanvasContext& ctx, const Grab& g, frame::Point pointer, bool copy, bool behind) {
    ObjectDrag d;
    d.hit = g.hit;
    d.drag.start = d.drag.rect = frame::Box{g.hit.rect.x, g.hit.rect.y, g.hit.rect.w, g.hit.rect.h};
    d.drag.start_page = d.drag.page = g.hit.page;
    d.drag.grab = pointer;
    d.drag.angle = frame::normalized(g.hit.spin.deg);
    d.drag.mode = g.kind == GrabKind::move     ? frame::Mode::move
                  : g.kind == GrabKind::resize ? frame::Mode::resize
                                               : frame::Mode::turn;
    d.drag.handle = g.handle;
    const para::InlineObject* o = object_at(ctx.session.doc, g.hit.pos());
    d.min_side = o && is_text_box(*o) ? 18.0f : 4.0f;
    d.keep_aspect = o && o->is<para::obj::Image>();
    d.behind = behind;
    d.copy = copy;
    return d;
}

}  // namespace

std::optional<Grab> behind_drag_at(const canvas::CanvasContext& ctx, const layout::DocLayout& laid,
                                   const std::vector<ScreenRect>& pages, float scale, float px, float py) {
    const auto page = canvas::nearest_page(pages, px, py);
    if (!page || *page >= laid.pages.size()) return std::nullopt;
    const float ps = canvas::page_scale(pages[*page], laid, *page, scale);
    const float x = (px - pages[*page].x) / ps, y = (py - pages[*page].y) / ps;
    // The reach is 5 screen pixels as page points, 2.5 at scale 2. The floor of 0.01 keeps a zero
    // scale from dividing.
    const float t = 5.0f / std::max(scale, 0.01f);
    const doc::StoryRef story = context_story(ctx, laid);
    const auto hit = layout::hit::find_object(laid, *page, [&](const ObjectHit& h) {
        if (h.page != *page || h.story != story || h.wrap != para::Wrap::behindText || h.path.size() > 3) return false;
        if (!object_story(ctx.session.doc, h.story)) return false;
        if (!behind_draggable(ctx, h)) return false;
        using base::finite_or_zero;
        const float left = finite_or_zero(h.rect.x - t), top = finite_or_zero(h.rect.y - t);
        const float width = std::max(finite_or_zero(h.rect.w + 2 * t), 0.0f);
        const float height = std::max(finite_or_zero(h.rect.h + 2 * t), 0.0f);
        // The pointer is turned back into the object's own frame, so comparing it with the upright
        // rectangle also works for a rotated object.
        const auto p = h.unspin({x, y});
        return left <= p.x && p.x <= left + width && top <= p.y && p.y <= top + height;
    });
    if (!hit) return std::nullopt;
    return Grab{*hit, GrabKind::move, {}};
}

std::optional<doc::Pos> link_click(const layout::DocLayout& laid, std::size_t page, float x, float y) {
    const auto hit = layout::hit::find_object(laid, page, [&](const ObjectHit& h) {
        return h.text_box && h.page == page && h.rect.x <= x && x <= h.rect.x + h.rect.w && h.rect.y <= y &&
               y <= h.rect.y + h.rect.h;
    });
    if (!hit) return std::nullopt;
    return hit->pos();
}

namespace {

// The arguments do not say which object is meant, so it must be selected beforehand: pointer()
// runs select.range at the press, or at the first movement for an object behind the text.
void commit(canvas::CanvasContext& ctx, const ObjectDrag& d) {
    const frame::Drag& g = d.drag;
    const doc::Pos at = d.hit.pos();
    switch (g.mode) {
    case frame::Mode::move:
        (void)ctx.run(d.copy ? "arrange.copyTo" : "arrange.bounds",
                      Json{{"page", g.page}, {"x", number(g.rect.x)}, {"y", number(g.rect.y)}});
        break;
    case frame::Mode::resize: {
        Json args{{"width", number(g.rect.w)}, {"height", number(g.rect.h)}};
        // Dragging a left or top handle shifts the origin too, so a placed object also sends its
        // position. An inline object gets its place from the text and sends its size alone, as
        // does one nested deeper than one path step.
        if (d.hit.wrap != para::Wrap::inline_ && at.path.size() == 1 && object_story(ctx.session.doc, at.story)) {
            // A resize belongs to the page where it began, whereas a move sends the page the drag
            // has reached.
            args["page"] = g.start_page;
            args["x"] = number(g.rect.x);
            args["y"] = number(g.rect.y);
        }
        (void)ctx.run("arrange.bounds", args);
        break;
    }
    case frame::Mode::turn:
        (void)ctx.run("arrange.rotation", Json{{"degrees", number(g.angle)}});
        break;
    }
}

}  // namespace

std::vector<geom::Rect> snap_targets(const layout::Page& page, const ObjectHit& dragged) {
    const doc::Pos self = dragged.pos();
    std::vector<geom::Rect> out;
    for (const auto* list : {&page.items, &page.header_items, &page.footer_items})
        for (const auto& it : *list) {
            const auto* o = it.get<layout::placed::Object>();
            if (!o || o->wrap == para::Wrap::inline_) continue;
            // Left in, the object's own old place would hold it there for the first few pixels of
            // a drag.
            if (o->story == self.story && o->path == self.path && o->off == self.off) continue;
            if (dragged.text_box && o->story == doc::StoryRef::Part(*dragged.text_box)) continue;
            const frame::Box b = rotated_bounds({o->rect.x, o->rect.y, o->rect.w, o->rect.h}, o->spin.deg);
            out.push_back({b.x, b.y, b.w, b.h});
        }
    return out;
}

// Corrects the rectangle that Drag::update() has just set, so it has to run after it in each
// frame. The shift is found for the turned bounds but added to the upright rectangle: they share a
// centre and move together.
void snap_move(const layout::DocLayout& laid, ObjectDrag& d, float scale) {
    frame::Drag& g = d.drag;
    if (g.page >= laid.pages.size()) return;
    const layout::Page& pg = laid.pages[g.page];
    const geom::Rect margins{pg.body.x, pg.body.y, pg.body.w, pg.body.h};
    const auto cands = guides::candidates(margins, snap_targets(pg, d.hit), std::max(pg.w - pg.markup_w, 0.0f), pg.h);
    const frame::Box moving = rotated_bounds(g.rect, g.angle);
    // The tolerance is 6 screen pixels at each zoom: at scale 1.5 it is 4 page points.
    const auto s = guides::snap({moving.x, moving.y, moving.w, moving.h}, cands, 6.0f / std::max(scale, 0.01f));
    g.rect.x += s.dx;
    g.rect.y += s.dy;
    d.guides = s.touched;
}

// Renders the object once per drag, as a set preview returns at once. A failure on the way leaves
// preview empty, so pointer() tries again in the next frame.
void preview(ObjectDrag& d, canvas::CanvasContext& ctx, const layout::DocLayout& laid, float scale) {
    if (d.preview || !ctx.host) return;
    const engine::Session& s = ctx.session;
    const para::InlineObject* o = object_at(s.doc, d.hit.pos());
    if (!o || d.hit.page >= laid.pages.size()) return;
    const layout::Page& pg = laid.pages[d.hit.page];
    const layout::Rect own{0, 0, d.hit.rect.w, d.hit.rect.h};
    layout::display::DisplayOptions display;
    display.screen = true;
    const auto items = layout::display::object_display(s.doc, pg, *o, own, d.hit.text_box, display);
    render::RenderOptions options;
    options.display = display;
    options.dark = s.view.darkMode;
    // The image covers the turned bounds, because the upright rectangle would cut off the corners
    // of a rotated object.
    const frame::Box b = rotated_bounds({0, 0, d.hit.rect.w, d.hit.rect.h}, d.drag.angle);
    // A high density display needs more pixels than the window has units: scale 1.5 with a
    // framebuffer scale of 2 renders at 3 pixels per point.
    const float ppp = ImGui::GetIO().DisplayFramebufferScale.x > 0 ? ImGui::GetIO().DisplayFramebufferScale.x : 1.0f;
    const auto pixels = render::render_items(s.doc, items, options, b.x, b.y, b.w, b.h, scale * ppp);
    if (pixels.data.empty()) return;
    // The renderer gives premultiplied pixels; the window blends textures with straight alpha.
    std::vector<std::uint8_t> straight(pixels.data.begin(), pixels.data.end());
    previews::unpremultiply(straight);
    const uint64_t tex = ctx.host->create_texture(pixels.width, pixels.height, straight.data());
    if (!tex) return;
    ctx.host->name_texture(tex, "object-drag");
    d.preview = tex;
}

// Returns true when the object tool has taken the pointer and false when the text may have it. The
// order decides who wins: cropping, a drag in progress, a pending text box link, then a new press.
bool pointer(canvas::CanvasContext& ctx, bool hovered, const layout::DocLayout& laid, float scale) {
    canvas::CanvasState& c = ctx.canvas;
    engine::Session& s = ctx.session;
    const ImGuiIO& io = ImGui::GetIO();
    const std::vector<ScreenRect>& pages = c.page_rects;
    const frame::Point pt{io.MousePos.x, io.MousePos.y};
    // ImGui gives a huge negative position when it has no mouse position; the -1e6 bound filters
    // that out.
    const bool known = std::isfinite(pt.x) && std::isfinite(pt.y) && pt.x > -1e6f;
    const bool shift = io.KeyShift, alt = io.KeyAlt, command = io.KeyCtrl;
    const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);

    if (crop::pointer(ctx, hovered, laid, scale)) return true;
    if (c.object_drag) {
        // The drag is taken out of the canvas state, so a branch that wants it to go on must store
        // it again; a plain return ends it.
        ObjectDrag d = std::move(*c.object_drag);
        c.object_drag.reset();
        if (escape) {
            end_drag(ctx, d);
            return true;
        }
        if (!d.end) {
            // Until it moves, a press on an object behind the text is left to the text as well, so
            // these branches return false. The first movement selects the object, cancels the text
            // drag and carries on below as an ordinary drag.
            if (d.behind) {
                if (!io.MouseDown[0]) {
                    c.cancel_text_drag();
                    end_drag(ctx, d);
                    return false;
                }
                // Comparing the flags makes Shift flip the default: a picture keeps its
                // proportions without Shift, other objects keep them with it.
                d.drag.update(pages, shift != d.keep_aspect, pt, scale, d.min_side);
                if (!d.drag.moved) {
                    c.object_drag = std::make_shared<ObjectDrag>(std::move(d));
                    return false;
                }
                (void)ctx.run("select.range", range_over(d.hit.pos()));
                c.cancel_text_drag();
                d.behind = false;
            }
            if (io.MouseDown[0]) {
                // Read afresh in each frame, so the modifier may change during the drag; its state
                // in the last frame with the button down decides between copying and moving.
                if (d.drag.mode == frame::Mode::move) d.copy = command;
                if (d.drag.mode == frame::Mode::turn) {
                    d.drag.turn_to(pages, shift, pt, scale);
                } else {
                    d.drag.update(pages, shift != d.keep_aspect, pt, scale, d.min_side);
                    // Guides from the frame before must go even when snapping is skipped, or
                    // holding Alt would leave old lines on screen.
                    d.guides.clear();
                    if (d.drag.mode == frame::Mode::move && d.drag.moved && ctx.ui.alignmentGuides && !alt)
                        snap_move(laid, d, scale);
                }
                if (d.drag.moved && !d.preview) {
                    const para::InlineObject* o = object_at(s.doc, d.hit.pos());
                    const bool plain_picture =
                        o && o->is<para::obj::Image>() && d.drag.angle == 0 && !d.hit.spin.flip_h && !d.hit.spin.flip_v;
                    // Stretching the texture matches the result of a resize just for an upright,
                    // unflipped picture; other resizes and all turns go without one.
                    if (d.drag.mode == frame::Mode::move || (d.drag.mode == frame::Mode::resize && plain_picture))
                        preview(d, ctx, laid, scale);
                }
                c.object_drag = std::make_shared<ObjectDrag>(std::move(d));
                if (ctx.host) ctx.host->request_repaint();
                return true;
            }
            if (d.drag.moved) commit(ctx, d);
            end_drag(ctx, d);
            return true;
        }
        // A connector's end.
        if (io.MouseDown[0]) {
            // A pointer that is unknown or nearest to another page leaves the end at its last
            // point, because shape.connect is given the connector's own page.
            if (known)
                if (auto page = canvas::nearest_page(pages, pt.x, pt.y); page && *page == d.hit.page) {
                    const float ps = canvas::page_scale(pages[*page], laid, *page, scale);
                    d.end_point = {(pt.x - pages[*page].x) / ps, (pt.y - pages[*page].y) / ps};
                    d.drag.moved = true;
                }
            c.object_drag = std::make_shared<ObjectDrag>(std::move(d));
            return true;
        }
        // The flag picks the argument's name, "end" for true and "start" for false. The point sent
        // is the pointer's own; paint_drag() works out its snapping for display and does not write
        // it back.
        if (d.drag.moved)
            (void)ctx.run("shape.connect",
                          Json{{*d.end ? "end" : "start",
                                {{"page", d.hit.page}, {"x", number(d.end_point.x)}, {"y", number(d.end_point.y)}}}});
        end_drag(ctx, d);
        return true;
    }

    const bool fresh = io.MouseClicked[0] && hovered && known;
    if (c.link_source) {
        if (fresh) {
            const doc::Pos source = *c.link_source;
            // Cleared before the target is known, so a click that misses every text box also ends
            // the linking, with a message.
            c.link_source.reset();
            std::optional<doc::Pos> target;
            if (auto page = canvas::nearest_page(pages, pt.x, pt.y); page && *page < laid.pages.size()) {
                const float ps = canvas::page_scale(pages[*page], laid, *page, scale);
                target = link_click(laid, *page, (pt.x - pages[*page].x) / ps, (pt.y - pages[*page].y) / ps);
            }
            if (target) {
                (void)ctx.run("select.range", range_over(source));
                if (auto r = ctx.run("shape.link", Json{{"target", engine::cmd::pos_json(*target)}}); !r)
                    ctx.status(r.error().message());
            } else {
                ctx.status(i18n::t("Not linked: click a text box"));
            }
            return true;
        }
        if (escape) {
            c.link_source.reset();
            return true;
        }
    }
    if (!fresh) return false;

    // Tried before grab_at(), since a selected connector's handles and body can lie under the same
    // pixels. start and rect hold its two points with zero size, which paint_drag() reads back.
    if (auto end = connector_end_at(ctx, laid, pages, scale, pt.x, pt.y)) {
        ObjectDrag d;
        d.hit = end->second.hit;
        d.drag.start = {end->second.start.x, end->second.start.y, 0, 0};
        d.drag.rect = {end->second.end.x, end->second.end.y, 0, 0};
        d.drag.start_page = d.drag.page = end->second.hit.page;
        d.drag.grab = pt;
        d.end = end->first;
        c.object_drag = std::make_shared<ObjectDrag>(std::move(d));
        return true;
    }
    auto g = grab_at(ctx, laid, pages, scale, pt.x, pt.y);
    if (!g) g = behind_drag_at(ctx, laid, pages, scale, pt.x, pt.y);
    if (!g) return false;
    const auto sel = selected(ctx);
    // With an object selected, Shift sends the pressed one to select.addObject even if it is that
    // same object. The primary modifier does so for a different object; on the selected one it
    // falls through to a copying drag.
    if ((shift || command) && g->kind == GrabKind::move && sel && (g->hit.pos() != *sel || shift)) {
        (void)ctx.run("select.addObject", Json{{"pos", engine::cmd::pos_json(g->hit.pos())}});
        return true;
    }
    // Nothing is selected yet, and copy starts as false because the modifier is read once the drag
    // has moved.
    if (g->kind == GrabKind::move && g->hit.wrap == para::Wrap::behindText && behind_draggable(ctx, g->hit)) {
        c.object_drag = std::make_shared<ObjectDrag>(start_drag(ctx, *g, pt, false, true));
        return false;
    }
    (void)ctx.run("select.range", range_over(g->hit.pos()));
    c.cancel_text_drag();
    // A fixed object is selected and uses up the press, but no drag starts. Resizing and turning
    // do not ask movable(), which limits moves alone.
    if (!fixed(ctx, g->hit)) {
        if (g->kind != GrabKind::move)
            c.object_drag = std::make_shared<ObjectDrag>(start_drag(ctx, *g, pt, false, false));
        else if (movable(ctx, g->hit))
            c.object_drag = std::make_shared<ObjectDrag>(start_drag(ctx, *g, pt, command, false));
    }
    return true;
}

void paint_guides(const ObjectDrag& d, ImDrawList* dl, uint32_t colour, const layout::DocLayout& laid,
                  const std::vector<ScreenRect>& pages, float scale) {
    const std::size_t page = d.drag.page;
    if (page >= pages.size()) return;
    const ScreenRect& p = pages[page];
    const float s = canvas::page_scale(p, laid, page, scale);
    // Horizontal guides stop where the markup width begins, matching the page width that
    // snap_move() uses for its candidates.
    float right = p.x + p.w;
    if (page < laid.pages.size())
        right = std::min(right, p.x + std::max(laid.pages[page].w - laid.pages[page].markup_w, 0.0f) * s);
    for (const guides::Guide& g : d.guides) {
        if (g.axis == guides::Axis::x) {
            const float x = g.pos * s + p.x;
            dl->AddLine(ImVec2(x, p.y), ImVec2(x, p.y + p.h), colour, 1.0f);
        } else {
            const float y = g.pos * s + p.y;
            dl->AddLine(ImVec2(p.x, y), ImVec2(right, y), colour, 1.0f);
        }
    }
}

}  // namespace quirewell::interface::objects

namespace quirewell::interface::objects {

// The result tells paint() whether to stop. An object that has not moved gives false, so its usual
// frame stays; a connector's end gives true even before it moves.
bool paint_drag(canvas::CanvasContext& ctx, ImDrawList* dl, const theme::Tokens& t, const layout::DocLayout& laid,
                const std::vector<ScreenRect>& pages, float scale) {
    if (!ctx.canvas.object_drag) return false;
    const ObjectDrag& d = *ctx.canvas.object_drag;
    const uint32_t accent = t.accent.packed();
    if (d.end) {
        if (!d.drag.moved) return true;
        const std::size_t page = d.hit.page;
        if (page >= pages.size() || page >= laid.pages.size()) return true;
        const ScreenRect& p = pages[page];
        const float s = canvas::page_scale(p, laid, page, scale);
        auto screen = [&](float x, float y) { return ImVec2(p.x + x * s, p.y + y * s); };
        // The fixed end is the other one; the drag keeps the start point in `start`, the end in `rect`.
        const frame::Point fixed_end =
            *d.end ? frame::Point{d.drag.start.x, d.drag.start.y} : frame::Point{d.drag.rect.x, d.drag.rect.y};
        std::optional<std::pair<frame::Point, float>> snap;
        for (const auto& it : laid.pages[page].items) {
            const auto* o = it.get<layout::placed::Object>();
            if (!o) continue;
            const para::InlineObject* obj = object_at(ctx.session.doc, doc::Pos{o->story, o->path, o->off});
            const auto* sh = obj ? obj->as<para::obj::Shape>() : nullptr;
            if (!sh || is_connector(*obj)) continue;
            // Sites show within 48 points of the dragged end: a shape from x = 100 to 200 shows
            // them from 52 to 248.
            if (d.end_point.x < o->rect.x - 48 || d.end_point.x > o->rect.x + o->rect.w + 48 ||
                d.end_point.y < o->rect.y - 48 || d.end_point.y > o->rect.y + o->rect.h + 48)
                continue;
            const auto count = doc::connector::sites(sh->kind, o->rect.w, o->rect.h).size();
            for (uint32_t i = 0; i < count; ++i) {
                const auto sp = doc::connector::site_point(sh->kind, o->rect, o->spin, i);
                if (!sp) continue;
                dl->AddCircle(screen(sp->x, sp->y), 3.5f, accent, 0, 1.0f);
                const float dist = std::hypot(sp->x - d.end_point.x, sp->y - d.end_point.y);
                // The nearest site within 12 points wins across the page's shapes, the first found
                // at equal distance. Distances are taken from the pointer's point, so the end
                // comes free again once the pointer leaves.
                if (dist <= 12 && (!snap || dist < snap->second))
                    snap = std::make_pair(frame::Point{sp->x, sp->y}, dist);
            }
        }
        const frame::Point to = snap ? snap->first : d.end_point;
        dl->AddLine(screen(fixed_end.x, fixed_end.y), screen(to.x, to.y), accent, 1.5f);
        dl->AddCircleFilled(screen(to.x, to.y), 4.5f, snap ? accent : IM_COL32(255, 255, 255, 255));
        dl->AddCircle(screen(to.x, to.y), 4.5f, accent, 0, 1.2f);
        return true;
    }
    if (!d.drag.moved) return false;
    const std::size_t page = d.drag.page;
    if (page >= pages.size()) return true;
    const ScreenRect& p = pages[page];
    const float s = canvas::page_scale(p, laid, page, scale);
    const ScreenRect r{p.x + d.drag.rect.x * s, p.y + d.drag.rect.y * s, d.drag.rect.w * s, d.drag.rect.h * s};
    if (d.drag.mode == frame::Mode::turn) {
        frame::paint_turning(dl, t, r, d.drag.angle);
        return true;
    }
    const para::InlineObject* o = object_at(ctx.session.doc, d.hit.pos());
    const bool turned = d.drag.angle != 0 || d.hit.spin.flip_h || d.hit.spin.flip_v;
    const bool plain_picture = o && o->is<para::obj::Image>() && !turned;
    if ((d.drag.mode == frame::Mode::move || plain_picture) && d.preview) {
        ScreenRect at = r;
        // The texture covers the turned bounds, so it goes where they lay at the press plus the
        // distance dragged: bounds at x = 30 and a drag from 0 to 25 give 55, before scaling.
        if (turned) {
            const layout::Rect b = d.hit.bounds();
            const float dx = d.drag.rect.x - d.drag.start.x, dy = d.drag.rect.y - d.drag.start.y;
            at = ScreenRect{p.x + (b.x + dx) * s, p.y + (b.y + dy) * s, b.w * s, b.h * s};
        }
        dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(*d.preview)), ImVec2(at.x, at.y),
                     ImVec2(at.x + at.w, at.y + at.h), ImVec2(0, 0), ImVec2(1, 1), IM_COL32(255, 255, 255, 170));
    } else if (d.drag.mode == frame::Mode::resize) {
        frame::paint_outline(dl, t, r, d.drag.angle);
    }
    // Drawn without handles during the drag; paint() asks for them when the object is at rest.
    frame::paint(dl, t, r, false, false, false, d.drag.angle);
    paint_guides(d, dl, t.magenta.packed(), laid, pages, scale);
    return true;
}

}  // namespace quirewell::interface::objects
