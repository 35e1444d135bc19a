// What the interface does with a script's request: the input it queues for the frames (clicks
// of one to three presses, drags of 1 to 100 steps, wheel units, keys by name with the Command
// modifier for ctrl), the errors of requests that lack what they need (which queue nothing),
// the guard that keeps a script's close from dropping unsaved changes, and the comment cards the
// interface inspection reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_steps.hpp"
#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/control.hpp"
#include "interface/geometry.hpp"
#include "interface/input.hpp"

namespace quirewell::interface {
namespace {

using Json = nlohmann::json;

struct Shell {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr};

    Json call(const std::string& method, Json params = Json::object()) {
        auto channel = std::make_shared<ReplyChannel>();
        AppSteps::handle_request(app, {method, engine::JsonBox(std::move(params)), ReplySender(channel)});
        auto reply = channel->try_recv();
        return reply ? reply->get() : Json(nullptr);
    }
};

// The queued events, one word each: "m" a pointer move, "P"/"p" a primary press/release,
// "S"/"s" the secondary button's, "w<unit>" a wheel, "K"/"k" a key press/release, "t" text.
std::string shape(const InputQueue& events) {
    std::string out;
    for (const InputEvent& e : events) {
        if (!out.empty()) out += ' ';
        switch (e.kind) {
        case InputEvent::Kind::pointer_moved:
            out += 'm';
            break;
        case InputEvent::Kind::pointer_button: {
            const char c = e.button == Button::secondary ? 's' : e.button == Button::middle ? 'x' : 'p';
            out += e.pressed ? static_cast<char>(c - 'a' + 'A') : c;
            break;
        }
        case InputEvent::Kind::wheel:
            out += e.unit == WheelUnit::lines ? "wl" : e.unit == WheelUnit::pages ? "wp" : "wpt";
            break;
        case InputEvent::Kind::key:
            out += e.pressed ? 'K' : 'k';
            break;
        case InputEvent::Kind::text:
            out += 't';
            break;
        default:
            out += '?';
        }
    }
    return out;
}

std::string repeat(const std::string& word, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? " " : "") + word;
    return out;
}

TEST(ControlRequests, InputIsQueuedInTheShapeAsked) {
    const Json at = {{"x", 10}, {"y", 20}};
    auto with = [&](Json extra) {
        Json p = at;
        p.update(extra);
        return p;
    };
    struct Case {
        const char* method;
        Json params;
        std::string queued;
    };
    const Case cases[] = {
        {"ui.click", at, "m P p"},
        {"ui.click", with({{"count", 0}}), "m P p"},
        {"ui.click", with({{"count", 2}}), "m P p P p"},
        {"ui.click", with({{"count", 5}}), "m P p P p P p"},
        {"ui.click", with({{"count", 2.5}}), "m P p"},
        {"ui.click", with({{"count", -2}}), "m P p"},
        {"ui.click", with({{"button", "right"}}), "m S s"},
        {"ui.click", with({{"button", "Right"}}), "m P p"},
        {"ui.click", with({{"button", "middle"}}), "m P p"},
        {"ui.press", at, "m P"},
        {"ui.release", at, "m p"},
        {"ui.move", at, "m"},
        {"ui.drag", with({{"toX", 50}, {"toY", 60}}), "m P " + repeat("m", 8) + " p"},
        {"ui.drag", with({{"toX", 50}, {"toY", 60}, {"steps", 1000}}), "m P " + repeat("m", 100) + " p"},
        {"ui.drag", with({{"toX", 50}, {"toY", 60}, {"steps", -3}}), "m P " + repeat("m", 8) + " p"},
        {"ui.drag", with({{"toX", 50}, {"toY", 60}, {"steps", 0}}), "m P m p"},
        {"ui.wheel", with({{"dy", 1}, {"unit", "line"}}), "m wl"},
        {"ui.wheel", with({{"dy", 1}, {"unit", "lines"}}), "m wpt"},
        {"ui.wheel", with({{"dy", 1}, {"unit", "page"}}), "m wp"},
        {"ui.key", {{"key", "Enter"}}, "K k"},
        {"ui.text", {{"text", "abc"}}, "t"},
    };
    for (const Case& c : cases) {
        Shell s;
        const Json reply = s.call(c.method, c.params);
        EXPECT_EQ(reply, (Json{{"ok", true}, {"result", {{"queued", true}}}})) << c.method << " " << c.params;
        EXPECT_EQ(shape(s.app.scripted_input), c.queued) << c.method << " " << c.params;
    }

    // A drag's moves go evenly from its start to its end, where it lets go.
    Shell s;
    s.call("ui.drag", {{"x", 0}, {"y", 100}, {"toX", 40}, {"toY", 20}, {"steps", 4}});
    ASSERT_EQ(s.app.scripted_input.size(), 7u);
    EXPECT_FLOAT_EQ(s.app.scripted_input[3].x, 20);
    EXPECT_FLOAT_EQ(s.app.scripted_input[3].y, 60);
    EXPECT_FLOAT_EQ(s.app.scripted_input[6].x, 40);
    EXPECT_FLOAT_EQ(s.app.scripted_input[6].y, 20);
}

