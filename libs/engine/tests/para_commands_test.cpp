// Paragraph formatting commands through Session::run: the selected and current paragraphs,
// alignment in reading-direction terms, indents, spacing, flags, borders, tab stops, lists.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/styles/numbering.hpp"
#include "engine/cmd/para/para.hpp"
#include "engine/cmd/records.hpp"
#include "engine/session.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using doc::props::Align;
using doc::props::ParaProps;
using nlohmann::json;

namespace {

// Adds two shorthands to the shared command fixture, both for a paragraph at the top level of the
// document body, addressed by its zero-based block number. Most tests below follow one path: load
// text with one paragraph per line, prepare state with `edit`, place the selection, run a command
// by its id, then read the outcome back with `props`.
class ParaCommands : public engine::testing::CommandTest {
protected:
    // Returns the properties stored on the paragraph itself, with nothing merged in from its
    // style. An unset optional therefore means "not given here", even where the Normal style gives
    // a value. The lookup result is dereferenced unchecked, so the block must exist in the loaded
    // text.
    const ParaProps& props(uint32_t block = 0) const {
        return s.doc.para(doc::StoryRef::Body(), doc::Path::top(block))->props;
    }
    // Writes straight into the model without running a command, so it leaves no undo step behind.
    // Tests that count steps after preparing paragraphs this way depend on that.
    ParaProps& edit(uint32_t block) {
        return (*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(block)))->props.mut();
    }
};

// The module's records: what scripts, the ribbon and the command search read of each, in order.
TEST(ParaRecords, IdsTextsPlacesChordsAndHelp) {
    // One expected row. The member order matters, because the table below fills the rows by
    // position, and the four middle texts would still compile if two of them were swapped.
    struct Rec {
        const char* id;
        const char* title;
        const char* place;
        const char* shortcut;
        const char* params;
        bool changes;
    };
    // The row order is part of what is checked: rows are compared by index, so a command added in
    // the middle of the module's list needs its row at the same place here, or the rows after it
    // are reported as different too.
    const Rec want[] = {
        {"para.alignLeft", "Align Left", "Home › Paragraph", "Mod+L", R"~({})~", true},
        {"para.alignCenter", "Center", "Home › Paragraph", "Mod+E", R"~({})~", true},
        {"para.alignRight", "Align Right", "Home › Paragraph", "Mod+R", R"~({})~", true},
        {"para.justify", "Justify", "Home › Paragraph", "Mod+J", R"~({})~", true},
        {"para.distribute", "Distributed", "Home › Paragraph", "Mod+Shift+J", R"~({})~", true},
        {"para.align", "Alignment", "Home › Paragraph", "",
         R"~({"value": "left|center|right|justify|distribute (as seen on the page) | start|end (reading direction)"})~",
         true},
        {"para.rtl", "Right-to-Left Text Direction", "Home › Paragraph", "",
         R"~({"value"?: bool (false = left to right)})~", true},
        {"para.ltr", "Left-to-Right Text Direction", "Home › Paragraph", "",
         R"~({"value"?: bool (false = right to left)})~", true},
        {"para.indent", "Increase Indent", "Home › Paragraph", "Mod+M", R"~({})~", true},
        {"para.outdent", "Decrease Indent", "Home › Paragraph", "Mod+Shift+M", R"~({})~", true},
        {"para.hangingIndent", "Hanging Indent", "Home › Paragraph › Paragraph", "Mod+T", R"~({})~", true},
        {"para.removeHanging", "Reduce Hanging Indent", "Home › Paragraph › Paragraph", "Mod+Shift+T", R"~({})~", true},
        {"para.indents", "Indents", "Layout › Paragraph", "",
         R"~({"left"?: pt, "right"?: pt, "firstLine"?: pt (negative = hanging)})~", true},
        {"para.lineSpacing", "Line and Paragraph Spacing", "Home › Paragraph", "",
         R"~({"value": number (multiple) } | {"atLeast": pt} | {"exactly": pt})~", true},
        {"para.single", "Single Spacing", "Home › Paragraph › Line Spacing", "Mod+1", R"~({})~", true},
        {"para.double", "Double Spacing", "Home › Paragraph › Line Spacing", "Mod+2", R"~({})~", true},
        {"para.oneAndHalf", "1.5 Line Spacing", "Home › Paragraph › Line Spacing", "Mod+5", R"~({})~", true},
        {"para.spacing", "Paragraph Spacing", "Layout › Paragraph", "",
         R"~({"before"?: pt, "after"?: pt, "beforeAuto"?: bool, "afterAuto"?: bool (automatic, HTML-style spacing: 14 pt)})~",
         true},
        {"para.addSpaceBefore", "Add Space Before Paragraph", "Home › Paragraph › Line Spacing", "Mod+0", R"~({})~",
         true},
        {"para.removeSpaceAfter", "Remove Space After Paragraph", "Home › Paragraph › Line Spacing", "", R"~({})~",
         true},
        {"para.reset", "Reset Paragraph Formatting", "Home › Paragraph", "Ctrl+Q", R"~({})~", true},
        {"para.style", "Apply Style", "Home › Styles", "", R"~({"style": string (name or id)})~", true},
        {"para.normal", "Normal Style", "Home › Styles", "Mod+Shift+N", R"~({})~", true},
        {"para.heading1", "Heading 1", "Home › Styles", "Mod+Alt+1", R"~({})~", true},
        {"para.heading2", "Heading 2", "Home › Styles", "Mod+Alt+2", R"~({})~", true},
        {"para.heading3", "Heading 3", "Home › Styles", "Mod+Alt+3", R"~({})~", true},
        {"para.bullets", "Bullets", "Home › Paragraph", "Mod+Shift+L",
         R"~({"kind"?: "bullet" | single char, "off"?: bool})~", true},
        {"para.numbering", "Numbering", "Home › Paragraph", "",
         R"~({"kind"?: "numbered|numberedParen|upperLetter|lowerLetter|lowerRoman|outline", "off"?: bool})~", true},
        {"para.multilevel", "Multilevel List", "Home › Paragraph", "", R"~({"kind"?: "legal|outline"})~", true},
        {"para.listLevel", "Change List Level", "Home › Paragraph › Bullets", "", R"~({"level": 0-8})~", true},
        {"para.restartNumbering", "Restart at 1", "Home › Paragraph › Numbering", "", R"~({})~", true},
        {"para.moveUp", "Move Paragraph Up", "Home › Paragraph", "Ctrl+Shift+Up", R"~({})~", true},
        {"para.moveDown", "Move Paragraph Down", "Home › Paragraph", "Ctrl+Shift+Down", R"~({})~", true},
        {"para.promote", "Promote", "Home › Paragraph", "Ctrl+Shift+Left", R"~({})~", true},
        {"para.demote", "Demote", "Home › Paragraph", "Ctrl+Shift+Right", R"~({})~", true},
        {"para.shading", "Shading", "Home › Paragraph", "", R"~({"color": "RRGGBB" | null})~", true},
        {"para.borders", "Borders", "Home › Paragraph", "",
         R"~({"kind": "bottom|top|left|right|none|all|outside|inside|horizontalLine", "width"?: pt, "color"?: "RRGGBB", "style"?: "single|double|dotted|dashed|thick|triple|dotDash|wave", "sides"?: Sides} where Sides = {"top"|"left"|"bottom"|"right"|"between": {"style"?, "width"?: pt, "color"?: "RRGGBB"} | null}: exactly these sides (others off), instead of `kind`)~",
         true},
        {"para.sort", "Sort", "Home › Paragraph", "", R"~({"descending"?: bool})~", true},
        {"para.keepNext", "Keep with Next", "Home › Paragraph › Line and Page Breaks", "", R"~({"value"?: bool})~",
         true},
        {"para.keepLines", "Keep Lines Together", "Home › Paragraph › Line and Page Breaks", "",
         R"~({"value"?: bool})~", true},
        {"para.pageBreakBefore", "Page Break Before", "Home › Paragraph › Line and Page Breaks", "",
         R"~({"value"?: bool})~", true},
        {"para.widowControl", "Widow/Orphan Control", "Home › Paragraph › Line and Page Breaks", "",
         R"~({"value"?: bool})~", true},
        {"para.asianTypography", "Asian Typography", "Home › Paragraph › Asian Typography", "",
         R"~({"kinsoku"?: bool (East Asian line-breaking rules), "zuvaWrap"?: bool (false: Latin words may break at any character), "overflowPunct"?: bool (hanging punctuation), "topLinePunct"?: bool (compress punctuation at the start of a line), "autoSpaceDE"?: bool (space between Asian and Latin text), "autoSpaceDN"?: bool (space between Asian text and numbers)} — flags left out stay as they are; returns the flags at the caret)~",
         true},
        {"para.tabs", "Tabs", "Home › Paragraph › Paragraph", "",
         R"~({"tabs"?: [TabStop] (replace the direct stops), "set"?: [TabStop], "clear"?: [pt], "clearAll"?: bool, "default"?: pt} where TabStop = {"pos": pt, "align"?: "left|center|right|decimal|bar", "leader"?: "none|dot|hyphen|underscore|middleDot"})~",
         true},
        {"para.outlineLevel", "Outline Level", "Home › Paragraph › Paragraph", "", R"~({})~", true},
        {"para.set", "Set Paragraph Formatting", "Home › Paragraph › Paragraph", "",
         R"~({"props": ParaProps, "onPage"?: {"align"?: "left|center|right|justify|distribute", "left"?: pt, "right"?: pt} (alignment and indents as seen on the page: each paragraph's own direction, after `props`, says which edge is its start)})~",
         true},
        {"para.dialog", "Paragraph Settings", "Home › Paragraph", "", R"~({})~", false},
        {"styles.create", "Create a Style", "Home › Styles", "",
         R"~({"name": string, "basedOn"?: string, "fromSelection"?: bool})~", true},
        {"styles.modify", "Modify Style", "Home › Styles", "",
         R"~({"style": string, "chr"?: CharProps, "para"?: ParaProps, "name"?: string, "next"?: string})~", true},
        {"styles.updateToMatch", "Update Style to Match Selection", "Home › Styles", "", R"~({"style"?: string})~",
         true},
        {"styles.delete", "Delete Style", "Home › Styles", "",
         R"~({"style": string (name or id; custom styles only)})~", true},
        {"styles.manage", "Manage Styles", "Home › Styles", "",
         R"~({"sort"?: "recommended|alphabetical"} → [{id, name, type: "paragraph|character|linked|table", builtIn, inGallery, hidden, basedOn, priority, format}])~",
         false},
        {"styles.setVisibility", "Show or Hide Style", "Home › Styles", "",
         R"~({"style": string, "gallery"?: bool (Styles gallery, w:qFormat), "hidden"?: bool (hidden from style lists, w:semiHidden)})~",
         true},
        {"styles.list", "Styles", "Home › Styles", "", R"~({})~", false},
        {"styles.pane", "Styles Pane", "Home › Styles", "Mod+Alt+Shift+S", R"~({})~", false},
        {"styles.apply", "Apply Styles", "Home › Styles", "", R"~({"style"?: string (name or id)})~", false},
        {"styles.addToGallery", "Add to Style Gallery", "Home › Styles", "", R"~({})~", true},
    };
    const auto got = cmd::para::specs();
    // Stops the test on a count mismatch, because the loop indexes `want` with the bounds of `got`
    // and would otherwise read past the table when the module has more records.
    ASSERT_EQ(got.size(), std::size(want));
    for (std::size_t i = 0; i < got.size(); ++i) {
        const Rec& w = want[i];
        const CommandSpec& r = got[i];
        // This message carries the index, since a mismatch here usually means a shifted table; the
        // checks below name the expected id instead.
        EXPECT_EQ(r.id, w.id) << i;
        EXPECT_EQ(r.title, w.title) << w.id;
        EXPECT_EQ(r.location, w.place) << w.id;
        EXPECT_EQ(r.shortcut, w.shortcut) << w.id;
        EXPECT_EQ(r.args, w.params) << w.id;
        EXPECT_EQ(r.changes, w.changes) << w.id;
        // Compares function addresses, not results: each record has to use the shared `always`
        // predicate itself, and a different function that also returns true would fail.
        EXPECT_EQ(r.enabled, &always) << w.id;
    }
}

