// SIGTERM, the desktop's request to close the window, ends the real program cleanly while it
// starts, before its window is up (closing with unsaved changes asks first: program_test.cpp).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "program_driver.hpp"

namespace stop_signal_program_test {

using namespace quirewell::testing;

// What the program's log files hold.
std::string logged(const fs::path& profile) {
    std::string text;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(profile / "logs", ec)) {
        std::ifstream in(e.path());
        text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return text;
}

// The exit status within `limit` ("killed by N" for a signal), none when it still runs.
std::optional<std::string> ended(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                     : "killed by " + std::to_string(WTERMSIG(status));
        std::this_thread::sleep_for(2ms);
    }
    return std::nullopt;
}

// A SIGTERM sent from the moment the program's own code runs until its window is up and scripts
// are served ends it with status 0, with no panic logged and no control key left behind.
TEST(StopSignalProgram, ASigtermDuringTheStartEndsTheProgramCleanly) {
    REQUIRE_DISPLAY();
    for (const int after_ms : {0, 20, 50, 100, 200, 400, 800}) {
        SCOPED_TRACE("SIGTERM " + std::to_string(after_ms) + " ms after the first log line");
        const fs::path profile =
            fs::temp_directory_path() / ("qw-stop-" + std::to_string(::getpid()) + "-" + std::to_string(after_ms));
        fs::remove_all(profile);
        fs::create_directories(profile);
        const uint16_t port = free_port();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("QUIREWELL_PROFILE_DIR", profile.c_str(), 1);
            ::setenv("QUIREWELL_LANGUAGE", "en", 1);
            ::setenv("XDG_CACHE_HOME", (profile / "cache").c_str(), 1);
            ::unsetenv("QUIREWELL_CONTROL_PORT");
            std::string port_text = std::to_string(port);
            std::string exe = QW_PROGRAM, control = "--control";
            char* argv[] = {exe.data(), control.data(), port_text.data(), nullptr};
            ::execv(exe.c_str(), argv);
            ::_exit(127);
        }
        ASSERT_GT(pid, 0);
        // The moment the program's own code runs: its first log line.
        bool running = false;
        for (int i = 0; i < 5000 && !running; ++i) {
            running = logged(profile).find("log file") != std::string::npos;
            if (!running) std::this_thread::sleep_for(1ms);
        }
        EXPECT_TRUE(running) << "the program logged nothing";
        std::this_thread::sleep_for(std::chrono::milliseconds(after_ms));
        ::kill(pid, SIGTERM);
        const std::optional<std::string> status = ended(pid, 20s);
        if (!status) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        EXPECT_EQ(status.value_or("still running"), "exit 0");
        const std::string log = logged(profile);
        EXPECT_EQ(log.find("panic"), std::string::npos) << log;
        EXPECT_FALSE(fs::exists(profile / ("control-key.local-" + std::to_string(port))));
        fs::remove_all(profile);
    }
}

}  // namespace stop_signal_program_test
