// The program's own file browser, shown when the desktop offers no file dialog: Save As asks
// before it replaces a file and gives a bare name the type's extension, Open says which name
// wasn't found, a big folder lists its first 5,000 entries and says so, and the buttons stay
// inside the window whatever the message line holds. Then the recent documents that opening and
// saving leave on File › Open, kept in the settings file for the next run, and what a closed
// document still takes.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "screenshot.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "window_shots.hpp"

namespace files_program_test {

using namespace quirewell::testing;

// The strong border colour of the two appearances, which the browser's window is drawn with.
constexpr uint32_t kLightBorder = 0xC8C8C8u, kDarkBorder = 0x555555u;

// A rectangle of a picture in pixels (the program draws one pixel a point here), ends exclusive.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Json centre() const { return Json{{"x", (x0 + x1) / 2.0}, {"y", (y0 + y1) / 2.0}}; }
};

// The browser's window in a picture. It stands centred on the program's window, 20 points above
// its middle: its top is the first pixel of the border colour down the middle column with the
// title bar's colour below it, its left side where the window's fill ends along the first row
// under the title bar and its two-row edge, and the rest follows from the centre.
std::optional<Box> browser_window(const Picture& pic, uint32_t border) {
    const int cx = pic.width / 2, cy = pic.height / 2 - 20;
    for (int y = 0; y + 13 < cy; ++y) {
        if (pic.at(cx, y) != border) continue;
        const uint32_t title = pic.at(cx, y + 1);
        bool bar = title != border;
        for (int k = 2; k <= 12 && bar; ++k) bar = pic.at(cx, y + k) == title;
        if (!bar) continue;
        int row = y + 1;
        while (row < cy && pic.at(cx, row) == title) ++row;
        row += 2;
        const uint32_t fill = pic.at(cx, row);
        int x = cx;
        while (x > 0 && pic.at(x - 1, row) == fill) --x;
        return Box{x - 1, y, pic.width - (x - 1), 2 * cy - y};
    }
    return std::nullopt;
}

// The accent fill of the primary button, or its stronger shade under the pointer.
bool accent(uint32_t c) { return c == 0x3B5BDBu || c == 0x2B47B5u; }

// The Open or Save button (the accent fill low in the window) and Cancel right of it, found along
// the button's middle row between the two and the window's right margin.
struct Buttons {
    Box accept, cancel;
};
std::optional<Buttons> browser_buttons(const Picture& pic, const Box& w) {
    // The lowest run of rows with the accent in them (the home icon above has its touch of it).
    Box a{w.x1, w.y1, -1, -1};
    for (int y = std::min(w.y1, pic.height) - 1; y > w.y0; --y) {
        bool row = false;
        for (int x = w.x0 + 1; x < w.x1 - 1; ++x)
            if (accent(pic.at(x, y))) row = true, a.x0 = std::min(a.x0, x), a.x1 = std::max(a.x1, x + 1);
        if (row) a.y0 = y, a.y1 = std::max(a.y1, y + 1);
        if (!row && a.y1 >= 0) break;
    }
    if (a.x1 < 0) return std::nullopt;
    const int y = (a.y0 + a.y1) / 2;
    const uint32_t fill = pic.at(w.x1 - 3, y);  // the window's fill in its right margin
    int right = w.x1 - 3;
    while (right > a.x1 && pic.at(right, y) == fill) --right;
    int left = a.x1;
    while (left < right && pic.at(left, y) != fill) ++left;  // the primary button's edge
    while (left < right && pic.at(left, y) == fill) ++left;  // the gap between the two
    if (left >= right) return std::nullopt;
    return Buttons{a, Box{left, a.y0, right + 1, a.y1}};
}

// The browser drawn and shown in a picture: its window, its buttons and the picture.
struct Seen {
    Picture pic;
    Box window;
    Buttons buttons;
};
std::optional<Seen> browser_seen(Program& p, Shots& shots, const std::string& name, uint32_t border = kLightBorder) {
    auto pic = shots.take(p, name);
    if (!pic) return std::nullopt;
    const auto w = browser_window(*pic, border);
    if (!w) return std::nullopt;
    const auto b = browser_buttons(*pic, *w);
    if (!b) return std::nullopt;
    return Seen{*pic, *w, *b};
}

// The browser once it has been drawn, or null.
Json browser_shown(Program& p) {
    Json browser;
    until([&] {
        browser = inspect_after_frame(p)["fileBrowser"];
        return browser.is_object();
    });
    frames(p, 2);
    return browser;
}

// Replaces the typed name: Mod+A and the text in the name field, which has the keyboard.
void type_name(Program& p, const std::string& name) {
    p.call("ui.key", {{"key", "A"}, {"cmd", true}});
    p.call("ui.text", {{"text", name}});
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["fileBrowser"]["fileName"] == name; }));
}

// Save As from the window with the name typed into the file browser and Enter; the notice it
// then shows (null when none came).
Json save_as_with_notice(Program& p, const std::string& name) {
    EXPECT_EQ(p.call("file.saveAs")["ok"], true);
    Json browser = browser_shown(p);
    if (!browser.is_object()) return nullptr;
    type_name(p, name);
    p.call("ui.key", {{"key", "Enter"}});
    Json dialog;
    EXPECT_TRUE(until([&] {
        dialog = inspect_after_frame(p)["dialog"];
        return dialog.is_object() && dialog["name"] == "notice";
    })) << dialog.dump();
    return dialog;
}

// The Open or Save and the Cancel button lie inside the browser's window, whole, Cancel at the
// right and off the accent fill.
void expect_buttons_inside(const Seen& seen) {
    const Box& w = seen.window;
    const Box& a = seen.buttons.accept;
    const Box& c = seen.buttons.cancel;
    EXPECT_GE(a.y1 - a.y0, 16) << "the whole primary button shows";
    EXPECT_GE(a.x1 - a.x0, 30);
    EXPECT_LE(a.y1 + 2, w.y1) << "the buttons end above the window's bottom edge";
    EXPECT_GT(c.x0, a.x1) << "Cancel at the right";
    EXPECT_GT(c.x1 - c.x0, 30);
    EXPECT_LT(c.x1, w.x1);
    EXPECT_FALSE(accent(seen.pic.at(c.x0 + 3, (c.y0 + c.y1) / 2))) << "Cancel is off the accent";
}

