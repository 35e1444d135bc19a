// The mini toolbar's anchor and place without a window: the topmost visible selection rectangle,
// the bar ending 8 points above its top when there is room, else starting 8 points below its
// bottom, centred on it and kept inside the canvas.
// Its two rows drawn in toolkit frames: the controls in order, centred in their rows, showing the
// selection's size and checked as its formatting and its paragraph's alignment say.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/canvas/mini_toolbar.hpp"
#include "interface/canvas/mini_toolbar_internal.hpp"
#include "interface/canvas/object_grabs.hpp"
#include "interface/canvas/table_resize.hpp"
#include "interface/ribbon/keytips.hpp"
#include "interface/widgets/colors.hpp"
#include "interface/widgets/colors_internal.hpp"
#include "interface/widgets/memory.hpp"
#include "texture_host.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {
namespace {

using mini_toolbar::anchor_rect;
using mini_toolbar::visible_anchor;

std::array<float, 4> box(const ScreenRect& r) { return {r.x, r.y, r.w, r.h}; }

// A line 12 points high at (x, y).
ScreenRect line_at(float x, float y) { return ScreenRect{x, y, 50, 12}; }

TEST(MiniToolbar, TheAnchorIsTheTopmostVisibleSelectionRectangle) {
    const ScreenRect view{0, 100, 800, 600};
    EXPECT_FALSE(visible_anchor({{10, 200, 50, 12}}, ScreenRect{0, 0, 0, 100})) << "no canvas";
    EXPECT_FALSE(visible_anchor({}, view));
    const auto a = visible_anchor({{10, 300, 50, 12}, {40, 250, 20, 12}, {70, 250, 20, 12}, {5, 20, 50, 12}}, view);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->x, 40) << "the topmost, the earlier on a tie; one above the view is skipped";
    // A rectangle cut by the view's top counts from the view's edge; under a point high it does not count.
    const auto cut = visible_anchor({{10, 95, 50, 12}, {10, 99.5f, 50, 1.2f}}, view);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->y, 100);
    EXPECT_EQ(cut->h, 7);
    EXPECT_FALSE(visible_anchor({{10, 200, NAN, 12}}, view));
}

TEST(MiniToolbar, ThePlaceIsAboveTheAnchorElseBelowAndInsideTheCanvas) {
    const ScreenRect b{100, 100, 800, 600};
    struct Case {
        float x, y;
        ScreenRect bounds;
        float want_x, want_y;
        const char* what;
    };
    const Case cases[] = {
        {400, 400, b, 400 + 4 - 150.5f, 336, "ending 8 pt above the line's top"},
        {400, 120, b, 400 + 4 - 150.5f, 140, "no room above: 8 pt below the line, which stays free"},
        {400, 680, b, 400 + 4 - 150.5f, 616, "room above only"},
        {400, 150, ScreenRect{100, 100, 800, 100}, 400 + 4 - 150.5f, 144, "room neither way: below, pushed up"},
        {110, 400, b, 100, 336, "10 pt from the left edge: on the edge"},
        {890, 400, b, 900 - 301, 336, "near the right edge"},
        {400, 400, ScreenRect{100, 100, 200, 40}, 100, 100, "bounds smaller than the bar: their top-left"},
    };
    for (const Case& c : cases) {
        const auto r = anchor_rect(line_at(c.x, c.y), c.bounds);
        ASSERT_TRUE(r) << c.what;
        EXPECT_FLOAT_EQ(r->x, c.want_x) << c.what;
        EXPECT_FLOAT_EQ(r->y, c.want_y) << c.what;
        EXPECT_EQ(r->w, mini_toolbar::kWidth);
        EXPECT_EQ(r->h, mini_toolbar::kHeight);
    }
    EXPECT_FALSE(anchor_rect(line_at(NAN, 10), b));
    EXPECT_FALSE(anchor_rect(line_at(10, INFINITY), b));
    EXPECT_FALSE(anchor_rect(line_at(10, 10), ScreenRect{0, 0, 0, 10}));
    EXPECT_FALSE(anchor_rect(line_at(10, 10), ScreenRect{0, 0, 10, 0}));
    EXPECT_FALSE(anchor_rect(line_at(10, 10), ScreenRect{0, NAN, 10, 10}));
}

