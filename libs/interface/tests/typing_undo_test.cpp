// Undo in a text field takes back a run of typing at once, as in the document: what was typed in
// one go, not one character per press; moving the caret, deleting and pasting start a new run.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "interface/widgets/typing_undo.hpp"
#include "interface/widgets/widgets.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {
namespace typing_undo_test {
namespace {

// One step of a person at the keyboard: text typed in one frame, or a key pressed in one frame
// (and let go in the next), with Ctrl or Shift held.
struct Step {
    const char* typed = nullptr;
    ImGuiKey key = ImGuiKey_COUNT;
    bool ctrl = false;
    bool shift = false;
};

Step type(const char* text) { return {.typed = text}; }
Step press(ImGuiKey key, bool ctrl = false, bool shift = false) { return {.key = key, .ctrl = ctrl, .shift = shift}; }
const Step undo = press(ImGuiKey_Z, true);
const Step redo = press(ImGuiKey_Y, true);

struct Field {
    std::string text;

    // `focus`: the field asks for the keyboard in this frame.
    void draw(bool focus = false) {
        ImGui::GetIO().DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::Begin("field");
        if (focus) ImGui::SetKeyboardFocusHere();
        widgets::line_field("##typed", text);
        ImGui::End();
        ImGui::Render();
    }

    void take(const Step& s) {
        ImGuiIO& io = ImGui::GetIO();
        if (s.typed) io.AddInputCharactersUTF8(s.typed);
        const int key = s.key == ImGuiKey_COUNT ? -1 : io.KeyMap[s.key];
        if (key >= 0) io.KeysDown[key] = true;
        io.KeyCtrl = s.ctrl;
        io.KeyShift = s.shift;
        draw();
        if (key >= 0) io.KeysDown[key] = false;
        io.KeyCtrl = io.KeyShift = false;
        draw();
    }
};

struct Case {
    const char* what;
    const char* start;               // the field's text when it takes the keyboard (all of it chosen)
    std::vector<Step> steps;         // what the person does
    std::vector<const char*> shown;  // the field's text after each step
};

TEST(TypingUndo, EachRunOfTypingIsOneUndoStep) {
    const std::vector<Case> cases = {
        {"a word typed over several frames goes at once, and comes back at once",
         "",
         {type("He"), type("a"), type("ding"), undo, redo, undo},
         {"He", "Hea", "Heading", "", "Heading", ""}},
        {"a word typed after a space joins the same run, as in the document",
         "",
         {type("Find"), type(" "), type("me"), undo},
         {"Find", "Find ", "Find me", ""}},
        {"moving the caret starts a new run",
         "",
         {type("ab"), press(ImGuiKey_LeftArrow), type("c"), type("d"), undo, undo},
         {"ab", "ab", "acb", "acdb", "ab", ""}},
        {"a deletion is a step of its own between two runs",
         "",
         {type("abc"), press(ImGuiKey_Backspace), type("d"), undo, undo, undo},
         {"abc", "ab", "abd", "ab", "abc", ""}},
        {"typing over chosen text gives it back with one undo",
         "old text",
         {type("n"), type("ew"), undo},
         {"n", "new", "old text"}},
        {"pasting is a step of its own: typing after it starts a new run",
         "",
         {type("ab"), press(ImGuiKey_V, true), type("c"), undo, undo, undo},
         {"ab", "abXY", "abXYc", "abXY", "ab", ""}},
        {"an undone run typed again is a new run",
         "",
         {type("ab"), undo, type("c"), type("d"), undo},
         {"ab", "", "c", "cd", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ToolkitContext context;
        widgets::group_typing_undo(ImGui::GetCurrentContext());
        ImGui::SetClipboardText("XY");
        Field f{c.start};
        f.draw();
        f.draw(true);
        f.draw();
        ASSERT_NE(ImGui::GetActiveID(), 0u) << "the field holds the keyboard";
        ASSERT_EQ(c.steps.size(), c.shown.size());
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            f.take(c.steps[i]);
            EXPECT_EQ(f.text, c.shown[i]) << "after step " << i + 1;
        }
    }
}

// A field that lets go of the keyboard and takes it again starts with nothing to undo: the other
// field's typing is not joined to it.
TEST(TypingUndo, AnotherFieldStartsItsOwnRun) {
    ToolkitContext context;
    widgets::group_typing_undo(ImGui::GetCurrentContext());
    std::string first, second;
    ImGuiID second_id = 0;
    bool focus = false;
    auto draw = [&] {
        ImGui::GetIO().DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::Begin("fields");
        if (std::exchange(focus, false)) ImGui::SetKeyboardFocusHere();
        widgets::line_field("##first", first);
        widgets::line_field("##second", second);
        second_id = ImGui::GetItemID();
        ImGui::End();
        ImGui::Render();
    };
    auto step = [&](const Step& s) {
        ImGuiIO& io = ImGui::GetIO();
        if (s.typed) io.AddInputCharactersUTF8(s.typed);
        const int key = s.key == ImGuiKey_COUNT ? -1 : io.KeyMap[s.key];
        if (key >= 0) io.KeysDown[key] = true;
        io.KeyCtrl = s.ctrl;
        io.KeyShift = s.shift;
        draw();
        if (key >= 0) io.KeysDown[key] = false;
        io.KeyCtrl = io.KeyShift = false;
        draw();
    };
    draw();
    focus = true;
    draw();
    draw();
    step(type("one"));
    step(press(ImGuiKey_Tab));
    ASSERT_EQ(ImGui::GetActiveID(), second_id);
    step(type("tw"));
    step(type("o"));
    step(undo);
    EXPECT_EQ(second, "");
    EXPECT_EQ(first, "one");
    step(redo);
    EXPECT_EQ(second, "two");
}

}  // namespace
}  // namespace typing_undo_test
}  // namespace quirewell::interface
