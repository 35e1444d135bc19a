// The drawing canvas commands: a new empty canvas at the caret, and fitting, expanding and
// scaling the selected canvas's frame and editing one of its members.
#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "base/numeric.hpp"
#include "base/try.hpp"
#include "doc/function_ref.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/canvas/canvas_internal.hpp"
#include "engine/cmd/canvas/commands.hpp"
#include "engine/cmd/canvas/members.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/cmd/objects/item_lists.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::canvas {

namespace {

namespace cobj = doc::para::obj;

// Offsets may be negative, so a member can start left of or above the canvas's origin; sizes stay
// at 1 or more.
constexpr float kMaxOffset = 4000;
constexpr float kMinMember = 1;
constexpr float kMaxMember = 4000;

// The order matters in both helpers: `std::clamp` hands a NaN back unchanged, so it has to be
// replaced before the limits apply. For a size the replacing zero then becomes `kMinMember`.
float clamp_offset(float v) { return std::clamp(base::finite_or_zero(v), -kMaxOffset, kMaxOffset); }
float clamp_member(float v) { return std::clamp(base::finite_or_zero(v), kMinMember, kMaxMember); }

// A nested canvas's child space follows its frame.
void follow_frame(doc::para::InlineObject& o) {
    // Must be called after each change of a member's size. It does nothing for other kinds of
    // object, and a nested group that is no canvas keeps its child space as it was.
    if (auto* g = o.as<cobj::Group>(); g && g->canvas) {
        g->ch_w = g->w;
        g->ch_h = g->h;
    }
}

// Applies `edit` to the selected canvas, found again for writing, then holds the frame to its
// limits, renews the paragraph's stamp and answers {"object"}.
CmdResult edit_canvas(Session& s, doc::FunctionRef<std::expected<void, CmdError>(cobj::Group&)> edit) {
    // The selection only tells where the object is; the edit has to reach the one inside the
    // document, so the paragraph and the object are looked up again from that position.
    const auto selected = objects::object_selection(s);
    if (!selected) return std::unexpected(CmdError::not_available("select a drawing canvas first"));
    const doc::Pos at = selected->first;
    auto para = s.doc.para_mut(at.story, at.path);
    if (!para) return std::unexpected(CmdError::from(para.error()));
    doc::para::InlineObject* found = (*para)->object_at_mut(at.off);
    if (!found) return std::unexpected(CmdError::plain("object vanished"));
    auto* canvas = found->as<cobj::Group>();
    if (!canvas || !canvas->canvas) return std::unexpected(CmdError::not_available("select a drawing canvas first"));
    // An error from `edit` returns here, before the limits, the stamp and the dirty flag. An
    // `edit` must therefore fail before it changes anything, or the change would stay in the
    // document unannounced.
    QW_TRY(edit(*canvas));
    keep_limits(*canvas);
    (*para)->touch();
    ++s.edit_generation;
    s.dirty = true;
    return result(*found);
}

}  // namespace

// The smallest box around the members that have a size, in the canvas's child space; none when no
// member has one. Members at (10, 20) sized 30 by 40 and at (-5, 50) sized 10 by 10 give x from -5
// to 40 and y from 20 to 60.
std::optional<Bounds> bounds(const std::vector<doc::para::GroupChild>& members) {
    std::optional<Bounds> box;
    for (const doc::para::GroupChild& m : members) {
        const auto size = member_size(m.obj);
        if (!size) continue;
        const float x0 = base::finite_or_zero(m.x), y0 = base::finite_or_zero(m.y);
        // The sums are checked as well, since two finite floats can add up to infinity.
        const float x1 = base::finite_or_zero(m.x + size->first), y1 = base::finite_or_zero(m.y + size->second);
        if (!box) {
            box = Bounds{x0, y0, x1, y1};
            continue;
        }
        box->x0 = std::min(box->x0, x0), box->y0 = std::min(box->y0, y0);
        box->x1 = std::max(box->x1, x1), box->y1 = std::max(box->y1, y1);
    }
    return box;
}

Json result(const doc::para::InlineObject& canvas) { return Json{{"object", docjson::to_value(canvas)}}; }

CmdResult insert(Session& s, const Json& args) {
    auto side = [&](std::string_view name, float fallback) {
        return std::clamp(p::f32(args, name).value_or(fallback), kMinFrame, kMaxFrame);
    };
    auto color = [&](std::string_view name) -> std::optional<doc::props::Rgb> {
        const auto text = p::str(args, name);
        return text ? doc::props::Rgb::parse(*text) : std::nullopt;
    };
    cobj::Group g;
    // The child space starts equal to the frame, so one unit of a member's offset is one point of
    // the canvas.
    g.w = g.ch_w = side("width", 432);
    g.h = g.ch_h = side("height", 216);
    g.canvas = doc::para::CanvasStyle{};
    g.canvas->fill = color("fill");
    g.canvas->stroke = color("outline");
    g.canvas->strokeWidth = 0.75f;
    // Read before the selection is deleted, so the canvas takes the properties in force where the
    // user stood and not those left after the deletion.
    const doc::props::CharProps props = s.typing_props_at();
    const doc::Pos at = QW_TRY(delete_selection(s));
    auto after = s.doc.insert_object(at, doc::para::InlineObject(std::move(g)), props);
    if (!after) return std::unexpected(CmdError::from(after.error()));
    // The new selection spans the inserted canvas, so the other commands here can follow at once.
    s.selection = Selection{at, *after};
    return sel_result(s);
}

