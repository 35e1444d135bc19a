#pragma once
// The outline view: heading levels of the body's blocks, which blocks a show level and the
// collapsed headings hide, keeping collapsed headings attached through edits, moving shown
// paragraphs with their hidden content, and the outline commands.
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "doc/model/block.hpp"
#include "doc/styles/style_sheet.hpp"
#include "engine/command.hpp"

namespace quirewell::engine {
struct OutlineState;
}

namespace quirewell::engine::cmd::outline {

// One level per body block: 1 to 9 for headings, 10 for body text and tables.
std::vector<std::uint8_t> levels(const doc::Blocks& body, const doc::Document& d);
// One flag per block: hidden by a collapsed shown heading above it or by the show level.
std::vector<bool> hidden(const std::vector<std::uint8_t>& levels, const std::set<std::size_t>& collapsed,
                         std::uint8_t show_level);
// SipHash-1-3 (zero keys) of a paragraph's text and a 0xFF byte; none for tables.
std::optional<std::uint64_t> text_hash(const doc::Blocks& body, std::size_t index);
// The first block after the heading that is not deeper than it (the block count when none).
std::size_t subtree_end(const std::vector<std::uint8_t>& levels, std::size_t heading);
// Opens the heading at `heading` with every heading below it: removes from the collapsed set
// each index from the heading up to the end of its subtree (just the heading itself for a level
// of 10 or more); an index at or past the number of paragraphs removes nothing.
void expand_all(std::set<std::size_t>& collapsed, const std::vector<std::uint8_t>& levels, std::size_t heading);
// The headings an expand or collapse acts on: the "block" argument's heading, else the
// headings in the selected blocks, else the nearest heading before the selection.
std::vector<std::size_t> targets(const Session& s, const Json& args);
// The position at the end of a paragraph's text; for a table, the start of the next block,
// clamped into the document (the clamp needs the whole document, not the body alone).
doc::Pos block_end(const doc::Document& d, std::size_t index);
// The collapsed indexes with the show level turned into collapsed headings; the show level
// becomes 0.
std::set<std::size_t> settle_show_level(Session& s);
// Stores the set as the collapsed list, each index with its text hash (tables dropped).
void set_collapsed(Session& s, const std::set<std::size_t>& set);
// The collapsed headings inside the selected collapsed headings' subtrees that are hidden, as
// (index, level); empty outside the outline view.
std::vector<std::pair<std::size_t, std::uint8_t>> hidden_subheadings(const Session& s);
// In the outline view with both ends in top-level body paragraphs: moves the shown paragraphs
// with the hidden content under them past the next shown paragraph; none elsewhere.
std::optional<CmdResult> move_shown(Session& s, bool up);

}  // namespace quirewell::engine::cmd::outline

namespace quirewell::engine::cmd::outline {

CmdResult promote_to_heading1(Session& s, const Json& a);
CmdResult promote(Session& s, const Json& a);
CmdResult demote(Session& s, const Json& a);
CmdResult demote_to_body(Session& s, const Json& a);
CmdResult level(Session& s, const Json& a);
CmdResult move_up(Session& s, const Json& a);
CmdResult move_down(Session& s, const Json& a);
CmdResult expand(Session& s, const Json& a);
CmdResult collapse(Session& s, const Json& a);
CmdResult toggle(Session& s, const Json& a);
CmdResult select_subtree(Session& s, const Json& a);
CmdResult show_level_cmd(Session& s, const Json& a);
CmdResult show_level1(Session& s, const Json& a);
CmdResult show_level2(Session& s, const Json& a);
CmdResult show_level3(Session& s, const Json& a);
CmdResult show_level4(Session& s, const Json& a);
CmdResult show_level5(Session& s, const Json& a);
CmdResult show_level6(Session& s, const Json& a);
CmdResult show_level7(Session& s, const Json& a);
CmdResult show_level8(Session& s, const Json& a);
CmdResult show_level9(Session& s, const Json& a);
CmdResult show_all(Session& s, const Json& a);
CmdResult first_line_only(Session& s, const Json& a);
CmdResult show_formatting(Session& s, const Json& a);
CmdResult close(Session& s, const Json& a);
CmdResult state(Session& s, const Json& a);

}  // namespace quirewell::engine::cmd::outline
