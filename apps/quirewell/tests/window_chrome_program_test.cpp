// The real program under a display without a window manager: the title bar's empty area
// maximises and restores the window on a double click, full screen comes and goes with the view's
// setting, and a window size out of reach is refused; the program goes on answering throughout.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "testing/files.hpp"
#include "window_shots.hpp"
#include "x_input.hpp"

namespace window_chrome_program_test {

using namespace quirewell::testing;

Json window_state(Program& p) { return p.call("ui.inspect")["result"]["windowState"]; }

// Whether the dialog of that kind comes up.
bool dialog_shows(Program& p, const std::string& kind) {
    return until([&] {
        const Json d = p.call("ui.inspect")["result"]["dialog"];
        return d.is_object() && d.value("dialog", std::string()) == kind;
    });
}

TEST(WindowChromeProgram, ADoubleClickOnTheEmptyTitleBarMaximisesAndRestores) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    frames(p, 3);
    const Json ui = inspect_after_frame(p);
    ASSERT_EQ(ui["windowState"]["maximized"], false);
    // Between the Quick Access Toolbar and the document name: no control is there.
    const float x = ui["window"][0].get<float>() * 0.62f, y = 8;
    ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}, {"count", 2}})["ok"], true);
    EXPECT_TRUE(until([&] { return window_state(p)["maximized"] == true; })) << window_state(p);
    ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}, {"count", 2}})["ok"], true);
    EXPECT_TRUE(until([&] { return window_state(p)["maximized"] == false; })) << window_state(p);
    // A single click is no double click.
    ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}})["ok"], true);
    frames(p, 4);
    EXPECT_EQ(window_state(p)["maximized"], false);
}

// The document name is the Rename button: a double click there asks for a name and leaves the
// window as it is.
TEST(WindowChromeProgram, ADoubleClickOnTheDocumentNameRenamesAndDoesNotMaximise) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    frames(p, 3);
    const Json ui = inspect_after_frame(p);
    const float x = ui["window"][0].get<float>() * 0.5f, y = 19;
    ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}, {"count", 2}})["ok"], true);
    EXPECT_TRUE(dialog_shows(p, "renameDocument")) << p.call("ui.inspect")["result"]["dialog"];
    EXPECT_EQ(window_state(p)["maximized"], false);
}

// The AutoSave switch of a document that was never saved cannot simply be switched on: a click
// asks where to save it, and once saved there AutoSave is on, so the next change is written
// without a Save.
TEST(WindowChromeProgram, TheBlockedAutoSaveSwitchSavesFirstAndThenSavesEveryChange) {
    REQUIRE_DISPLAY();
    Shots shots("autosave-switch");
    Program p({"QUIREWELL_FILE_DIALOG=builtin", "TMPDIR=" + shots.dir.string(), "HOME=" + shots.dir.string()});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("text.insert", {{"text", "First words"}})["ok"], true);
    frames(p, 3);
    // The switch: 30 by 16 points right of the "AutoSave" label, on the bar's centre line.
    ASSERT_EQ(p.call("ui.click", {{"x", 76}, {"y", 19}})["ok"], true);
    const Json browser = browser_drawn(p);
    ASSERT_TRUE(browser.is_object()) << "Save As comes up; the status line says " << inspect_after_frame(p)["status"];
    EXPECT_EQ(browser["saving"], true);
    EXPECT_EQ(browser["fileName"], "Document1.docx");
    pick_typed_name(p, "kept");
    ASSERT_TRUE(until([&] {
        const Json ui = inspect_after_frame(p);
        return ui["fileBrowser"].is_null() && ui["title"] == "kept" && ui["dirty"] == false;
    })) << inspect_after_frame(p).dump().substr(0, 400);
    const auto written = fs::last_write_time(shots.dir / "kept.docx");
    // A change after the save is written by AutoSave: the document turns clean again by itself.
    ASSERT_EQ(p.call("text.insert", {{"text", " and more"}})["ok"], true);
    EXPECT_EQ(inspect_after_frame(p)["dirty"], true);
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["dirty"] == false; })) << "AutoSave is on";
    EXPECT_NE(fs::last_write_time(shots.dir / "kept.docx"), written);
}