std::string head(const fs::path& file, std::size_t n) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(n, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(n));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

TEST(FileBrowserProgram, SaveAsAsksBeforeReplacingAndAddsTheExtension) {
    REQUIRE_DISPLAY();
    Shots shots("browser-save");
    const fs::path taken = shots.dir / "taken.docx";
    std::ofstream(taken) << "an older file";
    // The browser starts in the home folder: the shots' folder, where the program may write.
    Program p({"QUIREWELL_FILE_DIALOG=builtin", "TMPDIR=" + shots.dir.string(), "HOME=" + shots.dir.string()});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    ASSERT_EQ(p.call("text.insert", {{"text", "Words worth keeping"}})["ok"], true);

    // Save As with no desktop dialog: the browser stands in, saying why.
    ASSERT_EQ(p.call("file.saveAs")["ok"], true);
    Json browser = browser_shown(p);
    ASSERT_TRUE(browser.is_object());
    EXPECT_EQ(browser["saving"], true);
    EXPECT_EQ(browser["fallback"], true);
    EXPECT_EQ(browser["folder"], shots.dir.string());
    EXPECT_EQ(browser["fileName"], "Document1.docx");
    EXPECT_EQ(browser["entries"], (Json{"taken.docx"}));
    auto seen = browser_seen(p, shots, "save-as");
    ASSERT_TRUE(seen) << "the browser's window and buttons in the picture";
    expect_buttons_inside(*seen);

    // A name that is taken: the first Save asks, the file stays as it was.
    type_name(p, "taken");
    p.call("ui.click", seen->buttons.accept.centre());
    EXPECT_TRUE(until([&] {
        browser = inspect_after_frame(p)["fileBrowser"];
        return browser["message"] == "taken.docx already exists. Choose Save again to replace it.";
    })) << browser.dump();
    EXPECT_EQ(head(taken, 100), "an older file");
    seen = browser_seen(p, shots, "save-as-asks");
    ASSERT_TRUE(seen);
    expect_buttons_inside(*seen);

    // The second Save replaces it.
    p.call("ui.click", seen->buttons.accept.centre());
    Json ui;
    EXPECT_TRUE(until([&] {
        ui = inspect_after_frame(p);
        return ui["fileBrowser"].is_null();
    }));
    EXPECT_EQ(head(taken, 2), "PK") << "a Dore document now";
    EXPECT_EQ(ui["title"], "taken");
    EXPECT_EQ(ui["dirty"], false);

    // A bare name takes the extension of the type shown.
    ASSERT_EQ(p.call("file.saveAs")["ok"], true);
    browser = browser_shown(p);
    ASSERT_TRUE(browser.is_object());
    type_name(p, "draft");
    seen = browser_seen(p, shots, "save-as-draft");
    ASSERT_TRUE(seen);
    p.call("ui.click", seen->buttons.accept.centre());
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["fileBrowser"].is_null(); }));
    EXPECT_EQ(head(shots.dir / "draft.docx", 2), "PK");
    EXPECT_FALSE(fs::exists(shots.dir / "draft"));
    EXPECT_EQ(inspect_after_frame(p)["title"], "draft");
}

// In the dark appearance too the browser's Save and Open buttons are white text on the light
// blue, not the dark set's pale accent with dark text; Cancel keeps the theme's plain button.
TEST(FileBrowserProgram, TheConfirmButtonIsWhiteOnBlueInTheDarkAppearance) {
    REQUIRE_DISPLAY();
    Shots shots("browser-dark");
    Program p({"QUIREWELL_FILE_DIALOG=builtin", "TMPDIR=" + shots.dir.string(), "HOME=" + shots.dir.string()});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.theme", {{"value", "dark"}})["ok"], true);
    for (const bool saving : {true, false}) {
        SCOPED_TRACE(saving ? "save" : "open");
        if (saving)
            ASSERT_EQ(p.call("file.saveAs")["ok"], true);
        else
            ASSERT_EQ(p.call("ui.fileBrowser", {{"purpose", "document"}})["result"]["open"], true);
        const Json browser = browser_shown(p);
        ASSERT_TRUE(browser.is_object());
        EXPECT_EQ(browser["saving"], saving);
        EXPECT_EQ(inspect_after_frame(p)["theme"]["dark"], true);
        const auto seen = browser_seen(p, shots, saving ? "save" : "open", kDarkBorder);
        ASSERT_TRUE(seen) << "the browser's window and buttons in the picture";
        expect_buttons_inside(*seen);
        // The caption's ink inside the button's rounded edge: near-white pixels, none of the dark
        // set's dark text.
        const Box& b = seen->buttons.accept;
        int white = 0, dark = 0;
        for (int y = b.y0 + 3; y < b.y1 - 3; ++y)
            for (int x = b.x0 + 3; x < b.x1 - 3; ++x) {
                if (!seen->pic.ink(x, y, 600)) ++white;
                if (seen->pic.ink(x, y, 200)) ++dark;
            }
        EXPECT_GT(white, 10) << "white caption";
        EXPECT_EQ(dark, 0) << "no dark caption";
        p.call("ui.click", seen->buttons.cancel.centre());
        ASSERT_TRUE(until([&] { return inspect_after_frame(p)["fileBrowser"].is_null(); }));
    }
}