// A scripted wheel event carries the phase asked for: exactly "start" or "end", anything else
// (or nothing) a wheel in progress.
TEST(ControlRequests, WheelEventsCarryTheirPhase) {
    const std::pair<Json, WheelPhase> cases[] = {
        {Json(), WheelPhase::moving},        {Json("start"), WheelPhase::start},   {Json("end"), WheelPhase::end},
        {Json("Start"), WheelPhase::moving}, {Json("moving"), WheelPhase::moving}, {Json(1), WheelPhase::moving},
    };
    for (const auto& [phase, want] : cases) {
        Shell s;
        Json p = {{"x", 10}, {"y", 20}, {"dy", 3}};
        if (!phase.is_null()) p["phase"] = phase;
        ASSERT_EQ(s.call("ui.wheel", p)["ok"], true) << phase;
        ASSERT_EQ(s.app.scripted_input.size(), 2u) << phase;
        EXPECT_EQ(s.app.scripted_input[1].phase, want) << phase;
    }
}

TEST(ControlRequests, KeysByNameAndModifiers) {
    const int enter = resolve_key("Return");
    ASSERT_NE(enter, 0);
    for (const char* name : {"Enter", "enter", "RETURN", "return"}) EXPECT_EQ(resolve_key(name), enter) << name;
    for (const char* name : {"Up", "ESC", "Tab", "space", "Home", "End", "Delete", "Backspace", "AltGr"})
        EXPECT_NE(resolve_key(name), 0) << name;
    EXPECT_EQ(resolve_key("Ctrl"), 0) << "modifiers go in the flags";

    struct Case {
        Json flags;
        Mods want;
    };
    const Case cases[] = {
        {{{"ctrl", true}}, Mods{.command = true}},
        {{{"cmd", true}}, Mods{.command = true}},
        {{{"command", true}, {"shift", true}}, Mods{.shift = true, .command = true}},
        {{{"alt", true}}, Mods{.alt = true}},
        {{{"alt", 1}, {"shift", "yes"}}, Mods{}},
    };
    for (const Case& c : cases) {
        Shell s;
        Json p = c.flags;
        p["key"] = "a";
        ASSERT_EQ(s.call("ui.key", p)["ok"], true) << p;
        ASSERT_EQ(s.app.scripted_input.size(), 2u);
        EXPECT_EQ(s.app.scripted_input[0].mods, c.want) << p;
        EXPECT_FALSE(s.app.scripted_input[0].mods.ctrl) << "never the Control key";
        p.erase("key");
        p.update({{"x", 1}, {"y", 2}});
        ASSERT_EQ(s.call("ui.click", p)["ok"], true);
        EXPECT_EQ(s.app.scripted_input.back().mods, c.want) << p;
    }
}

TEST(ControlRequests, RequestsWithoutWhatTheyNeedQueueNothing) {
    struct Case {
        const char* method;
        Json params;
        const char* error;
    };
    const Case cases[] = {
        {"ui.click", {{"x", 1}}, "missing x/y"},
        {"ui.click", {{"x", "1"}, {"y", 2}}, "missing x/y"},
        {"ui.press", Json::array({1, 2}), "missing x/y"},
        {"ui.move", {{"y", 2}}, "missing x/y"},
        {"ui.wheel", {{"x", 1}, {"dy", 3}}, "missing x/y"},
        {"ui.clickText", {{"x", 1}, {"y", 2}}, "page not on screen"},
        {"ui.drag", {{"x", 1}, {"y", 2}, {"toX", 3}}, "missing x/y/toX/toY"},
        {"ui.text", {{"text", 5}}, "missing text"},
        {"ui.key", Json::object(), "unknown key"},
        {"ui.key", {{"key", "Ctrl"}}, "unknown key"},
        {"ui.resize", {{"width", 800}}, "missing width/height"},
        {"engine.execute", {{"params", Json::object()}}, "missing `command`"},
        {"command", {{"command", 3}}, "missing `command`"},
        {"format.noSuchThing", Json::object(), "unknown command `format.noSuchThing`"},
    };
    for (const Case& c : cases) {
        Shell s;
        EXPECT_EQ(s.call(c.method, c.params), (Json{{"ok", false}, {"error", c.error}})) << c.method << " " << c.params;
        EXPECT_TRUE(s.app.scripted_input.empty()) << c.method;
    }
}

