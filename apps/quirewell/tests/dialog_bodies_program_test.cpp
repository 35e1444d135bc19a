// The real program under a display: the Font, Paragraph, Page Setup and Table Properties dialogs
// edited by scripted clicks and typing on the controls they report, confirmed, and the result
// checked twice: in the document through the engine, and in the DOCX file saved afterwards, read
// by python-docx. Also: a refused command keeps its dialog open with the command's message; the
// Table grid picker, Footnote and Endnote and the Style Organizer driven down to the document.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "saved_docx.hpp"
#include "testing/tools.hpp"
#include "window_shots.hpp"

namespace dialog_bodies_program {

using namespace quirewell::testing;

// Returns the interface report as it stands and calls no frames(), so code that has just sent
// input must do that first, as the helpers below do.
Json inspect(Program& p) { return p.call("ui.inspect")["result"]; }
// Passes frames before reading, so the answer reflects the last input. The report is a non-const
// temporary, on which a missing member reads as null, so a comparison with nullptr holds both for
// a null dialog and for a report without that member.
Json dialog(Program& p) {
    frames(p);
    return inspect(p)["dialog"];
}

// The ctrl member is sent only when it is wanted. ASSERT_EQ needs a function returning void and
// leaves only this helper, so after a refused key the calling test goes on with its failure
// recorded.
void key(Program& p, const std::string& name, bool ctrl = false) {
    Json args{{"key", name}};
    if (ctrl) args["ctrl"] = true;
    ASSERT_EQ(p.call("ui.key", args)["ok"], true);
    frames(p);
}

// Names no target: the text goes to whatever has the focus. Callers therefore click a field first,
// and press Ctrl+A when the old content is to be replaced rather than added to.
void type(Program& p, const std::string& text) {
    ASSERT_EQ(p.call("ui.text", {{"text", text}})["ok"], true);
    frames(p);
}

// The rectangle [x, y, w, h] of a control the open dialog reported.
Json item(Program& p, const std::string& name) {
    frames(p);
    const Json items = inspect(p)["dialogItems"];
    // EXPECT and not ASSERT, because the function returns a value. The presence test has to come
    // before the lookup: items is const, and operator[] with a missing key is undefined on a const
    // Json. An absent control gives a null Json, which callers check with is_array().
    EXPECT_TRUE(items.contains(name)) << name << " in " << items.dump();
    return items.contains(name) ? items[name]["rect"] : Json();
}

// Takes window coordinates, the same ones the reported rectangles use. A count of 2 makes a double
// click, which type_number() relies on.
void click_at(Program& p, double x, double y, int count = 1) {
    ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}, {"count", count}})["ok"], true);
    frames(p, 3);
}

// Clicks the middle of a reported control.
void click(Program& p, const std::string& name, int count = 1) {
    // With a rectangle [100, 40, 60, 20] the click lands at (130, 50). For a control that was not
    // reported, item() gives null and the assertion below returns before the null is indexed, so
    // nothing is clicked.
    const Json r = item(p, name);
    ASSERT_TRUE(r.is_array()) << name;
    click_at(p, r[0].get<double>() + r[2].get<double>() / 2, r[1].get<double>() + r[3].get<double>() / 2, count);
}

// Types over a number field: a double click turns it into a text field, then the whole text is
// replaced and Tab takes the value.
void type_number(Program& p, const std::string& name, const std::string& text) {
    // The order matters: without the double click there is no text field to type into, and without
    // Ctrl+A the new digits would join the old ones. Tab takes the value and leaves the dialog
    // open, whereas Enter is the key these tests confirm a dialog with.
    click(p, name, 2);
    key(p, "A", true);
    type(p, text);
    key(p, "Tab");
}

// Passes frames before returning, so the dialog's controls can be looked up straight away. The
// result names the dialog that opened, and tests compare it with the name they asked for before
// sending any input.
Json open(Program& p, const std::string& name) {
    const Json r = p.call("ui.dialog", {{"name", name}});
    frames(p, 3);
    return r["result"];
}

// A position in the body text: the block's index from 0 and the offset inside it. In "Hello
// world", the range from pos(0, 0) to pos(0, 5) covers "Hello". The braces around block make a
// JSON array of one element, not a bare number.
Json pos(int block, int off) { return Json{{"story", "body"}, {"path", {block}}, {"off", off}}; }

// The centre of the first pixel run of a colour inside a rectangle of a screenshot.
std::optional<std::pair<int, int>> find_colour(const Picture& pic, uint32_t colour) {
    // Scans row by row from the top. A hit needs the pixel three to the right and three down to
    // have the same colour too, which passes over single stray pixels. A hit at (200, 310) needs
    // (203, 313) and returns (204, 314), a little way into the swatch. The bounds are tested
    // before the second read.
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            if (pic.at(x, y) == colour && x + 3 < pic.width && y + 3 < pic.height && pic.at(x + 3, y + 3) == colour)
                return std::pair{x + 4, y + 4};
    return std::nullopt;
}

