#pragma once
// The table commands of the Data group: sorting rows, formulas over neighbouring cells, and
// converting between paragraphs and tables.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/model/position.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::table {

// {"column"?: n, "descending"?: bool, "header"?: bool}: reorders the rows after a header row by
// one cell of each, numbers before texts, texts by the collation of their language.
CmdResult sort_table(Session& s, const Json& args);

// What an upper-cased formula computes: the function its start names (a sum for any other start),
// over the cells to the left when it mentions LEFT anywhere, else over those above.
struct Formula {
    enum class Fn { sum, average, count, max, min, product } fn = Fn::sum;
    bool left = false;
};
Formula read_formula(std::string_view upper);
// Whether an upper-cased formula is one function of the cells above or to the left, written
// "=NAME(ABOVE)" or "=NAME(LEFT)" with one of the six names: one that computes what it says.
bool plain_formula(std::string_view upper);
// The function over the numbers (0 without numbers, 1 for a product).
double compute(Formula::Fn fn, const std::vector<double>& values);
// What a formula in the paragraph `para` of the cell `at` of a table of `story` shows: the function
// over the numbers of its cells, written for the language of the place. Fails when there is no
// such table.
std::expected<std::string, CmdError> formula_result(const Session& s, doc::StoryRef story, const doc::PathCell& at,
                                                    const doc::Path& para, std::string_view text);
// {"formula"?: "=SUM(ABOVE)"}: inserts the result at the caret as a field: {"result"}.
CmdResult formula(Session& s, const Json& args);

// {"separator"?: "tab|comma|paragraph"}: the table becomes paragraphs of its cells' text.
CmdResult to_text(Session& s, const Json& args);
// {"separator"?: "tab|comma"}: the selected paragraphs become the rows of a new table.
CmdResult from_text(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::table
