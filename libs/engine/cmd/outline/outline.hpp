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

namespace quirewell::engine::cmd::outline {

struct OutlineState;

// SipHash-1-3 (zero keys) of a paragraph's text and a 0xFF byte; none for tables.
std::optional<std::uint64_t> text_hash(const doc::Blocks& body, std::size_t index);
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

// The operations the outline commands share: the heading level of every selected paragraph
// (`heading` off makes body text); the shown level (0 shows all), which empties the collapsed
// list; expanding and collapsing the target headings, one level a use or, with `whole`, all at
// once; and selecting a heading with its content.
CmdResult set_levels(Session& s, bool heading, std::uint8_t level);
CmdResult show_level(Session& s, std::uint8_t level);
CmdResult expand(Session& s, const Json& args, bool whole);
CmdResult collapse(Session& s, const Json& args, bool whole);
CmdResult select_subtree(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::outline
