#pragma once
// Input from the X server itself, as a keyboard and a mouse give it: xdotool sends key presses to
// the program's window and moves and clicks the display's pointer over it. The window then gets
// what a user's keys make of it (a key press and, behind it, the text it types), which the
// scripted input of the control channel does not.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/process.hpp"
#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "testing/tools.hpp"

namespace quirewell::testing {

// The program's window on the display, found by the program's process id.
class XWindow {
public:
    explicit XWindow(Program& p) : program_(p) {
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
    // primary button there.
    void click(float x, float y) {
        (void)xdotool({"mousemove", "--window", id_, "--sync", px(x), px(y), "click", "1"});
        (void)inspect_after_frame(program_);
    }
    // Moves the pointer there without a click.
    void move(float x, float y) {
        (void)xdotool({"mousemove", "--window", id_, "--sync", px(x), px(y)});
        (void)inspect_after_frame(program_);
    }

private:
    std::string px(float points) const { return std::to_string(static_cast<int>(std::lround(points * scale_))); }
    static std::string xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        const auto ran = base::run_program(args, {});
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
    std::string id_;
    float scale_ = 1;
};

// Ends the test when xdotool is not there (skipped on a developer's machine, failed under CI).
#define REQUIRE_XDOTOOL() QW_NEED_TOOL(::quirewell::testing::have_program("xdotool"), "xdotool")

}  // namespace quirewell::testing