TEST(ControlRequests, AScriptsCloseKeepsUnsavedChangesUnlessForced) {
    const std::string unsaved =
        "the document has unsaved changes: save it first, or pass {\"force\": true} to discard them and close";
    struct Case {
        const char* method;
        Json params;
        bool closes;
    };
    const Case cases[] = {
        {"engine.execute", {{"command", "file.close"}}, false},
        {"command", {{"id", "file.close"}, {"params", {{"force", false}}}}, false},
        {"file.close", {{"params", {{"force", true}}}}, false},
        {"file.close", Json::object(), false},
        {"engine.execute", {{"command", "file.close"}, {"params", {{"force", true}}}}, true},
        {"file.close", {{"force", true}}, true},
    };
    for (const Case& c : cases) {
        Shell s;
        ASSERT_EQ(s.call("document.setText", {{"text", "changed"}})["ok"], true);
        ASSERT_TRUE(s.app.session->dirty);
        const Json reply = s.call(c.method, c.params);
        if (c.closes) {
            EXPECT_EQ(reply["ok"], true) << c.method << " " << c.params << " " << reply;
            EXPECT_FALSE(s.app.document_open()) << c.method << " " << c.params;
        } else {
            EXPECT_EQ(reply, (Json{{"ok", false}, {"error", unsaved}})) << c.method << " " << c.params;
            EXPECT_TRUE(s.app.document_open());
        }
    }
}

// A script's quit would end the program without a word about the document's unsaved changes:
// it needs {"force": true} for that, as a close does; a saved document quits at once.
TEST(ControlRequests, AScriptsQuitKeepsUnsavedChangesUnlessForced) {
    Shell s;
    ASSERT_EQ(s.call("document.setText", {{"text", "changed"}})["ok"], true);
    EXPECT_EQ(s.call("app.quit"),
              (Json{{"ok", false},
                    {"error",
                     "the document has unsaved changes: save it first, or pass {\"force\": true} to discard them "
                     "and quit"}}));
    EXPECT_FALSE(s.app.quit_requested);
    EXPECT_EQ(s.call("app.quit", {{"force", true}}), (Json{{"ok", true}, {"result", Json::object()}}));
    EXPECT_TRUE(s.app.quit_requested);
    Shell saved;
    EXPECT_EQ(saved.call("app.quit"), (Json{{"ok", true}, {"result", Json::object()}}));
    EXPECT_TRUE(saved.app.quit_requested);
}

// Scripted input waits for the frames in a bounded queue: a request that would pass the bound is
// refused whole, and what waits already stays.
TEST(ControlRequests, ScriptedInputWaitsInABoundedQueue) {
    Shell s;
    for (std::size_t i = 0; i < kScriptedInputLimit; ++i)
        ASSERT_EQ(s.call("ui.text", {{"text", "a"}})["ok"], true) << i;
    EXPECT_EQ(s.call("ui.click", {{"x", 1}, {"y", 1}}),
              (Json{{"ok", false}, {"error", "too much scripted input is waiting; try again once it has been taken"}}));
    EXPECT_EQ(s.app.scripted_input.size(), kScriptedInputLimit);
}