// Pins down which paragraphs a selection covers and which one counts as current. Toggles read
// their state from the current paragraph and write to the covered ones, so the two notions have to
// be known separately.
TEST_F(ParaCommands, SelectedAndCurrentParagraphs) {
    load("one\ntwo\nthree");
    // Runs from inside "one" to offset 0 of "three". The third paragraph is only touched at its
    // very start, so it is not covered and its alignment stays unset below.
    select(0, 1, 2, 0);
    run("para.alignCenter");
    EXPECT_EQ(props(0).align, Align::center);
    EXPECT_EQ(props(1).align, Align::center);
    EXPECT_FALSE(props(2).align.has_value());
    // A value found on no other paragraph, so that reading 40 back identifies the second paragraph
    // as the current one, although the focus itself stands in the third.
    edit(1).spaceAfter = 40.0f;
    EXPECT_EQ(cmd::para::cur(s).spaceAfter, 40.0f);  // the last covered paragraph
    select(2, 0, 0, 1);                              // backwards: the focus paragraph
    EXPECT_NE(cmd::para::cur(s).spaceAfter, 40.0f);
}

// Alignment buttons speak of page edges, while the stored value is relative to reading direction:
// `left` stands for the start and `right` for the end. Pressing a button whose alignment the
// current paragraph already has goes back to the start.
TEST_F(ParaCommands, AlignmentButtonsToggleBackToTheReadingStart) {
    load("a\nb");
    select(0, 0, 1, 1);
    // Only the first paragraph is centred. If the toggle looked at the first covered paragraph
    // instead of the current one, the next run would switch centring off.
    edit(0).align = Align::center;
    run("para.alignCenter");  // current (the last) paragraph is not centred: centre both
    EXPECT_EQ(props(0).align, Align::center);
    run("para.alignCenter");
    EXPECT_EQ(props(0).align, Align::left);
    EXPECT_EQ(props(1).align, Align::left);

    // Right to left: the page's left is the paragraph's end.
    load("rtl");
    edit(0).bidi = true;
    // In a right-to-left paragraph the page's left edge is the end, so the stored value becomes
    // `right`. The second press finds that alignment in place and returns to the start, stored as
    // `left`.
    run("para.alignLeft");
    EXPECT_EQ(props().align, Align::right);
    run("para.alignLeft");
    EXPECT_EQ(props().align, Align::left);
    // The page's right edge is the start of this paragraph, hence `left` again. "start" in the
    // next call gives the same stored value without going through page edges.
    run("para.alignRight");
    EXPECT_EQ(props().align, Align::left);
    run("para.align", json{{"value", "start"}});
    EXPECT_EQ(props().align, Align::left);
    // "both" is accepted as another word for justify, although the parameter text in the records
    // does not list it.
    run("para.align", json{{"value", "both"}});
    EXPECT_EQ(props().align, Align::justify);
    EXPECT_EQ(fails("para.align", json{{"value", "middle"}}), "bad parameters: unknown alignment `middle`");
    EXPECT_EQ(fails("para.align"), "bad parameters: `value` (string) is required");
}

