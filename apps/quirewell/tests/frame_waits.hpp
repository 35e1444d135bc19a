#pragma once
// Waiting on the program's frames in window tests: scripted input is taken a step a frame, so
// what a request does shows a few frames later.
#include <chrono>
#include <cstddef>
#include <optional>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "program_driver.hpp"

namespace quirewell::testing {

// The interface's state once what the requests before did has been drawn.
inline Json inspect_after_frame(Program& p) {
    Json ui = p.inspect_after_frames(kSettleFrames);
    EXPECT_TRUE(ui.is_object()) << "the program answers";
    return ui;
}

// Whether `done` comes true within twenty seconds; it is asked again at once, and then every
// 20 ms, while the program works.
template <class Done>
bool until(Done&& done) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    for (int i = 0;; ++i) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (i > 0) std::this_thread::sleep_for(20ms);
    }
}

// The program's own file browser once it is open and drawn, or null after twenty seconds.
inline Json browser_drawn(Program& p) {
    Json browser;
    (void)until([&] {
        browser = inspect_after_frame(p)["fileBrowser"];
        return browser.is_object();
    });
    if (browser.is_object()) browser = inspect_after_frame(p)["fileBrowser"];  // a further frame drawn
    return browser;
}

// Types `name` into the file browser's name field, which holds the keyboard from its first frame
// on, in place of what it holds (Mod+A, then the text), and presses Enter, its Open or Save.
inline void pick_typed_name(Program& p, const std::string& name) {
    p.call("ui.key", {{"key", "A"}, {"cmd", true}});
    p.call("ui.text", {{"text", name}});
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["fileBrowser"]["fileName"] == name; }))
        << inspect_after_frame(p)["fileBrowser"].dump();
    p.call("ui.key", {{"key", "Enter"}});
}

// Opens `path` as a person does, through the program's own file browser (the program started
// with QUIREWELL_FILE_DIALOG=builtin): the state once the browser closed and the open has
// answered (the file read, or a notice or dialog shown).
inline Json open_in_browser(Program& p, const std::string& path) {
    EXPECT_EQ(p.call("ui.fileBrowser", {{"purpose", "open"}})["result"]["open"], true);
    EXPECT_TRUE(browser_drawn(p).is_object());
    pick_typed_name(p, path);
    Json state;
    EXPECT_TRUE(until([&] {
        state = inspect_after_frame(p);
        return state["fileBrowser"].is_null() && (!state["dialog"].is_null() || state["title"] != "Document1");
    })) << state.dump();
    return state;
}

// Until the pages hold the keyboard, as they do once the window is up: before that, in a slow
// start, a text field may hold it, and a key a test sends (F10, say) is the field's.
inline void pages_hold_keys(Program& p) {
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["focused"] == true; })) << "the pages hold the keyboard";
}

// The key tips of the interface's state once `phase` shows ("off", "tabs", "controls"), or the
// last ones seen after twenty seconds.
inline Json keytips_at(Program& p, const std::string& phase) {
    Json k;
    (void)until([&] {
        k = inspect_after_frame(p)["keytips"];
        return k["phase"] == phase;
    });
    return k;
}

// The interface's state once `count` comments stand as balloons beside the pages (or, with no
// count, once any does): the Comments pane, which a new comment may open, is closed first. On a
// timeout the test fails and the last state is given.
inline Json with_balloons(Program& p, std::optional<std::size_t> count = std::nullopt) {
    if (inspect_after_frame(p)["view"]["commentsPane"] == true) {
        EXPECT_EQ(p.call("engine.execute", {{"command", "view.commentsPane"}, {"params", Json::object()}})["ok"], true);
    }
    Json now;
    EXPECT_TRUE(until([&] {
        now = inspect_after_frame(p);
        return count ? now["balloons"].size() == *count : !now["balloons"].empty();
    })) << now.dump(0);
    return now;
}

}  // namespace quirewell::testing