// The toolbar's Up one level and Home folder buttons at "/", where Up is disabled: each icon fills
// its 28 × 24 button (the home icon's 14 grid units come to 17 points, not the 11 of a 16-point
// icon), in the icon ink when enabled and all in the disabled ink when not. The icons are the
// first two runs of columns with ink in the toolbar's row, under the window's title bar; the ink
// is the pixel farthest from the window's fill.
TEST(FileBrowserProgram, TheToolbarIconsFillTheirButtonsInTheirInks) {
    REQUIRE_DISPLAY();
    Shots shots("browser-toolbar");
    Program p({"QUIREWELL_FILE_DIALOG=builtin", "TMPDIR=" + shots.dir.string(), "HOME=/"});
    ASSERT_TRUE(p.started());
    struct Case {
        const char* theme;
        uint32_t enabled, disabled, border;
    };
    for (const Case& c :
         {Case{"light", 0x424242u, 0xA8A8A8u, kLightBorder}, Case{"dark", 0xDDDDDDu, 0x6A6A6Au, kDarkBorder}}) {
        SCOPED_TRACE(c.theme);
        ASSERT_EQ(p.call("ui.theme", {{"value", c.theme}})["ok"], true);
        ASSERT_EQ(p.call("ui.fileBrowser", {{"purpose", "document"}})["result"]["open"], true);
        const Json browser = browser_shown(p);
        ASSERT_TRUE(browser.is_object());
        ASSERT_EQ(browser["folder"], "/");
        const auto seen = browser_seen(p, shots, c.theme, c.border);
        ASSERT_TRUE(seen) << "the browser's window and buttons in the picture";
        const Picture& pic = seen->pic;
        const Box& w = seen->window;
        int bar_end = w.y0 + 1;  // the title bar's last row, and below it the toolbar's
        while (bar_end + 1 < w.y1 && pic.at(pic.width / 2, bar_end + 1) == pic.at(pic.width / 2, w.y0 + 1)) ++bar_end;
        const int top = bar_end + 3, bottom = top + 28;
        const uint32_t back = pic.at(w.x0 + 2, top + 2);
        auto distance = [&](uint32_t a) {
            int d = 0;
            for (int shift : {16, 8, 0})
                d += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((back >> shift) & 0xFF));
            return d;
        };
        struct Ink {
            uint32_t farthest = 0;
            int far = 0, width = 0;
        };
        std::vector<Ink> runs;
        bool in_run = false;
        for (int x = w.x0 + 2; x < w.x0 + 120 && runs.size() <= 2; ++x) {
            Ink column;
            for (int y = top; y < bottom; ++y)
                if (const int d = distance(pic.at(x, y)); d > column.far)
                    column.far = d, column.farthest = pic.at(x, y);
            if (column.far <= 60) {
                in_run = false;
                continue;
            }
            if (!in_run) runs.push_back({});
            in_run = true;
            Ink& run = runs.back();
            ++run.width;
            if (column.far > run.far) run.far = column.far, run.farthest = column.farthest;
        }
        ASSERT_GE(runs.size(), 2u) << "two icons";
        const Ink up = runs[0], home = runs[1];
        EXPECT_EQ(up.farthest, c.disabled) << std::hex << up.farthest << ": Up one level is disabled at /";
        EXPECT_EQ(home.farthest, c.enabled) << std::hex << home.farthest;
        EXPECT_GE(home.width, 16) << "the home icon fills its button";
        p.call("ui.click", seen->buttons.cancel.centre());
        ASSERT_TRUE(until([&] { return inspect_after_frame(p)["fileBrowser"].is_null(); }));
    }
}

// The browser is a window of its own with a close button, not a modal popup: the window behind it
// keeps its colours (nothing dims it), and the close button cancels the pick.
TEST(FileBrowserProgram, AWindowOfItsOwnWhoseCloseButtonCancels) {
    REQUIRE_DISPLAY();
    Shots shots("browser-window");
    Program p({"QUIREWELL_FILE_DIALOG=builtin", "TMPDIR=" + shots.dir.string(), "HOME=" + shots.dir.string()});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Kept"}})["ok"], true);
    frames(p, 3);
    const auto before = shots.take(p, "before");
    ASSERT_TRUE(before);
    ASSERT_EQ(p.call("ui.fileBrowser", {{"purpose", "document"}})["result"]["open"], true);
    const Json browser = browser_shown(p);
    ASSERT_TRUE(browser.is_object());
    const auto during = shots.take(p, "during");
    ASSERT_TRUE(during);
    shots.keep("browser-window-", {"before", "during"});
    // Points of the title bar, the ribbon and the page's grey backdrop left of the browser.
    const auto w = browser_window(*during, kLightBorder);
    ASSERT_TRUE(w) << "the browser's window in the picture";
    int same = 0, compared = 0;
    for (int y = 4; y < during->height; y += 37)
        for (int x = 4; x < w->x0 - 20; x += 41) {
            ++compared;
            if (before->at(x, y) == during->at(x, y)) ++same;
        }
    ASSERT_GT(compared, 20);
    EXPECT_EQ(same, compared) << "the window behind the browser is not dimmed";
    // The close button at the right of the browser's title bar.
    const double cx = w->x1 - 14, cy = w->y0 + 11;
    ASSERT_EQ(p.call("ui.click", {{"x", cx}, {"y", cy}})["ok"], true);
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["fileBrowser"].is_null(); }));
    EXPECT_EQ(run(p, "document.text")["result"]["text"], "Kept") << "nothing was opened";
}

// A name longer than the file system takes: a notice says why in words, and the document stays
// unsaved.
TEST(FileBrowserProgram, ANameTooLongIsRefusedWithItsReasonInSight) {
    REQUIRE_DISPLAY();
    Shots shots("browser-long-name");
    Program p({"QUIREWELL_FILE_DIALOG=builtin", "TMPDIR=" + shots.dir.string(), "HOME=" + shots.dir.string()});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("text.insert", {{"text", "Words worth keeping"}})["ok"], true);
    ASSERT_EQ(p.call("file.saveAs")["ok"], true);
    Json browser = browser_shown(p);
    ASSERT_TRUE(browser.is_object());
    type_name(p, std::string(300, 'y') + ".docx");
    const auto seen = browser_seen(p, shots, "long-name");
    ASSERT_TRUE(seen) << "the browser's window and buttons in the picture";
    p.call("ui.click", seen->buttons.accept.centre());
    // The notice of the failed save gives the reason in words, and the status line stays clear.
    Json ui;
    EXPECT_TRUE(until([&] {
        ui = inspect_after_frame(p);
        return ui["dialog"].is_object() && ui["dialog"]["name"] == "notice";
    })) << ui["dialog"].dump();
    EXPECT_EQ(ui["dialog"]["form"]["title"], "Couldn't save " + std::string(300, 'y') + ".docx");
    EXPECT_EQ(ui["dialog"]["form"]["message"],
              "The file name is too long. Save the document under a shorter name with Save As. The document is still "
              "open and nothing was lost.");
    EXPECT_EQ(ui["status"], nullptr);
    EXPECT_EQ(ui["dirty"], true);
    EXPECT_TRUE(shots.take(p, "notice"));
}

