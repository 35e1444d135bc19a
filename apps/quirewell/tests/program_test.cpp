// The real program under a display, driven through its control channel: start-up, the key,
// requests, screenshots and quitting, and clients that misbehave.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "clipboard_turn.hpp"
#include "engine/recovery/store.hpp"
#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "recovery_copies.hpp"
#include "screenshot.hpp"
#include "testing/testdata.hpp"

// The file name of a generation's snapshot, which the test writes beside the store's own.
namespace quirewell::engine::recovery::desktop::detail {
std::string snapshot_name(uint64_t generation);
// Whether a name is a record id: 32 hexadecimal digits.
bool valid_id(std::string_view id);
}  // namespace quirewell::engine::recovery::desktop::detail

namespace program_test {

using namespace quirewell::testing;

TEST(Program, StartsDrivesAndQuits) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    EXPECT_EQ(fs::status(p.key_path()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    Json inspect = p.call("ui.inspect");
    ASSERT_EQ(inspect["ok"], true) << inspect.dump();
    EXPECT_EQ(inspect["id"], 1);
    EXPECT_EQ(inspect["result"]["window"], Json::array({1440, 920}));
    EXPECT_EQ(inspect["result"]["title"], "Document1");
    EXPECT_EQ(inspect["result"]["dirty"], false);
    EXPECT_EQ(inspect["result"]["ui"]["theme"], "light");

    Json set = p.call("engine.execute", {{"command", "document.setText"}, {"params", {{"text", "Hello there"}}}});
    EXPECT_EQ(set["ok"], true) << set.dump();
    Json text = p.call("document.text");
    EXPECT_NE(text.dump().find("Hello there"), std::string::npos) << text.dump();
    EXPECT_EQ(p.call("ui.inspect")["result"]["dirty"], true);

    // Unknown methods run as commands and say so; missing members are named.
    EXPECT_EQ(p.call("format.noSuchThing")["error"], "unknown command `format.noSuchThing`");
    EXPECT_EQ(p.call("engine.execute", Json::object())["error"], "missing `command`");
    EXPECT_EQ(p.call("ui.drag", {{"x", 1}, {"y", 2}})["error"], "missing x/y/toX/toY");
    EXPECT_EQ(p.call("ui.key", {{"key", "Ctrl"}})["error"], "unknown key");
    EXPECT_EQ(p.call("ui.key", {{"key", "RETURN"}})["result"]["queued"], true);
    EXPECT_EQ(p.call("ui.theme", {{"value", "blue"}})["error"], "unknown theme \"blue\"; use light, dark or system");

    // Quitting with unsaved changes needs {"force": true}; closing too.
    Json quit = p.call("app.quit");
    EXPECT_EQ(quit["ok"], false);
    EXPECT_NE(quit["error"].get<std::string>().find("unsaved changes"), std::string::npos);
    EXPECT_EQ(p.call("engine.execute", {{"command", "file.close"}})["ok"], false);
    EXPECT_TRUE(p.running());
    Json forced = p.call("app.quit", {{"force", true}});
    EXPECT_EQ(forced, (Json{{"id", forced["id"]}, {"ok", true}, {"result", Json::object()}}));
    EXPECT_EQ(p.wait_exit(10s), std::optional<int>(0));
    EXPECT_FALSE(fs::exists(p.key_path()));
    ASSERT_TRUE(fs::exists(p.profile() / "ui.json"));
    std::ifstream f(p.profile() / "ui.json");
    Json saved = Json::parse(f);
    EXPECT_EQ(saved["window"]["width"], 1440);
    EXPECT_EQ(saved["window"]["height"], 920);
}

// Whether the program has the encryption library mapped.
bool maps_encryption_library(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/libcrypto.so") != std::string::npos) return true;
    return false;
}

// The encryption library is not loaded as the program starts with a plain document, nor to save
// one; opening an encrypted document loads it, and the document opens with its password.
TEST(Program, TheEncryptionLibraryComesInWithTheFirstFileThatNeedsIt) {
    REQUIRE_DISPLAY();
    const fs::path dir = fs::temp_directory_path() / ("qw-crypto-lib-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path plain = dir / "Headers.docx", locked = dir / "locked.docx";
    fs::copy_file(fs::path(testdata_dir()) / "docx" / "Headers.docx", plain, fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(testdata_dir()) / "docx-encrypted" / "bug53475-password-is-pass.docx", locked,
                  fs::copy_options::overwrite_existing);
    Program p({}, {plain.string()});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.inspect")["result"]["title"], "Headers");
    const Json saved = p.call("file.saveAs", {{"path", (dir / "copy.docx").string()}});
    ASSERT_EQ(saved["ok"], true) << saved.dump();
    EXPECT_FALSE(maps_encryption_library(p.pid()));

    const Json refused = p.call("file.open", {{"path", locked.string()}, {"password", "wrong"}});
    EXPECT_EQ(refused["error"], "the password is incorrect") << refused.dump();
    EXPECT_TRUE(maps_encryption_library(p.pid()));
    const Json opened = p.call("file.open", {{"path", locked.string()}, {"password", "pass"}});
    ASSERT_EQ(opened["ok"], true) << opened.dump();
    EXPECT_EQ(opened["result"]["encrypted"], true);
    EXPECT_GT(opened["result"]["words"].get<int>(), 0);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(Program, ScreenshotsShowTheThemes) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    const fs::path dir = fs::temp_directory_path() / ("qw-shots-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* theme;
        uint32_t title_bar, workspace, status_bar, tab_strip, ribbon_body;
    };
    for (const Case& c : {Case{"light", 0xF0F0F0, 0xE6E6E6, 0xF0F0F0, 0xF0F0F0, 0xF9F9F9},
                          Case{"dark", 0x1F1F1F, 0x141414, 0x1F1F1F, 0x1F1F1F, 0x292929}}) {
        ASSERT_EQ(p.call("ui.theme", {{"value", c.theme}})["ok"], true);
        const fs::path shot = dir / (std::string(c.theme) + ".png");
        Json r = p.call("ui.screenshot", {{"path", shot.string()}});
        ASSERT_EQ(r["ok"], true) << r.dump();
        EXPECT_EQ(r["result"]["width"], 1440);
        auto pic = read_png(shot);
        ASSERT_TRUE(pic);
        EXPECT_EQ(pic->at(2, 2), c.title_bar) << c.theme;
        EXPECT_EQ(pic->at(20, 300), c.workspace) << c.theme;
        EXPECT_EQ(pic->at(2, pic->height - 3), c.status_bar) << c.theme;
        EXPECT_EQ(pic->at(3, 38 + 12), c.tab_strip) << c.theme;
        EXPECT_EQ(pic->at(3, 38 + 30 + 50), c.ribbon_body) << c.theme;
        EXPECT_EQ(pic->at(pic->width / 2, 300), 0xFFFFFFu) << "the empty page";
    }
    // Pictures go only where scripts may write.
    Json outside = p.call("ui.screenshot", {{"path", "/etc/qw-not-allowed.png"}});
    EXPECT_EQ(outside["ok"], false);
    EXPECT_NE(outside["error"].get<std::string>().find("outside the write root"), std::string::npos);
    // Without a path the picture comes back as base64 text.
    Json inline_shot = p.call("ui.screenshot");
    EXPECT_EQ(inline_shot["ok"], true);
    EXPECT_GT(inline_shot["result"]["png"].get<std::string>().size(), 1000u);
    fs::remove_all(dir);
}

// The page of a picture's rectangle [x, y, w, h] from ui.inspect: how many pixels of its upper
// third are dark ink, and whether a margin point is the page's white.
struct PageFacts {
    int ink = 0;
    bool white_margin = false;
};

PageFacts page_facts(const Picture& pic, const Json& rect) {
    const int x = rect[0].get<int>(), y = rect[1].get<int>(), w = rect[2].get<int>(), h = rect[3].get<int>();
    PageFacts f;
    f.white_margin = pic.at(x + 8, y + 8) == 0xFFFFFFu;
    for (int py = std::max(y, 0); py < std::min(y + h / 3, pic.height); ++py)
        for (int px = std::max(x, 0); px < std::min(x + w, pic.width); ++px) {
            const uint32_t c = pic.at(px, py);
            f.ink += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 300;
        }
    return f;
}

TEST(Program, DocumentAreaShowsTheLaidOutPages) {
    REQUIRE_DISPLAY();
    Program p({}, {"--sample"});
    ASSERT_TRUE(p.started());
    const fs::path shot = fs::temp_directory_path() / ("qw-canvas-" + std::to_string(::getpid()) + ".png");
    // Page images are drawn off the interface thread: frames show blank pages until they arrive.
    auto settled = [&](auto&& done) {
        for (int i = 0; i < 100; ++i) {
            Json r = p.call("ui.screenshot", {{"path", shot.string()}});
            if (r["ok"] != true) return std::optional<Picture>();
            auto pic = read_png(shot);
            if (pic && done(*pic)) return pic;
            std::this_thread::sleep_for(100ms);
        }
        return std::optional<Picture>();
    };
    ASSERT_EQ(p.call("ui.screenshot")["ok"], true);  // answered once frames have been drawn
    Json first = p.call("ui.inspect")["result"];
    ASSERT_GE(first["pages"].size(), 1u) << first.dump();
    Json rect = first["pages"][0];
    auto pic = settled([&](const Picture& pic) { return page_facts(pic, rect).ink > 200; });
    ASSERT_TRUE(pic) << "no text ink on the first page";
    const PageFacts before = page_facts(*pic, rect);
    EXPECT_TRUE(before.white_margin);
    // Beside the page, right of the vertical ruler's strip.
    const int beside = first["canvasRect"][0].get<int>() + 10;
    EXPECT_EQ(pic->at(beside, rect[1].get<int>() + 40), 0xE6E6E6u) << "the workspace beside the page";

    // The wheel scrolls the stacked pages up; the first page's place follows.
    const Json canvas = first["canvasRect"];
    const float cx = canvas[0].get<float>() + canvas[2].get<float>() / 2, cy = canvas[1].get<float>() + 100;
    ASSERT_EQ(p.call("ui.wheel", {{"x", cx}, {"y", cy}, {"dy", -3}, {"unit", "line"}})["ok"], true);
    ASSERT_TRUE(settled([](const Picture&) { return true; }));
    Json scrolled = p.call("ui.inspect")["result"]["pages"][0];
    EXPECT_LT(scrolled[1].get<float>(), rect[1].get<float>()) << scrolled.dump();
    // Scrolling stops at the top.
    ASSERT_EQ(p.call("ui.wheel", {{"x", cx}, {"y", cy}, {"dy", 50}, {"unit", "line"}})["ok"], true);
    ASSERT_TRUE(settled([](const Picture&) { return true; }));
    EXPECT_EQ(p.call("ui.inspect")["result"]["pages"][0][1], rect[1]);

    // An edit lays the document out again and the page is drawn anew: with the body text gone only
    // the running head is left.
    ASSERT_EQ(p.call("engine.execute", {{"command", "document.setText"}, {"params", {{"text", " "}}}})["ok"], true);
    Json after = p.call("ui.inspect")["result"]["pages"];
    ASSERT_GE(after.size(), 1u);
    EXPECT_TRUE(settled([&](const Picture& pic) { return page_facts(pic, after[0]).ink < before.ink / 3; }))
        << "the page still shows the former text";
    fs::remove(shot);
    p.call("app.quit", {{"force", true}});
}

// The canvas under the mouse and the keyboard: a click places the caret where it points, typing
// and the edit keys change the text there, a drag selects, and the picture shows the caret and the
// selection.
TEST(Program, CanvasPlacesTheCaretTypesAndSelects) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"}, {"--sample"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.screenshot")["ok"], true);
    auto inspect = [&] { return p.call("ui.inspect")["result"]; };
    auto text = [&] { return p.call("document.text")["result"]["text"].get<std::string>(); };
    // Scripted input is taken a step a frame: wait until what it does shows.
    auto until = [&](auto&& done) {
        for (int i = 0; i < 100; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    };
    const Json start = inspect();
    ASSERT_TRUE(start["caret"].is_object()) << start.dump();
    EXPECT_EQ(start["focused"], true) << "the pages take the keyboard at start";
    const std::string before = text();

    // A click on the page at (200, 200) pt puts the caret on the line there.
    Json click = p.call("ui.clickText", {{"page", 0}, {"x", 200}, {"y", 200}});
    ASSERT_EQ(click["ok"], true) << click.dump();
    const float sx = click["result"]["screen"][0].get<float>(), sy = click["result"]["screen"][1].get<float>();
    ASSERT_TRUE(until([&] { return inspect()["caret"] != start["caret"]; }));
    Json caret = inspect()["caret"];
    EXPECT_NEAR(caret["x"].get<float>(), sx, 8) << caret.dump();
    EXPECT_LE(caret["y"].get<float>(), sy);
    EXPECT_GE(caret["y"].get<float>() + caret["h"].get<float>(), sy);

    // Typing goes in at the caret; Backspace and the arrows go through the key map.
    ASSERT_EQ(p.call("ui.text", {{"text", "Qz"}})["ok"], true);
    ASSERT_EQ(p.call("ui.key", {{"key", "BackSpace"}})["ok"], true);
    ASSERT_EQ(p.call("ui.key", {{"key", "Left"}})["ok"], true);
    ASSERT_EQ(p.call("ui.text", {{"text", "@"}})["ok"], true);
    ASSERT_TRUE(until([&] { return text().find("@Q") != std::string::npos; })) << text().substr(0, 400);
    EXPECT_EQ(text().size(), before.size() + 2) << "Qz, less the z, and @";

    // The caret shows right after a command: a dark line down its column. It blinks, and a busy
    // machine may take the picture in its dark half: a few tries.
    const fs::path shot = fs::temp_directory_path() / ("qw-caret-" + std::to_string(::getpid()) + ".png");
    std::optional<Picture> pic;
    bool caret_seen = false;
    for (int attempt = 0; attempt < 8 && !caret_seen; ++attempt) {
        ASSERT_EQ(p.call(attempt % 2 ? "caret.left" : "caret.right")["ok"], true);
        caret = inspect()["caret"];
        ASSERT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);
        pic = read_png(shot);
        ASSERT_TRUE(pic);
        const int x = static_cast<int>(std::round(caret["x"].get<float>()));
        const int y0 = static_cast<int>(caret["y"].get<float>()) + 2;
        const int y1 = static_cast<int>(caret["y"].get<float>() + caret["h"].get<float>()) - 2;
        int dark = 0;
        for (int y = y0; y < y1; ++y) {
            const uint32_t c = pic->at(x, y);
            dark += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 200;
        }
        caret_seen = dark == y1 - y0;
    }
    EXPECT_TRUE(caret_seen) << "the caret line at " << caret.dump();