// Formats "Hello" alone and checks each value at three stages: in the open dialog, in the engine's
// format state after confirming, and in the saved file. " world" stays untouched, to show that the
// change ends with the selection.
TEST(DialogBodiesProgram, FontDialogSetsFamilySizeColourAndEffectsAndTheyAreSaved) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("bodies-font");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Hello world"}})["ok"], true);
    ASSERT_EQ(run(p, "select.range", {{"anchor", pos(0, 0)}, {"focus", pos(0, 5)}})["ok"], true);
    // Taken from "Hello" while the whole paragraph is still formatted alike, so it can later stand
    // for the state the rest of the paragraph must still have.
    const Json before = run(p, "format.state")["result"];

    ASSERT_EQ(open(p, "font"), (Json{{"dialog", "font"}}));
    Json d = dialog(p);
    // Before any edit the font field must equal the value the dialog opened with. Otherwise the
    // dialog would start with a change nobody made.
    EXPECT_EQ(d["font"], d["font_was"]);
    EXPECT_EQ(d["asian"], false) << "Latin text in an English interface: one font row";
    EXPECT_EQ(d["bold"], false);

    // Each click flips its box, so the later check for true holds only if all four start off.
    for (const char* box : {"bold", "italic", "underline", "small_caps"}) click(p, box);
    // A single click is enough here, unlike in type_number(): size is a text box, and the dialog
    // reports it as the string "18", while spacing comes back as a number.
    click(p, "size");
    key(p, "A", true);
    type(p, "18");
    key(p, "Tab");
    type_number(p, "spacing", "1.5");
    // The colour field's menu: the purple of the standard colours.
    click(p, "color");
    // Takes the pointer to the window's left edge, so that the screenshot searched by colour is
    // made without the pointer resting on the clicked field.
    EXPECT_EQ(p.call("ui.move", {{"x", 5}, {"y", 400}})["ok"], true);
    frames(p);
    const auto menu = shots.take(p, "colour-menu");
    ASSERT_TRUE(menu);
    // The swatch is located by its exact pixel value, so the menu has to draw it in plain 7030A0.
    // The assertion below stops the test before an empty result is dereferenced.
    const auto purple = find_colour(*menu, 0x7030A0);
    ASSERT_TRUE(purple) << "no purple swatch in the colour menu";
    click_at(p, purple->first, purple->second);
    d = dialog(p);
    EXPECT_EQ(d["color"], "7030A0") << d.dump();
    EXPECT_EQ(d["size"], "18");
    EXPECT_NEAR(d["spacing"].get<double>(), 1.5, 1e-6);
    for (const char* box : {"bold", "italic", "underline", "small_caps"}) EXPECT_EQ(d[box], true) << box;
    EXPECT_EQ(d["strike"], false);

    // The family last: typed into the font box, Enter picks it (and confirms the dialog).
    const Json font_box = item(p, "font");
    ASSERT_TRUE(font_box.is_array());
    // Clicks 60 units to the left of the reported rectangle, at half its height: for [300, 100,
    // 20, 24] that is (240, 112). The font box's text part must reach that far left of the
    // rectangle, so a change to the layout of this row can break the step.
    click_at(p, font_box[0].get<double>() - 60, font_box[1].get<double>() + font_box[3].get<double>() / 2);
    key(p, "A", true);
    type(p, "Carlito");
    ASSERT_TRUE(shots.take(p, "edited"));
    key(p, "Enter");
    // The first Enter may only pick the family from the list and leave the dialog open. A second
    // one is sent only in that case, as it would otherwise reach the document.
    if (dialog(p).is_object()) key(p, "Enter");
    EXPECT_EQ(dialog(p), nullptr);

    // The selection is still "Hello", as the dialog does not move it. The size is a number here,
    // not the text the dialog reported.
    const Json after = run(p, "format.state")["result"];
    EXPECT_EQ(after["font"], "Carlito") << after.dump();
    EXPECT_EQ(after["size"], 18.0);
    EXPECT_EQ(after["bold"], true);
    EXPECT_EQ(after["italic"], true);
    EXPECT_EQ(after["underline"], true);
    EXPECT_EQ(after["smallCaps"], true);
    EXPECT_EQ(after["strike"], false);
    EXPECT_EQ(after["color"], "7030A0");
    EXPECT_NEAR(after["spacing"].get<double>(), 1.5, 1e-6);
    // The rest of the paragraph kept its own formatting.
    ASSERT_EQ(run(p, "select.range", {{"anchor", pos(0, 7)}, {"focus", pos(0, 10)}})["ok"], true);
    // Compares the whole state object, not single members, so an effect that spilled over to the
    // unselected text fails here whichever one it is.
    EXPECT_EQ(run(p, "format.state")["result"], before);

    // The different formatting splits the paragraph into runs: the first one is "Hello" and the
    // last one belongs to the rest. The spacing is read from the XML element itself, whose value
    // is a whole number of twentieths of a point.
    const Json docx = saved_and_read(p, shots.dir, R"(
r = d.paragraphs[0].runs[0]
sp = r._r.rPr.find(qn('w:spacing'))
print(json.dumps({"text": r.text, "font": r.font.name, "size": r.font.size.pt, "bold": r.font.bold,
                  "italic": r.font.italic, "underline": r.font.underline, "small_caps": r.font.small_caps,
                  "strike": bool(r.font.strike), "color": str(r.font.color.rgb),
                  "spacing": None if sp is None else int(sp.get(qn('w:val'))),
                  "rest_bold": bool(d.paragraphs[0].runs[-1].font.bold)}))
)");
    EXPECT_EQ(docx["text"], "Hello");
    EXPECT_EQ(docx["font"], "Carlito");
    EXPECT_EQ(docx["size"], 18.0);
    EXPECT_EQ(docx["bold"], true);
    EXPECT_EQ(docx["italic"], true);
    EXPECT_EQ(docx["underline"], true);
    EXPECT_EQ(docx["small_caps"], true);
    EXPECT_EQ(docx["strike"], false);
    EXPECT_EQ(docx["color"], "7030A0");
    EXPECT_EQ(docx["spacing"], 30) << "1.5 points in twentieths";
    EXPECT_EQ(docx["rest_bold"], false);
}

// Over runs that differ in weight, size and colour, a change of one effect reaches every run and
// each run keeps its own weight, size and colour.
TEST(DialogBodiesProgram, FontDialogLeavesMixedValuesOfTheSelectionAlone) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Hello world"}})["ok"], true);
    ASSERT_EQ(run(p, "select.range", {{"anchor", pos(0, 0)}, {"focus", pos(0, 5)}})["ok"], true);
    // Only "Hello" gets these values, so the later selection of all eleven characters holds two
    // weights, two sizes and two colours.
    ASSERT_EQ(
        run(p, "format.set", {{"props", {{"bold", true}, {"size", 14}, {"color", {{"Rgb", {192, 0, 0}}}}}}})["ok"],
        true);
    ASSERT_EQ(run(p, "select.range", {{"anchor", pos(0, 0)}, {"focus", pos(0, 11)}})["ok"], true);
    // Reading a state moves the selection, so the full range has to be selected again before the
    // dialog is opened. EXPECT is used because the lambda returns a value.
    auto state_of = [&](int from, int to) {
        EXPECT_EQ(run(p, "select.range", {{"anchor", pos(0, from)}, {"focus", pos(0, to)}})["ok"], true);
        return run(p, "format.state")["result"];
    };
    const Json hello = state_of(0, 5), world = state_of(6, 11);
    // A precondition: with equal sizes the selection would not be mixed, and the checks after the
    // dialog would prove nothing.
    ASSERT_NE(hello["size"], world["size"]);

    ASSERT_EQ(run(p, "select.range", {{"anchor", pos(0, 0)}, {"focus", pos(0, 11)}})["ok"], true);
    ASSERT_EQ(open(p, "font"), (Json{{"dialog", "font"}}));
    // The only control touched. Confirming must therefore write italic and nothing else, although
    // the dialog also has fields for the mixed values.
    click(p, "italic");
    EXPECT_EQ(dialog(p)["italic"], true);
    key(p, "Enter");
    EXPECT_EQ(dialog(p), nullptr);
    // Each range is compared with its own earlier state. If the dialog had written one run's size
    // over the selection, for example, "world" would now have the 14 points of "Hello".
    for (const auto& [range, was] : {std::pair{std::pair{0, 5}, hello}, std::pair{std::pair{6, 11}, world}}) {
        Json now = state_of(range.first, range.second);
        SCOPED_TRACE(now.dump());
        EXPECT_EQ(now["italic"], true);
        for (const char* same : {"bold", "size", "color", "font", "underline"}) EXPECT_EQ(now[same], was[same]) << same;
    }
}

