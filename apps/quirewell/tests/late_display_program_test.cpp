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

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace late_display_program_test {

using namespace quirewell::testing;

// A window may go between listing the windows and asking after one of them: the request then
// fails and that window is passed over, instead of Xlib's default handler ending the test.
int pass_over_x_errors(Display*, XErrorEvent*) { return 0; }

// The top-left corner of the shown top-level window of process `pid`, in screen pixels; none
// while that process shows none.
std::optional<std::array<int, 2>> window_corner(pid_t pid, const char* display_name = nullptr) {
    Display* display = XOpenDisplay(display_name);
    if (!display) return std::nullopt;
    const auto previous_handler = XSetErrorHandler(pass_over_x_errors);
    std::optional<std::array<int, 2>> corner;
    const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
    Window root = DefaultRootWindow(display), root_back = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (pid_atom != None && XQueryTree(display, root, &root_back, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !corner; ++i) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            const bool has_pid = XGetWindowProperty(display, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type,
                                                    &format, &items, &after, &data) == Success &&
                                 data && format == 32 && items == 1;
            const bool ours = has_pid && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
            if (data) XFree(data);
            XWindowAttributes attributes{};
            if (!ours || !XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            int x = 0, y = 0;
            Window child = 0;
            if (XTranslateCoordinates(display, children[i], root, 0, 0, &x, &y, &child)) corner = {x, y};
        }
        if (children) XFree(children);
    }
    XSync(display, False);
    XCloseDisplay(display);
    XSetErrorHandler(previous_handler);
    return corner;
}

// An X server that takes connections only after the program has started (as one busy with many
// connections at once refuses some) still gets the window, instead of the toolkit's fallback that
// shows it nowhere.
TEST(LateDisplayProgram, TheWindowOpensOnAnXServerThatAnswersLate) {
    REQUIRE_DISPLAY();
    namespace fs = std::filesystem;
    int number = 0;
    for (int k = 700 + ::getpid() % 200; k < 1000 && number == 0; ++k)
        if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(k)) && !fs::exists("/tmp/.X" + std::to_string(k) + "-lock"))
            number = k;
    ASSERT_NE(number, 0);
    const std::string name = ":" + std::to_string(number);
    pid_t server = 0;
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        std::string screen = "1280x800x24";
        std::vector<std::string> words{"Xvfb", name, "-screen", "0", screen, "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        if (::posix_spawnp(&server, "Xvfb", nullptr, nullptr, argv.data(), environ) != 0) server = 0;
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