// The runs of columns from the title bar's left end in which anything differs from the bar, as
// first and last column.
std::vector<std::pair<int, int>> title_bar_runs(const Picture& pic) {
    const uint32_t bar = pic.at(3, 3);
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < 120 && x < pic.width; ++x) {
        bool drawn = false;
        for (int y = 4; y < 34 && y < pic.height; ++y) drawn = drawn || pic.at(x, y) != bar;
        if (!drawn) continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    return runs;
}

// The AutoSave switch's capsule among those runs: the first about 30 points wide.
std::vector<std::pair<int, int>>::const_iterator autosave_capsule(const std::vector<std::pair<int, int>>& runs) {
    return std::find_if(runs.begin(), runs.end(), [](auto r) { return r.second - r.first >= 27; });
}

// AutoSave is on when the program starts: once Save As has given the document its file, the next
// change is written by itself, and the title bar's switch shows it on. Switched off, the file stays
// as it was while the user goes on trying things, however long the window waits, and the switch
// shows it off.
TEST(WindowChromeProgram, AutoSaveIsOnAtTheStartAndItsSwitchShowsEachState) {
    REQUIRE_DISPLAY();
    Shots shots("autosave-on");
    Program p({"TMPDIR=" + shots.dir.string(), "HOME=" + shots.dir.string()});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    ASSERT_EQ(p.call("text.insert", {{"text", "Kept words"}})["ok"], true);
    const fs::path file = shots.dir / "kept.docx";
    ASSERT_EQ(p.call("file.saveAs", {{"path", file.string()}})["result"]["saved"], true);
    const std::string saved = file_bytes(file);
    ASSERT_EQ(p.call("ui.text", {{"text", " and more"}})["ok"], true);
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["dirty"] == false; })) << "AutoSave writes the change";
    const std::string autosaved = file_bytes(file);
    EXPECT_TRUE(autosaved != saved);
    // The switch shows on: the middle of its capsule, between the knob's two places, is the
    // accent's blue.
    const auto blue = [](uint32_t c) { return int(c & 0xFF) > int((c >> 16) & 0xFF) + 60; };
    const auto on = shots.take(p, "on");
    ASSERT_TRUE(on);
    const auto runs = title_bar_runs(*on);
    const auto capsule = autosave_capsule(runs);
    ASSERT_NE(capsule, runs.end()) << "no switch in the title bar";
    EXPECT_TRUE(blue(on->at(capsule->first + 15, 19))) << std::hex << on->at(capsule->first + 15, 19);

    ASSERT_EQ(p.call("file.autosave")["result"], (Json{{"value", false}}));
    ASSERT_EQ(p.call("ui.text", {{"text", " and a trial"}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["dirty"] == true; }));
    // AutoSave would write a second and a half after the last edit: four seconds of frames see
    // none.
    const auto until_time = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while (std::chrono::steady_clock::now() < until_time) {
        inspect_after_frame(p);
        ASSERT_TRUE(file_bytes(file) == autosaved) << "AutoSave wrote the trial into the file while off";
    }
    EXPECT_EQ(inspect_after_frame(p)["dirty"], true);
    const auto off = shots.take(p, "off");
    ASSERT_TRUE(off);
    EXPECT_FALSE(blue(off->at(capsule->first + 15, 19))) << std::hex << off->at(capsule->first + 15, 19);
}