// The name Save As proposes is selected when the browser opens, so that the name typed straight
// away takes its place: also when an earlier browser's name field held the keyboard (the field's
// former caret stays behind then, in the middle of the new name).
TEST(FileBrowserProgram, ANameTypedAtOnceReplacesTheProposedOne) {
    REQUIRE_DISPLAY();
    Shots shots("browser-typed-name");
    Program p({"QUIREWELL_FILE_DIALOG=builtin", "TMPDIR=" + shots.dir.string(), "HOME=" + shots.dir.string()});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("text.insert", {{"text", "Words worth keeping"}})["ok"], true);
    const auto typed_into_new_browser = [&](const std::string& text) {
        EXPECT_EQ(p.call("ui.key", {{"key", "F12"}})["ok"], true);
        const Json browser = browser_shown(p);
        EXPECT_TRUE(browser.is_object());
        EXPECT_EQ(browser["fileName"], "Document1.docx");
        frames(p, 2);
        EXPECT_EQ(p.call("ui.text", {{"text", text}})["ok"], true);
        frames(p, 2);
        return inspect_after_frame(p)["fileBrowser"]["fileName"];
    };
    EXPECT_EQ(typed_into_new_browser("abc"), "abc");
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["fileBrowser"].is_null(); }));

    EXPECT_EQ(typed_into_new_browser("letter"), "letter");
    ASSERT_EQ(p.call("ui.key", {{"key", "Enter"}})["ok"], true);
    EXPECT_TRUE(until([&] { return head(shots.dir / "letter.docx", 2) == "PK"; }));
    EXPECT_EQ(inspect_after_frame(p)["title"], "letter");
}

TEST(FileBrowserProgram, OpenSaysWhatWasntFoundAndShowsTheFirst5000) {
    REQUIRE_DISPLAY();
    Shots shots("browser-open");
    for (int i = 0; i < 6000; ++i) std::ofstream(shots.dir / ("n" + std::to_string(10000 + i) + ".docx")) << "";
    Program p({"QUIREWELL_FILE_DIALOG=builtin", "HOME=" + shots.dir.string()});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    ASSERT_EQ(p.call("ui.fileBrowser", {{"purpose", "document"}})["result"]["open"], true);
    Json browser = browser_shown(p);
    ASSERT_TRUE(browser.is_object());
    ASSERT_EQ(browser["entries"].size(), 5000u);
    for (std::size_t i = 1; i < 5000; ++i)
        ASSERT_LT(browser["entries"][i - 1].get<std::string>(), browser["entries"][i].get<std::string>()) << i;
    EXPECT_EQ(browser["message"], "Showing the first 5000 items.");
    auto seen = browser_seen(p, shots, "open-5000");
    ASSERT_TRUE(seen) << "the browser's window and buttons in the picture";
    expect_buttons_inside(*seen);

    // The name field has the keyboard from the start.
    ASSERT_EQ(p.call("ui.text", {{"text", "x"}})["ok"], true);
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["fileBrowser"]["fileName"] == "x"; }));
    type_name(p, "  missing.docx ");
    ASSERT_EQ(p.call("ui.key", {{"key", "Enter"}})["ok"], true);
    EXPECT_TRUE(until([&] {
        browser = inspect_after_frame(p)["fileBrowser"];
        return browser["message"] == "missing.docx wasn't found.";
    })) << browser.dump();
    seen = browser_seen(p, shots, "open-not-found");
    ASSERT_TRUE(seen);
    expect_buttons_inside(*seen);

    p.call("ui.click", seen->buttons.cancel.centre());
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["fileBrowser"].is_null(); }));
}

// A folder's name typed in the name field and Enter open that folder, and the field keeps the
// keyboard for the file's name; so does a name that wasn't found.
TEST(FileBrowserProgram, TheNameFieldKeepsTheKeyboardAfterEnter) {
    REQUIRE_DISPLAY();
    Shots shots("browser-enter");
    fs::create_directories(shots.dir / "inner");
    std::ofstream(shots.dir / "inner" / "kept.docx") << "";
    Program p({"QUIREWELL_FILE_DIALOG=builtin", "HOME=" + shots.dir.string()});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.fileBrowser", {{"purpose", "document"}})["result"]["open"], true);
    Json browser = browser_shown(p);
    ASSERT_TRUE(browser.is_object());
    type_name(p, "inner");
    ASSERT_EQ(p.call("ui.key", {{"key", "Enter"}})["ok"], true);
    EXPECT_TRUE(until([&] {
        browser = inspect_after_frame(p)["fileBrowser"];
        return browser["entries"] == Json::array({"kept.docx"});
    })) << browser.dump();
    ASSERT_EQ(p.call("ui.text", {{"text", "nothing.docx"}})["ok"], true);
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["fileBrowser"]["fileName"] == "nothing.docx"; }))
        << inspect_after_frame(p)["fileBrowser"].dump();
    ASSERT_EQ(p.call("ui.key", {{"key", "Enter"}})["ok"], true);
    EXPECT_TRUE(
        until([&] { return inspect_after_frame(p)["fileBrowser"]["message"] == "nothing.docx wasn't found."; }));
    ASSERT_EQ(p.call("ui.key", {{"key", "A"}, {"cmd", true}})["ok"], true);
    ASSERT_EQ(p.call("ui.text", {{"text", "kept.docx"}})["ok"], true);
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["fileBrowser"]["fileName"] == "kept.docx"; }))
        << inspect_after_frame(p)["fileBrowser"].dump();
}

// The top of the first row of the recent list on File › Open, from its icon's accent colour in
// the page column (the list starts below the Browse button), or -1.
int first_recent_row(const Picture& pic) {
    for (int y = 60; y < pic.height; ++y)
        for (int x = 247; x <= 269; ++x)
            if (pic.at(x, y) == 0x3B5BDBu) return y - 9;
    return -1;
}

// AutoSave switched on, as a user does with its switch once a document is saved (a scratch
// document saved in `dir`): the switch then stays on for the documents opened afterwards.
void switch_autosave_on(Program& p, const fs::path& dir) {
    ASSERT_EQ(p.call("file.saveAs", {{"path", (dir / "scratch.docx").string()}})["result"]["saved"], true);
    ASSERT_EQ(p.call("file.autosave", {{"value", true}})["result"], (Json{{"value", true}}));
}

