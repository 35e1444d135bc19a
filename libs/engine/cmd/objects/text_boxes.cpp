// Text boxes: the box a command addresses, linking boxes into a chain the text runs through,
// breaking a chain, and the direction and anchoring of a box's text.
#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/white_space.hpp"
#include "doc/model/paragraph.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/cmd/objects/objects_internal.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::objects {
namespace {

namespace obj = doc::para::obj;

// Gives null both when no part has this id and when the part is of another kind, so callers need a
// single test before they treat an id as a text box.
const doc::Part* text_box_part(const doc::Document& d, std::uint32_t id) {
    auto it = d.parts.find(id);
    return it != d.parts.end() && it->second.kind == doc::PartKind::textBox ? &it->second : nullptr;
}

// Gives the anchoring shape's paragraph a new stamp, so that the box is laid out again.
std::expected<void, CmdError> touch_anchor(Session& s, const doc::Pos& at) {
    // The edit is empty on purpose: a box's body is kept in the document's parts, not in the
    // paragraph that holds its shape, so a change to the body alone would leave that paragraph as
    // it was.
    QW_TRY(edit_obj(s, at, [](doc::para::InlineObject&) {}));
    return {};
}

// The position found is just after the shape. Its placeholder, U+FFFC, takes three bytes in UTF-8,
// so an offset of 8 there means the shape itself is at 5. An offset below 3 has no room for a
// placeholder and gives none.
std::optional<doc::Pos> anchor_of(const Session& s, std::uint32_t id) {
    auto after = s.doc.text_box_anchor(id);
    if (!after || after->off < 3) return std::nullopt;
    return doc::Pos{after->story, after->path, after->off - 3};
}

// Looks the part up by id once more, so the reply carries the body as it stands after the edit, or
// null when the id no longer names a text box.
CmdResult body_result(const Session& s, std::uint32_t id) {
    const doc::Part* part = text_box_part(s.doc, id);
    return Json{{"textBox", id}, {"body", part ? docjson::to_value(part->body) : Json(nullptr)}};
}

}  // namespace

// Pairs the position of the shape that holds the box with the id of the box's part. A selected
// shape comes first; when it has no text box, the search goes on to the story the caret is in.
std::optional<std::pair<doc::Pos, std::uint32_t>> text_box_target(const Session& s) {
    if (const auto found = first_selected(s))
        if (const auto* shape = found->second.as<obj::Shape>(); shape && shape->story)
            if (text_box_part(s.doc, *shape->story)) return std::pair{found->first, *shape->story};
    // The focus end of the selection alone decides here. The body story is refused first, since it
    // is no part.
    const doc::StoryRef story = s.selection.focus.story;
    if (story.is_body() || !text_box_part(s.doc, story.id)) return std::nullopt;
    const auto at = anchor_of(s, story.id);
    if (!at) return std::nullopt;
    return std::pair{*at, story.id};
}

// The shared path of the commands that change a box's body: find the box, run `edit` on the stored
// body, then stamp the anchor's paragraph, then report. `edit` has run by the time this returns,
// so callers may capture their locals by reference.
CmdResult set_text_body(Session& s, doc::FunctionRef<void(doc::TextBody&)> edit) {
    const auto target = text_box_target(s);
    if (!target) return std::unexpected(CmdError::not_available("select a text box first"));
    auto it = s.doc.parts.find(target->second);
    if (it == s.doc.parts.end()) return std::unexpected(CmdError::plain("text box vanished"));
    edit(it->second.body);
    QW_TRY(touch_anchor(s, target->first));
    return body_result(s, target->second);
}

// Without `dir` the text becomes horizontal. An unknown word is refused before the box is looked
// for, so nothing has changed by then.
CmdResult text_direction(Session& s, const Json& args) {
    const std::string_view word = p::str(args, "dir").value_or("horz");
    doc::TextVert vert;
    if (word == "horz" || word == "horizontal")
        vert = doc::TextVert::horz;
    else if (word == "vert" || word == "rotate90")
        vert = doc::TextVert::vert;
    else if (word == "vert270" || word == "rotate270")
        vert = doc::TextVert::vert270;
    else if (word == "zuvaArtVert" || word == "stacked")
        vert = doc::TextVert::stacked;
    else
        return std::unexpected(CmdError::bad_params("unknown text direction `" + std::string(word) + "`"));
    return set_text_body(s, [&](doc::TextBody& b) { b.vert = vert; });
}