// A window saved at the far corner of a larger monitor would open partly off this one: it is
// centred on the monitor instead, and that place is what the settings then record.
TEST(WindowChromeProgram, AWindowSavedOnALargerMonitorOpensCentred) {
    REQUIRE_DISPLAY();
    Shots shots("other-monitor");
    const fs::path settings = shots.dir / "settings";
    fs::create_directories(settings);
    std::ofstream(settings / "ui.json") << R"({"window": {"position": [1700, 1000], "width": 1000, "height": 700,)"
                                        << R"( "maximized": false, "monitor": [2560, 1440]}})";
    Program p({}, {}, settings);
    ASSERT_TRUE(p.started());
    Json window;
    // The display of the tests is 1920 by 1200 points.
    EXPECT_TRUE(until([&] {
        window = inspect_after_frame(p)["ui"]["window"];
        return window["position"] == Json::array({460, 250});
    })) << window;
    EXPECT_EQ(window["monitor"], Json::array({1920, 1200})) << window;
}

// The account button shows the first two characters of the initials, also when they take more
// than one byte each: "ÉM" shows both letters, not "É" alone.
TEST(WindowChromeProgram, TheAccountButtonShowsTwoCharactersOfTheInitials) {
    REQUIRE_DISPLAY();
    Shots shots("account-initials");
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    const int width = static_cast<int>(inspect_after_frame(p)["window"][0].get<float>());
    // The account button: 26 points square, 10 points in from the right edge of the bar.
    auto button = [&](const std::string& initials) -> std::vector<uint32_t> {
        EXPECT_EQ(p.call("file.options", {{"initials", initials}})["ok"], true);
        frames(p, 2);
        const auto pic = shots.take(p, "initials");
        std::vector<uint32_t> out;
        if (!pic) return out;
        for (int y = 6; y < 32; ++y)
            for (int x = width - 36; x < width - 10; ++x) out.push_back(pic->at(x, y));
        return out;
    };
    const auto both = button("\u00C9M"), first = button("\u00C9"), other = button("\u00C9N");
    ASSERT_FALSE(both.empty());
    EXPECT_NE(both, first) << "the second letter is drawn";
    EXPECT_NE(both, other);
}

TEST(WindowChromeProgram, FullScreenComesAndGoesWithTheViewsSetting) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    frames(p, 3);
    const Json before = inspect_after_frame(p);
    ASSERT_EQ(before["windowState"]["fullScreen"], false);
    for (bool on : {true, false, true, false}) {
        SCOPED_TRACE(on);
        ASSERT_EQ(run(p, "view.fullScreen", {{"value", on}})["ok"], true);
        EXPECT_TRUE(until([&] { return window_state(p)["fullScreen"] == on; })) << window_state(p);
        // Drawn and shown at the new size: the program is still there and answers.
        const Json ui = inspect_after_frame(p);
        EXPECT_EQ(ui["view"]["fullScreen"], on);
        EXPECT_EQ(run(p, "document.setText", {{"text", "still here"}})["ok"], true);
    }
    EXPECT_EQ(p.call("ui.screenshot")["ok"], true);
}

// The AutoSave label and its switch stand in one row whose items are 2 points apart: between
// the last column the label's letters touch and the switch's capsule there are only the
// letter's own side and those 2 points.
TEST(WindowChromeProgram, TheAutoSaveSwitchStandsTwoPointsAfterItsLabel) {
    REQUIRE_DISPLAY();
    Shots shots("autosave-row");
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    frames(p, 3);
    const auto pic = shots.take(p, "title");
    ASSERT_TRUE(pic);
    // The label's letters touch each other or stand a column apart; the capsule is the first run
    // about 30 points wide.
    const auto runs = title_bar_runs(*pic);
    const auto capsule = autosave_capsule(runs);
    ASSERT_NE(capsule, runs.end()) << "no switch in the title bar";
    ASSERT_NE(capsule, runs.begin()) << "no label before the switch";
    const int gap = capsule->first - std::prev(capsule)->second - 1;
    EXPECT_GE(gap, 1);
    EXPECT_LE(gap, 3) << "the label ends at column " << std::prev(capsule)->second << ", the switch starts at "
                      << capsule->first;
}

// The title bar's band where the document name is centred, as pixels.
std::vector<uint32_t> title_band(const Picture& pic) {
    std::vector<uint32_t> out;
    for (int y = 0; y < 38 && y < pic.height; ++y)
        for (int x = pic.width / 4; x < pic.width * 3 / 4; ++x) out.push_back(pic.at(x, y));
    return out;
}

