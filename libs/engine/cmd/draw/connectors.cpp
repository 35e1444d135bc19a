// Connectors: gluing and dragging the ends of the selected connector, and routing every glued
// connector again after a command that can move shapes.
#include "engine/cmd/draw/connectors.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/numeric.hpp"
#include "base/try.hpp"
#include "doc/drawing/connector.hpp"
#include "doc/drawing/connector_internal.hpp"
#include "doc/drawing/shape_look.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/placed_objects.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/cmd/objects/objects_internal.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"
#include "layout/hit/hit.hpp"
#include "layout/page/records.hpp"

namespace quirewell::engine::cmd::connectors {
namespace {

namespace obj = doc::para::obj;
using doc::connector::ConnEnd;
using doc::connector::Frame;
using geom::Point;

// The farthest a dragged end may be dropped from a connection site and still glue to it; a
// distance of exactly 12 still counts.
constexpr float kGlueReach = 12;
// Bounds what `place` writes: offsets stay within ±4000 and sizes within 0 to 4000.
constexpr float kLimit = 4000;

using base::finite_or_zero;

// Null when the paragraph is missing, when no object sits at the offset, or when the object there
// is something else, such as a group. The pointer leads into the document, so look the shape up
// again after an edit.
const obj::Shape* shape_at(const doc::Document& d, const doc::Pos& at) {
    const doc::para::Paragraph* para = d.para(at.story, at.path);
    const doc::para::InlineObject* o = para ? para->object_at(static_cast<std::size_t>(at.off)) : nullptr;
    return o ? o->as<obj::Shape>() : nullptr;
}

bool is_connector_shape(const obj::Shape& s) { return doc::connector::is_connector(s.kind); }

// The two ends of a connector drawn in `r` with the given flips: (start, end).
std::pair<Point, Point> ends_of(const geom::Rect& r, bool flip_h, bool flip_v) {
    // The unflipped line runs from the top left to the bottom right corner, and each flip swaps
    // one coordinate. For x 10, y 20, w 100, h 50 with only `flip_h` set, the start is (110, 20)
    // and the end (10, 70).
    const Point start{flip_h ? r.x + r.w : r.x, flip_v ? r.y + r.h : r.y};
    const Point end{flip_h ? r.x : r.x + r.w, flip_v ? r.y : r.y + r.h};
    return {start, end};
}

}  // namespace

bool reroutes_after(std::string_view id) {
    // The dot is part of each prefix, so `draw.erase` matches while an id such as `drawing.x`
    // would not. `insert.shape` is compared whole, which leaves out the other insert commands.
    return id.starts_with("arrange.") || id.starts_with("shape.") || id.starts_with("picture.") ||
           id.starts_with("draw.") || id == "insert.shape";
}

bool place(Session& s, const doc::Pos& at, const Frame& f, float placed_x, float placed_y, float ox, float oy) {
    auto para = s.doc.para_mut(at.story, at.path);
    if (!para) return false;
    doc::para::InlineObject* o = (*para)->object_at_mut(static_cast<std::size_t>(at.off));
    auto* shape = o ? o->as<obj::Shape>() : nullptr;
    if (!shape) return false;
    doc::para::Float& fl = shape->float_;
    // Differences under 0.01 count as no change, so small rounding in the layout doesn't mark the
    // paragraph as edited. A rotation still on the shape does count, because it has to be cleared
    // below.
    if (std::fabs(f.x - placed_x) < 0.01f && std::fabs(f.y - placed_y) < 0.01f && std::fabs(f.w - shape->w) < 0.01f &&
        std::fabs(f.h - shape->h) < 0.01f && f.flip_h == fl.flipH && f.flip_v == fl.flipV && fl.rot == 0)
        return false;
    // The finite check comes first because clamping alone would let a NaN through into the
    // document.
    auto offset = [](float v) { return std::clamp(finite_or_zero(v), -kLimit, kLimit); };
    // An aligned connector has no offset to add to, so the alignment is dropped and the offset is
    // counted afresh from the column. Otherwise the old offset moves by the same distance as the
    // frame and keeps its reference. With `f.x` 130, `placed_x` 100 and `ox` 72, an offset of 40
    // becomes 70, while an aligned shape gets 58.
    if (fl.hAlign) {
        fl.hAlign.reset();
        fl.hRel = doc::para::Anchor::column;
        fl.x = offset(f.x - ox);
    } else {
        fl.x = offset(fl.x + (f.x - placed_x));
    }
    // The vertical axis is decided on its own, so one axis may lose its alignment while the other
    // just shifts.
    if (fl.vAlign) {
        fl.vAlign.reset();
        fl.vRel = doc::para::Anchor::paragraph;
        fl.y = offset(f.y - oy);
    } else {
        fl.y = offset(fl.y + (f.y - placed_y));
    }
    // Zero is a valid size here: a level connector has no height. Negative and non-finite values
    // become zero too.
    auto size = [](float v) { return std::isfinite(v) && v > 0 ? std::min(v, kLimit) : 0.0f; };
    shape->w = size(f.w);
    shape->h = size(f.h);
    // The frame describes the line by its box and flips alone, so a rotation left in place would
    // turn the new route away from its ends.
    fl.rot = 0;
    fl.flipH = f.flip_h;
    fl.flipV = f.flip_v;
    (*para)->touch();
    return true;
}

// Works in three passes over the body: collect the glued connectors and the possible targets,
// route those inside groups, then route the floating ones against the page layout.
bool reroute(Session& s) {
    const doc::StoryRef body = doc::StoryRef::Body();
    // Maps a drawing id to where its shape stands. Id 0 means that none was given, and for a
    // duplicate id `try_emplace` keeps the first shape found.
    std::unordered_map<std::uint32_t, doc::Pos> ids;
    std::vector<doc::Pos> connectors, groups;
    for (const doc::Path& path : s.doc.para_paths(body)) {
        const doc::para::Paragraph* para = s.doc.para(body, path);
        if (!para || para->objects.empty()) continue;
        for (const auto& [off, o] : placed_objects(*para)) {
            const doc::Pos at{body, path, off};
            if (const auto* sh = o->as<obj::Shape>()) {
                if (sh->extra.id != 0) ids.try_emplace(sh->extra.id, at);
                if (is_connector_shape(*sh) && sh->float_.is_floating() && (sh->extra.start || sh->extra.end))
                    connectors.push_back(at);
            } else if (const auto* g = o->as<obj::Group>()) {
                // One glued connector among the children is enough to list the group;
                // `reroute_group` then works on the children as a whole.
                const bool glued = std::any_of(g->children.begin(), g->children.end(), [](const auto& c) {
                    const auto* m = c.obj.template as<obj::Shape>();
                    return m && is_connector_shape(*m) && (m->extra.start || m->extra.end);
                });
                if (glued) groups.push_back(at);
            }
        }
    }
    bool changed = false;
    // Groups come first because they are routed from their children, without the page layout.
    for (const doc::Pos& at : groups) {
        auto para = s.doc.para_mut(at.story, at.path);
        if (!para) continue;
        doc::para::InlineObject* o = (*para)->object_at_mut(static_cast<std::size_t>(at.off));
        auto* g = o ? o->as<obj::Group>() : nullptr;
        if (g && doc::connector::reroute_group(g->children)) {
            (*para)->touch();
            changed = true;
        }
    }
    if (connectors.empty() || ids.empty()) return changed;
    // The groups' changes are counted before the layout is requested, so that the floating
    // connectors are measured on pages that include them.
    if (changed) {
        ++s.edit_generation;
        s.dirty = true;
    }
    const auto laid = s.layout();
    if (!laid) return changed;
    struct Routed {
        doc::Pos at;
        Frame frame;
        float px, py, ox, oy;
    };
    // Routes are gathered here and written after the loop, so they are all measured from one
    // layout and an unedited document.
    std::vector<Routed> routed;
    for (const doc::Pos& at : connectors) {
        const auto hit = layout::hit::object(*laid, at, s.caret_page);
        const obj::Shape* sh = shape_at(s.doc, at);
        if (!hit || !sh) continue;
        // Both ends begin where they are drawn now; an end that is not glued, or whose target
        // can't be followed, stays there.
        auto [start, end] = ends_of(hit->rect, sh->float_.flipH, sh->float_.flipV);
        // Moves `p` to the glued site. It leaves `p` alone when the id is unknown, the target
        // isn't laid out or is on another page, or the shape has no such site.
        auto follow = [&](const std::optional<ConnEnd>& glue, Point& p) {
            if (!glue) return;
            auto it = ids.find(glue->id);
            if (it == ids.end()) return;
            const auto target = layout::hit::object(*laid, it->second, hit->page);
            const obj::Shape* ts = shape_at(s.doc, it->second);
            if (!target || target->page != hit->page || !ts) return;
            if (auto site = doc::connector::site_point(ts->kind, target->rect, target->spin, glue->site))
                p = {finite_or_zero(site->x), finite_or_zero(site->y)};
        };
        follow(sh->extra.start, start);
        follow(sh->extra.end, end);
        routed.push_back({at, doc::connector::route(start.x, start.y, end.x, end.y), hit->rect.x, hit->rect.y,
                          hit->origin.x, hit->origin.y});
    }
    // `place` stands left of `||` on purpose: the other way round, the first change would
    // short-circuit the rest and leave those connectors unmoved.
    for (const Routed& r : routed) changed = place(s, r.at, r.frame, r.px, r.py, r.ox, r.oy) || changed;
    return changed;
}

namespace detail {
// A connector end given as a position in the body: {"path": [index, …], "off"} (of the path's
// first 64 entries, those that are integers from 0 to 2^32 − 1), else any position the command
// position reader takes that lies in the body.
std::optional<doc::Pos> body_pos(const Json& end);
}  // namespace detail
using detail::body_pos;

std::optional<doc::Pos> detail::body_pos(const Json& end) {
    if (const Json* path = p::member(end, "path"); path && path->is_array()) {
        std::vector<std::uint32_t> taken;
        // The limit of 64 counts the entries looked at, including the skipped ones. [0, 1.5, 3]
        // gives the path 0, 3.
        for (std::size_t i = 0; i < path->size() && i < 64; ++i) {
            const Json& e = (*path)[i];
            // The JSON library keeps signed and unsigned integers as separate kinds, so each gets
            // its own range test before the narrowing cast.
            if (e.is_number_unsigned()
                    ? e.get<std::uint64_t>() <= 0xFFFFFFFFu
                    : e.is_number_integer() && e.get<std::int64_t>() >= 0 && e.get<std::int64_t>() <= 0xFFFFFFFF)
                taken.push_back(static_cast<std::uint32_t>(e.get<std::uint64_t>()));
        }
        // Without a readable `off` or a usable path entry, the value goes on to the general reader
        // below.
        if (const auto off = p::u64(end, "off"); off && !taken.empty())
            return doc::Pos{doc::StoryRef::Body(), doc::Path(std::move(taken)), *off};
    }
    auto at = parse_pos(end);
    if (at && at->story.is_body()) return at;
    return std::nullopt;
}

// Reads both ends first and only then writes the glue, so a bad `end` leaves the connector itself
// untouched even if `start` was good.
CmdResult connect(Session& s, const Json& args) {
    const auto found = objects::first_selected(s);
    const auto* connector = found ? found->second.as<obj::Shape>() : nullptr;
    if (!connector || !is_connector_shape(*connector))
        return std::unexpected(CmdError::not_available("select a connector first"));
    const doc::Pos at = found->first;
    if (!at.story.is_body() || !connector->float_.is_floating())
        return std::unexpected(CmdError::not_available("only floating connectors in the body text can be glued"));
    // This layout is kept for the whole call, so both ends are measured on the same pages even
    // after `id_of` has edited a target.
    const auto laid = s.layout();
    const auto hit = laid ? layout::hit::object(*laid, at, s.caret_page) : std::nullopt;
    if (!hit) return std::unexpected(CmdError::plain("the connector isn't laid out"));
    auto [start, end] = ends_of(hit->rect, connector->float_.flipH, connector->float_.flipV);

    // Gives the shape at `target` a drawing id when it has none; its id.
    auto id_of = [&](const doc::Pos& target) -> std::expected<std::uint32_t, CmdError> {
        const obj::Shape* sh = shape_at(s.doc, target);
        // An existing id is kept, since other connectors may be glued to it.
        if (sh && sh->extra.id != 0) return sh->extra.id;
        const std::uint32_t id = s.doc.next_shape_id();
        QW_TRY(objects::edit_obj(s, target, [&](doc::para::InlineObject& o) {
            if (auto* t = o.as<obj::Shape>()) t->extra.id = id;
        }));
        return id;
    };

    // The outer optional says whether the argument was given, the inner one whether the end is
    // glued. {"start": null} sets the first to an engaged but empty value, which unglues the
    // start, and leaves the second disengaged, so the end keeps its glue.
    std::optional<std::optional<ConnEnd>> glues[2];
    Point* points[2] = {&start, &end};
    const char* keys[2] = {"start", "end"};
    for (int k = 0; k < 2; ++k) {
        const Json* value = p::member(args, keys[k]);
        if (!value) continue;
        const std::string name = std::string("`") + keys[k] + "`: ";
        if (value->is_null()) {
            // The inner type is spelled out because assigning `nullopt` would empty the outer
            // optional and read as "not given".
            glues[k] = std::optional<ConnEnd>();
            continue;
        }
        if (value->is_object() && value->contains("path")) {
            const std::optional<doc::Pos> target = body_pos(*value);
            if (!target) return std::unexpected(CmdError::bad_params(name + "no shape there"));
            const auto placed = layout::hit::object(*laid, *target, hit->page);
            if (!placed || placed->page != hit->page)
                return std::unexpected(CmdError::bad_params(name + "no shape there on this page"));
            const obj::Shape* ts = shape_at(s.doc, *target);
            if (!ts || is_connector_shape(*ts))
                return std::unexpected(CmdError::bad_params(name + "connectors glue to shapes and text boxes"));
            std::uint32_t site = 0;
            // A readable site must exist on the shape. Otherwise the site nearest to the
            // connector's present end is taken, or site 0 if the shape yields none.
            if (const Json* given = p::member(*value, "site"); given && p::u64(*value, "site")) {
                const std::uint64_t n = *p::u64(*value, "site");
                if (n > 0xFFFFFFFFu ||
                    !doc::connector::site_point(ts->kind, placed->rect, placed->spin, static_cast<std::uint32_t>(n)))
                    return std::unexpected(CmdError::bad_params(name + "no such connection site"));
                site = static_cast<std::uint32_t>(n);
            } else if (auto near = doc::connector::nearest_site(ts->kind, placed->rect, placed->spin, *points[k])) {
                site = near->index;
            }
            // The target gets its id after its checks have passed, so a refused shape is not
            // edited. The point isn't moved here; `reroute` brings the end to the site.
            const std::uint32_t id = QW_TRY(id_of(*target));
            glues[k] = ConnEnd{id, site};
            continue;
        }
        const auto x = value->is_object() ? p::f32(*value, "x") : std::nullopt;
        if (!x) return std::unexpected(CmdError::bad_params(name + "a shape or a point"));
        // A missing `y` keeps the end's height: {"x": 300} drags an end at (120, 80) to (300, 80).
        const Point to{*x, p::f32(*value, "y").value_or(points[k]->y)};
        if (const Json* page = p::member(*value, "page"); page && page->is_number()) {
            const auto n = p::u64(*value, "page");
            if (n && *n != hit->page)
                return std::unexpected(CmdError::bad_params("a connector's ends stay on its page"));
        }
        // Looks for the closest site within reach among the page's body shapes, leaving out
        // connectors, this one included. The strict comparison keeps the first of two equally near
        // sites.
        std::optional<std::pair<doc::Pos, doc::connector::NearestSite>> best;
        for (const auto& item : laid->pages[hit->page].items) {
            const auto* o = item.get<layout::placed::Object>();
            if (!o || !o->story.is_body()) continue;
            const doc::Pos pos{o->story, o->path, o->off};
            const obj::Shape* ts = pos == at ? nullptr : shape_at(s.doc, pos);
            if (!ts || is_connector_shape(*ts)) continue;
            const auto near = doc::connector::nearest_site(ts->kind, o->rect, o->spin, to);
            if (near && near->distance <= kGlueReach && (!best || near->distance < best->second.distance))
                best = std::pair{pos, *near};
        }
        // An end dropped near a site is glued and left for `reroute` to move; dropped elsewhere,
        // it loses its glue and goes to the point itself.
        if (best) {
            const std::uint32_t id = QW_TRY(id_of(best->first));
            glues[k] = ConnEnd{id, best->second.index};
        } else {
            glues[k] = std::optional<ConnEnd>();
            *points[k] = to;
        }
    }

    QW_TRY(objects::edit_obj(s, at, [&](doc::para::InlineObject& o) {
        auto* sh = o.as<obj::Shape>();
        if (!sh) return;
        if (glues[0]) sh->extra.start = *glues[0];
        if (glues[1]) sh->extra.end = *glues[1];
    }));
    // The result is ignored because the glue may have changed even where the frame did not.
    place(s, at, doc::connector::route(start.x, start.y, end.x, end.y), hit->rect.x, hit->rect.y, hit->origin.x,
          hit->origin.y);
    // The edit is counted before `reroute`, which asks for a layout of its own and needs the new
    // glue and frame in it.
    ++s.edit_generation;
    s.dirty = true;
    reroute(s);
    // The object is looked up again, as the edits above may have replaced it.
    const doc::para::Paragraph* para = s.doc.para(at.story, at.path);
    const doc::para::InlineObject* o = para ? para->object_at(static_cast<std::size_t>(at.off)) : nullptr;
    return Json{{"object", o ? docjson::to_value(*o) : Json(nullptr)}};
}

}  // namespace quirewell::engine::cmd::connectors
