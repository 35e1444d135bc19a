#pragma once
// The paragraph formatting commands: one change carried to every selected paragraph, the
// resolved properties of the current paragraph, and the handlers of the para.* and styles.*
// records.
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "doc/function_ref.hpp"
#include "doc/model/position.hpp"
#include "doc/props/para_props.hpp"
#include "doc/styles/numbering.hpp"
#include "doc/styles/resolve.hpp"
#include "doc/styles/style_sheet.hpp"
#include "doc/text/collate.hpp"
#include "engine/command.hpp"

namespace quirewell::doc {
class Document;
}

namespace quirewell::engine::cmd::para {

using Change = doc::FunctionRef<void(doc::props::ParaProps&)>;

// Applies the change to the own properties of every selected paragraph (renewing their
// stamps); gives the selection.
CmdResult fmt(Session& s, Change change);
// The resolved properties of the current paragraph: the last covered paragraph when the focus
// ends the selection, else the focus paragraph.
doc::resolve::ResolvedPara cur(const Session& s);

// Alignment, direction, indents, spacing, flags, outline level, East Asian typography, set.
CmdResult align_left(Session& s, const Json& a);
CmdResult align_center(Session& s, const Json& a);
CmdResult align_right(Session& s, const Json& a);
CmdResult justify(Session& s, const Json& a);
CmdResult distribute(Session& s, const Json& a);
CmdResult set_align(Session& s, const Json& a);
CmdResult rtl(Session& s, const Json& a);
CmdResult ltr(Session& s, const Json& a);
CmdResult indent(Session& s, const Json& a);
CmdResult outdent(Session& s, const Json& a);
CmdResult hanging_indent(Session& s, const Json& a);
CmdResult remove_hanging(Session& s, const Json& a);
CmdResult indents(Session& s, const Json& a);
CmdResult line_spacing(Session& s, const Json& a);
CmdResult single(Session& s, const Json& a);
CmdResult double_(Session& s, const Json& a);
CmdResult one_and_half(Session& s, const Json& a);
CmdResult spacing(Session& s, const Json& a);
CmdResult add_space_before(Session& s, const Json& a);
CmdResult remove_space_after(Session& s, const Json& a);
CmdResult reset(Session& s, const Json& a);
CmdResult keep_next(Session& s, const Json& a);
CmdResult keep_lines(Session& s, const Json& a);
CmdResult page_break_before(Session& s, const Json& a);
CmdResult widow_control(Session& s, const Json& a);
CmdResult outline_level(Session& s, const Json& a);
CmdResult asian_typography(Session& s, const Json& a);
CmdResult set_props(Session& s, const Json& a);
CmdResult dialog(Session& s, const Json& a);

// Shading, borders and tab stops.
CmdResult shading(Session& s, const Json& a);
CmdResult borders(Session& s, const Json& a);
CmdResult tabs(Session& s, const Json& a);
// The border set a `sides` object names: "top", "bottom" and "between" with the vertical
// space, "left" and "right" with the horizontal one; other sides absent.
std::expected<doc::props::Borders, CmdError> border_sides(const Json& sides, float vertical, float horizontal);

// Bullets, numbering and list levels.
CmdResult bullets(Session& s, const Json& a);
CmdResult numbering(Session& s, const Json& a);
CmdResult multilevel(Session& s, const Json& a);
CmdResult list_level(Session& s, const Json& a);
CmdResult restart_numbering(Session& s, const Json& a);
// The handler the three list buttons share: takes the selection out of its list when it all is
// in a list of the kind, else continues the list above, reuses a bullet list or starts a list.
CmdResult list(Session& s, const Json& a, doc::numbering::ListKind fallback);
// Which list buttons show as active for a paragraph's resolved list reference: bullets,
// numbering, multilevel.
std::array<bool, 3> list_buttons(const doc::Document& d, const std::optional<doc::props::NumRef>& ref);

// Sorting and moving paragraphs. The natural key of a text: the number its leading ASCII digits
// read as (after trimming), and its collation key; keys with a number come first, by value.
struct NaturalKey {
    std::optional<double> number;
    doc::collate::SortKey key;
};
NaturalKey natural_key(std::string_view text, std::optional<std::string_view> lang);
std::strong_ordering natural_cmp(const NaturalKey& a, const NaturalKey& b);
CmdResult sort(Session& s, const Json& a);
// Moves the selected paragraphs one paragraph up or down, past their neighbour.
CmdResult move_paras(Session& s, bool up);
CmdResult move_up(Session& s, const Json& a);
CmdResult move_down(Session& s, const Json& a);

// Styles: apply, headings, create, modify, delete.
CmdResult apply_style(Session& s, const Json& a);
CmdResult normal(Session& s, const Json& a);
CmdResult heading1(Session& s, const Json& a);
CmdResult heading2(Session& s, const Json& a);
CmdResult heading3(Session& s, const Json& a);
CmdResult apply_styles(Session& s, const Json& a);
// One heading level up (`promote`) or down for the selected paragraphs: list paragraphs change
// their list level, headings their heading style, body text becomes a heading when promoted;
// hidden sub-headings of collapsed headings move with them.
CmdResult outline_step(Session& s, bool promote);
CmdResult create_style(Session& s, const Json& a);
CmdResult modify_style(Session& s, const Json& a);
CmdResult delete_style(Session& s, const Json& a);
CmdResult update_to_match(Session& s, const Json& a);

// Style lists, the Styles pane and visibility.
CmdResult manage_styles(Session& s, const Json& a);
CmdResult list_styles(Session& s, const Json& a);
CmdResult styles_pane(Session& s, const Json& a);
CmdResult set_visibility(Session& s, const Json& a);
CmdResult add_to_gallery(Session& s, const Json& a);
// The Manage Styles list: every style but numbering styles and the character halves of linked
// pairs, in recommended (priority, name) or alphabetical order.
Json manage_list(const Session& s, bool alphabetical);
// What the style itself sets of font, size, effects, colour, alignment, spacing and indent.
Json own_format(const doc::styles::Style& st);
// The properties without every member (other than the style, link and revision marks) whose
// value equals the reference's.
doc::props::CharProps strip_matching(const doc::props::CharProps& props, const doc::props::CharProps& reference);
// The id of the heading style of the level (1 to 9), copied in from the built-in sheet with
// its linked character style when the document lacks it.
std::string ensure_heading_style(Session& s, std::uint8_t level);
// Makes the paragraph a heading of the level (1 to 9), or body text.
std::expected<void, CmdError> set_heading(Session& s, doc::StoryRef story, const doc::Path& path, bool heading,
                                          std::uint8_t level);

}  // namespace quirewell::engine::cmd::para
