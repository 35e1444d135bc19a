// The real program under a display: how the pages stand in the window. Their pictures show the
// page as the renderer draws it, and zooming with Mod and the wheel keeps the point under the
// pointer where it is.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "testing/testdata.hpp"
#include "window_shots.hpp"

namespace page_view_program_test {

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
        // The mean difference of each channel with the page's picture moved by (dx, dy) pixels.
        int ink = 0;
        auto difference = [&](int dx, int dy) {
            std::array<double, 3> sum{0, 0, 0};
            double n = 0;
            for (int y = y0 + 1; y < y1 - 1; ++y)
                for (int x = x0 + 1; x < x1 - 1; ++x) {
                    const int px = x - left + dx, py = y - top + dy;
                    if (px < 0 || py < 0 || px >= drawn->width || py >= drawn->height) continue;
                    const uint32_t a = window->at(x, y), b = drawn->at(px, py);
                    for (int k = 0; k < 3; ++k)
                        sum[k] +=
                            std::abs(static_cast<int>((a >> (8 * k)) & 0xFF) - static_cast<int>((b >> (8 * k)) & 0xFF));
                    if (dx == 0 && dy == 0) ink += drawn->ink(px, py);
                    ++n;
                }
            for (double& v : sum) v /= std::max(n, 1.0);
            return sum;
        };
        const auto here = difference(0, 0);
        EXPECT_GT(ink, 5000) << "the part compared holds text";
        // The window's page is the renderer's, texel for pixel, on the same pixels: only the
        // thickening of small text on screen sets them apart, far less than a pixel's shift.
        for (int k = 0; k < 3; ++k) EXPECT_LE(here[k], 6.0) << "channel " << k << " of the page at " << top;
        for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
            const auto shifted = difference(dx, dy);
            for (int k = 0; k < 3; ++k)
                EXPECT_LT(here[k] * 1.5, shifted[k]) << "channel " << k << " shifted by " << dx << "," << dy;
        }
    }
}

// Before its first frame the window draws a few pixels in its top left corner in each way its
// frames draw (fills, page images copied and filtered, blended images), so that the graphics
// driver has the code for them ready: the first frame covers them, whether it is drawn straight
// into the window's buffer or into an offscreen picture copied to the window.
TEST(PageViewProgram, TheFirstFrameCoversWhatTheDrawingBeforeItLeft) {
    REQUIRE_DISPLAY();
    Shots shots("first-frame");
    for (const bool offscreen : {false, true}) {
        SCOPED_TRACE(offscreen ? "offscreen picture" : "window's buffer");
        Program p(offscreen ? std::vector<std::string>{"QUIREWELL_NO_PARTIAL_COPY=1"} : std::vector<std::string>{});
        ASSERT_TRUE(p.started());
        const auto window = shots.take(p, "first");
        ASSERT_TRUE(window);
        ASSERT_GT(window->width, 40);
        // The title bar's own colour, all across its corner.
        const uint32_t bar = window->at(24, 2);
        EXPECT_NE(bar, 0x000000u);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) EXPECT_EQ(window->at(x, y), bar) << "at " << x << ", " << y;
    }
}

// A request answered in the frame that put another document in the window's place, before that
// frame draws it, is not told a caret the screen does not show: the new document's caret placed
// on the former document's pages (here the last of them, scrolled to the end of 400 paragraphs,
// where a blank document's caret would lie far above the window). Once drawn, the caret is told
// where it shows, in the blank document's first line. The two requests go on two connections at
// once, a few times over, until the inspection is answered in that frame (the document clean and
// new, the pages still the former ones).
TEST(PageViewProgram, TheCaretIsToldOnlyWhereTheWindowShowsIt) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    std::string text;
    for (int i = 0; i < 400; ++i) text += "Paragraph " + std::to_string(i) + " of the long document.\n";
    int seen = 0;
    for (int attempt = 0; attempt < 20 && seen < 3; ++attempt) {
        ASSERT_EQ(p.call("document.setText", {{"text", text}})["ok"], true);
        ASSERT_EQ(p.call("caret.docEnd")["ok"], true);
        const Json before = p.inspect_after_frames(kSettleFrames);
        ASSERT_TRUE(before["caret"].is_object()) << before.dump();
        ASSERT_GT(before["pages"].size(), 3u);
        const int made_fd = p.open(), told_fd = p.open();
        ASSERT_GE(made_fd, 0);
        ASSERT_GE(told_fd, 0);
        ASSERT_TRUE(
            send_all(made_fd, Json{{"id", 1}, {"method", "file.new"}, {"params", Json::object()}}.dump() + "\n"));
        ASSERT_TRUE(
            send_all(told_fd, Json{{"id", 2}, {"method", "ui.inspect"}, {"params", Json::object()}}.dump() + "\n"));
        const auto made = read_line(made_fd), told = read_line(told_fd);
        ::close(made_fd);
        ::close(told_fd);
        ASSERT_TRUE(made && told);
        ASSERT_EQ(Json::parse(*made)["ok"], true) << *made;
        const Json soon = Json::parse(*told)["result"];
        const Json after = p.inspect_after_frames(kSettleFrames);
        ASSERT_EQ(after["pages"].size(), 1u);
        const Json caret = after["caret"], page = after["pages"][0];
        ASSERT_TRUE(caret.is_object()) << after.dump();
        // On the one page, in its upper part.
        EXPECT_GT(caret["x"].get<double>(), page[0].get<double>());
        EXPECT_GT(caret["y"].get<double>(), page[1].get<double>());
        EXPECT_LT(caret["y"].get<double>(), page[1].get<double>() + page[3].get<double>() / 3);
        if (soon["dirty"] != false || soon["pages"].size() < 2) continue;
        ++seen;
        if (!soon["caret"].is_null()) {
            EXPECT_NEAR(soon["caret"]["x"].get<double>(), caret["x"].get<double>(), 0.5) << soon["caret"].dump();
            EXPECT_NEAR(soon["caret"]["y"].get<double>(), caret["y"].get<double>(), 0.5) << soon["caret"].dump();
        }
    }
    EXPECT_GT(seen, 0) << "the inspection was never answered in the frame that made the new document";
}

