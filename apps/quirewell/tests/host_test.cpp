/*
 * Calls start-up and quit steps of the host, the control server and the platform layer directly,
 * with no window open. Most tests are tables of plain values: an icon, saved window geometry,
 * keys, resource text and scheme numbers go in, and the result or the refusal is compared. The two
 * settings tests and the server test touch the file system, so each works in a temporary folder
 * named by the process id, cleared before use and removed at the end. The server test also counts
 * the threads of the whole process, so nothing else may start or end threads while it runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "control_server.hpp"
#include "host.hpp"
#include "host_detail.hpp"
#include "interface/ui_state.hpp"
#include "platform/desktop_theme.hpp"
#include "platform/display_scale.hpp"
#include "program_driver.hpp"
#include "testing/log_capture.hpp"
#include "testing/threads.hpp"

// Steps of the platform layer that the running program cannot show on their own.
namespace quirewell::control_server::detail {
// Declared by hand, so it must follow the definition. Changed parameters show up when the tests
// link.
bool key_matches(std::string_view presented, std::string_view key);
}  // namespace quirewell::control_server::detail
namespace quirewell::platform::detail {
// A changed return type may still link, because ordinary functions' mangled names do not carry it;
// keep these two in step with their definitions by hand.
std::optional<bool> scheme_answer(uint32_t value);
std::optional<float> xft_dpi(std::string_view resources);
}  // namespace quirewell::platform::detail

namespace quirewell {
namespace host_test {

namespace fs = std::filesystem;

// The icon linked into the program decodes; bytes that are no picture give the reason, which
// start-up logs before opening the window without an icon.
TEST(Host, TheProgramsIconDecodes) {
    const auto icon = host::detail::app_icon(host::detail::app_icon_png());
    ASSERT_TRUE(icon) << icon.error();
    EXPECT_EQ(icon->w, 256u);
    EXPECT_EQ(icon->h, 256u);
    // Four values a pixel, 262144 in all, with no padding at the ends of rows.
    EXPECT_EQ(icon->px.size(), 256u * 256u * 4u);
    const std::uint8_t junk[] = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    const auto bad = host::detail::app_icon(junk);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "not a PNG picture that decodes");
}

// What the window system reports: the client area and the monitor's size.
interface::window_geometry::ViewportReport viewport(interface::window_geometry::Rect content,
                                                    std::array<float, 2> monitor) {
    // Fields not set here keep their defaults.
    interface::window_geometry::ViewportReport r;
    r.content = content;
    r.monitor = monitor;
    return r;
}

// A window saved on a monitor of another size opens centred on this one, once; a monitor of
// (nearly) the recorded size, a maximised window or one saved without a place keeps its place.
TEST(Host, CentresAWindowSavedOnAMonitorOfAnotherSize) {
    // `recorded` is the monitor size saved with the window and `monitor` the one it opens on now.
    // An empty `want` means that the saved place is kept.
    struct Case {
        const char* what;
        std::optional<std::array<float, 2>> position, recorded;
        bool maximized;
        std::array<float, 2> monitor, size;
        std::optional<std::array<float, 2>> want;
    };
    using A = std::array<float, 2>;
    // The wanted place is half the space left over: (1920 - 1000) / 2 = 460 and (1080 - 700) / 2 =
    // 190. A window of 1440 x 920 on 1280 x 800 would give -80 and -60, which are held at 0 so
    // that its top left corner stays on the monitor. A difference of 0.6 points in each direction
    // still counts as the same monitor.
    const Case cases[] = {
        {"from a larger monitor", A{2000, 900}, A{2560, 1440}, false, {1920, 1080}, {1000, 700}, A{460, 190}},
        {"window larger than the monitor", A{10, 10}, A{2560, 1440}, false, {1280, 800}, {1440, 920}, A{0, 0}},
        {"from a smaller monitor", A{100, 50}, A{1280, 800}, false, {1920, 1080}, {1000, 700}, A{460, 190}},
        {"the same monitor", A{2000, 900}, A{1920, 1080}, false, {1920, 1080}, {1000, 700}, std::nullopt},
        {"within a point", A{2000, 900}, A{1920.6f, 1080.6f}, false, {1920, 1080}, {1000, 700}, std::nullopt},
        {"maximised", A{0, 0}, A{2560, 1440}, true, {1920, 1080}, {1000, 700}, std::nullopt},
        {"no place saved", std::nullopt, A{2560, 1440}, false, {1920, 1080}, {1000, 700}, std::nullopt},
        {"no monitor recorded", A{2000, 900}, std::nullopt, false, {1920, 1080}, {1000, 700}, std::nullopt},
    };
    for (const Case& c : cases) {
        interface::WindowGeometry saved;
        saved.position = c.position;
        saved.monitor = c.recorded;
        saved.maximized = c.maximized;
        saved.width = c.size[0];
        saved.height = c.size[1];
        EXPECT_EQ(
            host::detail::centre_on_other_monitor(saved, viewport({0, 0, c.size[0], c.size[1]}, c.monitor), c.size),
            c.want)
            << c.what;
    }
    interface::WindowGeometry saved;
    saved.position = A{2000, 900};
    saved.monitor = A{2560, 1440};
    // A report without a monitor leaves nothing to centre on, although the saved monitor is known.
    interface::window_geometry::ViewportReport no_monitor;
    EXPECT_EQ(host::detail::centre_on_other_monitor(saved, no_monitor, {1000, 700}), std::nullopt);
    // A width of 0 counts as no monitor. Taken as a real size it would differ from 2560 and move
    // the window.
    EXPECT_EQ(host::detail::centre_on_other_monitor(saved, viewport({0, 0, 1000, 700}, {0, 1080}), {1000, 700}),
              std::nullopt);
}

TEST(Host, SavedGeometryIsCheckedBeforeUse) {
    using G = interface::WindowGeometry;
    // Each value is checked by itself: the width of 100 is raised to 760, the height of 20000 is
    // cut to 16384, and the place with x at 40000 is dropped while the size survives.
    auto g = host::detail::checked_geometry(G{std::array<float, 2>{40000, 10}, 100, 20000, false, std::nullopt});
    ASSERT_TRUE(g);
    EXPECT_EQ(g->width, 760);
    EXPECT_EQ(g->height, 16384);
    EXPECT_FALSE(g->position);
    // A size of zero or less is not raised to the minimum; the whole geometry is refused.
    EXPECT_FALSE(host::detail::checked_geometry(G{std::nullopt, 0, 800, false, std::nullopt}));
    EXPECT_FALSE(host::detail::checked_geometry(G{std::nullopt, 800, -1, false, std::nullopt}));
    // A recorded monitor with an empty side is forgotten, but the window's size is kept.
    auto m = host::detail::checked_geometry(G{std::nullopt, 800, 600, false, std::array<float, 2>{0, 1080}});
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->monitor);
}

TEST(Host, SettingsAreSavedWholeOrNotAtAll) {
    const fs::path dir = fs::temp_directory_path() / ("qw-save-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    interface::UiState s;
    s.tab = "Insert";
    host::save_prefs(dir / "new", s);  // a folder that does not exist yet is created
    std::ifstream f(dir / "new" / "ui.json");
    std::string text((std::istreambuf_iterator<char>(f)), {});
    ASSERT_TRUE(interface::UiState::from_json(text));
    EXPECT_EQ(interface::UiState::from_json(text)->tab, "Insert");
    // Saving over an existing ui.json must replace it and leave no second file beside it.
    host::save_prefs(dir / "new", s);
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "new")) ++files;
    EXPECT_EQ(files, 1u);
    // ui.json as a folder: the rename fails, the folder stays and no temporary file is left.
    fs::create_directories(dir / "blocked" / "ui.json");
    // Watching starts before the save that fails, so its warning is caught.
    testing::watch_warnings();
    host::save_prefs(dir / "blocked", s);
    EXPECT_TRUE(fs::is_directory(dir / "blocked" / "ui.json"));
    files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "blocked")) ++files;
    // The one entry is the ui.json folder itself; a second would be the temporary file.
    EXPECT_EQ(files, 1u);
    std::vector<std::string> w = testing::warnings();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_TRUE(w[0].starts_with("quirewell preferences: cannot save " + (dir / "blocked" / "ui.json").string() + ": "))
        << w[0];
    // A settings folder that cannot be made (a file stands in its way): nothing is written.
    { std::ofstream(dir / "file") << "x"; }
    host::save_prefs(dir / "file" / "settings", s);
    // Again one warning, not two: reading the list earlier has to have emptied it.
    w = testing::warnings();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_TRUE(w[0].starts_with("quirewell preferences: cannot create " + (dir / "file" / "settings").string() + ": "))
        << w[0];
    EXPECT_TRUE(fs::is_regular_file(dir / "file"));
    fs::remove_all(dir);
}

// The settings are written through ".ui.json.<process id>.tmp": one left behind by an earlier
// run under the same process id is written over and renamed, so only ui.json stays.
TEST(Host, SettingsGoThroughATemporaryFileNamedByTheProcess) {
    const fs::path dir = fs::temp_directory_path() / ("qw-save-tmp-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // This name has to match the one save_prefs builds, or the leftover would stay and the checks
    // below would fail.
    const fs::path stale = dir / (".ui.json." + std::to_string(::getpid()) + ".tmp");
    { std::ofstream(stale) << "left over from a run that was killed"; }
    interface::UiState s;
    s.tab = "Review";
    host::save_prefs(dir, s);
    EXPECT_FALSE(fs::exists(stale));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"ui.json"});
    std::ifstream f(dir / "ui.json");
    const std::string text((std::istreambuf_iterator<char>(f)), {});
    ASSERT_TRUE(interface::UiState::from_json(text));
    EXPECT_EQ(interface::UiState::from_json(text)->tab, "Review");
    fs::remove_all(dir);
}

// Stopping the server ends its connections, one waiting for the interface's answer too, and
// its threads: none of them runs once stop returns.
TEST(ControlServer, StopEndsTheConnectionsAndTheirThreads) {
    using quirewell::testing::running_threads;
    const fs::path dir = fs::temp_directory_path() / ("qw-control-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // Taken before the server starts, as the baseline for both thread counts below.
    const std::size_t before = running_threads();
    const uint16_t port = testing::free_port();
    auto server = control_server::start(port, dir, {});
    ASSERT_TRUE(server);
    // The client gets the key from the file the server wrote, as the key is not passed to start.
    ASSERT_TRUE(server->key_file);
    std::ifstream key_in(server->key_file->path);
    std::string key;
    std::getline(key_in, key);
    const int fd = testing::connect_to(port);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(
        testing::send_all(fd, nlohmann::json{{"id", 1}, {"method", "auth"}, {"params", {{"key", key}}}}.dump() + "\n"));
    // The answer to auth is read first, so the connection is known to be admitted before the next
    // request.
    ASSERT_NE(testing::read_line(fd), std::nullopt);
    // Nothing here takes requests from the queue, so this one stays unanswered and holds its
    // connection's thread until stop.
    ASSERT_TRUE(testing::send_all(fd, "{\"id\": 2, \"method\": \"ui.inspect\"}\n"));
    // Waits up to 500 x 10 ms, about five seconds, for the request to arrive.
    for (int i = 0; i < 500 && server->requests->size() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // One, not two: auth was answered without going through the queue.
    ASSERT_EQ(server->requests->size(), 1u) << "the request waits for the interface";
    EXPECT_EQ(running_threads(), before + 2) << "the accept thread and the connection's";
    server->stop();
    EXPECT_EQ(quirewell::testing::threads_settled_to(before), before);
    EXPECT_TRUE(server->requests->is_closed());
    // Reads what is left until read_line gives nothing more.
    while (testing::read_line(fd)) {}
    ::close(fd);
    fs::remove_all(dir);
}

// A key missing its last character, or differing only there, must fail, so neither a common prefix
// nor the length alone is enough. An empty key matches nothing, not even another empty one.
TEST(ControlServer, KeysCompareWhole) {
    std::string key(64, 'a');
    EXPECT_TRUE(control_server::detail::key_matches(key, key));
    EXPECT_FALSE(control_server::detail::key_matches(key.substr(0, 63), key));
    EXPECT_FALSE(control_server::detail::key_matches("", key));
    EXPECT_FALSE(control_server::detail::key_matches("", ""));
    std::string other = key;
    other[63] = 'b';
    EXPECT_FALSE(control_server::detail::key_matches(other, key));
    auto k = control_server::random_key();
    ASSERT_TRUE(k);
    EXPECT_EQ(k->size(), 64u);
    EXPECT_EQ(k->find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(*k, *control_server::random_key());
}

// The value may follow a tab or a space, and the last line needs no line break. The name must
// match in full: "Xft.dpix" and the wildcard "*.dpi" are passed over, and a negative number counts
// as no answer.
TEST(DisplayScale, XftDpiFromTheResourceText) {
    EXPECT_EQ(platform::detail::xft_dpi("Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n"),
              std::optional<float>(144));
    EXPECT_EQ(platform::detail::xft_dpi("Xft.dpi: 96"), std::optional<float>(96));
    EXPECT_EQ(platform::detail::xft_dpi("Xft.dpi:\t-3\n"), std::nullopt);
    EXPECT_EQ(platform::detail::xft_dpi("Xft.dpix:\t144\n*.dpi:\t120\n"), std::nullopt);
    EXPECT_EQ(platform::detail::xft_dpi(""), std::nullopt);
}

// Zero and unknown numbers give no answer instead of false, so a caller can tell them from 2.
TEST(DesktopTheme, ColourSchemeValues) {
    EXPECT_EQ(platform::detail::scheme_answer(1), std::optional<bool>(true));
    EXPECT_EQ(platform::detail::scheme_answer(2), std::optional<bool>(false));
    EXPECT_EQ(platform::detail::scheme_answer(0), std::nullopt);
    EXPECT_EQ(platform::detail::scheme_answer(7), std::nullopt);
}

}  // namespace host_test
}  // namespace quirewell
