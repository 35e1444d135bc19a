// The real program under a display: the Format Painter button picks up the formatting at the
// caret, a drag over other text paints it there once (character and paragraph formatting, drawn
// larger), a click or a double click on a word paints nothing, a double click on the button is two
// clicks (on, then off again), a sticky painter stays on until Escape, and Escape drops what was
// picked up before it is used; the styles gallery's "Update to
// Match Selection" gives a style the formatting at the caret, and every paragraph of the style
// and the gallery tile are drawn with it.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "screenshot.hpp"

namespace painter_and_style_match_program_test {

using namespace quirewell::testing;

Json call_ok(Program& p, const std::string& method, const Json& args = Json::object()) {
    const Json r = p.call(method, args);
    EXPECT_EQ(r["ok"], true) << method << " " << r.dump();
    return r["result"];
}

Json pos(int block, int off) { return Json{{"story", "body"}, {"path", {block}}, {"off", off}}; }

// The Format Painter button as the ribbon drew it last.
Json painter_button(Program& p) {
    const Json ui = inspect_after_frame(p);
    for (const Json& c : ui["ribbon"]["controls"])
        if (c["id"] == "edit.formatPainter") return c;
    return nullptr;
}

void click_painter(Program& p) {
    const Json b = painter_button(p);
    ASSERT_TRUE(b.is_object()) << "the Format Painter button is drawn ";
    const Json& r = b["rect"];
    call_ok(p, "ui.click",
            {{"x", r[0].get<float>() + r[2].get<float>() / 2}, {"y", r[1].get<float>() + r[3].get<float>() / 2}});
}

// The caret's screen rectangle at a position.
Json caret_at(Program& p, int block, int off) {
    call_ok(p, "caret.set", {{"pos", pos(block, off)}});
    return inspect_after_frame(p)["caret"];
}

// Drags across one line from one position to another.
void drag(Program& p, int block, int from, int to) {
    const Json a = caret_at(p, block, from), b = caret_at(p, block, to);
    const float y = a["y"].get<float>() + a["h"].get<float>() / 2;
    call_ok(p, "ui.drag", {{"x", a["x"].get<float>() + 1}, {"y", y}, {"toX", b["x"].get<float>()}, {"toY", y}});
}

// The direct formatting at a position as {property: value}, characters and paragraph apart.
std::pair<Json, Json> direct_at(Program& p, int block, int off) {
    call_ok(p, "caret.set", {{"pos", pos(block, off)}});
    const Json r = call_ok(p, "styles.inspect");
    Json chars = Json::object(), para = Json::object();
    for (const Json& d : r["character"]["direct"]) chars[d["prop"].get<std::string>()] = d["value"];
    for (const Json& d : r["paragraph"]["direct"]) para[d["prop"].get<std::string>()] = d["value"];
    return {chars, para};
}

// Pixels of a picture of the window inside a screen rectangle that pass a test of their colour.
template <class Test>
int pixels(Program& p, const std::filesystem::path& shot, const Json& rect, Test&& test) {
    call_ok(p, "ui.screenshot", {{"path", shot.string()}});
    const auto pic = read_png(shot);
    EXPECT_TRUE(pic);
    if (!pic) return 0;
    int n = 0;
    const float x = rect[0].get<float>(), y = rect[1].get<float>();
    for (int py = static_cast<int>(y); py < static_cast<int>(y + rect[3].get<float>()); ++py)
        for (int px = static_cast<int>(x); px < static_cast<int>(x + rect[2].get<float>()); ++px)
            if (px < pic->width && py < pic->height && test(pic->at(px, py))) ++n;
    return n;
}

bool reddish(uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r > 140 && g < 90 && b < 90;
}

// Dark pixels of a picture of the window inside a screen rectangle (the picture has one pixel
// a screen point).
int ink(Program& p, const std::filesystem::path& shot, float x, float y, float w, float h) {
    call_ok(p, "ui.screenshot", {{"path", shot.string()}});
    const auto pic = read_png(shot);
    EXPECT_TRUE(pic);
    if (!pic) return 0;
    int n = 0;
    for (int py = static_cast<int>(y); py < static_cast<int>(y + h); ++py)
        for (int px = static_cast<int>(x); px < static_cast<int>(x + w); ++px)
            if (pic->ink(px, py)) ++n;
    return n;
}

TEST(FormatPainterProgram, TheButtonPaintsADraggedWordOnceAndEscapeCancelsIt) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    const std::filesystem::path shot = p.profile() / "painter.png";
    call_ok(p, "document.setText", {{"text", "Hello world\nSecond line here"}});
    call_ok(p, "select.range", {{"anchor", pos(0, 0)}, {"focus", pos(0, 5)}});
    call_ok(p, "format.bold");
    call_ok(p, "format.size", {{"size", 20}});
    call_ok(p, "para.alignCenter");

    // Picked up at the caret in "Hello": the button shows checked.
    call_ok(p, "caret.set", {{"pos", pos(0, 2)}});
    click_painter(p);
    ASSERT_TRUE(until([&] { return painter_button(p)["checked"] == true; })) << painter_button(p).dump();

