// The real program on an X server of its own: the desktop's scale (the Xft.dpi resource) changed
// while the program runs is followed by an automatic interface size, and leaves a fixed one in
// the pixels it gives.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace display_scale_program_test {

using namespace quirewell::testing;

// An X server for one test, so that changing its resources touches no other test's program.
class OwnServer {
public:
    OwnServer() {
        namespace fs = std::filesystem;
        int number = 0;
        for (int k = 500 + ::getpid() % 200; k < 1000 && number == 0; ++k)
            if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(k)) &&
                !fs::exists("/tmp/.X" + std::to_string(k) + "-lock"))
                number = k;
        if (number == 0) return;
        name_ = ":" + std::to_string(number);
        std::vector<std::string> words{"Xvfb", name_, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        if (::posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
        if (pid_ > 0) (void)until([&] { return (display_ = XOpenDisplay(name_.c_str())) != nullptr; });
    }
    ~OwnServer() {
        if (display_) XCloseDisplay(display_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool up() const { return display_ != nullptr; }
    const std::string& name() const { return name_; }
    // Sets the server's resources as a desktop's settings service does.
    void set_resources(const std::string& text) {
        XChangeProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
        XSync(display_, False);
    }

private:
    std::string name_;
    pid_t pid_ = 0;
    Display* display_ = nullptr;
};

TEST(DisplayScaleProgram, AnAutomaticSizeFollowsTheDesktopsScaleChangedWhileRunning) {
    REQUIRE_DISPLAY();
    OwnServer server;
    ASSERT_TRUE(server.up()) << "Xvfb could not be started";
    server.set_resources("Xft.antialias:\t1\nXft.dpi:\t96\n");
    Program p({"DISPLAY=" + server.name(), "GDK_SCALE="});
    ASSERT_TRUE(p.started());
    auto size = [&] { return p.call("ui.interfaceSize")["result"]; };
    auto window = [&] { return inspect_after_frame(p)["window"]; };
    EXPECT_EQ(size(), (Json{{"auto", true}, {"percent", 100}}));
    const Json points = window();
    ASSERT_TRUE(points.is_array() && points.size() == 2) << points.dump();
    const double w = points[0].get<double>(), h = points[1].get<double>();

    // Twice the pixels per point: the window holds half as many points.
    server.set_resources("Xft.antialias:\t1\nXft.dpi:\t192\n");
    EXPECT_EQ(window(), Json::array({w / 2, h / 2}));
    EXPECT_EQ(size(), (Json{{"auto", true}, {"percent", 200}}));

    // A fixed size keeps its pixels per point whatever the desktop's scale.
    EXPECT_EQ(p.call("ui.interfaceSize", {{"percent", 100}})["result"], (Json{{"auto", false}, {"percent", 100}}));
    EXPECT_EQ(window(), Json::array({w, h}));
    server.set_resources("Xft.dpi:\t144\n");
    EXPECT_EQ(window(), Json::array({w, h}));
    EXPECT_EQ(p.call("ui.interfaceSize", {{"value", "auto"}})["result"], (Json{{"auto", true}, {"percent", 150}}));
    EXPECT_EQ(p.quit(), std::optional<int>(0));  // before its server goes
}

// An interface size kept in the older form is turned once into a percentage of the display's
// pixels: the stored percentage times the display's scale, rounded and held to 50–300; a value
// within half a point of 100, or one beside a size of the present form, changes nothing.
TEST(DisplayScaleProgram, AnOlderInterfaceSizeBecomesAPercentageOfTheDisplaysPixels) {
    REQUIRE_DISPLAY();
    struct Case {
        const char* stored;
        const char* scale;
        Json size;
    };
    const Case cases[] = {
        {R"({"interfaceSize": 150})", "2", {{"auto", false}, {"percent", 300}}},
        {R"({"interfaceSize": 200})", "2", {{"auto", false}, {"percent", 300}}},
        {R"({"interfaceSize": 10})", "2", {{"auto", false}, {"percent", 50}}},
        {R"({"interfaceSize": 112.5})", "1", {{"auto", false}, {"percent", 113}}},
        {R"({"interfaceSize": 100.3})", "2", {{"auto", true}, {"percent", 200}}},
        {R"({"uiScale": 110, "interfaceSize": 125})", "2", {{"auto", false}, {"percent", 110}}},
    };
    for (const Case& c : cases) {
        const fs::path settings = fs::temp_directory_path() / ("qw-older-size-" + std::to_string(::getpid()));
        fs::remove_all(settings);
        fs::create_directories(settings);
        std::ofstream(settings / "ui.json") << c.stored;
        Program p({std::string("GDK_SCALE=") + c.scale}, {}, settings);
        fs::remove_all(settings);
        ASSERT_TRUE(p.started()) << c.stored;
        (void)inspect_after_frame(p);
        EXPECT_EQ(p.call("ui.interfaceSize")["result"], c.size) << c.stored << " at " << c.scale;
        p.call("app.quit", {{"force", true}});
    }
}

}  // namespace display_scale_program_test
