// The accessibility checker: object, paragraph, table and document rules, their order and caps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/drawing/freeform.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/review/accessibility.hpp"
#include "engine/session.hpp"

namespace quirewell::engine {
namespace accessibility_tests {

using nlohmann::json;
namespace a11y = cmd::accessibility;
namespace obj = doc::para::obj;
using doc::Path;
using doc::StoryRef;

// Runs the accessibility checker over small in-memory documents and compares its findings, which
// are JSON objects, with literal expectations. Most tests start from `titled()`, whose title keeps
// the `docTitle` tip out of the result, so a test can demand an empty or exact list. Objects go in
// through `put()`, paragraph properties are changed through `para()`, and tables come from
// `with_table()` and are then altered through `table_of()`. `rules()` reduces the findings to
// their rule names when a test is about which rules fire and in what order. The last test goes
// through a `Session` to cover the command built on the same checker.
doc::Document titled(std::string_view text) {
    doc::Document d = doc::Document::from_text(text);
    d.core.title = "Report";
    return d;
}

// Gives mutable access to a top-level body paragraph. The result of `para_mut` is dereferenced
// without a test, so `block` must be the index of an existing paragraph, not of a table.
doc::para::Paragraph& para(doc::Document& d, uint32_t block) {
    return **d.para_mut(StoryRef::Body(), Path::top(block));
}

// Returns void because `ASSERT_TRUE` needs a void function. A failed insert therefore ends only
// this helper, and the calling test runs on. `off` is a byte offset, and an inserted object moves
// the text after it three bytes on.
void put(doc::Document& d, uint32_t block, std::size_t off, doc::para::InlineObject o) {
    ASSERT_TRUE(para(d, block).insert_object(off, std::move(o), {}));
}

// Keeps the order and the duplicates of the findings, so comparing with a literal vector also
// checks severity order and that no rule fired twice.
std::vector<std::string> rules(const std::vector<json>& found) {
    std::vector<std::string> out;
    for (const json& f : found) out.push_back(f["rule"].get<std::string>());
    return out;
}

// Inserts one object at a time into "ab" at offset 1 and checks both the rule that fires and the
// place it reports.
TEST(Accessibility, ObjectsWithoutDescriptionsAndFloatingObjects) {
    struct Case {
        const char* name;
        doc::para::InlineObject object;
        std::vector<std::string> expected;
        const char* what;
    };
    obj::Image bare;
    obj::Image decorative_floating;
    // This picture has no description and floats, so it could break two rules. The decorative flag
    // has to silence both of them.
    decorative_floating.float_.alt.decorative = true;
    decorative_floating.float_.wrap = doc::para::Wrap::square;
    obj::Image titled_picture;
    // A title alone counts as a description, even with spaces around it, whereas the
    // whitespace-only `alt` of the next picture counts as none.
    titled_picture.float_.alt.title = "  Logo ";
    obj::Image blank_alt;
    blank_alt.alt = " \t ";
    obj::Shape hidden_floating;
    hidden_floating.float_.hidden = true;
    hidden_floating.float_.wrap = doc::para::Wrap::square;
    obj::Shape described_floating;
    // The description removes the `altText` finding and leaves `floating` on its own, which shows
    // that the two rules are judged separately.
    described_floating.float_.alt.text = "Arrow to the exit";
    described_floating.float_.wrap = doc::para::Wrap::behindText;
    obj::Shape ink;
    // An ink drawing is a shape whose freeform comes from pen strokes. It has no description here
    // and must still give no finding, unlike the group and the chart below.
    ink.freeform = base::Shared<doc::freeform::Freeform>(
        doc::freeform::ink(doc::freeform::InkTool::pen, std::vector<geom::Point>{{0, 0}, {5, 5}}, 10, 10));
    obj::Group group;
    obj::Graphic chart;
    const Case cases[] = {
        {"bare picture", bare, {"altText"}, "picture"},
        {"decorative floating picture", decorative_floating, {}, nullptr},
        {"picture with a title", titled_picture, {}, nullptr},
        {"blank description", blank_alt, {"altText"}, "picture"},
        {"hidden floating shape", hidden_floating, {}, nullptr},
        {"described floating shape", described_floating, {"floating"}, "shape"},
        {"ink drawing", ink, {}, nullptr},
        {"group", group, {"altText"}, "group"},
        {"chart", chart, {"altText"}, "chart"},
    };
    for (const Case& c : cases) {
        doc::Document d = titled("ab");
        put(d, 0, 1, c.object);
        const auto found = a11y::check(d);
        EXPECT_EQ(rules(found), c.expected) << c.name;
        // Cases that expect nothing carry a null `what`. Leaving here keeps the lines below from
        // indexing an empty vector.
        if (found.empty()) continue;
        EXPECT_EQ(found[0]["what"], c.what) << c.name;
        EXPECT_EQ(found[0]["where"], json::array({0})) << c.name;
        EXPECT_EQ(found[0]["pos"], json({{"story", "body"}, {"path", {0}}, {"off", 1}})) << c.name;
        // The object takes three bytes of the paragraph text, so a selection that covers it runs
        // from offset 1 to offset 4.
        EXPECT_EQ(found[0]["select"]["focus"]["off"], 4) << c.name;
    }
    doc::Document d = titled("x");
    put(d, 0, 0, chart);
    const auto found = a11y::check(d);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["issue"], "Chart or diagram has no alternative text");
    EXPECT_EQ(found[0]["kind"], "error");
    // The action is a complete command call, with its id and parameters, so the whole object is
    // compared and not just the label.
    EXPECT_EQ(
        found[0]["action"],
        json({{"label", "Mark as decorative"}, {"command", "object.altText"}, {"params", {{"decorative", true}}}}));
}

TEST(Accessibility, TextBoxesCountTheirTextAsDescription) {
    for (const auto& [text, described] :
         std::vector<std::pair<const char*, bool>>{{"Exit here", true}, {"\n \n", false}}) {
        doc::Document d = titled("a");
        obj::Shape box;
        // The box text is stored as a part of the document and the shape holds only the returned
        // story reference. The part has to be added to the same document that receives the shape.
        box.story = d.add_part(doc::PartKind::textBox, doc::Document::from_text(text).body);
        put(d, 0, 0, box);
        const auto found = a11y::check(d);
        EXPECT_EQ(found.empty(), described) << text;
        if (!described) {
            // `at(0)` throws when there is no finding. The expectation above doesn't stop the
            // test, so plain indexing could read past the end.
            EXPECT_EQ(found.at(0)["what"], "textBox");
        }
    }
}

TEST(Accessibility, RunsOfEmptyParagraphs) {
    struct Case {
        const char* text;
        std::vector<int> counts;  // one finding per run, with its count
        std::vector<int> first;   // the block each run starts at
    };
    // Three empty paragraphs are the least that is reported. "a\n\n\nb" has two between the
    // letters and gives nothing, while one more newline gives a run of 3 from block 1. In the last
    // case blocks 0 to 3 are empty or whitespace, "a" is block 4, and blocks 5 to 7 form a second
    // run that ends with the document.
    const Case cases[] = {
        {"a\n\n\nb", {}, {}},
        {"a\n\n\n\nb", {3}, {1}},
        {"\n \n\t\n\na\n\n\n", {4, 3}, {0, 5}},
    };
    for (const Case& c : cases) {
        const auto found = a11y::check(titled(c.text));
        ASSERT_EQ(found.size(), c.counts.size()) << c.text;
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i]["issue"], std::to_string(c.counts[i]) + " empty paragraphs in a row");
            EXPECT_EQ(found[i]["where"], json::array({c.first[i]}));
        }
    }
    // A section break in the middle of the run ends it; so does a paragraph holding an object.
    doc::Document d = titled("a\n\n\n\n\n\nb");
    // Blocks 1 to 5 are empty, which would be a run of five. The break in block 3 leaves two on
    // either side, and block 3 itself must not count with the first two or they would reach three.
    para(d, 3).section = doc::Box<doc::section::SectionProps>(doc::section::SectionProps{});
    EXPECT_TRUE(a11y::check(d).empty());
    d = titled("a\n\n\n\n\n\nb");
    obj::Image decorative;
    // Decorative, so that the picture adds no `altText` finding of its own and the result can be
    // compared with an empty list.
    decorative.float_.alt.decorative = true;
    put(d, 3, 0, decorative);
    EXPECT_TRUE(a11y::check(d).empty());
}

