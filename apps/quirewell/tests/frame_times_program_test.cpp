// The real program under a display: each frame reports the main thread's processor time beside
// its wall time, and the frames that took long are kept with the parts they spent it in.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "window_shots.hpp"
#include "x_input.hpp"

namespace frame_times_program_test {

using namespace quirewell::testing;

TEST(FrameTimesProgram, FramesReportProcessorTimeAndSlowFramesTheirParts) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    // A document long enough that the frame laying it out first takes well over 30 ms.
    std::string text;
    for (int i = 0; i < 6000; ++i)
        text += "Paragraph " + std::to_string(i) + " of a long document, with words enough to fill a line or two.\n";
    ASSERT_EQ(p.call("document.setText", {{"text", text}})["ok"], true);
    ASSERT_EQ(p.call("ui.screenshot")["ok"], true);
    ASSERT_EQ(p.call("caret.docStart")["ok"], true);
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(p.call("ui.text", {{"text", "x"}})["ok"], true);
        ASSERT_EQ(p.call("ui.screenshot")["ok"], true);
    }
    const Json perf = p.call("ui.inspect")["result"]["perf"];

    // Each frame's processor time is the main thread's, within the same stretch as its wall time.
    auto within_wall = [](const Json& wall, const Json& cpu, const char* what) {
        ASSERT_EQ(wall.size(), cpu.size()) << what;
        for (std::size_t i = 0; i < wall.size(); ++i) {
            EXPECT_GT(cpu[i].get<double>(), 0.0) << what << " " << i;
            EXPECT_LE(cpu[i].get<double>(), wall[i].get<double>() + 0.5) << what << " " << i;
        }
    };
    ASSERT_GE(perf["keyFrames"].get<uint64_t>(), 5u);
    ASSERT_GE(perf["recentKeyFrameCpuMs"].size(), 5u);
    within_wall(perf["recentKeyFrameWorkMs"], perf["recentKeyFrameCpuMs"], "key frame");
    ASSERT_FALSE(perf["recentFrameCpuMs"].empty());
    within_wall(perf["recentFrameWorkMs"], perf["recentFrameCpuMs"], "frame");

    // The slow frames are counted and kept; their parts before the driver's add up to the frame,
    // each measured both ways.
    ASSERT_GE(perf["slowFrames"].get<uint64_t>(), 1u);
    const Json& slow = perf["recentSlowFrames"];
    ASSERT_FALSE(slow.empty());
    ASSERT_LE(slow.size(), 16u);
    for (const Json& f : slow) {
        const double wall = f["ms"][0].get<double>(), cpu = f["ms"][1].get<double>();
        EXPECT_GT(wall, 30.0);
        EXPECT_LE(cpu, wall + 0.5);
        EXPECT_GE(f["presentedMs"][0].get<double>(), wall);
        double wall_sum = 0, cpu_sum = 0;
        ASSERT_EQ(f["parts"].size(), 8u);
        for (const auto& [name, span] : f["parts"].items()) {
            EXPECT_GE(span[0].get<double>(), -0.05) << name;
            EXPECT_LE(span[1].get<double>(), span[0].get<double>() + 0.5) << name;
            if (name == "swap") continue;
            wall_sum += span[0].get<double>();
            cpu_sum += span[1].get<double>();
        }
        EXPECT_NEAR(wall_sum, wall, 0.5 + wall * 0.02);
        EXPECT_NEAR(cpu_sum, cpu, 0.5 + cpu * 0.02);
        EXPECT_GE(f["waits"].get<int64_t>(), 0);
        EXPECT_GE(f["preemptions"].get<int64_t>(), 0);
    }
    // The frame that first laid the long document out is among them, and says so.
    bool laid_out = false;
    for (const Json& f : slow) laid_out = laid_out || f["parts"]["layout"][0].get<double>() > 10;
    EXPECT_TRUE(laid_out) << slow.dump();
    p.call("app.quit", {{"force", true}});
}

