// No text field takes the keyboard by itself, and a field holding the keyboard whose text the
// program replaces.
#include <string>
#include <utility>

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
    bool focus = false;  // the first field asks for the keyboard in the next frame drawn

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
        if (std::exchange(focus, false)) ImGui::SetKeyboardFocusHere();
        widgets::line_field("##first", first);
        first_id = ImGui::GetItemID();
        widgets::line_field("##second", second);
        second_id = ImGui::GetItemID();
        ImGui::End();
        ImGui::Render();
    }
};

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
    f.focus = true;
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
