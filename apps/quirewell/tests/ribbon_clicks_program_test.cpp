// The real program under a display, driven by clicks and keys: the Review tab's Accept and
// Reject menu buttons (a click on the icon or the caption opens the menu), the edge cues
// of a clipped ribbon body taking clicks on the whole of their face, Escape closing the innermost
// menu and nothing else, and the Home tab showing every group open at 1,440 and at 1,000 points,
// scrolling what does not fit; screenshots of Home at 1,440 and 1,000 points for looking at (kept
// with QW_KEEP_SHOTS).
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "window_shots.hpp"
#include "x_input.hpp"

namespace ribbon_clicks_program_test {

using namespace quirewell::testing;

constexpr float kBodyTop = 38 + 30;  // the title bar and the tab strip
constexpr float kBodyHeight = 94;

Json call_ok(Program& p, const std::string& method, const Json& args = Json::object()) {
    const Json r = p.call(method, args);
    EXPECT_EQ(r["ok"], true) << method << " " << r.dump();
    return r["result"];
}

Json ribbon(Program& p) { return inspect_after_frame(p)["ribbon"]; }

void choose(Program& p, const std::string& tab) {
    call_ok(p, "ui.tab", {{"tab", tab}});
    frames(p, 3);
}

// Makes the window `points` wide by the interface's size (the window keeps its pixels).
void width_in_points(Program& p, float points) {
    call_ok(p, "ui.interfaceSize", {{"percent", 100}});
    frames(p, 3);
    const float pixels = inspect_after_frame(p)["window"][0].get<float>();
    call_ok(p, "ui.interfaceSize", {{"percent", 100 * pixels / points}});
    frames(p, 4);
}

Json control(const Json& r, const std::string& id) {
    for (const Json& c : r["controls"])
        if (c["id"] == id) return c;
    return nullptr;
}

std::vector<std::string> groups_of(const Json& r) {
    std::vector<std::string> out;
    for (const Json& c : r["controls"])
        if (out.empty() || out.back() != c["group"]) out.push_back(c["group"]);
    return out;
}

Json body_pos(int off) { return Json{{"story", "body"}, {"path", {0}}, {"off", off}}; }

std::string text_of(Program& p) { return call_ok(p, "engine.execute", {{"command", "document.text"}})["text"]; }

// Whether the first paragraph holds text marked as a tracked insertion.
bool has_insertion(Program& p) {
    const Json para = run(p, "document.paragraph", {{"path", {0}}})["result"]["paragraph"];
    for (const Json& r : para["runs"])
        if (r.contains("props") && r["props"].contains("ins")) return true;
    return false;
}

void wait_for_keyboard(Program& p) {
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["focused"] == true; })) << "the pages hold the keyboard";
}

// Types `text` and waits until the document's text is `expected`.
void type_and_expect(Program& p, const std::string& text, const std::string& expected) {
    call_ok(p, "ui.text", {{"text", text}});
    EXPECT_TRUE(until([&] { return text_of(p) == expected; })) << "typed \"" << text << "\": " << text_of(p);
}

// A tracked insertion of " new" after "Some", typed, with the caret inside it.
void tracked_insertion(Program& p) {
    ASSERT_EQ(run(p, "document.setText", {{"text", "Some words"}})["ok"], true);
    ASSERT_EQ(run(p, "review.trackChanges", {{"value", true}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", body_pos(4)}})["ok"], true);
    wait_for_keyboard(p);
    type_and_expect(p, " new", "Some new words");
    ASSERT_TRUE(has_insertion(p));
    ASSERT_EQ(run(p, "caret.set", {{"pos", body_pos(6)}})["ok"], true);
    frames(p);
}

// The View tab's New Window has no second window to show the document in: a click says so in
// the status line, and nothing else happens.
TEST(RibbonClicksProgram, NewWindowSaysItIsNotAvailable) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "One view"}})["ok"], true);
    choose(p, "View");
    const Json button = control(ribbon(p), "view.newWindow");
    ASSERT_TRUE(button.is_object());
    const auto& rc = button["rect"];
    call_ok(p, "ui.click",
            {{"x", rc[0].get<float>() + rc[2].get<float>() / 2}, {"y", rc[1].get<float>() + rc[3].get<float>() / 2}});
    const std::string message =
        "New Window isn't available: a document opens in one window only, so that two windows never save over each "
        "other.";
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["status"] == message; })) << inspect_after_frame(p)["status"];
    const Json r = inspect_after_frame(p);
    EXPECT_TRUE(r["dialog"].is_null()) << r["dialog"].dump();
    EXPECT_EQ(text_of(p), "One view");
}

