#pragma once
// The page-setup commands: the sections a command changes, the caret's section, the result they
// give, and the handlers of the `layout.` commands.
//
// Arguments are read with the tolerant readers of engine/p.hpp: a length is `p::f32`, a count
// `p::u64`, a switch `p::bool_` and a keyword `p::str`; a member of another type counts as
// absent. Most handlers answer with the section result: the caret's section after the change,
// in the document JSON form.
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/function_ref.hpp"
#include "doc/model/position.hpp"
#include "doc/props/para_props.hpp"
#include "doc/props/section_props.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::page {

using Json = nlohmann::json;

// ---- what a command acts on ----

// In a header or footer, the position among the document's sections of the section it is being
// edited for: that of the page it was opened on when that page shows it, else the first section
// that names it. None in the main text and in other parts. The caret's path there indexes the
// header's own paragraphs: read as a body block index it would name some unrelated section
// (mostly the first), so the Header & Footer tab's settings would change the wrong section.
std::optional<std::size_t> edited_section(const Session& s);
// A copy of the properties of the section holding the top-level block of the selection's focus,
// or in a header or footer of the section it is edited for; the first section when none ends at
// or after the block.
doc::section::SectionProps sect(const Session& s);
// The end block of every section the selection touches, in body order; in a header or footer,
// the section it is edited for.
std::vector<std::size_t> selected_section_ends(const Session& s);
// Applies the change to every section the selection touches.
void each_selected(Session& s, doc::FunctionRef<void(doc::section::SectionProps&)> change);
// The end block of every section of the document, in body order.
std::vector<std::size_t> all_section_ends(const Session& s);
// The caret's section in the document JSON form.
Json section_result(const Session& s);
// The text width of a section: the page width less the side margins and the gutter, at least
// 18 pt (also when that is not a number).
float text_width(const doc::section::SectionProps& props);

// ---- what the ribbon marks ----

// The margin preset in force in the caret's section: "normal", "narrow", "moderate", "wide",
// "mirrored" or "office2003".
std::optional<std::string_view> margins_preset_at(const Session& s);
// The column preset in force in the caret's section: "one", "two", "three", "left" or "right".
std::optional<std::string_view> columns_preset_at(const Session& s);
// The text direction in force at the caret: its table cell's, its text box's or its section's.
doc::props::TextDirection text_direction_at(const Session& s);
// {"type", "linePitch", "charSpace", "charPitch", "linesPerPage", "charsPerLine"} of a section's
// document grid for the base font size.
Json grid_result(const doc::section::SectionProps& props, float base_size);

// Where `p` lands after the paragraph was split at `split`, its tail becoming the paragraph
// that starts at `next`.
doc::Pos shifted_by_split(const doc::Pos& p, const doc::Pos& split, const doc::Pos& next);

// The character indices at which a word may be hyphenated, ascending.
using HyphenPoints = std::function<std::vector<std::size_t>(std::string_view word)>;
// The manual hyphenation scan: the first word at or after `from` that begins a line of a body
// paragraph and could have been hyphenated at the end of the line before, with its points and
// the largest point that fits there ({"zuva", "pos", "points", "suggest"}); {"done": true}
// without one. The command passes the proofing core's English points.
Json next_hyphenation(Session& s, const doc::Pos& from, const HyphenPoints& points);

// ---- handlers ----

CmdResult margins(Session& s, const Json& args);
CmdResult orientation(Session& s, const Json& args);
CmdResult size(Session& s, const Json& args);
CmdResult vertical_align(Session& s, const Json& args);
CmdResult section_rtl(Session& s, const Json& args);
CmdResult different_first_page(Session& s, const Json& args);
CmdResult different_odd_even(Session& s, const Json& args);
CmdResult page_number_format(Session& s, const Json& args);
CmdResult page_setup(Session& s, const Json& args);
CmdResult section_query(Session& s, const Json& args);

CmdResult columns(Session& s, const Json& args);
CmdResult breaks(Session& s, const Json& args);

CmdResult line_numbers(Session& s, const Json& args);
CmdResult hyphenation(Session& s, const Json& args);
CmdResult manual_hyphenation(Session& s, const Json& args);
CmdResult text_direction(Session& s, const Json& args);
CmdResult document_grid(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::page
