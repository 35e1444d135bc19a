#pragma once
// Whole list definitions as JSON: reading the nine levels of a list, defining a list (new or
// in place) from levels laid over a base, linking paragraph styles to levels, and the JSON
// form of one level that the multilevel list dialog builds and reads.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "doc/function_ref.hpp"
#include "doc/styles/numbering.hpp"
#include "engine/command.hpp"

namespace quirewell::doc::para {
struct Paragraph;
}

namespace quirewell::engine::cmd::lists {

// Handlers of `list.get` and `list.define`.
CmdResult get(Session& s, const Json& a);
CmdResult define(Session& s, const Json& a);

// One level as its JSON object, members in name order.
Json level_json(const doc::numbering::Level& level);
// The base level with the members of the JSON object applied; members that do not read leave
// the base's values.
doc::numbering::Level level_from(const doc::numbering::Level& base, std::uint8_t index, const Json& value);
// The nine levels of the list as it numbers paragraphs now: override, definition, default.
std::vector<doc::numbering::Level> levels_of(const Session& s, std::uint32_t num);
// The level of that index of a new list.
doc::numbering::Level default_level(std::uint8_t index);
// The list of the paragraph at the caret, its own or its style's; none for list 0.
std::optional<std::uint32_t> caret_list(const Session& s);
// Renews the change stamp of every paragraph the predicate accepts, in the body and then in
// every part, tables included.
std::expected<void, CmdError> touch_where(Session& s, doc::FunctionRef<bool(const doc::para::Paragraph&)> accepts);
}  // namespace quirewell::engine::cmd::lists
