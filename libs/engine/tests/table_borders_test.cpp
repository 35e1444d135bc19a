// Table borders set by kind, width and colour, and the three ways of fitting a table's columns,
// with the borders of a real table saved as DOCX and read back by us and by python-docx.
#include <gtest/gtest.h>

#include <numeric>

#include <nlohmann/json.hpp>

#include "table_data_fixture.hpp"

namespace quirewell::engine::testing {
namespace {

using doc::props::Border;
using doc::props::Borders;
using doc::props::BorderStyle;
using doc::props::Rgb;
using nlohmann::json;

// What a side gets when the command is given neither width nor colour.
const Border kLine{.style = BorderStyle::single, .width = 0.5f, .color = std::nullopt, .space = 0};
// A side that is switched off, which is not the same as an absent one: `outside` has to store this
// for the inner lines, while `top` leaves the other five sides with no value at all.
const Border kBlank{.style = BorderStyle::none, .width = 0, .color = std::nullopt, .space = 0};

// Each test starts with a fresh table of two rows and three columns, at block 1 of the body and
// with the cursor inside it. Tests that need other texts load another table over it.
class TableBorders : public TableDataTest {
protected:
    void SetUp() override { load_table(Grid{{"a", "b", "c"}, {"d", "e", "f"}}, 1, 1); }
    // An absent set reads as one with no sides, so a test that cares about the difference has to
    // look at `props->borders` itself.
    Borders sides() { return table().props->borders.value_or(Borders{}); }
    float grid_sum() {
        const auto& g = table().grid;
        // The float start value matters: with a plain 0 the sum would be kept as an int and lose
        // its fraction at each step.
        return std::accumulate(g.begin(), g.end(), 0.0f);
    }
};

TEST_F(TableBorders, KindsSetTheirSides) {
    struct Case {
        const char* kind;
        Borders expected;
    };
    // The values stand in the order top, left, bottom, right, then the two inner lines. A kind for
    // the whole table writes all six, blanks included; a single side writes only itself. `All` and
    // `diagonal` match no kind, as case counts, and set no side.
    const Case cases[] = {
        {"all", {kLine, kLine, kLine, kLine, kLine, kLine}},
        {"outside", {kLine, kLine, kLine, kLine, kBlank, kBlank}},
        {"inside", {kBlank, kBlank, kBlank, kBlank, kLine, kLine}},
        {"none", {kBlank, kBlank, kBlank, kBlank, kBlank, kBlank}},
        {"top", {kLine, {}, {}, {}, {}, {}}},
        {"left", {{}, kLine, {}, {}, {}, {}}},
        {"bottom", {{}, {}, kLine, {}, {}, {}}},
        {"right", {{}, {}, {}, kLine, {}, {}}},
        {"All", {}},
        {"diagonal", {}},
    };
    // A single side is laid over what is already there, so each round starts without borders.
    // Otherwise the `top` round would still see the blanks left by `none`.
    for (const auto& c : cases) {
        (**s.doc.table_mut(doc::StoryRef::Body(), doc::Path::top(1))).props.mut().borders.reset();
        run("table.borders", {{"kind", c.kind}});
        // The set is present from now on, even when every side is absent.
        ASSERT_TRUE(table().props->borders) << c.kind;
        EXPECT_EQ(sides(), c.expected) << c.kind;
    }
    // Without a kind: all six lines.
    run("table.borders", {{"kind", "none"}});
    // All sides are blank at this point, so six lines can only come from this run.
    run("table.borders");
    EXPECT_EQ(sides(), (Borders{kLine, kLine, kLine, kLine, kLine, kLine}));
    // One side on top of earlier ones keeps the other five.
    run("table.borders", {{"kind", "outside"}, {"width", 2}});
    // The new left line is built from this call alone: its width is the default 0.5, not the 2
    // given just before. The top keeps its 2 and the inner lines stay blank.
    run("table.borders", {{"kind", "left"}, {"color", "#FF0000"}});
    const auto now = sides();
    EXPECT_EQ(now.left, (Border{.style = BorderStyle::single, .width = 0.5f, .color = Rgb{0xFF, 0, 0}, .space = 0}));
    EXPECT_EQ(now.top->width, 2.0f);
    EXPECT_EQ(now.between, kBlank);
}

TEST_F(TableBorders, WidthAndColourReadings) {
    struct Case {
        json args;
        float width;
        std::optional<Rgb> color;
    };
    // Widths are held between 0.25 and 6 points, so 10 becomes 6 and 0.1 becomes 0.25. A width
    // that isn't a number gives way to the default 0.5. Five hex digits, or a number in place of a
    // string, leave the line without a colour.
    const Case cases[] = {
        {{{"width", 10}}, 6.0f, std::nullopt},      {{{"width", 0.1}}, 0.25f, std::nullopt},
        {{{"width", "3"}}, 0.5f, std::nullopt},     {{{"width", 1.5}, {"color", "#00A0ff"}}, 1.5f, Rgb{0, 0xA0, 0xFF}},
        {{{"color", "00A0F"}}, 0.5f, std::nullopt}, {{{"color", 0xFF}}, 0.5f, std::nullopt},
    };
    // No reset is needed between rounds: without a kind all six sides are written anew.
    for (const auto& c : cases) {
        run("table.borders", c.args);
        EXPECT_EQ(sides().inside_v->width, c.width) << c.args.dump();
        EXPECT_EQ(sides().top->color, c.color) << c.args.dump();
    }
}

TEST_F(TableBorders, CellBordersGoWithAnyKind) {
    auto& t = **s.doc.table_mut(doc::StoryRef::Body(), doc::Path::top(1));
    // Two cells in different rows and columns get a border, to show that clearing isn't limited to
    // the cell with the cursor. It happens even for a kind that draws nothing.
    t.rows[0].cells[1].props.mut().borders.emplace(Borders{kLine, {}, {}, {}, {}, {}});
    t.rows[1].cells[2].props.mut().borders.emplace(Borders{{}, {}, kLine, {}, {}, {}});
    run("table.borders", {{"kind", "nothing we know"}});
    EXPECT_FALSE(table().rows[0].cells[1].props->borders);
    EXPECT_FALSE(table().rows[1].cells[2].props->borders);
    EXPECT_EQ(sides(), Borders{});
    caret(0);
    EXPECT_EQ(fails("table.borders"), "not available: table.borders: the cursor isn't in a table");
}

TEST_F(TableBorders, FixedThenWindow) {
    auto& t = **s.doc.table_mut(doc::StoryRef::Body(), doc::Path::top(1));
    t.grid = {100, 50, 25};
    t.props.mut().width = 175;
    // Fixing the columns sets the flag and leaves their uneven widths alone.
    run("table.autofit", {{"mode", "fixed"}});
    EXPECT_TRUE(table().props->fixed);
    EXPECT_EQ(table().grid, (std::vector<float>{100, 50, 25}));
    // A 612 pt page with 72 pt margins: three columns of 156 pt, 100 %, the width kept.
    run("table.autofit", {{"mode", "window"}});
    EXPECT_FALSE(table().props->fixed);
    EXPECT_EQ(table().props->widthPct, 100.0f);
    EXPECT_EQ(table().props->width, 175.0f);
    EXPECT_EQ(table().grid, (std::vector<float>{156, 156, 156}));
    // Cells carry a width of their own, which has to follow the new grid.
    EXPECT_EQ(table().rows[1].cells[2].props->width, 156.0f);
    // An unknown mode, or none, is the window.
    run("table.autofit", {{"mode", "fixed"}});
    // The flag is set again before each of these runs; still cleared from the earlier one, it
    // would let the check pass by itself.
    run("table.autofit", {{"mode", "page"}});
    EXPECT_FALSE(table().props->fixed);
    run("table.autofit", {{"mode", "fixed"}});
    run("table.autofit");
    EXPECT_FALSE(table().props->fixed);
    // The gutter counts against the width, the indent does not.
    s.doc.lastSection.gutter = 18;
    (**s.doc.table_mut(doc::StoryRef::Body(), doc::Path::top(1))).props.mut().indent = 36;
    // 612 less 144 of margins and 18 of gutter is 450, or 150 a column. Had the indent of 36
    // counted too, it would be 138.
    run("table.autofit", {{"mode", "window"}});
    EXPECT_EQ(table().grid, (std::vector<float>{150, 150, 150}));
}

TEST_F(TableBorders, ContentsSharesTheTextWidthLessTheIndent) {
    const std::string words = "one two three four five six seven eight nine ten eleven twelve thirteen fourteen";
    // Long text in every column asks for more than the page has, so the sum of the columns shows
    // how much room they were allowed.
    load_table(Grid{{words, words, words}, {"x", "y", "z"}}, 1, 0);
    struct Case {
        std::optional<float> indent;
        float shared;
    };
    // 468 less an indent of 36 is 432. A negative indent adds no room: -20 gives the same 468 as
    // no indent.
    for (const Case& c : {Case{36, 432}, Case{-20, 468}, Case{std::nullopt, 468}}) {
        auto& t = **s.doc.table_mut(doc::StoryRef::Body(), doc::Path::top(1));
        t.props.mut().indent = c.indent;
        // The width and the flag are put in place first, so that their absence afterwards shows
        // they were cleared.
        t.props.mut().width = 300;
        t.props.mut().fixed = true;
        run("table.autofit", {{"mode", "contents"}});
        EXPECT_NEAR(grid_sum(), c.shared, 0.05f) << c.shared;
        EXPECT_FALSE(table().props->fixed);
        EXPECT_FALSE(table().props->width);
        EXPECT_FALSE(table().props->widthPct);
        EXPECT_EQ(table().rows[0].cells[1].props->width, table().grid[1]);
    }
    // Short texts take no more than they need.
    load_table(Grid{{"ab", "cd"}, {"e", "f"}});
    run("table.autofit", {{"mode", "contents"}});
    EXPECT_LT(grid_sum(), 200.0f);
    for (float w : table().grid) EXPECT_GE(w, 6.0f);
}

TEST_F(TableBorders, NarrowSectionsStillGiveRoom) {
    load_table(Grid{{"a b c d e f g h i j k l m n o p q r s t u v w x y z", "a b c d e f g h i j k l m n o p"}}, 0, 0);
    s.doc.lastSection.pageW = 100;  // less than its margins
    // Margins of 144 points leave less than nothing of a 100 point page. The window mode still
    // gives each column 9 points, and the contents mode shares out 72.
    run("table.autofit", {{"mode", "window"}});
    EXPECT_EQ(table().grid, (std::vector<float>{9, 9}));
    run("table.autofit", {{"mode", "contents"}});
    EXPECT_NEAR(grid_sum(), 72.0f, 0.05f);
}

// Borders on a real table: saved, read back equal, and seen by python-docx.
TEST(TableBordersDocx, RealTableBordersRoundTrip) {
    Session s{testdata_docx("bib-chernigovka_17459.docx")};
    const auto at = first_table(s.doc);
    ASSERT_TRUE(at);
    // The path reads block, row, cell, paragraph: this is cell 1 of row 3, whose text python-docx
    // prints last.
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{*at, 3, 1, 0}, 0});
    ASSERT_TRUE(s.run("table.borders", {{"kind", "outside"}, {"width", 1.5}, {"color", "1F4E79"}}));
    ASSERT_TRUE(s.run("table.autofit", {{"mode", "window"}}));
    const auto* ours = s.doc.table(doc::StoryRef::Body(), doc::Path::top(*at));
    const auto back = docx_round_trip(s.doc);
    const auto* t = back.table(doc::StoryRef::Body(), doc::Path::top(*at));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->props->borders, ours->props->borders);
    ASSERT_EQ(t->grid.size(), ours->grid.size());
    // A twip is a twentieth of a point, so rounding to the nearest moves a column by at most
    // 0.025.
    for (std::size_t i = 0; i < t->grid.size(); ++i) EXPECT_NEAR(t->grid[i], ours->grid[i], 0.05f);  // whole twips
    EXPECT_EQ(t->props->widthPct, 100.0f);
    EXPECT_EQ(texts_of(*t), texts_of(*ours));

    // Our own reading is checked before this point, so those checks don't depend on python-docx
    // being installed.
    QW_NEED_TOOL(quirewell::testing::python_has("docx"), "python3-docx");
    const std::string out = python_docx_says(s.doc,
                                             "ns='{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'\n"
                                             "b=d.tables[0]._tbl.tblPr.find(ns+'tblBorders')\n"
                                             "for side in ['top','left','bottom','right','insideH','insideV']:\n"
                                             "    e=b.find(ns+side)\n"
                                             "    print(side, e.get(ns+'val'), e.get(ns+'sz'), e.get(ns+'color'))\n"
                                             "print(d.tables[0].rows[3].cells[1].text)\n");
    // DOCX counts border widths in eighths of a point, so 1.5 becomes 12. The blank inner lines
    // are written out as `nil`, not left out.
    EXPECT_EQ(out,
              "top single 12 1F4E79\nleft single 12 1F4E79\nbottom single 12 1F4E79\nright single 12 1F4E79\n"
              "insideH nil 0 auto\ninsideV nil 0 auto\n" +
                  texts_of(*ours)[3][1] + "\n")
        << out;
}

}  // namespace
}  // namespace quirewell::engine::testing