// Zoomed while its new image is still being drawn, a page shows its former image drawn at the
// new scale: paper and text, not a blank of the window's background colour.
TEST(PageViewProgram, APageAwaitingItsImageAfterAZoomShowsTheFormerOne) {
    REQUIRE_DISPLAY();
    Shots shots("page-zoom-wait");
    Program p({"QUIREWELL_CARET_GLIDE_MS=0", "QUIREWELL_PAGE_IMAGE_PAUSE_MS=2500"}, {"--sample"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.animations", {{"value", "off"}})["ok"], true);
    ASSERT_EQ(p.call("view.zoom", {{"value", 100}})["ok"], true);
    // The first page's image, then the pause of the next one: a page drawn at the new scale takes
    // longer than the screenshot below.
    const auto drawn = [&] { return p.call("ui.inspect")["result"]["perf"]["pagesDrawn"].get<uint64_t>(); };
    for (int i = 0; i < 400 && drawn() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_GT(drawn(), 0u);
    settle(p);
    ASSERT_EQ(run(p, "view.zoomIn")["ok"], true);
    const auto window = shots.take(p, "zooming");
    ASSERT_TRUE(window);
    const Json ui = p.call("ui.inspect")["result"];
    const Box page = box(ui["pages"][0]), area = box(ui["canvasRect"]);
    const int x0 = static_cast<int>(std::ceil(std::max(page.x, area.x)));
    const int x1 = std::min(static_cast<int>(std::min(page.x + page.w, area.x + area.w)), window->width);
    const int y0 = static_cast<int>(std::ceil(std::max(page.y, area.y)));
    const int y1 = std::min(static_cast<int>(std::min(page.y + page.h, area.y + area.h)), window->height);
    ASSERT_GT(x1 - x0, 400);
    ASSERT_GT(y1 - y0, 300);
    int paper = 0, ink = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            paper += window->at(x, y) == 0xFFFFFF;
            ink += window->ink(x, y);
        }
    const double n = double(x1 - x0) * double(y1 - y0);
    shots.keep("zoom-wait-", {"zooming"});
    EXPECT_GT(paper / n, 0.5) << "the page shows its paper";
    EXPECT_GT(ink, 500) << "the page shows its text";
}

// A page colour set on a page already shown reaches the window's picture of the
// page: the new background fills the page, not only the rows whose text changed (none did).
TEST(PageViewProgram, ANewPageBackgroundShowsOnThePageAlreadyDrawn) {
    REQUIRE_DISPLAY();
    Shots shots("page-background");
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.animations", {{"value", "off"}})["ok"], true);
    ASSERT_EQ(run(p, "document.setText", {{"text", "Some words on the page"}})["ok"], true);
    settle(p);
    const auto colour_low_on_the_page = [&](const std::string& name) -> uint32_t {
        const Json ui = p.call("ui.inspect")["result"];
        const Box page = box(ui["pages"][0]), area = box(ui["canvasRect"]);
        const auto window = shots.take(p, name);
        EXPECT_TRUE(window);
        if (!window) return 0;
        // Far below the text, above the window's lower edge.
        const int x = static_cast<int>(page.x + 20);
        const int y = static_cast<int>(std::min(page.y + page.h, area.y + area.h) - 20);
        return window->at(x, y);
    };
    EXPECT_EQ(colour_low_on_the_page("white"), 0xFFFFFFu);
    ASSERT_EQ(run(p, "design.pageColor", {{"color", "FFEECC"}})["ok"], true);
    settle(p);
    EXPECT_EQ(colour_low_on_the_page("coloured"), 0xFFEECCu) << "the page shows its new colour";
}

// Where the page under a point of the window is, in page points.
struct PagePoint {
    std::size_t page = 0;
    float x = 0, y = 0;
    float scale = 0;  // window points per page point
};
std::optional<PagePoint> page_point(const Json& ui, float x, float y) {
    const Json& pages = ui["pages"];
    const float scale = ui["scale"].get<float>();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const Box b = box(pages[i]);
        if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h)
            return PagePoint{i, (x - b.x) / scale, (y - b.y) / scale, scale};
    }
    return std::nullopt;
}