// The indent fields take any length; the spacing fields are held to 0–1584 points.
TEST(DialogBodiesProgram, ParagraphIndentsHaveNoRangeAndSpacingHasOne) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    // With points as the unit, the typed numbers and the values the dialog reports can be compared
    // without conversion.
    ASSERT_EQ(run(p, "file.options", {{"units", "points"}})["ok"], true);
    ASSERT_EQ(run(p, "document.setText", {{"text", "one"}})["ok"], true);
    ASSERT_EQ(open(p, "paragraph"), (Json{{"dialog", "paragraph"}}));
    // The dialog reports these fields under shorter names: indentFirst as first and spaceBefore as
    // before. Both 2000s are typed the same way, and only the one for spacing is cut to 1584. The
    // first-line indent may also be negative.
    type_number(p, "right", "2000");
    type_number(p, "indentFirst", "-1700");
    type_number(p, "spaceBefore", "2000");
    const Json d = dialog(p);
    EXPECT_NEAR(d["right"].get<double>(), 2000, 1e-3) << d.dump();
    EXPECT_NEAR(d["first"].get<double>(), -1700, 1e-3) << d.dump();
    EXPECT_NEAR(d["before"].get<double>(), 1584, 1e-3) << d.dump();
    // Escape leaves without applying, so this test looks at the field limits only and not at what
    // the document would accept.
    key(p, "Escape");
    EXPECT_EQ(dialog(p), nullptr);
}

// Sets the same values on three paragraphs, one of which has a left indent of its own. The dialog
// must report that indent as mixed from opening to confirming and write back only what was edited.
TEST(DialogBodiesProgram, ParagraphDialogSetsIndentsSpacingAndKeepRulesAndLeavesMixedOnes) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("bodies-paragraph");
    ASSERT_EQ(run(p, "file.options", {{"units", "points"}})["ok"], true);
    ASSERT_EQ(run(p, "document.setText", {{"text", "one\ntwo\nthree"}})["ok"], true);
    // The second paragraph has a left indent of its own: mixed over the three.
    ASSERT_EQ(run(p, "select.range", {{"anchor", pos(1, 0)}, {"focus", pos(1, 0)}})["ok"], true);
    // The caret stands in the second paragraph, so only that one gets the 36 points. The selection
    // of everything follows afterwards.
    ASSERT_EQ(run(p, "para.set", {{"props", Json::object()}, {"onPage", {{"left", 36}}}})["ok"], true);
    ASSERT_EQ(run(p, "select.all")["ok"], true);

    ASSERT_EQ(open(p, "paragraph"), (Json{{"dialog", "paragraph"}}));
    Json d = dialog(p);
    // Braces around one string make a JSON array, so this expects the list ["left"]: exactly one
    // mixed property and no other.
    EXPECT_EQ(d["mixed"], (Json{"left"})) << d.dump();
    ASSERT_TRUE(shots.take(p, "opened"));

    type_number(p, "right", "24");
    type_number(p, "indentFirst", "18");
    type_number(p, "spaceBefore", "6");
    type_number(p, "spaceAfter", "12");
    // A multiple of the line height and not a length in points: python-docx later gives the plain
    // number 1.5, where a fixed distance would come back as a length.
    type_number(p, "lineSpacing", "1.5");
    // The keep and widow controls are on the dialog's second page, index 1. The page has to be
    // shown before click() can find them among the reported controls.
    click(p, "page1");
    EXPECT_EQ(dialog(p)["tab"], 1);
    click(p, "keepNext");
    click(p, "keepLines");
    click(p, "widowControl");
    d = dialog(p);
    EXPECT_EQ(d["mixed"], (Json{"left"})) << "the left indent was not touched";
    EXPECT_NEAR(d["right"].get<double>(), 24, 1e-4) << d.dump();
    EXPECT_NEAR(d["first"].get<double>(), 18, 1e-4);
    EXPECT_NEAR(d["before"].get<double>(), 6, 1e-4);
    EXPECT_NEAR(d["after"].get<double>(), 12, 1e-4);
    EXPECT_NEAR(d["line"].get<double>(), 1.5, 1e-4);
    EXPECT_EQ(d["keep_next"], true);
    EXPECT_EQ(d["keep_lines"], true);
    // The click on widowControl flipped a setting whose starting value the test does not assume.
    // The value the dialog now shows is remembered and expected in each paragraph.
    const bool widow = d["widow"].get<bool>();
    ASSERT_TRUE(shots.take(p, "breaks"));
    key(p, "Enter");
    EXPECT_EQ(dialog(p), nullptr);

    for (int block = 0; block < 3; ++block) {
        SCOPED_TRACE(block);
        // The resolved values are the ones in force for the paragraph. Blocks count from 0, so
        // block 1 is the one expected to have the 36 points.
        const Json r = run(p, "document.paragraph", {{"path", {block}}})["result"]["resolved"];
        EXPECT_NEAR(r["indentRight"].get<double>(), 24, 1e-4) << r.dump();
        EXPECT_NEAR(r["indentFirst"].get<double>(), 18, 1e-4);
        EXPECT_NEAR(r["spaceBefore"].get<double>(), 6, 1e-4);
        EXPECT_NEAR(r["spaceAfter"].get<double>(), 12, 1e-4);
        EXPECT_EQ(r["keepNext"], true);
        EXPECT_EQ(r["keepLines"], true);
        EXPECT_EQ(r["widowControl"], widow);
        EXPECT_NEAR(r["indentLeft"].get<double>(), block == 1 ? 36 : 0, 1e-4) << "each keeps its own left indent";
    }

    // python-docx gives None for a property that the paragraph does not set itself, so the small
    // helper passes None on and converts real lengths to points.
    const Json docx = saved_and_read(p, shots.dir, R"(
out = []
for para in d.paragraphs:
    f = para.paragraph_format
    pt = lambda v: None if v is None else v.pt
    out.append({"left": pt(f.left_indent), "right": pt(f.right_indent), "first": pt(f.first_line_indent),
                "before": pt(f.space_before), "after": pt(f.space_after), "line": f.line_spacing,
                "keep_next": f.keep_with_next, "keep_lines": f.keep_together, "widow": f.widow_control})
print(json.dumps(out))
)");
    ASSERT_EQ(docx.size(), 3u) << docx.dump();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Json& f = docx[i];
        EXPECT_EQ(f["right"], 24.0);
        EXPECT_EQ(f["first"], 18.0);
        EXPECT_EQ(f["before"], 6.0);
        EXPECT_EQ(f["after"], 12.0);
        EXPECT_EQ(f["line"], 1.5);
        EXPECT_EQ(f["keep_next"], true);
        EXPECT_EQ(f["keep_lines"], true);
        if (i == 1) {
            EXPECT_EQ(f["left"], 36.0);
        } else {
            // A zero indent may be left out of the file or written as 0, and both mean the same
            // for these paragraphs.
            EXPECT_TRUE(f["left"].is_null() || f["left"] == 0.0) << f.dump();
        }
    }
}

