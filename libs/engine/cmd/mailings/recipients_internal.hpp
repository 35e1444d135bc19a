#pragma once
// The steps that turn the arguments of the recipient list command into the list: JSON rows, and
// rows read from text or a workbook with their heading row. Internal to the mail-merge commands.
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "engine/command.hpp"

namespace quirewell::engine::cmd::mailings {

// Heading cells as field names: trimmed, an empty one "Column n", a repeated one (ASCII case
// aside) numbered.
std::vector<std::string> field_names(const std::vector<std::string>& heading);
// Field names and records.
using RecipientTable = std::pair<std::vector<std::string>, std::vector<std::vector<std::string>>>;
// The table of JSON rows: the members "rows" (an array; no table otherwise) and "fields" of the
// arguments. Names from "fields" are trimmed, else the object rows' member names in order of
// first appearance; at most 1,000 names and 100,000 rows; cells are not trimmed.
std::expected<RecipientTable, CmdError> table_from_rows(const Json& arguments);
// The field names and records of rows read from text or a workbook: the first row names the
// fields, or with `headers` false the fields are "Column 1" to the widest row's "Column n";
// at most 100,000 records, each padded or cut to the names.
std::expected<RecipientTable, CmdError> header_split(std::vector<std::vector<std::string>> rows, bool headers);

}  // namespace quirewell::engine::cmd::mailings