// A long document scrolled to a later page; a zoom with Mod and the wheel over a point of it
// leaves that point of the page under the pointer, also when the pages come to stand two a row.
TEST(PageViewProgram, ZoomWithTheWheelKeepsThePointUnderThePointer) {
    REQUIRE_DISPLAY();
    struct Case {
        const char* what;
        float notches;
        bool across;  // whether the point keeps its place across too (the pages stay one a row)
    };
    for (const Case& c : {Case{"zooming in", 2, true}, Case{"zooming out to two pages a row", -3, false}}) {
        SCOPED_TRACE(c.what);
        Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
        ASSERT_TRUE(p.started());
        ASSERT_EQ(p.call("ui.animations", {{"value", "off"}})["ok"], true);
        std::string text;
        for (int i = 0; i < 200; ++i)
            text += "Paragraph " + std::to_string(i) + " of a long document that runs over several pages.\n";
        ASSERT_EQ(run(p, "document.setText", {{"text", text}})["ok"], true);
        ASSERT_EQ(p.call("view.zoom", {{"value", 100}})["ok"], true);
        settle(p);
        Json ui = p.call("ui.inspect")["result"];
        ASSERT_GE(ui["pages"].size(), 6u);
        const Box area = box(ui["canvasRect"]);
        ASSERT_EQ(p.call("ui.wheel",
                         {{"x", area.x + area.w / 2}, {"y", area.y + area.h / 2}, {"dy", -50}, {"unit", "line"}})["ok"],
                  true);
        settle(p);
        ui = p.call("ui.inspect")["result"];
        // The pointer over the middle of a page, across, and a little below the view's top.
        const float my = area.y + 240;
        std::optional<PagePoint> before;
        float mx = 0;
        for (const Json& r : ui["pages"]) {
            const Box b = box(r);
            if (my >= b.y && my < b.y + b.h) mx = b.x + b.w / 2;
        }
        before = page_point(ui, mx, my);
        ASSERT_TRUE(before) << ui["pages"].dump();
        ASSERT_GE(before->page, 2u) << "scrolled past the first pages";

        ASSERT_EQ(p.call("ui.wheel", {{"x", mx}, {"y", my}, {"dy", c.notches}, {"unit", "line"}, {"ctrl", true}})["ok"],
                  true);
        settle(p);
        ui = p.call("ui.inspect")["result"];
        ASSERT_GT(std::fabs(ui["scale"].get<float>() - before->scale), 0.05f) << "the zoom changed";
        const Box now = box(ui["pages"][before->page]);
        const float scale = ui["scale"].get<float>();
        // The page point's place in the window now, against the pointer.
        EXPECT_NEAR(now.y + before->y * scale, my, 2.0f) << "page " << before->page << " at " << now.y;
        if (c.across) {
            EXPECT_NEAR(now.x + before->x * scale, mx, 2.0f);
        }
    }
}

// With animations off the wheel zooms in even steps of e^0.1 (a notch of 40 points is one): half
// a step changes nothing, and two halves turned together make one whole step.
TEST(PageViewProgram, TheWheelZoomsInWholeSteps) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.animations", {{"value", "off"}})["ok"], true);
    ASSERT_EQ(run(p, "document.setText", {{"text", "A page to zoom."}})["ok"], true);
    ASSERT_EQ(p.call("view.zoom", {{"value", 100}})["ok"], true);
    settle(p);
    const Box area = box(p.call("ui.inspect")["result"]["canvasRect"]);
    const float x = area.x + area.w / 2, y = area.y + area.h / 2;
    auto zoom_wheel = [&](float points) {
        ASSERT_EQ(p.call("ui.wheel", {{"x", x}, {"y", y}, {"dy", points}, {"unit", "points"}, {"ctrl", true}})["ok"],
                  true);
    };
    auto scale = [&] { return p.call("ui.inspect")["result"]["scale"].get<float>(); };
    const float step = std::exp(0.1f);

    zoom_wheel(20);
    settle(p);
    EXPECT_NEAR(scale(), 4.0f / 3, 1e-4) << "half a step";
    zoom_wheel(40);
    settle(p);
    EXPECT_NEAR(scale(), 4.0f / 3 * step, 2e-3) << "one notch, one step";
    usleep(800 * 1000);  // what the last turns had short of a step is forgotten by now
    zoom_wheel(-20);
    zoom_wheel(-20);
    settle(p);
    EXPECT_NEAR(scale(), 4.0f / 3, 2e-3) << "two halves back, one step back";
}