// Edits one section's margins, orientation, paper, vertical alignment and grid in one go, then
// follows the page values from the dialog into the section's properties and the saved file.
TEST(DialogBodiesProgram, PageSetupSetsMarginsOrientationAndPaperOfTheSection) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("bodies-page-setup");
    ASSERT_EQ(run(p, "file.options", {{"units", "points"}})["ok"], true);
    ASSERT_EQ(run(p, "document.setText", {{"text", "One\nTwo"}})["ok"], true);

    ASSERT_EQ(open(p, "pageSetup"), (Json{{"dialog", "pageSetup"}}));
    // The margins are typed before the orientation and paper are chosen, so the later checks for
    // 50 and 60 also show that turning the page and changing its size leave them where they were.
    type_number(p, "top", "50");
    type_number(p, "left", "60");
    click(p, "landscape");
    // The first click opens the list. Its entries are reported as controls of their own, named
    // after the field or the value, and can be clicked only once the list is open. The vertical
    // alignment works the same way.
    click(p, "paper_size");
    click(p, "paper.A4");
    click(p, "valign");
    click(p, "valign.center");
    click(p, "grid.lines");
    // With a grid of lines only, the line count can be edited and the character count cannot.
    EXPECT_EQ(inspect(p)["dialogItems"]["lines"]["enabled"], true);
    EXPECT_EQ(inspect(p)["dialogItems"]["chars"]["enabled"], false);
    Json d = dialog(p);
    EXPECT_NEAR(d["top"].get<double>(), 50, 1e-4) << d.dump();
    EXPECT_NEAR(d["left"].get<double>(), 60, 1e-4);
    EXPECT_EQ(d["landscape"], true);
    // A4 is 210 by 297 mm, which is 595.28 by 841.89 points. Landscape puts the longer side first,
    // so the reported paper is already the turned page.
    EXPECT_NEAR(d["paper"][0].get<double>(), 841.89, 1e-2);
    EXPECT_NEAR(d["paper"][1].get<double>(), 595.28, 1e-2);
    EXPECT_EQ(d["valign"], "center");
    EXPECT_EQ(d["grid"][0], 1);
    ASSERT_TRUE(shots.take(p, "edited"));
    key(p, "Enter");
    EXPECT_EQ(dialog(p), nullptr);

    const Json props = run(p, "document.inspect")["result"]["sections"].back()["props"];
    EXPECT_NEAR(props["pageW"].get<double>(), 841.89, 1e-2) << props.dump();
    EXPECT_NEAR(props["pageH"].get<double>(), 595.28, 1e-2);
    EXPECT_EQ(props["landscape"], true);
    EXPECT_NEAR(props["marginTop"].get<double>(), 50, 1e-4);
    EXPECT_NEAR(props["marginLeft"].get<double>(), 60, 1e-4);
    EXPECT_EQ(props["valign"], "center");

    const Json docx = saved_and_read(p, shots.dir, R"(
s = d.sections[0]
va = s._sectPr.find(qn('w:vAlign'))
print(json.dumps({"orientation": int(s.orientation), "width": s.page_width.pt, "height": s.page_height.pt,
                  "top": s.top_margin.pt, "left": s.left_margin.pt, "count": len(d.sections),
                  "valign": None if va is None else va.get(qn('w:val'))}))
)");
    EXPECT_EQ(docx["count"], 1);
    EXPECT_EQ(docx["orientation"], 1) << "landscape";
    // The file stores twentieths of a point as whole numbers: 841.89 × 20 = 16837.8 is written as
    // 16838, which reads back as 841.9. Hence a wider tolerance than for the engine's own values.
    EXPECT_NEAR(docx["width"].get<double>(), 841.9, 0.1);
    EXPECT_NEAR(docx["height"].get<double>(), 595.3, 0.1);
    EXPECT_EQ(docx["top"], 50.0);
    EXPECT_EQ(docx["left"], 60.0);
    EXPECT_EQ(docx["valign"], "center");
}

// Over two sections with pages of their own, OK with only the vertical alignment changed sets
// that alignment in both and leaves each its orientation and margins.
TEST(DialogBodiesProgram, PageSetupOverTwoSectionsKeepsWhatWasLeftAlone) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("bodies-page-sections");
    ASSERT_EQ(run(p, "file.options", {{"units", "points"}})["ok"], true);
    ASSERT_EQ(run(p, "document.setText", {{"text", "One\nTwo"}})["ok"], true);
    // The caret goes to the start of the second paragraph, so the break puts "One" and "Two" into
    // different sections.
    ASSERT_EQ(run(p, "select.range", {{"anchor", pos(1, 0)}, {"focus", pos(1, 0)}})["ok"], true);
    ASSERT_EQ(run(p, "layout.break", {{"kind", "nextPage"}})["ok"], true);
    Json sections = run(p, "document.inspect")["result"]["sections"];
    ASSERT_EQ(sections.size(), 2u) << sections.dump();
    // The first section turned and with wide side margins.
    ASSERT_EQ(run(p, "select.range", {{"anchor", pos(0, 0)}, {"focus", pos(0, 0)}})["ok"], true);
    ASSERT_EQ(run(p, "layout.orientation", {{"value", "landscape"}})["ok"], true);
    ASSERT_EQ(run(p, "layout.margins", {{"left", 100}, {"right", 100}})["ok"], true);
    // The selection has to reach into both sections, as the dialog is meant to act on both. The
    // state to compare with is read only after all the layout commands.
    ASSERT_EQ(run(p, "select.all")["ok"], true);
    const Json before = run(p, "document.inspect")["result"]["sections"];
    // Without a difference between the sections, a dialog that copied one section's page onto the
    // other would go unnoticed.
    ASSERT_NE(before[0]["props"]["landscape"], before[1]["props"]["landscape"]);

    ASSERT_EQ(open(p, "pageSetup"), (Json{{"dialog", "pageSetup"}}));
    click(p, "valign");
    click(p, "valign.bottom");
    EXPECT_EQ(dialog(p)["valign"], "bottom");
    key(p, "Enter");
    EXPECT_EQ(dialog(p), nullptr);
    const Json after = run(p, "document.inspect")["result"]["sections"];
    ASSERT_EQ(after.size(), 2u);
    // The first section must still be landscape with side margins of 100, and the second must keep
    // its own page, although one OK covered both.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i]["props"]["valign"], "bottom") << after[i].dump();
        for (const char* same :
             {"landscape", "pageW", "pageH", "marginLeft", "marginRight", "marginTop", "marginBottom"})
            EXPECT_EQ(after[i]["props"][same], before[i]["props"][same]) << same;
    }
}