struct MiniBar {
    ToolkitContext toolkit;
    TextureHost host;
    std::unique_ptr<ZuvaApp> app;

    explicit MiniBar(std::string_view text) {
        auto s = std::make_unique<engine::Session>(doc::Document::from_text(text));
        engine::Services services;
        services.layout = engine::page_layout_service();
        s->set_services(std::move(services));
        app = std::make_unique<ZuvaApp>(std::move(s), Services{}, &host);
    }
    bool run(const char* command, engine::Json params = engine::Json::object()) {
        return app->session->run(command, params).has_value();
    }
    void select(int block, int from, int to) {
        engine::Json pos = {{"story", "body"}, {"path", {block}}};
        engine::Json a = pos, b = pos;
        a["off"] = from;
        b["off"] = to;
        ASSERT_TRUE(run("select.range", {{"anchor", a}, {"focus", b}}));
    }
    // One frame of the bar; what it drew.
    std::vector<ZuvaApp::RibbonControl> frame() {
        frame_with(false, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(mini_toolbar::kWidth, mini_toolbar::kHeight));
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(4, 3));
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(1, 2));
            ImGui::Begin("bar", nullptr, ImGuiWindowFlags_NoDecoration);
            mini_toolbar::content(*app);
            ImGui::End();
            ImGui::PopStyleVar(2);
        });
        return app->mini_controls;
    }
    // One frame of the whole bar over an anchor; the rectangle it took.
    std::optional<ScreenRect> shown(const ScreenRect& anchor, const ScreenRect& canvas) {
        frame_with(false, [&] { mini_toolbar::show(*app, anchor, canvas); });
        return app->canvas.mini_rect;
    }
    static const ZuvaApp::RibbonControl* find(const std::vector<ZuvaApp::RibbonControl>& drawn, std::string_view id) {
        for (const auto& c : drawn)
            if (c.id == id) return &c;
        return nullptr;
    }
};

TEST(MiniToolbarRows, TheControlsInOrderCentredInTheirRows) {
    MiniBar bar("Some words to format");
    bar.select(0, 0, 4);
    const auto drawn = bar.frame();
    std::vector<std::string> ids;
    for (const auto& c : drawn) ids.push_back(c.kind == "separator" ? "|" : c.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"mini_font", "mini_size", "format.growFont", "format.shrinkFont",
                                             "format.bold", "format.italic", "format.underline", "format.strikethrough",
                                             "|", "format.highlight", "format.color", "|", "para.alignLeft",
                                             "para.alignCenter", "para.alignRight", "para.justify"}));
    const float first = drawn.front().rect.y + drawn.front().rect.h / 2;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const auto& c = drawn[i];
        const float centre = c.rect.y + c.rect.h / 2;
        EXPECT_NEAR(centre, i < 4 ? first : first + 26, 0.5f) << c.id << " is centred in its row";
        if (i > 0 && i != 4) {
            // The controls follow one another 1 point apart, with 3 points of space more before Grow Font.
            EXPECT_NEAR(c.rect.x, drawn[i - 1].rect.x + drawn[i - 1].rect.w + 1 + (i == 2 ? 3 : 0), 0.01f) << c.id;
        }
        EXPECT_LE(c.rect.x + c.rect.w, mini_toolbar::kWidth) << c.id << " fits in the bar";
    }
    const auto* grow = MiniBar::find(drawn, "format.growFont");
    const auto* size = MiniBar::find(drawn, "mini_size");
    ASSERT_TRUE(grow && size);
    EXPECT_NEAR(grow->rect.x - (size->rect.x + size->rect.w), 1 + 3, 0.01) << "3 points before the size buttons";
    const auto* separator = &drawn[8];
    EXPECT_EQ(separator->rect.w, 9);
    EXPECT_EQ(separator->rect.h, 20);
}

