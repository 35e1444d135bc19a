#pragma once
// Steps of the recipient commands that live beside the merge tables: reading a sort key, finding
// a rule's or key's column, ordering records, turning inline rows into texts and choosing the
// separator of CSV text. Internal to the mailings commands.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/cmd/mailings/merge_tables.hpp"
#include "engine/cmd_error.hpp"

namespace quirewell::engine::cmd::mailings {

// One element of a "sort" argument.
std::expected<SortKey, CmdError> read_sort_key(const Json& element, const std::vector<std::string>& fields);

// Column of a rule or key field: the first field equal to the trimmed name, ASCII case aside.
std::optional<std::size_t> column_of(const std::vector<std::string>& fields, std::string_view name);
// Orders record indexes (stably) by the sort keys whose field is a column; keys without one are left out.
void order_records(std::vector<std::size_t>& indexes, const std::vector<std::vector<std::string>>& records,
                   const std::vector<std::string>& fields, const std::vector<SortKey>& keys);

// "fields" values as trimmed texts (at most 1,000).
std::vector<std::string> field_texts(const Json& fields);
// One list row as cell texts, untrimmed: its first `field_count` values.
std::vector<std::string> row_texts(const Json& row, std::size_t field_count);
// The separator of CSV text: the most frequent of comma, semicolon and tab in the first line,
// the later candidate winning a tie.
char csv_delimiter(std::string_view text);

}  // namespace quirewell::engine::cmd::mailings
