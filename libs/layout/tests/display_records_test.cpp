// The display-list records: rotation groups only where a spin has an effect, path segments
// to drawable paths, the mark-style names and the default display switches.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "layout/display/draw.hpp"
#include "layout/display/options.hpp"

namespace quirewell::layout::display {
namespace {

DrawList two_fills() {
    DrawList l;
    l.push_back(Fill{{0, 0, 1, 1}, 1, {1, 2, 3}, false});
    l.push_back(Fill{{5, 5, 1, 1}, 0.5f, {4, 5, 6}, true});
    return l;
}

TEST(DisplaySpun, GroupsOnlyWhenTheSpinHasAnEffect) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float deg;
        bool flip_h;
        bool group;
    } cases[] = {{0, false, false}, {360, false, false}, {-720, false, false}, {450, false, true},
                 {90, false, true}, {nan, false, false}, {nan, true, true},    {0, true, true}};
    for (const Case& c : cases) {
        DrawList out;
        out.push_back(MarkText{"before", 0, 0, 1});
        spun(raw_spin(c.deg, c.flip_h), Rect{10, 20, 100, 40}, two_fills(), out);
        if (!c.group) {
            ASSERT_EQ(out.size(), 3u) << c.deg;
            EXPECT_EQ(out[1], Draw(two_fills()[0]));
            continue;
        }
        ASSERT_EQ(out.size(), 2u) << c.deg;
        const auto* s = std::get_if<Spun>(&out[1]);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->items, two_fills());
        EXPECT_FLOAT_EQ(s->cx, 60);
        EXPECT_FLOAT_EQ(s->cy, 40);
        if (std::isfinite(c.deg)) {
            EXPECT_EQ(s->spin.deg, c.deg) << "the spin is kept as given";
        }
        EXPECT_EQ(s->spin.flip_h, c.flip_h);
    }
}

TEST(DisplaySpun, EmptyListWithARotationGivesAnEmptyGroup) {
    DrawList out;
    spun(raw_spin(30), Rect{0, 0, 10, 10}, {}, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(std::get<Spun>(out[0]).items.empty());
}

TEST(DisplaySegPath, OneElementPerSegment) {
    using namespace doc::graphic;
    using K = fonts::PathElement::Kind;
    EXPECT_TRUE(seg_path({}).empty());
    auto p = seg_path({PathMove{1, 2}, PathLine{3.5f, 4}, PathCubic{5, 6, 7, 8, 9, 10}, PathClose{}});
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].kind, K::move);
    EXPECT_EQ(p[0].p[0], (fonts::PathPoint{1, 2}));
    EXPECT_EQ(p[1].kind, K::line);
    EXPECT_EQ(p[1].p[0], (fonts::PathPoint{3.5, 4}));
    EXPECT_EQ(p[2].kind, K::cubic);
    EXPECT_EQ(p[2].p[2], (fonts::PathPoint{9, 10}));
    EXPECT_EQ(p[3].kind, K::close);
}

TEST(DisplayRecords, GroupsCompareByContent) {
    Draw a = Clip{two_fills(), {0, 0, 5, 5}};
    Draw b = Clip{two_fills(), {0, 0, 5, 5}};
    EXPECT_EQ(a, b);
    std::get<Clip>(b).items.pop_back();
    EXPECT_NE(a, b);
    Draw t = Turn{{Graphic{"chart", two_fills(), doc::graphic::GraphicKind::diagram}}, 1, 2, 1};
    EXPECT_EQ(t, Draw(Turn{{Graphic{"chart", two_fills(), doc::graphic::GraphicKind::diagram}}, 1, 2, 1}));
}

TEST(DisplayOptionsTest, MarkNamesAreExact) {
    EXPECT_EQ(parse_insert_mark("doubleUnderline"), InsertMark::doubleUnderline);
    for (const char* bad : {"DoubleUnderline", " doubleUnderline", "double-underline", ""})
        EXPECT_EQ(parse_insert_mark(bad), std::nullopt) << bad;
    EXPECT_EQ(parse_delete_mark("hash"), DeleteMark::hash);
    EXPECT_EQ(parse_delete_mark("#"), std::nullopt);
}

TEST(DisplayOptionsTest, Defaults) {
    DisplayOptions o;
    EXPECT_EQ(o.effective_marks(), FormattingMarks{});
    o.show_all = true;
    EXPECT_EQ(o.effective_marks(), (FormattingMarks{true, true, true, true}));
    const MarkupOptions& m = o.markup_options;
    EXPECT_TRUE(m.comments && m.ink && m.insertionsDeletions && m.formatting && m.trackFormatting);
    EXPECT_EQ(m.balloons, BalloonMode::commentsAndFormatting);
    EXPECT_EQ(m.insertMark, InsertMark::underline);
    EXPECT_EQ(m.deleteMark, DeleteMark::strikethrough);
    EXPECT_EQ(m.changedLines, ChangeBar::outside);
    EXPECT_FALSE(m.insertColor || m.deleteColor || m.changedLinesColor);
}

}  // namespace
}  // namespace quirewell::layout::display
