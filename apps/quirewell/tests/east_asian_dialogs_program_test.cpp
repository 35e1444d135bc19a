// The real program under a display: the controls of Enclose Characters, Phonetic Guide and the
// Paragraph dialog's Asian Typography page,
// found through the rectangles the dialogs report, their first values, and what a click or
// typing in each of them makes the confirming command do to the document.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"

namespace east_asian_dialogs_program_test {

using namespace quirewell::testing;

// Types over a number field: a double click turns it into a text field, Tab takes the value.
void type_number(Program& p, const std::string& item, const std::string& text) {
    const Json r = dialog_items(p)[item]["rect"];
    ASSERT_TRUE(r.is_array()) << item;
    const float x = r[0].get<float>() + r[2].get<float>() / 2, y = r[1].get<float>() + r[3].get<float>() / 2;
    ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}, {"count", 2}})["ok"], true);
    frames(p, 3);
    press_key(p, "A", true);
    type_text(p, text);
    press_key(p, "Tab");
}

Json pos(int off) { return Json{{"story", "body"}, {"path", {0}}, {"off", off}}; }

Json objects(Program& p) { return run(p, "document.paragraph", {{"path", {0}}})["result"]["paragraph"]["objects"]; }

TEST(EastAsianDialogsProgram, EncloseCharactersSendsTheChosenStyleShapeAndText) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("enclose-controls");
    ASSERT_EQ(run(p, "document.setText", {{"text", "A text"}})["ok"], true);
    ASSERT_EQ(run(p, "select.range", {{"anchor", pos(0)}, {"focus", pos(1)}})["ok"], true);
    ASSERT_EQ(open_dialog_by_name(p, "enclose"), (Json{{"dialog", "enclose"}}));
    EXPECT_EQ(dialog_now(p), (Json{{"dialog", "enclose"}, {"style", "shrink"}, {"text", "A"}, {"shape", "circle"}}));
    Json drawn = dialog_items(p);
    for (const char* control : {"style.none", "style.shrink", "style.enlarge", "text", "shape.circle", "shape.square",
                                "shape.triangle", "shape.diamond", "confirm", "cancel"})
        EXPECT_TRUE(drawn.contains(control)) << control << " in " << drawn.dump();
    EXPECT_EQ(drawn["shape.square"]["enabled"], true);

    // None turns the shapes off; a style that encloses turns them on again.
    click_dialog_item(p, "style.none");
    EXPECT_EQ(dialog_now(p)["style"], "none");
    EXPECT_EQ(dialog_items(p)["shape.square"]["enabled"], false) << "no shape without an enclosure";
    click_dialog_item(p, "style.enlarge");
    EXPECT_EQ(dialog_items(p)["shape.square"]["enabled"], true);
    click_dialog_item(p, "shape.diamond");
    // The field keeps every character typed into it.
    type_into_dialog_item(p, "text", "Bold");
    EXPECT_EQ(dialog_now(p)["text"], "Bold");
    type_into_dialog_item(p, "text", "B");
    EXPECT_EQ(dialog_now(p), (Json{{"dialog", "enclose"}, {"style", "enlarge"}, {"text", "B"}, {"shape", "diamond"}}));
    ASSERT_TRUE(shots.take(p, "diamond"));
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
    const Json placed = objects(p);
    ASSERT_EQ(placed.size(), 1u) << placed.dump();
    EXPECT_EQ(placed[0]["instr"], "eq \\o\\ac(\u25c7,B) \\* enlarge") << "B, in a larger diamond";

    // Reopened on the enclosed character, it shows its style and shape.
    ASSERT_EQ(run(p, "select.range", {{"anchor", pos(0)}, {"focus", pos(0)}})["ok"], true);
    open_dialog_by_name(p, "enclose");
    const Json d = dialog_now(p);
    EXPECT_EQ(d["style"], "enlarge") << d.dump();
    EXPECT_EQ(d["shape"], "diamond");
    press_key(p, "Escape");
    EXPECT_EQ(dialog_now(p), nullptr);

    // Text that does not fit inside a shape: OK closes the dialog, the status line gives the
    // command's reason and the enclosed character stays as it was.
    open_dialog_by_name(p, "enclose");
    type_into_dialog_item(p, "text", "Bold");
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
    const std::string status = inspect_after_frame(p)["status"].get<std::string>();
    EXPECT_NE(status.find("two half-width characters"), std::string::npos) << status;
    EXPECT_EQ(objects(p), placed);
}