int ink_in(const Picture& pic) {
    int n = 0;
    for (int y = 0; y < 38 && y < pic.height; ++y)
        for (int x = pic.width / 4; x < pic.width * 3 / 4; ++x) n += pic.ink(x, y) ? 1 : 0;
    return n;
}

// A document named in Thai, Devanagari or Arabic shows its name in the title bar with the
// glyphs of a system face that has them: not as the toolkit's "?" stand-ins, which would draw
// the title exactly as a name of as many question marks does.
TEST(WindowChromeProgram, DocumentNamesInOtherScriptsShowTheirOwnGlyphs) {
    REQUIRE_DISPLAY();
    Shots shots("title-scripts");
    struct Case {
        const char* script;
        std::string name, marks;
    } cases[] = {{"thai", "\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22", "???????"},
                 {"devanagari", "\u0939\u093F\u0928\u094D\u0926\u0940", "??????"},
                 {"arabic", "\u0639\u0631\u0628\u064A", "????"}};
    Program p({"TMPDIR=" + shots.dir.string()});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    auto shot_of = [&](const std::string& stem, const std::string& shot) -> std::optional<Picture> {
        const fs::path file = shots.dir / (stem + ".txt");
        std::ofstream(file) << "Words.\n";
        const Json opened = p.call("file.open", {{"path", file.string()}});
        EXPECT_EQ(opened["ok"], true) << opened.dump();
        EXPECT_TRUE(until([&] { return p.call("ui.inspect")["result"]["title"] == stem; }))
            << p.call("ui.inspect")["result"]["title"];
        frames(p, 3);
        return shots.take(p, shot);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const auto named = shot_of(c.name, std::string(c.script));
        const auto marks = shot_of(c.marks, std::string(c.script) + "-marks");
        ASSERT_TRUE(named && marks);
        EXPECT_GT(ink_in(*named), 40) << "the title is drawn";
        EXPECT_NE(title_band(*named), title_band(*marks)) << "the name is drawn as question marks";
    }
}

TEST(WindowChromeProgram, AWindowSizeOutOfReachIsRefused) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    // Asked before the first frame too.
    for (const Json& size : {Json{{"width", 100000}, {"height", 100000}}, Json{{"width", 0}, {"height", 600}},
                             Json{{"width", 900}, {"height", -1}}}) {
        const Json r = p.call("ui.resize", size);
        EXPECT_EQ(r["ok"], false) << size;
        EXPECT_EQ(r["error"], "`width` and `height` must be from 1 to 16384 points") << size;
    }
    ASSERT_EQ(p.call("ui.resize", {{"width", 1000}, {"height", 700}})["ok"], true);
    EXPECT_TRUE(until([&] {
        return p.call("ui.inspect")["result"]["window"] == Json::array({1000, 700});
    })) << p.call("ui.inspect")["result"]["window"];
    EXPECT_EQ(p.call("ui.screenshot")["ok"], true);
}