// Save As from the window into Markdown writes a copy without the headers; the document keeps
// the file it came from, opened but not saved in this run, and AutoSave leaves that file alone
// however long the edited document waits.
TEST(FileBrowserProgram, SaveAsACopyLeavesTheOpenedFileAlone) {
    REQUIRE_DISPLAY();
    Shots shots("browser-copy");
    const fs::path own = shots.dir / "Headers.docx";
    fs::copy_file(fs::path(testdata_dir()) / "docx" / "Headers.docx", own, fs::copy_options::overwrite_existing);
    const std::string before = file_bytes(own);
    Program p({"QUIREWELL_FILE_DIALOG=builtin", "TMPDIR=" + shots.dir.string(), "HOME=" + shots.dir.string()});
    ASSERT_TRUE(p.started());
    ASSERT_NO_FATAL_FAILURE(switch_autosave_on(p, shots.dir));
    ASSERT_EQ(p.call("file.open", {{"path", own.string()}})["ok"], true);
    ASSERT_EQ(p.call("text.insert", {{"text", "Edited "}})["ok"], true);

    EXPECT_EQ(p.call("file.saveAs")["ok"], true);
    ASSERT_TRUE(browser_shown(p).is_object());
    type_name(p, "Headers.md");
    p.call("ui.key", {{"key", "Enter"}});
    Json ui;
    EXPECT_TRUE(until([&] {
        ui = inspect_after_frame(p);
        return ui["fileBrowser"].is_null() && fs::exists(shots.dir / "Headers.md");
    })) << ui.dump();
    EXPECT_TRUE(shots.take(p, "copied"));
    EXPECT_EQ(ui["dialog"], nullptr) << "a copy without the headers is the user's choice";
    EXPECT_NE(file_bytes(shots.dir / "Headers.md").find("Header and footer test"), std::string::npos);
    EXPECT_EQ(ui["title"], "Headers");
    EXPECT_EQ(ui["dirty"], true);

    // AutoSave writes a document it may keep once edits have paused for a second and a half; an
    // edit after the copy, and four times that pause, leave the opened file as it was.
    ASSERT_EQ(p.call("text.insert", {{"text", "Later "}})["ok"], true);
    const auto until_time = std::chrono::steady_clock::now() + 6s;
    while (std::chrono::steady_clock::now() < until_time) {
        inspect_after_frame(p);
        ASSERT_TRUE(file_bytes(own) == before) << "the opened file was rewritten";
    }
    EXPECT_EQ(inspect_after_frame(p)["dirty"], true);
}

// Ctrl+S on an OpenDocument file writes it, and the document stays unsaved since the format has
// no place for all of it; AutoSave then leaves the file alone too, rather than writing the same
// copy again every few seconds while the window still says the document is unsaved.
TEST(FileBrowserProgram, AutoSaveLeavesASavedOpenDocumentCopyAlone) {
    REQUIRE_DISPLAY();
    Shots shots("autosave-odt");
    const fs::path own = shots.dir / "mergedCells.odt";
    fs::copy_file(fs::path(testdata_dir()) / "odt" / "mergedCells.odt", own, fs::copy_options::overwrite_existing);
    Program p({"TMPDIR=" + shots.dir.string(), "HOME=" + shots.dir.string()});
    ASSERT_TRUE(p.started());
    ASSERT_NO_FATAL_FAILURE(switch_autosave_on(p, shots.dir));
    const std::string original = file_bytes(own);
    ASSERT_EQ(p.call("file.open", {{"path", own.string()}})["ok"], true);
    ASSERT_EQ(p.call("text.insert", {{"text", "Edited "}})["ok"], true);
    ASSERT_EQ(p.call("ui.key", {{"key", "S"}, {"cmd", true}})["ok"], true);
    ASSERT_TRUE(until([&] { return file_bytes(own) != original; })) << "Ctrl+S wrote the file";
    if (const Json d = inspect_after_frame(p)["dialog"]; d.is_object() && d["name"] == "notice")
        click_dialog_item(p, "ok");
    const std::string saved = file_bytes(own);
    ASSERT_EQ(saved.substr(0, 2), "PK");
    EXPECT_EQ(inspect_after_frame(p)["dirty"], true) << "the file is a copy of the document";
    EXPECT_TRUE(shots.take(p, "saved"));

    ASSERT_EQ(p.call("text.insert", {{"text", "Later "}})["ok"], true);
    const auto until_time = std::chrono::steady_clock::now() + 6s;
    while (std::chrono::steady_clock::now() < until_time) {
        inspect_after_frame(p);
        ASSERT_TRUE(file_bytes(own) == saved) << "AutoSave wrote the copy again";
    }
    EXPECT_EQ(inspect_after_frame(p)["dirty"], true);
}

// A document with a password: Save as Template writes an encrypted template, and a PDF, which
// cannot be encrypted, is followed by a notice that anyone can open it.
TEST(FileBrowserProgram, CopiesOfAnEncryptedDocumentAreEncryptedOrSayTheyAreNot) {
    REQUIRE_DISPLAY();
    Shots shots("encrypted-copies");
    Program p({"QUIREWELL_FILE_DIALOG=builtin", "TMPDIR=" + shots.dir.string(), "HOME=" + shots.dir.string()});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("text.insert", {{"text", "Salary table"}})["ok"], true);
    ASSERT_EQ(p.call("file.encrypt", {{"password", "pw"}})["ok"], true);

    const Json made = p.call("file.saveTemplate", {{"path", (shots.dir / "pay").string()}});
    ASSERT_EQ(made["ok"], true) << made.dump();
    EXPECT_EQ(made["result"], (Json{{"path", (shots.dir / "pay.dotx").string()}})) << made.dump();
    const std::string dotx = file_bytes(shots.dir / "pay.dotx");
    EXPECT_FALSE(dotx.starts_with("PK")) << "a readable package";
    EXPECT_EQ(dotx.find("Salary"), std::string::npos);

    // Save As from the window, the name typed into the file browser.
    const Json dialog = save_as_with_notice(p, "pay.pdf");
    ASSERT_TRUE(dialog.is_object());
    EXPECT_EQ(dialog["form"]["title"], "pay.pdf doesn't keep everything");
    EXPECT_NE(dialog["form"]["message"].dump().find("The password: anyone can open this file"), std::string::npos)
        << dialog.dump();
    EXPECT_TRUE(file_bytes(shots.dir / "pay.pdf").starts_with("%PDF-"));
    EXPECT_TRUE(shots.take(p, "pdf-told"));
    ASSERT_NO_FATAL_FAILURE(click_dialog_item(p, "ok"));
    EXPECT_EQ(inspect_after_frame(p)["dialog"], nullptr) << "OK dismissed the notice";
}

