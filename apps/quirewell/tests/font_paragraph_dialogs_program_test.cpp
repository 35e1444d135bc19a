// The real program under a display: the Font, Paragraph, Phonetic Guide and Enclose Characters
// dialogs opened by name and from the keyboard, edited with scripted keys and clicks, confirmed
// or cancelled, and the document checked through the engine's commands.
#include <algorithm>
#include <iostream>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "window_shots.hpp"

namespace font_paragraph_program {

using namespace quirewell::testing;

Json inspect(Program& p) { return p.call("ui.inspect")["result"]; }
Json dialog(Program& p) { return inspect(p)["dialog"]; }
Json state(Program& p) { return run(p, "format.state")["result"]; }

void key(Program& p, const std::string& name, bool ctrl = false) {
    Json args{{"key", name}};
    if (ctrl) args["ctrl"] = true;
    ASSERT_EQ(p.call("ui.key", args)["ok"], true);
    frames(p);
}

void type(Program& p, const std::string& text) {
    ASSERT_EQ(p.call("ui.text", {{"text", text}})["ok"], true);
    frames(p);
}

void click(Program& p, int x, int y) {
    ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}})["ok"], true);
    frames(p);
}

Json open(Program& p, const std::string& name) {
    const Json r = p.call("ui.dialog", {{"name", name}});
    frames(p, 3);
    return r["result"];
}

Json pos(int block, int off) { return Json{{"story", "body"}, {"path", {block}}, {"off", off}}; }

void select(Program& p, int block, int from, int to) {
    ASSERT_EQ(run(p, "select.range", {{"anchor", pos(block, from)}, {"focus", pos(block, to)}})["ok"], true);
}

Json resolved(Program& p, int block) { return run(p, "document.paragraph", {{"path", {block}}})["result"]["resolved"]; }

// The dialog's OK button, the accent-coloured box lowest in the middle of the window; its
// centre. The dialog's controls are found from there.
struct Point {
    int x = 0, y = 0;
};
std::optional<Point> ok_button(const Picture& pic, uint32_t kAccent = 0x3B5BDB) {
    int bottom = -1, left = 0, right = 0;
    for (int y = 200; y < pic.height - 60; ++y)
        for (int x = 400; x < pic.width - 400; ++x)
            if (pic.at(x, y) == kAccent) bottom = y;
    if (bottom < 0) return std::nullopt;
    for (int x = 400; x < pic.width - 400; ++x)
        if (pic.at(x, bottom) == kAccent) {
            left = x;
            break;
        }
    right = left;
    while (right + 1 < pic.width && pic.at(right + 1, bottom) == kAccent) ++right;
    int top = bottom;
    const int cx = (left + right) / 2;
    while (top > 0 && pic.at(cx, top - 1) == kAccent) --top;
    return Point{cx, (top + bottom) / 2};
}

// Where the OK button is now, from a screenshot taken with the pointer away from it.
Point ok_now(Program& p, Shots& shots, const std::string& name) {
    EXPECT_EQ(p.call("ui.move", {{"x", 5}, {"y", 400}})["ok"], true);
    frames(p);
    auto pic = shots.take(p, name);
    EXPECT_TRUE(pic);
    auto ok = pic ? ok_button(*pic) : std::nullopt;
    EXPECT_TRUE(ok) << name;
    return ok.value_or(Point{});
}

