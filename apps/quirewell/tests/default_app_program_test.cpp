// Making the program the desktop's default for word-processing documents: the desktop entry it
// writes, and the button of File › Options › General in the real program, after whose click the
// desktop's own xdg-mime names the program as the default of each document type.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/default_app.hpp"
#include "testing/tools.hpp"
#include "window_shots.hpp"

namespace default_app_program_test {

using namespace quirewell::testing;
namespace default_app = quirewell::platform::default_app;

// What `xdg-mime query default` says for a type, the line break taken off.
std::string queried_default(std::string_view type) {
    const std::string command = "xdg-mime query default " + std::string(type);
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return "(not started)";
    std::string text;
    std::array<char, 256> buf{};
    for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), out)) > 0;) text.append(buf.data(), n);
    ::pclose(out);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The Exec line quotes the program's path so that the desktop reads it back as one argument:
// a quote, a dollar sign, a backquote and a backslash are escaped inside the quotes (and each
// backslash once more for the line's own escapes), a percent sign is doubled; a path with a line
// break cannot be written at all.
TEST(DefaultApp, TheDesktopEntryQuotesTheProgramsPath) {
    struct Case {
        const char* path;
        const char* exec;
    };
    const Case cases[] = {
        {"/opt/Velmarrow Dore/quirewell", "Exec=\"/opt/Velmarrow Dore/quirewell\" %F"},
        {"/home/a\"b/q", "Exec=\"/home/a\\\\\"b/q\" %F"},
        {"/home/$x`y/q", "Exec=\"/home/\\\\$x\\\\`y/q\" %F"},
        {"/home/back\\slash/q", "Exec=\"/home/back\\\\\\\\slash/q\" %F"},
        {"/home/100%/q", "Exec=\"/home/100%%/q\" %F"},
    };
    for (const Case& c : cases) {
        const auto entry = default_app::desktop_entry(c.path);
        ASSERT_TRUE(entry) << c.path;
        EXPECT_NE(entry->find(std::string("\n") + c.exec + "\n"), std::string::npos) << *entry;
        EXPECT_TRUE(entry->starts_with("[Desktop Entry]\nType=Application\nName=Velmarrow Dore\n")) << *entry;
        EXPECT_NE(entry->find("\nMimeType=application/vnd.openxmlformats-officedocument.wordprocessingml.document;"),
                  std::string::npos);
    }
    EXPECT_FALSE(default_app::desktop_entry("/home/two\nlines/q"));
    EXPECT_FALSE(default_app::desktop_entry("/home/\xff/q")) << "not UTF-8";
}

// The button in the real program: clicked, the program's entry is among the user's applications,
// every document type has it as its default, and the status line says so.
TEST(DefaultApp, TheOptionsButtonMakesTheProgramTheDefault) {
    REQUIRE_DISPLAY();
    QW_NEED_TOOL(have_program("xdg-mime"), "xdg-utils");
    const fs::path home = fs::temp_directory_path() / ("qw-default-app-home-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "config");
    fs::create_directories(home / "data");
    const std::string config = (home / "config").string(), data = (home / "data").string();
    const std::string env[] = {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + config, "XDG_DATA_HOME=" + data};
    {
        Program p({env[0], env[1], env[2]});
        ASSERT_TRUE(p.started());
        Shots shots("default-app");
        ASSERT_EQ(p.call("ui.backstage", {{"value", true}, {"page", "options"}})["ok"], true);
        const Json ui = inspect_now(p);
        ASSERT_TRUE(ui["dialogItems"].contains("defaultApp")) << ui["dialogItems"].dump();
        const Json r = ui["dialogItems"]["defaultApp"]["rect"];
        const float x = r[0].get<float>() + r[2].get<float>() / 2, y = r[1].get<float>() + r[3].get<float>() / 2;
        ASSERT_EQ(p.call("ui.move", {{"x", x}, {"y", y}})["ok"], true);
        frames(p, 3);
        ASSERT_TRUE(shots.take(p, "options-general"));
        shots.keep("default-app-", {"options-general"});
        ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}})["ok"], true);
        const Json after = inspect_now(p);
        EXPECT_EQ(after["status"], "Velmarrow Dore is now the default app for Dore documents.");
        ASSERT_TRUE(shots.take(p, "clicked"));
        shots.keep("default-app-", {"clicked"});
    }
    const std::string entry = read_text(home / "data" / "applications" / "velmarrow-dore.desktop");
    EXPECT_NE(entry.find("\nExec=\"" + std::string(QW_PROGRAM) + "\" %F\n"), std::string::npos) << entry;
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    for (std::string_view type : default_app::media_types())
        EXPECT_EQ(queried_default(type), "velmarrow-dore.desktop") << type;
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
    fs::remove_all(home);
}

}  // namespace default_app_program_test