// Indents move to multiples of the default tab interval, which is 36 points here, and not by a
// fixed amount added to the present value.
TEST_F(ParaCommands, IndentSteps) {
    load("a\nb\nc\nd");
    // Covers the cases around a multiple: 0 and 10 both go up to 36, while 36 is already on a
    // multiple and must move on to 72, as does 50.
    const float in[] = {0, 10, 36, 50};
    for (uint32_t i = 0; i < 4; ++i) edit(i).indentLeft = in[i];
    select(0, 0, 3, 1);
    run("para.indent");
    const float want[] = {36, 36, 72, 72};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(props(i).indentLeft, want[i]) << i;
    // Going down also lands on a multiple: 20 drops to 0, not to -16. The second outdent shows
    // that 0 is the floor.
    edit(0).indentLeft = 20.0f;
    caret(0);
    run("para.outdent");
    EXPECT_EQ(props(0).indentLeft, 0.0f);
    run("para.outdent");
    EXPECT_EQ(props(0).indentLeft, 0.0f);
    // A list paragraph moves by list level and keeps its indents.
    edit(1).numbering = doc::props::NumRef{1, 8};
    caret(1);
    run("para.indent");
    // Level 8 is the deepest, so the level stays where it is. The indent check after it shows that
    // the command does not fall back to moving the indent when the level cannot grow.
    EXPECT_EQ(props(1).numbering->level, 8);
    EXPECT_EQ(props(1).indentLeft, 36.0f);
    // With an interval of 0 there are no multiples to step to, so the step is raised to 1 point:
    // paragraph 2 stood at 72 from the earlier indent and goes to 73.
    s.doc.settings.defaultTab = 0;
    caret(2);
    run("para.indent");
    EXPECT_EQ(props(2).indentLeft, 73.0f);  // a step of at least 1 point
}

// The first-line indent is relative to the left indent, and a negative value makes the line hang.
// Both values have to be checked together, since the command changes them as a pair.
TEST_F(ParaCommands, HangingIndentsAndIndentValues) {
    load("a");
    run("para.hangingIndent");
    // After two runs the left indent has moved by two steps, but the hang is one step deep: the
    // first line starts at 72 - 36 = 36 points.
    run("para.hangingIndent");
    EXPECT_EQ(props().indentLeft, 72.0f);
    EXPECT_EQ(props().indentFirst, -36.0f);
    // Takes one step off the left indent and the hang with it. The first line stays at 36, now
    // level with the rest of the paragraph.
    run("para.removeHanging");
    EXPECT_EQ(props().indentLeft, 36.0f);
    EXPECT_EQ(props().indentFirst, 0.0f);
    // Two kinds of odd input in one call: a number beyond the limit is clamped to 1584 points,
    // whereas a string is not read as a number and leaves the right indent unset, without making
    // the command fail.
    run("para.indents", json{{"left", 5000}, {"right", "7"}});
    EXPECT_EQ(props().indentLeft, 1584.0f);
    EXPECT_FALSE(props().indentRight.has_value());
}

// Each spacing form maps to a rule with a value, and the value is brought into range instead of
// refused. The second half covers space before and after, where automatic spacing and the toggles
// interact.
TEST_F(ParaCommands, LineSpacingAndSpacing) {
    using Rule = doc::props::LineSpacing::Rule;
    struct Case {
        const char* id;
        json args;
        Rule rule;
        float value;
    };
    // The rows run in sequence on one paragraph, so each must replace both the rule and the value
    // left by the row before. The limits shown are 0.7 points at the low end for an exact height
    // and 132 at the high end for a multiple. When "atLeast" and "value" are both given, "atLeast"
    // decides.
    const Case cases[] = {
        {"para.lineSpacing", json{{"exactly", 0.1}}, Rule::exactly, 0.7f},
        {"para.lineSpacing", json{{"value", 200}}, Rule::multiple, 132},
        {"para.lineSpacing", json{{"atLeast", 14}, {"value", 2}}, Rule::atLeast, 14},
        {"para.single", json::object(), Rule::multiple, 1},
        {"para.double", json::object(), Rule::multiple, 2},
        {"para.oneAndHalf", json::object(), Rule::multiple, 1.5f},
    };
    load("a");
    for (const auto& c : cases) {
        run(c.id, c.args);
        EXPECT_EQ(props().lineSpacing->rule, c.rule) << c.id;
        EXPECT_EQ(props().lineSpacing->value, c.value) << c.id;
    }
    // With no argument at all there is no toggle or default to fall back on, so the call is
    // refused; the message names `value` even though the two point forms would also do.
    EXPECT_EQ(fails("para.lineSpacing"), "bad parameters: `value` (number) is required");

    // An explicit distance has to switch the automatic one off, or it would have no effect. The
    // flag is stored as false and not left unset, so a style's automatic spacing cannot come back
    // through inheritance.
    edit(0).spaceBeforeAuto = true;
    run("para.spacing", json{{"before", 6}});
    EXPECT_EQ(props().spaceBefore, 6.0f);
    EXPECT_EQ(props().spaceBeforeAuto, false);
    // Despite its name the command is a toggle: with 0 after the paragraph it puts 8 points there,
    // and the next run takes them away again.
    edit(0).spaceAfter = 0.0f;
    run("para.removeSpaceAfter");
    EXPECT_EQ(props().spaceAfter, 8.0f);
    run("para.removeSpaceAfter");
    EXPECT_EQ(props().spaceAfter, 0.0f);
    run("para.addSpaceBefore");
    EXPECT_EQ(props().spaceBefore, 0.0f);  // 6 before: removed
}

