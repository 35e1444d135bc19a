// Real documents in the window: a DOCX another program wrote, opened through file.open, shows its
// first page with ink on every text line where an independent office suite put text on that page,
// and nothing in the left margin where it put none.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "program_driver.hpp"
#include "screenshot.hpp"
#include "testing/testdata.hpp"

namespace {

using namespace quirewell::testing;

// A text line of the reference page, in points from the page's top left.
struct Line {
    float x0, y0, x1, y1;
    std::string text;
};

struct ReferencePage {
    float width = 0, height = 0;
    std::vector<Line> lines;
};

// testdata/canvas/<name>.page1.tsv: "# page W H", then x0 y0 x1 y1 and the line's text, tab-separated.
ReferencePage read_reference(const fs::path& path) {
    ReferencePage page;
    std::ifstream in(path);
    for (std::string row; std::getline(in, row);) {
        std::istringstream fields(row);
        if (row.starts_with("# page")) {
            std::string hash, word;
            fields >> hash >> word >> page.width >> page.height;
            continue;
        }
        if (row.empty() || row[0] == '#') continue;
        Line l;
        fields >> l.x0 >> l.y0 >> l.x1 >> l.y1;
        std::getline(fields >> std::ws, l.text);
        page.lines.push_back(l);
    }
    return page;
}

// Inked pixels of a picture inside a rectangle given in page points: darker than a light grey, so
// that the headers and footers, drawn faded while the body is edited, count too.
int ink_in(const Picture& pic, const Json& page_rect, float scale, float x0, float y0, float x1, float y1) {
    const float left = page_rect[0].get<float>(), top = page_rect[1].get<float>();
    int ink = 0;
    for (int y = static_cast<int>(std::floor(top + y0 * scale)); y <= static_cast<int>(std::ceil(top + y1 * scale));
         ++y)
        for (int x = static_cast<int>(std::floor(left + x0 * scale));
             x <= static_cast<int>(std::ceil(left + x1 * scale)); ++x)
            ink += pic.ink(x, y, 650);
    return ink;
}

#define REQUIRE_DISPLAY() \
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)"

class CanvasCorpus : public ::testing::TestWithParam<const char*> {};

TEST_P(CanvasCorpus, FirstPageShowsTheReferenceText) {
    REQUIRE_DISPLAY();
    const std::string name = GetParam();
    const ReferencePage reference = read_reference(fs::path(testdata_dir()) / "canvas" / (name + ".page1.tsv"));
    ASSERT_GT(reference.lines.size(), 10u);
    ASSERT_GT(reference.width, 0);

    // Scripts open files only under the temporary and the working folder.
    const fs::path dir = fs::temp_directory_path() / ("qw-corpus-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path docx = dir / (name + ".docx");
    fs::copy_file(fs::path(testdata_dir()) / "docx" / (name + ".docx"), docx);
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    Json opened = p.call("file.open", {{"path", docx.string()}});
    ASSERT_EQ(opened["ok"], true) << opened.dump();
    // At 60 % the whole first page fits in the window.
    ASSERT_EQ(p.call("view.zoom", {{"value", 60}})["ok"], true);
    ASSERT_EQ(p.call("ui.screenshot")["ok"], true);
    Json inspect = p.call("ui.inspect")["result"];
    EXPECT_EQ(inspect["title"], name);
    ASSERT_GE(inspect["pages"].size(), 1u);
    const Json rect = inspect["pages"][0];
    const float scale = rect[2].get<float>() / reference.width;
    EXPECT_NEAR(scale, 0.6f * 4 / 3, 0.01f) << "the page is as wide as the reference page";
    EXPECT_NEAR(rect[3].get<float>() / scale, reference.height, 1.0f);
    const Json area = inspect["canvasRect"];
    ASSERT_LE(rect[1].get<float>() + rect[3].get<float>(), area[1].get<float>() + area[3].get<float>());

    // Page images arrive from the worker: wait until the first line shows ink.
    const fs::path shot = dir / "window.png";
    const Line& first = reference.lines.front();
    std::optional<Picture> pic;
    for (int i = 0; i < 150; ++i) {
        ASSERT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);
        pic = read_png(shot);
        ASSERT_TRUE(pic);
        if (ink_in(*pic, rect, scale, first.x0, first.y0, first.x1, first.y1) > 10) break;
        std::this_thread::sleep_for(100ms);
    }
    // Every reference line has ink under it (a line box grown by 2 points up and down).
    std::vector<std::string> bare;
    for (const Line& l : reference.lines)
        if (ink_in(*pic, rect, scale, l.x0, l.y0 - 2, l.x1, l.y1 + 2) < 3) bare.push_back(l.text);
    EXPECT_TRUE(bare.empty()) << bare.size() << " of " << reference.lines.size()
                              << " reference lines show no ink, the first: " << bare.front();
    // The left margin, where the reference has no text, stays white.
    float left = reference.width;
    for (const Line& l : reference.lines) left = std::min(left, l.x0);
    ASSERT_GT(left, 30);
    EXPECT_EQ(ink_in(*pic, rect, scale, 8, 8, left - 30, reference.height - 8), 0);
    p.call("app.quit", {{"force", true}});
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Documents, CanvasCorpus, ::testing::Values("bug65649", "toc"));

}  // namespace
