// The real program under a display: its window opens on an X server that takes connections only
// a while after the program started. Where the window stands is asked of the X server itself.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"
#include "x_windows.hpp"

namespace late_display_program_test {

using namespace quirewell::testing;

// The top-left corner of the shown top-level window of process `pid`, in screen pixels; none
// while that process shows none.
std::optional<std::array<int, 2>> window_corner(pid_t pid, const char* display_name = nullptr) {
    std::optional<std::array<int, 2>> corner;
    each_window_of(pid, display_name, [&](Display* display, Window window) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return false;
        int x = 0, y = 0;
        Window child = 0;
        if (XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child)) corner = {x, y};
        return corner.has_value();
    });
    return corner;
}

// An X server that takes connections only after the program has started (as one busy with many
// connections at once refuses some) still gets the window, instead of the toolkit's fallback that
// shows it nowhere.
TEST(LateDisplayProgram, TheWindowOpensOnAnXServerThatAnswersLate) {
    REQUIRE_DISPLAY();
    namespace fs = std::filesystem;
    const int number = free_display_number(700 + ::getpid() % 200, 1000);
    ASSERT_NE(number, 0);
    const std::string name = ":" + std::to_string(number);
    pid_t server = 0;
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        server = start_xvfb(name);
    });
    Program p({"DISPLAY=" + name});
    later.join();
    ASSERT_GT(server, 0) << "Xvfb could not be started";
    EXPECT_TRUE(p.started());
    EXPECT_TRUE(until([&] { return window_corner(p.pid(), name.c_str()).has_value(); }))
        << "the window is on the server that answered late";
    EXPECT_EQ(p.quit(), std::optional<int>(0));  // before its server goes
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
}

}  // namespace late_display_program_test