// Covers the paragraph flags and the outline level first, then fills one paragraph with many
// properties to show which of them a reset keeps.
TEST_F(ParaCommands, FlagsOutlineLevelAsianTypographyAndReset) {
    load("a");
    // The style already has the flag, yet the first toggle still stores true on the paragraph: the
    // toggle starts from the paragraph's own value, which is unset and counts as off.
    s.doc.styles.get_mut("Normal")->para.keepNext = true;
    run("para.keepNext");
    EXPECT_EQ(props().keepNext, true);
    run("para.keepNext");
    EXPECT_EQ(props().keepNext, false);
    run("para.widowControl", json{{"value", false}});
    EXPECT_EQ(props().widowControl, false);
    // The level is capped at 9, so 12 becomes 9. Without a level, the next run removes the
    // property altogether instead of storing a default.
    run("para.outlineLevel", json{{"level", 12}});
    EXPECT_EQ(props().outlineLevel, 9);
    run("para.outlineLevel");
    EXPECT_FALSE(props().outlineLevel.has_value());

    // An empty call changes nothing and works as a query. It reports true for a flag that the
    // paragraph does not store, so the answer is the effective value with defaults filled in.
    auto r = s.run("para.asianTypography", json::object());
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["asianTypography"]["kinsoku"], true);
    r = s.run("para.asianTypography", json{{"kinsoku", false}});
    // The reply of a changing call already shows the new state, so a caller need not ask a second
    // time.
    EXPECT_EQ((*r)["asianTypography"]["kinsoku"], false);
    EXPECT_EQ(props().kinsoku, false);

    // The first three properties, style, numbering and drop cap, survive the reset; those set
    // after them must go. The numbering change record is in the second group even though the
    // numbering itself is kept.
    edit(0).style = "Heading1";
    edit(0).numbering = doc::props::NumRef{3, 1};
    edit(0).dropCap = 1;
    edit(0).shading = doc::props::Rgb{1, 2, 3};
    edit(0).tabs = std::vector<doc::props::TabStop>{{10}};
    edit(0).borders = doc::props::Borders{};
    edit(0).spaceBefore = 6.0f;
    edit(0).spaceAfterAuto = true;
    edit(0).numChange = doc::props::NumChange{1, "<w:numPr/>"};
    run("para.reset");
    EXPECT_EQ(props().style, "Heading1");
    EXPECT_EQ(props().numbering, (doc::props::NumRef{3, 1}));
    EXPECT_EQ(props().dropCap, 1);
    // These are optionals, so the test is for presence, not for the value inside. `keepNext` and
    // `widowControl` held false before the reset, and a stored false would still count as true
    // here and fail.
    EXPECT_FALSE(props().shading || props().tabs || props().keepNext || props().widowControl);
    EXPECT_FALSE(props().borders || props().spaceBefore || props().spaceAfterAuto);
    EXPECT_FALSE(props().numChange) << "the former numbering goes too";
}

// "onPage" values are turned into start and end values using the direction a paragraph has after
// "props" was applied. The order of those two steps is what this test guards.
TEST_F(ParaCommands, PropertySetWithPageValues) {
    load("a");
    edit(0).bidi = true;
    // The paragraph runs right to left, so the page's left edge is its end: the 10 points land in
    // `indentRight` and the alignment is stored as `right`.
    run("para.set", json{{"props", json::object()}, {"onPage", {{"left", 10}, {"align", "left"}}}});
    EXPECT_EQ(props().indentRight, 10.0f);
    EXPECT_EQ(props().align, Align::right);
    // The same call turns the direction around. Because "props" goes first, the page's left is now
    // the start and the 5 points land in `indentLeft`; with the old direction they would have
    // replaced the 10 in `indentRight`.
    run("para.set", json{{"props", {{"bidi", false}, {"spaceAfter", 3}}}, {"onPage", {{"left", 5}}}});
    EXPECT_EQ(props().indentLeft, 5.0f);
    EXPECT_EQ(props().spaceAfter, 3.0f);
    // Only the prefix is compared, since the rest of the text is not this command's fixed wording
    // to promise here.
    EXPECT_NE(fails("para.set").find("bad parameters: "), std::string::npos);
    EXPECT_EQ(fails("para.set", json{{"props", json::object()}, {"onPage", {{"align", "up"}}}}),
              "bad parameters: unknown alignment `up`");
}

// Each border call works on what the previous one left, so the order of the calls matters. Widths
// are clamped and not refused, and a side's distance from the text depends on which side it is.
TEST_F(ParaCommands, ShadingAndBorders) {
    load("a");
    run("para.shading", json{{"color", "#FF0000"}});
    EXPECT_EQ(props().shading->hex(), "FF0000");
    // A colour name is not a hex value. It is taken as no colour and removes the red shading set
    // just before, instead of failing or leaving it alone.
    run("para.shading", json{{"color", "red"}});
    EXPECT_FALSE(props().shading.has_value());

    run("para.borders", json{{"kind", "bottom"}});
    ASSERT_TRUE(props().borders && props().borders->bottom);
    EXPECT_EQ(props().borders->bottom->space, 1.0f);
    run("para.borders", json{{"kind", "bottom"}});  // the only visible side goes: nothing left
    // Equality with an empty set also requires the optional to hold a value: the paragraph stores
    // "no borders" explicitly and is not returned to the unset state, in which a style's borders
    // could apply.
    EXPECT_EQ(props().borders, doc::props::Borders{});
    // The line is stored 1.5 points wide although 3 was asked for.
    run("para.borders", json{{"kind", "horizontalLine"}, {"width", 3}});
    EXPECT_EQ(props().borders->bottom->width, 1.5f);
    // Width 20 is cut to the upper limit of 6 points. The left side keeps 4 points from the text,
    // where the bottom side above had 1.
    run("para.borders", json{{"kind", "left"}, {"width", 20}});
    EXPECT_EQ(props().borders->left->space, 4.0f);
    EXPECT_EQ(props().borders->left->width, 6.0f);
    // Width 0.1 is raised to the lower limit of 0.25. The inner vertical side is read because
    // "all" has to reach the inner sides as well as the four outer ones.
    run("para.borders", json{{"kind", "all"}, {"width", 0.1}, {"style", "double"}});
    EXPECT_EQ(props().borders->inside_v->width, 0.25f);
    EXPECT_EQ(props().borders->top->style, doc::props::BorderStyle::double_);
    // Naming sides replaces the whole set: with only "top" given, the bottom and left borders from
    // the earlier calls disappear.
    run("para.borders", json{{"sides", {{"top", {{"color", "00FF00"}}}}}});
    EXPECT_TRUE(props().borders->top && !props().borders->bottom && !props().borders->left);
    EXPECT_EQ(props().borders->top->color->hex(), "00FF00");
    EXPECT_EQ(fails("para.borders", json{{"sides", json::array()}}), "bad parameters: `sides` is an object");
}

