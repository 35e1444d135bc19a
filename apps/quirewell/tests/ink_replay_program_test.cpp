// The real program under a display: an Ink Replay belongs to the document whose ink it draws, and
// ends when another document takes that one's place.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"

namespace ink_replay_program_test {

using namespace quirewell::testing;

// A replay of one stroke, running; then `replace` puts another document in its place: the replay,
// its bar and its switch are gone, and the new document shows.
TEST(InkReplayProgram, AnotherDocumentEndsTheReplay) {
    REQUIRE_DISPLAY();
    Shots shots("ink-replay");
    const fs::path other = shots.dir / "other.txt";
    std::ofstream(other) << "Another document\n";
    struct Case {
        const char* what;
        std::string command;
        Json params;
    };
    const Case cases[] = {{"file.new", "file.new", Json::object()},
                          {"file.open", "file.open", {{"path", other.string()}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
        ASSERT_TRUE(p.started());
        ASSERT_EQ(run(p, "document.setText", {{"text", "Ink over this"}})["ok"], true);
        ASSERT_EQ(run(p, "draw.stroke", {{"page", 0}, {"points", {{100, 100}, {300, 140}}}})["ok"], true);
        ASSERT_EQ(run(p, "draw.replay")["ok"], true);
        Json ui;
        ASSERT_TRUE(until([&] { return (ui = inspect_after_frame(p))["ink"]["replay"].is_object(); })) << ui["ink"];
        const Json replaced = p.call(c.command, c.params);
        ASSERT_EQ(replaced["ok"], true) << replaced.dump();
        EXPECT_TRUE(until([&] { return (ui = inspect_after_frame(p))["ink"]["replay"].is_null(); })) << ui["ink"];
        ASSERT_TRUE(shots.take(p, std::string("after-") + c.what));
        // The switch went off with it: turning it on replays the new document's own ink.
        ASSERT_EQ(run(p, "draw.stroke", {{"page", 0}, {"points", {{120, 200}, {320, 220}}}})["ok"], true);
        ASSERT_EQ(run(p, "draw.replay")["result"]["replaying"], true);
        EXPECT_TRUE(until([&] { return (ui = inspect_after_frame(p))["ink"]["replay"].is_object(); })) << ui["ink"];
        EXPECT_EQ(ui["ink"]["replay"]["strokes"], 1);
    }
    shots.keep("ink-replay-", {"after-file.new", "after-file.open"});
}

}  // namespace ink_replay_program_test