// Two windows with one file open: the second Ctrl+S does not silently write over what the
// first saved; it asks, and Save Anyway replaces the file, while a script's save is refused.
TEST(FileBrowserProgram, SavingOverAFileAnotherWindowSavedAsksFirst) {
    REQUIRE_DISPLAY();
    Shots shots("changed-on-disk");
    const fs::path own = shots.dir / "shared.docx";
    fs::copy_file(fs::path(testdata_dir()) / "docx" / "Headers.docx", own, fs::copy_options::overwrite_existing);
    Program first({"TMPDIR=" + shots.dir.string(), "HOME=" + shots.dir.string()});
    Program second({"TMPDIR=" + shots.dir.string(), "HOME=" + shots.dir.string()});
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(second.started());
    for (Program* p : {&first, &second}) {
        ASSERT_EQ(p->call("file.autosave", {{"value", false}})["ok"], true);
        ASSERT_EQ(p->call("file.open", {{"path", own.string()}})["ok"], true);
    }
    ASSERT_EQ(first.call("text.insert", {{"text", "Typed in the first window. "}})["ok"], true);
    ASSERT_EQ(second.call("text.insert", {{"text", "Typed in the second window. "}})["ok"], true);
    ASSERT_EQ(first.call("ui.key", {{"key", "S"}, {"cmd", true}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(first)["dirty"] == false; }));
    const std::string saved = file_bytes(own);

    ASSERT_EQ(second.call("ui.key", {{"key", "S"}, {"cmd", true}})["ok"], true);
    Json dialog;
    EXPECT_TRUE(until([&] {
        dialog = inspect_after_frame(second)["dialog"];
        return dialog.is_object() && dialog["name"] == "saveLoss";
    })) << dialog.dump();
    EXPECT_EQ(dialog["form"]["message"],
              "shared.docx has changed on disk since you opened or saved it here, perhaps in another window. "
              "Saving over it loses those changes.");
    EXPECT_TRUE(shots.take(second, "asks"));
    EXPECT_EQ(file_bytes(own), saved) << "the first window's save was written over";
    const Json scripted = second.call("engine.execute", {{"command", "file.save"}});
    EXPECT_EQ(scripted["ok"], false);
    EXPECT_NE(scripted.dump().find("has changed on disk"), std::string::npos) << scripted.dump();
    EXPECT_EQ(file_bytes(own), saved);

    ASSERT_NO_FATAL_FAILURE(click_dialog_item(second, "save"));
    EXPECT_TRUE(until([&] { return inspect_after_frame(second)["dirty"] == false; }));
    EXPECT_NE(file_bytes(own), saved) << "Save Anyway replaces the file";
    // Now the first window is the one behind.
    ASSERT_EQ(first.call("text.insert", {{"text", "More. "}})["ok"], true);
    const Json behind = first.call("engine.execute", {{"command", "file.save"}});
    EXPECT_EQ(behind["ok"], false) << behind.dump();
}

// Ctrl+S on a document read from a format not written here (.doc) fails as a script's file.save
// does, with the reason: no file dialog opens, the document keeps its changes and the file stays.
TEST(FileBrowserProgram, CtrlSOnALegacyDocumentSaysItCantBeSaved) {
    REQUIRE_DISPLAY();
    Shots shots("browser-legacy-save");
    const fs::path own = shots.dir / "Lists.doc";
    fs::copy_file(fs::path(testdata_dir()) / "docbin" / "Lists.doc", own, fs::copy_options::overwrite_existing);
    const std::string before = file_bytes(own);
    Program p({"QUIREWELL_FILE_DIALOG=builtin", "TMPDIR=" + shots.dir.string(), "HOME=" + shots.dir.string()});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("file.open", {{"path", own.string()}})["ok"], true);
    ASSERT_EQ(p.call("text.insert", {{"text", "Edited "}})["ok"], true);
    const Json scripted = p.call("engine.execute", {{"command", "file.save"}});
    EXPECT_EQ(scripted["ok"], false);
    EXPECT_NE(scripted.dump().find("can't save as `.doc`"), std::string::npos) << scripted.dump();

    ASSERT_EQ(p.call("ui.key", {{"key", "S"}, {"cmd", true}})["ok"], true);
    Json ui;
    EXPECT_TRUE(until([&] {
        ui = inspect_after_frame(p);
        return ui["dialog"].is_object() && ui["dialog"]["name"] == "notice";
    })) << ui["dialog"].dump();
    EXPECT_NE(ui["dialog"].dump().find("Couldn't save Lists.doc"), std::string::npos) << ui["dialog"].dump();
    frames(p, 3);
    ui = inspect_after_frame(p);
    EXPECT_TRUE(ui["fileBrowser"].is_null()) << "no file dialog";
    EXPECT_EQ(ui["dirty"], true);
    EXPECT_FALSE(fs::exists(shots.dir / "Lists.docx"));
    EXPECT_EQ(file_bytes(own), before) << "the .doc file stays as it was";
}