// Stops lie on two layers, the paragraph's own list and the one inherited from its style. Removing
// an own stop just deletes it, but an inherited one can only be hidden by storing a clear stop.
// Positions that lie close together count as the same stop.
TEST_F(ParaCommands, TabStops) {
    using doc::props::TabAlign;
    load("a");
    s.doc.styles.get_mut("Normal")->para.tabs = std::vector<doc::props::TabStop>{{72}};
    // The two positions are 0.2 points apart and count as one stop, so a single entry is left, and
    // the later one, aligned right, wins.
    run("para.tabs", json{{"set", {{{"pos", 100}}, {{"pos", 100.2}, {"align", "right"}}}}});
    ASSERT_EQ(props().tabs->size(), 1u);
    EXPECT_EQ((*props().tabs)[0].align, TabAlign::right);
    // 72.3 is near enough to the style's stop at 72 to mean that one. It is not in the paragraph's
    // own list, so a clear stop is added, placed at the position asked for; it sorts ahead of the
    // stop at 100.2.
    run("para.tabs", json{{"clear", {72.3}}});
    ASSERT_EQ(props().tabs->size(), 2u);
    EXPECT_EQ((*props().tabs)[0].align, TabAlign::clear);
    EXPECT_EQ((*props().tabs)[0].pos, 72.3f);
    run("para.tabs", json{{"clear", {100}}});  // no inherited stop there: only removed
    EXPECT_EQ(props().tabs->size(), 1u);
    run("para.tabs", json{{"tabs", json::array()}});
    // Replacing with an empty list stores an empty list. That is kept apart from an unset one,
    // hence the check for presence before the check for emptiness.
    EXPECT_TRUE(props().tabs && props().tabs->empty());

    // One more than the limit of 64. The positions themselves are all valid, so only the count can
    // be the reason for the refusal.
    json many = json::array();
    for (int i = 0; i < 65; ++i) many.push_back({{"pos", i}});
    EXPECT_EQ(fails("para.tabs", json{{"set", many}}), "bad parameters: at most 64 tab stops");
    EXPECT_EQ(fails("para.tabs", json{{"set", {{{"pos", 2000}}}}}),
              "bad parameters: tab positions are points within ±1584");
    // A stop without "pos" does not read as a stop. The message starts with the argument's name,
    // and the reader's own wording after it is left open.
    EXPECT_NE(fails("para.tabs", json{{"set", {{{"align", "left"}}}}}).find("bad parameters: `set`: "),
              std::string::npos);
    // An interval below 1 point is raised to 1. The string "9" after it is not a number and is
    // ignored, so the 1 stays.
    run("para.tabs", json{{"default", 0.5}});
    EXPECT_EQ(s.doc.settings.defaultTab, 1.0f);
    run("para.tabs", json{{"default", "9"}});
    EXPECT_EQ(s.doc.settings.defaultTab, 1.0f);
    run("para.tabs", json{{"default", 1e39}});  // beyond a 32-bit float: ignored
    EXPECT_EQ(s.doc.settings.defaultTab, 1.0f);
}

// A call that gives no stops to set, clear or replace changes no paragraph: the selected
// paragraphs keep their stops and their change stamps (so no laid-out line is thrown away),
// while the default interval alone still changes.
TEST_F(ParaCommands, TabsWithoutStopsLeaveTheParagraphsAlone) {
    load("a\nb");
    edit(0).tabs = std::vector<doc::props::TabStop>{{72}};
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(1, 1)};
    // Four ways of giving no stops: the interval alone, no arguments, an empty list beside a null,
    // and a false "clearAll". Only the first carries an interval, so the 50 checked at the end
    // must also outlast the three calls after it.
    const json calls[] = {json{{"default", 50}}, json::object(), json{{"set", json::array()}, {"clear", nullptr}},
                          json{{"clearAll", false}}};
    for (const json& args : calls) {
        // The stamps are read anew before each call, after `edit` has done its work, so a
        // difference can only come from the command itself.
        const auto stamp0 = s.doc.para(doc::StoryRef::Body(), doc::Path::top(0))->rev;
        const auto stamp1 = s.doc.para(doc::StoryRef::Body(), doc::Path::top(1))->rev;
        run("para.tabs", args);
        EXPECT_EQ(s.doc.para(doc::StoryRef::Body(), doc::Path::top(0))->rev, stamp0) << args.dump();
        EXPECT_EQ(s.doc.para(doc::StoryRef::Body(), doc::Path::top(1))->rev, stamp1) << args.dump();
        ASSERT_TRUE(props(0).tabs) << args.dump();
        EXPECT_EQ(props(0).tabs->size(), 1u) << args.dump();
        // The second paragraph had no list of its own and must not gain one; an empty list stored
        // here would be a change too.
        EXPECT_FALSE(props(1).tabs) << args.dump();
    }
    EXPECT_EQ(s.doc.settings.defaultTab, 50.0f);
}

// Clearing every stop: the paragraph's own go, and each inherited one gets a clear stop. A
// faulty argument changes nothing, the default interval included; the messages of lists that do
// not read are the JSON reader's.
TEST_F(ParaCommands, TabStopsClearedAndRefused) {
    using doc::props::TabAlign;
    load("a");
    s.doc.styles.get_mut("Normal")->para.tabs = std::vector<doc::props::TabStop>{{72}, {144}};
    // The paragraph's own stop at 144.3 sits near the inherited one at 144, so the clearing below
    // has to deal with a position present on both layers.
    run("para.tabs", json{{"set", {{{"pos", 100}}, {{"pos", 144.3}, {"align", "right"}}}}});
    ASSERT_EQ(props().tabs->size(), 2u);
    run("para.tabs", json{{"clearAll", true}});
    ASSERT_EQ(props().tabs->size(), 2u);
    // Here the clear stops take the inherited positions exactly: the second is at 144, not at the
    // 144.3 of the paragraph's own stop, and nothing remains of the stop at 100.
    for (const auto& [t, pos] : {std::pair{(*props().tabs)[0], 72.0f}, std::pair{(*props().tabs)[1], 144.0f}}) {
        EXPECT_EQ(t.pos, pos);
        EXPECT_EQ(t.align, TabAlign::clear);
    }
    run("para.tabs", json{{"clearAll", 1}});  // only the boolean true clears all
    EXPECT_EQ(props().tabs->size(), 2u);
    // The stored stops are sorted in the total order of floats: −0 before +0.
    edit(0).tabs = std::vector<doc::props::TabStop>{{300}, {0}, {-0.0f}};
    // No stop is near 500, so nothing is removed and no clear stop is added, but the list is still
    // rewritten in sorted order. The two zeros both remain, although they compare equal as floats;
    // only their sign bits tell them apart.
    run("para.tabs", json{{"clear", {500}}});
    ASSERT_EQ(props().tabs->size(), 3u);
    EXPECT_TRUE(std::signbit((*props().tabs)[0].pos));
    EXPECT_FALSE(std::signbit((*props().tabs)[1].pos));
    EXPECT_EQ((*props().tabs)[2].pos, 300.0f);
    // A known starting list for the refusals below, holding an ordinary stop and a clear stop, so
    // that losing either kind would show.
    edit(0).tabs = std::vector<doc::props::TabStop>{{100}, {144.3f, TabAlign::clear}};

    const float interval = s.doc.settings.defaultTab;
    json many = json::array();
    for (int i = 0; i < 65; ++i) many.push_back(i);
    // Brace depth decides the JSON shape: `{{"pos", 1}}` is an object, and one more pair of braces
    // makes an array holding that object. The first row relies on this to pass a map where a list
    // is expected. The row with default 20 has a valid interval beside a faulty stop, and 1e39 is
    // a valid JSON number that does not fit a 32-bit float. The last row writes a stop as an
    // array; it gets past the reader and fails on its range.
    const std::pair<json, std::string> bad[] = {
        {json{{"tabs", {{"pos", 1}}}}, "bad parameters: `tabs`: invalid type: map, expected a sequence"},
        {json{{"set", 3}}, "bad parameters: `set`: invalid type: integer `3`, expected a sequence"},
        {json{{"clear", "72"}}, "bad parameters: `clear`: invalid type: string \"72\", expected a sequence"},
        {json{{"clear", {72, "a"}}}, "bad parameters: `clear`: invalid type: string \"a\", expected f32"},
        {json{{"clear", many}}, "bad parameters: `clear` is at most 64 positions in points"},
        {json{{"clear", {1e39}}}, "bad parameters: `clear` is at most 64 positions in points"},
        {json{{"default", 20}, {"set", {{{"pos", -2000}}}}}, "bad parameters: tab positions are points within ±1584"},
        {json{{"set", {{{"pos", 1e39}}}}}, "bad parameters: tab positions are points within ±1584"},
        {json{{"tabs", {{{"pos", -1e39}}}}}, "bad parameters: tab positions are points within ±1584"},
        {json{{"set", json::array({json::array({1e39, "left"})})}},
         "bad parameters: tab positions are points within ±1584"},
    };
    const auto before = props().tabs;
    for (const auto& [args, message] : bad) {
        EXPECT_EQ(fails("para.tabs", args), message) << args.dump();
        // Compares the whole optional list, so a refusal may not even reorder the stops.
        EXPECT_EQ(props().tabs, before) << args.dump();
        EXPECT_EQ(s.doc.settings.defaultTab, interval) << args.dump();
    }
}

