// The real program losing its X server while a document has unsaved changes: the work is kept
// in a recovery copy, the log says why the program ended, and it ends by itself, not by a signal.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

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

// The program's own X server killed under it with a change not saved yet: it ends with a status,
// the log says why, and the recovery store holds a copy with the typed text.
TEST(DisplayLossProgram, ALostDisplayKeepsTheTypedTextAndEndsWithoutACrash) {
    REQUIRE_DISPLAY();
    const int number = free_display_number(400 + ::getpid() % 250, 700);
    ASSERT_NE(number, 0);
    const std::string name = ":" + std::to_string(number);
    const pid_t server = start_xvfb(name);
    ASSERT_GT(server, 0) << "Xvfb could not be started";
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