CmdResult fit(Session& s, const Json&) {
    return edit_canvas(s, [](cobj::Group& c) -> std::expected<void, CmdError> {
        // Moves the box's top left corner to the origin and gives the frame the box's size. With x
        // from -5 to 40 and y from 20 to 60, a member at (10, 20) goes to (15, 0) and the frame
        // becomes 45 by 40. Members without a size move along but don't shape the box. The child
        // space is left to `keep_limits`.
        const auto box = bounds(c.children);
        if (!box) return {};
        for (doc::para::GroupChild& m : c.children) {
            m.x = clamp_offset(m.x - box->x0);
            m.y = clamp_offset(m.y - box->y0);
        }
        c.w = box->x1 - box->x0;
        c.h = box->y1 - box->y0;
        return {};
    });
}

CmdResult expand(Session& s, const Json& args) {
    // A negative `by` counts as 0, which leaves only the growth needed to reach the members.
    const float by = std::clamp(p::f32(args, "by").value_or(36.0f), 0.0f, kMaxFrame);
    return edit_canvas(s, [&](cobj::Group& c) -> std::expected<void, CmdError> {
        const auto box = bounds(c.children);
        // Each side grows by `by` or as far as the farthest member, whichever is more: 432 plus 36
        // gives 468, but a member ending at 500 makes it 500. Members are not moved, so what lies
        // at negative offsets stays outside the frame.
        c.w = std::max(c.w + by, box ? box->x1 : 0.0f);
        c.h = std::max(c.h + by, box ? box->y1 : 0.0f);
        return {};
    });
}

CmdResult scale(Session& s, const Json& args) {
    const float factor = QW_TRY(p::req_f32(args, "factor"));
    if (factor < 0.1f || factor > 10.0f)
        return std::unexpected(CmdError::bad_params("`factor` must be between 0.1 and 10"));
    return edit_canvas(s, [&](cobj::Group& c) -> std::expected<void, CmdError> {
        c.w *= factor;
        c.h *= factor;
        // Offsets and sizes take the same factor, which keeps the layout in proportion until a
        // limit steps in: at 0.1 a member 5 wide would be 0.5 and is held at 1.
        for (doc::para::GroupChild& m : c.children) {
            m.x = clamp_offset(m.x * factor);
            m.y = clamp_offset(m.y * factor);
            if (const auto size = member_size(m.obj)) {
                *size->first = clamp_member(*size->first * factor);
                *size->second = clamp_member(*size->second * factor);
                follow_frame(m.obj);
            }
        }
        return {};
    });
}

CmdResult member(Session& s, const Json& args) {
    const auto index = p::u64(args, "index");
    const auto selected = objects::object_selection(s);
    const auto* seen = selected ? selected->second.as<cobj::Group>() : nullptr;
    if (!seen || !seen->canvas) return std::unexpected(CmdError::not_available("select a drawing canvas first"));
    // Without an index the command only lists the members and leaves the document untouched.
    if (!index) return Json{{"members", members(seen->children)}};
    const std::size_t count = seen->children.size();
    // Indices start at 0, so a canvas of three members accepts 0 to 2.
    if (*index >= count)
        return std::unexpected(CmdError::bad_params("no member " + std::to_string(*index) + " (the canvas has " +
                                                    std::to_string(count) + ")"));
    const auto x = p::f32(args, "x"), y = p::f32(args, "y");
    const auto w = p::f32(args, "width"), h = p::f32(args, "height");
    const bool remove = p::bool_(args, "delete").value_or(false);
    return edit_canvas(s, [&](cobj::Group& c) -> std::expected<void, CmdError> {
        // The count above came from the selection's view of the canvas; this one belongs to the
        // canvas being written, and it guards the erase and the access below.
        if (*index >= c.children.size()) return std::unexpected(CmdError::plain("object vanished"));
        // Deleting wins over any position or size given in the same call. The later members move
        // down by one index, and the frame is not refitted.
        if (remove) {
            c.children.erase(c.children.begin() + static_cast<std::ptrdiff_t>(*index));
            return {};
        }
        doc::para::GroupChild& m = c.children[*index];
        if (x) m.x = clamp_offset(*x);
        if (y) m.y = clamp_offset(*y);
        // A side not given keeps its present value but still passes through the limits. For a
        // member without a size, `width` and `height` are ignored.
        if (const auto size = member_size(m.obj)) {
            *size->first = clamp_member(w.value_or(*size->first));
            *size->second = clamp_member(h.value_or(*size->second));
            follow_frame(m.obj);
        }
        return {};
    });
}

}  // namespace quirewell::engine::cmd::canvas