// A press elsewhere dragged over the pages keeps the wheel's scrolling from them: while the status
// bar's zoom slider is held with the pointer over the pages a wheel turn scrolls nothing (Mod and
// the wheel still zoom the pages); once it is let go the same turn scrolls.
TEST(PageViewProgram, TheWheelLeavesThePagesWhileSomethingElseIsDragged) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.animations", {{"value", "off"}})["ok"], true);
    std::string text;
    for (int i = 0; i < 300; ++i) text += "Paragraph " + std::to_string(i) + " of a long document.\n";
    ASSERT_EQ(run(p, "document.setText", {{"text", text}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 0}}}})["ok"], true);
    settle(p);
    const Json ui = p.call("ui.inspect")["result"];
    const Box area = box(ui["canvasRect"]);
    const float width = ui["window"][0].get<float>(), height = ui["window"][1].get<float>();
    // The slider is 110 wide, right of it the zoom-in button and the percentage.
    const float slider_x = width - 185, slider_y = height - 14;
    const float over_x = slider_x, over_y = area.y + area.h / 2;
    auto scrolled = [&] { return p.call("ui.inspect")["result"]["scroll"][1].get<float>(); };
    ASSERT_EQ(scrolled(), 0);

    ASSERT_EQ(p.call("ui.press", {{"x", slider_x}, {"y", slider_y}})["ok"], true);
    settle(p);
    ASSERT_EQ(p.call("ui.move", {{"x", over_x}, {"y", over_y}})["ok"], true);
    settle(p);
    const float held_scale = p.call("ui.inspect")["result"]["scale"].get<float>();
    ASSERT_EQ(p.call("ui.wheel", {{"x", over_x}, {"y", over_y}, {"dy", -5}, {"unit", "line"}})["ok"], true);
    settle(p);
    EXPECT_EQ(scrolled(), 0) << "the slider is being dragged";
    ASSERT_EQ(p.call("ui.wheel", {{"x", over_x}, {"y", over_y}, {"dy", 1}, {"unit", "line"}, {"ctrl", true}})["ok"],
              true);
    settle(p);
    EXPECT_GT(p.call("ui.inspect")["result"]["scale"].get<float>(), held_scale * 1.05f)
        << "Mod and the wheel zoom the pages all the same";

    ASSERT_EQ(p.call("ui.release", {{"x", over_x}, {"y", over_y}})["ok"], true);
    settle(p);
    ASSERT_EQ(p.call("ui.wheel", {{"x", over_x}, {"y", over_y}, {"dy", -5}, {"unit", "line"}})["ok"], true);
    settle(p);
    EXPECT_GT(scrolled(), 100) << "let go, the wheel scrolls the pages";
}

// Over the rulers a margin's handle shows its resize cursor, and an indent marker leaves the pointer
// as it is.
TEST(PageViewProgram, TheRulersMarginHandlesShowResizeCursorsAndTheIndentMarkersNone) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "A paragraph with its indents at the margins.\n"}})["ok"], true);
    settle(p);
    const Json ui = p.call("ui.inspect")["result"];
    const Box page = box(ui["pages"][0]), area = box(ui["canvasRect"]);
    const float s = page.w / 612;
    const float left = page.x + 72 * s, strip = area.y - 22;  // the text's left edge; the ruler's top
    auto cursor_at = [&](float x, float y) {
        EXPECT_EQ(p.call("ui.move", {{"x", x}, {"y", y}})["ok"], true);
        settle(p);
        return p.call("ui.inspect")["result"]["cursor"].get<std::string>();
    };
    EXPECT_EQ(cursor_at(left - 8, strip + 8), "resizeEW") << "the left margin";
    EXPECT_EQ(cursor_at(left + 4, strip + 20), "arrow") << "the left indent's marker";
    EXPECT_EQ(cursor_at(left + 4, strip + 4), "arrow") << "the first line's marker";
    EXPECT_EQ(cursor_at(area.x - 11, page.y + 72 * s), "resizeNS") << "the top margin";
}

