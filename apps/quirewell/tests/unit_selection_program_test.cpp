// The real program under a display: presses that select whole units and drags that extend them
// (a double press by words, ⌘ by sentences), the strip left of the text that selects lines,
// paragraphs or the whole document, Shift there extending by lines, and Alt dragging a column.
#include <algorithm>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"

namespace unit_selection_program_test {

using namespace quirewell::testing;

constexpr const char* kText =
    "alpha beta gamma delta epsilon zeta. Second sentence here.\nsecond paragraph here\nthird one";

// The selected text, as the document reports it.
std::string selected(Program& p) {
    const Json r = run(p, "document.inspect", {{"text", false}});
    EXPECT_EQ(r["ok"], true) << r.dump();
    return r["result"]["selection"].value("text", std::string());
}

// Where on the screen the caret stands at an offset of a body paragraph: its left edge, halfway
// down the line. The caret is put back at the start afterwards.
std::pair<float, float> screen_at(Program& p, int para, int off) {
    EXPECT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {para}}, {"off", off}}}})["ok"], true);
    const Json caret = inspect_now(p)["caret"];
    EXPECT_TRUE(caret.is_object());
    EXPECT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 0}}}})["ok"], true);
    frames(p);
    return {caret["x"].get<float>(), caret["y"].get<float>() + caret["h"].get<float>() / 2};
}

struct Program3 {
    Program p;
    float margin_x = 0;  // inside the strip left of the lines
    Program3() {
        if (!p.started()) return;
        EXPECT_EQ(run(p, "document.setText", {{"text", kText}})["ok"], true);
        frames(p);
        margin_x = screen_at(p, 0, 0).first - 18;
    }
};

void press_drag_release(Program& p, float x, float y, float to_x, float to_y, int count, Json mods = Json::object()) {
    // The presses before the last one come as one scripted click of that count; the last press
    // counts on from them.
    if (count > 1) {
        ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}, {"count", count - 1}})["ok"], true);
    }
    Json press{{"x", x}, {"y", y}};
    press.update(mods);
    ASSERT_EQ(p.call("ui.press", press)["ok"], true);
    frames(p);
    ASSERT_EQ(p.call("ui.move", {{"x", (x + to_x) / 2}, {"y", (y + to_y) / 2}})["ok"], true);
    frames(p);
    ASSERT_EQ(p.call("ui.move", {{"x", to_x}, {"y", to_y}})["ok"], true);
    frames(p);
    ASSERT_EQ(p.call("ui.release", {{"x", to_x}, {"y", to_y}})["ok"], true);
    frames(p, 3);
}

