// The real program under a display: the speech program Read Aloud started is gone once the
// program has quit. A stand-in speech program on the search path keeps speaking for a minute and
// notes its process id, so the test needs no speech synthesizer.
#include <signal.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"

namespace read_aloud_program_test {

using namespace quirewell::testing;
namespace fs = std::filesystem;

// Whether the process exists and is not a zombie.
bool alive(pid_t pid) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// Quits the program while the stand-in speech program speaks the first sentence of `text`; the
// speech program must be gone afterwards.
void quit_while_speaking(const std::string& text) {
    const fs::path dir = fs::temp_directory_path() / ("qw-speech-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path pids = dir / "pids";
    {
        std::ofstream script(dir / "espeak-ng");
        script << "#!/bin/sh\necho $$ >> '" << pids.string() << "'\nexec sleep 60\n";
    }
    fs::permissions(dir / "espeak-ng", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    std::string speech_path;
    pid_t speaker = -1;
    {
        Program p({"PATH=" + dir.string() + ":" + (path ? path : "/usr/bin:/bin"), "QUIREWELL_SPEECH=on"});
        ASSERT_TRUE(p.started());
        ASSERT_EQ(run(p, "document.setText", {{"text", text}})["ok"], true);
        const Json started = run(p, "review.readAloud");
        ASSERT_EQ(started["ok"], true) << started.dump();
        ASSERT_TRUE(until([&] {
            std::ifstream f(pids);
            return static_cast<bool>(f >> speaker);
        })) << "the speech program never started";
        EXPECT_TRUE(alive(speaker));
        ASSERT_EQ(p.call("app.quit", {{"force", true}})["ok"], true);
        EXPECT_EQ(p.wait_exit(std::chrono::seconds(20)), 0);
    }
    EXPECT_TRUE(until([&] { return !alive(speaker); })) << "speech program " << speaker << " outlived the program";
    if (alive(speaker)) ::kill(speaker, SIGKILL);
    fs::remove_all(dir);
}

// A folder with a stand-in speech program that speaks each sentence for a minute.
struct SlowSpeech {
    fs::path dir = fs::temp_directory_path() / ("qw-slow-speech-" + std::to_string(::getpid()));
    SlowSpeech() {
        fs::create_directories(dir);
        std::ofstream(dir / "espeak-ng") << "#!/bin/sh\nexec sleep 60\n";
        fs::permissions(dir / "espeak-ng", fs::perms::owner_all);
    }
    ~SlowSpeech() { fs::remove_all(dir); }
    std::vector<std::string> env() const {
        const char* path = std::getenv("PATH");
        return {"PATH=" + dir.string() + ":" + (path ? path : "/usr/bin:/bin"), "QUIREWELL_SPEECH=on"};
    }
};

// Pixels of the page area near the colour (each channel within 6).
int near_colour(const Picture& pic, const Json& area, uint32_t colour) {
    int n = 0;
    const int x0 = area[0].get<int>(), y0 = area[1].get<int>();
    const int x1 = std::min(pic.width, x0 + area[2].get<int>()), y1 = std::min(pic.height, y0 + area[3].get<int>());
    for (int y = std::max(0, y0); y < y1; ++y)
        for (int x = std::max(0, x0); x < x1; ++x) {
            const uint32_t c = pic.at(x, y);
            bool close = true;
            for (int sh : {16, 8, 0})
                close = close && std::abs(int((c >> sh) & 0xFF) - int((colour >> sh) & 0xFF)) <= 6;
            n += close ? 1 : 0;
        }
    return n;
}

// While a two-sentence document is read aloud, the sentence being read is highlighted on the
// page and the caret goes to its start, once per sentence; the next sentence takes both over.
// The player sits at the top right of the pages.
TEST(ReadAloudProgram, TheSentenceBeingReadIsHighlightedAndTheCaretFollowsIt) {
    REQUIRE_DISPLAY();
    SlowSpeech speech;
    Shots shots("read-aloud-highlight");
    Program p(speech.env());
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    const std::string first = "The first sentence is read now. ";
    ASSERT_EQ(run(p, "document.setText", {{"text", first + "A second one follows it."}})["ok"], true);
    const Json started = run(p, "review.readAloud");
    ASSERT_EQ(started["ok"], true) << started.dump();
    auto reading = [&] { return inspect_after_frame(p)["readAloud"]; };
    ASSERT_TRUE(until([&] { return reading()["highlight"].is_object(); })) << reading().dump();
    Json ra = reading();
    EXPECT_EQ(ra["highlight"]["start"]["off"], 0) << ra.dump();
    EXPECT_EQ(ra["highlight"]["end"]["off"], first.size() - 1) << ra.dump();
    Json sel = p.call("document.selection")["result"];
    EXPECT_EQ(sel["anchor"], ra["highlight"]["start"]) << sel.dump();
    EXPECT_EQ(sel["focus"], ra["highlight"]["start"]) << sel.dump();

    // The player: its top-right corner 24 points left of the right edge of the pages' visible
    // area (left of the vertical scroll bar's 14 points, which a page taller than the view shows),
    // 16 below their top.
    const Json ui = inspect_now(p);
    ASSERT_TRUE(ui["readAloud"]["player"].is_array()) << ui["readAloud"].dump();
    const Json player = ui["readAloud"]["player"], area = ui["canvasRect"];
    ASSERT_GT(ui["scrollRange"][1].get<float>(), 0) << "the page is taller than the view";
    EXPECT_NEAR(player[0].get<float>() + player[2].get<float>(), area[0].get<float>() + area[2].get<float>() - 14 - 24,
                1);
    EXPECT_NEAR(player[1].get<float>(), area[1].get<float>() + 16, 1);

    // On the page: the accent's faint wash over the sentence and its underline.
    const auto pic = shots.take(p, "first-sentence");
    ASSERT_TRUE(pic);
    EXPECT_GT(near_colour(*pic, area, 0xE0E5F9), 200) << "the wash";
    EXPECT_GT(near_colour(*pic, area, 0x3B5BDB), 60) << "the underline";

    // The caret moved away stays where it was put while the same sentence is read.
    Json end = sel["anchor"];
    end["off"] = 10;
    ASSERT_EQ(p.call("caret.set", {{"pos", end}})["ok"], true);
    frames(p, 3);
    EXPECT_EQ(p.call("document.selection")["result"]["focus"]["off"], 10);

    // The next sentence: highlighted, and the caret at its start.
    ASSERT_EQ(run(p, "readAloud.next")["ok"], true);
    ASSERT_TRUE(until([&] { return reading()["highlight"]["start"]["off"] == first.size(); })) << reading().dump();
    EXPECT_TRUE(until([&] { return p.call("document.selection")["result"]["focus"]["off"] == first.size(); }))
        << p.call("document.selection").dump();
    EXPECT_TRUE(shots.take(p, "second-sentence"));

    // Stopped: no highlight, no player.
    ASSERT_EQ(run(p, "readAloud.stop")["ok"], true);
    EXPECT_TRUE(until([&] {
        const Json r = reading();
        return r["highlight"].is_null() && r["player"].is_null();
    })) << reading().dump();
}

// The player's speed: dragging the slider changes the speech only when the button is let go; a
// speed typed into the slider's field counts without its sign; "1×" goes back to normal. The
// first sentence being read has no previous one, and the transport row ends in the status text 4
// points beyond the row's 6-point spacing after the Stop button.
TEST(ReadAloudProgram, TheSpeedSliderSetsTheSpeedWhenLetGo) {
    REQUIRE_DISPLAY();
    SlowSpeech speech;
    Shots shots("read-aloud-speed");
    Program p(speech.env());
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    ASSERT_EQ(run(p, "document.setText", {{"text", "One. Two. Three."}})["ok"], true);
    ASSERT_EQ(run(p, "review.readAloud")["ok"], true);
    Json ui;
    ASSERT_TRUE(until([&] { return (ui = inspect_after_frame(p))["readAloud"]["player"].is_array(); }));
    auto status = [&] { return inspect_after_frame(p)["readAloud"]["status"]; };
    ASSERT_EQ(status()["rate"], 1.0);
    const Json player = ui["readAloud"]["player"];
    const float px = player[0].get<float>(), py = player[1].get<float>();
    // The speed row: the slider 110 points wide from 49 points into the window, "1×" after it.
    const float slider_left = px + 49, slider_right = slider_left + 110, row_y = py + 82;
    const float handle_x = slider_left + 25;  // the handle stands at 1.0 of 0.5–3.0

    // The previous-sentence button is greyed on the first sentence.
    const auto pic = shots.take(p, "reading");
    ASSERT_TRUE(pic);
    // Pixels of the accent's blue in a button's square (30 points, from `left` points into the window).
    auto blue = [&](float left) {
        int n = 0;
        for (int y = static_cast<int>(py + 30); y < static_cast<int>(py + 60); ++y)
            for (int x = static_cast<int>(px + left); x < static_cast<int>(px + left + 30); ++x) {
                const uint32_t c = pic->at(x, y);
                n += int(c & 0xFF) > int((c >> 16) & 0xFF) + 60;
            }
        return n;
    };
    EXPECT_EQ(blue(8), 0) << "previous sentence: greyed";
    EXPECT_GT(blue(80), 20) << "next sentence: in the accent";
    // The buttons stand 8 points into the window, 6 apart, so Stop ends at 146 and the text's first
    // ink is 10 points (and the glyph's own margin) after it.
    int first_ink = -1;
    for (int x = static_cast<int>(px) + 147; x < static_cast<int>(px) + 220 && first_ink < 0; ++x)
        for (int y = static_cast<int>(py + 30); y < static_cast<int>(py + 60); ++y)
            if (pic->ink(x, y, 600)) {
                first_ink = x - static_cast<int>(px);
                break;
            }
    EXPECT_GE(first_ink, 154) << "the status text after the spacing and 4 points";
    EXPECT_LE(first_ink, 158) << "no more than 4 points beyond the spacing";

    ASSERT_EQ(p.call("ui.press", {{"x", handle_x}, {"y", row_y}})["ok"], true);
    for (float x = handle_x + 20; x <= slider_right + 40; x += 20) {
        ASSERT_EQ(p.call("ui.move", {{"x", x}, {"y", row_y}})["ok"], true);
        frames(p, 1);
        EXPECT_EQ(status()["rate"], 1.0) << "the speech keeps its speed while the slider is dragged";
    }
    EXPECT_TRUE(shots.take(p, "dragged"));
    ASSERT_EQ(p.call("ui.release", {{"x", slider_right + 40}, {"y", row_y}})["ok"], true);
    EXPECT_TRUE(until([&] { return status()["rate"] == 3.0; })) << status().dump();

    // "1×" sets the normal speed again.
    ASSERT_EQ(p.call("ui.click", {{"x", slider_right + 16}, {"y", row_y}})["ok"], true);
    EXPECT_TRUE(until([&] { return status()["rate"] == 1.0; })) << status().dump();

    // A double click on the slider types a speed: "1.5 x" is 1.5.
    ASSERT_EQ(p.call("ui.click", {{"x", slider_left + 70}, {"y", row_y}, {"count", 2}})["ok"], true);
    frames(p, 2);
    ASSERT_EQ(p.call("ui.key", {{"key", "a"}, {"ctrl", true}})["ok"], true);
    ASSERT_EQ(p.call("ui.text", {{"text", "1.5 x"}})["ok"], true);
    ASSERT_EQ(p.call("ui.key", {{"key", "Enter"}})["ok"], true);
    EXPECT_TRUE(until([&] { return status()["rate"] == 1.5; })) << status().dump();
    shots.keep("read-aloud-", {"reading", "dragged"});
    ASSERT_EQ(run(p, "readAloud.stop")["ok"], true);
}

TEST(ReadAloudProgram, QuittingEndsTheSpeechProgram) {
    REQUIRE_DISPLAY();
    quit_while_speaking("One sentence to speak. Another one after it.");
}

}  // namespace read_aloud_program_test