// The Review tab's Accept and Reject are menu buttons: a click on the icon, as on the caption,
// opens the menu and accepts nothing, a second click closes it; the menu's items are the two of
// the Accept menu, and choosing Accept This Change accepts the change at the caret. Reject
// works the same way.
TEST(RibbonClicksProgram, AcceptAndRejectOpenTheirMenusOnAClick) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    tracked_insertion(p);
    choose(p, "Review");
    struct Case {
        const char* id;
        const char* button;
        std::vector<std::string> items;
        std::string before, after;  // the text with the insertion, and once the first item ran
    };
    for (const Case& c : {Case{"review.accept",
                               "Accept",
                               {"Accept This Change", "Accept All Changes"},
                               "Some new words",
                               "Some new words"},
                          Case{"review.reject",
                               "Reject",
                               {"Reject Change", "Reject All Changes"},
                               "Some more new words",
                               "Some new words"}}) {
        SCOPED_TRACE(c.button);
        if (!has_insertion(p)) {
            // Another tracked insertion, " more" after "Some", the caret inside it.
            ASSERT_EQ(run(p, "caret.set", {{"pos", body_pos(4)}})["ok"], true);
            wait_for_keyboard(p);
            type_and_expect(p, " more", c.before);
            ASSERT_TRUE(has_insertion(p));
            ASSERT_EQ(run(p, "caret.set", {{"pos", body_pos(6)}})["ok"], true);
            frames(p);
        }
        const Json button = control(ribbon(p), c.id);
        ASSERT_TRUE(button.is_object());
        EXPECT_EQ(button["kind"], "largeMenu") << button.dump();
        const auto& rc = button["rect"];
        const float x = rc[0].get<float>() + rc[2].get<float>() / 2;
        const float icon_y = rc[1].get<float>() + 14, caption_y = rc[1].get<float>() + rc[3].get<float>() - 12;
        for (const float y : {icon_y, caption_y}) {
            SCOPED_TRACE(y == icon_y ? "icon" : "caption");
            call_ok(p, "ui.click", {{"x", x}, {"y", y}});
            ASSERT_TRUE(until([&] { return inspect_after_frame(p)["menu"].is_object(); }))
                << "the click opened the menu";
            const Json menu = inspect_after_frame(p)["menu"];
            EXPECT_EQ(menu["button"], c.button);
            std::vector<std::string> labels;
            for (const Json& item : menu["items"]) labels.push_back(item["label"]);
            EXPECT_EQ(labels, c.items);
            EXPECT_TRUE(has_insertion(p)) << "opening the menu changed nothing";
            EXPECT_EQ(text_of(p), c.before);
            // A second click closes the menu again.
            call_ok(p, "ui.click", {{"x", x}, {"y", y}});
            EXPECT_TRUE(until([&] { return inspect_after_frame(p)["menu"].is_null(); }));
            EXPECT_TRUE(has_insertion(p));
        }
        // The menu's first item acts on the change at the caret.
        call_ok(p, "ui.click", {{"x", x}, {"y", icon_y}});
        ASSERT_TRUE(until([&] { return inspect_after_frame(p)["menu"].is_object(); }));
        const Json item = inspect_after_frame(p)["menu"]["items"][0]["rect"];
        call_ok(p, "ui.click",
                {{"x", item[0].get<float>() + item[2].get<float>() / 2},
                 {"y", item[1].get<float>() + item[3].get<float>() / 2}});
        EXPECT_TRUE(until([&] { return !has_insertion(p) && text_of(p) == c.after; })) << text_of(p);
    }
}