// Each frame after a change of the window's size or state is drawn at the size the window has:
// the screenshot, read back from the frame, is the window's size, also once the frames no longer
// ask the server because the sizes agreed. (Without a window manager full screen leaves the
// window's size as it is.)
TEST(WindowChromeProgram, FramesAreDrawnAtTheWindowsSizeAfterEachChange) {
    REQUIRE_DISPLAY();
    Shots shots("window-sizes");
    Program p;
    ASSERT_TRUE(p.started());
    frames(p, 3);
    struct Step {
        const char* what;
        std::string method;
        Json params;
        std::optional<std::pair<int, int>> size;  // the size it gives, when the program chooses it
    };
    const Step steps[] = {
        {"smaller", "ui.resize", {{"width", 1000}, {"height", 700}}, std::pair(1000, 700)},
        {"larger", "ui.resize", {{"width", 1300}, {"height", 820}}, std::pair(1300, 820)},
        {"full screen", "view.fullScreen", {{"value", true}}, std::nullopt},
        {"full screen left", "view.fullScreen", {{"value", false}}, std::nullopt},
        {"smaller again", "ui.resize", {{"width", 900}, {"height", 650}}, std::pair(900, 650)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const Json r = step.method == "ui.resize" ? p.call(step.method, step.params) : run(p, step.method, step.params);
        ASSERT_EQ(r["ok"], true) << r;
        if (step.size) {
            ASSERT_TRUE(until([&] {
                return p.call("ui.inspect")["result"]["window"] == Json::array({step.size->first, step.size->second});
            })) << p.call("ui.inspect")["result"]["window"];
        } else {
            ASSERT_TRUE(until([&] { return window_state(p)["fullScreen"] == step.params["value"]; }))
                << window_state(p);
        }
        frames(p, 3);
        const Json window = inspect_now(p)["window"];
        const auto shot = shots.take(p, step.what);
        ASSERT_TRUE(shot);
        EXPECT_EQ(Json::array({shot->width, shot->height}), window) << "the frame is drawn at the window's size";
        if (step.size) {
            EXPECT_EQ(std::pair(shot->width, shot->height), *step.size);
        }
    }
}

// Mod+Q on the interface's own input (a script's keys) is a chord for the key map alone: with
// nothing bound to it the window stays, unchanged and unasked. Quitting by Ctrl+Q is the window's,
// from the desktop's keys (the quit chord program test).
TEST(WindowChromeProgram, ModQOnTheInterfacesInputReachesOnlyTheKeyMap) {
    REQUIRE_DISPLAY();
    {
        Program p;
        ASSERT_TRUE(p.started());
        frames(p, 3);
        ASSERT_EQ(p.call("ui.key", {{"key", "Q"}, {"ctrl", true}})["ok"], true);
        frames(p, 3);
        EXPECT_FALSE(p.wait_exit(1s)) << "the program goes on";
        EXPECT_TRUE(p.call("ui.inspect")["result"]["dialog"].is_null());
    }
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "unsaved"}})["ok"], true);
    frames(p, 3);
    ASSERT_EQ(p.call("ui.key", {{"key", "Q"}, {"ctrl", true}})["ok"], true);
    frames(p, 3);
    EXPECT_TRUE(p.call("ui.inspect")["result"]["dialog"].is_null()) << "no question about closing";
    EXPECT_EQ(run(p, "document.text")["result"]["text"], "unsaved");
    EXPECT_TRUE(p.running());
}

}  // namespace window_chrome_program_test