// A paragraph whose tab stops run on past the page's right edge (an HTML page's, every 45.8 pt):
// the ruler marks the stops on the page, and none in the grey beside it, where no line reaches.
TEST(PageViewProgram, TheRulerMarksNoTabStopBesideThePage) {
    REQUIRE_DISPLAY();
    Shots shots("ruler-tabs");
    const fs::path doc = shots.dir / "drawing.docx";
    fs::copy_file(fs::path(testdata_dir()) / "docx" / "drawing.docx", doc);
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"}, {doc.string()});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    settle(p);
    const Json ui = p.call("ui.inspect")["result"];
    ASSERT_EQ(ui["view"]["zoom"], 1.0);
    const Box page = box(ui["pages"][0]), area = box(ui["canvasRect"]);
    const auto pic = shots.take(p, "ruler");
    ASSERT_TRUE(pic);
    // The tab marks' feet: dark pixels in the two rows 18 points down the ruler, where nothing
    // else of the ruler is drawn right of the right indent's marker.
    const int strip = static_cast<int>(area.y) - 22, right = static_cast<int>(page.x + page.w);
    auto feet = [&](int from, int to) {
        int n = 0;
        for (int y = strip + 17; y <= strip + 19; ++y)
            for (int x = std::max(from, 0); x < std::min(to, pic->width); ++x) n += pic->ink(x, y, 300) ? 1 : 0;
        return n;
    };
    const int text_left = static_cast<int>(page.x + 85.05f * page.w / 595.3f);  // the left margin: 1701 twips
    EXPECT_GT(feet(text_left + 4, text_left + 130), 0) << "the first stops on the page are marked";
    EXPECT_EQ(feet(right + 2, static_cast<int>(area.x + area.w)), 0) << "no mark beside the page";
}

// In read mode Mod and the wheel zoom the reading text, from 75 % to 150 %; the print layout's
// zoom is not touched, and the pages come back at it when reading ends.
TEST(PageViewProgram, TheWheelZoomsTheReadingTextInReadMode) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.animations", {{"value", "off"}})["ok"], true);
    ASSERT_EQ(run(p, "document.setText", {{"text", "A page to read."}})["ok"], true);
    ASSERT_EQ(p.call("view.zoom", {{"value", 80}})["ok"], true);
    settle(p);
    const float print_scale = p.call("ui.inspect")["result"]["scale"].get<float>();
    EXPECT_NEAR(print_scale, 0.8f * 4 / 3, 1e-3);
    ASSERT_EQ(p.call("view.readMode")["ok"], true);
    settle(p);
    Json ui = p.call("ui.inspect")["result"];
    ASSERT_EQ(ui["view"]["readMode"], true);
    EXPECT_NEAR(ui["scale"].get<float>(), 4.0f / 3, 1e-3) << "reading starts at 100 %";
    const Box area = box(ui["canvasRect"]);
    const float x = area.x + area.w / 2, y = area.y + area.h / 2;
    // One notch in: a step of e^0.1.
    ASSERT_EQ(p.call("ui.wheel", {{"x", x}, {"y", y}, {"dy", 1}, {"unit", "line"}, {"ctrl", true}})["ok"], true);
    settle(p);
    ui = p.call("ui.inspect")["result"];
    EXPECT_NEAR(ui["scale"].get<float>(), 4.0f / 3 * std::exp(0.1f), 2e-3) << "the reading text grew";
    EXPECT_NEAR(ui["view"]["zoom"].get<float>(), 0.8f, 1e-4) << "the print layout's zoom stays";
    // Many notches in stop at 150 %.
    ASSERT_EQ(p.call("ui.wheel", {{"x", x}, {"y", y}, {"dy", 20}, {"unit", "line"}, {"ctrl", true}})["ok"], true);
    settle(p);
    EXPECT_NEAR(p.call("ui.inspect")["result"]["scale"].get<float>(), 1.5f * 4 / 3, 2e-3);
    ASSERT_EQ(p.call("view.printLayout")["ok"], true);
    settle(p);
    ui = p.call("ui.inspect")["result"];
    ASSERT_EQ(ui["view"]["readMode"], false);
    EXPECT_NEAR(ui["scale"].get<float>(), print_scale, 1e-3) << "back at the zoom it had";
}

// Three hundred numbered paragraphs in read mode, the caret at the start, shown without
// animations.
void reading_a_long_document(Program& p) {
    ASSERT_EQ(p.call("ui.animations", {{"value", "off"}})["ok"], true);
    std::string paragraphs;
    for (int n = 0; n < 300; ++n) paragraphs += "Paragraph " + std::to_string(n) + " of a long document.\n";
    ASSERT_EQ(run(p, "document.setText", {{"text", paragraphs}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 0}}}})["ok"], true);
    ASSERT_EQ(p.call("view.readMode")["ok"], true);
    settle(p);
}

