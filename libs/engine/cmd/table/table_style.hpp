#pragma once
// Table styles through commands: finding the style a command names, deleting a user-defined
// table style (rebasing the styles built on it and restyling the tables that used it), and
// telling the built-in table styles apart.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "doc/forward.hpp"
#include "engine/command.hpp"

namespace quirewell::doc::styles {
struct Style;
}

namespace quirewell::engine::cmd::table_style {

// The id of the first table style whose id is the reference, else whose display name equals it
// ignoring ASCII case.
std::optional<std::string> table_style_id(const Session& s, std::string_view reference);
// The style a modify or delete command works on: "style", else the style of the table around
// the caret.
std::expected<std::string, CmdError> target(const Session& s, const Json& args);
// Handler of `table.deleteStyle`.
CmdResult delete_style(Session& s, const Json& args);
// Deletes the table style with exactly that id: {"deleted", "tables", "rebased"}.
CmdResult delete_(Session& s, std::string_view id);
// Whether the style is one of the built-in table styles (by its flag, id or name).
bool is_builtin_table_style(const doc::styles::Style& style);
// Gives the tables of the blocks (nested to 32 levels) that use the style the replacement, or
// no style; the number of tables changed. Tables that do not use it are not copied.
std::size_t restyle(doc::Blocks& blocks, std::string_view id, const std::optional<std::string>& replacement,
                    std::size_t depth);
// Whether the table or a table nested in it (to 32 levels) uses the style.
bool uses_style(const doc::table::Table& table, std::string_view id, std::size_t depth);

}  // namespace quirewell::engine::cmd::table_style
