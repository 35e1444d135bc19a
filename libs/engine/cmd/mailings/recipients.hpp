#pragma once
// The recipient list of a mail merge: loading it from JSON rows or delimited text, the records
// a filter and sort keys select, and the commands that load, filter and sort it.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cmd/mailings/merge_tables.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::mailings {

inline constexpr std::size_t kMaxFields = 1000;
inline constexpr std::size_t kMaxRecords = 100000;
inline constexpr std::size_t kMaxRules = 64;
inline constexpr std::size_t kMaxSortKeys = 8;
// A list is read only up to 64 MiB, and holds at most 10,000,000 cells (fields × records).
inline constexpr std::size_t kMaxListBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxCells = 10000000;

// Delimited text as rows of cells (the delimiter chosen from the first line; quotes; blank
// rows dropped; at most 100,001 rows; reading stops past 10,000,000 cells).
std::vector<std::vector<std::string>> parse_csv(std::string_view text);
// Heading cells as field names: trimmed, an empty one "Column n", a repeated one (ASCII case
// aside) numbered.
std::vector<std::string> field_names(const std::vector<std::string>& heading);
// The indexes of the records that pass the rules, ordered by the keys (stable).
std::vector<std::size_t> select_records(const std::vector<std::string>& fields,
                                        const std::vector<std::vector<std::string>>& all,
                                        const std::vector<FilterRule>& rules, const std::vector<SortKey>& sort);
// The `rules` and `sort` arguments, read against the list's fields.
std::expected<std::vector<FilterRule>, CmdError> parse_rules(const std::vector<std::string>& fields, const Json& value);
std::expected<std::vector<SortKey>, CmdError> parse_sort(const std::vector<std::string>& fields, const Json& value);

// Brings the session's records up to date with its list, rules and keys.
void apply_filter(Session& s);
// {"of", "records", "rules", "sort"}
Json filter_result(const Session& s);

CmdResult recipients(Session& s, const Json& args);
CmdResult filter_recipients(Session& s, const Json& args);
CmdResult sort_recipients(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::mailings