TEST(FontParagraphDialogsProgram, FontDialogAppliesWhatChangedAsOneStep) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("fontpara-font");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Hello world"}})["ok"], true);
    select(p, 0, 0, 5);
    const Json before = state(p);

    // Ctrl+D opens the dialog on the selection's formatting.
    key(p, "D", true);
    Json d = dialog(p);
    ASSERT_EQ(d["dialog"], "font") << d.dump();
    EXPECT_EQ(d["size"], "12");
    EXPECT_EQ(d["bold"], false);
    EXPECT_EQ(d["color"], "auto");
    EXPECT_EQ(d["font"], before["font"]);
    // Escape closes it and nothing changes.
    key(p, "Escape");
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(state(p), before);

    // The size typed (Tab goes to the font box, then to the size) and Bold clicked, then Enter:
    // both reach the document in one step.
    key(p, "D", true);
    const Point ok = ok_now(p, shots, "opened");
    key(p, "Tab");  // the font box, the first field in tab order
    key(p, "Tab");
    type(p, "14");
    click_dialog_item(p, "bold");
    d = dialog(p);
    EXPECT_EQ(d["size"], "14") << d.dump();
    EXPECT_EQ(d["bold"], true) << d.dump();
    ASSERT_TRUE(shots.take(p, "edited"));
    key(p, "Enter");
    EXPECT_EQ(dialog(p), nullptr);
    Json after = state(p);
    EXPECT_EQ(after["size"], 14.0);
    EXPECT_EQ(after["bold"], true);
    EXPECT_EQ(after["italic"], false);
    ASSERT_EQ(run(p, "edit.undo")["ok"], true);
    EXPECT_EQ(state(p), before) << "one undo step takes both back";
    ASSERT_EQ(run(p, "edit.redo")["ok"], true);

    // Reopened, it shows the new state; OK without a change sends nothing (nothing to undo).
    key(p, "D", true);
    d = dialog(p);
    EXPECT_EQ(d["size"], "14");
    EXPECT_EQ(d["bold"], true);
    click(p, ok.x, ok.y);
    EXPECT_EQ(dialog(p), nullptr);
    ASSERT_EQ(run(p, "edit.undo")["ok"], true);
    EXPECT_EQ(state(p), before) << "the last step was still the dialog's first OK";

    // An explicit colour turned back to Automatic through the colour field's menu.
    ASSERT_EQ(run(p, "format.set", {{"props", {{"color", {{"Rgb", {192, 0, 0}}}}}}})["ok"], true);
    key(p, "D", true);
    EXPECT_EQ(dialog(p)["color"], "C00000");
    click_dialog_item(p, "color");
    ASSERT_TRUE(shots.take(p, "colour-menu"));
    {
        // The first entry is a button as wide as its caption, not a row across the menu.
        const Json items = dialog_items(p);
        ASSERT_TRUE(items.contains("noColor") && items.contains("moreColors")) << items.dump();
        EXPECT_LT(items["noColor"]["rect"][2].get<double>(), items["moreColors"]["rect"][2].get<double>());
    }
    click_dialog_item(p, "noColor");  // its first entry, "Automatic"
    EXPECT_EQ(dialog(p)["color"], "auto") << dialog(p).dump();
    key(p, "Enter");
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(state(p)["color"], "auto");
    ASSERT_EQ(run(p, "edit.undo")["ok"], true);
    ASSERT_EQ(run(p, "edit.undo")["ok"], true);

    // Cancel closes it without a command.
    key(p, "D", true);
    key(p, "Tab");
    key(p, "Tab");
    type(p, "30");
    EXPECT_EQ(dialog(p)["size"], "30");
    const Point again = ok_now(p, shots, "typed");
    click(p, again.x + 50, again.y);
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(state(p), before);

    // A size beyond what the text can show is not refused by the dialog: Enter closes it and the
    // size goes as typed, the text then showing at its largest size.
    key(p, "D", true);
    key(p, "Tab");
    key(p, "Tab");
    type(p, "2000");
    EXPECT_EQ(dialog(p)["size"], "2000");
    key(p, "Enter");
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(state(p)["size"], 1638.0) << state(p).dump();
    ASSERT_EQ(run(p, "edit.undo")["ok"], true);
    EXPECT_EQ(state(p), before);

    // The spacing field (third in tab order) keeps to -20 to 20 points and refuses what is no
    // number.
    key(p, "D", true);
    for (int i = 0; i < 3; ++i) key(p, "Tab");
    type(p, "50");
    EXPECT_EQ(dialog(p)["spacing"], 20.0) << dialog(p).dump();
    key(p, "Tab");
    key(p, "Tab");
    key(p, "Tab");
    type(p, "nan");
    EXPECT_EQ(dialog(p)["spacing"], 20.0) << dialog(p).dump();
    key(p, "Escape");
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(state(p), before);
}