// Opening and saving put the file at the front of the recent list (once; saving the file at the
// front again doesn't reorder it); File › Open lists them and opens one on a click; the settings
// file keeps them for the next run.
TEST(RecentDocumentsProgram, ComeFromOpeningAndSavingAndStayForTheNextRun) {
    REQUIRE_DISPLAY();
    Shots shots("recent");
    const fs::path first = shots.dir / "first.docx", notes = shots.dir / "notes.txt";
    std::ofstream(notes) << "plain notes";
    const fs::path kept = shots.dir / "profile";
    {
        Program p({"TMPDIR=" + shots.dir.string()});
        ASSERT_TRUE(p.started());
        ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
        auto recent = [&] { return inspect_after_frame(p)["ui"]["recent"]; };
        EXPECT_EQ(recent(), Json::array());
        ASSERT_EQ(p.call("text.insert", {{"text", "First words"}})["ok"], true);
        ASSERT_EQ(p.call("file.saveAs", {{"path", first.string()}})["ok"], true);
        EXPECT_EQ(recent(), (Json{first.string()}));
        ASSERT_EQ(p.call("file.open", {{"path", notes.string()}})["ok"], true);
        EXPECT_EQ(recent(), (Json{notes.string(), first.string()}));
        ASSERT_EQ(p.call("file.open", {{"path", first.string()}})["ok"], true);
        ASSERT_EQ(p.call("text.insert", {{"text", "More "}})["ok"], true);
        ASSERT_EQ(p.call("file.save")["ok"], true);
        EXPECT_EQ(recent(), (Json{first.string(), notes.string()}));

        ASSERT_EQ(p.call("ui.backstage", {{"value", true}, {"page", "open"}})["ok"], true);
        frames(p);
        auto pic = shots.take(p, "open-recent");
        ASSERT_TRUE(pic);
        const int top = first_recent_row(*pic);
        ASSERT_GT(top, 0) << "a recent row is drawn";
        // The second row opens notes.txt and closes the File view.
        p.call("ui.click", {{"x", 400}, {"y", top + 40 + 20}});
        Json ui;
        EXPECT_TRUE(until([&] {
            ui = inspect_after_frame(p);
            return ui["title"] == "notes";
        })) << ui["title"];
        EXPECT_EQ(ui["ui"]["backstage"], false);
        EXPECT_EQ(ui["ui"]["recent"], (Json{notes.string(), first.string()}));
        ASSERT_EQ(p.quit(), std::optional<int>(0));
        const Json stored = Json::parse(std::ifstream(p.profile() / "ui.json"));
        EXPECT_EQ(stored["recent"], (Json{notes.string(), first.string()}));
        fs::create_directories(kept);
        fs::copy_file(p.profile() / "ui.json", kept / "ui.json");
    }
    // The next run lists them on File › Open from its settings.
    Program again({}, {}, kept);
    ASSERT_TRUE(again.started());
    EXPECT_EQ(inspect_after_frame(again)["ui"]["recent"], (Json{notes.string(), first.string()}));
    ASSERT_EQ(again.call("ui.theme", {{"value", "light"}})["ok"], true);
    ASSERT_EQ(again.call("ui.backstage", {{"value", true}, {"page", "open"}})["ok"], true);
    frames(again);
    auto pic = shots.take(again, "open-recent-next-run");
    ASSERT_TRUE(pic);
    EXPECT_GT(first_recent_row(*pic), 0);
}

// The dark page and the pens added on the Draw tab are kept in the settings file and are there
// again in the next run; a File view left open is not.
TEST(SettingsProgram, TheDarkPageAndThePensComeBackInTheNextRun) {
    REQUIRE_DISPLAY();
    Shots shots("settings-next-run");
    const fs::path kept = shots.dir / "profile";
    {
        Program p;
        ASSERT_TRUE(p.started());
        ASSERT_EQ(p.call("text.insert", {{"text", "Words on a dark page"}})["ok"], true);
        ASSERT_EQ(p.call("view.darkMode", {{"value", true}})["ok"], true);
        ASSERT_EQ(p.call("draw.addPen", {{"kind", "pen"}, {"color", "C00000"}, {"width", 3}})["ok"], true);
        const Json pens = inspect_after_frame(p)["ui"]["inkPens"];
        ASSERT_EQ(pens.size(), 1u) << pens;
        ASSERT_EQ(p.call("ui.backstage", {{"value", true}})["ok"], true);
        frames(p);
        ASSERT_EQ(p.quit(), std::optional<int>(0));
        const Json stored = Json::parse(std::ifstream(p.profile() / "ui.json"));
        EXPECT_EQ(stored["darkPage"], true);
        EXPECT_EQ(stored["inkPens"], pens);
        fs::create_directories(kept);
        fs::copy_file(p.profile() / "ui.json", kept / "ui.json");
    }
    Program again({}, {}, kept);
    ASSERT_TRUE(again.started());
    ASSERT_EQ(again.call("text.insert", {{"text", "Words on a dark page"}})["ok"], true);
    const Json ui = inspect_after_frame(again);
    EXPECT_EQ(ui["view"]["darkMode"], true);
    EXPECT_EQ(ui["ui"]["backstage"], false);
    EXPECT_EQ(ui["ui"]["inkPens"].size(), 1u) << ui["ui"]["inkPens"];
    ASSERT_EQ(again.call("draw.pen")["ok"], true);
    frames(again);
    ASSERT_TRUE(shots.take(again, "dark-page-next-run"));
}

// Without preferences the settings file is neither read nor written: quitting after a change of
// setting leaves it byte for byte as it was.
TEST(SettingsProgram, WithoutPreferencesTheSettingsFileStaysAsItWas) {
    REQUIRE_DISPLAY();
    TempFolder seed("qw_no_prefs_");
    const std::string before = "{\n  \"tab\": \"Insert\",\n  \"darkPage\": false\n}";
    { std::ofstream(seed.path() / "ui.json") << before; }
    Program p({"QUIREWELL_NO_PREFS=1"}, {}, seed.path());
    ASSERT_TRUE(p.started());
    EXPECT_EQ(inspect_after_frame(p)["ui"]["tab"], "Home") << "the settings file is not read";
    ASSERT_EQ(p.call("view.darkMode", {{"value", true}})["ok"], true);
    frames(p);
    ASSERT_EQ(p.quit(), std::optional<int>(0));
    std::ifstream in(p.profile() / "ui.json");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), before);
    for (const auto& e : fs::directory_iterator(p.profile()))
        EXPECT_FALSE(e.path().filename().string().starts_with(".ui.json")) << e.path();
}

