// Grouping floating pictures and shapes of one story and one page into one floating group, and
// dissolving a group into free objects that keep their place, size, rotation and flips.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/cmd/objects/objects_internal.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/target.hpp"
#include "engine/session.hpp"
#include "geom/geometry.hpp"
#include "layout/hit/hit.hpp"
#include "layout/page/records.hpp"

namespace quirewell::engine::cmd::objects {
namespace {

namespace obj = doc::para::obj;
using doc::para::InlineObject;

// Upper bound for a member's shown width and height and for the sides of a newly made group's box.
constexpr float kGroupSide = 4000;
// Bound, in both directions, for the offsets an ungrouped object gets.
constexpr float kMemberOffsetLimit = 4000;

// Keeps a NaN or an infinity in a stored size or offset from spreading through the sums, minima
// and maxima below.
float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

// Degrees reduced into [0, 360); 0 when not finite or when the reduction leaves that range.
float reduced(float deg) { return geom::Spin(deg).deg; }

// The picked object found on the layout: the page it is on, its frame there and its spin.
struct Placed {
    InlineObject object;
    std::size_t page = 0;
    geom::Rect rect;
    geom::Spin spin;
};

// Whether a position may take part in grouping: outside tables, in the body, a header or a footer.
bool groupable_place(const doc::Document& d, const doc::Pos& at) {
    // A path of four or more steps leads into a table cell, so shorter ones pass; the story must
    // also be one that objects can be moved in.
    return at.path.size() < 4 && movable_story(d, at.story);
}

// The page it is shown on, its frame and spin: first on the page of the caret, then anywhere.
std::expected<layout::hit::ObjectHit, CmdError> shown(Session& s, const doc::Pos& at) {
    const auto laid = s.layout();
    const auto hit = laid ? layout::hit::object(*laid, at, s.caret_page) : std::nullopt;
    if (!hit) return std::unexpected(CmdError::plain("the object isn't laid out"));
    return *hit;
}

// Points into the document itself, so callers copy the object before they delete or insert
// anything; null when the paragraph or the object is not there.
const InlineObject* object_at(const doc::Document& d, const doc::Pos& at) {
    const doc::para::Paragraph* para = d.para(at.story, at.path);
    return para ? para->object_at(static_cast<std::size_t>(at.off)) : nullptr;
}

// The default placement of a group member, keeping only its alternative text, with its spin.
doc::para::Float member_float(const doc::para::Float& own, const geom::Spin& spin) {
    // Offsets, wrapping and alignment stay at their defaults because a member's place is held by
    // its `GroupChild`, relative to the group's box.
    doc::para::Float f;
    f.alt = own.alt;
    f.rot = reduced(spin.deg);
    f.flipH = spin.flip_h;
    f.flipV = spin.flip_v;
    return f;
}

}  // namespace

namespace {

// The members of a group as shown in `rect`: its first `limit` children, groups among them only
// when `with_groups`.
std::vector<ShownMember> members_shown(const InlineObject& object, const geom::Rect& box, std::size_t limit,
                                       bool with_groups) {
    // Anything but a group gives an empty list, which callers take as having no members.
    std::vector<ShownMember> out;
    const auto* g = object.as<obj::Group>();
    if (!g) return out;
    const geom::Rect rect{finite_or_zero(box.x), finite_or_zero(box.y), finite_or_zero(box.w), finite_or_zero(box.h)};
    // Children are stored in the group's own ch_w × ch_h space. With ch_w 200 and a frame 100
    // wide, sx is 0.5, so a child at x 40 and 60 wide shows 20 from the left edge and 30 wide. A
    // ch_w that is zero, negative or not finite gives scale 1 instead of a division by it.
    const float sx = g->ch_w > 0 && std::isfinite(g->ch_w) ? rect.w / g->ch_w : 1;
    const float sy = g->ch_h > 0 && std::isfinite(g->ch_h) ? rect.h / g->ch_h : 1;
    const float angle = reduced(g->float_.rot);
    const bool fh = g->float_.flipH, fv = g->float_.flipV;
    const geom::Spin group_spin(angle, fh, fv);
    const geom::Point centre{rect.x + rect.w / 2, rect.y + rect.h / 2};
    const auto m = group_spin.matrix(centre.x, centre.y);
    // The limit counts children looked at, so those skipped in the loop use it up too.
    const std::size_t n = std::min(g->children.size(), limit);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& child = g->children[i];
        if ((!with_groups && child.obj.is<obj::Group>()) || !is_drawing(child.obj)) continue;
        const auto [w, h] = object_size(child.obj);
        geom::Rect frame{rect.x + finite_or_zero(child.x) * sx, rect.y + finite_or_zero(child.y) * sy,
                         std::clamp(finite_or_zero(w) * sx, 0.0f, kGroupSide),
                         std::clamp(finite_or_zero(h) * sy, 0.0f, kGroupSide)};
        // The group turns and flips about its centre, which moves a member's centre, while the
        // frame stays unrotated around the new centre. In a 100 × 100 group at (0, 0) turned by
        // 180°, a 40 × 20 member at (0, 40) has its centre go from (20, 50) to (80, 50), so its
        // frame starts at (60, 40).
        const float mx = frame.x + frame.w / 2, my = frame.y + frame.h / 2;
        const geom::Point moved{m[0] * mx + m[2] * my + m[4], m[1] * mx + m[3] * my + m[5]};
        frame.x = moved.x - frame.w / 2;
        frame.y = moved.y - frame.h / 2;
        const doc::para::Float* own = child.obj.float_();
        const float own_angle = own ? reduced(own->rot) : 0.0f;
        // A single flip mirrors the direction of the member's own turn; two flips cancel out. With
        // the group at 30° and the member at 20°, one flip gives 10°, none or both give 50°.
        const float turned = angle + (fh != fv ? -own_angle : own_angle);
        // Flips combine by exclusive or: a flipped member in a group flipped the same way shows
        // unflipped.
        const geom::Spin spin(reduced(turned), fh != (own && own->flipH), fv != (own && own->flipV));
        out.push_back({child.obj, frame, spin});
    }
    return out;
}

// Every member a group holds, groups among them, as shown in `rect`: what grouping it again and
// ungrouping it carry over, so that none is lost.
std::vector<ShownMember> all_members_shown(const InlineObject& object, const geom::Rect& rect) {
    // Only the outer level is opened: a group inside comes back whole, as one member.
    return members_shown(object, rect, std::numeric_limits<std::size_t>::max(), true);
}

}  // namespace

