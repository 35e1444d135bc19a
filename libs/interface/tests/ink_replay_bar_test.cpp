// The Ink Replay player bar driven through the toolkit without a window: its four buttons as a
// screen reader sees them, and what a click on each does to the replay.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "interface/a11y/access.hpp"
#include "interface/a11y/tree.hpp"
#include "interface/app.hpp"
#include "interface/canvas/canvas_internal.hpp"
#include "interface/canvas/ink.hpp"
#include "interface/widgets/memory.hpp"
#include "toolkit_context.hpp"

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::ink::detail {
// When the last of the strokes is done (0 without strokes).
float replay_end(const std::vector<ReplayStroke>& strokes);
}  // namespace quirewell::interface::ink::detail
namespace quirewell::interface::ink {
using detail::replay_end;
}  // namespace quirewell::interface::ink

namespace quirewell::interface {
namespace {

using Json = nlohmann::json;

class InkReplayBar : public ::testing::Test {
protected:
    void SetUp() override {
        toolkit.emplace();
        app = std::make_unique<ZuvaApp>(std::make_unique<engine::Session>(doc::Document::from_text("ink")), Services{},
                                        nullptr);
        engine::Services services;
        services.layout = engine::page_layout_service();
        app->session->set_services(std::move(services));
        struct Listening final : a11y::Outlet {
            bool listening() const override { return true; }
            void publish(std::shared_ptr<const a11y::Snapshot>) override {}
        };
        app->a11y = std::make_shared<a11y::State>();
        app->a11y->outlet = std::make_shared<Listening>();
    }
    void TearDown() override {
        app.reset();
        memory::forget();
        toolkit.reset();
    }

    // One frame of the replay with the bar at the bottom of a 780 × 560 canvas; the buttons it
    // noted, by their names, left to right.
    std::vector<std::pair<std::string, a11y::Bounds>> frame(ImVec2 mouse = ImVec2(-100, -100), bool down = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        io.MousePos = mouse;
        io.MouseDown[0] = down;
        ImGui::NewFrame();
        ink::replay_tick(*app);
        ink::replay_bar(*app, ScreenRect{10, 20, 780, 560});
        ImGui::Render();
        std::map<double, std::pair<std::string, a11y::Bounds>> by_x;
        for (const auto& [id, node] : a11y::noted())
            if (node.role == a11y::Role::button && node.label && node.bounds)
                by_x[node.bounds->x0] = {*node.label, *node.bounds};
        a11y::end_frame(*app);
        std::vector<std::pair<std::string, a11y::Bounds>> out;
        for (auto& [x, b] : by_x) out.push_back(std::move(b));
        return out;
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& [name, b] : frame()) out.push_back(name);
        return out;
    }
    // Presses and releases the button named `name` in two frames.
    void click(const std::string& name) {
        a11y::Bounds at{};
        bool found = false;
        for (const auto& [n, b] : frame())
            if (n == name) at = b, found = true;
        ASSERT_TRUE(found) << name;
        const ImVec2 middle(float((at.x0 + at.x1) / 2), float((at.y0 + at.y1) / 2));
        frame(middle, true);
        frame(middle, false);
    }
    void run(const char* id, const Json& args = Json::object()) {
        auto r = app->run(id, args);
        ASSERT_TRUE(r) << id << ": " << r.error().message();
    }

    std::optional<ToolkitContext> toolkit;
    std::unique_ptr<ZuvaApp> app;
};

TEST_F(InkReplayBar, ButtonsRewindPlayPauseStepAndClose) {
    for (int i = 0; i < 3; ++i)
        run("draw.stroke", Json{{"page", 0}, {"points", {{100, 100 + 40 * i}, {300, 120 + 40 * i}}}});
    run("draw.replay");
    frame();  // the replay starts playing; the toolkit notes controls from its second frame on
    ASSERT_TRUE(app->canvas.ink.replay);
    EXPECT_EQ(names(), (std::vector<std::string>{"Rewind", "Pause", "Forward", "Close"})) << "playing";

    click("Pause");
    EXPECT_FALSE(app->canvas.ink.playing);
    EXPECT_EQ(names(), (std::vector<std::string>{"Rewind", "Play", "Forward", "Close"}))
        << "the button shows Play once paused";

    click("Rewind");
    EXPECT_EQ(app->canvas.ink.clock, 0);
    EXPECT_EQ(ink::begun(*app->canvas.ink.replay, app->canvas.ink.clock), 1u)
        << "the first stroke begins at 0: the counter reads 1";
    EXPECT_FALSE(app->canvas.ink.playing) << "rewinding keeps the replay paused";

    click("Forward");
    EXPECT_EQ(app->canvas.ink.clock, (*app->canvas.ink.replay)[0].start + (*app->canvas.ink.replay)[0].duration)
        << "forward ends the stroke being drawn";
    EXPECT_EQ(ink::begun(*app->canvas.ink.replay, app->canvas.ink.clock), 1u);
    click("Forward");
    EXPECT_EQ(ink::begun(*app->canvas.ink.replay, app->canvas.ink.clock), 2u);
    frame();
    EXPECT_EQ(ink::begun(*app->canvas.ink.replay, app->canvas.ink.clock), 2u)
        << "a frame without a click leaves it where it was";

    click("Play");
    EXPECT_TRUE(app->canvas.ink.playing);
    click("Forward");
    click("Forward");
    EXPECT_EQ(ink::begun(*app->canvas.ink.replay, app->canvas.ink.clock), 3u);
    EXPECT_EQ(app->canvas.ink.clock, ink::replay_end(*app->canvas.ink.replay));

    click("Close");
    EXPECT_FALSE(app->canvas.ink.replay) << "the bar is gone";
    EXPECT_FALSE(app->session->view.draw.replay) << "and the replay is switched off";
    EXPECT_TRUE(names().empty());
}

// A replay shows the ink of its own document: a new document in its place ends it, switch and
// bar alike, and the new document's pages show their own ink again.
TEST_F(InkReplayBar, ANewDocumentEndsTheReplayOfTheOneBefore) {
    run("draw.stroke", Json{{"page", 0}, {"points", {{100, 100}, {300, 120}}}});
    run("draw.replay");
    frame();
    ASSERT_TRUE(app->canvas.ink.replay);
    ASSERT_EQ(names(), (std::vector<std::string>{"Rewind", "Pause", "Forward", "Close"}));
    app->session->dirty = false;  // no question about saving the ink first
    const uint64_t before = app->session->document_generation;
    run("file.new");
    ASSERT_NE(app->session->document_generation, before);
    EXPECT_TRUE(names().empty()) << "no bar over the new document";
    EXPECT_FALSE(app->canvas.ink.replay);
    EXPECT_FALSE(app->session->view.draw.replay);
}

}  // namespace
}  // namespace quirewell::interface