// The preview, under its heading, is one line of the sample drawn at the typed size, kept to 6
// to 72 points: the dialog grows with it, and no wider than 400 points.
TEST(FontParagraphDialogsProgram, FontPreviewIsALabelAtTheTypedSize) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("fontpara-preview");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Hello world"}})["ok"], true);
    select(p, 0, 0, 5);
    ASSERT_EQ(open(p, "font"), (Json{{"dialog", "font"}}));
    auto preview = [&](const std::string& size) {
        type_into_dialog_item(p, "size", size);
        EXPECT_EQ(dialog(p)["size"], size);
        return dialog_items(p)["preview"]["rect"];
    };
    const Json at12 = preview("12"), at72 = preview("72"), at200 = preview("200"), at2 = preview("2");
    ASSERT_TRUE(at12.is_array()) << dialog_items(p).dump();
    const auto shot = shots.take(p, "size-2");
    ASSERT_TRUE(shot);
    // "Preview" is a caption in the weak (dimmed) text colour: its letters show, none of them as
    // dark as the text colour of the labels.
    const Json heading = dialog_items(p)["previewHeading"]["rect"];
    ASSERT_TRUE(heading.is_array()) << dialog_items(p).dump();
    bool drawn = false, dark = false;
    for (int y = heading[1].get<int>(); y < heading[1].get<int>() + heading[3].get<int>(); ++y)
        for (int x = heading[0].get<int>(); x < heading[0].get<int>() + heading[2].get<int>(); ++x) {
            drawn = drawn || shot->ink(x, y, 600);
            dark = dark || shot->ink(x, y, 200);
        }
    EXPECT_TRUE(drawn) << "the caption's letters are drawn";
    EXPECT_FALSE(dark) << "the caption is dimmed";
    EXPECT_LT(at12[3].get<double>(), 24) << "one line of 12 points";
    EXPECT_GT(at72[3].get<double>(), 4 * at12[3].get<double>());
    EXPECT_EQ(at200, at72) << "200 points shows as 72";
    EXPECT_LT(at2[3].get<double>(), at12[3].get<double>()) << "2 points shows as 6";
    EXPECT_LE(at72[2].get<double>(), 400);
    EXPECT_GT(dialog_items(p)["confirm"]["rect"][1].get<double>(), at2[1].get<double>() + at2[3].get<double>());
    key(p, "Escape");
    EXPECT_EQ(dialog(p), nullptr);
}

// The font box the Font dialog opens in takes what is typed in place of the name shown; a click
// into the ribbon's size box puts the caret where it was clicked, so what is typed after the
// value shown runs on after it.
TEST(FontParagraphDialogsProgram, ADialogsFontBoxTakesWhatIsTypedAndAClickedBoxTypesAtTheCaret) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Hello world"}})["ok"], true);
    select(p, 0, 0, 5);
    const Json before = state(p);
    ASSERT_EQ(before["size"], 12.0);

    // A compiled-in family, typed over the name shown: Enter takes its match.
    key(p, "D", true);
    ASSERT_EQ(dialog(p)["dialog"], "font");
    key(p, "Tab");
    type(p, "JetBrains");
    key(p, "Enter");
    if (!dialog(p).is_null()) key(p, "Enter");  // the dialog's own OK, when the box's Enter stayed in it
    ASSERT_EQ(dialog(p), nullptr);
    EXPECT_EQ(state(p)["font"], "JetBrains Mono");

    // The ribbon's size box, clicked past its text: 6 runs on after the 12 shown.
    ASSERT_EQ(p.call("ui.resize", {{"width", 1600}, {"height", 900}})["ok"], true);
    frames(p, 3);
    Json size;
    const Json ui = inspect(p);
    for (const Json& c : ui["ribbon"]["controls"])
        if (c["id"] == "size") size = c["rect"];
    ASSERT_TRUE(size.is_array()) << "the Home tab shows the size box";
    const float x = size[0].get<float>() + 32, y = size[1].get<float>() + size[3].get<float>() / 2;
    click(p, static_cast<int>(x), static_cast<int>(y));
    type(p, "6");
    key(p, "Enter");
    EXPECT_EQ(state(p)["size"], 126.0);
    EXPECT_EQ(run(p, "document.text")["result"]["text"], "Hello world") << "nothing typed reached the text";
}