// A double press selects a word and a drag takes whole words on; ⌘ with one press does the same
// with sentences. The pointer stops inside a word, and the whole word is taken.
TEST(UnitSelectionProgram, PressesSelectUnitsAndDragsExtendByThem) {
    REQUIRE_DISPLAY();
    Program3 w;
    ASSERT_TRUE(w.p.started());
    Program& p = w.p;
    struct Case {
        const char* what;
        int count;
        Json mods;
        int from, to;  // offsets in the first paragraph: inside "beta", inside the word or sentence reached
        const char* after_press;
        const char* after_drag;
    };
    const Case cases[] = {
        {"words forward", 2, Json::object(), 7, 19, "beta ", "beta gamma delta "},
        {"words backward", 2, Json::object(), 13, 2, "gamma ", "alpha beta gamma "},
        {"sentences",
         1,
         {{"ctrl", true}},
         7,
         42,
         "alpha beta gamma delta epsilon zeta. ",
         "alpha beta gamma delta epsilon zeta. Second sentence here."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [x, y] = screen_at(p, 0, c.from);
        const auto [to_x, to_y] = screen_at(p, 0, c.to);
        // The press alone.
        if (c.count > 1) {
            ASSERT_EQ(p.call("ui.click", {{"x", x + 2}, {"y", y}, {"count", c.count - 1}})["ok"], true);
        }
        Json press{{"x", x + 2}, {"y", y}};
        press.update(c.mods);
        ASSERT_EQ(p.call("ui.press", press)["ok"], true);
        frames(p, 3);
        EXPECT_EQ(selected(p), c.after_press);
        ASSERT_EQ(p.call("ui.move", {{"x", to_x + 2}, {"y", to_y}})["ok"], true);
        frames(p, 3);
        EXPECT_EQ(selected(p), c.after_drag);
        ASSERT_EQ(p.call("ui.release", {{"x", to_x + 2}, {"y", to_y}})["ok"], true);
        frames(p, 3);
        EXPECT_EQ(selected(p), c.after_drag) << "the release keeps what the drag chose";
        // Far enough in time from the next case's presses that they do not count on.
        ASSERT_EQ(p.call("ui.click", {{"x", w.margin_x + 400}, {"y", y + 300}})["ok"], true);
        frames(p, 6);
    }
}

// In the strip left of the lines: one press selects the line, two the paragraph, three or ⌘ the
// whole document (a drag then changes nothing); Shift extends by whole lines from the anchor,
// dragging down the strip, left of the text.
TEST(UnitSelectionProgram, TheStripLeftOfTheLinesSelectsLinesParagraphsAndTheDocument) {
    REQUIRE_DISPLAY();
    Program3 w;
    ASSERT_TRUE(w.p.started());
    Program& p = w.p;
    const float y0 = screen_at(p, 0, 0).second, y1 = screen_at(p, 1, 0).second, y2 = screen_at(p, 2, 0).second;
    const std::string all = kText;
    struct Case {
        const char* what;
        int count;
        Json mods;
        float to_y;
        std::string want;
    };
    const Case cases[] = {
        {"one press, a line", 1, Json::object(), y0, std::string(kText).substr(0, all.find('\n') + 1)},
        {"one press dragged down, whole lines", 1, Json::object(), y1,
         all.substr(0, all.find('\n', all.find('\n') + 1) + 1)},
        {"two presses, the paragraph", 2, Json::object(), y0, all.substr(0, all.find('\n') + 1)},
        {"three presses, all; the drag changes nothing", 3, Json::object(), y0 + 2, all},
        {"ctrl, all", 1, {{"ctrl", true}}, y1, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        press_drag_release(p, w.margin_x, y0, w.margin_x, c.to_y, c.count, c.mods);
        std::string got = selected(p);
        // A selection that reaches the end holds the last paragraph's text without a mark.
        EXPECT_EQ(got, c.want);
        ASSERT_EQ(p.call("ui.click", {{"x", w.margin_x + 400}, {"y", y2 + 300}})["ok"], true);
        frames(p, 6);
    }

    // Shift+press in the strip beside the caret's line takes that line's start to the caret; a
    // drag down the strip, left of it, then takes whole lines on from the caret.
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {1}}, {"off", 7}}}})["ok"], true);
    frames(p);
    ASSERT_EQ(p.call("ui.press", {{"x", w.margin_x}, {"y", y1}, {"shift", true}})["ok"], true);
    frames(p, 3);
    EXPECT_EQ(selected(p), "second ");
    ASSERT_EQ(p.call("ui.move", {{"x", w.margin_x - 40}, {"y", y2}})["ok"], true);
    frames(p, 3);
    EXPECT_EQ(selected(p), "paragraph here\nthird one");
    ASSERT_EQ(p.call("ui.release", {{"x", w.margin_x - 40}, {"y", y2}})["ok"], true);
    frames(p, 3);
}

// Alt and a drag select a column: from each line the piece between the press and the pointer.
TEST(UnitSelectionProgram, AltDragSelectsAColumn) {
    REQUIRE_DISPLAY();
    Program3 w;
    ASSERT_TRUE(w.p.started());
    Program& p = w.p;
    const auto [x, y] = screen_at(p, 0, 6);
    const auto [to_x, ignored] = screen_at(p, 0, 10);
    const float y2 = screen_at(p, 2, 0).second;
    press_drag_release(p, x + 1, y, to_x + 1, y2, 1, {{"alt", true}});
    const std::string got = selected(p);
    // "beta" from the first line, what lies under it in the second and third.
    EXPECT_EQ(got.substr(0, 5), "beta\n") << got;
    EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 2) << got;
}

}  // namespace unit_selection_program_test
