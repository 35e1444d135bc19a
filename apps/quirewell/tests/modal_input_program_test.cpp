// The real program under a display: while a question or a dialog is open, nothing behind it takes
// the pointer (a ribbon button, the pages, the wheel), while the dialog itself does; and with the
// built-in file browser over the dialog that opened it, one Escape closes the browser only.
// QW_KEEP_SHOTS keeps the pictures.
#include <signal.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "window_shots.hpp"

namespace modal_input_program_test {

using namespace quirewell::testing;

Json ui(Program& p) { return inspect_now(p); }

Json ribbon_control(const Json& inspection, const std::string& id) {
    for (const Json& c : inspection["ribbon"]["controls"])
        if (c["id"] == id) return c;
    return nullptr;
}

void click(Program& p, float x, float y) {
    ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}})["ok"], true);
    frames(p, 3);
}

void click_middle(Program& p, const Json& r) {
    click(p, r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2);
}

std::string text_of(Program& p) { return run(p, "document.text")["result"]["text"]; }

// What the pointer may change behind a dialog: the pages' count, the text, the caret, the scroll
// offset and the zoom.
Json behind(Program& p) {
    const Json now = ui(p);
    return {{"pages", now["pages"].size()},
            {"text", text_of(p)},
            {"caret", now["caret"]},
            {"scroll", now["scroll"]},
            {"zoom", now["view"]["zoom"]}};
}

TEST(ModalInputProgram, NothingBehindAQuestionOrADialogTakesThePointer) {
    REQUIRE_DISPLAY();
    Shots shots("modal-input");
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "Paragraph " + std::to_string(i) + (i < 60 ? "\n" : "");
    ASSERT_EQ(run(p, "document.setText", {{"text", text}})["ok"], true);
    ASSERT_EQ(p.call("ui.tab", {{"tab", "Insert"}})["ok"], true);
    frames(p, 3);
    const Json page_break = ribbon_control(ui(p), "insert.pageBreak");
    ASSERT_TRUE(page_break.is_object());
    const Json page = ui(p)["pages"][0];
    // A point inside the first page's text area, away from the dialogs in the middle.
    const float page_x = page[0].get<float>() + 140, page_y = page[1].get<float>() + 130;

    struct Case {
        const char* name;
        const char* opened;  // the dialog's kind once open
    };
    for (const Case c : {Case{"saveChanges", "saveChanges"}, Case{"zoom", "zoom"}}) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "saveChanges") {
            ASSERT_EQ(::kill(p.pid(), SIGTERM), 0);  // the desktop asks the window to close
        } else {
            ASSERT_EQ(p.call("ui.dialog", {{"name", c.name}})["ok"], true);
        }
        ASSERT_TRUE(until([&] { return ui(p)["dialog"].value("dialog", "") == c.opened; })) << ui(p)["dialog"];
        const Json before = behind(p);
        click_middle(p, page_break["rect"]);
        click(p, page_x, page_y);
        ASSERT_EQ(p.call("ui.wheel", {{"x", page_x}, {"y", page_y}, {"dy", -5}})["ok"], true);
        ASSERT_EQ(
            p.call("ui.wheel", {{"x", page_x}, {"y", page_y}, {"dy", 3}, {"unit", "line"}, {"command", true}})["ok"],
            true);  // Ctrl with the wheel: the zoom gesture
        frames(p, 3);
        EXPECT_EQ(behind(p), before);
        EXPECT_EQ(ui(p)["dialog"].value("dialog", ""), c.opened) << "the dialog stays open";
        EXPECT_TRUE(shots.take(p, std::string(c.name) + "-clicked-behind"));
        if (std::string(c.name) == "zoom") {
            // The dialog itself takes clicks: a preset, then Cancel.
            const Json items = ui(p)["dialogItems"];
            click_middle(p, items["preset.200"]["rect"]);
            EXPECT_EQ(ui(p)["dialog"]["percent"], 200.0);
            click_middle(p, items["cancel"]["rect"]);
        } else {
            ASSERT_EQ(p.call("ui.saveChanges", {{"answer", "cancel"}})["ok"], true);
        }
        ASSERT_TRUE(until([&] { return ui(p)["dialog"].is_null(); }));
    }
    // With nothing open the same click on the ribbon puts in a page break, and the same gestures
    // scroll and zoom the pages.
    const size_t pages = ui(p)["pages"].size();
    click_middle(p, page_break["rect"]);
    EXPECT_TRUE(until([&] { return ui(p)["pages"].size() == pages + 1; })) << ui(p)["pages"].size();
    const Json before = behind(p);
    ASSERT_EQ(p.call("ui.wheel", {{"x", page_x}, {"y", page_y}, {"dy", -5}})["ok"], true);
    frames(p, 3);
    EXPECT_NE(behind(p)["scroll"], before["scroll"]) << "the wheel scrolls";
    ASSERT_EQ(p.call("ui.wheel", {{"x", page_x}, {"y", page_y}, {"dy", 3}, {"unit", "line"}, {"command", true}})["ok"],
              true);
    EXPECT_TRUE(until([&] { return behind(p)["zoom"] != before["zoom"]; })) << "Ctrl with the wheel zooms";
}

// Compare › Browse… opens the built-in file browser over the Compare dialog; Escape closes the
// browser and leaves Compare open with what was set in it, and the next Escape closes Compare.
TEST(ModalInputProgram, OneEscapeClosesTheFileBrowserAndNotTheDialogBeneath) {
    REQUIRE_DISPLAY();
    Shots shots("browser-escape");
    Program p({"QUIREWELL_FILE_DIALOG=builtin", "TMPDIR=" + shots.dir.string(), "HOME=" + shots.dir.string()});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "The quick brown fox"}})["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "compare"}})["ok"], true);
    frames(p, 3);
    Json items = ui(p)["dialogItems"];
    ASSERT_TRUE(items.contains("compare.more")) << items;
    click_middle(p, items["compare.more"]["rect"]);
    EXPECT_EQ(ui(p)["dialog"]["more"], true);

    for (const char* key : {"Escape", "Return"}) {
        SCOPED_TRACE(key);
        items = ui(p)["dialogItems"];
        click_middle(p, items["compare.revisedBrowse"]["rect"]);
        ASSERT_TRUE(until([&] { return ui(p)["fileBrowser"].is_object(); }));
        frames(p, 2);
        if (std::string(key) == "Return") {
            // Enter with no name picks nothing: the browser stays, and so does Compare.
            ASSERT_EQ(p.call("ui.key", {{"key", key}})["ok"], true);
            frames(p, 3);
            EXPECT_TRUE(ui(p)["fileBrowser"].is_object());
            EXPECT_EQ(ui(p)["dialog"].value("dialog", ""), "review") << "Enter did not confirm Compare";
            ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
        } else {
            EXPECT_TRUE(shots.take(p, "browser"));
            ASSERT_EQ(p.call("ui.key", {{"key", key}})["ok"], true);
        }
        frames(p, 3);
        const Json now = ui(p);
        EXPECT_TRUE(now["fileBrowser"].is_null()) << now["fileBrowser"];
        ASSERT_TRUE(now["dialog"].is_object()) << "Compare was closed with the browser";
        EXPECT_EQ(now["dialog"]["dialog"], "review");
        EXPECT_EQ(now["dialog"]["more"], true) << "Compare keeps its settings";
    }
    EXPECT_TRUE(shots.take(p, "compare-after-escape"));
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    frames(p, 3);
    EXPECT_TRUE(ui(p)["dialog"].is_null()) << "the second Escape closes Compare";
}

}  // namespace modal_input_program_test