TEST(FontParagraphDialogsProgram, ParagraphDialogKeepsMixedValuesAndAppliesWhatWasTyped) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("fontpara-paragraph");
    ASSERT_EQ(run(p, "document.setText", {{"text", "one\ntwo\nthree"}})["ok"], true);
    select(p, 1, 0, 0);
    ASSERT_EQ(run(p, "para.set", {{"props", {{"align", "center"}}}})["ok"], true);
    select(p, 2, 0, 0);
    ASSERT_EQ(run(p, "para.set", {{"props", {{"align", "right"}}}})["ok"], true);
    ASSERT_EQ(run(p, "select.all")["ok"], true);

    // Over three paragraphs that differ only in alignment, only the alignment is mixed.
    EXPECT_EQ(open(p, "paragraph")["dialog"], "paragraph");
    Json d = dialog(p);
    ASSERT_EQ(d["dialog"], "paragraph") << d.dump();
    EXPECT_EQ(d["mixed"], Json::array({"align"}));
    EXPECT_EQ(d["tab"], 0);
    ASSERT_TRUE(shots.take(p, "mixed"));
    // The fourth field in tab order is Before; 6 typed there and Enter reach every paragraph,
    // and each keeps its own alignment.
    for (int i = 0; i < 4; ++i) key(p, "Tab");
    type(p, "6");
    d = dialog(p);
    EXPECT_EQ(d["before"], 6.0) << d.dump();
    EXPECT_EQ(d["mixed"], Json::array({"align"}));
    key(p, "Enter");
    EXPECT_EQ(dialog(p), nullptr);
    const char* aligns[] = {"left", "center", "right"};
    for (int i = 0; i < 3; ++i) {
        const Json r = resolved(p, i);
        EXPECT_EQ(r["spaceBefore"], 6.0) << i << " " << r.dump();
        EXPECT_EQ(r["align"], aligns[i]) << i;
    }
    ASSERT_EQ(run(p, "edit.undo")["ok"], true);
    for (int i = 0; i < 3; ++i) EXPECT_NE(resolved(p, i)["spaceBefore"], 6.0) << "one undo step for all three";

    // A right-to-left paragraph whose stored alignment is left shows "right", and its start
    // indent as the right one. Clicking Left-to-right and OK keeps its look on the page.
    select(p, 0, 0, 0);
    ASSERT_EQ(run(p, "para.set", {{"props", {{"bidi", true}, {"indentLeft", 36}}}})["ok"], true);
    open(p, "paragraph");
    d = dialog(p);
    EXPECT_EQ(d["rtl"], true);
    EXPECT_EQ(d["align"], "right");
    EXPECT_EQ(d["right"], 0.5) << "36 points in inches";
    EXPECT_EQ(d["left"], 0.0);
    Point ok = ok_now(p, shots, "rtl");
    const Json ltr = inspect(p)["dialogItems"]["bidi.ltr"]["rect"];  // "Left-to-right"
    ASSERT_TRUE(ltr.is_array()) << inspect(p)["dialogItems"].dump();
    click(p, static_cast<int>(ltr[0].get<double>() + ltr[2].get<double>() / 2),
          static_cast<int>(ltr[1].get<double>() + ltr[3].get<double>() / 2));
    EXPECT_EQ(dialog(p)["rtl"], false) << dialog(p).dump();
    click(p, ok.x, ok.y);
    EXPECT_EQ(dialog(p), nullptr);
    const Json r = resolved(p, 0);
    EXPECT_EQ(r["bidi"], false) << r.dump();
    EXPECT_EQ(r["align"], "right");
    EXPECT_EQ(r["indentRight"], 36.0);
    EXPECT_EQ(r["indentLeft"], 0.0);

    // "asianTypography" opens the same dialog on its third page; the page buttons switch pages;
    // Escape closes without a command.
    const Json before = resolved(p, 0);
    EXPECT_EQ(open(p, "asianTypography")["dialog"], "paragraph");
    EXPECT_EQ(dialog(p)["tab"], 2);
    ok = ok_now(p, shots, "asian");
    const Json first_page = inspect(p)["dialogItems"]["page0"]["rect"];  // "Indents and Spacing"
    ASSERT_TRUE(first_page.is_array()) << inspect(p)["dialogItems"].dump();
    click(p, static_cast<int>(first_page[0].get<double>() + first_page[2].get<double>() / 2),
          static_cast<int>(first_page[1].get<double>() + first_page[3].get<double>() / 2));
    EXPECT_EQ(dialog(p)["tab"], 0);
    key(p, "Escape");
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(resolved(p, 0), before);

    // "Tabs…" with nothing changed runs no command and puts the Tabs dialog in its place.
    open(p, "paragraph");
    ok_now(p, shots, "tabs");
    const Json tabs = inspect(p)["dialogItems"]["tabs"]["rect"];  // "Tabs…"
    ASSERT_TRUE(tabs.is_array()) << inspect(p)["dialogItems"].dump();
    click(p, static_cast<int>(tabs[0].get<double>() + tabs[2].get<double>() / 2),
          static_cast<int>(tabs[1].get<double>() + tabs[3].get<double>() / 2));
    EXPECT_EQ(dialog(p)["dialog"], "tabs");
    EXPECT_EQ(resolved(p, 0), before);
}

