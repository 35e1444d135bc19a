// Column measures and autofit widths for the table commands.
#include <gtest/gtest.h>

#include <cmath>

#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "layout/table/table.hpp"
#include "support.hpp"

namespace quirewell::layout::test {
namespace {

TEST(TableMeasure, CellsGiveTheirLongestWordAndWidestLinePlusMargins) {
    doc::Document d;
    doc::table::Table t(1, 3, 300);
    t.rows[0].cells[0].blocks = {doc::para_block(para10("aaaa bb"))};
    t.rows[0].cells[1].blocks = {doc::para_block(para10(""))};
    t.rows[0].cells[2].blocks = {doc::para_block(para10("x\nlonger line"))};
    auto m = table::measure_table_columns(d, t);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_NEAR(m[0].first, 20 + 10.8, 0.01);  // "aaaa" in 5 pt letters
    EXPECT_NEAR(m[0].second, 32.5 + 10.8, 0.01);
    EXPECT_NEAR(m[1].first, 22.8, 0.01) << "an empty cell keeps the 12 pt floor";
    EXPECT_NEAR(m[1].second, 22.8, 0.01);
    EXPECT_NEAR(m[2].first, 30 + 10.8, 0.01);     // "longer"
    EXPECT_NEAR(m[2].second, 52.5 + 10.8, 0.01);  // "longer line"
}

// Measuring stops at the first paragraph reached once 4,000 have been laid out: the cell holding
// it gives nothing, while a cell before it that holds no paragraph is still measured.
TEST(TableMeasure, TheParagraphBudgetStopsAtTheFirstParagraphPastIt) {
    doc::Document d;
    doc::table::Table t(1, 3, 300);
    t.rows[0].cells[0].blocks.clear();
    for (int i = 0; i < 4000; ++i) t.rows[0].cells[0].blocks.push_back(doc::para_block(para10("a")));
    t.rows[0].cells[1].blocks = {doc::SharedBlock(doc::Block(doc::table::Table(1, 1, 300)))};
    t.rows[0].cells[2].blocks = {doc::SharedBlock(doc::Block(doc::table::Table(1, 1, 200))),
                                 doc::para_block(para10("x"))};
    auto m = table::measure_table_columns(d, t);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_NEAR(m[0].first, 22.8, 0.01);
    EXPECT_NEAR(m[1].first, 300 + 10.8, 0.01) << "a cell holding only a table lays out no paragraph";
    EXPECT_NEAR(m[1].second, 300 + 10.8, 0.01);
    EXPECT_NEAR(m[2].first, 22.8, 0.01) << "the cell where the budget ran out keeps the floor";
    EXPECT_NEAR(m[2].second, 22.8, 0.01);
}

// The list level of a paragraph: its own reference before its style's, the list instance's
// override before the abstract list's level, and nothing for list 0 or a list or level that is
// not there (a level index past the list's levels is not taken as its last level).
TEST(TableMeasure, ListLevelOfAParagraph) {
    doc::Document d;
    auto level = [](std::string text) {
        doc::numbering::Level l;
        l.text = std::move(text);
        return l;
    };
    std::vector<doc::numbering::Level> levels;
    for (int i = 0; i < 9; ++i) levels.push_back(level("abstract " + std::to_string(i)));
    const auto list = d.numbering.try_add_levels(std::move(levels), std::nullopt);
    ASSERT_TRUE(list);
    d.numbering.nums[0].levelOverrides.emplace_back(1, level("override 1"));
    doc::styles::Style listed;
    listed.id = "Listed";
    listed.name = "Listed";
    listed.para.numbering = doc::props::NumRef{*list, 2};
    d.styles.upsert(std::move(listed));

    struct Case {
        std::optional<doc::props::NumRef> own;
        bool styled;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {doc::props::NumRef{*list, 0}, false, "abstract 0"},      {doc::props::NumRef{*list, 1}, false, "override 1"},
        {doc::props::NumRef{*list, 8}, false, "abstract 8"},      {std::nullopt, true, "abstract 2"},  // from the style
        {doc::props::NumRef{*list, 0}, true, "abstract 0"},     // its own wins over the style's
        {doc::props::NumRef{0, 0}, true, std::nullopt},         // list 0: no list, whatever the style says
        {doc::props::NumRef{*list, 9}, false, std::nullopt},    // no tenth level
        {doc::props::NumRef{*list, 200}, false, std::nullopt},  // nor one far past the last
        {doc::props::NumRef{*list + 50, 0}, false, std::nullopt}, {std::nullopt, false, std::nullopt},
    };
    for (const Case& c : cases) {
        doc::para::Paragraph p = para10("item");
        if (c.own) p.props.mut().numbering = *c.own;
        if (c.styled) p.props.mut().style = "Listed";
        const auto got = table::list_level(d, p);
        const std::string what = c.own ? std::to_string(c.own->num) + "/" + std::to_string(c.own->level) : "none";
        ASSERT_EQ(got.has_value(), c.want.has_value()) << what << (c.styled ? " styled" : "");
        if (!got) continue;
        EXPECT_EQ(got->text, *c.want) << what;
    }
}

TEST(TableMeasure, AutofitSharesTheRoomBetweenMinimumsAndMaximums) {
    const std::vector<std::pair<float, float>> m{{10, 30}, {20, 20}, {10, 50}};
    struct Case {
        float available;
        std::vector<float> widths;
    };
    const Case cases[] = {
        {200, {30, 20, 50}},   // room for every maximum
        {30, {10, 20, 10}},    // not even the minimums fit
        {70, {20, 20, 30}},    // (70 - 40) / (100 - 40) = 0.5 of each stretch
        {NAN, {10, 20, 10}},   // no room: minimums
        {2000, {30, 20, 50}},  // limited to 1,584
    };
    for (const auto& c : cases) {
        auto w = table::autofit_widths(m, c.available);
        ASSERT_EQ(w.size(), c.widths.size()) << c.available;
        for (std::size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(w[i], c.widths[i], 0.01) << c.available << " " << i;
    }
    EXPECT_TRUE(table::autofit_widths({}, 100).empty());
    auto big = table::autofit_widths({{5000, NAN}}, 100);
    EXPECT_FLOAT_EQ(big[0], 1584) << "measures are limited to 1,584 and a maximum below the minimum is raised";
}

}  // namespace
}  // namespace quirewell::layout::test
