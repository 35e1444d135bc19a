#pragma once
// The recipient list of a mail merge: loading it from JSON rows or delimited text, the records
// a filter and sort keys select, and the commands that load, filter and sort it.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/cmd/mailings/merge_tables.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::mailings {

inline constexpr std::size_t kMaxFields = 1000;
inline constexpr std::size_t kMaxRecords = 100000;
inline constexpr std::size_t kMaxRules = 64;
inline constexpr std::size_t kMaxSortKeys = 8;
// A list is read only up to 64 MiB, and holds at most 10,000,000 cells (fields × records): a
// file or a script's rows without these bounds would grow the program's memory without limit.
inline constexpr std::size_t kMaxListBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxCells = 10000000;

// The extension of the path's last component, ASCII lower-cased; none when no full stop follows
// its first character (".csv" has none) or the component is "..".
std::optional<std::string> extension(std::string_view path);
// Whether the name's extension is a workbook's the spreadsheet reader takes: xls, ods, xlsx, xlsm.
bool is_spreadsheet_name(std::string_view name);

// Delimited text as rows of cells (the delimiter chosen from the first line; quotes; blank
// rows dropped; at most 100,001 rows; reading stops past 10,000,000 cells).
std::vector<std::vector<std::string>> parse_csv(std::string_view text);
// The indexes of the records that pass the rules, ordered by the keys (stable).
std::vector<std::size_t> select_records(const std::vector<std::string>& fields,
                                        const std::vector<std::vector<std::string>>& all,
                                        const std::vector<FilterRule>& rules, const std::vector<SortKey>& sort);
// The rules of the member "rules" of the arguments, read against the list's fields.
std::expected<std::vector<FilterRule>, CmdError> parse_rules(const std::vector<std::string>& fields,
                                                             const Json& arguments);
// Sort keys from a "sort" value (nothing or null: none), read against the list's fields.
std::expected<std::vector<SortKey>, CmdError> parse_sort(const std::vector<std::string>& fields, const Json& value);

// Brings the session's records up to date with its list, rules and keys, and the merge fields
// of the document with the records.
void apply_filter(Session& s);
// {"of", "records", "rules", "sort"}
Json filter_result(const Session& s);

CmdResult recipients(Session& s, const Json& args);
CmdResult filter_recipients(Session& s, const Json& args);
CmdResult sort_recipients(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::mailings