    // A drag across the page selects from its press to its release, shown tinted.
    const Json page = inspect()["pages"][0];
    const float px = page[0].get<float>(), py = page[1].get<float>();
    ASSERT_EQ(p.call("ui.drag", {{"x", px + 150}, {"y", py + 330}, {"toX", px + 500}, {"toY", py + 400}})["ok"], true);
    std::string selected;
    ASSERT_TRUE(until([&] {
        ClipboardTurn turn;
        selected = p.call("edit.copy")["result"]["text"].get<std::string>();
        return selected.size() > 40;
    })) << selected;
    ASSERT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);
    pic = read_png(shot);
    ASSERT_TRUE(pic);
    int tinted = 0;
    for (int y = static_cast<int>(py) + 340; y < static_cast<int>(py) + 390; ++y)
        for (int x = static_cast<int>(px) + 100; x < static_cast<int>(px) + 500; ++x) {
            const uint32_t c = pic->at(x, y);
            const int r = (c >> 16) & 0xFF, b = c & 0xFF;
            tinted += r > 150 && r < 235 && b - r > 6;
        }
    EXPECT_GT(tinted, 2000) << "the selection's tint";
    fs::remove(shot);
    p.call("app.quit", {{"force", true}});
}

// Page images are drawn again only for pages that changed; the former image shows meanwhile.
// Dark page mode draws the pages dark; Mod+wheel zooms about the pointer.
TEST(Program, PageImagesFollowEditsViewsAndZoom) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"}, {"--sample"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.screenshot")["ok"], true);
    ASSERT_EQ(p.call("view.zoom", {{"value", 40}})["ok"], true);
    auto inspect = [&] { return p.call("ui.inspect")["result"]; };
    auto drawn = [&] { return inspect()["perf"]["pagesDrawn"].get<uint64_t>(); };
    // Waits until no page image has been drawn for a while, and says how many were.
    auto settle = [&] {
        uint64_t last = drawn();
        for (int quiet = 0, i = 0; quiet < 4 && i < 200; ++i) {
            ASSERT_EQ(p.call("ui.screenshot")["ok"], true);
            const uint64_t now = drawn();
            quiet = now == last ? quiet + 1 : 0;
            last = now;
        }
    };
    settle();
    const Json pages = inspect()["pages"];
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NEAR(inspect()["scale"].get<float>(), 0.4f * 4 / 3, 1e-4);
    const Json area = inspect()["canvasRect"];
    EXPECT_LT(pages[1][1].get<float>() + pages[1][3].get<float>(), area[1].get<float>() + area[3].get<float>())
        << "both pages show";
    EXPECT_EQ(pages[1][1], pages[0][1]) << "side by side";
    const uint64_t first = drawn();

    // A word typed on the first page draws that page again, not the second.
    ASSERT_EQ(p.call("text.insert", {{"text", "Now "}})["ok"], true);
    settle();
    EXPECT_EQ(drawn(), first + 1);

    // Dark pages: the paper turns dark grey, and every page is drawn again.
    ASSERT_EQ(p.call("view.darkMode", {{"value", true}})["ok"], true);
    settle();
    EXPECT_EQ(drawn(), first + 3);
    const fs::path shot = fs::temp_directory_path() / ("qw-dark-" + std::to_string(::getpid()) + ".png");
    ASSERT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);
    auto pic = read_png(shot);
    ASSERT_TRUE(pic);
    const Json rect = inspect()["pages"][1];
    const uint32_t paper = pic->at(rect[0].get<int>() + 6, rect[1].get<int>() + rect[3].get<int>() - 6);
    EXPECT_LT((paper >> 16) & 0xFF, 0x60u) << std::hex << paper;
    fs::remove(shot);
    ASSERT_EQ(p.call("view.darkMode", {{"value", false}})["ok"], true);

    // Mod+wheel over the pages zooms in about the pointer.
    const Json canvas = inspect()["canvasRect"];
    const float cx = canvas[0].get<float>() + canvas[2].get<float>() / 2, cy = canvas[1].get<float>() + 200;
    ASSERT_EQ(p.call("ui.wheel", {{"x", cx}, {"y", cy}, {"dy", 2}, {"unit", "line"}, {"ctrl", true}})["ok"], true);
    settle();
    EXPECT_NEAR(inspect()["view"]["zoom"].get<float>(), 0.4f * std::exp(0.2f), 0.01f);
    p.call("app.quit", {{"force", true}});
}

