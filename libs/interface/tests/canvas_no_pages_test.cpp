// The canvas before the document has pages: the frame still takes the keyboard on a click, opens
// its context menu, routes the pointer and draws the rulers, without touching a page that is not
// there.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "doc/model/document.hpp"
#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/canvas/canvas.hpp"
#include "interface/chrome/theme.hpp"
#include "layout/page/records.hpp"
#include "texture_host.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {
namespace {

enum class Laid { none, no_pages };

struct NoPages {
    ToolkitContext toolkit;
    TextureHost host;
    std::unique_ptr<ZuvaApp> app;

    explicit NoPages(Laid laid) {
        auto s = std::make_unique<engine::Session>(doc::Document::from_text("ab cd"));
        if (laid == Laid::no_pages) {
            engine::Services services;
            services.layout = engine::page_layout_service();
            services.layout.lay_out = [](const doc::Document&, layout::LayoutCache&, const engine::LayoutOptions&) {
                return std::make_shared<const layout::DocLayout>();
            };
            services.layout.lay_out_first = nullptr;
            services.layout.lay_out_watched = nullptr;
            services.layout.lay_out_unsettled = nullptr;
            s->set_services(std::move(services));
        }
        app = std::make_unique<ZuvaApp>(std::move(s), Services{}, &host);
    }

    // One frame of the canvas over the whole 800 × 600 display, the pointer at (x, y) with the
    // given button held.
    void frame(float x = 400, float y = 300, int button = -1, ScreenRect area = ScreenRect{0, 0, 800, 600}) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(x, y);
        for (int b = 0; b < 3; ++b) io.MouseDown[b] = b == button;
        frame_with(false, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(800, 600));
            ImGui::Begin("pages", nullptr, ImGuiWindowFlags_NoDecoration);
            canvas::show(*app, theme::Tokens::get(), area);
            ImGui::End();
        });
    }
};

class CanvasWithoutPages : public ::testing::TestWithParam<Laid> {};

TEST_P(CanvasWithoutPages, ClicksTakeTheKeyboardAndOpenTheContextMenu) {
    NoPages p(GetParam());
    canvas::CanvasState& c = p.app->canvas;
    ASSERT_TRUE(p.app->session->view.ruler) << "the rulers are drawn in this test";
    p.frame();
    EXPECT_TRUE(c.had_focus) << "the first frame's focus request is granted";
    EXPECT_FALSE(c.focus_request) << "and consumed";
    ASSERT_TRUE(c.canvas_rect);
    EXPECT_EQ(c.canvas_rect->x, 22) << "the page area stands right of the left ruler";
    EXPECT_EQ(c.canvas_rect->y, 22) << "and below the top one";
    EXPECT_TRUE(c.page_rects.empty());
    ASSERT_TRUE(c.viewport_rect) << "the view is placed with no pages in it";

    // A press elsewhere gives the keyboard up; a primary click on the page area takes it back.
    p.frame(10, 10, 0);
    p.frame(10, 10);
    EXPECT_FALSE(c.had_focus);
    p.frame(400, 300, 0);
    p.frame(400, 300);
    EXPECT_TRUE(c.had_focus) << "a click on the page area takes the keyboard";

    // A secondary click on the page area opens the context menu where it was pressed.
    p.frame(300, 200, 1);
    p.frame(300, 200);
    EXPECT_TRUE(c.context_menu_open);
    ASSERT_TRUE(c.context_menu_anchor);
    EXPECT_EQ(c.context_menu_anchor->first, 300);
    EXPECT_EQ(c.context_menu_anchor->second, 200);

    // Dragging, double-clicking and the request from the keyboard find no page and change nothing.
    p.frame(300, 250, 0);
    p.frame(350, 300, 0);
    p.frame(350, 300);
    p.frame(350, 300, 0);
    p.frame(350, 300);
    p.frame(350, 300, 0);
    p.frame(350, 300);
    c.context_menu_request = true;
    p.frame();
    EXPECT_FALSE(c.context_menu_request) << "the request is consumed";
    EXPECT_EQ(p.app->session->selection.focus.story.is_body(), true);
    EXPECT_TRUE(c.page_rects.empty());
}

TEST_P(CanvasWithoutPages, ReadModeAndOtherViewsRunWithoutPages) {
    NoPages p(GetParam());
    canvas::CanvasState& c = p.app->canvas;
    p.frame();
    for (const std::function<void(engine::session::ViewState&)>& change :
         std::vector<std::function<void(engine::session::ViewState&)>>{
             [](engine::session::ViewState& v) { v.readMode = true; },
             [](engine::session::ViewState& v) {
                 v.readMode = false;
                 v.fit = "onePage";
             },
             [](engine::session::ViewState& v) {
                 v.fit.clear();
                 v.hideWhiteSpace = true;
             },
             [](engine::session::ViewState& v) { v.darkMode = true; },
         }) {
        change(p.app->session->view);
        p.frame(400, 300, 0);
        p.frame(400, 300);
        p.frame(400, 300, 1);
        p.frame(400, 300);
        EXPECT_TRUE(c.had_focus);
        EXPECT_TRUE(c.page_rects.empty());
    }
}

// A pane beside the pages can leave the available rectangle on fractions of a pixel: the canvas
// area takes its corners on the 1/32 px grid, and the page area stands 22 px inside it.
TEST_P(CanvasWithoutPages, TheCanvasAreaTakesItsCornersOnTheThirtySecondGrid) {
    NoPages p(GetParam());
    canvas::CanvasState& c = p.app->canvas;
    p.frame(400, 300, -1, ScreenRect{10.01f, 5.02f, 700.3f, 500.49f});
    ASSERT_TRUE(c.canvas_rect);
    EXPECT_FLOAT_EQ(c.canvas_rect->x, 10.0f + 22);
    EXPECT_FLOAT_EQ(c.canvas_rect->y, 5.03125f + 22);
    EXPECT_FLOAT_EQ(c.canvas_rect->x + c.canvas_rect->w, 710.3125f);
    EXPECT_FLOAT_EQ(c.canvas_rect->y + c.canvas_rect->h, 505.5f);
}

INSTANTIATE_TEST_SUITE_P(Laid, CanvasWithoutPages, ::testing::Values(Laid::none, Laid::no_pages));

}  // namespace
}  // namespace quirewell::interface
