#pragma once
// A fixture that draws one frame of a ribbon tab at a time, every group open in a window wide
// enough for all of them, through the real tab functions, and returns the controls drawn.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

#include "gallery_frames.hpp"
#include "interface/app.hpp"
#include "interface/chrome/options.hpp"
#include "interface/previews/preview_cache.hpp"
#include "interface/ribbon/flow.hpp"
#include "interface/ribbon/tabs.hpp"
#include "interface/widgets/memory.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {

class TabFrames : public ::testing::Test {
protected:
    static constexpr float kWide = 6000, kHigh = 900;

    void SetUp() override {
        toolkit.emplace();
        ImGui::GetIO().DisplaySize = ImVec2(kWide, kHigh);
    }
    void TearDown() override {
        memory::forget();
        toolkit.reset();
        // The lengths of later tests on this thread start as before the first synchronisation.
        options::UNIT = geom::Unit::inches;
        options::DECIMAL = U'.';
    }

    // One frame of the tab `tab` with the pointer at `at` and the button down or not; the
    // controls drawn, in drawing order, and the menu open in it left in `app.menu_seen`.
    std::vector<ZuvaApp::RibbonControl> frame(const std::string& tab, ImVec2 at = ImVec2(-100, -100),
                                              bool down = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        io.MousePos = at;
        io.MouseDown[0] = down;
        app.ribbon_controls.clear();
        app.menu_seen = nullptr;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(kWide, kHigh));
        ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
        ribbon::Flow flow(app, 0, 4);
        ribbon::tabs::dispatch(flow, tab);
        ImGui::End();
        ImGui::Render();
        io.MouseDown[0] = false;
        return app.ribbon_controls;
    }

    std::optional<ToolkitContext> toolkit;
    ZuvaApp app{laid_out_session("Some words\nMore words"), Services{}, nullptr};
};

}  // namespace quirewell::interface