TEST(Program, RibbonFollowsTheLayoutAndTheChosenTab) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.screenshot")["ok"], true);  // answered once frames have been drawn
    Json ribbon = p.call("ui.inspect")["result"]["ribbon"];
    EXPECT_EQ(ribbon["tabs"], Json::array({"File", "Home", "Insert", "Draw", "Design", "Layout", "References",
                                           "Mailings", "Review", "View", "Developer", "Zotero", "Help"}));
    EXPECT_EQ(ribbon["tab"], "Home");
    EXPECT_EQ(ribbon["qat"], Json::array({"file.save", "edit.undo", "edit.redo"}));
    // Title bar 38, tab row 30, body 94: the document area starts under them, the pages below the
    // ruler's 22-point strip.
    EXPECT_EQ(p.call("ui.inspect")["result"]["canvasRect"][1], 162 + 22);

    // A click on a tab chooses it; a tab that is not listed falls back to Home.
    EXPECT_EQ(p.call("ui.click", {{"x", 3}, {"y", 38 + 12}})["ok"], true);  // the strip's margin: nothing
    EXPECT_EQ(p.call("ui.tab", {{"tab", "Review"}})["result"]["tab"], "Review");
    EXPECT_EQ(p.call("ui.inspect")["result"]["ribbon"]["tab"], "Review");
    // Requests are answered before a frame is drawn: a picture waits for the frames after them.
    auto drawn = [&] { ASSERT_EQ(p.call("ui.screenshot")["ok"], true); };
    p.call("ui.tab", {{"tab", "Table Design"}});
    drawn();
    EXPECT_EQ(p.call("ui.inspect")["result"]["ribbon"]["tab"], "Home");

    // Collapsing leaves the tab row only.
    EXPECT_EQ(p.call("ui.collapseRibbon")["result"]["collapsed"], true);
    drawn();
    Json collapsed = p.call("ui.inspect")["result"];
    EXPECT_EQ(collapsed["canvasRect"][1], 68 + 22);
    EXPECT_EQ(collapsed["ui"]["ribbonCollapsed"], true);
    p.call("ui.collapseRibbon");

    // At 200 % every point takes two pixels: the window holds half as many points.
    EXPECT_EQ(p.call("ui.interfaceSize", {{"percent", 200}})["result"], (Json{{"auto", false}, {"percent", 200}}));
    drawn();
    Json big = p.call("ui.inspect")["result"];
    EXPECT_EQ(big["window"], Json::array({720, 460}));
    EXPECT_EQ(big["canvasRect"][1], 162 + 22);
    {
        const fs::path shot = fs::temp_directory_path() / ("qw-scale-" + std::to_string(::getpid()) + ".png");
        ASSERT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);
        auto pic = read_png(shot);
        ASSERT_TRUE(pic);
        EXPECT_EQ(pic->width, 1440);
        EXPECT_EQ(pic->at(3, 118), 0xF0F0F0u) << "the tab row, twice as tall";
        EXPECT_EQ(pic->at(10, 2 * 118), 0xF9F9F9u) << "the ribbon body";
        fs::remove(shot);
    }
    p.call("ui.interfaceSize", {{"percent", "auto"}});

    // The File view's Options page replaces the whole window, on the pane asked for.
    p.call("ui.backstage", {{"value", true}, {"page", "options"}, {"pane", "advanced"}});
    drawn();
    Json options = p.call("ui.inspect")["result"];
    EXPECT_EQ(options["dialog"], (Json{{"name", "options"}, {"pane", "advanced"}}));
    EXPECT_EQ(options["canvasRect"], nullptr);
    const fs::path shot = fs::temp_directory_path() / ("qw-options-" + std::to_string(::getpid()) + ".png");
    ASSERT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);
    auto pic = read_png(shot);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->at(422, 300), 0xE1E1E1u) << "the divider beside the pane list";
    EXPECT_EQ(pic->at(420, 300), 0xF9F9F9u);
    fs::remove(shot);
}