// Accepts short and long words for each anchoring, and a missing `anchor` means the top. As with
// the direction, the word is settled before the document is touched.
CmdResult align_text(Session& s, const Json& args) {
    const std::string_view word = p::str(args, "anchor").value_or("t");
    doc::props::VAlign anchor;
    if (word == "t" || word == "top")
        anchor = doc::props::VAlign::top;
    else if (word == "ctr" || word == "middle" || word == "center")
        anchor = doc::props::VAlign::center;
    else if (word == "b" || word == "bottom")
        anchor = doc::props::VAlign::bottom;
    else
        return std::unexpected(CmdError::bad_params("unknown text alignment `" + std::string(word) + "`"));
    return set_text_body(s, [&](doc::TextBody& b) { b.anchor = anchor; });
}

// Every check on the two boxes comes before the one write to `next`, so a refused link leaves the
// chain as it was.
CmdResult link_text_box(Session& s, const Json& args) {
    const auto source = text_box_target(s);
    if (!source) return std::unexpected(CmdError::not_available("select a text box first"));
    const Json* given = p::member(args, "target");
    if (!given) return std::unexpected(CmdError::bad_params("`target`: the text box to link to"));
    std::optional<doc::Pos> at;
    // A whole number of zero or more is an index into the list of all objects, so 2 means the
    // third one. Anything else is read as a position.
    if (given->is_number_unsigned() || (given->is_number_integer() && given->get<std::int64_t>() >= 0)) {
        const auto list = all_objects(s);
        // An index past the end leaves `at` empty and is reported below as no object.
        if (const auto n = given->get<std::uint64_t>(); n < list.size()) at = list[n].first;
    } else {
        at = parse_pos(*given);
    }
    if (!at) return std::unexpected(CmdError::bad_params("no object there"));
    // A given position may point at no paragraph or no object, so each step hands a null on to the
    // single test that follows.
    const doc::para::Paragraph* para = s.doc.para(at->story, at->path);
    const doc::para::InlineObject* o = para ? para->object_at(static_cast<std::size_t>(at->off)) : nullptr;
    const auto* shape = o ? o->as<obj::Shape>() : nullptr;
    if (!shape || !shape->story || !text_box_part(s.doc, *shape->story))
        return std::unexpected(CmdError::bad_params("the target isn't a text box"));
    const std::uint32_t from = source->second, to = *shape->story;
    // A box has room for one `next`, so linking again would silently drop the rest of the old
    // chain.
    if (const doc::Part* part = text_box_part(s.doc, from); part && part->body.next)
        return std::unexpected(CmdError::plain("this text box is already linked: break the link first"));
    // A target already in the chain would close a loop. The source is compared separately because
    // there may be no chain to search.
    const auto chain = s.doc.text_box_chain(from);
    if (to == from || (chain && std::find(chain->begin(), chain->end(), to) != chain->end()))
        return std::unexpected(
            CmdError::plain("a text box can't link to itself or to a box its text already runs through"));
    // A link is stored in the box it leaves, so finding one that arrives at the target takes a
    // walk over all parts. With the check on `next` above, this keeps each linked box to one
    // successor and the target to one predecessor.
    for (const auto& [id, part] : s.doc.parts)
        if (part.kind == doc::PartKind::textBox && part.body.next == to)
            return std::unexpected(CmdError::plain("another text box already links to that one"));
    // White space alone counts as empty.
    if (!base::trim_white_space(s.doc.story_text(doc::StoryRef::Part(to), false)).empty())
        return std::unexpected(CmdError::plain("the text box to link to must be empty"));
    auto it = s.doc.parts.find(from);
    if (it == s.doc.parts.end()) return std::unexpected(CmdError::plain("text box vanished"));
    it->second.body.next = to;
    // Both anchors are stamped, because the link affects the box the text leaves and the box it
    // enters.
    QW_TRY(touch_anchor(s, source->first));
    QW_TRY(touch_anchor(s, *at));
    return Json{{"textBox", from}, {"next", to}};
}

// Clears the link out of this box only. In a chain A to B to C, breaking at A leaves B linked to
// C.
CmdResult break_link(Session& s, const Json&) {
    const auto target = text_box_target(s);
    if (!target) return std::unexpected(CmdError::not_available("select a text box first"));
    auto it = s.doc.parts.find(target->second);
    if (it == s.doc.parts.end()) return std::unexpected(CmdError::plain("text box vanished"));
    if (!it->second.body.next) return std::unexpected(CmdError::not_available("this text box isn't linked to another"));
    it->second.body.next.reset();
    QW_TRY(touch_anchor(s, target->first));
    return Json{{"textBox", target->second}};
}

}  // namespace quirewell::engine::cmd::objects