    // The word "Second" as drawn before painting.
    const Json a = caret_at(p, 1, 0), b = caret_at(p, 1, 6);
    const float h = a["h"].get<float>();
    const int before =
        ink(p, shot, a["x"].get<float>(), a["y"].get<float>() - h, b["x"].get<float>() - a["x"].get<float>(), 3 * h);

    drag(p, 1, 0, 6);
    ASSERT_TRUE(until([&] { return painter_button(p)["checked"] == false; })) << "one use turns the painter off";
    auto [chars, para] = direct_at(p, 1, 3);
    EXPECT_EQ(chars["bold"], true) << chars.dump();
    EXPECT_EQ(chars["size"], 20.0) << chars.dump();
    EXPECT_EQ(para["align"], "center") << "a drag from the paragraph's start paints the paragraph too";
    EXPECT_FALSE(direct_at(p, 1, 10).first.contains("bold")) << "only the dragged word";

    // Centred, bold and larger, the word now carries clearly more ink where it is drawn.
    const Json a2 = caret_at(p, 1, 0), b2 = caret_at(p, 1, 6);
    const float h2 = a2["h"].get<float>();
    EXPECT_GT(h2, h * 1.4f) << "the caret grows with the painted size";
    const int after = ink(p, shot, a2["x"].get<float>(), a2["y"].get<float>() - h2,
                          b2["x"].get<float>() - a2["x"].get<float>(), 3 * h2);
    EXPECT_GT(after, before * 3 / 2) << before << " dark pixels before, " << after << " after";

    // Used once, the painter paints nothing more.
    drag(p, 1, 12, 16);
    inspect_after_frame(p);
    EXPECT_FALSE(direct_at(p, 1, 14).first.contains("bold"));

    // Escape drops the picked-up formatting: the next drag only selects.
    call_ok(p, "caret.set", {{"pos", pos(0, 2)}});
    click_painter(p);
    ASSERT_TRUE(until([&] { return painter_button(p)["checked"] == true; }));
    call_ok(p, "ui.key", {{"key", "Escape"}});
    ASSERT_TRUE(until([&] { return painter_button(p)["checked"] == false; })) << "Escape cancels the painter";
    drag(p, 1, 12, 16);
    inspect_after_frame(p);
    EXPECT_FALSE(direct_at(p, 1, 14).first.contains("bold"));
    EXPECT_EQ(p.call("edit.pasteFormat")["error"], "no formatting copied");
}

// Clicks `count` times inside the word that starts at a position.
void click_word(Program& p, int block, int off, int count) {
    const Json a = caret_at(p, block, off), b = caret_at(p, block, off + 2);
    const float x = (a["x"].get<float>() + b["x"].get<float>()) / 2, y = a["y"].get<float>() + a["h"].get<float>() / 2;
    call_ok(p, "ui.click", {{"x", x}, {"y", y}, {"count", count}});
    inspect_after_frame(p);
}

void double_click_painter(Program& p) {
    const Json b = painter_button(p);
    ASSERT_TRUE(b.is_object()) << "the Format Painter button is drawn ";
    const Json& r = b["rect"];
    call_ok(p, "ui.click",
            {{"x", r[0].get<float>() + r[2].get<float>() / 2},
             {"y", r[1].get<float>() + r[3].get<float>() / 2},
             {"count", 2}});
}

bool bold_at(Program& p, int block, int off) { return direct_at(p, block, off).first.value("bold", false); }