// The locale the program starts in is the system locale of the whole run: keypad codes read from
// the DOS code page it suggests, and the "system" numerals take its digit shapes on the page.
TEST(Program, TheStartingLocaleChoosesCodePagesAndDigitShapes) {
    REQUIRE_DISPLAY();
    const std::vector<std::string> clear{"LC_ALL=", "LC_NUMERIC=", "QUIREWELL_CARET_GLIDE_MS=0"};
    struct Case {
        const char* lang;
        const char* keypad155;  // code page 850 or 437
    };
    for (const Case& c : {Case{"LANG=de_DE.UTF-8", "\u00F8"}, Case{"LANG=en_US.UTF-8", "\u00A2"}}) {
        SCOPED_TRACE(c.lang);
        std::vector<std::string> env = clear;
        env.push_back(c.lang);
        Program p(env);
        ASSERT_TRUE(p.started());
        const Json typed = p.call("text.typeCode", {{"code", "155"}});
        ASSERT_EQ(typed["ok"], true) << typed.dump();
        EXPECT_EQ(typed["result"]["char"], std::string(c.keypad155));
        p.call("app.quit", {{"force", true}});
    }

    std::vector<std::string> env = clear;
    env.push_back("LANG=ar_EG.UTF-8");
    Program p(env);
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("document.setText", {{"text", "1234567890 1234567890\n\n\n\n\n\n\n\n\n\n\n\n\nend"}})["ok"], true);
    ASSERT_EQ(p.call("caret.set", {{"pos", {{"story", "body"}, {"path", {13}}, {"off", 0}}}})["ok"], true);
    const fs::path shot = fs::temp_directory_path() / ("qw-numerals-" + std::to_string(::getpid()) + ".png");
    // Ink per column of the page's top band (the first lines, above the caret's paragraph).
    auto band = [&]() -> std::optional<std::vector<int>> {
        if (p.call("ui.screenshot", {{"path", shot.string()}})["ok"] != true) return std::nullopt;
        const Json rect = p.call("ui.inspect")["result"]["pages"][0];
        auto pic = read_png(shot);
        if (!pic || !rect.is_array()) return std::nullopt;
        const int x = rect[0].get<int>(), y = rect[1].get<int>(), w = rect[2].get<int>(), h = rect[3].get<int>();
        std::vector<int> ink(static_cast<size_t>(std::max(w, 0)), 0);
        for (int py = std::max(y, 0); py < std::min(y + h / 6, pic->height); ++py)
            for (int px = 0; px < w; ++px) ink[static_cast<size_t>(px)] += pic->ink(x + px, py);
        return ink;
    };
    auto total = [](const std::vector<int>& v) { return std::accumulate(v.begin(), v.end(), 0); };
    // Page images are drawn off the interface thread: the band is read until it shows what is asked.
    auto settled = [&](auto&& done) -> std::optional<std::vector<int>> {
        for (int i = 0; i < 100; ++i) {
            if (auto b = band(); b && total(*b) > 0 && done(*b)) return b;
            std::this_thread::sleep_for(100ms);
        }
        return std::nullopt;
    };
    ASSERT_EQ(p.call("view.numeral", {{"value", "arabic"}})["ok"], true);
    std::optional<std::vector<int>> latin = settled([](const std::vector<int>&) { return true; });
    ASSERT_TRUE(latin);
    ASSERT_EQ(p.call("view.numeral", {{"value", "hindi"}})["ok"], true);
    std::optional<std::vector<int>> hindi = settled([&](const std::vector<int>& b) { return b != *latin; });
    ASSERT_TRUE(hindi) << "the Arabic-Indic digits never showed";
    ASSERT_EQ(p.call("view.numeral", {{"value", "system"}})["ok"], true);
    EXPECT_TRUE(settled([&](const std::vector<int>& b) { return b == *hindi; }))
        << "an Arabic system locale shows the system numerals as Arabic-Indic digits";
    fs::remove(shot);
    p.call("app.quit", {{"force", true}});
}

// The interface language is the editing language: a fresh document takes the tag of a language
// that has one, and commands that sort or compare text fall back on it.
TEST(Program, TheInterfaceLanguageIsTheEditingLanguageOfAFreshDocument) {
    REQUIRE_DISPLAY();
    struct Case {
        const char* language;
        const char* lang;
    };
    for (const Case& c : {Case{"QUIREWELL_LANGUAGE=it", "it-IT"}, Case{"QUIREWELL_LANGUAGE=pl", "pl-PL"},
                          Case{"QUIREWELL_LANGUAGE=de", "en-US"}}) {
        SCOPED_TRACE(c.language);
        Program p({c.language});
        ASSERT_TRUE(p.started());
        const Json state = p.call("format.state");
        ASSERT_EQ(state["ok"], true) << state.dump();
        EXPECT_EQ(state["result"]["lang"], std::string(c.lang));
        p.call("app.quit", {{"force", true}});
    }
}

