#pragma once
// The outline module's own steps (the engine's reading of the body's outline levels and hidden
// flags, subtree ends, opening a heading whole, re-attaching a collapsed heading) and the
// handlers its command records name. Internal to the engine's outline commands.
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "engine/cmd/outline/outline.hpp"

namespace quirewell::engine::cmd::outline {

// One level per body block: 1 to 9 for headings, 10 for body text and tables.
std::vector<std::uint8_t> levels(const doc::Blocks& body, const doc::Document& d);
// One flag per block: hidden by a collapsed shown heading above it or by the show level.
std::vector<bool> hidden(const std::vector<std::uint8_t>& levels, const std::set<std::size_t>& collapsed,
                         std::uint8_t show_level);
// The first block after the heading that is not deeper than it (the block count when none).
std::size_t subtree_end(const std::vector<std::uint8_t>& levels, std::size_t heading);
// Opens the heading at `heading` with every heading below it: removes from the collapsed set
// each index from the heading up to the end of its subtree (just the heading itself for a level
// of 10 or more); an index at or past the number of paragraphs removes nothing.
void expand_all(std::set<std::size_t>& collapsed, const std::vector<std::uint8_t>& levels, std::size_t heading);
// The block of `range` to re-attach a collapsed heading to: a heading (level 1 to 9) not yet
// claimed whose text hash matches, nearest to the remembered index, the lower index on a tie.
std::optional<std::size_t> best_heading(const std::vector<uint8_t>& levels, const std::set<std::size_t>& claimed,
                                        const std::vector<std::optional<uint64_t>>& hashes,
                                        std::size_t remembered_index, uint64_t remembered_hash, std::size_t first,
                                        std::size_t end);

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