namespace window_chrome_program_test {

// The rectangle a key-tip badge of the top level gives its control: x, y, width, height.
Json badged(Program& p, const std::string& code) {
    pages_hold_keys(p);
    EXPECT_EQ(p.call("ui.key", {{"key", "F10"}})["ok"], true);
    Json box, k;
    until([&] {
        k = inspect_after_frame(p)["keytips"];
        for (const Json& b : k["badges"])
            if (b["code"] == code) box = b["rect"];
        return box.is_array();
    });
    EXPECT_TRUE(box.is_array()) << code << ": " << k.dump();
    EXPECT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    frames(p);
    return box;
}

// The title bar's row keeps its 2 points of spacing beside its gaps of 8: the Quick Access
// Toolbar starts 8 + 2 points after the 30-point AutoSave switch; from the right, the 26-point
// account button stands 10 points in, then 8 + 2 points, the 84-point community button while it
// shows and again 8 + 2, then the search box.
TEST(WindowChromeProgram, TheTitleBarsGapsKeepTheRowsSpacing) {
    REQUIRE_DISPLAY();
    Shots shots("right-group");
    for (const bool community : {true, false}) {
        const fs::path settings = shots.dir / (community ? "with" : "without");
        fs::create_directories(settings);
        std::ofstream(settings / "ui.json") << Json{{"showDiscord", community}, {"startScreen", false}}.dump();
        START_ALONE(own, {}, {}, settings);
        Program& p = own.program;
        ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
        const float width = inspect_after_frame(p)["window"][0].get<float>();
        const Json first = badged(p, "1");
        ASSERT_TRUE(first.is_array());
        const auto pic = shots.take(p, "title");
        ASSERT_TRUE(pic);
        const auto runs = title_bar_runs(*pic);
        const auto capsule = autosave_capsule(runs);
        ASSERT_NE(capsule, runs.end()) << "no switch in the title bar";
        EXPECT_NEAR(first[0].get<float>(), float(capsule->first) + 30 + 8 + 2, 1.0f);
        const Json box = badged(p, "Q");
        ASSERT_TRUE(box.is_array());
        EXPECT_EQ(box[2], 260);
        const float right = width - 10 - 26 - (8 + 2) - (community ? 84 + 8 + 2 : 0);
        EXPECT_FLOAT_EQ(box[0].get<float>() + box[2].get<float>(), right) << "community button " << community;
    }
}

// The first row from the top of the rectangle x0…x1 by y0…y1 that holds text: a pixel well darker
// than the light bar and box (the dimmed AutoSave label included); -1 when none.
int first_ink_row(const Picture& pic, int x0, int x1, int y0, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (pic.ink(x, y, 570)) return y;
    return -1;
}

// The search box's placeholder stands with its top 8.165 points above the bar's centre line,
// where the AutoSave label of the same size is centred on it: the placeholder's letters start
// about 2.4 points higher than the label's.
TEST(WindowChromeProgram, TheSearchPlaceholderStandsAboveTheCentreLine) {
    REQUIRE_DISPLAY();
    START_ALONE(own);
    Program& p = own.program;
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    const Json box = badged(p, "Q");
    Shots shots("search-placeholder");
    const auto pic = shots.take(p, "title");
    ASSERT_TRUE(box.is_array() && pic);
    // The label stands left of the switch's capsule.
    const std::vector<std::pair<int, int>> columns = title_bar_runs(*pic);
    const auto switch_at = autosave_capsule(columns);
    ASSERT_TRUE(switch_at != columns.end()) << "the switch is drawn";
    const int label = first_ink_row(*pic, 4, switch_at->first - 1, 0, 38);
    const int x = static_cast<int>(box[0].get<float>()), y = static_cast<int>(box[1].get<float>());
    const int placeholder = first_ink_row(*pic, x + 30, x + 200, y + 2, y + static_cast<int>(box[3].get<float>()) - 2);
    ASSERT_GE(label, 0);
    ASSERT_GE(placeholder, 0);
    EXPECT_GE(label - placeholder, 2) << "label " << label << ", placeholder " << placeholder;
    EXPECT_LE(label - placeholder, 5) << "label " << label << ", placeholder " << placeholder;
}

// The document name is centred in the bar's content area, between the 8-point left and the
// 10-point right margin: at a width that leaves it 12.5 points on each side of that centre before
// the search box (25 points of room, just enough), its Rename button is there; centred on the
// window's middle, one point further right, it would have 23 points and not be drawn at all.
TEST(WindowChromeProgram, TheNameIsCentredBetweenTheBarsMargins) {
    REQUIRE_DISPLAY();
    START_ALONE(own);
    Program& p = own.program;
    frames(p, 3);
    const float first_width = inspect_after_frame(p)["window"][0].get<float>();
    const Json box = badged(p, "Q");
    ASSERT_TRUE(box.is_array());
    // The search box's left end keeps its distance from the window's right edge.
    const float from_right = first_width - box[0].get<float>();
    const int width = static_cast<int>(std::lround(43 + 2 * from_right));
    ASSERT_EQ(p.call("ui.resize", {{"width", width}, {"height", 700}})["ok"], true);
    ASSERT_TRUE(until([&] { return p.call("ui.inspect")["result"]["window"] == Json::array({width, 700}); }));
    frames(p, 3);
    const Json moved = badged(p, "Q");
    ASSERT_TRUE(moved.is_array());
    ASSERT_FLOAT_EQ(moved[0].get<float>(), width - from_right);
    const float cx = (8 + width - 10) * 0.5f;
    ASSERT_EQ(p.call("ui.click", {{"x", cx}, {"y", 19}})["ok"], true);
    EXPECT_TRUE(dialog_shows(p, "renameDocument")) << p.call("ui.inspect")["result"]["dialog"];
}

// The status bar's right-hand group keeps 4 points between its widgets beside its gaps: the
// Focus button ends 8 + 4 points before the Read Mode button, which stands 4 points before Print
// Layout (drawn selected in print layout).
TEST(WindowChromeProgram, TheFocusButtonKeepsTheGroupsSpacingBesideItsGap) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    Shots shots("status-focus");
    const Json window = inspect_after_frame(p)["window"];
    const int width = static_cast<int>(window[0].get<float>()), height = static_cast<int>(window[1].get<float>());
    const int cy = height - 13, inside = cy - 8;  // the buttons are 20 high, centred in the 26-point bar
    // Edges are found where a fill covers at least half a pixel: the buttons stand on fractional
    // places.
    auto selected = [](uint32_t c) { return (c & 0xFF) > (0xF0 + 0xF8) / 2; };        // accent_soft on the bar
    auto hovered = [](uint32_t c) { return ((c >> 8) & 0xFF) < (0xE6 + 0xF0) / 2; };  // hover on the bar
    auto pic = shots.take(p, "print-selected");
    ASSERT_TRUE(pic);
    int print = -1;  // Print Layout's left edge: the start of its 22-point selected fill
    for (int x = width / 2; x + 20 < width && print < 0; ++x)
        if (selected(pic->at(x, inside)) && selected(pic->at(x + 20, inside))) print = x;
    ASSERT_GE(print, 0) << "no selected view button";
    const int read = print - 4 - 22;
    ASSERT_EQ(p.call("ui.move", {{"x", read - 32}, {"y", cy}})["ok"], true);
    frames(p, 2);
    pic = shots.take(p, "focus-hovered");
    ASSERT_TRUE(pic);
    ASSERT_TRUE(hovered(pic->at(read - 32, inside))) << "the Focus button is not hovered";
    int end = read - 32;  // the first column right of the Focus button's fill
    while (end < width && hovered(pic->at(end, inside))) ++end;
    EXPECT_NEAR(read - end, 12, 1) << "Focus ends at " << end << ", Read Mode starts at " << read;
}