// Edits table, row, column and cell settings through one dialog, opens it again to see that they
// are read back, and then checks the saved XML. All edits concern the first cell, its row and its
// column.
TEST(DialogBodiesProgram, TablePropertiesSetsWidthsAlignmentAndRowHeightAndTheyAreSaved) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("bodies-table-properties");
    ASSERT_EQ(run(p, "file.options", {{"units", "points"}})["ok"], true);
    ASSERT_EQ(run(p, "document.setText", {{"text", "Above"}})["ok"], true);
    ASSERT_EQ(run(p, "insert.table", {{"rows", 3}, {"cols", 2}})["ok"], true);
    const Json blocks = run(p, "document.inspect")["result"]["blocks"];
    // The table's place among the blocks is looked up rather than assumed. It stays -1 if the
    // insertion made no table, which the assertion catches before the index is used in a path.
    int table = -1;
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i]["type"] == "table") table = static_cast<int>(i);
    ASSERT_GE(table, 0) << blocks.dump();
    // The path leads through the table's block to the first paragraph of its first cell. The
    // dialog takes its row, column and cell from where the caret stands.
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {table, 0, 0, 0}}, {"off", 0}}}})["ok"], true);

    ASSERT_EQ(open(p, "tableProperties"), (Json{{"dialog", "tableProperties"}}));
    Json d = dialog(p);
    EXPECT_EQ(inspect(p)["dialogItems"]["width"]["enabled"], d["form"]["widthOn"]);
    // Clicking flips the box, so it is clicked only when off. The state of the cell width box is
    // remembered for the same reason and used further down.
    if (d["form"]["widthOn"] == false) click(p, "widthOn");
    const bool cell_width_on = d["form"]["cellWidthOn"].get<bool>();
    type_number(p, "width", "300");
    click(p, "align.center");
    EXPECT_EQ(inspect(p)["dialogItems"]["indent"]["enabled"], false) << "the indent only for a left table";
    click(p, "rowHeightOn");
    type_number(p, "rowHeight", "30");
    click(p, "rowExact");
    click(p, "rowExact.true");
    // This box starts on, so the click turns it off, while headerRow starts off and is turned on.
    click(p, "allowBreak");
    click(p, "headerRow");
    // The column gets 180 and the cell 170, two different widths on purpose of the check: in the
    // file they appear in different places, and a mix-up of the two would show.
    type_number(p, "columnWidth", "180");
    if (!cell_width_on) click(p, "cellWidthOn");
    type_number(p, "cellWidth", "170");
    click(p, "valign.center");
    d = dialog(p)["form"];
    EXPECT_EQ(d["widthOn"], true) << d.dump();
    EXPECT_NEAR(d["width"].get<double>(), 300, 1e-4);
    EXPECT_EQ(d["align"], "center");
    EXPECT_EQ(d["rowHeightOn"], true);
    EXPECT_NEAR(d["rowHeight"].get<double>(), 30, 1e-4);
    EXPECT_EQ(d["rowExact"], true);
    EXPECT_EQ(d["allowBreak"], false);
    EXPECT_EQ(d["headerRow"], true);
    EXPECT_NEAR(d["columnWidth"].get<double>(), 180, 1e-4);
    EXPECT_EQ(d["cellWidthOn"], true);
    EXPECT_NEAR(d["cellWidth"].get<double>(), 170, 1e-4);
    EXPECT_EQ(d["valign"], "center");
    const Json edited = d;
    ASSERT_TRUE(shots.take(p, "edited"));
    key(p, "Enter");
    EXPECT_EQ(dialog(p), nullptr);

    // Opened again on the same cell, the table shows what was set.
    ASSERT_EQ(open(p, "tableProperties"), (Json{{"dialog", "tableProperties"}}));
    d = dialog(p)["form"];
    // Goes through every member of the confirmed form, including those the test never set. Numbers
    // get a small tolerance because they have been through the document and back, and everything
    // else must match exactly.
    for (const auto& [member, value] : edited.items()) {
        if (value.is_number()) {
            EXPECT_NEAR(d[member].get<double>(), value.get<double>(), 1e-3) << member;
        } else {
            EXPECT_EQ(d[member], value) << member;
        }
    }
    key(p, "Escape");

    const Json docx = saved_and_read(p, shots.dir, R"(
t = d.tables[0]
tblPr = t._tbl.tblPr
tblW = tblPr.find(qn('w:tblW'))
row = t.rows[0]
trPr = row._tr.trPr
cell = t.cell(0, 0)
tcW = cell._tc.tcPr.find(qn('w:tcW'))
va = cell._tc.tcPr.find(qn('w:vAlign'))
grid = [int(c.get(qn('w:w'))) for c in t._tbl.tblGrid.findall(qn('w:gridCol'))]
print(json.dumps({"width": [tblW.get(qn('w:w')), tblW.get(qn('w:type'))], "alignment": int(t.alignment),
                  "height": row.height.pt, "rule": int(row.height_rule),
                  "header": trPr.find(qn('w:tblHeader')) is not None,
                  "cant_split": trPr.find(qn('w:cantSplit')) is not None,
                  "cell_width": [tcW.get(qn('w:w')), tcW.get(qn('w:type'))],
                  "valign": None if va is None else va.get(qn('w:val')), "grid": grid,
                  "second_row_height": None if t.rows[1].height is None else t.rows[1].height.pt}))
)");
    // Widths are stored in twentieths of a point: 300 × 20 = 6000, 170 × 20 = 3400 for the cell
    // and 180 × 20 = 3600 for the column. The first two are XML attributes read as text, hence
    // strings, while the script turns the grid into numbers.
    EXPECT_EQ(docx["width"], (Json{"6000", "dxa"})) << docx.dump();
    EXPECT_EQ(docx["alignment"], 1) << "centred";
    EXPECT_EQ(docx["height"], 30.0);
    EXPECT_EQ(docx["rule"], 2) << "exactly";
    EXPECT_EQ(docx["header"], true);
    // The file states the opposite of the dialog's box: with allowBreak off, the row has to
    // contain the cantSplit element.
    EXPECT_EQ(docx["cant_split"], true);
    EXPECT_EQ(docx["cell_width"], (Json{"3400", "dxa"}));
    EXPECT_EQ(docx["valign"], "center");
    ASSERT_EQ(docx["grid"].size(), 2u);
    EXPECT_EQ(docx["grid"][0], 3600);
    EXPECT_TRUE(docx["second_row_height"].is_null()) << "the other rows keep their height";
}