// A toggled side counts as present only when it shows: one of style none is set again, and a
// set left with no visible side, whatever the kind, is stored with all sides absent.
TEST_F(ParaCommands, BorderTogglesLookAtWhatShows) {
    load("a");
    doc::props::Borders hidden;
    // A bottom side that is present in the data but draws nothing, since its style is none. A
    // toggle that only tested for presence would take this side away instead of setting it.
    hidden.bottom = doc::props::Border{doc::props::BorderStyle::none, 1, std::nullopt, 1};
    edit(0).borders = hidden;
    // The side is drawn afresh and does not reuse the hidden one: its width is the default 0.5 and
    // not the stored 1. The colour may have a leading "#" and small letters, and comes back in
    // capitals.
    run("para.borders", json{{"kind", "bottom"}, {"color", "#00ff00"}});
    ASSERT_TRUE(props().borders && props().borders->bottom);
    EXPECT_EQ(props().borders->bottom->style, doc::props::BorderStyle::single);
    EXPECT_EQ(props().borders->bottom->width, 0.5f);
    EXPECT_EQ(props().borders->bottom->color->hex(), "00FF00");
    edit(0).borders = hidden;
    // An unknown kind sets no side and is no error. What is left is the hidden bottom side alone,
    // which does not show, so the set is stored empty.
    run("para.borders", json{{"kind", "diagonal"}});
    EXPECT_EQ(props().borders, doc::props::Borders{});
    // An unreadable style falls back to a single line and an unreadable colour to none, while the
    // sides are still set. "outside" leaves out the line between paragraphs.
    run("para.borders", json{{"kind", "outside"}, {"style", "wavy-ish"}, {"color", "blue"}});
    ASSERT_TRUE(props().borders->right);
    EXPECT_EQ(props().borders->right->style, doc::props::BorderStyle::single);
    EXPECT_FALSE(props().borders->right->color);
    EXPECT_FALSE(props().borders->between);
    run("para.borders", json{{"kind", "none"}});
    EXPECT_EQ(props().borders, doc::props::Borders{});
}

// Follows the list commands through entering, leaving, continuing and restarting a list. Whether
// two paragraphs are in the same list is read from the number in their `numbering`, so most checks
// compare those numbers.
TEST_F(ParaCommands, BulletsAndNumbering) {
    load("a\nb\nplain\nc");
    caret(0);
    run("para.bullets");
    ASSERT_TRUE(props(0).numbering);
    // A paragraph without a style gets the list style when it enters a list, and loses it again on
    // leaving, as checked further down.
    EXPECT_EQ(props(0).style, "ListParagraph");
    const uint32_t bullet = props(0).numbering->num;
    caret(3);
    run("para.bullets");  // a separate paragraph reuses the bullet list
    EXPECT_EQ(props(3).numbering->num, bullet);
    run("para.bullets");  // in a matching list: out again
    // Leaving a list stores an explicit zero reference instead of clearing the property, so "taken
    // out" can be told from "never set".
    EXPECT_EQ(props(3).numbering, (doc::props::NumRef{0, 0}));
    EXPECT_FALSE(props(3).style.has_value());

    caret(1);
    // The paragraph before is a list item, but of a bullet list. Numbering does not join it,
    // because only a numbered neighbour can be continued.
    run("para.numbering");  // after a bullet item: a list of its own
    const uint32_t first = props(1).numbering->num;
    EXPECT_NE(first, bullet);
    caret(3);
    // The direct neighbour, block 2, is still plain text at this point, so the numbered item in
    // block 1 is out of reach.
    run("para.numbering");  // not right after the numbered item: another list
    EXPECT_NE(props(3).numbering->num, first);
    caret(2);
    run("para.numbering");  // right after a numbered item: continues it
    EXPECT_EQ(props(2).numbering->num, first);

    // Restart: the item and the following items of the list get a new instance.
    caret(2);
    run("para.restartNumbering");
    EXPECT_NE(props(2).numbering->num, first);
    EXPECT_EQ(props(1).numbering->num, first);
    caret(0, 0);
    // The caret is moved to block 0 and its bullet removed, so it is in no list; restarting then
    // fails with a plain message and not with a parameter error.
    edit(0).numbering.reset();
    EXPECT_EQ(fails("para.restartNumbering"), "not in a numbered list");

    // A style other than Normal stays; the level of a list item is kept.
    load("h");
    edit(0).style = "Heading1";
    // Builds the default bullet list by hand and puts the heading on level 3 of it, so both the
    // kept style and the kept level can be seen after the switch to a "*" bullet.
    edit(0).numbering = doc::props::NumRef{
        s.doc.numbering.try_add_levels(doc::numbering::levels_for({doc::numbering::ListKind::bullet}), {}).value(), 3};
    // The item is in a bullet list already, but one with a different label. Asking for "*"
    // therefore changes the list instead of taking the paragraph out.
    run("para.bullets", json{{"kind", "*"}});
    EXPECT_EQ(props().style, "Heading1");
    EXPECT_EQ(props().numbering->level, 3);
    // The three results stand for bullets, numbering and multilevel, in that order. A multilevel
    // list lights the last two together, and no numbering lights none.
    auto buttons = cmd::para::list_buttons(s.doc, props().numbering);
    EXPECT_EQ(buttons, (std::array<bool, 3>{true, false, false}));
    run("para.listLevel", json{{"level", 12}});
    EXPECT_EQ(props().numbering->level, 8);
    run("para.multilevel");
    EXPECT_EQ(cmd::para::list_buttons(s.doc, props().numbering), (std::array<bool, 3>{false, true, true}));
    EXPECT_EQ(cmd::para::list_buttons(s.doc, std::nullopt), (std::array<bool, 3>{false, false, false}));
}