// The program started, in the light look in a window of 1440 by 920 pixels.
bool light_window(Program& p) {
    return p.started() && p.call("ui.theme", {{"value", "light"}})["ok"] == true &&
           p.call("ui.resize", {{"width", 1440}, {"height", 920}})["ok"] == true;
}

// The inspection of the first frame drawn at an interface size in that window.
Json at_interface_size(Program& p, int percent) {
    EXPECT_EQ(p.call("ui.interfaceSize", {{"percent", percent}})["ok"], true);
    Json ui;
    EXPECT_TRUE(until([&] {
        ui = inspect_after_frame(p);
        return std::abs(ui["window"][0].get<float>() * float(percent) / 100 - 1440) < 1;
    })) << ui["window"].dump();
    return ui;
}

// The status bar is a strip filled in its colour inside a one-point outline in the border colour
// along all four edges, reaching the window's edges also at an interface size whose points do
// not divide the window's pixels.
TEST(WindowChromeProgram, TheStatusBarIsOutlinedOnEveryEdge) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(light_window(p));
    Shots shots("status-outline");
    for (const int percent : {100, 300}) {
        at_interface_size(p, percent);
        const auto pic = shots.take(p, std::to_string(percent));
        ASSERT_TRUE(pic);
        const int scale = percent / 100, w = pic->width, h = pic->height;
        const int top = h - 26 * scale, middle = h - 13 * scale;
        constexpr uint32_t kFill = 0xF0F0F0;
        // The border colour (E1E1E1) over the fill, its edge softened: darker than the fill.
        auto outline = [&](int x, int y) {
            const uint32_t c = pic->at(x, y);
            return (c & 0xFF) <= 0xE8 && ((c >> 8) & 0xFF) <= 0xE8 && (c >> 16) <= 0xE8;
        };
        const std::pair<int, int> edges[] = {{w / 3, top + scale / 2},   {w / 3, h - 1 - scale / 2},
                                             {scale / 2, middle},        {w - 1 - scale / 2, middle},
                                             {w - 2, h - 1 - scale / 2}, {1, h - 1 - scale / 2}};
        for (const auto& [x, y] : edges)
            EXPECT_TRUE(outline(x, y)) << percent << "%: " << x << "," << y << " is " << std::hex << pic->at(x, y);
        EXPECT_EQ(pic->at(6 * scale, middle), kFill) << percent << "%: inside the outline";
        EXPECT_EQ(pic->at(w / 3, h - 3 * scale), kFill) << percent << "%: inside the outline";
    }
    shots.keep("status-outline-", {"100", "300"});
}

