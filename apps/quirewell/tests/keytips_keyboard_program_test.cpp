// The real program under a display, its key tips reached with the X server's own key presses
// (xdotool): each press brings the text it types behind it, and while key tips show that text
// never reaches the document, nor does the text of the key that ends them.
#include <cctype>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"
#include "x_input.hpp"

namespace keytips_keyboard_program_test {

using namespace quirewell::testing;

std::string document_text(Program& p) { return p.call("document.text")["result"]["text"].get<std::string>(); }
Json selection(Program& p) { return run(p, "document.selection")["result"]; }
Json body_pos(int off) { return {{"story", "body"}, {"path", {0}}, {"off", off}}; }

// Alt or F10, then H for the Home tab and Bold's code: with a word selected, the word stays as it
// was (and selected) at each step, and the code makes it bold; once the key tips are gone, a key
// types again.
TEST(KeyTipsKeyboardProgram, KeysTypedWhileKeyTipsShowLeaveTheSelectedTextAlone) {
    START_ON_OWN_DISPLAY(x, {"QUIREWELL_CARET_GLIDE_MS=0"});
    Program& p = x.program;
    XWindow& window = *x.window;
    const std::string text = "Hello world again";
    ASSERT_EQ(run(p, "document.setText", {{"text", text}})["ok"], true);
    ASSERT_EQ(run(p, "select.range", {{"anchor", body_pos(6)}, {"focus", body_pos(11)}})["ok"], true);
    Shots shots("keytips-keyboard");

    bool bold = false;
    for (const char* opener : {"alt", "F10"}) {
        SCOPED_TRACE(opener);
        window.key(opener);
        ASSERT_EQ(keytips_at(p, "tabs")["phase"], "tabs");
        window.key("h");
        Json k = keytips_at(p, "controls");
        ASSERT_EQ(k["phase"], "controls");
        EXPECT_EQ(inspect_after_frame(p)["ui"]["tab"], "Home");
        EXPECT_EQ(document_text(p), text) << "H typed nothing";
        std::string code;
        for (const Json& t : k["targets"])
            if (t["id"] == "format.bold") code = t["code"];
        ASSERT_EQ(code.size(), 1u) << k["targets"].dump();
        ASSERT_TRUE(shots.take(p, std::string("controls-") + opener));

        window.key(std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(code[0])))));
        EXPECT_EQ(keytips_at(p, "off")["phase"], "off");
        bold = !bold;
        EXPECT_TRUE(until([&] { return run(p, "format.state")["result"]["bold"] == bold; })) << "Bold ran";
        EXPECT_EQ(document_text(p), text) << "the code typed nothing";
        const Json sel = selection(p);
        EXPECT_EQ(sel["anchor"], body_pos(6));
        EXPECT_EQ(sel["focus"], body_pos(11)) << "the word is still selected";
    }
    window.key("x");
    EXPECT_TRUE(until([&] { return document_text(p) == "Hello x again"; })) << document_text(p);
    shots.keep("keytips-keyboard-", {"controls-alt", "controls-F10"});
}

// A key the key tips do not know ends them and types nothing either; the text typed after it does.
TEST(KeyTipsKeyboardProgram, AKeyWithoutACodeEndsKeyTipsAndTypesNothing) {
    START_ON_OWN_DISPLAY(x, {"QUIREWELL_CARET_GLIDE_MS=0"});
    Program& p = x.program;
    ASSERT_EQ(run(p, "document.setText", {{"text", "Start"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", body_pos(5)}})["ok"], true);
    XWindow& window = *x.window;
    window.key("F10");
    ASSERT_EQ(keytips_at(p, "tabs")["phase"], "tabs");
    window.key("z");  // no tab has the code Z
    EXPECT_EQ(keytips_at(p, "off")["phase"], "off");
    EXPECT_EQ(document_text(p), "Start");
    window.key("k");
    EXPECT_TRUE(until([&] { return document_text(p) == "Startk"; })) << document_text(p);
}

// A code typed with Shift held or Caps Lock on is the same code: the Shift or Caps Lock press
// before the letter neither ends key tips nor lets the letter reach the document.
TEST(KeyTipsKeyboardProgram, ACodeTypedInCapitalsIsTheCode) {
    START_ON_OWN_DISPLAY(x, {"QUIREWELL_CARET_GLIDE_MS=0"});
    Program& p = x.program;
    ASSERT_EQ(run(p, "document.setText", {{"text", "Start"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", body_pos(5)}})["ok"], true);
    XWindow& window = *x.window;
    struct Case {
        const char* before;  // pressed on its own before the letter, or nothing
        const char* tab;     // the tab's code as pressed
        const char* after;   // pressed on its own after the letter
    };
    for (const Case& c : {Case{"", "shift+h", ""}, Case{"Caps_Lock", "h", "Caps_Lock"}}) {
        SCOPED_TRACE(c.tab);
        window.key("F10");
        ASSERT_EQ(keytips_at(p, "tabs")["phase"], "tabs");
        if (*c.before) window.key(c.before);
        window.key(c.tab);
        Json k = keytips_at(p, "controls");
        EXPECT_EQ(k["phase"], "controls");
        EXPECT_EQ(inspect_after_frame(p)["ui"]["tab"], "Home");
        if (*c.after) window.key(c.after);
        window.key("shift+z");  // no control of Home has the code Z
        EXPECT_EQ(keytips_at(p, "off")["phase"], "off");
        EXPECT_EQ(document_text(p), "Start") << "a capital typed while key tips showed";
    }
    window.key("k");
    EXPECT_TRUE(until([&] { return document_text(p) == "Startk"; })) << document_text(p);
}

// The left Alt key types no characters: a chord of it with a letter no command takes puts nothing
// in the document, and neither that letter nor the next key opens key tips (it was no tap).
TEST(KeyTipsKeyboardProgram, AnAltChordWithoutACommandTypesNothing) {
    START_ON_OWN_DISPLAY(x, {"QUIREWELL_CARET_GLIDE_MS=0"});
    Program& p = x.program;
    ASSERT_EQ(run(p, "document.setText", {{"text", "Start"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", body_pos(5)}})["ok"], true);
    XWindow& window = *x.window;
    for (const char* chord : {"alt+h", "alt+z", "alt+q"}) {
        window.key(chord);
        EXPECT_EQ(keytips_at(p, "off")["phase"], "off") << chord;
    }
    window.key("k");
    EXPECT_TRUE(until([&] { return document_text(p) == "Startk"; })) << document_text(p);
}

}  // namespace keytips_keyboard_program_test