TEST(Program, OptionsAndRibbonCommandsReachTheWindow) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    // Without a setting the Options command opens the Options page at the pane asked for.
    Json opened = p.call("file.options", {{"pane", "proofing"}});
    ASSERT_EQ(opened["ok"], true) << opened.dump();
    EXPECT_EQ(opened["result"]["opened"], true);
    EXPECT_EQ(p.call("ui.inspect")["result"]["dialog"], (Json{{"name", "options"}, {"pane", "proofing"}}));
    // With one it changes the setting and opens nothing more.
    Json added = p.call("file.options", {{"addWords", {"Zorblat"}}, {"initials", "VD"}});
    EXPECT_EQ(added["result"]["opened"], false);
    EXPECT_EQ(added["result"]["dictionary"], Json::array({"zorblat"}));
    EXPECT_EQ(p.call("file.options", {{"units", "Inches"}})["error"],
              "bad parameters: `units` is one of inches, centimeters, millimeters, points, picas, auto");
    p.call("ui.closeDialog");

    // The toolbar follows the ribbon customisation command.
    auto drawn = [&] { ASSERT_EQ(p.call("ui.screenshot")["ok"], true); };
    Json qat = p.call("tools.customizeRibbon", {{"qatAdd", "format.bold"}});
    ASSERT_EQ(qat["ok"], true) << qat.dump();
    drawn();
    EXPECT_EQ(p.call("ui.inspect")["result"]["ribbon"]["qat"],
              Json::array({"file.save", "edit.undo", "edit.redo", "format.bold"}));
    EXPECT_EQ(p.call("tools.customizeRibbon", {{"hide", "Nowhere"}})["ok"], false);
    // Without a change the customisation commands open their dialogs.
    p.call("tools.customizeRibbon", {{"page", "qat"}});
    Json customize = p.call("ui.inspect")["result"]["dialog"];
    EXPECT_EQ(customize["dialog"], "customizeRibbon");
    EXPECT_EQ(customize["form"]["page"], "quickAccess");
    drawn();
    p.call("tools.customizeKeyboard");
    drawn();
    customize = p.call("ui.inspect")["result"]["dialog"];
    EXPECT_EQ(customize["dialog"], "customizeKeyboard");
    EXPECT_EQ(customize["form"]["category"], "File");
    EXPECT_EQ(customize["form"]["confirmReset"], false);
    // The chord field holds the keyboard: a chord with a modifier is captured, a bare letter is
    // not, and Escape there closes the dialog.
    auto pressed = [&] { return p.call("ui.inspect")["result"]["dialog"]["form"]["pressed"]; };
    ASSERT_EQ(p.call("engine.execute", {{"command", "document.setText"}, {"params", {{"text", "Hello"}}}})["ok"], true);
    ASSERT_EQ(p.call("engine.execute", {{"command", "select.all"}})["ok"], true);
    p.call("ui.key", {{"key", "K"}, {"cmd", true}, {"shift", true}});
    drawn();
    drawn();
    EXPECT_EQ(pressed(), "Mod+Shift+K");
    // The chord went to the dialog only: the text behind it did not become small capitals.
    EXPECT_EQ(p.call("engine.execute", {{"command", "format.state"}})["result"]["smallCaps"], false);
    p.call("ui.key", {{"key", "A"}});
    p.call("ui.key", {{"key", "F5"}, {"alt", true}});
    drawn();
    drawn();
    EXPECT_EQ(pressed(), "Alt+F5");
    p.call("ui.key", {{"key", "Escape"}});
    drawn();
    drawn();
    EXPECT_EQ(p.call("ui.inspect")["result"]["dialog"], nullptr);
    p.call("tools.customizeKeyboard");
    drawn();
    p.call("ui.closeDialog");
    EXPECT_EQ(p.call("ui.inspect")["result"]["dialog"], nullptr);

    // The words, the initials and the toolbar are kept in the settings.
    ASSERT_EQ(p.call("app.quit", {{"force", true}})["ok"], true);
    ASSERT_EQ(p.wait_exit(10s), std::optional<int>(0));
    std::ifstream f(p.profile() / "ui.json");
    Json saved = Json::parse(f);
    EXPECT_EQ(saved["dictionary"], Json::array({"zorblat"}));
    EXPECT_EQ(saved["initials"], "VD");
    EXPECT_EQ(saved["ribbon"]["qat"], Json::array({"file.save", "edit.undo", "edit.redo", "format.bold"}));
}

TEST(Program, ColourDialogOpensOverTheWindow) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    auto drawn = [&] { ASSERT_EQ(p.call("ui.screenshot")["ok"], true); };
    EXPECT_EQ(p.call("ui.dialog", {{"name", "colors"}})["result"], (Json{{"dialog", "colors"}}));
    drawn();
    Json dialog = p.call("ui.inspect")["result"]["dialog"];
    EXPECT_EQ(dialog["dialog"], "colors");
    EXPECT_EQ(dialog["form"]["tab"], "standard");
    EXPECT_EQ(dialog["form"]["rgb"], "000000");
    EXPECT_EQ(dialog["form"]["current"], nullptr);
    const fs::path shot = fs::temp_directory_path() / ("qw-colors-" + std::to_string(::getpid()) + ".png");
    ASSERT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);
    auto pic = read_png(shot);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->at(3, 118), 0x979797u) << "the ribbon body (F9F9F9) under the backdrop of black at alpha 100";
    fs::remove(shot);

    // Escape closes it unapplied; Enter applies the new colour, which joins the recent colours.
    p.call("ui.key", {{"key", "Escape"}});
    drawn();
    drawn();
    EXPECT_EQ(p.call("ui.inspect")["result"]["dialog"], nullptr);
    EXPECT_EQ(p.call("ui.inspect")["result"]["ui"]["recentColors"], Json::array());
    EXPECT_EQ(p.call("ui.dialog", {{"name", "colors"}, {"tab", "custom"}})["ok"], true);
    drawn();
    EXPECT_EQ(p.call("ui.inspect")["result"]["dialog"]["form"]["tab"], "custom");
    p.call("ui.key", {{"key", "Enter"}});
    drawn();
    drawn();
    Json after = p.call("ui.inspect")["result"];
    EXPECT_EQ(after["dialog"], nullptr);
    EXPECT_EQ(after["ui"]["recentColors"], Json::array({"000000"}));
    // A name that is no dialog opens nothing and says so.
    EXPECT_EQ(p.call("ui.dialog", {{"name", "palette"}})["result"], (Json{{"dialog", nullptr}}));
}

TEST(Program, AboutDialogShowsTheCredits) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    auto drawn = [&] { ASSERT_EQ(p.call("ui.screenshot")["ok"], true); };
    EXPECT_EQ(p.call("ui.dialog", {{"name", "contributors"}})["result"], (Json{{"dialog", "about"}}));
    drawn();
    EXPECT_EQ(p.call("ui.inspect")["result"]["dialog"], (Json{{"dialog", "about"}, {"tab", 1}}));
    p.call("ui.key", {{"key", "Escape"}});
    drawn();
    drawn();
    EXPECT_EQ(p.call("ui.inspect")["result"]["dialog"], nullptr);
    EXPECT_EQ(p.call("ui.dialog", {{"name", "nothing"}})["result"], (Json{{"dialog", nullptr}}));
}

// The window's shortcuts keep working while a dialog other than Customize Keyboard is open.
TEST(Program, WindowShortcutsRunWhileADialogIsOpen) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    auto drawn = [&] { ASSERT_EQ(p.call("ui.screenshot")["ok"], true); };
    ASSERT_EQ(p.call("engine.execute", {{"command", "document.setText"}, {"params", {{"text", "Hello"}}}})["ok"], true);
    ASSERT_EQ(p.call("engine.execute", {{"command", "select.all"}})["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "about"}})["result"], (Json{{"dialog", "about"}}));
    drawn();
    // A press on the dialog's empty body takes the keyboard from the pages.
    ASSERT_EQ(p.call("ui.click", {{"x", 735}, {"y", 500}})["ok"], true);
    drawn();
    p.call("ui.key", {{"key", "K"}, {"cmd", true}, {"shift", true}});
    drawn();
    drawn();
    EXPECT_EQ(p.call("engine.execute", {{"command", "format.state"}})["result"]["smallCaps"], true);
    EXPECT_EQ(p.call("ui.inspect")["result"]["dialog"]["dialog"], "about");
}

TEST(Program, FilterAndSortDialogAndTheNewPage) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    auto drawn = [&] { ASSERT_EQ(p.call("ui.screenshot")["ok"], true); };
    EXPECT_EQ(p.call("ui.dialog", {{"name", "recipientList"}})["result"], (Json{{"dialog", "recipientList"}}));
    drawn();
    Json dialog = p.call("ui.inspect")["result"]["dialog"];
    EXPECT_EQ(dialog["dialog"], "recipientList");
    EXPECT_EQ(dialog["filter"], Json::parse(R"({"open": false, "rules": [],
                                                "sort": [["", false], ["", false], ["", false]]})"));
    p.call("ui.key", {{"key", "Escape"}});
    drawn();
    drawn();
    EXPECT_EQ(p.call("ui.inspect")["result"]["dialog"], nullptr);

    // The New page: the third tile starts a letter and closes the File view.
    p.call("ui.backstage", {{"value", true}, {"page", "new"}});
    drawn();
    EXPECT_EQ(p.call("ui.inspect")["result"]["ui"]["backstage"], true);
    EXPECT_EQ(p.call("document.text")["result"]["text"], "");
    p.call("ui.click", {{"x", 240 + 2 * 168 + 75}, {"y", 240}});
    drawn();
    drawn();
    EXPECT_EQ(p.call("ui.inspect")["result"]["ui"]["backstage"], false);
    EXPECT_NE(p.call("document.text")["result"]["text"], "");
}