// The inspection reports each comment card the last frame drew, in drawing order, as its id and
// its rectangle: the top-left corner and the distances to the bottom-right one. A corner that is
// no number is none, and so is every width or height taken from it.
TEST(ControlRequests, TheInspectionTellsTheCommentCardsAsDrawn) {
    Shell s;
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    s.app.canvas.balloon_rects = {BalloonRect{7, inf, 10, 20, 40}, BalloonRect{3, 1.5f, 2, 4.5f, 6},
                                  BalloonRect{9, 5, -inf, 11, 8}, BalloonRect{4, 1, 2, inf, nan}};
    const Json reply = s.call("ui.inspect");
    ASSERT_EQ(reply["ok"], true) << reply;
    EXPECT_EQ(reply["result"]["balloons"], (Json{{{"id", 7}, {"rect", {nullptr, 10.0, nullptr, 30.0}}},
                                                 {{"id", 3}, {"rect", {1.5, 2.0, 3.0, 4.0}}},
                                                 {{"id", 9}, {"rect", {5.0, nullptr, 6.0, nullptr}}},
                                                 {{"id", 4}, {"rect", {1.0, 2.0, nullptr, nullptr}}}}));
    s.app.canvas.balloon_rects.clear();
    EXPECT_EQ(s.call("ui.inspect")["result"]["balloons"], Json::array());
}

// A page picture for a script: page 0 is the first, a page past the last is refused by its
// number, the scale is held to 0.1…8 and each side to 16,000 pixels; without a scale it is 2.
TEST(ControlRequests, APagePictureKeepsToItsPagesScaleAndSize) {
    Shell s;
    engine::Services services;
    services.layout = engine::page_layout_service();
    s.app.session->set_services(std::move(services));
    const Json letter = s.call("ui.render", Json{{"page", 0}});
    ASSERT_EQ(letter["ok"], true) << letter.dump();
    EXPECT_EQ(letter["result"]["width"], 1224);
    EXPECT_EQ(letter["result"]["height"], 1584);
    EXPECT_EQ(letter["result"]["pages"], 1);
    EXPECT_FALSE(letter["result"]["png"].get<std::string>().empty());
    EXPECT_EQ(s.call("ui.render", Json{{"page", 2}}), (Json{{"ok", false}, {"error", "no page 2"}}));

    struct Case {
        uint64_t page;
        float scale;
        Json width, height;
    };
    for (const Case& c : {Case{1, 100, 4896, 6336}, Case{0, 0, 62, 80}, Case{1, -3, 62, 80}, Case{1, 1, 612, 792},
                          Case{1, std::numeric_limits<float>::quiet_NaN(), 612, 792}}) {
        const auto picture = control::render_png(s.app, c.page, c.scale);
        ASSERT_TRUE(picture) << c.scale << ": " << picture.error().message();
        EXPECT_EQ((*picture)["width"], c.width) << c.scale;
        EXPECT_EQ((*picture)["height"], c.height) << c.scale;
    }
    EXPECT_EQ(control::render_png(s.app, 7, 2).error().message(), "no page 7");

    s.app.session->doc.lastSection.pageW = 10000;
    s.app.session->doc.lastSection.pageH = 40;
    const auto wide = control::render_png(s.app, 1, 8);
    ASSERT_TRUE(wide) << wide.error().message();
    EXPECT_EQ((*wide)["width"], 16000);
    EXPECT_EQ((*wide)["height"], 320);
}

// A screenshot is answered with its picture, or written where the script asked; a file that
// cannot be written is refused with the path as given and the system's reason.
TEST(ControlRequests, AScreenshotIsAnsweredOrWrittenWithItsSize) {
    const std::vector<uint8_t> rgba(3 * 2 * 4, 0x80);
    const Json given = control::save_screenshot(3, 2, rgba, std::nullopt, {});
    EXPECT_EQ(given["ok"], true);
    EXPECT_EQ(given["result"]["width"], 3);
    EXPECT_EQ(given["result"]["height"], 2);
    EXPECT_TRUE(given["result"]["png"].get<std::string>().starts_with("iVBORw0KGgo")) << "a PNG file";

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qw_screenshot_reply";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "shot.png";
    const Json written = control::save_screenshot(3, 2, rgba, file.string(), file);
    EXPECT_EQ(written, (Json{{"ok", true}, {"result", {{"path", file.string()}, {"width", 3}, {"height", 2}}}}));
    EXPECT_GT(std::filesystem::file_size(file), 8u);

    const std::filesystem::path nowhere = folder / "no such folder" / "shot.png";
    const Json refused = control::save_screenshot(3, 2, rgba, nowhere.string(), nowhere);
    EXPECT_EQ(refused["ok"], false);
    EXPECT_TRUE(refused["error"].get<std::string>().starts_with(nowhere.string() + ": ")) << refused.dump();
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quirewell::interface
