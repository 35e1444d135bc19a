// Interface fonts pushed at a size: the size holds until the matching pop, and after the pop the
// text goes on at the size underneath, also when the pushed family is the one underneath.
#include <gtest/gtest.h>

#include <imgui.h>

#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"

namespace quirewell::interface {
namespace {

struct Frame {
    Frame() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // no window positions left behind
        fonts::set_pixels_per_point(1.0f);
        fonts::ensure(i18n::english(), "");
        io.DisplaySize = ImVec2(800, 600);
        io.DeltaTime = 1.0f / 60;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
        ImGui::NewFrame();
        ImGui::Begin("fonts");
    }
    ~Frame() {
        ImGui::End();
        ImGui::EndFrame();
        fonts::forget();
        ImGui::DestroyContext();
    }
};

TEST(InterfaceFonts, PopReturnsToTheSizeUnderneath) {
    Frame f;
    const float base = ImGui::GetFontSize();
    ASSERT_GT(base, 0);
    for (fonts::Family family : {fonts::Family::proportional, fonts::Family::medium, fonts::Family::semibold}) {
        fonts::push(family, base * 0.8f);
        EXPECT_FLOAT_EQ(ImGui::GetFontSize(), base * 0.8f);
        fonts::push(family, base * 2);  // nested, same family
        EXPECT_FLOAT_EQ(ImGui::GetFontSize(), base * 2);
        fonts::pop();
        EXPECT_FLOAT_EQ(ImGui::GetFontSize(), base * 0.8f);
        fonts::pop();
        EXPECT_FLOAT_EQ(ImGui::GetFontSize(), base) << "text after the pop is back at the base size";
    }
    fonts::pop();  // one pop too many changes nothing
    EXPECT_FLOAT_EQ(ImGui::GetFontSize(), base);
}

}  // namespace
}  // namespace quirewell::interface
