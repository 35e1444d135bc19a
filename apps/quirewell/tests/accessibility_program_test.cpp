// What screen readers see of the real program: a pyatspi client (a11y_client.py beside this
// file) runs under a private session bus with at-spi2-core, turns accessibility on, starts the
// program and walks desktop -> application -> document: roles, the heading's level, the runs'
// texts, each character's extents inside the page and the caret after typing. Skipped where the
// display, the bus or the client's libraries are missing.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/testdata.hpp"

namespace accessibility_program_test {

namespace fs = std::filesystem;

bool runs(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

TEST(AccessibilityProgram, AScreenReaderWalksTheDocumentAndFollowsTheCaret) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    if (!runs("command -v dbus-run-session") || !fs::exists("/usr/libexec/at-spi-bus-launcher"))
        GTEST_SKIP() << "no dbus-run-session or at-spi2-core";
    if (!runs("/usr/bin/python3 -c 'import dbus, gi; gi.require_version(\"Atspi\", \"2.0\"); import pyatspi'"))
        GTEST_SKIP() << "no python3-pyatspi";
    const fs::path client =
        fs::path(quirewell::testing::testdata_dir()) / ".." / "apps" / "quirewell" / "tests" / "a11y_client.py";
    ASSERT_TRUE(fs::exists(client)) << client;
    const std::string command =
        "timeout -k 5 150 dbus-run-session -- /usr/bin/python3 '" + client.string() + "' '" + QW_PROGRAM + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), int(buf.size()), pipe)) output += buf.data();
    const int status = ::pclose(pipe);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 77) GTEST_SKIP() << output;
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("checked "), std::string::npos) << output;
}

}  // namespace accessibility_program_test