// A document that refuses every change: the Font and Custom Watermark dialogs close on OK all the
// same, the refusal told in the status line, and nothing changed.
TEST(DialogBodiesProgram, ARefusedCommandClosesTheDialogAndIsToldInTheStatusLine) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("bodies-refused");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Hello world"}})["ok"], true);
    ASSERT_EQ(run(p, "select.range", {{"anchor", pos(0, 0)}, {"focus", pos(0, 5)}})["ok"], true);
    // The protection comes last, since the text must be set while the document still accepts
    // changes.
    ASSERT_EQ(run(p, "file.protect", {{"mode", "readOnly"}})["ok"], true);
    const Json before = run(p, "format.state")["result"];
    for (const std::string name : {"font", "watermark"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(open(p, name), (Json{{"dialog", name}}));
        // The font dialog needs an edit to have something to write. The watermark dialog is
        // confirmed just as it opens.
        if (name == "font") click(p, "bold");
        key(p, "Enter");
        EXPECT_EQ(dialog(p), nullptr) << "OK closes the dialog";
        const Json status = inspect(p)["status"];
        ASSERT_TRUE(status.is_string()) << status.dump();
        // Only a part of the message is compared, so its wording may change as long as it says
        // that the document is protected.
        EXPECT_NE(status.get<std::string>().find("protected"), std::string::npos) << status.dump();
        ASSERT_TRUE(shots.take(p, name));
    }
    EXPECT_EQ(run(p, "format.state")["result"], before);
}

// Opens each dialog in each language and theme and checks that every control it reports lies
// inside its window, and the window inside the program's. The screenshots are kept for looking
// at with QW_KEEP_SHOTS.
void check_looks(const std::string& shots_name, const std::vector<std::string>& names,
                 const std::vector<std::string>& languages) {
    Program p;
    // An assertion that fails in this helper ends the whole series of dialogs. The text is there
    // for the dialogs that work on a selection, the table for tableProperties.
    ASSERT_TRUE(p.started());
    Shots shots(shots_name);
    ASSERT_EQ(run(p, "document.setText", {{"text", "Hello world\nSecond"}})["ok"], true);
    ASSERT_EQ(run(p, "select.range", {{"anchor", pos(1, 0)}, {"focus", pos(1, 0)}})["ok"], true);
    ASSERT_EQ(run(p, "insert.table", {{"rows", 2}, {"cols", 2}})["ok"], true);
    const Json blocks = run(p, "document.inspect")["result"]["blocks"];
    int table = -1;
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i]["type"] == "table") table = static_cast<int>(i);
    ASSERT_GE(table, 0);
    const Json in_table = {{"story", "body"}, {"path", {table, 0, 0, 0}}, {"off", 0}};
    for (const std::string& language : languages) {
        const Json lang = p.call("ui.language", {{"value", language}});
        ASSERT_EQ(lang["ok"], true) << lang.dump();
        for (const char* theme : {"light", "dark"}) {
            ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
            for (const std::string& name : names) {
                // Names the language, theme and dialog in each failure, which the line number
                // alone would not tell, as the same checks run for every combination.
                SCOPED_TRACE(language + " " + theme + " " + name);
                // The selection is set anew before each dialog: tableProperties is opened with the
                // caret in a cell, the others with "Hello" selected.
                if (name == "tableProperties") {
                    ASSERT_EQ(run(p, "caret.set", {{"pos", in_table}})["ok"], true);
                } else {
                    ASSERT_EQ(run(p, "select.range", {{"anchor", pos(0, 0)}, {"focus", pos(0, 5)}})["ok"], true);
                }
                ASSERT_EQ(open(p, name)["dialog"], name);
                EXPECT_EQ(p.call("ui.move", {{"x", 5}, {"y", 5}})["ok"], true);
                frames(p, 3);
                const Json ui = inspect(p);
                const auto pic = shots.take(p, language + "-" + theme + "-" + name);
                ASSERT_TRUE(pic);
                expect_dialog_inside(ui, *pic);
                // Checks the left and top edges of the window separately: a dialog too large for
                // the program could otherwise begin at a negative coordinate.
                EXPECT_GE(ui["dialogRect"][0].get<double>(), 0);
                EXPECT_GE(ui["dialogRect"][1].get<double>(), 0);
                key(p, "Escape");
                // Escape may leave a dialog open. Such a dialog is closed by command, so that the
                // next one does not open on top of it.
                if (!dialog(p).is_null()) {
                    ASSERT_EQ(p.call("ui.closeDialog")["ok"], true);
                }
                EXPECT_EQ(dialog(p), nullptr);
            }
        }
    }
}

// The dialogs that change the document's formatting, in both themes, in English and in German
// (whose labels are longer).
TEST(DialogBodiesProgram, EachFormattingDialogFitsItsControlsInBothThemesAndLanguages) {
    REQUIRE_DISPLAY();
    // Ten dialogs, two languages and two themes make 40 screenshots from one run of the program,
    // so the dialogs also have to open one after another in the same window.
    check_looks("bodies-look",
                {"font", "paragraph", "pageSetup", "tableProperties", "insertTable", "link", "zuvaCount",
                 "encryptPassword", "zoom", "watermark"},
                {"en", "de"});
}

// The other general dialogs in both themes, in German.
TEST(DialogBodiesProgram, TheOtherGeneralDialogsFitTheirControlsInGerman) {
    REQUIRE_DISPLAY();
    check_looks("bodies-look-more",
                {"bookmark", "goto", "phonetic", "enclose", "newStyle", "manageStyles", "newTableStyle", "ruleIf",
                 "customizeKeyboard", "customizeRibbon", "organizer"},
                {"de"});
}

// ---- the Table grid picker, Footnote and Endnote, the Style Organizer ----

// Whether a control the open dialog reported is enabled.
Json enabled(Program& p, const std::string& name) {
    // Returns the Json value and not a bool. A control that was not reported gives null, which
    // equals neither true nor false, so a misspelled name fails the check either way.
    frames(p);
    return inspect(p)["dialogItems"][name]["enabled"];
}

