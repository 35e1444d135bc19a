#pragma once
// What the tests of the rendered galleries share: a session laid out by the page layout, and a
// fixture that draws toolkit frames without a window on a host that keeps its textures, with
// clicks by position.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "doc/model/document.hpp"
#include "engine/layout_service.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/previews/math_atlas.hpp"
#include "interface/previews/preview_cache.hpp"
#include "interface/widgets/memory.hpp"
#include "texture_host.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {

inline std::unique_ptr<engine::Session> laid_out_session(std::string_view text) {
    auto s = std::make_unique<engine::Session>(doc::Document::from_text(text));
    engine::Services services;
    services.layout = engine::page_layout_service();
    s->set_services(std::move(services));
    return s;
}

class GalleryFrames : public ::testing::Test {
protected:
    explicit GalleryFrames(float height) : height_(height) {}
    void SetUp() override { toolkit.emplace(); }
    void TearDown() override {
        memory::forget();
        toolkit.reset();
    }
    std::optional<ToolkitContext> toolkit;
    TextureHost host;
    ZuvaApp app{laid_out_session("some words"), Services{}, &host};

    // One frame drawing `draw` into an 800-point window; `before` sets the input first. The
    // ribbon controls drawn are returned.
    std::vector<ZuvaApp::RibbonControl> frame(const std::function<void()>& draw,
                                              const std::function<void(ImGuiIO&)>& before = {}) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        if (before) before(io);
        app.ribbon_controls.clear();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(800, height_));
        ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
        draw();
        ImGui::End();
        ImGui::Render();
        io.MouseDown[0] = false;
        return app.ribbon_controls;
    }
    // A click at `at`: the pointer moves there, presses and lets go, a frame each.
    void click_at(const std::function<void()>& draw, ImVec2 at) {
        frame(draw, [&](ImGuiIO& io) { io.MousePos = at; });
        frame(draw, [&](ImGuiIO& io) {
            io.MousePos = at;
            io.MouseDown[0] = true;
        });
        frame(draw, [&](ImGuiIO& io) { io.MousePos = at; });
    }
    void click(const std::function<void()>& draw, const ScreenRect& r) {
        click_at(draw, ImVec2(r.x + r.w / 2, r.y + r.h / 2));
    }

private:
    float height_;
};

}  // namespace quirewell::interface
