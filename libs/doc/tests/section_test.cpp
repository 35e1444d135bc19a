/*
 * Checks the layout numbers that section properties derive from page size, margins, columns and
 * the document grid. A case starts from a default record, changes a few fields and reads the
 * derived value, so many expected numbers rest on a text area of 468 by 648 points. Zero,
 * negative, huge and NaN settings must still give usable numbers. The last test covers comparison
 * and copying.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "doc/props/section_props.hpp"

using namespace quirewell::doc;
using namespace quirewell::doc::section;

using Boxes = std::vector<std::pair<float, float>>;

TEST(SectionProps, DefaultIsALetterPageWithInchMargins) {
    SectionProps s;
    EXPECT_EQ(s.pageW, 612);
    EXPECT_EQ(s.pageH, 792);
    EXPECT_EQ(s.marginLeft, 72);
    EXPECT_EQ(s.columns.count, 1u);
    EXPECT_EQ(s.columns.space, 36);
    EXPECT_EQ(s.pageNumFormat, NumFormat::decimal);
    EXPECT_FALSE(s.docGrid || s.lineNumbers || s.pageBorders || s.fmtChange);
}

// Boxes hold an offset within the text area and a width. Two equal columns share 468 less one 36
// point gap, so each is 216 wide and the second starts at 252; right-to-left only reverses the
// list.
TEST(SectionProps, ColumnBoxes) {
    struct Case {
        const char* name;
        void (*setup)(SectionProps&);
        Boxes want;
    } cases[] = {
        {"two equal", [](SectionProps& s) { s.columns.count = 2; }, {{0, 216}, {252, 216}}},
        {"two equal rtl",
         [](SectionProps& s) {
             s.columns.count = 2;
             s.rtl = true;
         },
         {{252, 216}, {0, 216}}},
        {"count 0", [](SectionProps& s) { s.columns.count = 0; }, {{0, 468}}},
        {"explicit",
         [](SectionProps& s) {
             s.columns.count = 2;
             // The second column starts at 100 + 20 = 120, and its width of 5 is raised to 18.
             s.columns.widths = {{100, 20}, {5, 10}};
         },
         {{0, 100}, {120, 18}}},
        {"explicit of wrong count",
         [](SectionProps& s) {
             s.columns.count = 2;
             // Three widths do not fit a count of two, so the equal split applies instead.
             s.columns.widths = {{100, 20}, {5, 10}, {7, 7}};
         },
         {{0, 216}, {252, 216}}},
        {"negative space",
         [](SectionProps& s) {
             s.columns.count = 2;
             // A negative gap counts as 0: 468 / 2 = 234.
             s.columns.space = -10;
         },
         {{0, 234}, {234, 234}}},
        {"narrow page", [](SectionProps& s) { s.pageW = 100; }, {{0, 18}}},
    };
    for (const auto& c : cases) {
        SectionProps s;
        c.setup(s);
        EXPECT_EQ(s.column_boxes(), c.want) << c.name;
    }
    SectionProps many;
    many.columns.count = 50;
    auto b = many.column_boxes();
    ASSERT_EQ(b.size(), 45u);
    // A count of 50 is cut to 45, each step being the 18 point minimum width plus the 36 point
    // gap.
    for (std::size_t i = 0; i < b.size(); ++i) {
        EXPECT_EQ(b[i].first, float(i) * 54) << i;
        EXPECT_EQ(b[i].second, 18);
    }
}

TEST(SectionProps, GridCharPitch) {
    SectionProps s;
    EXPECT_FALSE(s.grid_char_pitch(10.5f));
    // A charSpace of 4096 adds one point, but only a grid that includes characters gives a pitch.
    s.docGrid = DocGrid{DocGridType::lines, 18, 4096};
    EXPECT_FALSE(s.grid_char_pitch(10.5f));
    s.docGrid->type = DocGridType::linesAndChars;
    EXPECT_FLOAT_EQ(*s.grid_char_pitch(10.5f), 11.5f);
    EXPECT_FLOAT_EQ(*s.grid_char_pitch(NAN), 11.5f);
    EXPECT_FLOAT_EQ(*s.grid_char_pitch(5000), 1584);  // base clamped to 1584, plus 1, then limited
    s.docGrid->charSpace = -100000000;                // clamped to -1584 pt
    EXPECT_FLOAT_EQ(*s.grid_char_pitch(12), 1);
}

TEST(SectionProps, GridCharsPerLineAndLinesPerPage) {
    SectionProps s;
    s.docGrid = DocGrid{DocGridType::lines, 18, -4096};
    EXPECT_EQ(s.grid_chars_per_line(10.5f), 49u);  // 468 / 9.5 = 49.26
    SectionProps plain;
    EXPECT_EQ(plain.grid_chars_per_line(12), 39u);
    EXPECT_EQ(plain.grid_lines_per_page(), 36u);
    // A pitch of 0 counts as 1 point, and NaN gives the same 36 lines as 18 points.
    s.docGrid->linePitch = 0;
    EXPECT_EQ(s.grid_lines_per_page(), 648u);
    s.docGrid->linePitch = NAN;
    EXPECT_EQ(s.grid_lines_per_page(), 36u);
    s.docGrid->linePitch = 5000;
    EXPECT_EQ(s.grid_lines_per_page(), 1u);
    s.docGrid->linePitch = 21.6f;  // 648 / 21.6 = 30 despite float error
    EXPECT_EQ(s.grid_lines_per_page(), 30u);
}

TEST(DocGridType, FromOoxml) {
    EXPECT_EQ(doc_grid_type_from_ooxml("linesAndChars"), DocGridType::linesAndChars);
    EXPECT_EQ(doc_grid_type_from_ooxml("default"), DocGridType::default_);
    EXPECT_FALSE(doc_grid_type_from_ooxml("Lines"));
    EXPECT_FALSE(doc_grid_type_from_ooxml(""));
}

TEST(SectionProps, EqualityAndDeepCopy) {
    SectionProps a;
    a.fmtChange.emplace().old.pageW = 100;
    SectionProps b = a;
    EXPECT_EQ(a, b);
    b.fmtChange->old.pageW = 200;
    EXPECT_NE(a, b);
    EXPECT_EQ(a.fmtChange->old.pageW, 100);
    SectionProps n;
    n.gutter = NAN;
    EXPECT_NE(n, n);
    SectionProps w1, w2;
    w1.columns.widths = {{1, 2}};
    EXPECT_NE(w1, w2);
    w2.footnotePr.numFmt = NumFormat::upperRoman;
    EXPECT_NE(SectionProps{}, w2);
}