// The top-left corner of the first picker cell in a screenshot: a square whose edges are the
// strong border and whose inside is the page colour, 16 points across.
std::optional<std::pair<int, int>> first_cell(const Picture& pic, uint32_t edge, uint32_t inside) {
    // Samples the middle of each side, at offsets 0 and 15, and two points inside, at 3 and 8. The
    // loop limits keep all of these within the picture. Rows are scanned from the top, so the
    // first hit is the cell in row 1, column 1.
    for (int y = 0; y + 16 < pic.height; ++y)
        for (int x = 0; x + 16 < pic.width; ++x)
            if (pic.at(x + 8, y) == edge && pic.at(x, y + 8) == edge && pic.at(x + 15, y + 8) == edge &&
                pic.at(x + 8, y + 15) == edge && pic.at(x + 8, y + 8) == inside && pic.at(x + 3, y + 3) == inside)
                return std::pair{x, y};
    return std::nullopt;
}

// Returns a copy of the ribbon control with that id, or null when there is none, so callers check
// is_object() before they use its rectangle.
Json control(const Json& ribbon, const std::string& id) {
    for (const Json& c : ribbon["controls"])
        if (c["id"] == id) return c;
    return nullptr;
}

// Finds the picker's cells in a screenshot, works out the others from the first one, and compares
// the lit area and the inserted table with the same size of 3 rows by 5 columns.
TEST(GeneralDialogsProgram, TheTableMenusGridPickerInsertsTheHoveredSize) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("table-picker");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Before"}})["ok"], true);
    ASSERT_EQ(p.call("ui.tab", {{"tab", "Insert"}})["ok"], true);
    frames(p, 3);
    const Json table = control(inspect(p)["ribbon"], "insert.table");
    ASSERT_TRUE(table.is_object()) << inspect(p)["ribbon"].dump();
    const Json& r = table["rect"];
    // The same centre as in click(), worked out here because ribbon controls are reported under
    // "ribbon" and not among the dialog's items.
    click_at(p, r[0].get<double>() + r[2].get<double>() / 2, r[1].get<double>() + r[3].get<double>() / 2);
    auto pic = shots.take(p, "menu");
    ASSERT_TRUE(pic);
    const auto cell = first_cell(*pic, 0xC8C8C8u, 0xFFFFFFu);
    ASSERT_TRUE(cell) << "the picker's cells are drawn";
    // Cell (row, column) from 1, 16 points with 2 between.
    auto at = [&](int row, int col) {
        // One step is 16 + 2 = 18 points, and 8 more reach the middle of a cell. Cell (3, 5)
        // therefore lies 4 × 18 + 8 = 80 to the right of the first cell's corner and 2 × 18 + 8 =
        // 44 below it.
        return std::pair<double, double>{cell->first + (col - 1) * 18 + 8, cell->second + (row - 1) * 18 + 8};
    };
    const auto [hx, hy] = at(3, 5);
    ASSERT_EQ(p.call("ui.move", {{"x", hx}, {"y", hy}})["ok"], true);
    frames(p, 3);
    pic = shots.take(p, "hover-3x5");
    ASSERT_TRUE(pic);
    // Captures pic by reference, so it reads the screenshot taken while hovering and not the
    // earlier one of the menu.
    auto inside = [&](int row, int col) {
        const auto [x, y] = at(row, col);
        return pic->at(static_cast<int>(x), static_cast<int>(y));
    };
    // The first and last cells of the size must be lit, and the direct neighbours below and to the
    // right must not, which fixes the lit area at exactly 3 by 5.
    EXPECT_EQ(inside(1, 1), 0xDDE3F8u) << "lit: the accent's tint";
    EXPECT_EQ(inside(3, 5), 0xDDE3F8u);
    EXPECT_EQ(inside(4, 5), 0xFFFFFFu) << "below the size: plain";
    EXPECT_EQ(inside(3, 6), 0xFFFFFFu);
    click_at(p, hx, hy);
    const Json blocks = run(p, "document.inspect")["result"]["blocks"];
    Json found;
    for (const Json& b : blocks)
        if (b["type"] == "table") found = b;
    ASSERT_TRUE(found.is_object()) << blocks.dump();
    EXPECT_EQ(found["rows"], 3) << found.dump();
    EXPECT_EQ(found["cols"], 5) << found.dump();
}

// Takes the dialog through its three ways out: Apply, which changes options without inserting a
// note, Enter, which inserts one, and Escape, which does neither.
TEST(GeneralDialogsProgram, FootnoteAndEndnoteAppliesTheChosenKindAndInserts) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("note-options");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Noted text"}})["ok"], true);
    // The note is inserted at the caret, so the caret is put behind the text first.
    ASSERT_EQ(run(p, "caret.docEnd")["ok"], true);
    ASSERT_EQ(open(p, "noteOptions")["dialog"], "noteOptions");
    Json d = dialog(p);
    ASSERT_EQ(d["dialog"], "noteOptions") << d.dump();
    EXPECT_EQ(d["form"]["endnote"], false);
    EXPECT_EQ(enabled(p, "notes_epos"), false) << "the endnotes' place waits for Endnotes";
    ASSERT_TRUE(shots.take(p, "footnotes"));

    // Endnotes, first number 7, Apply: only the endnotes' options change.
    click(p, "endnotes");
    EXPECT_EQ(dialog(p)["form"]["endnote"], true);
    EXPECT_EQ(enabled(p, "notes_epos"), true);
    EXPECT_EQ(enabled(p, "notes_fpos"), false);
    click(p, "start", 2);
    key(p, "A", true);
    type(p, "7");
    key(p, "Tab");
    // The form holds a first number for each kind, footnotes at index 0 and endnotes at index 1.
    // Only the second has changed.
    EXPECT_EQ(dialog(p)["form"]["start"], (Json{1, 7}));
    ASSERT_TRUE(shots.take(p, "endnotes"));
    click(p, "apply");
    EXPECT_EQ(dialog(p), nullptr);
    // The command's result lists the options of both kinds, so it also serves to read back what
    // Apply wrote. It names only the footnote format and leaves the first numbers alone.
    Json options = run(p, "references.noteOptions", {{"footnoteFormat", "decimal"}})["result"];
    EXPECT_EQ(options["endnote"]["numStart"], 7) << options.dump();
    EXPECT_EQ(options["footnote"]["numStart"], 1);

    // A custom mark of eleven characters keeps ten; Enter inserts a footnote with it trimmed.
    ASSERT_EQ(open(p, "noteOptions")["dialog"], "noteOptions");
    click(p, "mark");
    // The leading space counts towards the limit: the space, the star and the digits 2 to 9 make
    // ten, so "a" and "b" are dropped. Trimming on insertion then leaves the nine characters
    // "*23456789".
    type(p, " *23456789ab");
    EXPECT_EQ(dialog(p)["form"]["mark"], " *23456789") << "at most ten characters";
    key(p, "Return");
    EXPECT_EQ(dialog(p), nullptr);
    const Json notes = run(p, "references.notes")["result"];
    // Exactly one note also shows that the earlier Apply inserted none. It is a footnote although
    // Endnotes was chosen last time, so that choice does not carry over when the dialog is opened
    // again.
    ASSERT_EQ(notes.size(), 1u) << notes.dump();
    EXPECT_EQ(notes[0]["kind"], "footnote");
    // The quotation marks belong to the search text, so a mark that had kept its leading space
    // would not be found.
    EXPECT_NE(run(p, "document.inspect").dump().find("\"*23456789\""), std::string::npos);

    // Escape writes nothing.
    ASSERT_EQ(open(p, "noteOptions")["dialog"], "noteOptions");
    click(p, "endnotes");
    key(p, "Escape");
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(run(p, "references.notes")["result"].size(), 1u);
}