TEST(FormatPainterProgram, AClickPaintsNothingAndADoubleClickOnTheButtonIsTwoClicks) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    // Second(0-6) line(7-11) here(12-16) and(17-20) more(21-25) words(26-31)
    call_ok(p, "document.setText", {{"text", "Hello world\nSecond line here and more words"}});
    call_ok(p, "select.range", {{"anchor", pos(0, 0)}, {"focus", pos(0, 5)}});
    call_ok(p, "format.bold");

    // The painter paints what a press and drag select: a plain click selects nothing and a double
    // click's word is selected by its second press, whose release adds nothing. Neither paints,
    // and the one-shot painter stays on for a drag.
    struct Case {
        int count, word;
    };
    for (const Case c : {Case{1, 7}, Case{2, 12}}) {
        SCOPED_TRACE(c.count);
        call_ok(p, "caret.set", {{"pos", pos(0, 2)}});
        click_painter(p);
        ASSERT_TRUE(until([&] { return painter_button(p)["checked"] == true; }));
        const Json depth = call_ok(p, "edit.undoHistory")["depth"];
        click_word(p, 1, c.word, c.count);
        inspect_after_frame(p);
        EXPECT_EQ(painter_button(p)["checked"], true) << "not used yet";
        EXPECT_FALSE(bold_at(p, 1, c.word + 1)) << "the clicked word is not painted";
        EXPECT_EQ(call_ok(p, "edit.undoHistory")["depth"], depth) << "nothing was changed";
        call_ok(p, "ui.key", {{"key", "Escape"}});
        ASSERT_TRUE(until([&] { return painter_button(p)["checked"] == false; }));
    }

    // A double click on the button is two clicks: the second turns the painter off again.
    call_ok(p, "caret.set", {{"pos", pos(0, 2)}});
    const Json before = call_ok(p, "edit.undoHistory")["depth"];
    double_click_painter(p);
    inspect_after_frame(p);
    EXPECT_EQ(painter_button(p)["checked"], false) << "on, then off: " << painter_button(p).dump();
    EXPECT_EQ(call_ok(p, "edit.undoHistory")["depth"], before);

    // The sticky painter stays on through several uses.
    call_ok(p, "edit.formatPainter", {{"sticky", true}});
    ASSERT_TRUE(until([&] { return painter_button(p)["checked"] == true; })) << painter_button(p).dump();
    drag(p, 1, 0, 6);
    inspect_after_frame(p);
    EXPECT_TRUE(bold_at(p, 1, 3));
    EXPECT_EQ(painter_button(p)["checked"], true) << "still on after a drag";

    // A double click on a word paints nothing.
    const Json depth = call_ok(p, "edit.undoHistory")["depth"];
    click_word(p, 1, 21, 2);
    EXPECT_EQ(call_ok(p, "edit.undoHistory")["depth"], depth);
    EXPECT_FALSE(bold_at(p, 1, 22));

    drag(p, 1, 26, 31);
    inspect_after_frame(p);
    EXPECT_TRUE(bold_at(p, 1, 28)) << "the second drag paints too";
    EXPECT_EQ(painter_button(p)["checked"], true);

    call_ok(p, "ui.key", {{"key", "Escape"}});
    ASSERT_TRUE(until([&] { return painter_button(p)["checked"] == false; })) << "Escape ends it";
    drag(p, 1, 17, 20);
    inspect_after_frame(p);
    EXPECT_FALSE(bold_at(p, 1, 18));
    EXPECT_EQ(p.call("edit.pasteFormat")["error"], "no formatting copied");
}

TEST(StyleMatchProgram, TheGalleryMenuUpdatesTheStyleEveryParagraphShows) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    const std::filesystem::path shot = p.profile() / "match.png";
    call_ok(p, "document.setText", {{"text", "Hello world\nAnother paragraph\nThird one"}});
    call_ok(p, "select.range", {{"anchor", pos(0, 0)}, {"focus", pos(0, 11)}});
    call_ok(p, "format.bold");
    call_ok(p, "format.size", {{"size", 16}});
    call_ok(p, "format.color", {{"color", "C00000"}});
    call_ok(p, "caret.set", {{"pos", pos(0, 3)}});

    Json tile;
    for (const Json& c : inspect_after_frame(p)["ribbon"]["controls"].get<std::vector<Json>>())
        if (c["kind"] == "galleryTile" && c["label"] == "Normal") tile = c;
    ASSERT_TRUE(tile.is_object()) << "the Normal tile is drawn";
    const Json line = caret_at(p, 2, 0);
    const float h = line["h"].get<float>();
    const Json third = {line["x"], line["y"].get<float>() - h / 2, 120, 2 * h};
    EXPECT_EQ(pixels(p, shot, third, reddish), 0) << "the third paragraph is drawn black at first";
    EXPECT_EQ(pixels(p, shot, tile["rect"], reddish), 0) << "and so is the Normal tile";

    // A right click on the tile opens its menu at the pointer; its first entry updates the style.
    call_ok(p, "caret.set", {{"pos", pos(0, 3)}});
    const Json& r = tile["rect"];
    const float x = r[0].get<float>() + r[2].get<float>() / 2, y = r[1].get<float>() + r[3].get<float>() / 2;
    call_ok(p, "ui.click", {{"x", x}, {"y", y}, {"button", "right"}});
    inspect_after_frame(p);
    call_ok(p, "ui.click", {{"x", x + 30}, {"y", y + 16}});
    inspect_after_frame(p);  // the click is taken before the caret moves again
    const Json chars = direct_at(p, 0, 3).first;
    EXPECT_TRUE(chars.empty()) << "the direct formatting went into the style: " << chars.dump();
    EXPECT_TRUE(direct_at(p, 2, 3).first.empty());
    const Json grown = caret_at(p, 2, 0);
    const float h2 = grown["h"].get<float>();
    ASSERT_GT(h2, h * 1.2f) << "the third paragraph grows to the style's 16 pt";
    const Json third2 = {grown["x"], grown["y"].get<float>() - h2 / 2, 120, 2 * h2};
    EXPECT_GT(pixels(p, shot, third2, reddish), 50) << "the third paragraph is drawn in the style's red";
    EXPECT_GT(pixels(p, shot, tile["rect"], reddish), 10) << "the tile shows the changed style";
    call_ok(p, "edit.undo");
    ASSERT_TRUE(until([&] { return caret_at(p, 2, 0)["h"].get<float>() < h * 1.1f; })) << "one step undoes it";
}

}  // namespace painter_and_style_match_program_test
