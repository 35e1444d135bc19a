/*
 * Checks the calculations behind the table commands on small values built in memory, with no
 * session and no command run. For sorting, texts become one-cell rows, each row gets a key, and
 * the keys are compared in a stable sort, so the tests see the resulting order and not the keys'
 * inner form. The other tests call one helper each and compare exact results, mostly at the
 * limits: spans out of range, nesting too deep, a missing grid.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/cmd/table/shared_internal.hpp"
#include "engine/cmd/table/sort_keys.hpp"
#include "engine/cmd/table/table_style.hpp"

using namespace quirewell;
using namespace quirewell::engine::cmd;
using doc::table::Cell;
using doc::table::Row;

namespace {

Row row_of(std::vector<std::string> texts) {
    Row r;
    for (const auto& t : texts) {
        Cell c;
        c.blocks.push_back(doc::para_block(doc::para::Paragraph::with_text(t, {})));
        r.cells.push_back(std::move(c));
    }
    return r;
}

std::vector<std::string> sorted(std::vector<std::string> texts, bool descending) {
    struct Keyed {
        table::RowKey key;
        std::string text;
    };
    std::vector<Keyed> rows;
    auto no_lang = [](const doc::para::Paragraph&) { return std::optional<std::string>(); };
    for (const auto& t : texts) rows.push_back({table::row_key(row_of({t}), 0, std::nullopt, no_lang), t});
    // The direction goes into the comparison instead of reversing the result, which would also
    // reverse ties. Equal keys must compare as false in both directions, as a stable sort
    // requires.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const Keyed& a, const Keyed& b) { return table::row_before(a.key, b.key, descending); });
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.text);
    return out;
}

TEST(TableSort, NumbersBeforeTextAndStableTies) {
    EXPECT_EQ(sorted({"10", "9", "apple"}, false), (std::vector<std::string>{"9", "10", "apple"}));
    EXPECT_EQ(sorted({"10", "9", "apple"}, true), (std::vector<std::string>{"apple", "10", "9"}));
    // " 9 " and "9" are the same number, so they keep their input order in both directions, while
    // "a" and "b" swap.
    EXPECT_EQ(sorted({" 9 ", "b", "9", "a"}, false), (std::vector<std::string>{" 9 ", "9", "a", "b"}));
    EXPECT_EQ(sorted({" 9 ", "b", "9", "a"}, true), (std::vector<std::string>{"b", "a", " 9 ", "9"}));
    EXPECT_EQ(sorted({"b", "", "a"}, false), (std::vector<std::string>{"", "a", "b"}));
}

TEST(TableSort, ShortRowsAndLanguages) {
    auto no_lang = [](const doc::para::Paragraph&) { return std::optional<std::string>(); };
    // The row has no column 3. A missing cell sorts like an empty text and is not a number.
    auto key = table::row_key(row_of({"only"}), 3, std::nullopt, no_lang);
    EXPECT_FALSE(key.number);
    EXPECT_EQ(key.key, doc::collate::sort_key("", std::nullopt));
    // "1,5" is a number in German, where the comma is the decimal separator.
    auto de = [](const doc::para::Paragraph&) { return std::optional<std::string>("de-DE"); };
    auto k = table::row_key(row_of({"1,5"}), 0, std::nullopt, de);
    ASSERT_TRUE(k.number);
    EXPECT_DOUBLE_EQ(*k.number, 1.5);
}

TEST(TableCalc, ColumnCountAndRowPaths) {
    // The line with the most separators decides: two commas make three columns. A line without
    // any, even an empty one, still makes one.
    EXPECT_EQ(table::column_count({"a,b,c", "d"}, ','), 3u);
    EXPECT_EQ(table::column_count({"no comma"}, ','), 1u);
    EXPECT_EQ(table::column_count({""}, '\t'), 1u);
    // Row numbers are added to the table's path in ascending order, with the repeated 3 taken
    // once.
    EXPECT_EQ(table::row_paths(doc::Path{2, 0, 1, 4}, {3, 1, 3}),
              (std::vector<doc::Path>{doc::Path{2, 0, 1, 4, 1}, doc::Path{2, 0, 1, 4, 3}}));
}

TEST(TableCalc, StyleUseThroughNesting) {
    // Wraps a "Fancy" table in `depth` tables styled "Plain", so only the innermost can match.
    auto nest = [](int depth) {
        doc::table::Table inner(1, 1, 100);
        inner.props.mut().style = "Fancy";
        for (int i = 0; i < depth; ++i) {
            doc::table::Table outer(1, 1, 100);
            outer.props.mut().style = "Plain";
            outer.rows[0].cells[0].blocks.insert(outer.rows[0].cells[0].blocks.begin(),
                                                 doc::SharedBlock(doc::Block(std::move(inner))));
            // `inner` was moved from above and gets a new value here before its next use.
            inner = std::move(outer);
        }
        return inner;
    };
    EXPECT_TRUE(table_style::uses_style(nest(3), "Fancy", 0));
    EXPECT_TRUE(table_style::uses_style(nest(32), "Fancy", 0));
    // The search goes 32 levels down and no further, so a style one level deeper counts as not
    // used.
    EXPECT_FALSE(table_style::uses_style(nest(33), "Fancy", 0));
    EXPECT_FALSE(table_style::uses_style(nest(1), "fancy", 0));
}

TEST(TableCalc, RowBoundaries) {
    std::vector<Row> rows(2);
    rows[0].cells.resize(3);
    rows[0].cells[1].props.mut().span = 0;
    rows[0].cells[2].props.mut().span = 2;
    rows[1].cells.resize(2);
    rows[1].cells[0].props.mut().span = 100;  // read as 63: past the last grid line
    // These are line positions, not widths, and boundaries are measured from the first line. In
    // row 0 a span of 0 counts as 1, so its cells end at 60, 110 and 210, giving 50, 100 and 200.
    std::vector<float> grid{10, 60, 110, 160, 210};
    auto b = table::row_boundaries(rows, grid, std::nullopt);
    EXPECT_EQ(b[0], (std::vector<float>{0, 50, 100, 200}));
    // The first cell already reaches the last line, which leaves the second with no width.
    EXPECT_EQ(b[1], (std::vector<float>{0, 200, 200}));
    // Given widths replace the grid for the named row only: 30, then 30 + 40 = 70.
    auto o = table::row_boundaries(rows, grid, std::pair<uint32_t, std::vector<float>>{1, {30, 40}});
    EXPECT_EQ(o[1], (std::vector<float>{0, 30, 70}));
    EXPECT_EQ(o[0], b[0]);
    auto wrong = table::row_boundaries(rows, grid, std::pair<uint32_t, std::vector<float>>{0, {30, 40}});
    EXPECT_EQ(wrong[0], b[0]);  // a different number of widths: the grid gives the boundaries
    EXPECT_EQ(table::row_boundaries(rows, {}, std::nullopt)[0], (std::vector<float>{0, 0, 0, 0}));
}

}  // namespace