// In read mode small wheel movements add up to a page turn; what was added before the print
// layout was shown again is forgotten.
TEST(PageViewProgram, SmallWheelMovesTurnAReadPageTogetherButNotAcrossThePrintLayout) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    reading_a_long_document(p);
    Json ui = p.call("ui.inspect")["result"];
    const Box area = box(ui["canvasRect"]);
    const float x = area.x + area.w / 2, y = area.y + area.h / 2;
    auto counter = [&] {
        settle(p);
        const Json bar = p.call("ui.inspect")["result"]["readBar"];
        return bar.is_object() ? bar["counter"]["text"].get<std::string>() : std::string();
    };
    const std::string first = counter();
    ASSERT_EQ(first.rfind("1 / ", 0), 0u) << first;
    ASSERT_NE(first, "1 / 1") << "the document has more than one read page";
    ASSERT_EQ(p.call("ui.wheel", {{"x", x}, {"y", y}, {"dy", -30}})["ok"], true);
    EXPECT_EQ(counter(), first) << "30 px turn no page";
    ASSERT_EQ(p.call("ui.wheel", {{"x", x}, {"y", y}, {"dy", -30}})["ok"], true);
    const std::string second = counter();
    EXPECT_EQ(second.rfind("2 / ", 0), 0u) << "60 px turn one page: " << second;

    ASSERT_EQ(p.call("ui.wheel", {{"x", x}, {"y", y}, {"dy", -30}})["ok"], true);
    EXPECT_EQ(counter(), second);
    ASSERT_EQ(p.call("view.printLayout")["ok"], true);
    settle(p);
    ASSERT_EQ(p.call("view.readMode")["ok"], true);
    const std::string back = counter();
    ASSERT_EQ(p.call("ui.wheel", {{"x", x}, {"y", y}, {"dy", -30}})["ok"], true);
    EXPECT_EQ(counter(), back) << "the 30 px from before the print layout count no more";
}

// A program showing a long document of one-line paragraphs from its top, the caret at its start
// and animations off, for the edge-scrolling tests: where the pages are and how far they scrolled.
struct LongDocumentAtTop {
    Program p{{"QUIREWELL_CARET_GLIDE_MS=0"}};
    Box area{}, page{};
    float x = 0, bottom = 0;
    float scrolled() { return p.call("ui.inspect")["result"]["scroll"][1].get<float>(); }
    void open() {
        ASSERT_TRUE(p.started());
        ASSERT_EQ(p.call("ui.animations", {{"value", "off"}})["ok"], true);
        std::string text;
        for (int i = 0; i < 300; ++i) text += "Paragraph " + std::to_string(i) + " of a long document.\n";
        ASSERT_EQ(run(p, "document.setText", {{"text", text}})["ok"], true);
        ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 0}}}})["ok"], true);
        settle(p);
        const Json ui = p.call("ui.inspect")["result"];
        area = box(ui["canvasRect"]);
        page = box(ui["pages"][0]);
        ASSERT_EQ(scrolled(), 0);
        x = page.x + page.w / 2;
        bottom = area.y + area.h;
    }
    // Presses 200 px below the pages' top and drags down in 40 px steps from `first` below it,
    // while short of `stop`.
    void drag_down(float first, float stop) {
        ASSERT_EQ(p.call("ui.press", {{"x", x}, {"y", area.y + 200}})["ok"], true);
        for (float y = area.y + first; y < stop; y += 40)
            ASSERT_EQ(p.call("ui.move", {{"x", x}, {"y", y}})["ok"], true);
    }
};

// A selection dragged to the bottom edge of the pages scrolls them, and goes on scrolling, faster,
// while the pointer is held below the edge; the selection grows with the scroll.
TEST(PageViewProgram, ASelectionDraggedPastTheEdgeKeepsScrolling) {
    REQUIRE_DISPLAY();
    LongDocumentAtTop doc;
    ASSERT_NO_FATAL_FAILURE(doc.open());
    ASSERT_NO_FATAL_FAILURE(doc.drag_down(220, doc.bottom - 10));
    Program& p = doc.p;
    const float x = doc.x, bottom = doc.bottom;
    auto scrolled = [&] { return doc.scrolled(); };
    ASSERT_EQ(p.call("ui.move", {{"x", x}, {"y", bottom - 10}})["ok"], true);
    EXPECT_TRUE(until([&] { return scrolled() > 20; })) << "near the edge the pages scroll";
    // Below the edge, over the status bar (timed by the clock: the view never stands still).
    ASSERT_EQ(p.call("ui.move", {{"x", x}, {"y", bottom + 12}})["ok"], true);
    usleep(100 * 1000);
    const float below = scrolled();
    usleep(400 * 1000);
    EXPECT_GT(scrolled(), below + 100) << "beyond the edge they scroll on, at the fastest";
    ASSERT_EQ(p.call("ui.release", {{"x", x}, {"y", bottom + 12}})["ok"], true);
    settle(p);
    const Json sel = p.call("document.selection")["result"];
    EXPECT_GT(sel["focus"]["path"][0].get<int>(), sel["anchor"]["path"][0].get<int>() + 20) << sel.dump();
}