TEST(FontParagraphDialogsProgram, PhoneticGuideAndEncloseCharactersApplyThroughTheirCommands) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("fontpara-east-asian");
    ASSERT_EQ(run(p, "document.setText", {{"text", "\u6f22\u5b57 A"}})["ok"], true);
    select(p, 0, 0, 6);

    // The guide typed into the first field, which Tab reaches, goes over the selected base text
    // on Enter.
    EXPECT_EQ(open(p, "phonetic")["dialog"], "phonetic");
    Json d = dialog(p);
    EXPECT_EQ(d["base"], "\u6f22\u5b57") << d.dump();
    EXPECT_EQ(d["existing"], false);
    EXPECT_EQ(d["align"], "center");
    key(p, "Tab");
    type(p, "\u304b\u3093\u3058");
    EXPECT_EQ(dialog(p)["ruby"], "\u304b\u3093\u3058");
    ASSERT_TRUE(shots.take(p, "phonetic"));
    key(p, "Enter");
    EXPECT_EQ(dialog(p), nullptr);
    ASSERT_EQ(run(p, "caret.set", {{"pos", pos(0, 0)}})["ok"], true);
    const Json guide = run(p, "format.phonetic")["result"];
    EXPECT_EQ(guide["existing"], true) << guide.dump();
    EXPECT_EQ(guide["ruby"], "\u304b\u3093\u3058");
    // Reopened on the guide, the dialog offers Remove, which takes the guide away.
    key(p, "Escape");
    open(p, "phonetic");
    d = dialog(p);
    EXPECT_EQ(d["existing"], true) << d.dump();
    EXPECT_EQ(d["ruby"], "\u304b\u3093\u3058");
    ok_now(p, shots, "phonetic-existing");
    click_dialog_item(p, "remove");
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(run(p, "format.phonetic")["result"]["existing"], false);
    key(p, "Escape");

    // Enclose Characters opens on the character at the selection; a shape clicked and OK
    // encloses it, and reopening shows the enclosure.
    ASSERT_EQ(run(p, "document.setText", {{"text", "A text"}})["ok"], true);
    select(p, 0, 0, 1);
    EXPECT_EQ(open(p, "enclose")["dialog"], "enclose");
    d = dialog(p);
    EXPECT_EQ(d["text"], "A") << d.dump();
    EXPECT_EQ(d["style"], "shrink");
    EXPECT_EQ(d["shape"], "circle");
    ok_now(p, shots, "enclose");
    click_dialog_item(p, "shape.triangle");
    EXPECT_EQ(dialog(p)["shape"], "triangle") << dialog(p).dump();
    ASSERT_TRUE(shots.take(p, "enclose-triangle"));
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog(p), nullptr);
    auto objects = [&] { return run(p, "document.paragraph", {{"path", {0}}})["result"]["paragraph"]["objects"]; };
    Json placed = objects();
    ASSERT_EQ(placed.size(), 1u) << placed.dump();
    EXPECT_EQ(placed[0]["instr"], "eq \\o\\ac(\u25b3,A)") << "the character in a triangle";
    select(p, 0, 0, 0);
    open(p, "enclose");
    d = dialog(p);
    EXPECT_EQ(d["shape"], "triangle") << d.dump();
    EXPECT_EQ(d["text"], "A");
    // Style None, then Enter: the enclosure is removed and the plain character is back.
    ok_now(p, shots, "enclose-again");
    click_dialog_item(p, "style.none");
    ASSERT_TRUE(shots.take(p, "enclose-none"));
    EXPECT_EQ(dialog(p)["style"], "none");
    key(p, "Enter");
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_TRUE(objects().empty()) << objects().dump();
    EXPECT_EQ(run(p, "document.text")["result"]["text"], "A text");
}

