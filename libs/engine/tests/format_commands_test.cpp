// Character formatting commands through Session::run: what a change acts on (selection, the
// word at the caret, typing properties, an empty paragraph's mark), the toggle rule, sizes,
// colours, highlight names, property sets, character styles, clearing and the state report.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"
#include "engine/cmd/format/apply.hpp"
#include "engine/cmd/format/handlers.hpp"
#include "engine/cmd/format/state.hpp"
#include "engine/session.hpp"

// The size one grow (+1) or shrink (-1) step gives.
namespace quirewell::engine::cmd::format::detail {
// Declared here so that the step table below can call it directly. Namespace and parameters must
// match the definition, or the test program won't link.
float step_from(float base, int direction);
}  // namespace quirewell::engine::cmd::format::detail

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

class FormatCommands : public engine::testing::CommandTest {
protected:
    // The offset is a caret position and the answer is the formatting of the character before it:
    // in "one two  three" offset 7 reads the last letter of "two" and offset 8 the space after it.
    // The tests use offset 0 only in paragraphs of a single run.
    const doc::props::CharProps& at(uint32_t block, std::size_t off) const { return para(block).props_at(off); }
};

TEST_F(FormatCommands, CaretInsideAWordFormatsTheWordOnly) {
    load("one two  three");
    caret(0, 5);  // t|wo
    run("format.bold");
    // The word is found for the change alone; the caret isn't widened into a selection.
    EXPECT_TRUE(s.selection.is_caret());
    EXPECT_FALSE(at(0, 1).bold.has_value());
    EXPECT_EQ(at(0, 5).bold, true);
    EXPECT_EQ(at(0, 6).bold, true);
    EXPECT_EQ(at(0, 7).bold, true);           // the "o"
    EXPECT_FALSE(at(0, 8).bold.has_value());  // the space after "two" is not part of the target
    EXPECT_FALSE(s.typing_props.has_value());
}

TEST_F(FormatCommands, CaretOutsideAWordSetsTypingPropertiesOnly) {
    struct Case {
        const char* text;
        uint64_t off;
    };
    // The carets stand at the end of a word before a space, at the start of the text, between a
    // letter and a hyphen, and at the end of the text. None has a word character on both sides, so
    // there is no word to act on.
    for (const Case& c : {Case{"word next", 4}, Case{"word", 0}, Case{"a-b", 1}, Case{"word", 4}}) {
        load(c.text);
        caret(0, c.off);
        // The whole paragraph is kept for comparison, so a change to its mark or to the division
        // of its runs would be noticed as well.
        const doc::para::Paragraph before = para();
        run("format.italic");
        EXPECT_EQ(para(), before) << c.text;
        ASSERT_TRUE(s.typing_props) << c.text;
        EXPECT_EQ(s.typing_props->italic, true);
        // The complex-script twin is switched together with the Latin member.
        EXPECT_EQ(s.typing_props->italic_cs, true);
    }
    // The apostrophe is a word character: "don|'t" is inside the word.
    load("don't");
    caret(0, 3);
    run("format.italic");
    EXPECT_EQ(at(0, 1).italic, true);
    // Offset 4 reads the apostrophe itself, which is formatted with the letters around it.
    EXPECT_EQ(at(0, 4).italic, true);
}

TEST_F(FormatCommands, EmptyParagraphTakesTheChangeOnItsMark) {
    // Two line breaks in a row make three paragraphs, the middle one empty.
    load("a\n\nb");
    caret(1, 0);
    run("format.size", json{{"size", 20}});
    EXPECT_EQ(para(1).mark->size, 20.0f);
    // The size is kept in both places: on the mark, which stays with the paragraph, and in the
    // typing properties for the next text typed.
    EXPECT_EQ(s.typing_props->size, 20.0f);
    EXPECT_FALSE(para(0).mark->size.has_value());
}