// A menu choice that changes the document hands the keyboard back to the pages: the press on the
// ribbon took it from them, and typing after the choice goes on at the caret without a click.
TEST(RibbonClicksProgram, AMenuChoiceGivesThePagesTheKeyboardBack) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Some words"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", body_pos(4)}})["ok"], true);
    wait_for_keyboard(p);
    choose(p, "Layout");
    const Json margins = control(ribbon(p), "layout.margins");
    ASSERT_TRUE(margins.is_object());
    const auto& rc = margins["rect"];
    call_ok(p, "ui.click", {{"x", rc[0].get<float>() + rc[2].get<float>() / 2}, {"y", rc[1].get<float>() + 14}});
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["menu"].is_object(); })) << "the Margins menu opened";
    EXPECT_EQ(inspect_after_frame(p)["focused"], false) << "the menu holds the keyboard";
    const Json menu = inspect_after_frame(p)["menu"];
    Json narrow;
    for (const Json& item : menu["items"])
        if (item["args"] == Json{{"preset", "narrow"}}) narrow = item["rect"];
    ASSERT_TRUE(narrow.is_array()) << menu.dump();
    call_ok(p, "ui.click",
            {{"x", narrow[0].get<float>() + narrow[2].get<float>() / 2},
             {"y", narrow[1].get<float>() + narrow[3].get<float>() / 2}});
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["menu"].is_null(); })) << "the choice closed the menu";
    wait_for_keyboard(p);
    type_and_expect(p, "X", "SomeX words");
}

// A tab too wide for the window is clipped with edge cues; a click anywhere on a cue's face
// scrolls the body by 160 points (the group drawn beneath takes none of it).
TEST(RibbonClicksProgram, EdgeCuesTakeClicksOnTheirWholeFace) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    width_in_points(p, 480);
    choose(p, "Review");
    Json r = ribbon(p);
    const float width = inspect_after_frame(p)["window"][0].get<float>();
    ASSERT_FLOAT_EQ(r["scroll"].get<float>(), 0);
    ASSERT_GT(r["content"].get<float>() - (width - 16), 160) << "two steps to the right end";
    const float right_cue = width - 8 - 9, left_cue = 8 + 9;
    // No menu of a control beneath a cue opened.
    const auto nothing_opened = [&] {
        EXPECT_TRUE(inspect_after_frame(p)["menu"].is_null()) << "a menu opened beneath the cue";
    };
    // The middle and the foot of the right cue's face, where groups lie beneath; then the
    // foot of the left cue's face, over the Clipboard group.
    const std::pair<float, float> clicks[] = {{right_cue, kBodyTop + kBodyHeight / 2},
                                              {right_cue, kBodyTop + kBodyHeight - 12},
                                              {left_cue, kBodyTop + kBodyHeight - 12}};
    for (std::size_t i = 0; i < 3; ++i) {
        const Json before = ribbon(p);
        const float step = clicks[i].first == right_cue ? 160 : -160;
        const float end = before["content"].get<float>() - (width - 16);
        const float expected = std::clamp(before["scroll"].get<float>() + step, 0.0f, end);
        ASSERT_NE(expected, before["scroll"].get<float>()) << "click " << i << " has room to scroll";
        call_ok(p, "ui.click", {{"x", clicks[i].first}, {"y", clicks[i].second}});
        EXPECT_TRUE(until([&] { return ribbon(p)["scroll"].get<float>() == expected; }))
            << "click " << i << ": " << ribbon(p)["scroll"] << ", not " << expected;
        nothing_opened();
    }
}