TEST(MiniToolbarRows, TheBoxesAndChecksFollowTheSelection) {
    MiniBar bar("Ten and a half\nTwelve\nMixed sizes");
    struct Case {
        int block;
        const char* run;  // a command run over the selection first, or none
        engine::Json params;
        const char* size_shown;
        std::vector<std::string> checked;
    };
    bar.select(2, 0, 5);
    ASSERT_TRUE(bar.run("format.size", {{"size", 20}}));
    const Case cases[] = {
        {0, "format.size", {{"size", 10.5}}, "10.5", {"para.alignLeft"}},
        {0, "format.bold", engine::Json::object(), "10.5", {"format.bold", "para.alignLeft"}},
        {0, "para.justify", engine::Json::object(), "10.5", {"format.bold", "para.justify"}},
        {1, "format.size", {{"size", 12}}, "12", {"para.alignLeft"}},
        {1, "format.italic", engine::Json::object(), "12", {"format.italic", "para.alignLeft"}},
        {1, "para.alignCenter", engine::Json::object(), "12", {"format.italic", "para.alignCenter"}},
        {1, "para.distribute", engine::Json::object(), "12", {"format.italic"}},
        {2, nullptr, nullptr, "", {"para.alignLeft"}},
    };
    for (const Case& c : cases) {
        bar.select(c.block, 0, c.block == 2 ? 11 : 4);
        if (c.run) {
            ASSERT_TRUE(bar.run(c.run, c.params)) << c.run;
        }
        const auto drawn = bar.frame();
        const auto* size = MiniBar::find(drawn, "mini_size");
        ASSERT_TRUE(size);
        EXPECT_EQ(size->label, c.size_shown) << (c.run ? c.run : "mixed sizes");
        std::vector<std::string> checked;
        for (const auto& d : drawn)
            if (d.checked) checked.push_back(d.id);
        EXPECT_EQ(checked, c.checked) << (c.run ? c.run : "mixed sizes");
    }
}

// The bar's Font Color button applies the one last-used font colour the Home tab's button
// applies too, whichever menu or dialog picked it.
TEST(MiniToolbarRows, TheFontColorButtonAppliesTheColourLastPickedAnywhere) {
    MiniBar bar("Some words");
    bar.select(0, 0, 4);
    const auto target = colors::target_for("format.color");
    ASSERT_TRUE(target);
    colors::apply(*bar.app, *target, "1E90FF");  // as a pick in the Home tab's menu does
    ASSERT_TRUE(bar.run("format.color", {{"color", "auto"}}));
    const auto drawn = bar.frame();
    const auto* button = MiniBar::find(drawn, "format.color");
    ASSERT_TRUE(button);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(button->rect.x + 12, button->rect.y + button->rect.h / 2);
    io.MouseDown[0] = true;
    bar.frame();
    io.MouseDown[0] = false;
    bar.frame();
    const auto colour = bar.app->session->doc.para(doc::StoryRef::Body(), doc::Path::top(0))->props_at(1).color;
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->rgb, (doc::props::Rgb{0x1E, 0x90, 0xFF}));
}

// The Font Color arrow's menu lies in a scroll area as high as the menu, at most 280 points,
// with Automatic and the palette inside it.
TEST(MiniToolbarRows, TheFontColourMenuIsAScrollAreaAtMost280High) {
    MiniBar bar("Some words");
    bar.select(0, 0, 4);
    const auto drawn = bar.frame();
    const auto* button = MiniBar::find(drawn, "format.color");
    ASSERT_TRUE(button);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(button->rect.x + button->rect.w - 3, button->rect.y + button->rect.h / 2);
    io.MouseDown[0] = true;
    bar.frame();
    io.MouseDown[0] = false;
    for (int i = 0; i < 4; ++i) bar.frame();
    const ImGuiWindow* area = nullptr;
    for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (w->Active && (w->Flags & ImGuiWindowFlags_ChildWindow) &&
            std::string(w->Name).find("##mini_fontcolor") != std::string::npos)
            area = w;
    ASSERT_TRUE(area) << "no scroll area in the open menu";
    ASSERT_TRUE(area->ParentWindow);
    EXPECT_TRUE(area->RootWindow->Flags & ImGuiWindowFlags_Popup);
    EXPECT_GT(area->Size.y, 100);
    EXPECT_LE(area->Size.y, 280);
    EXPECT_NEAR(area->Size.y, std::min(280.0f, area->ContentSize.y + 2 * area->WindowPadding.y), 8)
        << "as high as the menu it holds";
    EXPECT_GE(area->Size.x, area->ContentSize.x) << "as wide as the menu";
}

}  // namespace
}  // namespace quirewell::interface

