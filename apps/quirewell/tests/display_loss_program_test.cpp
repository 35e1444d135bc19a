// The real program losing its X server while a document has unsaved changes: the work is kept
// in a recovery copy, the log says why the program ended, and it ends by itself, not by a signal.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/recovery/store.hpp"
#include "frame_waits.hpp"
#include "program_driver.hpp"

namespace display_loss_program_test {

using namespace quirewell::testing;

std::string file_text(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DisplayLossProgram, ALostDisplayKeepsTheTypedTextAndEndsWithoutACrash) {
    REQUIRE_DISPLAY();
    int number = 0;
    for (int k = 400 + ::getpid() % 250; k < 700 && number == 0; ++k)
        if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(k)) && !fs::exists("/tmp/.X" + std::to_string(k) + "-lock"))
            number = k;
    ASSERT_NE(number, 0);
    const std::string name = ":" + std::to_string(number);
    std::vector<std::string> words{"Xvfb", name, "-screen", "0", "1280x800x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t server = 0;
    ASSERT_EQ(::posix_spawnp(&server, "Xvfb", nullptr, nullptr, argv.data(), environ), 0);
    ASSERT_TRUE(until([&] { return fs::exists("/tmp/.X11-unix/X" + std::to_string(number)); })) << "Xvfb did not start";

    Program p({"DISPLAY=" + name});
    ASSERT_TRUE(p.started());
    p.call("ui.text", {{"text", "marigold"}});
    p.inspect_after_frames(2);
    ASSERT_EQ(p.call("file.info")["result"]["dirty"], true);

    ::kill(server, SIGKILL);
    ::waitpid(server, nullptr, 0);
    const std::optional<int> status = p.wait_exit(std::chrono::seconds(30));
    ASSERT_TRUE(status.has_value()) << "the program still runs without its display";
    EXPECT_NE(*status, -1) << "the program was ended by a signal";
    EXPECT_NE(*status, 0) << "an end forced by the lost display is no success";

    const std::string log = file_text(p.profile() / "logs" / "quirewell.log");
    EXPECT_NE(log.find("display connection lost"), std::string::npos) << log;
    EXPECT_EQ(log.find("panic"), std::string::npos) << log;

    quirewell::engine::recovery::desktop::Store store(p.profile() / "recovery");
    ASSERT_TRUE(store.scan());
    ASSERT_EQ(store.listing().size(), 1u);
    EXPECT_NE(file_text(store.listing().begin()->second.path).find("marigold"), std::string::npos)
        << "the recovery copy holds the typed text";
}

}  // namespace display_loss_program_test