// In a narrow window a click on the right edge cue scrolls the body: every group's controls move
// left by the new offset, and the left cue now covers the start of the body, its "‹" on the
// body's background where the Clipboard group was drawn before.
TEST(RibbonClicksProgram, TheRightCueMovesTheGroupsAndBringsTheLeftCue) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("ribbon-cues");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Some words"}})["ok"], true);
    width_in_points(p, 600);
    choose(p, "Home");
    const Json before = ribbon(p);
    const float width = inspect_after_frame(p)["window"][0].get<float>();
    ASSERT_FLOAT_EQ(before["scroll"].get<float>(), 0);
    const float end = before["content"].get<float>() - (width - 16);
    ASSERT_GT(end, 1) << "Home is wider than the window";
    // The strip of the left cue, 18 points from the body's left end at 8, above the group titles.
    const auto strip = [&](const Picture& pic) {
        const float scale = static_cast<float>(pic.width) / width;
        struct Strip {
            uint32_t background = 0;
            int other = 0;      // pixels in the strip's upper part other than the background
            int glyph_ink = 0;  // pixels darker than the background around the strip's middle
        } out;
        const auto px = [&](float points) { return static_cast<int>(points * scale); };
        out.background = pic.at(px(8 + 9), px(kBodyTop + 2));
        const auto sum = [](uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF); };
        for (int y = px(kBodyTop + 6); y < px(kBodyTop + 30); ++y)
            for (int x = px(8) + 1; x < px(8 + 18) - 1; ++x) out.other += pic.at(x, y) != out.background;
        for (int y = px(kBodyTop + 30); y < px(kBodyTop + 64); ++y)
            for (int x = px(8) + 1; x < px(8 + 18) - 1; ++x)
                out.glyph_ink += sum(pic.at(x, y)) + 120 < sum(out.background);
        return out;
    };
    const auto shot_before = shots.take(p, "before");
    ASSERT_TRUE(shot_before);
    EXPECT_GT(strip(*shot_before).other, 0) << "the Clipboard group shows at the body's left end";

    call_ok(p, "ui.click", {{"x", width - 8 - 9}, {"y", kBodyTop + kBodyHeight / 2}});
    const float expected = std::min(160.0f, end);
    ASSERT_TRUE(until([&] { return ribbon(p)["scroll"].get<float>() == expected; })) << ribbon(p)["scroll"];
    frames(p);
    const Json after = ribbon(p);
    ASSERT_EQ(after["controls"].size(), before["controls"].size());
    for (std::size_t i = 0; i < after["controls"].size(); ++i) {
        const Json& a = after["controls"][i];
        const Json& b = before["controls"][i];
        ASSERT_EQ(a["id"], b["id"]);
        EXPECT_NEAR(a["rect"][0].get<float>(), b["rect"][0].get<float>() - expected, 0.01) << a.dump();
        EXPECT_FLOAT_EQ(a["rect"][1].get<float>(), b["rect"][1].get<float>()) << a.dump();
    }
    const auto shot_after = shots.take(p, "after");
    ASSERT_TRUE(shot_after);
    const auto cue = strip(*shot_after);
    EXPECT_EQ(cue.other, 0) << "the left cue covers the groups scrolled beneath it";
    EXPECT_GT(cue.glyph_ink, 0) << "the left cue's arrow";
    shots.keep("ribbon-cues-", {"before", "after"});
}

// Escape closes the innermost open menu, pop-up or key-tip level and does nothing else: the
// right-click menu of the pages closes and the caret stays (in a header, the header stays open
// for typing, and so it does when Escape ends key tips); a ribbon menu closes.
TEST(RibbonClicksProgram, EscapeClosesTheInnermostMenuAndNothingElse) {
    REQUIRE_DISPLAY();
    START_ALONE(own, {"QUIREWELL_CARET_GLIDE_MS=0"});
    Program& p = own.program;
    ASSERT_EQ(run(p, "document.setText", {{"text", "Some words"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", body_pos(4)}})["ok"], true);
    wait_for_keyboard(p);
    const auto context_open = [&] { return inspect_after_frame(p)["contextMenu"]["open"] == true; };
    const auto right_click_at_caret = [&] {
        const Json caret = inspect_after_frame(p)["caret"];
        ASSERT_TRUE(caret.is_object());
        call_ok(p, "ui.click",
                {{"x", caret["x"].get<float>() + 1},
                 {"y", caret["y"].get<float>() + caret["h"].get<float>() / 2},
                 {"button", "right"}});
        ASSERT_TRUE(until(context_open)) << "the right click opened the menu";
    };

    right_click_at_caret();
    call_ok(p, "ui.key", {{"key", "Escape"}});
    EXPECT_TRUE(until([&] { return !context_open(); })) << "Escape closed the menu";
    type_and_expect(p, "X", "SomeX words");

    // In a header: Escape closes the menu; the header stays open and takes the typing.
    ASSERT_EQ(run(p, "insert.header")["ok"], true);
    ASSERT_TRUE(until([&] { return run(p, "document.selection")["result"]["focus"]["story"] != "body"; }));
    wait_for_keyboard(p);
    const auto header_text = [&] {
        const Json doc = run(p, "document.inspect")["result"];
        for (const Json& part : doc["parts"])
            if (part["kind"] == "header") return part["text"];
        return Json();
    };
    call_ok(p, "ui.text", {{"text", "Head"}});
    ASSERT_TRUE(until([&] { return header_text() == "Head"; })) << header_text();
    right_click_at_caret();
    call_ok(p, "ui.key", {{"key", "Escape"}});
    EXPECT_TRUE(until([&] { return !context_open(); })) << "Escape closed the menu";
    frames(p);
    EXPECT_NE(run(p, "document.selection")["result"]["focus"]["story"], "body") << "and left the header open";
    call_ok(p, "ui.text", {{"text", "er"}});
    EXPECT_TRUE(until([&] { return header_text() == "Header"; })) << header_text();
    // Key tips are a level of their own: Escape ends them and leaves the header open.
    call_ok(p, "ui.key", {{"key", "F10"}});
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["keytips"]["phase"] == "tabs"; }));
    call_ok(p, "ui.key", {{"key", "Escape"}});
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["keytips"]["phase"] == "off"; }));
    frames(p);
    EXPECT_NE(run(p, "document.selection")["result"]["focus"]["story"], "body") << "the header stays open";
    // The next Escape is the header's own: it closes the header.
    call_ok(p, "ui.key", {{"key", "Escape"}});
    EXPECT_TRUE(until([&] { return run(p, "document.selection")["result"]["focus"]["story"] == "body"; }));

    // A ribbon menu: Escape closes it.
    choose(p, "Home");
    const Json paste = control(ribbon(p), "edit.paste");
    ASSERT_TRUE(paste.is_object());
    call_ok(p, "ui.click",
            {{"x", paste["rect"][0].get<float>() + paste["rect"][2].get<float>() / 2},
             {"y", paste["rect"][1].get<float>() + paste["rect"][3].get<float>() - 10}});
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["menu"].is_object(); })) << "the Paste menu opened";
    call_ok(p, "ui.key", {{"key", "Escape"}});
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["menu"].is_null(); })) << "Escape closed it";
}