TEST(Program, ProofingPaneTakesWordsOfAtMost64Characters) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    auto drawn = [&] { ASSERT_EQ(p.call("ui.screenshot")["ok"], true); };
    ASSERT_EQ(p.call("file.options", {{"pane", "proofing"}})["ok"], true);
    drawn();
    p.call("ui.click", {{"x", 520}, {"y", 315}});  // the "New word" field
    drawn();
    drawn();
    std::string seventy;
    for (int i = 0; i < 7; ++i) seventy += "abcdefghij";
    p.call("ui.text", {{"text", seventy}});
    drawn();
    drawn();
    p.call("ui.key", {{"key", "Return"}});
    drawn();
    drawn();
    EXPECT_EQ(p.call("file.options")["result"]["dictionary"], Json::array({seventy.substr(0, 64)}));
}

TEST(Program, ClosingWithUnsavedChangesAsksFirst) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("document.setText", {{"text", "Keep me"}})["ok"], true);
    // The desktop's request to quit arrives as a window close.
    ASSERT_EQ(::kill(p.pid(), SIGTERM), 0);
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(p.call("ui.screenshot")["ok"], true);
    EXPECT_TRUE(p.running());
    Json dialog = p.call("ui.inspect")["result"]["dialog"];
    EXPECT_EQ(dialog,
              (Json{{"dialog", "saveChanges"}, {"name", "Document1"}, {"then", "file.close"}, {"message", ""}}));
    EXPECT_EQ(p.call("ui.saveChanges", {{"answer", "cancel"}})["result"], (Json{{"done", false}}));
    EXPECT_EQ(p.call("ui.inspect")["result"]["dialog"], nullptr);
    EXPECT_TRUE(p.running());
    ::kill(p.pid(), SIGTERM);
    std::this_thread::sleep_for(300ms);
    Json answer = p.call("ui.saveChanges", {{"answer", "dontSave"}});
    EXPECT_EQ(answer["result"]["done"], true) << answer.dump();
    EXPECT_EQ(p.wait_exit(10s), std::optional<int>(0));
}

TEST(Program, HostileClientsLeaveItRunning) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    auto one_shot = [&](const std::string& bytes) {
        int fd = connect_to(p.port());
        send_all(fd, bytes);
        auto line = read_line(fd);
        bool closed = closed_by_peer(fd);
        ::close(fd);
        return std::make_pair(line ? Json::parse(*line) : Json(nullptr), closed);
    };
    std::string wrong = p.key();
    wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
    struct Case {
        std::string bytes;
        Json want;
    };
    const Case cases[] = {
        {Json{{"id", 1}, {"method", "ui.inspect"}, {"key", wrong}}.dump() + "\n",
         {{"error", "unauthorized"}, {"id", 1}, {"ok", false}}},
        {Json{{"id", 2}, {"method", "ui.inspect"}}.dump() + "\n",
         {{"error", "unauthorized"}, {"id", 2}, {"ok", false}}},
        {Json{{"method", "ui.inspect"}, {"key", p.key().substr(0, 63)}}.dump() + "\n",
         {{"error", "unauthorized"}, {"id", nullptr}, {"ok", false}}},
        {std::string("{\"id\":\"\xff\"}\n"), {{"error", "not UTF-8"}, {"ok", false}}},
        {std::string(1048576, ' ') + "\n", {{"error", "line too long"}, {"ok", false}}},
    };
    for (const auto& c : cases) {
        auto [reply, closed] = one_shot(c.bytes);
        EXPECT_EQ(reply, c.want) << c.bytes.substr(0, 80);
        EXPECT_TRUE(closed);
    }
    auto [bad_json, closed] = one_shot("{nope\n");
    EXPECT_TRUE(bad_json["error"].get<std::string>().starts_with("bad JSON: "));
    EXPECT_TRUE(bad_json["error"].get<std::string>().ends_with("; closing the connection"));
    // A line of 1,048,575 bytes and its line feed is read.
    {
        int fd = p.open();
        std::string req = Json{{"id", 9}, {"method", "ui.inspect"}}.dump();
        req += std::string(1048575 - req.size(), ' ') + "\n";
        send_all(fd, req);
        auto line = read_line(fd);
        ASSERT_TRUE(line);
        EXPECT_EQ(Json::parse(*line)["ok"], true);
        ::close(fd);
    }
    // A half-sent line and a hundred connections at once do not stop the next good client; the
    // connections that sent nothing are left waiting, not answered.
    int half = connect_to(p.port());
    send_all(half, "{\"method\": \"ui.ins");
    std::vector<int> crowd;
    for (int i = 0; i < 100; ++i) crowd.push_back(connect_to(p.port()));
    std::vector<pollfd> waiting;
    for (int fd : crowd) waiting.push_back({fd, POLLIN, 0});
    EXPECT_EQ(::poll(waiting.data(), waiting.size(), 300), 0)
        << "a connection that sent nothing was answered or closed";
    for (int fd : crowd) ::close(fd);
    ::close(half);
    std::this_thread::sleep_for(200ms);
    Json after = p.call("ui.inspect");
    EXPECT_EQ(after["ok"], true) << after.dump();
    EXPECT_TRUE(p.running());
}

}  // namespace program_test

