#pragma once
// The handlers of the object commands that move, size, copy, turn and pick pictures, shapes,
// text boxes and groups, and the steps they share: editing an object in place, moving it to a
// page position (re-anchoring it in the paragraph under its new place) and unaligning it.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/function_ref.hpp"
#include "doc/model/document.hpp"
#include "doc/model/position.hpp"
#include "engine/cmd/objects/selected.hpp"
#include "engine/cmd_error.hpp"
#include "engine/command.hpp"
#include "geom/geometry.hpp"
#include "layout/forward.hpp"

namespace quirewell::engine::cmd::objects {

// The single selected drawing object: the selection covers exactly its placeholder.
std::optional<std::pair<doc::Pos, doc::para::InlineObject>> object_selection(const Session& s);
// The selected object followed by the objects added to it (`Session::picks`) that still hold a
// drawing object; empty without a selected object.
std::vector<doc::Pos> picked_objects(const Session& s);

// Whether the text of a shape (text box) lies in a story of its own.
bool is_text_box(const doc::para::InlineObject& o);

// Applies `edit` to the object at `at` and renews its paragraph's stamp; a copy after the edit.
std::expected<doc::para::InlineObject, CmdError> edit_obj(Session& s, const doc::Pos& at,
                                                          doc::FunctionRef<void(doc::para::InlineObject&)> edit);
// The same for the placement of a picture, graphic, shape or group (other kinds are left as
// they are).
std::expected<doc::para::InlineObject, CmdError> edit_float(Session& s, const doc::Pos& at,
                                                            doc::FunctionRef<void(doc::para::Float&)> edit);
// The drawing objects of the main story (table cells included) in reading order: the
// Selection Pane's list, whose place in it is an object's index.
std::vector<std::pair<doc::Pos, doc::para::InlineObject>> all_objects(const Session& s);

// Moves the object at `at` so that its top-left corner lies at (x, y) on page `page` (the page
// it is shown on when none): it floats, is anchored in the paragraph under its new place and its
// offsets are set so the layout shows it there. w × h is its size. Gives its new position.
std::expected<doc::Pos, CmdError> move_object(Session& s, const doc::Pos& at, std::optional<std::size_t> page, float x,
                                              float y, float w, float h);
// The paragraph (outside tables) of `story` whose first line starts nearest above (x, y) in the
// column under x on the page; none when the page holds no such paragraph start.
std::optional<doc::Path> anchor_paragraph(const doc::Document& d, const std::vector<layout::Page>& pages,
                                          std::size_t page, doc::StoryRef story, float x, float y);
// The start of the text line of `story` (outside tables) nearest to y on the page.
std::optional<doc::Pos> nearest_line(const std::vector<layout::Page>& pages, std::size_t page, doc::StoryRef story,
                                     float y);
// Turns the alignment of the first selected object into plain offsets, keeping it in place.
std::expected<void, CmdError> unalign(Session& s);

CmdResult bounds(Session& s, const Json& args);
CmdResult copy_to(Session& s, const Json& args);
CmdResult nudge(Session& s, const Json& args);
CmdResult rotate(Session& s, const Json& args);
CmdResult rotation(Session& s, const Json& args);
// The selected picture's crop fractions and, in the same step, its display size.
CmdResult crop(Session& s, const Json& args);
// The selected object's display size: {"object"}.
CmdResult size(Session& s, const Json& args);
CmdResult add_object(Session& s, const Json& args);
// Wrapping, stacking and placement of the first selected object: {"object"}.
CmdResult wrap(Session& s, const Json& args);
CmdResult wrap_text(Session& s, const Json& args);
CmdResult bring_forward(Session& s, const Json& args);
CmdResult send_backward(Session& s, const Json& args);
CmdResult move_with_text(Session& s, const Json& args);
CmdResult position(Session& s, const Json& args);
CmdResult align(Session& s, const Json& args);
// The first selected shape's fill, outline and preset geometry (a canvas's background and
// border): {"object"}.
CmdResult shape_fill(Session& s, const Json& args);
CmdResult shape_outline(Session& s, const Json& args);
CmdResult change_shape(Session& s, const Json& args);
// Shadow, glow and soft edge of every selected and picked shape: {"effects", "shapes"}.
CmdResult shape_effects(Session& s, const Json& args);

// A member of a group as the group shows it: its frame on the page (unrotated) and its spin.
struct ShownMember {
    doc::para::InlineObject object;
    geom::Rect rect;
    geom::Spin spin;
};
// The members a group shows in the page frame `rect` (its first 1,000 that are not groups
// themselves), placed and turned as the group shows them; empty for anything but a group.
std::vector<ShownMember> shown_members(const doc::para::InlineObject& object, const geom::Rect& rect);
// Groups the picked floating objects of one story and page: {"object", "pos"}.
CmdResult group(Session& s, const Json& args);
// Dissolves the selected group into free objects in its place, the first selected and the
// others picked with it.
CmdResult ungroup(Session& s, const Json& args);
CmdResult select_objects(Session& s, const Json& args);
// The Selection Pane's list of the main story's objects.
CmdResult objects_list(Session& s, const Json& args);

// The text box a text-box command addresses: the selected text-box shape, else the box whose
// text holds the caret; the anchoring shape's position and the box's part id.
std::optional<std::pair<doc::Pos, std::uint32_t>> text_box_target(const Session& s);
// Applies `edit` to the addressed box's body settings: {"textBox", "body"}.
CmdResult set_text_body(Session& s, doc::FunctionRef<void(doc::TextBody&)> edit);
CmdResult text_direction(Session& s, const Json& args);
CmdResult align_text(Session& s, const Json& args);
CmdResult link_text_box(Session& s, const Json& args);
CmdResult break_link(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::objects