// The Home tab's groups are never folded: at 1,440 and at 1,000 points every group shows open
// with all its controls and the Styles gallery; what does not fit the window scrolls, the right
// edge cue bringing the last group into view. Screenshots of each width.
TEST(RibbonClicksProgram, HomeShowsEveryGroupOpenAtEveryWidthAndScrollsWhatDoesNotFit) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("home-widths");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Some words"}})["ok"], true);
    const std::vector<std::string> home = {"Clipboard", "Font", "Paragraph", "Styles", "Editing", "Voice", "Editor"};
    std::optional<float> content;
    std::vector<std::string> controls;  // the controls other than the gallery's tiles
    for (const float points : {1440.0f, 1000.0f}) {
        width_in_points(p, points);
        choose(p, "Home");
        const Json r = ribbon(p);
        EXPECT_EQ(groups_of(r), home) << points;
        int tiles = 0;
        std::vector<std::string> these;
        for (const Json& c : r["controls"]) {
            tiles += c["group"] == "Styles" && c["kind"] == "galleryTile";
            EXPECT_NE(c["kind"], "foldedGroup") << points << ": " << c.dump();
            if (c["kind"] != "galleryTile") these.push_back(c["group"].get<std::string>() + " " + c["id"].dump());
        }
        EXPECT_GT(tiles, 0) << "the Styles gallery shows at " << points;
        if (!content) {
            content = r["content"].get<float>();
            controls = these;
        }
        EXPECT_FLOAT_EQ(r["content"].get<float>(), *content) << "as wide at " << points;
        EXPECT_EQ(these, controls) << "the same controls at " << points;
        ASSERT_TRUE(shots.take(p, points == 1440 ? "home-1440" : "home-1000"));
    }
    // At 1,000 points the body is wider than the window: the right cue scrolls it.
    const float width = inspect_after_frame(p)["window"][0].get<float>();
    ASSERT_GT(*content, 1000 - 16);
    ASSERT_FLOAT_EQ(ribbon(p)["scroll"].get<float>(), 0);
    call_ok(p, "ui.click", {{"x", width - 17}, {"y", kBodyTop + kBodyHeight / 2}});
    EXPECT_TRUE(until([&] { return ribbon(p)["scroll"].get<float>() > 0; })) << "the right cue scrolled";
    ASSERT_TRUE(shots.take(p, "home-1000-scrolled"));
}

}  // namespace ribbon_clicks_program_test