// A kind word the parser does not know keeps the command's own kind, and still asks for its
// label: a "*" bullet item is moved to the plain bullet list rather than taken out.
TEST_F(ParaCommands, AnUnknownKindWordKeepsTheDefaultKind) {
    load("a");
    // The word is unknown, so the command's own kind stays and the result is decimal. A known word
    // does override it: "bullet" given to the numbering command makes a bullet list.
    run("para.numbering", json{{"kind", "roman numerals"}});
    const auto first = s.doc.numbering.level(props().numbering->num, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->format, doc::NumFormat::decimal);
    run("para.numbering", json{{"kind", "bullet"}});
    ASSERT_TRUE(props().numbering);
    EXPECT_EQ(s.doc.numbering.level(props().numbering->num, 0)->format, doc::NumFormat::bullet);

    load("b");
    run("para.bullets", json{{"kind", "*"}});
    const uint32_t star = props().numbering->num;
    run("para.bullets", json{{"kind", "unknown"}});
    ASSERT_TRUE(props().numbering);
    // Having a value is not enough here, because a paragraph taken out of a list also holds one,
    // with list number 0.
    EXPECT_NE(props().numbering->num, 0u) << "still in a list";
    EXPECT_NE(props().numbering->num, star);
    run("para.bullets");
    EXPECT_EQ(props().numbering, (doc::props::NumRef{0, 0})) << "without a kind word: out of the list";
}

// Restarting walks on from the caret's item: items of the old list move to the new one, items
// of other lists and empty paragraphs are passed over, and a paragraph with text outside any
// list ends the walk.
TEST_F(ParaCommands, RestartingNumberingWalksOnToTheEndOfTheList) {
    // Gives eight blocks, numbered 0 to 7, with block 4 empty. One numbering call over the whole
    // selection puts the items in one list, and the edits below then cut it up by hand.
    load("1\n2\n3\nother\n\n4\nplain\n5");
    select(0, 0, 7, 1);
    run("para.numbering");
    const uint32_t old = props(0).numbering->num;
    // A second numbered list of the same kind, so block 3 differs from its neighbours only in the
    // list it belongs to.
    const uint32_t other =
        s.doc.numbering.try_add_levels(doc::numbering::levels_for({doc::numbering::ListKind::number}), {}).value();
    edit(3).numbering = doc::props::NumRef{other, 0};
    edit(4).numbering.reset();
    edit(6).numbering.reset();
    // Starts at the third item. The walk goes forward from here, so blocks 0 and 1 keep the old
    // list; it passes blocks 3 and 4, moves block 5, and stops at the text in block 6 before it
    // can reach block 7.
    caret(2);
    run("para.restartNumbering");
    const uint32_t fresh = props(2).numbering->num;
    EXPECT_NE(fresh, old);
    EXPECT_EQ(props(0).numbering->num, old);
    EXPECT_EQ(props(1).numbering->num, old);
    EXPECT_EQ(props(3).numbering->num, other) << "another list is passed over";
    EXPECT_EQ(props(5).numbering->num, fresh) << "an empty paragraph is passed over";
    EXPECT_EQ(props(7).numbering->num, old) << "text outside a list ends the walk";
}

// The level of a list item: the integer part of the number, at most 8, 0 for what is not a
// positive number (one too large for a 32-bit float counts as none); a paragraph outside a list
// keeps its properties.
TEST_F(ParaCommands, ListLevels) {
    load("a\nb");
    caret(0);
    run("para.numbering");
    // 2.9 is cut to 2, not rounded to 3. 3e38 still fits a 32-bit float and is capped at 8, while
    // 1e39 does not fit and gives 0. A string with a digit in it is not read as a number.
    const std::pair<json, int> cases[] = {{2.9, 2}, {12, 8}, {3e38, 8}, {1e39, 0}, {-3, 0}, {"4", 0}, {nullptr, 0}};
    for (const auto& [level, want] : cases) {
        run("para.listLevel", json{{"level", level}});
        EXPECT_EQ(props(0).numbering->level, want) << level;
    }
    // The second paragraph was never numbered, so setting a level must not create a list reference
    // for it.
    caret(1);
    run("para.listLevel", json{{"level", 3}});
    EXPECT_FALSE(props(1).numbering.has_value());
}

// The list buttons follow the level shown: an instance's own level counts even where its list
// definition has fewer levels.
TEST_F(ParaCommands, ListButtonsFollowTheInstancesOwnLevels) {
    using doc::numbering::ListKind;
    auto levels = doc::numbering::levels_for({ListKind::bullet});
    // Cuts the definition down to its first level, a bullet, so the deeper levels exist only where
    // the instance supplies them.
    levels.resize(1);
    const uint32_t num = s.doc.numbering.try_add_levels(levels, {}).value();
    // Borrows the fifth level of a numbered list, index 4, to serve as the instance's own level at
    // that same index.
    doc::numbering::Level numbered = doc::numbering::levels_for({ListKind::number})[4];
    for (doc::numbering::Num& n : s.doc.numbering.nums)
        if (n.id == num) n.levelOverrides.push_back({4, numbered});
    EXPECT_EQ(cmd::para::list_buttons(s.doc, doc::props::NumRef{num, 0}), (std::array<bool, 3>{true, false, false}));
    EXPECT_EQ(cmd::para::list_buttons(s.doc, doc::props::NumRef{num, 4}), (std::array<bool, 3>{false, true, false}));
    // Level 5 is found neither in the definition nor in the instance, so no button lights. It does
    // not fall back to the bullet of level 0.
    EXPECT_EQ(cmd::para::list_buttons(s.doc, doc::props::NumRef{num, 5}), (std::array<bool, 3>{false, false, false}));
}

// The multilevel button lights for a label in which a "%" stands before any digit but the
// level's own number, and not for one that shows only its own counter or no counter.
TEST_F(ParaCommands, ListButtonsMultilevelForALabelNamingAnotherDigit) {
    using doc::numbering::ListKind;
    // The item is on level index 0, whose own number in a label is 1. In "%%1" the first "%"
    // stands before another "%" and the second before the own number, so nothing else is named; in
    // "100%" no digit follows. "%0" counts, as 0 is a digit other than 1.
    const std::pair<const char*, bool> cases[] = {
        {"%1.", false}, {"(%1)", false}, {"100%", false}, {"%%1", false},
        {"%2", true},   {"%1.%2", true}, {"%0", true},    {"%9)", true},
    };
    for (const auto& [text, multi] : cases) {
        auto levels = doc::numbering::levels_for({ListKind::bullet});
        levels.resize(1);
        levels[0].text = text;
        const uint32_t num = s.doc.numbering.try_add_levels(levels, {}).value();
        // Only the third button is read. The level keeps its bullet format, and the label text
        // alone decides the multilevel state.
        EXPECT_EQ(cmd::para::list_buttons(s.doc, doc::props::NumRef{num, 0})[2], multi) << text;
    }
}

