#pragma once
// Waiting on the program's frames in window tests: scripted input is taken a step a frame, so
// what a request does shows a few frames later.
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "program_driver.hpp"

namespace quirewell::testing {

// The interface's state after one more frame.
inline Json inspect_after_frame(Program& p) {
    EXPECT_EQ(p.call("ui.screenshot")["ok"], true);
    return p.call("ui.inspect")["result"];
}

// Whether `done` comes true within five seconds.
template <class Done>
bool until(Done&& done) {
    for (int i = 0; i < 100; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

}  // namespace quirewell::testing
