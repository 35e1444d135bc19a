// The program tests' driver ends a program with its process group: a process left in the group
// (as a helper a library forked and never ran its program in) goes when the program quits, and
// when the program is killed for not quitting.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "program_driver.hpp"

namespace program_group_test {

using namespace quirewell::testing;

// A process of the test's that waits to be killed, placed in the program's process group.
pid_t left_in_group_of(Program& p) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (;;) ::pause();
    }
    EXPECT_EQ(::setpgid(pid, p.pid()), 0) << "the program leads a process group";
    return pid;
}

// Whether the process ended by SIGKILL within ten seconds (collected here).
bool killed(pid_t pid) {
    for (int i = 0; i < 1000; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return false;
}

TEST(ProgramGroup, WhatTheProgramLeavesInItsGroupEndsWithIt) {
    REQUIRE_DISPLAY();
    {
        Program p;
        ASSERT_TRUE(p.started());
        const pid_t left = left_in_group_of(p);
        EXPECT_EQ(p.quit(), std::optional<int>(0));
        EXPECT_TRUE(killed(left)) << "left running after the program quit";
    }
    {
        // A program that does not quit in time is killed, and its group with it.
        Program p;
        ASSERT_TRUE(p.started());
        const pid_t left = left_in_group_of(p);
        ASSERT_EQ(p.call("ui.inspect")["ok"], true);  // the connection the quit request goes on
        ASSERT_EQ(::kill(p.pid(), SIGSTOP), 0);
        EXPECT_EQ(p.quit(std::chrono::milliseconds(500)), std::nullopt);
        EXPECT_TRUE(killed(left)) << "left running after the program was killed";
    }
}

}  // namespace program_group_test
