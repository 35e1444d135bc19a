#pragma once
// The page-setup commands: the sections a command changes, the caret's section, the result they
// give, and the handlers of the `layout.` commands.
//
// Arguments are read with the tolerant readers of engine/p.hpp: a length is `p::f32`, a count
// `p::u64`, a switch `p::bool_` and a keyword `p::str`; a member of another type counts as
// absent. Most handlers answer with the section result: the caret's section after the change,
// in the document JSON form.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/model/position.hpp"
#include "doc/props/para_props.hpp"
#include "doc/props/section_props.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::page {

using Json = nlohmann::json;

// ---- what a command acts on ----

// A copy of the properties of the section holding the top-level block of the selection's focus,
// or in a header or footer of the section it is edited for; the first section when none ends at
// or after the block.
doc::section::SectionProps sect(const Session& s);
// The end block of every section the selection touches, in body order; in a header or footer,
// the section it is edited for.
std::vector<std::size_t> selected_section_ends(const Session& s);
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