TEST(Accessibility, SkippedHeadingLevels) {
    struct Case {
        std::vector<int> levels;  // outline levels from 0; -1: an empty heading of level 2
        std::vector<std::string> issues;
    };
    // Only a step down of more than one level is reported, measured from the heading before it:
    // levels 1, 0, 2 report the step from Heading 1 to Heading 3. A document may start at a deep
    // level and may climb any distance. In the last case the empty heading is passed over; if it
    // counted, 0 to 2 would be a skip.
    const Case cases[] = {
        {{0, 2}, {"Heading level skipped (Heading 3 after Heading 1)"}},
        {{1, 0, 2}, {"Heading level skipped (Heading 3 after Heading 1)"}},
        {{2, 3, 0}, {}},
        {{0, -1, 1}, {}},
    };
    for (const Case& c : cases) {
        // Builds one paragraph per level, so block `i` carries `levels[i]`. An empty heading gets
        // a single space as its text.
        std::string text;
        for (std::size_t i = 0; i < c.levels.size(); ++i)
            text += (i ? "\n" : "") + std::string(c.levels[i] < 0 ? " " : "Title");
        doc::Document d = titled(text);
        for (std::size_t i = 0; i < c.levels.size(); ++i)
            para(d, i).props.mut().outlineLevel = static_cast<uint8_t>(c.levels[i] < 0 ? 2 : c.levels[i]);
        std::vector<std::string> issues;
        for (const json& f : a11y::check(d)) issues.push_back(f["issue"]);
        EXPECT_EQ(issues, c.issues) << ::testing::PrintToString(c.levels);
    }
}

