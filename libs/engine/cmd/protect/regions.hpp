#pragma once
// What lies outside the editable regions of a protected document, and whether a command
// changed it. The editable regions are the permission ranges that apply to the user, or, in
// forms protection, the contents of the content controls whose lock lets them be filled in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/box.hpp"
#include "doc/cow.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/table.hpp"
#include "doc/props/char_props.hpp"
#include "doc/props/para_props.hpp"
#include "doc/props/section_props.hpp"

namespace quirewell::doc {
class Document;
}

namespace quirewell::engine::cmd::protect {

// One element of the content outside the editable regions. Besides text, objects and paragraph
// ends, a table that starts outside them is a piece of its own: its properties, grid, rows and
// cells without their text (the paragraphs of its cells are pieces of their own), so that
// resizing or restructuring it counts as a change; a paragraph end carries the section break
// it may hold.
struct Piece {
    enum class Kind : std::uint8_t { text, object, paragraphEnd, table };
    Kind kind = Kind::text;
    std::string text;                               // text
    doc::Cow<doc::props::CharProps> chars;          // text: its run's; paragraph end: the mark's
    std::optional<doc::para::InlineObject> object;  // object: none for a placeholder without one
    doc::Cow<doc::props::ParaProps> para;           // paragraph end
    doc::Box<doc::section::SectionProps> section;   // paragraph end
    doc::Box<doc::table::Table> table;              // table: its shape, the cells emptied
    bool operator==(const Piece&) const = default;
};

// Whether a permission range with this editor group and editor applies to the user `author`:
// the group is "everyone" in any ASCII case, or the editor is not empty and equals the author
// name trimmed of white space at both ends, ignoring ASCII case (the editor is not trimmed).
bool applies_to(std::string_view group, std::string_view editor, std::string_view author);

// The pieces outside the permission ranges of `user`, or with no user outside the fillable
// content controls, over the body and then the parts by ascending id.
std::vector<Piece> outside(const doc::Document& d, std::optional<std::string_view> user);

}  // namespace quirewell::engine::cmd::protect
