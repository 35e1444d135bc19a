// The real program on an X server of its own, with the X server's own keys (xdotool): Ctrl+Q
// closes the window as its close button does. A command the user bound to the chord runs instead,
// and unsaved changes are asked about before the program ends.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/process.hpp"
#include "frame_waits.hpp"
#include "window_shots.hpp"
#include "x_input.hpp"

namespace quit_chord_program_test {

using namespace quirewell::testing;
using namespace std::chrono_literals;

std::string text_of(Program& p) { return run(p, "document.text")["result"]["text"]; }

// Ctrl+Q sent to the program's window; the program may end on it, so nothing waits on a frame.
// With `may_end` the window may close before the keys are let go, which fails the sending.
void press_ctrl_q(const OnOwnDisplay& x, bool may_end = false) {
    const auto found = quirewell::base::run_program(
        {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(const_cast<Program&>(x.program).pid())}, {},
        {x.display.env()});
    ASSERT_TRUE(found && found->status == 0);
    std::string id = found->out.substr(0, found->out.find('\n'));
    ASSERT_FALSE(id.empty());
    const auto sent = quirewell::base::run_program({"xdotool", "key", "--window", id, "ctrl+q"}, {}, {x.display.env()});
    ASSERT_TRUE(sent);
    if (!may_end) {
        ASSERT_EQ(sent->status, 0) << sent->err;
    }
}

TEST(QuitChordProgram, CtrlQClosesTheWindowUnlessTheUserBoundIt) {
    START_ON_OWN_DISPLAY(x);
    Program& p = x.program;
    ASSERT_EQ(run(p, "tools.customizeKeyboard", {{"assign", {{"command", "text.copyright"}, {"key", "Mod+Q"}}}})["ok"],
              true);
    press_ctrl_q(x);
    ASSERT_TRUE(until([&] { return text_of(p).find("\xC2\xA9") != std::string::npos; })) << "the user's command ran";
    EXPECT_TRUE(p.running());
    EXPECT_TRUE(inspect_after_frame(p)["dialog"].is_null()) << "no question about closing";

    // Unbound, the chord asks to close: the typed sign is unsaved, so the window asks first.
    ASSERT_EQ(run(p, "tools.customizeKeyboard", {{"remove", {{"command", "text.copyright"}, {"key", "Mod+Q"}}}})["ok"],
              true);
    press_ctrl_q(x);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["dialog"].value("dialog", "") == "saveChanges"; }))
        << inspect_after_frame(p)["dialog"];
    EXPECT_TRUE(p.running());
    ASSERT_EQ(p.call("ui.saveChanges", {{"answer", "cancel"}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["dialog"].is_null(); }));
    EXPECT_TRUE(p.running()) << "cancelled, the window stays";

    // Asked again and told not to save, it ends.
    press_ctrl_q(x);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["dialog"].value("dialog", "") == "saveChanges"; }));
    ASSERT_EQ(p.call("ui.saveChanges", {{"answer", "dontSave"}})["ok"], true);
    EXPECT_EQ(p.wait_exit(20s), 0) << "the program ends";
}

// With nothing unsaved the program ends at once; while the keyboard-customisation dialog records
// chords, Ctrl+Q is a chord to record and closes nothing.
TEST(QuitChordProgram, CtrlQEndsAnUnchangedDocumentAtOnceButNotWhileChordsAreRecorded) {
    START_ON_OWN_DISPLAY(x);
    Program& p = x.program;
    ASSERT_EQ(p.call("ui.dialog", {{"name", "customizeKeyboard"}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["dialog"].value("dialog", "") == "customizeKeyboard"; }));
    press_ctrl_q(x);
    (void)inspect_after_frame(p);
    EXPECT_TRUE(p.running());
    EXPECT_EQ(inspect_after_frame(p)["dialog"].value("dialog", ""), "customizeKeyboard");
    x.window->key("Escape");
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["dialog"].is_null(); }));
    press_ctrl_q(x, true);
    EXPECT_EQ(p.wait_exit(20s), 0) << "the program ends without a question";
}

}  // namespace quit_chord_program_test
