#include "engine/cmd/style_pane/style_pane.hpp"
#include "command_fixture.hpp"
#include "engine/session/view_state.hpp"

namespace quirewell::engine::testing {
namespace {

class Inspector : public CommandTest {
protected:
    Json direct(const Json& report, const char* section) { return report[section]["direct"]; }
};

TEST_F(Inspector, ReportsStylesAndOnlyTheDirectFormattingThatChangesTheResult) {
    load("plain text\nsecond");
    auto report = cmd::inspector::inspect(s);
    EXPECT_EQ(report["paragraph"]["style"], "Normal");
    EXPECT_EQ(report["paragraph"]["styleName"], "Normal");
    EXPECT_EQ(report["character"]["style"], nullptr);
    EXPECT_EQ(report["character"]["styleName"], nullptr);
    EXPECT_EQ(direct(report, "paragraph"), Json::array());

    // A left indent equal to the style's is no direct formatting; another one is.
    auto& p = edit_para(0);
    p.props.mut().indentLeft = 0.0f;
    EXPECT_EQ(direct(cmd::inspector::inspect(s), "paragraph"), Json::array());
    p.props.mut().indentLeft = 36.0f;
    p.props.mut().numbering = doc::props::NumRef{1, 0};
    EXPECT_EQ(direct(cmd::inspector::inspect(s), "paragraph"),
              (Json::array({{{"prop", "indentLeft"}, {"value", 36}}})));

    // Bold inside a bold character style repeats the style; italic, language and a link do not
    // show. The run at the selection start is the one described.
    doc::props::CharProps strong;
    strong.style = "Strong";
    strong.bold = true;
    strong.italic = true;
    strong.lang = "de-DE";
    strong.link = "https://example.com";
    edit_para(1).runs.front().props = strong;
    select(1, 1, 1, 3);
    report = cmd::inspector::inspect(s);
    EXPECT_EQ(report["character"]["style"], "Strong");
    EXPECT_EQ(report["character"]["styleName"], "Strong");
    EXPECT_EQ(direct(report, "character"), (Json::array({{{"prop", "italic"}, {"value", true}}})));

    // A collapsed caret describes the typing properties, before anything is typed.
    caret(0, 2);
    doc::props::CharProps picked;
    picked.underline = doc::props::Underline::single;
    s.typing_props = picked;
    EXPECT_EQ(direct(cmd::inspector::inspect(s), "character").size(), 1u);
    EXPECT_EQ(direct(cmd::inspector::inspect(s), "character")[0]["prop"], "underline");
}

// The paragraph style's run formatting counts as what the styles give; a style is named by the
// sheet, or by its id when the sheet has none; a selection from the end of a paragraph describes
// the typing properties.
TEST_F(Inspector, ParagraphStylesRunFormattingAndNamesAndTheEndOfAParagraph) {
    load("loud words\nother");
    doc::styles::Style loud;
    loud.id = "Loud";
    loud.name = "Loud Body";
    loud.chr.bold = true;
    s.doc.styles.upsert(loud);
    auto& p = edit_para(0);
    p.props.mut().style = "Loud";
    doc::props::CharProps run;
    run.bold = true;
    run.italic = true;
    p.runs.front().props = run;
    select(0, 0, 0, 4);
    auto report = cmd::inspector::inspect(s);
    EXPECT_EQ(report["paragraph"]["style"], "Loud");
    EXPECT_EQ(report["paragraph"]["styleName"], "Loud Body");
    EXPECT_EQ(direct(report, "character"), (Json::array({{{"prop", "italic"}, {"value", true}}})))
        << "bold repeats the paragraph style";

    edit_para(1).props.mut().style = "Gone";
    caret(1, 1);
    EXPECT_EQ(cmd::inspector::inspect(s)["paragraph"]["styleName"], "Gone");

    // From the end of the first paragraph into the second: not the run before the end, but what
    // typing would give.
    select(0, 10, 1, 3);
    doc::props::CharProps picked;
    picked.underline = doc::props::Underline::single;
    s.typing_props = picked;
    report = cmd::inspector::inspect(s);
    ASSERT_EQ(direct(report, "character").size(), 1u) << report.dump();
    EXPECT_EQ(direct(report, "character")[0]["prop"], "underline");
}

TEST_F(Inspector, PaneFlipsOrTakesABooleanAndReports) {
    load("a");
    auto r = run("styles.inspector");
    EXPECT_EQ(r["pane"], true);
    EXPECT_TRUE(r.contains("paragraph") && r.contains("character"));
    EXPECT_EQ(run("styles.inspector")["pane"], false);
    EXPECT_EQ(run("styles.inspector", {{"value", true}})["pane"], true);
    EXPECT_EQ(run("styles.inspector", {{"value", true}})["pane"], true);
    EXPECT_TRUE(s.view.styleInspector);
    EXPECT_EQ(run("styles.inspect")["paragraph"]["style"], "Normal");
}

TEST_F(Inspector, ClearingALevelRemovesOnlyThatLevel) {
    load("heading\nbody");
    for (uint32_t b : {0u, 1u}) {
        auto& p = edit_para(b);
        p.props.mut().style = "Heading1";
        p.props.mut().numbering = doc::props::NumRef{1, 0};
        p.props.mut().indentLeft = 12.0f;
        doc::props::CharProps c;
        c.style = "Strong";
        c.italic = true;
        c.link = "https://example.com";
        p.runs.front().props = c;
    }
    select(0, 0, 0, 7);
    run("styles.inspectorClear", {{"level", "paragraphStyle"}});
    EXPECT_FALSE(para(0).props->style);
    EXPECT_TRUE(para(0).props->numbering);
    EXPECT_EQ(para(1).props->style, "Heading1") << "outside the selection";

    select(1, 0, 1, 4);
    run("styles.inspectorClear", {{"level", "paragraphFormatting"}});
    EXPECT_EQ(para(1).props->style, "Heading1");
    EXPECT_FALSE(para(1).props->numbering);
    EXPECT_FALSE(para(1).props->indentLeft);

    run("styles.inspectorClear", {{"level", "characterFormatting"}});
    EXPECT_EQ(para(1).runs.front().props->style, "Strong");
    EXPECT_EQ(para(1).runs.front().props->link, "https://example.com");
    EXPECT_FALSE(para(1).runs.front().props->italic);
    run("styles.inspectorClear", {{"level", "characterStyle"}});
    EXPECT_FALSE(para(1).runs.front().props->style);
    EXPECT_EQ(para(1).runs.front().props->link, "https://example.com");

    EXPECT_EQ(fails("styles.inspectorClear", Json::object()), "bad parameters: `level` (string) is required");
    EXPECT_EQ(fails("styles.inspectorClear", {{"level", "ParagraphStyle"}}),
              "bad parameters: unknown level `ParagraphStyle`; expected one of paragraphStyle, paragraphFormatting, "
              "characterStyle, characterFormatting");
}

}  // namespace
}  // namespace quirewell::engine::testing