// Each typed key is timed from its arrival to the presented frame that showed every page in view
// with its image of the layout after the key: once a key, never before its page was drawn again,
// and never shorter than the frame that took the key.
TEST(FrameTimesProgram, TypedKeysAreTimedToTheFrameThatShowsTheirPage) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("document.setText", {{"text", "A short paragraph to type into.\nAnd a second one."}})["ok"], true);
    ASSERT_EQ(p.call("ui.screenshot")["ok"], true);
    ASSERT_EQ(p.call("caret.docStart")["ok"], true);
    Json perf = p.call("ui.inspect")["result"]["perf"];
    const uint64_t shown0 = perf["keysShown"].get<uint64_t>(), keys0 = perf["keyFrames"].get<uint64_t>();
    uint64_t drawn = perf["pagesDrawn"].get<uint64_t>();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(p.call("ui.text", {{"text", "x"}})["ok"], true);
        Json shown;
        for (int k = 0; k < 200; ++k) {
            ASSERT_EQ(p.call("ui.screenshot")["ok"], true);
            shown = p.call("ui.inspect")["result"];
            if (shown["perf"]["keysShown"].get<uint64_t>() > shown0 + i) break;
        }
        perf = shown["perf"];
        ASSERT_EQ(perf["keysShown"].get<uint64_t>(), shown0 + i + 1) << "key " << i;
        // Shown only once its page had been drawn again, and the page is current.
        EXPECT_GT(perf["pagesDrawn"].get<uint64_t>(), drawn) << "key " << i;
        drawn = perf["pagesDrawn"].get<uint64_t>();
        EXPECT_EQ(shown["pagesCurrent"][0], true);
    }
    ASSERT_EQ(perf["keyFrames"].get<uint64_t>(), keys0 + 3);
    const Json& to_screen = perf["recentKeyToScreenMs"];
    const Json& key_work = perf["recentKeyFrameWorkMs"];
    ASSERT_GE(to_screen.size(), 3u);
    ASSERT_GE(key_work.size(), 3u);
    for (std::size_t i = 1; i <= 3; ++i) {
        const double screen = to_screen[to_screen.size() - i].get<double>();
        EXPECT_GE(screen, key_work[key_work.size() - i].get<double>() - 0.5) << i;
        EXPECT_LT(screen, 10'000.0) << i;
    }
    p.call("app.quit", {{"force", true}});
}

// Keys pressed on the X server, as a keyboard gives them: each key that changes the document is
// timed once (a character's press and the text it types are one key), and the caret's keys,
// which change nothing, are not timed.
TEST(FrameTimesProgram, EachKeyThatChangesTheTextIsTimedOnce) {
    START_ON_OWN_DISPLAY(x, {"QUIREWELL_CARET_GLIDE_MS=0"});
    Program& p = x.program;
    ASSERT_EQ(run(p, "document.setText", {{"text", "Alpha"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 5}}}})["ok"], true);
    frames(p, 3);
    const Json before = inspect_after_frame(p)["perf"];
    const uint64_t shown0 = before["keysShown"].get<uint64_t>();
    const std::size_t timed0 = before["recentKeyToScreenMs"].size();
    ASSERT_LE(timed0 + 11, 64u) << "the newest entries are all kept";
    std::vector<std::string> keys;
    for (char c = 'a'; c <= 'j'; ++c) keys.emplace_back(1, c);
    for (const char* k : {"Left", "Left", "Right", "End", "BackSpace"}) keys.emplace_back(k);
    for (const std::string& k : keys) x.window->key(k);
    ASSERT_EQ(p.call("document.text")["result"]["text"].get<std::string>().substr(0, 14), "Alphaabcdefghi");
    Json perf;
    EXPECT_TRUE(until([&] {
        perf = inspect_after_frame(p)["perf"];
        return perf["keysShown"].get<uint64_t>() >= shown0 + 11;
    })) << perf.dump();
    frames(p, 3);
    perf = inspect_after_frame(p)["perf"];
    EXPECT_EQ(perf["keysShown"].get<uint64_t>(), shown0 + 11) << perf.dump();
    const Json& timed = perf["recentKeyToScreenMs"];
    ASSERT_EQ(timed.size(), timed0 + 11) << timed.dump();
    for (std::size_t i = timed0; i < timed.size(); ++i) {
        EXPECT_GT(timed[i].get<double>(), 0.0) << i;
        EXPECT_LT(timed[i].get<double>(), 10'000.0) << i;
    }
    p.call("app.quit", {{"force", true}});
}

}  // namespace frame_times_program_test