// With the document closed, typing and formatting reach nothing: each such command is refused
// with the reason, also in the status line, and the empty session behind stays untouched; the
// commands that need no document still run, and a new document takes typing again.
TEST(NoDocumentProgram, CommandsThatNeedADocumentAreRefused) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("file.close", {{"force", true}})["ok"], true);
    Json ui = inspect_after_frame(p);
    ASSERT_EQ(ui["documentOpen"], false);
    ASSERT_EQ(ui["dirty"], false);
    const std::string refusal = "No document is open. Create a document or open one first.";
    for (const auto& [id, args] :
         std::vector<std::pair<std::string, Json>>{{"text.insert", {{"text", "typed"}}},
                                                   {"format.bold", Json::object()},
                                                   {"para.align", {{"align", "center"}}},
                                                   {"insert.table", {{"rows", 2}, {"cols", 2}}},
                                                   {"file.save", Json::object()},
                                                   {"file.saveAs", Json::object()},
                                                   {"file.print", Json::object()},
                                                   {"file.info", Json::object()}}) {
        const Json r = p.call(id, args);
        EXPECT_EQ(r["ok"], false) << id;
        EXPECT_EQ(r["error"], refusal) << id;
    }
    ASSERT_EQ(p.call("ui.text", {{"text", "keys"}})["ok"], true);
    ui = inspect_after_frame(p);
    EXPECT_EQ(ui["status"], refusal);
    EXPECT_EQ(ui["dirty"], false) << "nothing ran on the hidden session";
    EXPECT_EQ(ui["documentOpen"], false);
    EXPECT_EQ(p.call("ui.tab", {{"tab", "View"}})["ok"], true);
    EXPECT_EQ(p.call("view.ruler", Json::object())["ok"], true);

    ASSERT_EQ(p.call("file.new")["ok"], true);
    ASSERT_EQ(p.call("text.insert", {{"text", "typed"}})["ok"], true);
    ui = inspect_after_frame(p);
    EXPECT_EQ(ui["documentOpen"], true);
    EXPECT_EQ(ui["dirty"], true);
}

// Closing a document lets go of the pictures of its pages: the closed window shows no page and
// keeps no page image. Opening the file again draws it anew, as the first open drew it: the
// page area of the window looks the same.
TEST(NoDocumentProgram, CloseThenOpenAgainShowsTheDocumentAsBefore) {
    REQUIRE_DISPLAY();
    Shots shots("close-open");
    const fs::path file = shots.dir / "Headers.docx";
    fs::copy_file(fs::path(testdata_dir()) / "docx" / "Headers.docx", file);
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    // The inspection once the first page shows its own image.
    const auto shown = [&p] {
        Json ui;
        const bool drawn = until([&] {
            ui = inspect_after_frame(p);
            const Json& current = ui["pagesCurrent"];
            return current.is_array() && !current.empty() && current[0] == true;
        });
        EXPECT_TRUE(drawn) << "the pages are drawn";
        return ui;
    };
    ASSERT_EQ(p.call("file.open", {{"path", file.string()}})["ok"], true);
    const Json first = shown();
    ASSERT_GT(first["perf"]["pageImageBytes"].get<double>(), 0);
    const Json page = first["pages"][0];
    const auto first_pic = shots.take(p, "first-open");
    ASSERT_TRUE(first_pic);

    ASSERT_EQ(p.call("file.close", {{"force", true}})["ok"], true);
    const Json closed = inspect_after_frame(p);
    EXPECT_EQ(closed["documentOpen"], false);
    EXPECT_EQ(closed["perf"]["pageImageBytes"], 0) << "the closed document's page images are kept";
    EXPECT_EQ(closed["pages"], Json::array()) << "a closed window shows no page";
    const auto closed_pic = shots.take(p, "closed");
    ASSERT_TRUE(closed_pic);

    ASSERT_EQ(p.call("file.open", {{"path", file.string()}})["ok"], true);
    const Json again = shown();
    EXPECT_EQ(again["documentOpen"], true);
    EXPECT_EQ(again["pages"], first["pages"]) << "the pages are where the first open put them";
    const auto again_pic = shots.take(p, "open-again");
    ASSERT_TRUE(again_pic);
    shots.keep("close-open-", {"first-open", "closed", "open-again"});
    ASSERT_EQ(again_pic->width, first_pic->width);
    ASSERT_EQ(again_pic->height, first_pic->height);
    // The first page as the window shows it: the same pixels after the second open, and none of
    // its ink while the document is closed.
    const int x0 = std::max(0, int(page[0].get<double>())), y0 = std::max(0, int(page[1].get<double>()));
    const int x1 = std::min(first_pic->width, int(page[0].get<double>() + page[2].get<double>()));
    const int y1 = std::min(first_pic->height, int(page[1].get<double>() + page[3].get<double>()));
    ASSERT_LT(x0, x1);
    ASSERT_LT(y0, y1);
    // The caret blinks: the columns it stands in are left out of the comparison.
    const Json caret = again["caret"];
    ASSERT_TRUE(caret.is_object());
    EXPECT_EQ(caret, first["caret"]) << "the caret is at the start again";
    const double caret_x = caret["x"].get<double>();
    int differ = 0, ink_first = 0, ink_closed = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (std::abs(x - caret_x) > 3) differ += first_pic->at(x, y) != again_pic->at(x, y);
            ink_first += first_pic->ink(x, y);
            ink_closed += closed_pic->ink(x, y);
        }
    EXPECT_EQ(differ, 0) << "the page looks different after closing and opening again";
    EXPECT_GT(ink_first, 100) << "the page shows its text";
    EXPECT_LT(ink_closed, ink_first / 10) << "the closed window still shows the page's text";
}

// A page opened from an HTML file shows the picture stored beside the file, as a browser would.
TEST(HtmlFileProgram, ShowsThePictureBesideTheFile) {
    REQUIRE_DISPLAY();
    Shots shots("html-picture");
    const fs::path site = shots.dir / "site";
    fs::create_directories(site / "img");
    fs::copy_file(fs::path(testdata_dir()) / "pictures/grey-10x10.png", site / "img" / "grey.png");
    std::ofstream(site / "page.html") << "<p>Before</p><p><img src='img/grey.png' alt='Grey square' width=300 "
                                         "height=300></p><p>After</p>";
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("file.open", {{"path", (site / "page.html").string()}})["ok"], true);
    const fs::path page = shots.dir / "page1.png";
    ASSERT_EQ(p.call("ui.render", {{"page", 1}, {"scale", 1}, {"path", page.string()}})["ok"], true);
    const auto pic = read_png(page);
    ASSERT_TRUE(pic);
    // The square of 300 pixels (225 points), not its alternative text, fills some 50,000 pixels.
    int grey = 0;
    for (int y = 0; y < pic->height; ++y)
        for (int x = 0; x < pic->width; ++x) {
            const uint32_t c = pic->at(x, y);
            const int r = static_cast<int>(c >> 16), g = static_cast<int>((c >> 8) & 0xFF),
                      b = static_cast<int>(c & 0xFF);
            if (r < 235 && r > 20 && std::abs(r - g) < 8 && std::abs(g - b) < 8) ++grey;
        }
    EXPECT_GT(grey, 40000);
}

}  // namespace files_program_test