// Copies a style from the attached template into the document, then renames and deletes the copy.
// The dialog's right side shows the template and its left side the document, and each step is
// checked in the engine's style list too.
TEST(GeneralDialogsProgram, TheOrganizerCopiesRenamesAndDeletesStyles) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("organizer");
    const fs::path dir = fs::temp_directory_path() / ("qw-organizer-file-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A template holding the style Aardvark, which the document then loses.
    ASSERT_EQ(run(p, "styles.create", {{"name", "Aardvark"}})["ok"], true);
    ASSERT_EQ(run(p, "file.saveAs", {{"path", (dir / "Letters.docx").string()}})["ok"], true);
    // Saving under a second name leaves Letters.docx behind with the style in it. The deletion
    // comes after both saves and so affects only the open document, which then takes that file as
    // its template.
    ASSERT_EQ(run(p, "file.saveAs", {{"path", (dir / "Mine.docx").string()}})["ok"], true);
    ASSERT_EQ(run(p, "styles.delete", {{"style", "Aardvark"}})["ok"], true);
    ASSERT_EQ(run(p, "tools.attachTemplate", {{"path", (dir / "Letters.docx").string()}})["ok"], true);

    ASSERT_EQ(open(p, "organizer")["dialog"], "organizer");
    Json d = dialog(p);
    EXPECT_EQ(d["form"]["file"], (dir / "Letters.docx").string()) << d.dump();
    EXPECT_EQ(enabled(p, "copy"), false) << "nothing picked on the right";
    ASSERT_TRUE(shots.take(p, "open"));
    const std::string fancy_row = "organizer_other.Aardvark";
    EXPECT_TRUE(inspect(p)["dialogItems"].contains(fancy_row)) << "the name sorts first, in view";
    click(p, fancy_row);
    EXPECT_EQ(dialog(p)["form"]["right"], "Aardvark");
    click(p, "copy");
    d = dialog(p);
    // The form's message is where a failed step would be told, so an empty one is checked after
    // the copy and again after the rename.
    EXPECT_EQ(d["form"]["message"], "") << d.dump();
    const Json styles = run(p, "styles.list")["result"];
    EXPECT_NE(styles.dump().find("\"Aardvark\""), std::string::npos) << styles.dump();

    // Rename the copy, then delete it.
    std::string mine;
    // The report is stored in a variable first, because items() refers to the object it is called
    // on and a temporary would be gone before the loop runs.
    const Json drawn = inspect(p)["dialogItems"];
    for (const auto& [k, v] : drawn.items())
        if (k.starts_with("organizer_mine.") && k.find("Aardvark") != std::string::npos) mine = k;
    ASSERT_FALSE(mine.empty()) << drawn.dump();
    click(p, mine);
    EXPECT_EQ(enabled(p, "rename"), true);
    click(p, "rename");
    // A rename in progress is shown by this member: it starts with the old name and is null again
    // once the rename is done.
    EXPECT_EQ(dialog(p)["form"]["rename"], "Aardvark");
    click(p, "rename_field");
    key(p, "A", true);
    type(p, "Abacus");
    ASSERT_TRUE(shots.take(p, "renaming"));
    // While a rename is in progress, Return confirms the new name and not the dialog, which stays
    // open for the deletion that follows.
    key(p, "Return");
    d = dialog(p);
    EXPECT_EQ(d["form"]["rename"], nullptr);
    EXPECT_EQ(d["form"]["message"], "") << d.dump();
    EXPECT_NE(run(p, "styles.list")["result"].dump().find("\"Abacus\""), std::string::npos);
    // The deletion below acts on the style chosen on the left, so the choice has to survive the
    // rename. Afterwards it is empty, as the style it named is gone.
    ASSERT_FALSE(d["form"]["left"].get<std::string>().empty()) << "the renamed style stays chosen";
    click(p, "delete");
    d = dialog(p);
    EXPECT_EQ(d["form"]["left"], "");
    EXPECT_EQ(run(p, "styles.list")["result"].dump().find("\"Abacus\""), std::string::npos);
    key(p, "Escape");
    EXPECT_EQ(dialog(p), nullptr);
    fs::remove_all(dir);
}

// Footnote and Endnote and the Style Organizer in both themes, in English and in German.
TEST(GeneralDialogsProgram, TheDialogsFitTheirControlsInBothThemesAndLanguages) {
    REQUIRE_DISPLAY();
    // Two dialogs in two languages and two themes, checked in the same way as the formatting
    // dialogs.
    check_looks("general-look", {"noteOptions", "organizer"}, {"en", "de"});
}

// The Read Mode toolbar in both themes and in German, with settings made by commands: the
// screenshots are for looking at.
TEST(GeneralDialogsProgram, TheReadModeToolbarShowsTheSettingsInForce) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("reading-toolbar");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Something to read."}})["ok"], true);
    ASSERT_EQ(p.call("view.readMode")["ok"], true);
    // The settings are made once, before the loops, so all four screenshots show the toolbar with
    // the same narrow column, text size of 125 and line spacing of 1.5.
    ASSERT_EQ(p.call("view.readColumnWidth", {{"value", "narrow"}})["ok"], true);
    ASSERT_EQ(p.call("view.readTextSize", {{"value", 125}})["ok"], true);
    ASSERT_EQ(p.call("view.readLineSpacing", {{"value", 1.5}})["ok"], true);
    for (const char* language : {"en", "de"})
        for (const char* theme : {"light", "dark"}) {
            ASSERT_EQ(p.call("ui.language", {{"value", language}})["ok"], true);
            ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
            frames(p, 3);
            ASSERT_TRUE(shots.take(p, std::string(language) + "-" + theme));
        }
    // Changing the language and theme four times must not have ended Read Mode.
    EXPECT_EQ(inspect(p)["view"]["readMode"], true);
}

}  // namespace dialog_bodies_program