// A selection held just inside the bottom edge scrolls the pages slowly but surely: some 66 px a
// second there, less than a pixel a frame while the pointer's trembling brings frames fast, which
// the pages' whole-pixel offset gathers up.
TEST(PageViewProgram, ASelectionHeldJustInsideTheEdgeScrollsSlowly) {
    REQUIRE_DISPLAY();
    LongDocumentAtTop doc;
    ASSERT_NO_FATAL_FAILURE(doc.open());
    ASSERT_NO_FATAL_FAILURE(doc.drag_down(240, doc.bottom - 40));
    Program& p = doc.p;
    const float x = doc.x, bottom = doc.bottom;
    auto scrolled = [&] { return doc.scrolled(); };
    // A pixel into the edge's 32: (1 - 1/32) × 45 + 1/32 × 720 ≈ 66 px a second.
    ASSERT_EQ(p.call("ui.move", {{"x", x}, {"y", bottom - 31}})["ok"], true);
    usleep(200 * 1000);
    const float from = scrolled();
    // The pointer trembles there for a second: the frames come fast, each scrolling a fraction of
    // a pixel.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (int i = 0; std::chrono::steady_clock::now() < end; ++i)
        ASSERT_EQ(p.call("ui.move", {{"x", x + static_cast<float>(i % 2)}, {"y", bottom - 31}})["ok"], true);
    const float moved = scrolled() - from;
    EXPECT_GT(moved, 15) << "the pages move";
    EXPECT_LT(moved, 200) << "slowly";
    ASSERT_EQ(p.call("ui.release", {{"x", x}, {"y", bottom - 31}})["ok"], true);
}

// Read mode rests on whole pages: a selection dragged to the strip's right edge does not move it.
TEST(PageViewProgram, ASelectionDraggedToTheEdgeInReadModeLeavesTheStripOnItsPage) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    reading_a_long_document(p);
    const Json ui = p.call("ui.inspect")["result"];
    const Box area = box(ui["canvasRect"]), page = box(ui["pages"][0]);
    auto strip = [&] { return p.call("ui.inspect")["result"]["scroll"][0].get<float>(); };
    ASSERT_EQ(strip(), 0);
    const float y = page.y + 100, right = area.x + area.w;
    ASSERT_EQ(p.call("ui.press", {{"x", page.x + 40}, {"y", y}})["ok"], true);
    for (float x = page.x + 80; x < right - 4; x += 60) ASSERT_EQ(p.call("ui.move", {{"x", x}, {"y", y}})["ok"], true);
    ASSERT_EQ(p.call("ui.move", {{"x", right - 4}, {"y", y}})["ok"], true);
    settle(p);
    EXPECT_EQ(strip(), 0) << "held at the edge";
    settle(p);
    EXPECT_EQ(strip(), 0) << "still held at the edge";
    ASSERT_EQ(p.call("ui.release", {{"x", right - 4}, {"y", y}})["ok"], true);
    settle(p);
    EXPECT_EQ(strip(), 0);
}