TEST(Accessibility, ClickHereOnlyInLinkedParagraphs) {
    doc::Document d = titled("Please CLICK HERE now, click here\nclick here");
    // Bytes 7 to 17 are exactly "CLICK HERE". The match ignores case, and neither the unlinked
    // "click here" later in this paragraph nor the one in the unlinked second paragraph adds a
    // finding.
    ASSERT_TRUE(para(d, 0).format(7, 17, [](doc::props::CharProps& p) { p.link = "https://example.com"; }));
    const auto found = a11y::check(d);
    ASSERT_EQ(rules(found), std::vector<std::string>{"linkText"});
    EXPECT_EQ(found[0]["issue"], "Link text \"click here\" isn't descriptive");
    EXPECT_EQ(found[0]["where"], json::array({0}));
    EXPECT_FALSE(found[0].contains("fix"));
}

TEST(Accessibility, ContrastAgainstWhatLiesBehind) {
    EXPECT_NEAR(a11y::contrast_ratio({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
    EXPECT_NEAR(a11y::contrast_ratio({0x77, 0x77, 0x77}, {255, 255, 255}), 4.48, 0.01);
    struct Case {
        const char* name;
        doc::props::Rgb color;
        float size;
        bool bold;
        std::optional<doc::props::Rgb> page;
        const char* kind;  // nullptr: no finding
        const char* issue;
    };
    // Text of 18 pt, or bold text of 14 pt, needs only 3:1, so grey at 4.48 passes there and fails
    // at 12 pt. Its message reads "4.5:1, 4.5:1 needed" because the ratio is compared unrounded
    // and printed with one decimal. A near miss like this is a tip, while 2.3 is a warning. The
    // last row leaves the issue text unchecked.
    const Case cases[] = {
        {"grey at 12 pt",
         {0x77, 0x77, 0x77},
         12,
         false,
         {},
         "tip",
         "Text is hard to read: contrast 4.5:1, 4.5:1 needed"},
        {"grey at 18 pt", {0x77, 0x77, 0x77}, 18, false, {}, nullptr, nullptr},
        {"grey bold at 14 pt", {0x77, 0x77, 0x77}, 14, true, {}, nullptr, nullptr},
        {"light grey",
         {0xAA, 0xAA, 0xAA},
         12,
         false,
         {},
         "warning",
         "Text is hard to read: contrast 2.3:1, 4.5:1 needed"},
        {"light grey at 20 pt",
         {0xAA, 0xAA, 0xAA},
         20,
         false,
         {},
         "warning",
         "Text is hard to read: contrast 2.3:1, 3:1 needed"},
        {"white on a dark page", {255, 255, 255}, 12, false, doc::props::Rgb{0, 0, 0x40}, nullptr, nullptr},
        {"black on a dark page", {0, 0, 0}, 12, false, doc::props::Rgb{0x20, 0x20, 0x20}, "warning", nullptr},
    };
    for (const Case& c : cases) {
        doc::Document d = titled("one two\nthree");
        // Without a page colour the text is measured against white, as the grey cases show. With
        // one, the same white or black text passes or fails by the page.
        d.settings.pageColor = c.page;
        for (uint32_t b : {0u, 1u})  // at most one finding per paragraph, so two paragraphs give two
            ASSERT_TRUE(para(d, b).format(0, para(d, b).text.size(), [&](doc::props::CharProps& p) {
                p.color = doc::props::TextColor::of(c.color);
                p.size = c.size;
                p.bold = c.bold;
            }));
        const auto found = a11y::check(d);
        if (!c.kind) {
            EXPECT_TRUE(found.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(found.size(), 2u) << c.name;
        EXPECT_EQ(found[0]["kind"], c.kind) << c.name;
        if (c.issue) {
            EXPECT_EQ(found[0]["issue"], c.issue) << c.name;
        }
    }
    // Automatic colour is never reported; a highlight behind light text is what counts.
    doc::Document d = titled("pale");
    d.settings.pageColor = doc::props::Rgb{0xEE, 0xEE, 0xEE};
    EXPECT_TRUE(a11y::check(d).empty());
    ASSERT_TRUE(para(d, 0).format(0, 4, [](doc::props::CharProps& p) {
        p.color = doc::props::TextColor::of({0xFF, 0xFF, 0xFF});
        // White on this pale page would have far too little contrast. Only measuring against the
        // black highlight, where the ratio is 21, gives an empty result.
        p.highlight = doc::props::Highlight::black;
    }));
    EXPECT_TRUE(a11y::check(d).empty());
}

// A body of one paragraph, then a rows × cols table whose cells hold the given texts (row by
// row; missing texts leave the cell empty), then a paragraph.
doc::Document with_table(std::size_t rows, std::size_t cols, const std::vector<const char*>& texts) {
    doc::Document d = titled("before\nafter");
    doc::table::Table t(rows, std::min<std::size_t>(cols, 63), 400);
    // The constructor is asked for at most 63 columns, so for wider tables this loop adds empty
    // cells until each row has `cols` of them.
    for (auto& row : t.rows)
        while (row.cells.size() < cols) row.cells.push_back(doc::table::Cell::empty());
    // Texts fill the table row by row: with two columns, text 3 lands in row 1, cell 1. There must
    // be no more than `rows * cols` texts, since the index isn't checked.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto& cell = t.rows[i / cols].cells[i % cols];
        cell.blocks = doc::Document::from_text(texts[i]).body;
    }
    // A caption and a header row are set here so that a filled table gives no finding. Each test
    // then takes away just what it wants reported.
    t.props.mut().caption = "Prices";
    t.rows[0].props.mut().header = true;
    // The table always becomes block 1, between the two paragraphs, and `table_of()` relies on
    // that index.
    d.body.insert(d.body.begin() + 1, doc::SharedBlock(doc::Block(std::move(t))));
    return d;
}

doc::table::Table& table_of(doc::Document& d) { return **d.table_mut(StoryRef::Body(), Path::top(1)); }

TEST(Accessibility, TableRules) {
    // Described, with a header row and content: nothing.
    EXPECT_TRUE(a11y::check(with_table(2, 2, {"a", "b", "c", "d"})).empty());

    // A caption of spaces counts as missing. The empty row has index 1 and is reported as "Row 2",
    // and its position path reads block 1, row 1, cell 0, first paragraph of the cell.
    doc::Document d = with_table(3, 2, {"a", "b", "", "", "e", "f"});
    table_of(d).props.mut().caption = "   ";
    table_of(d).rows[0].props.mut().header = false;
    auto found = a11y::check(d);
    ASSERT_EQ(rules(found), (std::vector<std::string>{"tableAltText", "tableHeader", "blankRow"}));
    EXPECT_EQ(found[2]["issue"], "Row 2 of a table is empty: it looks like spacing");
    EXPECT_EQ(found[2]["where"], json::array({1}));
    EXPECT_EQ(found[2]["pos"]["path"], json::array({1, 1, 0, 0}));
    EXPECT_EQ(found[1]["action"]["command"], "table.repeatHeader");

    // Column 2 holds an empty cell and one with a space, so blank text counts as empty here too.
    // The position points to the top cell of the column: row 0, cell 1.
    found = a11y::check(with_table(2, 3, {"a", "", "c", "d", " ", "f"}));
    ASSERT_EQ(rules(found), std::vector<std::string>{"blankColumn"});
    EXPECT_EQ(found[0]["issue"], "Column 2 of a table is empty: it looks like spacing");
    EXPECT_EQ(found[0]["pos"]["path"], json::array({1, 0, 1, 0}));

    // All cells empty: no row or column findings; one row: no header finding.
    d = with_table(2, 2, {});
    table_of(d).rows[0].props.mut().header = false;
    EXPECT_EQ(rules(a11y::check(d)), std::vector<std::string>{"tableHeader"});
    // Columns 2 and 3 are empty in this single row, and they aren't reported either.
    d = with_table(1, 3, {"a"});
    table_of(d).rows[0].props.mut().header = false;
    EXPECT_TRUE(a11y::check(d).empty());

    // One merged cell each way: a single tip, after the warnings.
    d = with_table(3, 2, {"a", "b", "c", "d", "e", "f"});
    // Every cell has text and the header row stays, so only the missing caption and the merges can
    // be reported.
    table_of(d).props.mut().caption.reset();
    table_of(d).rows[1].cells[0].props.mut().span = 2;
    table_of(d).rows[2].cells[1].props.mut().vmerge = doc::props::VMerge::restart;
    EXPECT_EQ(rules(a11y::check(d)), (std::vector<std::string>{"tableAltText", "mergedCells"}));
}

TEST(Accessibility, WideTablesStopLookingAtColumnsAfterTheLimit) {
    std::vector<const char*> texts(140, "x");
    // Each row has 70 cells, so indexes 64 and 134 are the two cells of column 65. Nothing is
    // reported for it, while column 4, emptied the same way below, is.
    texts[64] = texts[64 + 70] = "";  // column 65 empty in both rows
    EXPECT_TRUE(a11y::check(with_table(2, 70, texts)).empty());
    texts[3] = texts[3 + 70] = "";
    EXPECT_EQ(a11y::check(with_table(2, 70, texts)).at(0)["issue"],
              "Column 4 of a table is empty: it looks like spacing");
}

TEST(Accessibility, SeverityOrderTitleAndCaps) {
    doc::Document d = doc::Document::from_text("a\n\n\n\nb");
    // The picture sits in the last paragraph, after the blank run, yet its error must come first.
    // Findings are thus ordered by severity and not by place in the document.
    put(d, 4, 0, obj::Image{});
    para(d, 0).props.mut().outlineLevel = 0;
    para(d, 4).props.mut().outlineLevel = 2;
    const auto found = a11y::check(d);
    EXPECT_EQ(rules(found), (std::vector<std::string>{"altText", "headingOrder", "blankParagraphs", "docTitle"}));
    // The exact comparison also shows that a finding about the whole document has no `where`,
    // `pos` or `select`.
    EXPECT_EQ(found.back(), json({{"kind", "tip"},
                                  {"rule", "docTitle"},
                                  {"issue", "Document has no title"},
                                  {"fix", "file.properties {title}"}}));

    // 600 pictures: the walk keeps 1,000 findings at most and the result 500.
    doc::Document many = titled("p");
    // Each picture lacks a description and floats, so 600 of them break 1,200 rules, enough to go
    // past both caps. The last entry kept must still be an error.
    for (int i = 0; i < 600; ++i) {
        obj::Image floating;
        floating.float_.wrap = doc::para::Wrap::square;
        put(many, 0, 0, floating);
    }
    const auto capped = a11y::check(many);
    ASSERT_EQ(capped.size(), 500u);
    EXPECT_EQ(capped.front()["kind"], "error");
    EXPECT_EQ(capped.back()["kind"], "error");
}

TEST(Accessibility, CommandReportsWhetherTheDocumentIsClean) {
    Session s(titled("Fine text"));
    auto r = s.run("file.accessibility", json::object());
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, json({{"ok", true}, {"issues", json::array()}}));
    // The title is cleared directly in the session's document, and the next run has to see it. A
    // single tip is enough to turn `ok` false.
    s.doc.core.title.clear();
    r = s.run("file.accessibility", json::object());
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["ok"], false);
    EXPECT_EQ((*r)["issues"].size(), 1u);
}

}  // namespace accessibility_tests
}  // namespace quirewell::engine