namespace program_test {

// Files named on the command line open at start; scripts read and write only inside the
// temporary folder and the working folder, whatever links or ".." say.
TEST(Program, OpensCommandLineFilesAndKeepsScriptsInTheirFolders) {
    REQUIRE_DISPLAY();
    const fs::path dir = fs::temp_directory_path() / ("qw-files-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path docx = dir / "start.docx";
    fs::copy_file(fs::path(quirewell::testing::testdata_dir()) / "docx" / "bug65649.docx", docx);
    fs::create_symlink("/etc", dir / "escape");
    Program p({}, {docx.string()});
    ASSERT_TRUE(p.started());
    Json inspect = p.call("ui.inspect");
    EXPECT_EQ(inspect["result"]["title"], "start");
    Json text = p.call("document.text");
    EXPECT_FALSE(text["result"]["text"].get<std::string>().empty());

    Json saved = p.call("file.saveAs", {{"path", (dir / "copy.json").string()}});
    EXPECT_EQ(saved["ok"], true) << saved.dump();
    EXPECT_TRUE(fs::exists(dir / "copy.json"));
    for (const std::string& outside :
         {(dir / "escape" / "hostname").string(), (dir / ".." / ".." / "etc" / "hostname").string(),
          std::string("/etc/hostname")}) {
        Json r = p.call("file.open", {{"path", outside}});
        EXPECT_EQ(r["ok"], false) << outside;
        EXPECT_NE(r["error"].get<std::string>().find("automation path rejected: outside the read root"),
                  std::string::npos)
            << r.dump();
        Json w = p.call("file.exportPdf", {{"path", outside + ".pdf"}});
        EXPECT_EQ(w["ok"], false) << outside;
    }
    EXPECT_FALSE(fs::exists("/etc/hostname.pdf"));
    fs::remove_all(dir);
}

}  // namespace program_test

namespace program_test {

// Crash recovery in the running program: a copy another run left behind is listed after a
// refresh and restored without a file path; typing into it adds a further copy to its record.
TEST(Program, RecoveryListsRestoresAndCopies) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    const fs::path root = p.profile() / "recovery";
    const std::string id = "00112233445566778899aabbccddeeff";
    auto state = [&] { return p.call("file.recover")["result"]; };
    auto until = [&](auto&& done) {
        for (int i = 0; i < 300; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    };
    // The copy is left once the start-up look through the folder is over, so that the two don't
    // race for the new record's lock.
    ASSERT_TRUE(until([&] { return state()["enabled"] == true && state()["busy"] == false; })) << state().dump();
    ASSERT_TRUE(leave_recovery_copy(p.profile(), id));
    Json refreshed = p.call("file.recover", {{"refresh", true}});
    ASSERT_EQ(refreshed["ok"], true) << refreshed.dump();
    // The list from before the refresh may already hold the copy: wait for the refresh itself.
    ASSERT_TRUE(until([&] {
        Json st = state();
        return st["documents"].size() == 1 && st["busy"] == false;
    })) << state().dump();
    EXPECT_EQ(state()["documents"][0]["name"], "Notes.docx");

    Json restore = p.call("file.recover", {{"restore", id}});
    ASSERT_EQ(restore["ok"], true) << restore.dump();
    auto text = [&] { return p.call("document.text")["result"]["text"].get<std::string>(); };
    ASSERT_TRUE(until([&] { return text().starts_with("left by a crash"); })) << text();
    EXPECT_EQ(p.call("ui.inspect")["result"]["title"], "Document1") << "the restored copy has no file path";

    // Ten seconds after a change the copy goes into the same record as its next generation.
    ASSERT_EQ(p.call("text.insert", {{"text", "Later "}})["ok"], true);
    const fs::path second = root / id / quirewell::engine::recovery::desktop::detail::snapshot_name(2);
    for (int i = 0; i < 600 && !fs::exists(second); ++i) std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(fs::exists(second));
    auto back = quirewell::engine::recovery::desktop::read_snapshot(second);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(back->document.story_text(quirewell::doc::StoryRef::Body(), false), "Later left by a crash");
}

}  // namespace program_test

namespace program_test {

// The live copy that crash recovery keeps of the document being edited and a copy another run
// left are both listed, by file.recover and on the Recover page.
TEST(Program, TheRecoverPageListsTheOpenDocumentsOwnCopyWithTheOthers) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    const fs::path root = p.profile() / "recovery";
    auto state = [&] { return p.call("file.recover")["result"]; };
    auto until = [&](auto&& done, int tries = 300) {
        for (int i = 0; i < tries; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    };
    ASSERT_TRUE(until([&] { return state()["enabled"] == true && state()["busy"] == false; })) << state().dump();
    ASSERT_EQ(p.call("text.insert", {{"text", "Unsaved words being typed"}})["ok"], true);
    // The copy is written ten seconds after the change.
    auto records = [&] {
        std::size_t n = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(root, ec))
            n += quirewell::engine::recovery::desktop::detail::valid_id(e.path().filename().native());
        return n;
    };
    ASSERT_TRUE(until([&] { return records() == 1 && state()["busy"] == false; }, 600)) << state().dump();
    // file.recover lists every copy of the store, the open document's own one too.
    ASSERT_EQ(state()["documents"].size(), 1u) << state().dump();

    const std::string left = "00112233445566778899aabbccddeeff";
    ASSERT_TRUE(leave_recovery_copy(p.profile(), left));
    ASSERT_EQ(p.call("file.recover", {{"refresh", true}})["ok"], true);
    ASSERT_TRUE(until([&] {
        const Json st = state();
        return st["busy"] == false && st["documents"].size() == 2;
    })) << state().dump();
    const Json listed = state()["documents"];
    EXPECT_TRUE(listed[0]["id"] == left || listed[1]["id"] == left) << listed.dump();
    ASSERT_EQ(p.call("ui.backstage", {{"value", true}, {"page", "recover"}})["ok"], true);
    inspect_after_frame(p);
    const fs::path shot = fs::temp_directory_path() / "qw-recover-page.png";
    EXPECT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);
}

// The copies a crashed run left are offered when the program starts again: the File view opens
// on its Recover page, listing them, and a restore brings the work back. A start with no copies
// left, or whose copy is made later, stays in the document.
TEST(Program, ACrashedRunsCopiesAreOfferedAtTheNextStart) {
    REQUIRE_DISPLAY();
    const fs::path left = fs::temp_directory_path() / ("qw-crashed-run-" + std::to_string(::getpid()));
    fs::remove_all(left);
    const std::string id = "0123456789abcdef0123456789abcdef";
    ASSERT_TRUE(leave_recovery_copy(left, id, "words typed before the crash"));
    auto state = [](Program& p) { return p.call("file.recover")["result"]; };
    auto listed = [&](Program& p, std::size_t n) {
        return until([&] {
            const Json st = state(p);
            return st["enabled"] == true && st["busy"] == false && st["documents"].size() == n;
        });
    };
    {
        Program p({}, {}, left);
        ASSERT_TRUE(p.started());
        ASSERT_TRUE(listed(p, 1)) << state(p).dump();
        const Json ui = inspect_after_frame(p)["ui"];
        EXPECT_EQ(ui["backstage"], true) << ui.dump();
        EXPECT_EQ(ui["backstagePage"], "recover") << ui.dump();
        const fs::path shot = fs::temp_directory_path() / "qw-recover-offer.png";
        EXPECT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);
        ASSERT_EQ(p.call("file.recover", {{"restore", id}})["ok"], true);
        EXPECT_TRUE(until([&] { return p.call("document.text")["result"]["text"] == "words typed before the crash"; }));
    }
    {
        Program p;
        ASSERT_TRUE(p.started());
        ASSERT_TRUE(listed(p, 0)) << state(p).dump();
        ASSERT_TRUE(leave_recovery_copy(p.profile(), id));
        ASSERT_EQ(p.call("file.recover", {{"refresh", true}})["ok"], true);
        ASSERT_TRUE(listed(p, 1)) << state(p).dump();
        EXPECT_EQ(inspect_after_frame(p)["ui"]["backstage"], false) << "only the copies found at the start are offered";
    }
    fs::remove_all(left);
}

