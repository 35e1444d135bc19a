#pragma once
// The line patterns Enter tests before it splits a paragraph. Internal to the typing commands.
#include <cstddef>
#include <optional>
#include <vector>

#include "doc/model/position.hpp"
#include "doc/props/border.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd::text {

// The border a paragraph of one repeated symbol asks for on Enter, with the caret at `at`.
std::optional<doc::props::Border> border_line(const Session& s, const doc::Pos& at);
// The hyphen counts of a "+---+--+" paragraph on Enter, with the caret at `at`.
std::optional<std::vector<std::size_t>> table_line(const Session& s, const doc::Pos& at);

}  // namespace quirewell::engine::cmd::text
