#pragma once
// What window tests of dialogs and panes share: screenshots kept for looking at, commands run
// through the control channel, and waiting a few frames.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "program_driver.hpp"
#include "screenshot.hpp"

namespace quirewell::testing {

// Screenshots of one test in a folder of its own; kept when QW_KEEP_SHOTS is set.
struct Shots {
    fs::path dir;
    explicit Shots(const std::string& name)
        : dir(fs::temp_directory_path() / ("qw-" + name + "-" + std::to_string(::getpid()))) {
        fs::create_directories(dir);
    }
    ~Shots() {
        if (!std::getenv("QW_KEEP_SHOTS")) fs::remove_all(dir);
    }
    std::optional<Picture> take(Program& p, const std::string& name) {
        const fs::path shot = dir / (name + ".png");
        const Json r = p.call("ui.screenshot", {{"path", shot.string()}});
        if (r["ok"] != true) return std::nullopt;
        return read_png(shot);
    }
    // With QW_KEEP_SHOTS naming a folder, copies the screenshots `names` there as
    // "<prefix><name>.png", for looking at after the run.
    void keep(const std::string& prefix, std::initializer_list<const char*> names) const {
        const char* folder = std::getenv("QW_KEEP_SHOTS");
        if (!folder) return;
        for (const char* n : names)
            fs::copy_file(dir / (std::string(n) + ".png"), fs::path(folder) / (prefix + n + ".png"),
                          fs::copy_options::overwrite_existing);
    }
};

// A command run through the session, as the reply carries it.
inline Json run(Program& p, const std::string& command, Json params = Json::object()) {
    return p.call("engine.execute", {{"command", command}, {"params", std::move(params)}});
}

// Waits `n` times the frames a request takes to show (kSettleFrames).
inline void frames(Program& p, int n = 2) {
    ASSERT_TRUE(p.inspect_after_frames(kSettleFrames * static_cast<uint64_t>(n)).is_object()) << "the program answers";
}

// The window's inspection once what the requests before did has been drawn, and the open dialog
// in it.
inline Json inspect_now(Program& p) {
    Json ui = p.inspect_after_frames(2 * kSettleFrames);
    EXPECT_TRUE(ui.is_object()) << "the program answers";
    return ui;
}
inline Json dialog_now(Program& p) { return inspect_now(p)["dialog"]; }

// Types text where the keyboard is, then waits for it to be drawn.
inline void type_text(Program& p, const std::string& text) {
    ASSERT_EQ(p.call("ui.text", {{"text", text}})["ok"], true);
    frames(p);
}

// Every control the open dialog marked in `ui` (an inspection) lies inside its window, but those
// named by an `unbounded` prefix (rows of scrolled lists may lie beyond their list's edge), and
// the window inside the program's, as the screenshot `pic` shows it.
inline void expect_dialog_inside(const Json& ui, const Picture& pic,
                                 std::initializer_list<std::string_view> unbounded = {}) {
    const Json box = ui["dialogRect"];
    ASSERT_TRUE(box.is_array()) << ui.dump();
    const double right = box[0].get<double>() + box[2].get<double>(),
                 bottom = box[1].get<double>() + box[3].get<double>();
    for (const auto& [item, drawn] : ui["dialogItems"].items()) {
        if (std::any_of(unbounded.begin(), unbounded.end(), [&](std::string_view u) { return item.starts_with(u); }))
            continue;
        const Json& r = drawn["rect"];
        EXPECT_GE(r[0].get<double>(), box[0].get<double>()) << item;
        EXPECT_LE(r[0].get<double>() + r[2].get<double>(), right + 0.5) << item;
        EXPECT_LE(r[1].get<double>() + r[3].get<double>(), bottom + 0.5) << item;
    }
    EXPECT_LE(right, pic.width) << "the window fits the program's";
    EXPECT_LE(bottom, pic.height);
}

// Clicks the middle of a control the open dialog marked for scripts in the frame drawn last, then
// waits for what the click changed to be drawn.
inline void click_dialog_item(Program& p, const std::string& item) {
    const Json all = inspect_now(p)["dialogItems"];
    ASSERT_TRUE(all.contains(item)) << item << " in " << all.dump();
    const Json r = all[item]["rect"];
    const float x = r[0].get<float>() + r[2].get<float>() / 2, y = r[1].get<float>() + r[3].get<float>() / 2;
    ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}})["ok"], true);
    frames(p, 3);
}

// Double-clicks a number field the open dialog (or the File view's page) marked, which opens it
// for typing, and types a new value over the old one, ending with Tab (Enter would confirm the
// dialog).
inline void type_into_number(Program& p, const std::string& item, const std::string& text) {
    const Json all = inspect_now(p)["dialogItems"];
    ASSERT_TRUE(all.contains(item)) << item << " in " << all.dump();
    const Json r = all[item]["rect"];
    ASSERT_EQ(p.call("ui.click", {{"x", r[0].get<float>() + r[2].get<float>() / 2},
                                  {"y", r[1].get<float>() + r[3].get<float>() / 2},
                                  {"count", 2}})["ok"],
              true);
    frames(p, 2);
    ASSERT_EQ(p.call("ui.key", {{"key", "A"}, {"ctrl", true}})["ok"], true);
    frames(p);
    type_text(p, text);
    ASSERT_EQ(p.call("ui.key", {{"key", "Tab"}})["ok"], true);
    frames(p, 3);
}

// The controls the open dialog marked for scripts, by name.
inline Json dialog_items(Program& p) { return inspect_now(p)["dialogItems"]; }

// Opens a dialog by its kind name and waits for it to be drawn; the reply's result.
inline Json open_dialog_by_name(Program& p, const std::string& name) {
    const Json r = p.call("ui.dialog", {{"name", name}});
    frames(p, 3);
    return r["result"];
}

// Presses a key, with Ctrl when asked, and waits for a frame.
inline void press_key(Program& p, const std::string& name, bool ctrl = false) {
    Json args{{"key", name}};
    if (ctrl) args["ctrl"] = true;
    ASSERT_EQ(p.call("ui.key", args)["ok"], true);
    frames(p);
}

// Clicks a text field the open dialog marked and types over what it holds.
inline void type_into_dialog_item(Program& p, const std::string& item, const std::string& text) {
    click_dialog_item(p, item);
    press_key(p, "A", true);
    type_text(p, text);
}

// Every name is among the controls drawn.
inline void expect_dialog_items(const Json& drawn, std::initializer_list<const char*> names) {
    for (const char* n : names) EXPECT_TRUE(drawn.contains(n)) << n << " in " << drawn.dump();
}

// The entries of an open combo box, marked "combo/entry", are all drawn, each below the one before.
inline void expect_entries_in_order(const Json& drawn, const std::string& combo,
                                    std::initializer_list<const char*> entries) {
    float last_y = -1;
    for (const char* entry : entries) {
        const std::string key = combo + "/" + entry;
        ASSERT_TRUE(drawn.contains(key)) << key << " in " << drawn.dump();
        EXPECT_GT(drawn[key]["rect"][1].get<float>(), last_y) << key;
        last_y = drawn[key]["rect"][1].get<float>();
    }
}

}  // namespace quirewell::testing