TEST(EastAsianDialogsProgram, PhoneticGuideSendsTheTypedGuideAlignmentOffsetAndSize) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("phonetic-controls");
    ASSERT_EQ(run(p, "document.setText", {{"text", "\u6f22\u5b57 A"}})["ok"], true);
    ASSERT_EQ(run(p, "select.range", {{"anchor", pos(0)}, {"focus", pos(6)}})["ok"], true);
    ASSERT_EQ(open_dialog_by_name(p, "phonetic"), (Json{{"dialog", "phonetic"}}));
    Json d = dialog_now(p);
    EXPECT_EQ(d["base"], "\u6f22\u5b57");
    EXPECT_EQ(d["existing"], false);
    Json drawn = dialog_items(p);
    for (const char* control : {"ruby", "align", "offset", "size", "confirm", "cancel"})
        EXPECT_TRUE(drawn.contains(control)) << control << " in " << drawn.dump();
    EXPECT_FALSE(drawn.contains("remove")) << "no guide to remove yet";

    type_into_dialog_item(p, "ruby", "\u304b\u3093\u3058");
    click_dialog_item(p, "align");
    click_dialog_item(p, "align.right");
    type_number(p, "offset", "150");
    type_number(p, "size", "0");
    d = dialog_now(p);
    EXPECT_EQ(d["ruby"], "\u304b\u3093\u3058");
    EXPECT_EQ(d["align"], "right");
    EXPECT_EQ(d["offset"], 100.0) << "the offset keeps to its range";
    EXPECT_EQ(d["size"], 1.0) << "the size keeps to its range";
    type_number(p, "size", "7.5");
    ASSERT_TRUE(shots.take(p, "typed"));
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
    ASSERT_EQ(run(p, "caret.set", {{"pos", pos(0)}})["ok"], true);
    const Json guide = run(p, "format.phonetic")["result"];
    EXPECT_EQ(guide["existing"], true) << guide.dump();
    EXPECT_EQ(guide["ruby"], "\u304b\u3093\u3058");
    EXPECT_EQ(guide["align"], "right");
    EXPECT_EQ(guide["size"], 7.5);
    EXPECT_EQ(guide["offset"], 100.0);

    // On the guide, Remove is offered and takes the guide away.
    open_dialog_by_name(p, "phonetic");
    ASSERT_TRUE(dialog_items(p).contains("remove"));
    click_dialog_item(p, "remove");
    EXPECT_EQ(dialog_now(p), nullptr);
    EXPECT_EQ(run(p, "format.phonetic")["result"]["existing"], false);
}

TEST(EastAsianDialogsProgram, AsianTypographyOpensOnItsPageAndSendsTheBoxesThatChanged) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("asian-typography-controls");
    ASSERT_EQ(run(p, "document.setText", {{"text", "\u6f22\u5b57\u306e\u6587"}})["ok"], true);
    auto resolved = [&] { return run(p, "document.paragraph", {{"path", {0}}})["result"]["resolved"]; };
    const Json before = resolved();
    ASSERT_EQ(open_dialog_by_name(p, "asianTypography"), (Json{{"dialog", "paragraph"}}));
    Json d = dialog_now(p);
    EXPECT_EQ(d["tab"], 2) << "the Asian Typography page first";
    EXPECT_EQ(d["asian"], Json::array({before["kinsoku"], before["zuvaWrap"], before["overflowPunct"],
                                       before["topLinePunct"], before["autoSpaceDe"], before["autoSpaceDn"]}));
    const Json drawn = dialog_items(p);
    for (const char* control : {"page0", "page1", "page2", "kinsoku", "zuvaWrap", "overflowPunct", "topLinePunct",
                                "autoSpaceDE", "autoSpaceDN", "tabs", "confirm", "cancel"})
        EXPECT_TRUE(drawn.contains(control)) << control << " in " << drawn.dump();
    EXPECT_FALSE(drawn.contains("align")) << "the Indents and Spacing page is not drawn";

    // "Allow Latin text to wrap in the middle of a word" is the inverse of word wrap.
    ASSERT_EQ(before["zuvaWrap"], true);
    click_dialog_item(p, "zuvaWrap");
    click_dialog_item(p, "autoSpaceDE");
    d = dialog_now(p);
    EXPECT_EQ(d["asian"][1], false);
    EXPECT_EQ(d["asian"][4], !before["autoSpaceDe"].get<bool>());
    ASSERT_TRUE(shots.take(p, "asian-page"));
    // The other pages keep what was clicked here.
    click_dialog_item(p, "page0");
    EXPECT_TRUE(dialog_items(p).contains("align"));
    click_dialog_item(p, "page2");
    EXPECT_EQ(dialog_now(p)["asian"][1], false);
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
    const Json after = resolved();
    EXPECT_EQ(after["zuvaWrap"], false);
    EXPECT_EQ(after["autoSpaceDe"], !before["autoSpaceDe"].get<bool>());
    EXPECT_EQ(after["kinsoku"], before["kinsoku"]);
    EXPECT_EQ(after["spaceAfter"], before["spaceAfter"]) << "what was not touched stays";
}

}  // namespace east_asian_dialogs_program_test