// When a restored copy takes the open document's place, the window goes back to it: the File
// view and a dialog open over it close, and the pages take the keyboard.
TEST(Program, ARestoredCopyClosesTheFileViewAndTheDialogOverIt) {
    REQUIRE_DISPLAY();
    const fs::path left = fs::temp_directory_path() / ("qw-restored-copy-" + std::to_string(::getpid()));
    fs::remove_all(left);
    const std::string id = "fedcba9876543210fedcba9876543210";
    ASSERT_TRUE(leave_recovery_copy(left, id, "words kept by the copy"));
    {
        Program p({}, {}, left);
        ASSERT_TRUE(p.started());
        ASSERT_TRUE(until([&] {
            const Json st = p.call("file.recover")["result"];
            return st["enabled"] == true && st["busy"] == false && st["documents"].size() == 1;
        }));
        EXPECT_EQ(inspect_after_frame(p)["ui"]["backstage"], true);
        ASSERT_EQ(p.call("ui.dialog", {{"name", "font"}})["ok"], true);
        ASSERT_NE(inspect_after_frame(p)["dialog"], nullptr);
        ASSERT_EQ(p.call("file.recover", {{"restore", id}})["ok"], true);
        ASSERT_TRUE(until([&] { return p.call("document.text")["result"]["text"] == "words kept by the copy"; }));
        const Json seen = inspect_after_frame(p);
        EXPECT_EQ(seen["ui"]["backstage"], false) << seen["ui"].dump();
        EXPECT_EQ(seen["dialog"], nullptr) << seen["dialog"].dump();
        EXPECT_EQ(seen["keyboard"], "pages") << seen.dump();
    }
    fs::remove_all(left);
}

// A Save As that a script drives through the program's own browser, by clicks and typing, keeps
// to the folders allowed to scripts as a direct file.saveAs does: a name outside them is refused
// with the same error and nothing is written there, while one inside them is saved.
TEST(Program, ScriptedSaveAsInTheOwnBrowserKeepsToTheScriptsFolders) {
    REQUIRE_DISPLAY();
    const fs::path top = fs::temp_directory_path() / ("qw-browser-roots-" + std::to_string(::getpid()));
    fs::remove_all(top);
    const fs::path allowed = top / "allowed", elsewhere = top / "elsewhere";
    fs::create_directories(allowed);
    fs::create_directories(elsewhere);
    const fs::path cwd = fs::canonical(fs::current_path());
    if (fs::canonical(elsewhere).string().starts_with(cwd.string() + "/"))
        GTEST_SKIP() << "the temporary folder lies inside the working folder";
    // The program's temporary folder is `allowed`: `elsewhere` lies outside its roots.
    Program p({"QUIREWELL_FILE_DIALOG=builtin", "TMPDIR=" + allowed.string()});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("text.insert", {{"text", "typed by a script"}})["ok"], true);
    const fs::path refused = elsewhere / "scripted.docx";
    Json direct = p.call("file.saveAs", {{"path", refused.string()}});
    ASSERT_EQ(direct["ok"], false);
    const std::string error = direct["error"];
    EXPECT_TRUE(error.starts_with("automation path rejected: outside the write root ")) << error;

    auto centre = [](const Json& box) {
        return Json{{"x", box[0].get<double>() + box[2].get<double>() / 2},
                    {"y", box[1].get<double>() + box[3].get<double>() / 2}};
    };
    auto pick_in_browser = [&](const char* purpose, const fs::path& target) {
        EXPECT_EQ(p.call("ui.fileBrowser", {{"purpose", purpose}})["result"]["open"], true);
        EXPECT_TRUE(quirewell::testing::browser_drawn(p).is_object());
        quirewell::testing::pick_typed_name(p, target.string());
        Json state;
        EXPECT_TRUE(quirewell::testing::until([&] {
            state = quirewell::testing::inspect_after_frame(p);
            return state["fileBrowser"].is_null();
        }));
        return state;
    };
    Json after = pick_in_browser("save", refused);
    EXPECT_FALSE(fs::exists(refused));
    // The save's notice says why in words; the status line stays clear.
    EXPECT_EQ(after["dialog"]["name"], "notice") << after["dialog"];
    EXPECT_EQ(after["dialog"]["form"]["message"],
              "Scripts may not save files in this folder. The document is still open and nothing was lost.");
    EXPECT_EQ(after["status"], nullptr);
    EXPECT_EQ(after["dirty"], true);
    // The notice's OK, clicked where the window drew it.
    const Json items = quirewell::testing::inspect_after_frame(p)["dialogItems"];
    ASSERT_TRUE(items.contains("ok")) << items.dump();
    ASSERT_EQ(p.call("ui.click", centre(items["ok"]["rect"]))["ok"], true);
    EXPECT_TRUE(
        quirewell::testing::until([&] { return quirewell::testing::inspect_after_frame(p)["dialog"].is_null(); }));

    const fs::path kept = allowed / "scripted.docx";
    after = pick_in_browser("save", kept);
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_EQ(after["title"], "scripted");
    EXPECT_EQ(after["dirty"], false);

    // Opening through the browser keeps to the read roots the same way.
    const fs::path unread = elsewhere / "notes.txt";
    std::ofstream(unread) << "not for scripts";
    Json direct_open = p.call("file.open", {{"path", unread.string()}});
    ASSERT_EQ(direct_open["ok"], false);
    EXPECT_NE(direct_open["error"].get<std::string>().find("automation path rejected"), std::string::npos)
        << direct_open.dump();
    after = pick_in_browser("document", unread);
    EXPECT_TRUE(quirewell::testing::until([&] {
        after = quirewell::testing::inspect_after_frame(p);
        return !after["dialog"].is_null();
    }));
    EXPECT_EQ(after["title"], "scripted");
    // As the save's: the notice says why in words; the status line stays clear.
    EXPECT_EQ(after["dialog"]["name"], "notice") << after["dialog"];
    EXPECT_EQ(after["dialog"]["form"]["title"], "Couldn't open notes.txt");
    EXPECT_EQ(after["dialog"]["form"]["message"], "Scripts may not open files in this folder.");
    EXPECT_EQ(after["status"], nullptr);
    fs::remove_all(top);
}

// Without a system file dialog the program's own browser stands in: Open from a command shows
// it in place of the dialog, starting in the remembered folder.
TEST(Program, OwnFileBrowserStandsInForTheSystemDialog) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_FILE_DIALOG=builtin"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("file.open")["ok"], true);
    Json browser;
    for (int i = 0; i < 100 && !browser.is_object(); ++i) {
        browser = p.call("ui.inspect")["result"]["fileBrowser"];
        if (!browser.is_object()) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(browser.is_object()) << "the browser opened once the dialog thread answered";
    EXPECT_EQ(browser["fallback"], true);
    EXPECT_EQ(browser["saving"], false);
    EXPECT_EQ(p.call("ui.inspect")["result"]["fileDialog"], nullptr);
    Json again = p.call("ui.fileBrowser", {{"purpose", "save"}});
    EXPECT_EQ(again["result"]["open"], true);
    EXPECT_EQ(p.call("ui.inspect")["result"]["fileBrowser"]["saving"], false) << "the open browser stays";
    Json shot = p.call("ui.screenshot", {{"path", (fs::temp_directory_path() / "qw-file-browser.png").string()}});
    EXPECT_EQ(shot["ok"], true);
    // Escape cancels it as its Cancel button does.
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    EXPECT_TRUE(
        quirewell::testing::until([&] { return quirewell::testing::inspect_after_frame(p)["fileBrowser"].is_null(); }));
}

}  // namespace program_test