std::vector<ShownMember> shown_members(const InlineObject& object, const geom::Rect& rect) {
    // Leaves out nested groups, so `group` and `ungroup` must not use it: they delete the original
    // and would lose those members.
    return members_shown(object, rect, 1000, false);
}

// Refuses unsuitable picks before the first deletion, then collects the members with their page
// frames, computes the box around them, swaps the originals for one new group and moves that to
// where the box was.
CmdResult group(Session& s, const Json&) {
    std::vector<doc::Pos> picks = picked_objects(s);
    if (picks.size() < 2)
        return std::unexpected(CmdError::not_available("select two or more pictures or shapes first"));
    // Document order matters twice below: the first pick gives the group its position and
    // placement, and the deletions run from the last pick back.
    std::sort(picks.begin(), picks.end());
    const doc::StoryRef story = picks.front().story;
    for (const doc::Pos& at : picks)
        if (at.story != story)
            return std::unexpected(
                CmdError::not_available("objects in different stories (body, header, footer) can't be grouped"));

    std::vector<Placed> placed;
    for (const doc::Pos& at : picks) {
        if (!groupable_place(s.doc, at))
            return std::unexpected(CmdError::not_available(
                "only objects in the body text, headers and footers (not in tables) can be grouped"));
        const InlineObject* o = object_at(s.doc, at);
        if (!o || !is_drawing(*o)) return std::unexpected(CmdError::plain("object vanished"));
        if (o->is<obj::Graphic>())
            return std::unexpected(CmdError::not_available("charts and diagrams can't be moved or resized yet"));
        if (const auto* g = o->as<obj::Group>(); g && g->canvas)
            return std::unexpected(CmdError::not_available("a drawing canvas can't be grouped"));
        if (!o->float_()->is_floating())
            return std::unexpected(CmdError::not_available(
                "objects in line with text can't be grouped: choose a text wrapping for them first"));
        // The copy outlives the original, which is deleted further down.
        const InlineObject copy = *o;
        const layout::hit::ObjectHit hit = QW_TRY(shown(s, at));
        placed.push_back({copy, hit.page, {hit.rect.x, hit.rect.y, hit.rect.w, hit.rect.h}, hit.spin});
    }
    // The frames are in page coordinates, so one box can be drawn around them only when they share
    // a page.
    for (const Placed& p : placed)
        if (p.page != placed.front().page)
            return std::unexpected(CmdError::not_available("objects on different pages can't be grouped"));

    // A picked group is replaced by its members, with its scale, turn and flips already worked
    // into their frames and spins, so the new group does not nest it.
    std::vector<ShownMember> members;
    for (const Placed& p : placed) {
        if (p.object.is<obj::Group>()) {
            auto inner = all_members_shown(p.object, p.rect);
            members.insert(members.end(), inner.begin(), inner.end());
        } else {
            members.push_back({p.object, p.rect, p.spin});
        }
    }
    // Reached when the picks are all groups without drawable members.
    if (members.empty()) return std::unexpected(CmdError::plain("nothing to group"));

    // Start from the opposite extremes so that the first member sets all four edges.
    float left = std::numeric_limits<float>::max(), top = left;
    float right = -left, bottom = -left;
    for (const ShownMember& m : members) {
        const float rad = reduced(m.spin.deg) * 0.017453292f;
        const float w = std::max(finite_or_zero(m.rect.w), 0.0f), h = std::max(finite_or_zero(m.rect.h), 0.0f);
        const float x = finite_or_zero(m.rect.x), y = finite_or_zero(m.rect.y);
        // Size of the upright box around the turned frame, centred where the frame is. A 100 × 40
        // member at (10, 0) turned by 90° takes up 40 × 100: left 40, right 80, top -30, bottom
        // 70.
        const float rw = w * std::abs(std::cos(rad)) + h * std::abs(std::sin(rad));
        const float rh = w * std::abs(std::sin(rad)) + h * std::abs(std::cos(rad));
        left = std::min(left, x + (w - rw) / 2);
        top = std::min(top, y + (h - rh) / 2);
        right = std::max(right, x + (w + rw) / 2);
        bottom = std::max(bottom, y + (h + rh) / 2);
    }
    // A least side of 1 keeps ch_w and ch_h positive, as `members_shown` needs to scale by them.
    const float box_w = std::clamp(right - left, 1.0f, kGroupSide);
    const float box_h = std::clamp(bottom - top, 1.0f, kGroupSide);

    obj::Group made;
    for (const ShownMember& m : members) {
        doc::para::GroupChild child;
        child.obj = m.object;
        set_object_size(child.obj, m.rect.w, m.rect.h);
        if (doc::para::Float* f = child.obj.float_()) *f = member_float(*f, m.spin);
        // Offset of the unrotated frame, which may be negative: the 100 × 40 member at x 10 turned
        // by 90° puts `left` at 40 and gets x -30. Raising it to 0 would shift the member.
        child.x = m.rect.x - left;
        child.y = m.rect.y - top;
        made.children.push_back(std::move(child));
    }
    // Wrapping and anchoring come from the first pick. Its alternative text, turn and flips are
    // cleared because the members carry their own, and would otherwise be turned twice.
    made.float_ = *placed.front().object.float_();
    made.float_.alt = {};
    made.float_.rot = 0;
    made.float_.flipH = made.float_.flipV = false;
    // Equal outer and inner sizes start the group at scale 1, so the child offsets above hold as
    // they are.
    made.w = made.ch_w = box_w;
    made.h = made.ch_h = box_h;

    // An object takes up 3 offsets, so deleting from the back keeps earlier positions valid. With
    // picks at 5 and 12 in one paragraph, deleting the first would move the second to 9.
    for (auto it = picks.rbegin(); it != picks.rend(); ++it)
        if (auto d = s.doc.delete_range(*it, doc::Pos{it->story, it->path, it->off + 3}); !d)
            return std::unexpected(CmdError::from(d.error()));
    const doc::Pos at = s.doc.clamp(picks.front());
    if (auto r = s.doc.insert_object(at, InlineObject(std::move(made)), doc::props::CharProps{}); !r)
        return std::unexpected(CmdError::from(r.error()));
    ++s.edit_generation;
    // The move may anchor the group in another paragraph, so `now` replaces `at` from here on.
    const doc::Pos now = QW_TRY(move_object(s, at, placed.front().page, left, top, box_w, box_h));
    // The picks still name positions of the deleted objects.
    s.picks.clear();
    s.selection = Selection{now, doc::Pos{now.story, now.path, now.off + 3}};
    const InlineObject* result = object_at(s.doc, now);
    return Json{{"object", result ? docjson::to_value(*result) : Json(nullptr)}, {"pos", pos_json(now)}};
}

