// The real program under a display: how the pages stand in the window. Their pictures show the
// page as the renderer draws it.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"

namespace {

using namespace quirewell::testing;

struct Box {
    float x = 0, y = 0, w = 0, h = 0;
};
Box box(const Json& r) { return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()}; }

// Waits until the pages stand still and no page picture is drawn for a few frames.
void settle(Program& p) {
    Json last;
    uint64_t drawn = 0;
    for (int quiet = 0, i = 0; quiet < 4 && i < 300; ++i) {
        ASSERT_EQ(p.call("ui.screenshot")["ok"], true);
        const Json ui = p.call("ui.inspect")["result"];
        const uint64_t now = ui["perf"]["pagesDrawn"].get<uint64_t>();
        quiet = ui["pages"] == last && now == drawn ? quiet + 1 : 0;
        last = ui["pages"];
        drawn = now;
    }
}

// The window's picture of a page against the page as a picture of its own at the same scale:
// the mean difference of each colour channel over the part of the page the window shows.
TEST(PageViewProgram, PagesShowAsTheRendererDrawsThem) {
    REQUIRE_DISPLAY();
    Shots shots("page-view");
    struct Case {
        const char* what;
        float scroll;  // wheel points scrolled first
    };
    for (const Case& c : {Case{"at rest", 0.0f}, Case{"scrolled by part of a pixel", -37.5f}}) {
        SCOPED_TRACE(c.what);
        Program p({"QUIREWELL_CARET_GLIDE_MS=0"}, {"--sample"});
        ASSERT_TRUE(p.started());
        ASSERT_EQ(p.call("ui.animations", {{"value", "off"}})["ok"], true);
        ASSERT_EQ(p.call("view.zoom", {{"value", 100}})["ok"], true);
        settle(p);
        if (c.scroll != 0) {
            const Box area = box(p.call("ui.inspect")["result"]["canvasRect"]);
            ASSERT_EQ(p.call("ui.wheel", {{"x", area.x + area.w / 2},
                                          {"y", area.y + area.h / 2},
                                          {"dy", c.scroll},
                                          {"unit", "points"}})["ok"],
                      true);
            settle(p);
        }
        const Json ui = p.call("ui.inspect")["result"];
        const Box page = box(ui["pages"][0]), area = box(ui["canvasRect"]);
        const float scale = ui["scale"].get<float>();
        ASSERT_NEAR(scale, 4.0f / 3, 1e-4);
        const auto window = shots.take(p, std::string("window-") + (c.scroll != 0 ? "scrolled" : "rest"));
        ASSERT_TRUE(window);
        const fs::path file = shots.dir / "page.png";
        ASSERT_EQ(p.call("ui.render", {{"path", file.string()}, {"page", 1}, {"scale", scale}})["ok"], true);
        const auto drawn = read_png(file);
        ASSERT_TRUE(drawn);

        const int left = static_cast<int>(std::lround(page.x));
        const int top = static_cast<int>(std::lround(page.y));
        const int x0 = std::max(left, static_cast<int>(std::ceil(area.x)));
        const int x1 = std::min({left + drawn->width, static_cast<int>(area.x + area.w), window->width});
        const int y0 = std::max(top, static_cast<int>(std::ceil(area.y)));
        const int y1 = std::min({top + drawn->height, static_cast<int>(area.y + area.h), window->height});
        ASSERT_GT(x1 - x0, 600);
        ASSERT_GT(y1 - y0, 400);
        double sum[3] = {0, 0, 0};
        int ink = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t a = window->at(x, y), b = drawn->at(x - left, y - top);
                for (int k = 0; k < 3; ++k)
                    sum[k] +=
                        std::abs(static_cast<int>((a >> (8 * k)) & 0xFF) - static_cast<int>((b >> (8 * k)) & 0xFF));
                ink += drawn->ink(x - left, y - top);
            }
        EXPECT_GT(ink, 5000) << "the part compared holds text";
        const double n = double(x1 - x0) * double(y1 - y0);
        for (int k = 0; k < 3; ++k) EXPECT_LE(sum[k] / n, 2.0) << "channel " << k << " of the page at " << top;
    }
}

}  // namespace
