// Which text field takes the keyboard when a dialog opens, and a field holding the keyboard whose
// text the program replaces.
#include <string>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "interface/widgets/widgets.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {
namespace {

struct Fields {
    std::string shown = "read only", greyed = "greyed", first = "first", second = "second";
    ImGuiID first_id = 0, second_id = 0;

    void draw(const char* typed = nullptr) {
        ImGuiIO& io = ImGui::GetIO();
        if (typed) io.AddInputCharactersUTF8(typed);
        io.DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::Begin("fields");
        widgets::line_field("##shown", shown, ImGuiInputTextFlags_ReadOnly);
        ImGui::BeginDisabled();
        widgets::line_field("##greyed", greyed);
        ImGui::EndDisabled();
        widgets::line_field("##first", first);
        first_id = ImGui::GetItemID();
        widgets::line_field("##second", second);
        second_id = ImGui::GetItemID();
        ImGui::End();
        ImGui::Render();
    }
};

// The opening frame's request goes to the first field that takes typing, past a read-only and a
// greyed one, and only once: what is typed next lands there.
TEST(TextFieldFocus, TheFirstFieldThatTakesTypingGetsTheKeyboardOnce) {
    ToolkitContext context;
    Fields f;
    f.draw();
    EXPECT_EQ(ImGui::GetActiveID(), 0u);
    widgets::focus_next_field(true);
    f.draw();
    EXPECT_FALSE(widgets::focus_next_field_pending()) << "the request is taken by one field";
    widgets::focus_next_field(false);
    f.draw();
    EXPECT_EQ(ImGui::GetActiveID(), f.first_id);
    f.draw("xy");
    f.draw();
    EXPECT_EQ(f.first, "xy") << "the field took the keyboard with its text chosen, so typing replaced it";
    EXPECT_EQ(f.second, "second");
    EXPECT_EQ(f.shown, "read only");
    EXPECT_EQ(f.greyed, "greyed");
}

// The frame after a request is known to be the one in which the field takes the keyboard (typing
// waits through it); once the field holds the keyboard nothing is coming, and typing lands.
TEST(TextFieldFocus, TheFrameInWhichTheFieldTakesTheKeyboardIsKnownBeforeIt) {
    ToolkitContext context;
    Fields f;
    f.draw();
    EXPECT_FALSE(widgets::field_taking_keyboard());
    widgets::focus_next_field(true);
    f.draw();
    widgets::focus_next_field(false);
    EXPECT_TRUE(widgets::field_taking_keyboard());
    EXPECT_EQ(ImGui::GetActiveID(), 0u);
    f.draw();
    EXPECT_EQ(ImGui::GetActiveID(), f.first_id);
    EXPECT_FALSE(widgets::field_taking_keyboard());
    f.draw("xy");
    f.draw();
    EXPECT_EQ(f.first, "xy");
}

// With no request, no field takes the keyboard by itself.
TEST(TextFieldFocus, NoRequestLeavesTheKeyboardFree) {
    ToolkitContext context;
    Fields f;
    for (int i = 0; i < 3; ++i) f.draw();
    f.draw("z");
    f.draw();
    EXPECT_EQ(ImGui::GetActiveID(), 0u);
    EXPECT_EQ(f.first, "first");
}

// A field holding the keyboard whose text the program replaces (a list row filled it in) shows
// the new text and keeps it, instead of writing what it held back; typing goes on at its end.
TEST(TextFieldFocus, AFieldHoldingTheKeyboardTakesTheProgramsText) {
    ToolkitContext context;
    Fields f;
    f.draw();
    widgets::focus_next_field(true);
    f.draw();
    f.draw();
    ASSERT_EQ(ImGui::GetActiveID(), f.first_id);
    f.first = "chosen";
    f.draw();
    f.draw();
    EXPECT_EQ(f.first, "chosen");
    EXPECT_EQ(ImGui::GetActiveID(), f.first_id) << "the field keeps the keyboard";
    f.draw("!");
    f.draw();
    EXPECT_EQ(f.first, "chosen!");
}

}  // namespace
}  // namespace quirewell::interface