CmdResult ungroup(Session& s, const Json&) {
    const auto found = selected_all(s, 1);
    if (found.empty() || !found.front().second.is<obj::Group>())
        return std::unexpected(CmdError::not_available("select a group first"));
    doc::Pos at = found.front().first;
    // Both branches leave the group floating with plain offsets, since the members' offsets are
    // added to the group's x and y below.
    if (found.front().second.float_()->is_floating()) {
        QW_TRY(unalign(s));
    } else {
        if (!groupable_place(s.doc, at))
            return std::unexpected(CmdError::not_available(
                "only groups in the body text, headers and footers can be ungrouped in line with text"));
        const layout::hit::ObjectHit hit = QW_TRY(shown(s, at));
        const auto [w, h] = object_size(found.front().second);
        at = QW_TRY(move_object(s, at, hit.page, hit.rect.x, hit.rect.y, w, h));
    }
    // Read again because the step above changed the placement; the copy in `found` still has the
    // old one.
    const InlineObject* o = object_at(s.doc, at);
    if (!o || !is_drawing(*o)) return std::unexpected(CmdError::plain("object vanished"));
    const InlineObject group_object = *o;
    const doc::para::Float outer = *group_object.float_();
    const auto [gw, gh] = object_size(group_object);
    // A frame at (0, 0) gives member places relative to the group's corner: a member at 20 in a
    // group with x 72 ends up at 92.
    const std::vector<ShownMember> members = all_members_shown(group_object, {0, 0, gw, gh});
    // The selection at the end needs at least one freed object.
    if (members.empty()) return std::unexpected(CmdError::plain("the group is empty"));

    std::vector<InlineObject> freed;
    for (const ShownMember& m : members) {
        InlineObject o = m.object;
        // Sides below the least size grow about the centre: a picture 2 wide at x 10 becomes 4
        // wide at x 9.
        const float least = is_text_box(o) ? 18.0f : 4.0f;
        const float w = std::max(m.rect.w, least), h = std::max(m.rect.h, least);
        const float x = m.rect.x - (w - m.rect.w) / 2, y = m.rect.y - (h - m.rect.h) / 2;
        set_object_size(o, w, h);
        if (doc::para::Float* f = o.float_()) {
            // Starts from the group's placement, so each freed object keeps its wrapping and
            // anchors; text, place and spin are then the member's.
            doc::para::Float placed = outer;
            placed.alt = f->alt;
            placed.x = std::clamp(outer.x + x, -kMemberOffsetLimit, kMemberOffsetLimit);
            placed.y = std::clamp(outer.y + y, -kMemberOffsetLimit, kMemberOffsetLimit);
            placed.rot = reduced(m.spin.deg);
            placed.flipH = m.spin.flip_h;
            placed.flipV = m.spin.flip_v;
            *f = placed;
        }
        freed.push_back(std::move(o));
    }
    if (auto d = s.doc.delete_range(at, doc::Pos{at.story, at.path, at.off + 3}); !d)
        return std::unexpected(CmdError::from(d.error()));
    doc::Pos next = s.doc.clamp(at);
    std::vector<doc::Pos> made;
    for (InlineObject& o : freed) {
        // Each object goes in after the one before, so the positions already noted stay right.
        made.push_back(next);
        auto r = s.doc.insert_object(next, std::move(o), doc::props::CharProps{});
        if (!r) return std::unexpected(CmdError::from(r.error()));
        next = *r;
    }
    s.selection = Selection{made.front(), doc::Pos{made.front().story, made.front().path, made.front().off + 3}};
    s.picks = after_first(made);
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::objects