TEST_F(FormatCommands, ToggleRuleSwitchesMixedOnAndUniformOff) {
    load("abcdef");
    select(0, 0, 0, 3);
    run("format.bold");
    select(0, 0, 0, 6);
    run("format.bold");  // half bold: all bold
    // One offset from each half, so the part that was bold before and the part that wasn't are
    // both checked.
    for (std::size_t i : {1u, 4u}) EXPECT_EQ(at(0, i).bold, true);
    run("format.bold");  // all bold: explicit false
    // Comparing with false also fails on an unset member, so this requires a written false. Only
    // that can override bold coming from a style.
    for (std::size_t i : {1u, 4u}) EXPECT_EQ(at(0, i).bold, false);
    run("format.bold", json{{"value", "yes"}});  // not a boolean: the rule decides
    EXPECT_EQ(at(0, 2).bold, true);
    // The text is already bold here. The rule would switch it off, but an explicit value is
    // applied as given.
    run("format.bold", json{{"value", true}});
    EXPECT_EQ(at(0, 2).bold, true);
}

// A toggle decides from the runs of the paragraphs up to the one in which more than 10,000 runs
// have been met, runs formatted alike counted each: the plain paragraph after 10,001 bold ones
// is not looked at, and the whole selection is switched off.
TEST_F(FormatCommands, ToggleOverAVeryLongSelectionDecidesFromItsFirstTenThousandRuns) {
    std::string text;
    // One letter to a paragraph gives 10,002 paragraphs of one run each, numbered 0 to 10,001.
    for (int i = 0; i < 10'002; ++i) text += i ? "\nw" : "w";
    load(text);
    // Covers paragraphs 0 to 10,000, which makes 10,001 bold runs and leaves only the last
    // paragraph plain.
    select(0, 0, 10'000, 1);
    run("format.bold", json{{"value", true}});
    ASSERT_FALSE(at(10'001, 0).bold.has_value());
    select(0, 0, 10'001, 1);
    run("format.bold");
    EXPECT_EQ(at(0, 0).bold, false);
    // The last paragraph gets a written false although it was never bold. Had it been looked at,
    // the selection would have been mixed and everything switched on.
    EXPECT_EQ(at(10'001, 0).bold, false);
}

// A run of no length inside a selected range does not take part in the toggle's decision.
TEST_F(FormatCommands, ARunOfNoLengthInARangeIsNotResolved) {
    load("abcd");
    select(0, 0, 0, 4);
    run("format.bold", json{{"value", true}});
    doc::props::CharProps plain;
    auto& p = edit_para(0);
    const doc::Cow<doc::props::CharProps> bold = p.runs[0].props;
    // The lengths 2, 0 and 2 still add up to the four characters of the text, as the runs of a
    // paragraph must.
    p.runs = {doc::para::Run{2, bold}, doc::para::Run{0, doc::Cow<doc::props::CharProps>(plain)},
              doc::para::Run{2, bold}};
    EXPECT_EQ(run("format.state")["bold"], true);
    run("format.bold");
    // Had the plain empty run counted, the selection would have been mixed and the toggle would
    // have left it bold.
    EXPECT_EQ(at(0, 1).bold, false);
}

// The effective formatting lists one entry for each run the target touches, runs formatted alike
// included: a range over three paragraphs of one run each gives three.
TEST_F(FormatCommands, ResolvedFormattingHasAnEntryForEachRunTouched) {
    load("ab\ncd\nef");
    select(0, 0, 2, 2);
    EXPECT_EQ(cmd::format::resolved(s).size(), 3u);
    // Making only the "b" italic splits the first paragraph into two runs, which is where the
    // fourth entry below comes from.
    select(0, 1, 0, 2);
    run("format.italic", json{{"value", true}});
    select(0, 0, 2, 1);  // a, b (italic), cd, e
    // The entries come in document order. The last run is touched only in part, by its "e", and
    // still has an entry.
    const auto all = cmd::format::resolved(s);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_FALSE(all[0].italic);
    EXPECT_TRUE(all[1].italic);
    EXPECT_FALSE(all[2].italic);
    EXPECT_FALSE(all[3].italic);
}

TEST_F(FormatCommands, ToggleSettersAndTheirMembers) {
    using doc::props::CharProps;
    struct Case {
        const char* id;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        // Their comparisons with true treat an unset member as off, so the loop accepts either way
        // of switching off; the lines after it tell the two apart.
        bool (*on)(const CharProps&);
    };
    const Case cases[] = {
        {"format.strikethrough", [](const CharProps& c) { return c.strike == true; }},
        {"format.doubleStrikethrough", [](const CharProps& c) { return c.double_strike == true; }},
        {"format.allCaps", [](const CharProps& c) { return c.caps == true; }},
        {"format.smallCaps", [](const CharProps& c) { return c.small_caps == true; }},
        {"format.hidden", [](const CharProps& c) { return c.hidden == true; }},
        {"format.outline", [](const CharProps& c) { return c.outline == true; }},
        {"format.shadow", [](const CharProps& c) { return c.shadow == true; }},
        {"format.emboss", [](const CharProps& c) { return c.emboss == true; }},
        {"format.engrave", [](const CharProps& c) { return c.engrave == true; }},
        {"format.border", [](const CharProps& c) { return c.border.has_value(); }},
        {"format.subscript", [](const CharProps& c) { return c.vert_align == doc::props::VertAlign::subscript; }},
        {"format.superscript", [](const CharProps& c) { return c.vert_align == doc::props::VertAlign::superscript; }},
    };
    for (const auto& c : cases) {
        // Loaded afresh for each command, so that its first run starts from plain text and has to
        // switch on.
        load("text");
        select(0, 0, 0, 4);
        run(c.id);
        EXPECT_TRUE(c.on(at(0, 1))) << c.id;
        run(c.id);
        EXPECT_FALSE(c.on(at(0, 1))) << c.id;
    }
    // Border off removes the member; superscript off writes baseline.
    load("text");
    select(0, 0, 0, 4);
    run("format.border");
    run("format.border");
    EXPECT_FALSE(at(0, 1).border.has_value());
    run("format.subscript");
    // Both commands write the same member, so superscript takes the place of subscript and the two
    // can't be on together.
    run("format.superscript");
    EXPECT_EQ(at(0, 1).vert_align, doc::props::VertAlign::superscript);
    run("format.superscript");
    EXPECT_EQ(at(0, 1).vert_align, doc::props::VertAlign::baseline);
}

TEST_F(FormatCommands, Underlines) {
    using doc::props::Underline;
    struct Case {
        const char* id;
        json args;
        Underline want;
    };
    // A value of false wins over a style given with it, a heavy wave becomes the plain one, and an
    // unknown style name falls back to a single line without an error. format.doubleUnderline
    // switches on even with a value of false.
    const Case cases[] = {
        {"format.underline", json{{"style", "wave"}, {"value", false}}, Underline::none},
        {"format.underline", json{{"style", "wavyHeavy"}}, Underline::wave},
        {"format.underline", json{{"style", "nonsense"}}, Underline::single},
        {"format.underline", json{{"value", true}}, Underline::single},
        {"format.doubleUnderline", json{{"value", false}}, Underline::double_},
        {"format.zuvaUnderline", json::object(), Underline::words},
    };
    for (const auto& c : cases) {
        load("text");
        select(0, 0, 0, 4);
        run(c.id, c.args);
        EXPECT_EQ(at(0, 1).underline, c.want) << c.id << " " << c.args.dump();
    }
    load("text");
    select(0, 0, 0, 4);
    run("format.doubleUnderline");
    // The toggle asks whether there is any underline, not which one: over a double line it removes
    // it and doesn't turn it into a single one.
    run("format.underline");  // every run underlined (double): off
    EXPECT_EQ(at(0, 1).underline, Underline::none);
}

TEST_F(FormatCommands, ColoursHighlightAndShading) {
    using doc::props::Highlight;
    load("text");
    select(0, 0, 0, 4);
    // Spaces around the value and a leading `#` are accepted, and the digits come back in
    // capitals.
    run("format.color", json{{"color", " #ff0000 "}});
    EXPECT_EQ(at(0, 1).color->rgb->hex(), "FF0000");
    run("format.color", json{{"color", "AUTO"}});
    // Automatic is a colour that is set but has no RGB value, which differs from having no colour
    // member at all.
    EXPECT_FALSE(at(0, 1).color->rgb.has_value());
    EXPECT_EQ(fails("format.color", json{{"color", 5}}), "bad parameters: `color` (string) is required");
    EXPECT_EQ(fails("format.color", json{{"color", "red"}}), "bad parameters: color must be RRGGBB or auto");

    struct H {
        json args;
        Highlight want;
    };
    // Case is ignored, and without a colour the highlight is yellow. The names don't map to the
    // enumerators spelled alike: `green` is the bright one, while `darkGreen` gives the enumerator
    // called green.
    for (const H& h :
         {H{json::object(), Highlight::yellow}, H{json{{"color", "Gray-25%"}}, Highlight::gray25},
          H{json{{"color", "gray25"}}, Highlight::gray25}, H{json{{"color", "lightGray"}}, Highlight::gray25},
          H{json{{"color", "green"}}, Highlight::brightGreen}, H{json{{"color", "DARKGREEN"}}, Highlight::green},
          H{json{{"color", "NO COLOR"}}, Highlight::none}}) {
        // The text isn't reloaded between the cases, so each highlight also has to replace the one
        // before it.
        run("format.highlight", h.args);
        EXPECT_EQ(at(0, 1).highlight, h.want) << h.args.dump();
    }
    EXPECT_EQ(fails("format.highlight", json{{"color", "mauve"}}), "bad parameters: unknown highlight colour `mauve`");

    run("format.shading", json{{"color", "00ff00"}});
    EXPECT_EQ(at(0, 1).shading->hex(), "00FF00");
    // Unlike format.color, an unreadable value is no error here: it removes the shading set just
    // above.
    run("format.shading", json{{"color", "not a colour"}});
    EXPECT_FALSE(at(0, 1).shading.has_value());
}

TEST_F(FormatCommands, SpacingScaleAndPositionClamp) {
    load("text");
    select(0, 0, 0, 4);
    // Zero isn't refused: it is brought to a scale of 1.0.
    run("format.scale", json{{"percent", 0}});
    EXPECT_EQ(at(0, 1).scale, 1.0f);
    // A value beyond the limit is cut back to 1584 and the command still succeeds.
    run("format.position", json{{"points", 2000}});
    EXPECT_EQ(at(0, 1).position, 1584.0f);
    run("format.spacing", json{{"points", -3.5}});
    EXPECT_EQ(at(0, 1).spacing, -3.5f);
    // A number written as a string isn't converted, and the refusal names the member it wanted.
    EXPECT_EQ(fails("format.spacing", json{{"points", "2"}}), "bad parameters: `points` (number) is required");
}

TEST_F(FormatCommands, SizesAndSteps) {
    load("text");
    select(0, 0, 0, 4);
    // Sizes are rounded to the nearest half point: 11.3 doubled is 22.6, which rounds to 23 and
    // gives 11.5.
    run("format.size", json{{"size", 11.3}});
    EXPECT_EQ(at(0, 1).size, 11.5f);
    EXPECT_EQ(at(0, 1).size_cs, 11.5f);
    // A size out of range is refused, where the position above is cut back to its limit.
    EXPECT_EQ(fails("format.size", json{{"size", 0.5}}), "bad parameters: size must be between 1 and 1638");
    EXPECT_EQ(fails("format.size", json{{"size", "12"}}), "bad parameters: `size` (number) is required");

    struct Step {
        float base;
        int dir;
        float want;
    };
    // A size between two steps goes to the next one in the direction asked, so 75 grows to 80 and
    // not to 85. The ends hold: 1635 grows only to 1638 and 1 shrinks no further. Shrinking goes
    // from 8 straight to 1, and from 100 back to 72.
    for (const Step& c : {Step{10, 1, 10.5f}, Step{11, 1, 12}, Step{12, 1, 14}, Step{72, 1, 80}, Step{75, 1, 80},
                          Step{1635, 1, 1638}, Step{1638, 1, 1638}, Step{14, -1, 12}, Step{8, -1, 1}, Step{1, -1, 1},
                          Step{100, -1, 72}, Step{10.5f, -1, 10}})
        EXPECT_EQ(cmd::format::detail::step_from(c.base, c.dir), c.want) << c.base << " " << c.dir;

    // One new size for the whole selection, from its first run.
    load("abcd");
    select(0, 0, 0, 2);
    run("format.size", json{{"size", 10}});
    select(0, 2, 0, 4);
    run("format.size", json{{"size", 20}});
    select(0, 0, 0, 4);
    run("format.growFont");
    EXPECT_EQ(at(0, 1).size, 10.5f);
    // The second half had size 20 and still gets 10.5, one step up from the first run's 10.
    // Growing a mixed selection can therefore make part of it smaller.
    EXPECT_EQ(at(0, 3).size, 10.5f);
    run("format.size", json{{"size", 1637.5}});
    // From 1637.5 the step is stopped at the upper limit of 1638; from 1.5, below, shrinking stops
    // at 1.
    run("format.growFont1");
    EXPECT_EQ(at(0, 1).size, 1638.0f);
    run("format.size", json{{"size", 1.5}});
    run("format.shrinkFont1");
    EXPECT_EQ(at(0, 1).size, 1.0f);
}

TEST_F(FormatCommands, FontNames) {
    load("text");
    select(0, 0, 0, 4);
    // The family needn't be installed: the name is trimmed and stored as given. It goes to the
    // Latin and complex-script members, and the East Asian one stays unset.
    run("format.font", json{{"name", "  Some Missing Family  "}});
    EXPECT_EQ(at(0, 1).font, "Some Missing Family");
    EXPECT_EQ(at(0, 1).font_cs, "Some Missing Family");
    EXPECT_FALSE(at(0, 1).font_ea.has_value());
    // The East Asian face can be set alone, which leaves the name chosen before in place.
    run("format.font", json{{"eastAsia", "MS Mincho"}});
    EXPECT_EQ(at(0, 1).font_ea, "MS Mincho");
    EXPECT_EQ(at(0, 1).font, "Some Missing Family");
    EXPECT_EQ(fails("format.font", json{{"name", ""}}), "bad parameters: bad font name `name`");
    // A name of 129 characters is refused for its length, and the message names the member at
    // fault.
    EXPECT_EQ(fails("format.font", json{{"eastAsia", std::string(129, 'x')}}),
              "bad parameters: bad font name `eastAsia`");
    EXPECT_EQ(fails("format.font", json::object()), "bad parameters: `name` or `eastAsia` (string) is required");
    // A family that covers East Asian text serves it too; a Latin one leaves it alone.
    run("format.font", json{{"name", "BIZ UDPGothic"}});
    EXPECT_EQ(at(0, 1).font, "BIZ UDPGothic");
    EXPECT_EQ(at(0, 1).font_ea, "BIZ UDPGothic");
    run("format.font", json{{"name", "Source Sans 3"}});
    EXPECT_EQ(at(0, 1).font, "Source Sans 3");
    EXPECT_EQ(at(0, 1).font_ea, "BIZ UDPGothic");
}

// A face chosen by name replaces the Latin and complex-script faces and keeps through a save.
TEST_F(FormatCommands, AFontChosenByNameKeepsThroughASave) {
    load("text");
    {
        auto p = s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
        ASSERT_TRUE(p);
        (*p)->format(0, 4, [](doc::props::CharProps& c) {
            // The two members start with different names, so a command that replaced only the
            // Latin face would leave the second one behind and be caught.
            c.font = "Minor";
            c.font_cs = "MinorCs";
        });
    }
    select(0, 0, 0, 4);
    run("format.font", json{{"name", "Liberation Serif"}});
    EXPECT_EQ(at(0, 1).font_cs, "Liberation Serif");
    // Written to bytes and read back in memory, which shows that both members reach the file and
    // are not merely set in the model.
    auto bytes = docx::write::write_as(s.doc, docx::Flavor::Document);
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto back = docx::read::read(*bytes);
    ASSERT_TRUE(back) << back.error().message();
    const auto* p = back->para(doc::StoryRef::Body(), doc::Path::top(0));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->props_at(1).font, "Liberation Serif");
    EXPECT_EQ(p->props_at(1).font_cs, "Liberation Serif");
}

TEST_F(FormatCommands, PropertySetCompletesComplexScriptMembers) {
    load("text");
    select(0, 0, 0, 4);
    // The members may stand under `props` or, as in the call further down, directly in the
    // arguments. Either way the complex-script twins are filled in from the Latin ones.
    run("format.set", json{{"props", {{"bold", true}, {"size", 9}}}});
    EXPECT_EQ(at(0, 1).bold_cs, true);
    EXPECT_EQ(at(0, 1).size_cs, 9.0f);
    run("format.set", json{{"italic", true}});
    EXPECT_EQ(at(0, 1).italic_cs, true);
    const doc::para::Paragraph before = para();
    EXPECT_NE(fails("format.set", json{{"props", {{"bold", "yes"}}}}).find("bad parameters: "), std::string::npos);
    // A member of the wrong type fails the whole command before anything is applied.
    EXPECT_EQ(para(), before);
    // A member nobody knows is passed over: the command succeeds and changes nothing.
    run("format.set", json{{"props", {{"unknownMember", 1}}}});
    EXPECT_EQ(para(), before);
}

TEST_F(FormatCommands, CharacterStylesClearAndReset) {
    load("some text");
    select(0, 0, 0, 4);
    // The style is found by name whatever its case, and the run stores the style's id, not the
    // name that was typed.
    run("format.charStyle", json{{"style", "emphasis"}});
    const std::string id = *at(0, 1).style;
    EXPECT_EQ(s.doc.styles.find("Emphasis")->id, id);
    EXPECT_EQ(fails("format.charStyle", json{{"style", "Nope"}}), "bad parameters: no style `Nope`");
    run("format.bold");
    run("format.resetChar");
    // Resetting takes away the direct formatting and keeps the character style. format.clear,
    // further down, takes the style as well.
    EXPECT_EQ(at(0, 1).style, id);
    EXPECT_FALSE(at(0, 1).bold.has_value());

    // Clear keeps the hyperlink and tracked marks and drops the paragraph formatting.
    {
        auto p = s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
        (*p)->format(0, 4, [](doc::props::CharProps& c) { c.link = "https://example.org", c.ins = 0u, c.bold = true; });
        (*p)->props.mut().spaceAfter = 30.0f;
    }
    // Gives the insertion mark 0 set above an entry in the revision list to refer to.
    s.doc.revisions.push_back({});
    run("format.clear");
    EXPECT_EQ(at(0, 1).link, "https://example.org");
    EXPECT_EQ(at(0, 1).ins, 0u);
    EXPECT_FALSE(at(0, 1).bold.has_value());
    EXPECT_FALSE(at(0, 1).style.has_value());
    // Only "some" is selected, yet the formatting of its whole paragraph goes back to the
    // defaults.
    EXPECT_EQ(*para().props, doc::props::ParaProps{});

    caret(0, 4);  // after "some": no target
    s.typing_props = doc::props::CharProps{};
    s.typing_props->bold = true;
    run("format.clear");
    ASSERT_TRUE(s.typing_props);
    // The typing properties are emptied but stay set, so the next text typed starts without the
    // bold.
    EXPECT_TRUE(s.typing_props->is_empty());
}

TEST_F(FormatCommands, StateReportsSharedValues) {
    load("abcdef");
    select(0, 0, 0, 3);
    run("format.size", json{{"size", 11}});
    run("format.bold");
    run("format.highlight", json{{"color", "yellow"}});
    select(0, 3, 0, 6);
    run("format.size", json{{"size", 12}});
    select(0, 0, 0, 6);
    // The halves now differ in size, bold and highlight, and agree in everything else.
    auto st = s.run("format.state", json::object());
    ASSERT_TRUE(st);
    // A value the runs don't share is reported as null. A toggle has no such third answer: it is
    // false unless it holds throughout.
    EXPECT_TRUE((*st)["size"].is_null());
    EXPECT_FALSE((*st)["bold"].get<bool>());
    EXPECT_TRUE((*st)["highlight"].is_null());
    EXPECT_EQ((*st)["color"], "auto");
    EXPECT_EQ((*st)["style"], "Normal");
    // No run names a font, so this is the effective one, resolved from the document's defaults.
    EXPECT_EQ((*st)["font"], "Aptos");
    // Pins the number of members in the report, so adding or removing one means changing this line
    // too.
    EXPECT_EQ(st->size(), 20u);
    select(0, 0, 0, 3);
    st = s.run("format.state", json::object());
    EXPECT_EQ((*st)["size"], 11);
    EXPECT_TRUE((*st)["bold"].get<bool>());
    // The highlight is reported as an RGB value, although the command takes it by name.
    EXPECT_EQ((*st)["highlight"], "FFFF00");
    // The Home tab asks with a JSON null argument: the same state comes back.
    const auto asked_with_null = s.run("format.state", json(nullptr));
    ASSERT_TRUE(asked_with_null);
    EXPECT_EQ(*asked_with_null, *st);
    // The reading behind the command answers the object itself: it has no failure to report.
    const json direct = quirewell::engine::cmd::format::state(s);
    EXPECT_EQ(direct, *st);
    EXPECT_TRUE(s.undo_stack.size() > 0);
    const auto steps = s.undo_stack.size();
    (void)s.run("format.state", json::object());
    EXPECT_EQ(s.undo_stack.size(), steps);  // reading the state is no undo step
}

// What the state reports for each kind of target: a word around the caret, mixed underlines and
// scripts, explicit colours; and the style of the paragraph at the focus, named as the sheet does.
TEST_F(FormatCommands, StateFollowsTheTargetAndTheFocusParagraph) {
    // "some" covers offsets 0 to 4, "bold" 5 to 9 and "word" 10 to 14. The commands below overlap
    // on purpose, so that ranges with shared and with mixed values can be picked from one
    // paragraph.
    load("some bold word\nnext");
    select(0, 5, 0, 9);
    run("format.bold");
    select(0, 0, 0, 5);
    run("format.underline", json{{"style", "double"}});
    select(0, 5, 0, 9);
    run("format.underline", json{{"style", "wave"}});
    select(0, 0, 0, 2);
    run("format.subscript");
    select(0, 10, 0, 14);
    run("format.color", json{{"color", "c00000"}});
    struct Case {
        const char* name;
        Selection sel;
        const char* member;
        json want;
    };
    // Two underline styles still report true, because the member tells only whether all of the
    // text is underlined. Half a subscript reports false for both scripts, and a range where only
    // "word" has a colour reports null.
    const Case cases[] = {
        {"caret inside a bold word", Selection::caret(doc::Pos::body(0, 7)), "bold", true},
        {"underlines of two styles", Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 9)}, "underline", true},
        {"half subscript", Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 4)}, "subscript", false},
        {"half subscript, no superscript", Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 4)}, "superscript", false},
        {"all subscript", Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 2)}, "subscript", true},
        {"an explicit colour", Selection{doc::Pos::body(0, 10), doc::Pos::body(0, 14)}, "color", "C00000"},
        {"colours that differ", Selection{doc::Pos::body(0, 5), doc::Pos::body(0, 14)}, "color", nullptr},
    };
    for (const auto& c : cases) {
        s.selection = c.sel;
        // With the caret inside the bold word the report must follow the word, not these pending
        // properties.
        s.typing_props = doc::props::CharProps{};  // pending properties that are not bold
        EXPECT_EQ(run("format.state")[c.member], c.want) << c.name;
    }

    edit_para(0).props.mut().style = "Heading1";
    edit_para(1).props.mut().style = "NoSuchStyle";
    const std::string heading_name = s.doc.styles.get("Heading1")->name;
    // If id and name were the same, the check of the style's name below couldn't tell which of
    // them was reported.
    ASSERT_NE(heading_name, "Heading1");
    // The anchor comes first and the focus second, so this selection runs backwards and ends in
    // the heading.
    select(1, 0, 0, 2);  // the focus in the heading
    auto st = run("format.state");
    EXPECT_EQ(st["style"], "Heading1");
    EXPECT_EQ(st["styleName"], heading_name);
    select(0, 2, 1, 0);  // the focus in the paragraph whose style is missing
    st = run("format.state");
    EXPECT_EQ(st["style"], "NoSuchStyle");
    EXPECT_EQ(st["styleName"], "NoSuchStyle");
    edit_para(1).props.mut().style.reset();
    // With the paragraph's style unset and the sheet emptied, nothing is left to look a name up
    // in.
    s.doc.styles.styles.mut().clear();
    st = run("format.state");
    EXPECT_EQ(st["style"], "Normal");
    EXPECT_EQ(st["styleName"], "Normal") << "no style of that id: the id itself";
}

TEST_F(FormatCommands, FontDialogAsksTheInterface) {
    load("text");
    const doc::Document before = s.doc;
    run("format.fontDialog");
    ASSERT_FALSE(s.ui_requests.empty());
    // The command only queues a request for the interface to open the dialog; the document itself
    // stays as it was.
    EXPECT_EQ(*s.ui_requests.back(), (json{{"open", "font"}}));
    EXPECT_EQ(s.doc, before);
}

}  // namespace