// The Draft, Web and Outline views show the document as one long page, hundreds of times taller
// than the window. At its end, after Ctrl+End, the window shows the text the caret stands in,
// drawn at the scale of the view: the last paragraph, shaded red, on the caret's line, and the
// text above it in black.
TEST(PageViewProgram, TheEndOfALongPageInTheDraftWebAndOutlineViewsShowsItsOwnText) {
    REQUIRE_DISPLAY();
    Shots shots("long-page");
    std::string text;
    for (int i = 1; i <= 1500; ++i)
        text += "Paragraph " + std::to_string(i) + " of the long document, with words enough for one line.\n";
    text += "THE LAST PARAGRAPH";
    for (const char* view : {"view.draft", "view.webLayout", "view.outline"}) {
        SCOPED_TRACE(view);
        Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
        ASSERT_TRUE(p.started());
        ASSERT_EQ(p.call("ui.animations", {{"value", "off"}})["ok"], true);
        ASSERT_EQ(run(p, "document.setText", {{"text", text}})["ok"], true);
        ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {1500}}, {"off", 0}}}})["ok"], true);
        ASSERT_EQ(run(p, "para.shading", {{"color", "C00000"}})["ok"], true);
        ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 0}}}})["ok"], true);
        ASSERT_EQ(run(p, view)["ok"], true);
        ASSERT_EQ(p.call("ui.key", {{"key", "End"}, {"cmd", true}})["ok"], true);
        settle(p);
        const Json ui = p.call("ui.inspect")["result"];
        ASSERT_EQ(ui["pages"].size(), 1u);
        const Box page = box(ui["pages"][0]), area = box(ui["canvasRect"]);
        ASSERT_GT(page.h, 50 * area.h) << "one long page";
        EXPECT_EQ(ui["pagesCurrent"], Json::array({true}));
        const Json caret = ui["caret"];
        ASSERT_TRUE(caret.is_object()) << ui.dump();
        const float line = caret["h"].get<float>(), y = caret["y"].get<float>() + line / 2;
        ASSERT_GT(y, area.y);
        ASSERT_LT(y, area.y + area.h);
        const auto shot = shots.take(p, std::string(view) + "-end");
        ASSERT_TRUE(shot);
        // Red pixels across the page in a row of the caret's line, and in a row three lines up.
        auto red_in_row = [&](float at) {
            int red = 0;
            const int row = static_cast<int>(at);
            for (int x = static_cast<int>(std::max(page.x, area.x));
                 x < static_cast<int>(page.x + page.w) && x < shot->width; ++x) {
                const uint32_t c = shot->at(x, row);
                red += ((c >> 16) & 0xFF) > 150 && ((c >> 8) & 0xFF) < 60 && (c & 0xFF) < 60;
            }
            return red;
        };
        EXPECT_GT(red_in_row(y), static_cast<int>(page.w / 2)) << "the caret's line shows the last paragraph";
        EXPECT_EQ(red_in_row(y - 3 * line), 0);
        int ink = 0;
        for (float row = y - 3.5f * line; row < y - 2.5f * line; row += 1)
            for (int x = static_cast<int>(page.x); x < static_cast<int>(page.x + page.w / 2); ++x)
                ink += shot->ink(x, static_cast<int>(row));
        EXPECT_GT(ink, 100) << "a line of text above it";
    }
}

// The "shaded" style set shows Heading 1 as white text on the theme's first accent: before it the
// heading has no fill, after it a band of the accent runs across the heading's line with the white
// of its letters inside.
TEST(PageViewProgram, TheShadedStyleSetShowsHeadingOneWhiteOnTheAccent) {
    REQUIRE_DISPLAY();
    Shots shots("shaded-heading");
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.animations", {{"value", "off"}})["ok"], true);
    ASSERT_EQ(run(p, "document.setText", {{"text", "Heading words\nBody text below"}})["ok"], true);
    const Json start = {{"story", "body"}, {"path", {0}}, {"off", 0}};
    ASSERT_EQ(run(p, "caret.set", {{"pos", start}})["ok"], true);
    ASSERT_EQ(run(p, "para.style", {{"style", "Heading1"}})["ok"], true);
    struct Band {
        int count = 0, top = 1 << 30, bottom = -1, left = 1 << 30, right = -1, white_inside = 0;
    };
    const auto accent_band = [&](const std::string& name) {
        settle(p);
        Band b;
        const Json ui = p.call("ui.inspect")["result"];
        const Box page = box(ui["pages"][0]);
        const auto window = shots.take(p, name);
        EXPECT_TRUE(window);
        if (!window) return b;
        const int x0 = std::max(0, static_cast<int>(page.x)), y0 = std::max(0, static_cast<int>(page.y));
        const int x1 = std::min(window->width, static_cast<int>(page.x + page.w));
        const int y1 = std::min(window->height, static_cast<int>(page.y + page.h));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (window->at(x, y) == 0x156082u) {
                    ++b.count;
                    b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
                    b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                }
        for (int y = b.top; y <= b.bottom; ++y)
            for (int x = b.left; x <= b.right; ++x)
                if (window->at(x, y) == 0xFFFFFFu) ++b.white_inside;
        return b;
    };
    EXPECT_EQ(accent_band("before").count, 0) << "the heading has no fill of its own";
    ASSERT_EQ(run(p, "design.styleSet", {{"name", "shaded"}})["ok"], true);
    const Band b = accent_band("shaded");
    EXPECT_GT(b.count, 2000) << "a band of the accent behind the heading";
    EXPECT_GT(b.right - b.left, 4 * (b.bottom - b.top)) << "across the line, wider than high";
    EXPECT_GT(b.white_inside, 50) << "the heading's letters in white";
    shots.keep("shaded-heading-", {"before", "shaded"});
}

}  // namespace page_view_program_test
