// Which drawing object a command addresses, the objects added to the selection, editing an
// object in place, and turning and mirroring it.
#include <cmath>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/placed_objects.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/cmd/objects/objects_internal.hpp"
#include "engine/cmd/objects/selected.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/target.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::objects {
namespace {

using doc::para::InlineObject;

// Null when the paragraph is missing, no object is at that offset, or the object isn't a drawing.
// The pointer leads into the document, so it must not be kept across an edit.
const InlineObject* drawing_at(const doc::Document& d, const doc::Pos& at) {
    const doc::para::Paragraph* para = d.para(at.story, at.path);
    const InlineObject* o = para ? para->object_at(static_cast<std::size_t>(at.off)) : nullptr;
    return o && is_drawing(*o) ? o : nullptr;
}

// An object takes three text offsets, so this is the position just behind it.
doc::Pos past(const doc::Pos& at) { return doc::Pos{at.story, at.path, at.off + 3}; }

}  // namespace

bool is_drawing(const InlineObject& o) {
    using K = doc::para::ObjectKind;
    const K k = o.kind();
    return k == K::image || k == K::graphic || k == K::shape || k == K::group;
}

// Matches when the selection spans exactly one drawing, for instance offsets 10 to 13 in one
// paragraph. The ends are put in order first, so a selection made backwards counts too. The object
// returned is a copy.
std::optional<std::pair<doc::Pos, InlineObject>> object_selection(const Session& s) {
    const auto [a, b] = s.selection.ordered();
    if (a.story != b.story || a.path != b.path || b.off != a.off + 3) return std::nullopt;
    const InlineObject* o = drawing_at(s.doc, a);
    if (!o) return std::nullopt;
    return std::pair{a, *o};
}

// The selected object comes first, followed by the picks. Picks count only while the selection
// itself is exactly one drawing. Those that repeat an earlier one or no longer point at a drawing
// are passed over here but stay in s.picks.
std::vector<doc::Pos> picked_objects(const Session& s) {
    std::vector<doc::Pos> out;
    const auto selected = object_selection(s);
    if (!selected) return out;
    out.push_back(selected->first);
    for (const doc::Pos& p : s.picks)
        if (std::find(out.begin(), out.end(), p) == out.end() && drawing_at(s.doc, p)) out.push_back(p);
    return out;
}

