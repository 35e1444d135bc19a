// The narrowest and widest widths of a paragraph that automatic table columns are measured with:
// its longest unbreakable run and its widest hard line, plus its positive indents.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "layout/page/pass.hpp"
#include "layout/table/table.hpp"
#include "support.hpp"

namespace quirewell::layout::test {
namespace {

// Letters of the 10 pt test face are 5 pt wide and its space 2.5 pt.
TEST(MeasuredWidth, LongestRunAndWidestHardLine) {
    struct Case {
        std::string text;
        float min, max;
    };
    const Case cases[] = {
        {"abc def", 15, 32.5},
        {"abc def   ", 15, 32.5},      // trailing spaces count for neither
        {"ab  cdef", 20, 35},          // inner spaces count when text follows them
        {"abcdef\nab cd ef", 30, 35},  // a hard line break ends both the run and the line
        {"a\nbcdefgh ij", 35, 47.5},   // the widest line is the second
        {"", 0, 0},
        {"abc-defgh", 25, 45},  // a hyphen ends its run
    };
    for (const auto& c : cases) {
        doc::Document d;
        LayoutCache cache;
        LayoutOptions options;
        Ctx ctx(d, cache, options);
        const auto [mn, mx] = ctx.para_measured(para10(c.text), nullptr, nullptr, 100000, table::para_content);
        EXPECT_NEAR(mn, c.min, 0.01) << c.text;
        EXPECT_NEAR(mx, c.max, 0.01) << c.text;
    }
}

TEST(MeasuredWidth, PositiveIndentsWidenBoth) {
    doc::Document d;
    LayoutCache cache;
    LayoutOptions options;
    Ctx ctx(d, cache, options);
    auto p = para10("abc def");
    p.props.mut().indentLeft = 36;
    p.props.mut().indentRight = -10;
    p.props.mut().indentFirst = -18;  // a hanging first line adds nothing
    const auto [mn, mx] = ctx.para_measured(p, nullptr, nullptr, 100000, table::para_content);
    EXPECT_NEAR(mn, 15 + 36, 0.01);
    EXPECT_NEAR(mx, 32.5 + 36, 0.01);

    p.props.mut().indentFirst = 9;
    LayoutCache cache2;
    Ctx ctx2(d, cache2, options);
    const auto [mn2, mx2] = ctx2.para_measured(p, nullptr, nullptr, 100000, table::para_content);
    EXPECT_NEAR(mn2, 15 + 45, 0.01);
    EXPECT_NEAR(mx2, 32.5 + 45, 0.01);
}

TEST(MeasuredWidth, TheSameParagraphIsLaidOutOncePerWidth) {
    doc::Document d;
    LayoutCache cache;
    LayoutOptions options;
    Ctx ctx(d, cache, options);
    const auto p = para10("abc def");
    const auto first = ctx.para_measured(p, nullptr, nullptr, 100000, table::para_content);
    const auto misses = cache.misses;
    const auto second = ctx.para_measured(p, nullptr, nullptr, 100000, table::para_content);
    EXPECT_EQ(first, second);
    EXPECT_EQ(cache.misses, misses) << "the second measure is a hit";
    EXPECT_EQ(cache.hits, 1u);
}

// Each cluster counts its advance held to 0..100000: an infinite one counts as 100000 like any
// advance above that, only a NaN one counts nothing.
TEST(MeasuredWidth, AdvancesAreHeldToTheMeasuringRange) {
    struct Case {
        float adv;
        float counted;
    };
    const Case cases[] = {
        {std::numeric_limits<float>::infinity(), 100000},
        {250000, 100000},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {-std::numeric_limits<float>::infinity(), 0},
        {-7, 0},
        {12.5f, 12.5f},
    };
    for (const auto& c : cases) {
        para::ParaLayout pl;
        para::Cluster word;
        word.adv = c.adv;
        pl.clusters.push_back(word);
        const auto [mn, mx] = table::para_content(pl);
        EXPECT_EQ(mn, c.counted) << c.adv;
        EXPECT_EQ(mx, c.counted) << c.adv;
    }
}

}  // namespace
}  // namespace quirewell::layout::test