// Each dialog in the light and the dark theme: it opens with its OK button, keeps to the middle
// of the window, and its body is drawn (ink in the window's own colour above the buttons).
TEST(FontParagraphDialogsProgram, EachDialogIsDrawnInBothThemes) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("fontpara-look");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Hello \u6f22\u5b57\nSecond paragraph"}})["ok"], true);
    select(p, 0, 6, 12);
    for (const char* theme : {"light", "dark"}) {
        ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
        for (const std::string name : {"font", "paragraph", "asianTypography", "phonetic", "enclose"}) {
            EXPECT_EQ(open(p, name)["dialog"], name == "asianTypography" ? "paragraph" : name);
            EXPECT_EQ(p.call("ui.move", {{"x", 5}, {"y", 400}})["ok"], true);
            frames(p);
            auto pic = shots.take(p, std::string(theme) + "-" + name);
            ASSERT_TRUE(pic);
            const auto ok = ok_button(*pic, theme == std::string("dark") ? 0x7A93F0 : 0x3B5BDB);
            ASSERT_TRUE(ok) << theme << " " << name;
            EXPECT_NEAR(ok->x, pic->width / 2 + 100, 100) << theme << " " << name;
            // Text of the body: pixels far from the background just above the buttons' row.
            const uint32_t back = pic->at(ok->x - 60, ok->y - 30);
            auto far = [&](uint32_t c) {
                auto ch = [](uint32_t v, int s) { return static_cast<int>((v >> s) & 0xFF); };
                return std::abs(ch(c, 16) - ch(back, 16)) + std::abs(ch(c, 8) - ch(back, 8)) +
                           std::abs(ch(c, 0) - ch(back, 0)) >
                       300;
            };
            int ink = 0;
            for (int y = ok->y - 200; y < ok->y - 40; ++y)
                for (int x = ok->x - 300; x < ok->x; ++x) ink += far(pic->at(x, y));
            EXPECT_GT(ink, 300) << theme << " " << name;
            key(p, "Escape");
            EXPECT_EQ(dialog(p), nullptr) << theme << " " << name;
        }
    }
}

}  // namespace font_paragraph_program
