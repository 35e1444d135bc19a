#pragma once
// Cross-references: REF and PAGEREF fields pointing at a bookmark, showing the text, page,
// number or direction of a heading, a bookmark or a numbered caption. Headings and captions get
// a hidden "_Ref" bookmark around them, made once and reused.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/model/position.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::citations {

// The targets of a kind ("heading" and any unknown kind, "bookmark", "figure", "table",
// "equation") as (text, position) in reading order.
std::vector<std::pair<std::string, doc::Pos>> ref_targets(const Session& s, std::string_view kind);

// `insert.crossReference`: {"to"?, "target"?, "show"?}; without a target the texts of the
// targets, else {"inserted": the text shown}.
CmdResult cross_ref(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::citations