namespace quirewell::interface {
namespace {

// The bar shows for a selection while nothing else claims the user, and only the things that do
// hide it: not a drag of an object or a button held down elsewhere.
TEST(MiniToolbarPanel, ItShowsForASelectionUnlessSomethingElseClaimsTheUser) {
    MiniBar bar("Some words to format");
    ZuvaApp& app = *bar.app;
    bar.select(0, 0, 4);
    EXPECT_TRUE(mini_toolbar::visible(app));
    struct Claim {
        const char* what;
        std::function<void(bool)> set;
        bool hides;
    };
    const Claim claims[] = {
        {"read mode", [&](bool on) { app.session->view.readMode = on; }, true},
        {"the File view", [&](bool on) { app.ui.backstage = on; }, true},
        {"the context menu", [&](bool on) { app.canvas.context_menu_open = on; }, true},
        {"a selection drag", [&](bool on) { app.canvas.text_drag_active = on; }, true},
        {"a table border drag",
         [&](bool on) { app.canvas.resize_drag = on ? std::make_shared<table_resize::ResizeDrag>() : nullptr; }, true},
        {"key tips", [&](bool on) { app.keytip_phase = on ? keytips::Phase::Tabs : keytips::Phase::Off; }, true},
        {"an object drag",
         [&](bool on) { app.canvas.object_drag = on ? std::make_shared<objects::ObjectDrag>() : nullptr; }, false},
        {"the button held down",
         [&](bool on) {
             app.canvas.had_focus = on;
             ImGui::GetIO().MouseDown[0] = on;
         },
         false},
    };
    for (const Claim& c : claims) {
        c.set(true);
        EXPECT_EQ(mini_toolbar::visible(app), !c.hides) << c.what;
        c.set(false);
    }
    EXPECT_TRUE(mini_toolbar::visible(app));
    app.session->selection = engine::Selection::caret(doc::Pos::body(0, 2));
    EXPECT_FALSE(mini_toolbar::visible(app)) << "a caret alone";
}

// The bar is 301 × 56 points wherever it shows, placed by the anchor's top-left corner; its
// controls lie inside it, 4 points in from the sides and 3 from the top and bottom, and the bar's
// rectangle and the one its controls used are kept for the next frame.
TEST(MiniToolbarPanel, TheBarHasItsSizeAndKeepsWhereItWasDrawn) {
    MiniBar bar("Some words to format");
    bar.select(0, 0, 4);
    const ScreenRect canvas{0, 0, 800, 600};
    for (const ScreenRect anchor : {ScreenRect{300, 300, 50, 12}, ScreenRect{20, 30, 80, 14}}) {
        const auto r = bar.shown(anchor, canvas);
        ASSERT_TRUE(r);
        EXPECT_EQ(box(*r), box(*anchor_rect(anchor, canvas)));
        EXPECT_EQ(r->w, 301);
        EXPECT_EQ(r->h, 56);
        const auto& drawn = bar.app->mini_controls;
        ASSERT_FALSE(drawn.empty());
        // The toolkit puts a floating area on whole points: the controls may sit half a point
        // further left or up than the bar's painted rectangle.
        for (const auto& c : drawn) {
            EXPECT_GE(c.rect.x, r->x + 4 - 0.5f) << c.id;
            EXPECT_LE(c.rect.x + c.rect.w, r->x + r->w - 4) << c.id;
            EXPECT_GE(c.rect.y, r->y + 3 - 0.5f) << c.id;
            EXPECT_LE(c.rect.y + c.rect.h, r->y + r->h - 3) << c.id;
        }
        const auto kept = memory::get<std::pair<ScreenRect, ScreenRect>>(memory::id("qw_mini_toolbar", "shown"));
        ASSERT_TRUE(kept);
        EXPECT_EQ(box(kept->first), box(*r));
        EXPECT_NEAR(kept->second.x, r->x + 4, 0.5f);
        EXPECT_NEAR(kept->second.y, r->y + 3, 0.5f);
        EXPECT_LE(kept->second.x + kept->second.w, r->x + r->w - 4);
    }
}

}  // namespace
}  // namespace quirewell::interface