// The status bar's items as drawn: the texts of one group, and the leftmost edge of the other.
struct StatusGroups {
    std::vector<std::string> left, right;
    std::vector<Json> left_rects;
    float right_start = 1e9f;
};
StatusGroups status_groups(const Json& ui) {
    StatusGroups g;
    for (const Json& item : ui["statusItems"]) {
        const Json& r = item["rect"];
        if (item["group"] == "right") {
            g.right.push_back(item["text"]);
            g.right_start = std::min(g.right_start, r[0].get<float>());
        } else {
            g.left.push_back(item["text"]);
            g.left_rects.push_back(r);
        }
    }
    return g;
}

// In a window too narrow for all of the status bar at a large interface size, the items on the
// left that would run into the right-hand group are left out, from the right and whole: the
// others keep their order, the right-hand group is drawn whole, and nothing is painted between
// the last item kept and the Focus button.
TEST(WindowChromeProgram, StatusItemsThatDoNotFitAreLeftOutBeforeTheRightHandGroup) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(light_window(p));
    const StatusGroups wide = status_groups(at_interface_size(p, 100));
    ASSERT_EQ(wide.left.size(), 3u) << "page, words and language";
    ASSERT_EQ(wide.right.size(), 8u);
    const Json ui = at_interface_size(p, 300);
    const StatusGroups narrow = status_groups(ui);
    ASSERT_EQ(narrow.right.size(), wide.right.size());
    EXPECT_TRUE(std::equal(narrow.right.begin() + 1, narrow.right.end(), wide.right.begin() + 1))
        << "the right-hand group is drawn whole";
    ASSERT_FALSE(narrow.left.empty()) << "the page item fits";
    EXPECT_LT(narrow.left.size(), wide.left.size()) << "the test needs an item that does not fit";
    EXPECT_TRUE(std::equal(narrow.left.begin(), narrow.left.end(), wide.left.begin())) << "left out from the right";
    float left_end = 0;
    for (std::size_t i = 0; i < narrow.left.size(); ++i) {
        const Json& r = narrow.left_rects[i];
        left_end = r[0].get<float>() + r[2].get<float>();
        EXPECT_LE(left_end, narrow.right_start) << narrow.left[i] << " runs under the right-hand group";
    }

    Shots shots("status-narrow");
    const auto pic = shots.take(p, "narrow");
    ASSERT_TRUE(pic);
    const float scale = float(pic->width) / ui["window"][0].get<float>();
    const float cy = ui["window"][1].get<float>() - 13;
    int painted = 0;
    for (int y = int((cy - 8) * scale); y < int((cy + 8) * scale); ++y)
        for (int x = int(std::ceil(left_end * scale)) + 1; x < int(narrow.right_start * scale) - 1; ++x)
            painted += pic->ink(x, y, 3 * 0xC0);
    EXPECT_EQ(painted, 0) << "text drawn between the last item kept and the Focus button";
    shots.keep("status-", {"narrow"});
}

}  // namespace window_chrome_program_test