std::optional<std::pair<doc::Pos, InlineObject>> first_selected(const Session& s) {
    auto found = selected_all(s, 1);
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

// Drawings of the body in paragraph order, leaving out headers and footers. The place in this list
// is the index that add_object and select_objects accept, so changing the order or the filter
// changes what those numbers mean.
std::vector<std::pair<doc::Pos, InlineObject>> all_objects(const Session& s) {
    std::vector<std::pair<doc::Pos, InlineObject>> out;
    const doc::StoryRef body = doc::StoryRef::Body();
    for (const doc::Path& path : s.doc.para_paths(body)) {
        const doc::para::Paragraph* para = s.doc.para(body, path);
        if (!para) continue;
        for (const auto& [off, o] : placed_objects(*para))
            if (is_drawing(*o)) out.emplace_back(doc::Pos{body, path, off}, *o);
    }
    return out;
}

// Runs the edit on the object in the document and returns a copy taken afterwards, which handlers
// use for their reply. The kind isn't checked here; callers that care test it in the callback.
std::expected<InlineObject, CmdError> edit_obj(Session& s, const doc::Pos& at,
                                               doc::FunctionRef<void(InlineObject&)> edit) {
    auto para = s.doc.para_mut(at.story, at.path);
    if (!para) return std::unexpected(CmdError::from(para.error()));
    InlineObject* o = (*para)->object_at_mut(static_cast<std::size_t>(at.off));
    if (!o) return std::unexpected(CmdError::plain("object vanished"));
    // The callback writes straight into the object, so the paragraph has to be touched afterwards.
    edit(*o);
    (*para)->touch();
    return *o;
}

// An object that isn't a drawing or has no float is returned unchanged as a success, so callers
// can't tell from the result whether the callback ran.
std::expected<InlineObject, CmdError> edit_float(Session& s, const doc::Pos& at,
                                                 doc::FunctionRef<void(doc::para::Float&)> edit) {
    return edit_obj(s, at, [&](InlineObject& o) {
        if (is_drawing(o))
            if (doc::para::Float* f = o.float_()) edit(*f);
    });
}

float norm_degrees(float deg) {
    if (!std::isfinite(deg)) return 0;
    // fmod keeps the sign of its input: -450 gives -90, which the next line turns into 270.
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360 as a float; this brings it back to 0
    // so that the range stays half open.
    return r >= 0 && r < 360.0f ? r : 0.0f;
}

// Turns or mirrors relative to the present state, whereas rotation sets absolute values. A left
// turn is stored as 270 so that the angle stays positive.
CmdResult rotate(Session& s, const Json& args) {
    const std::string_view dir = p::str(args, "direction").value_or("right");
    float turn = 0;
    bool flip_h = false, flip_v = false;
    if (dir == "right") {
        turn = 90;
    } else if (dir == "left") {
        turn = 270;
    } else if (dir == "flipHorizontal" || dir == "flipH") {
        flip_h = true;
    } else if (dir == "flipVertical" || dir == "flipV") {
        flip_v = true;
    } else {
        return std::unexpected(CmdError::bad_params("unknown direction `" + std::string(dir) + "`"));
    }
    const auto found = first_selected(s);
    if (!found) return std::unexpected(CmdError::not_available("no picture or shape selected"));
    const InlineObject turned = QW_TRY(edit_obj(s, found->first, [&](InlineObject& o) {
        doc::para::Float* f = o.float_();
        if (!f) return;
        float angle = norm_degrees(f->rot);
        // Mirroring a turned object also reverses the sense of its turn: flipping one at 30
        // degrees leaves it at 330 with the flag toggled. Two flips at once would cancel out,
        // hence the test for exactly one.
        if (flip_h != flip_v) angle = -angle;
        f->rot = norm_degrees(turn + angle);
        // Comparing with != works as an exclusive or, so the flag toggles when a flip is asked for
        // and otherwise keeps its value.
        f->flipH = f->flipH != flip_h;
        f->flipV = f->flipV != flip_v;
    }));
    return Json{{"object", docjson::to_value(turned)}};
}

// Sets the angle outright. A flip that isn't given keeps its current value, while an explicit
// false clears it.
CmdResult rotation(Session& s, const Json& args) {
    const float degrees = QW_TRY(p::req_f32(args, "degrees"));
    const auto flip_h = p::bool_(args, "flipH");
    const auto flip_v = p::bool_(args, "flipV");
    const auto found = first_selected(s);
    if (!found) return std::unexpected(CmdError::not_available("no picture or shape selected"));
    const InlineObject turned = QW_TRY(edit_obj(s, found->first, [&](InlineObject& o) {
        doc::para::Float* f = o.float_();
        if (!f) return;
        f->rot = norm_degrees(degrees);
        if (flip_h) f->flipH = *flip_h;
        if (flip_v) f->flipV = *flip_v;
    }));
    return Json{{"object", docjson::to_value(turned)}};
}

// Toggles objects in the set of picks. Entries are taken in the order `objects` (the first 1000),
// `pos`, `index`, and an object named twice is added and then removed again, unless it is the
// selected one.
CmdResult add_object(Session& s, const Json& args) {
    std::vector<const Json*> entries;
    if (const Json* list = p::member(args, "objects"); list && list->is_array())
        for (std::size_t i = 0; i < list->size() && i < 1000; ++i) entries.push_back(&(*list)[i]);
    if (const Json* pos = p::member(args, "pos")) entries.push_back(pos);
    if (const Json* index = p::member(args, "index")) entries.push_back(index);
    if (entries.empty()) return std::unexpected(CmdError::bad_params("`pos`, `index` or `objects` required"));
    // Filled at the first numeric entry and reused for the rest; that holds because the loop
    // changes selection and picks but not the document.
    std::optional<std::vector<std::pair<doc::Pos, InlineObject>>> listed;
    for (const Json* entry : entries) {
        const CmdError none = CmdError::bad_params("no picture or shape there");
        std::optional<doc::Pos> at;
        // A number that isn't negative is an index into all_objects; anything else is read as a
        // position. Both integer tests are needed, as the JSON library stores signed and unsigned
        // integers as different types.
        if (entry->is_number_unsigned() || (entry->is_number_integer() && entry->get<std::int64_t>() >= 0)) {
            if (!listed) listed = all_objects(s);
            const auto n = entry->get<std::uint64_t>();
            if (n < listed->size()) at = (*listed)[n].first;
        } else {
            at = parse_pos(*entry);
        }
        if (!at) return std::unexpected(none);
        if (!at->story.is_body()) {
            auto part = s.doc.parts.find(at->story.id);
            if (part == s.doc.parts.end() ||
                (part->second.kind != doc::PartKind::header && part->second.kind != doc::PartKind::footer))
                return std::unexpected(none);
        }
        if (!drawing_at(s.doc, *at)) return std::unexpected(none);
        // Without a selected object the entry becomes the selection, and old picks are dropped
        // because they belonged to an earlier one.
        if (!object_selection(s)) {
            s.picks.clear();
            s.selection = Selection{*at, past(*at)};
            continue;
        }
        // The selected object anchors the set and is never toggled off here.
        if (object_selection(s)->first == *at) continue;
        if (auto it = std::find(s.picks.begin(), s.picks.end(), *at); it != s.picks.end())
            s.picks.erase(it);
        else
            s.picks.push_back(*at);
    }
    Json selected = Json::array();
    for (const doc::Pos& p : picked_objects(s)) selected.push_back(pos_json(p));
    return Json{{"selected", selected}};
}

// Takes the same index as add_object, 0 when it is missing.
CmdResult select_objects(Session& s, const Json& args) {
    const std::size_t index = static_cast<std::size_t>(p::u64(args, "index").value_or(0));
    const auto list = all_objects(s);
    if (index >= list.size()) return std::unexpected(CmdError::plain("no such object"));
    const doc::Pos at = list[index].first;
    s.selection = Selection{at, past(at)};
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::objects