// A refused command must not apply part of its arguments. The position 9999 is out of range while
// the interval of 50 would be accepted alone, so an early write of the interval would show.
TEST_F(ParaCommands, FailedCommandLeavesNoTrace) {
    load("a\nb");
    select(0, 0, 1, 1);
    const doc::Document before = s.doc;
    EXPECT_NE(fails("para.tabs", json{{"set", {{{"pos", 9999}}}}, {"default", 50}}), "(succeeded)");
    // Compares whole documents, so settings, styles and both selected paragraphs are covered at
    // once.
    EXPECT_EQ(s.doc, before);
}

// The four break flags share one behaviour, so each goes through the same steps with a pointer to
// its member in place of its name.
TEST_F(ParaCommands, BreakFlagsToggleFromTheFocusParagraphsOwnFlag) {
    struct Case {
        const char* id;
        std::optional<bool> ParaProps::*flag;
    } cases[] = {{"para.keepNext", &ParaProps::keepNext},
                 {"para.keepLines", &ParaProps::keepLines},
                 {"para.pageBreakBefore", &ParaProps::pageBreakBefore},
                 {"para.widowControl", &ParaProps::widowControl}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        load("a\nb\nc");
        // The style's setting does not count: the focus paragraph's own flag is unset, so off.
        s.doc.styles.get_mut("Normal")->para.*c.flag = true;
        // The first paragraph is on and the focus paragraph unset. Judged by the focus paragraph
        // the toggle switches on, and both end up true; judged by the first it would switch both
        // off.
        edit(0).*c.flag = true;
        select(0, 0, 1, 1);
        run(c.id);
        EXPECT_EQ(props(0).*c.flag, true);
        EXPECT_EQ(props(1).*c.flag, true);
        // The parentheses are needed: without them `has_value()` would be applied to the member
        // pointer and not to the flag it selects.
        EXPECT_FALSE((props(2).*c.flag).has_value()) << "only the selected paragraphs";
        run(c.id, json{{"value", "yes"}});  // not a Boolean: toggles
        EXPECT_EQ(props(0).*c.flag, false);
        EXPECT_EQ(props(1).*c.flag, false);
        run(c.id, json{{"value", false}});
        EXPECT_EQ(props(1).*c.flag, false) << "a Boolean sets, it does not toggle";
        // One step for each of the three runs, including the last, which stored false over false.
        EXPECT_EQ(s.undo_stack.size(), 3u);
    }
}

// Direction is a flag that the command sets outright, with no toggling. The stored alignment is
// left alone because it is relative to reading direction and so follows the change by itself.
TEST_F(ParaCommands, DirectionCommandsSetBidiAndKeepTheStoredAlignment) {
    struct Case {
        const char* id;
        json args;
        // Expected flag. "para.ltr" reads its value the other way round, so false gives right to
        // left. The number 1 is not a Boolean and counts as no value, which leaves the command's
        // own direction.
        bool bidi;
    } cases[] = {
        {"para.rtl", json::object(), true},         {"para.rtl", json{{"value", false}}, false},
        {"para.rtl", json{{"value", 1}}, true},     {"para.ltr", json::object(), false},
        {"para.ltr", json{{"value", false}}, true}, {"para.ltr", json{{"value", true}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.args.dump());
        load("a\nb");
        edit(0).align = Align::right;
        // Starts the second paragraph in the opposite direction, so the command has a real change
        // to make there, while the first begins with the flag unset.
        edit(1).bidi = !c.bidi;
        select(0, 0, 1, 1);
        run(c.id, c.args);
        EXPECT_EQ(props(0).bidi, c.bidi);
        EXPECT_EQ(props(1).bidi, c.bidi);
        EXPECT_EQ(props(0).align, Align::right) << "the end alignment moves to the other page edge";
    }
}

// Distribute toggles in the same way as the alignment buttons, judged by the current paragraph,
// but has no page edge to translate for right-to-left text.
TEST_F(ParaCommands, DistributeTogglesBackToTheReadingStart) {
    load("a\nb");
    select(0, 0, 1, 1);
    edit(0).align = Align::distribute;
    run("para.distribute");  // the current paragraph (the last) is not distributed
    EXPECT_EQ(props(0).align, Align::distribute);
    EXPECT_EQ(props(1).align, Align::distribute);
    run("para.distribute");
    EXPECT_EQ(props(0).align, Align::left);
    EXPECT_EQ(props(1).align, Align::left);
    // Right to left: distribute is the same in both directions.
    edit(1).bidi = true;
    run("para.distribute");
    EXPECT_EQ(props(1).align, Align::distribute);
}

// Each shortcut fixes one style, and the change is recorded as a single undo step whose name is
// the command's title, however many paragraphs it touches.
TEST_F(ParaCommands, StyleShortcutsApplyTheirStyleAsOneNamedStep) {
    struct Case {
        const char* id;
        const char* style;
        const char* step;
    } cases[] = {{"para.normal", "Normal", "Normal Style"},
                 {"para.heading1", "Heading1", "Heading 1"},
                 {"para.heading2", "Heading2", "Heading 2"},
                 {"para.heading3", "Heading3", "Heading 3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        load("a\nb\nc");
        // Sits outside the selection with a style that none of the shortcuts apply, so a stray
        // write to it would show.
        edit(2).style = "Quote";
        select(0, 0, 1, 1);
        run(c.id, json{{"style", "Title"}});  // the shortcut's own style wins over arguments
        // An unset style is read as Normal, because either form means the same here and the test
        // does not fix which one "para.normal" stores.
        EXPECT_EQ(props(0).style.value_or("Normal"), c.style);
        EXPECT_EQ(props(1).style.value_or("Normal"), c.style);
        EXPECT_EQ(props(2).style, "Quote");
        ASSERT_EQ(s.undo_stack.size(), 1u);
        EXPECT_EQ(s.undo_stack.back()->name, c.step);
    }
}

// The command opens nothing itself: it queues a request for the interface and leaves the document,
// the undo stack and the dirty mark alone, in line with its record, which says that it changes
// nothing.
TEST_F(ParaCommands, DialogOnlyAsksTheInterface) {
    load("a");
    s.ui_requests.clear();
    const doc::Document before = s.doc;
    // The alignment argument is there to be ignored; the final comparison would show it if it
    // reached the paragraph. The reply holds the selection's two ends.
    auto r = run("para.dialog", json{{"align", "center"}});
    EXPECT_TRUE(r.contains("anchor") && r.contains("focus"));
    ASSERT_EQ(s.ui_requests.size(), 1u);
    EXPECT_EQ(s.ui_requests[0].get(), (json{{"open", "paragraph"}}));
    EXPECT_TRUE(s.undo_stack.empty());
    EXPECT_FALSE(s.dirty);
    EXPECT_EQ(props(), before.para(doc::StoryRef::Body(), doc::Path::top(0))->props);
}

}  // namespace
