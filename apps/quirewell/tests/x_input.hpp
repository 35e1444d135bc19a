#pragma once
// Input from the X server itself, as a keyboard and a mouse give it: xdotool sends key presses to
// the program's window and moves and clicks the display's pointer over it. The window then gets
// what a user's keys make of it (a key press and, behind it, the text it types), which the
// scripted input of the control channel does not. The program runs on an X server of its own:
// the pointer and the keyboard's focus are the display's, and the other tests' windows on a
// shared display would take the clicks meant for this one and lose it the focus.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/process.hpp"
#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "testing/tools.hpp"

namespace quirewell::testing {

// An X server for one test: Xvfb on the first free display, which it names once it is ready.
class OwnDisplay {
public:
    OwnDisplay() {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
        std::vector<std::string> words{"Xvfb", "-displayfd", "3", "-screen", "0", "1920x1200x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        if (::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(ready[1]);
        std::string number;
        pollfd wait{ready[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && ::poll(&wait, 1, 20000) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(ready[0]);
        if (!number.empty() && c == '\n') name_ = ":" + number;
    }
    ~OwnDisplay() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;
    bool up() const { return !name_.empty(); }
    // The environment entry that puts a program on it.
    std::string env() const { return "DISPLAY=" + name_; }

private:
    std::string name_;
    pid_t pid_ = 0;
};

// The program's window on its display, found by the program's process id.
class XWindow {
public:
    XWindow(Program& p, const OwnDisplay& display) : program_(p), display_(display.env()) {
        (void)until([&] {
            const std::vector<std::string> found =
                words(xdotool({"search", "--onlyvisible", "--pid", std::to_string(p.pid())}));
            if (!found.empty()) id_ = found.back();
            return !id_.empty();
        });
        // Window points to the display's pixels: the window's width in both.
        const Json ui = inspect_after_frame(p);
        for (const std::string& line : lines(xdotool({"getwindowgeometry", "--shell", id_})))
            if (line.starts_with("WIDTH=") && ui.is_object() && ui["window"][0].get<float>() > 0)
                scale_ = std::stof(line.substr(6)) / ui["window"][0].get<float>();
    }
    bool found() const { return !id_.empty(); }

    // Presses and lets go of each key in turn (X key names: "alt", "F10", "h", "ctrl+o"), waiting
    // after each until the program has drawn what it did.
    void key(const std::string& name) {
        (void)xdotool({"key", "--window", id_, name});
        (void)inspect_after_frame(program_);
    }
    // Moves the pointer to the window's point (x, y), in the window's points, and clicks the
    // primary button there `count` times, 120 ms apart (a double or triple click).
    void click(float x, float y, int count = 1) {
        (void)xdotool({"mousemove", "--window", id_, "--sync", px(x), px(y), "click", "--repeat", std::to_string(count),
                       "--delay", "120", "1"});
        (void)inspect_after_frame(program_);
    }
    // Moves the pointer there without a click.
    void move(float x, float y) {
        (void)xdotool({"mousemove", "--window", id_, "--sync", px(x), px(y)});
        (void)inspect_after_frame(program_);
    }

private:
    std::string px(float points) const { return std::to_string(static_cast<int>(std::lround(points * scale_))); }
    std::string xdotool(std::vector<std::string> args) const {
        args.insert(args.begin(), "xdotool");
        const auto ran = base::run_program(args, {}, {display_});
        EXPECT_TRUE(ran && ran->status == 0) << args[1] << ": " << (ran ? ran->err : ran.error().message());
        return ran ? ran->out : std::string();
    }
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = std::min(text.find('\n', at), text.size());
            if (end > at) out.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return out;
    }
    static std::vector<std::string> words(const std::string& text) {
        std::vector<std::string> out;
        for (std::string line : lines(text)) {
            line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\r'; }),
                       line.end());
            if (!line.empty()) out.push_back(line);
        }
        return out;
    }

    Program& program_;
    std::string display_;
    std::string id_;
    float scale_ = 1;
};

// The program on an X server of its own, and its window there once the pages hold the keyboard.
struct OnOwnDisplay {
    OwnDisplay display;
    Program program;
    std::optional<XWindow> window;

    explicit OnOwnDisplay(std::vector<std::string> env = {}, std::vector<std::string> args = {},
                          const fs::path& settings = {})
        : program(with_display(display, std::move(env)), std::move(args), settings) {}
    // Whether the server and the program are up (for a test that drives the program through its
    // control channel alone).
    bool started() const { return display.up() && program.started(); }
    // Whether all of it is up: the server, the program and its window.
    bool up() {
        if (!display.up() || !program.started()) return false;
        pages_hold_keys(program);
        window.emplace(program, display);
        return window->found();
    }

private:
    static std::vector<std::string> with_display(const OwnDisplay& d, std::vector<std::string> env) {
        env.insert(env.begin(), d.env());
        return env;
    }
};

// Ends the test when xdotool is not there (skipped on a developer's machine, failed under CI).
#define REQUIRE_XDOTOOL() QW_NEED_TOOL(::quirewell::testing::have_program("xdotool"), "xdotool")

// Starts the test's program as `x` on a display of its own, with the environment entries given
// (a braced list), or ends the test: skipped without a display or xdotool, failed when the
// program or its window does not come up.
#define START_ON_OWN_DISPLAY(x, ...)                   \
    REQUIRE_DISPLAY();                                 \
    REQUIRE_XDOTOOL();                                 \
    ::quirewell::testing::OnOwnDisplay x{__VA_ARGS__}; \
    ASSERT_TRUE(x.up()) << "the program runs on a display of its own"

// Starts the test's program as `x` alone on a display of its own, driven through its control
// channel: its window keeps the input focus there, which key tips need, while other tests' windows
// come and go on the shared display. Skipped without a display.
#define START_ALONE(x, ...)                            \
    REQUIRE_DISPLAY();                                 \
    ::quirewell::testing::OnOwnDisplay x{__VA_ARGS__}; \
    ASSERT_TRUE(x.started()) << "the program runs on a display of its own"

}  // namespace quirewell::testing
