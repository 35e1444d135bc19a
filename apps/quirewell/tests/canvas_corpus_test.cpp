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

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "screenshot.hpp"
#include "testing/testdata.hpp"

namespace canvas_corpus_test {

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
    // A long document is laid out behind the window, its first pages shown meanwhile: where the
    // pages stand is taken once every page is laid out (a wider page further on moves them).
    Json inspect;
    for (int i = 0; i < 3000; ++i) {
        inspect = p.call("ui.inspect")["result"];
        if (inspect["layingOut"].is_null()) break;
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(inspect["layingOut"].is_null());
    inspect = inspect_after_frame(p);
    EXPECT_EQ(inspect["title"], name);
    ASSERT_GE(inspect["pages"].size(), 1u);
    const Json rect = inspect["pages"][0];
    const float scale = rect[2].get<float>() / reference.width;
    EXPECT_NEAR(scale, 0.6f * 4 / 3, 0.01f) << "the page is as wide as the reference page";
    EXPECT_NEAR(rect[3].get<float>() / scale, reference.height, 1.0f);
    const Json area = inspect["canvasRect"];
    ASSERT_LE(rect[1].get<float>() + rect[3].get<float>(), area[1].get<float>() + area[3].get<float>());

    // Page images arrive from the worker: frames run until the first page shows the image drawn
    // from this layout and zoom. Until then it shows paper or the blank page's image, and the
    // caret blinking on its first line is the only ink.
    bool drawn = false;
    for (int i = 0; i < 300 && !drawn; ++i) {
        drawn = inspect_after_frame(p)["pagesCurrent"][0] == true;
        if (!drawn) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(drawn) << "the first page's image arrives";
    const fs::path shot = dir / "window.png";
    ASSERT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);
    const std::optional<Picture> pic = read_png(shot);
    ASSERT_TRUE(pic);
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

// A typed character reaches its page in the frame that takes it: that presented frame already
// shows every page in view with its image of the new layout, and the character on the page. The
// page then looks exactly as when it is rendered again in full.
TEST(CanvasPages, TypingShowsTheCharacterInTheFrameThatTakesIt) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    std::string text;
    for (int i = 0; i < 20; ++i) text += "Paragraph " + std::to_string(i) + " of some text with gjpqy and \u00C9.\n";
    ASSERT_EQ(p.call("document.setText", {{"text", text}})["ok"], true);
    const Json pos = {{"story", "body"}, {"path", {6}}, {"off", 10}};
    ASSERT_EQ(p.call("caret.set", {{"pos", pos}})["ok"], true);
    auto perf = [&] { return p.call("ui.inspect")["result"]["perf"]; };
    const fs::path shot = fs::temp_directory_path() / ("qw-typed-" + std::to_string(::getpid()) + ".png");
    // Frames run while screenshots are asked for: wait until `done` holds, then two frames more.
    auto settle = [&](auto&& done) {
        bool ok = false;
        for (int i = 0; i < 200 && !ok; ++i) {
            EXPECT_EQ(p.call("ui.screenshot")["ok"], true);
            ok = done();
            if (!ok) std::this_thread::sleep_for(25ms);
        }
        for (int i = 0; i < 2; ++i) EXPECT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);
        return ok;
    };
    auto drawn = [&] { return perf()["pagesDrawn"].get<uint64_t>(); };
    ASSERT_TRUE(settle([&] { return drawn() > 0; }));
    const auto plain = read_png(shot);
    ASSERT_TRUE(plain);

    // Frame by frame: the frame that takes the keys (counted among the key frames when it is
    // presented) is the one that shows them (the keys counted as shown).
    const Json before = perf();
    const uint64_t key_frames = before["keyFrames"].get<uint64_t>(), shown = before["keysShown"].get<uint64_t>();
    const uint64_t drawn_before = before["pagesDrawn"].get<uint64_t>();
    ASSERT_EQ(p.call("ui.text", {{"text", "xyz"}})["ok"], true);
    Json now;
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);
        now = perf();
        if (now["keyFrames"].get<uint64_t>() > key_frames) break;
    }
    for (int i = 0; i < 200 && now["keysShown"].get<uint64_t>() == shown; ++i) {
        ASSERT_EQ(p.call("ui.screenshot")["ok"], true);
        now = perf();
    }
    ASSERT_EQ(now["keyFrames"].get<uint64_t>(), key_frames + 1) << now.dump();
    ASSERT_EQ(now["keysShown"].get<uint64_t>(), shown + 1);
    ASSERT_TRUE(now["lastKeyFrame"].is_number()) << now.dump();
    EXPECT_EQ(now["lastKeysShownFrame"], now["lastKeyFrame"]) << "the text shows in the frame that took it";
    EXPECT_GT(now["pagesDrawn"].get<uint64_t>(), drawn_before) << "the page typed on is rendered in that frame";
    const auto typed = read_png(shot);
    ASSERT_TRUE(typed);
    ASSERT_NE(p.call("document.text")["result"]["text"].get<std::string>().find("xyz"), std::string::npos);
    const Json inspect = p.call("ui.inspect")["result"];
    EXPECT_EQ(inspect["pagesCurrent"][0], true);
    const Json page = inspect["pages"][0], area = inspect["canvasRect"], caret = inspect["caret"];
    ASSERT_TRUE(caret.is_object());
    // The picture of that frame shows the new letters: ink changed on the caret's line, left of
    // the caret, and nowhere above it.
    {
        const float cx = caret["x"].get<float>(), cy = caret["y"].get<float>(), ch = caret["h"].get<float>();
        int line = 0, above = 0;
        for (int y = static_cast<int>(cy); y < static_cast<int>(cy + ch); ++y)
            for (int x = static_cast<int>(cx) - 40; x < static_cast<int>(cx) - 2; ++x)
                line += typed->ink(x, y) != plain->ink(x, y);
        for (int y = static_cast<int>(page[1].get<float>()) + 2; y < static_cast<int>(cy) - 4; ++y)
            for (int x = static_cast<int>(page[0].get<float>()) + 2;
                 x < static_cast<int>(page[0].get<float>() + page[2].get<float>()) - 2; ++x)
                above += typed->at(x, y) != plain->at(x, y);
        EXPECT_GT(line, 20) << "the typed letters show on the caret's line";
        EXPECT_EQ(above, 0) << "the lines above stay as they were";
    }
    ASSERT_TRUE(settle([&] { return true; }));

    // Dark pages and back: every page is drawn again in full.
    uint64_t before_dark = drawn();
    ASSERT_EQ(p.call("view.darkMode", {{"value", true}})["ok"], true);
    ASSERT_TRUE(settle([&] { return drawn() > before_dark; }));
    before_dark = drawn();
    ASSERT_EQ(p.call("view.darkMode", {{"value", false}})["ok"], true);
    ASSERT_TRUE(settle([&] { return drawn() > before_dark; }));
    const auto full = read_png(shot);
    ASSERT_TRUE(full);

    // The visible part of page 1, less the blinking caret, is the same in both pictures, but for
    // the rounding of edge pixels the rasteriser makes differently when a glyph crosses the edge
    // of a band of rows drawn apart.
    auto close = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2)
                return false;
        return true;
    };
    const int x0 = static_cast<int>(std::ceil(std::max(page[0].get<float>(), area[0].get<float>())));
    const int y0 = static_cast<int>(std::ceil(std::max(page[1].get<float>(), area[1].get<float>())));
    const int x1 = static_cast<int>(
        std::min(page[0].get<float>() + page[2].get<float>(), area[0].get<float>() + area[2].get<float>() - 16));
    const int y1 = static_cast<int>(
        std::min(page[1].get<float>() + page[3].get<float>(), area[1].get<float>() + area[3].get<float>()));
    ASSERT_GT(x1 - x0, 200);
    ASSERT_GT(y1 - y0, 200);
    const float cx = caret["x"].get<float>(), cy = caret["y"].get<float>(), ch = caret["h"].get<float>();
    int differ = 0, compared = 0, ink = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (std::fabs(x - cx) < 4 && y >= cy - 2 && y <= cy + ch + 2) continue;
            ++compared;
            differ += !close(typed->at(x, y), full->at(x, y));
            ink += full->ink(x, y);
        }
    EXPECT_GT(ink, 500) << "the page shows its text";
    EXPECT_EQ(differ, 0) << "of " << compared << " pixels";
    p.call("app.quit", {{"force", true}});
    fs::remove(shot);
}

// Turning formatting marks on re-keys every page in view: each is rendered again (in the frame
// that shows the marks, two pages with images a frame at most), and the marks show; turning them
// off again renders the pages once more, as they were.
TEST(CanvasPages, FormattingMarksRenderThePagesInViewAgain) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.animations", {{"value", "off"}})["ok"], true);
    std::string text;
    for (int i = 0; i < 600; ++i) text += "Paragraph " + std::to_string(i) + " with words and spaces.\n";
    ASSERT_EQ(p.call("document.setText", {{"text", text}})["ok"], true);
    ASSERT_EQ(p.call("view.zoom", {{"value", 40}})["ok"], true);  // several pages in view
    const fs::path shot = fs::temp_directory_path() / ("qw-marks-" + std::to_string(::getpid()) + ".png");
    auto inspect = [&] { return p.call("ui.inspect")["result"]; };
    // Frames until nothing more is rendered, the last one's picture kept.
    auto settle = [&] {
        uint64_t last = inspect()["perf"]["pagesDrawn"].get<uint64_t>();
        for (int quiet = 0, i = 0; quiet < 3 && i < 100; ++i) {
            EXPECT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);
            const uint64_t now = inspect()["perf"]["pagesDrawn"].get<uint64_t>();
            quiet = now == last ? quiet + 1 : 0;
            last = now;
        }
        return last;
    };
    const uint64_t plain_drawn = settle();
    const auto plain = read_png(shot);

    ASSERT_TRUE(plain);
    const Json ui = inspect();
    const Json area = ui["canvasRect"];
    // The pages in view, and those within 200 points of it: rendered when their key changes.
    std::size_t in_view = 0, near = 0;
    const float ax = area[0].get<float>(), ay = area[1].get<float>(), aw = area[2].get<float>(),
                ah = area[3].get<float>();
    for (const Json& r : ui["pages"]) {
        const float x = r[0].get<float>(), y = r[1].get<float>(), w = r[2].get<float>(), h = r[3].get<float>();
        in_view += y < ay + ah && y + h > ay && x < ax + aw && x + w > ax;
        near += y <= ay + ah + 200 && y + h >= ay - 200 && x - 4 <= ax + aw + 200 && x + w + 4 >= ax - 200;
    }
    ASSERT_GE(in_view, 2u);
    ASSERT_LT(near, ui["pages"].size()) << "pages beyond the view";

    ASSERT_EQ(p.call("view.marks", {{"value", true}})["ok"], true);
    const uint64_t marked_drawn = settle();
    EXPECT_EQ(marked_drawn - plain_drawn, near) << "every page in view rendered again, and no other";
    const auto marked = read_png(shot);

    ASSERT_TRUE(marked);
    // The pixels of the page area that differ from the plain picture's, the caret's column aside.
    const float cx = ui["caret"].is_object() ? ui["caret"]["x"].get<float>() : -100;
    auto differing = [&](const auto& a, const auto& b) {
        int n = 0;
        for (int y = static_cast<int>(area[1].get<float>());
             y < static_cast<int>(area[1].get<float>() + area[3].get<float>()); ++y)
            for (int x = static_cast<int>(area[0].get<float>());
                 x < static_cast<int>(area[0].get<float>() + area[2].get<float>()) - 16; ++x)
                n += std::fabs(x - cx) > 4 && a->at(x, y) != b->at(x, y);
        return n;
    };
    EXPECT_GT(differing(plain, marked), 1000) << "the marks show";

    ASSERT_EQ(p.call("view.marks", {{"value", false}})["ok"], true);
    EXPECT_EQ(settle() - marked_drawn, near);
    const auto again = read_png(shot);
    ASSERT_TRUE(again);
    EXPECT_EQ(differing(plain, again), 0) << "the pages look as before";
    p.call("app.quit", {{"force", true}});
    fs::remove(shot);
}

// Page images are kept only near the view: after a jump to the end of a long document the images
// of its first pages are let go (the memory they held stays bounded), and returning to the top
// draws the first page again.
TEST(CanvasPages, ImagesFarFromTheViewAreLetGoAndDrawnAgainOnReturn) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    std::string text;
    for (int i = 0; i < 900; ++i)
        text += "Paragraph " + std::to_string(i) + " of a long document with words enough for a line or two.\n";
    ASSERT_EQ(p.call("document.setText", {{"text", text}})["ok"], true);
    ASSERT_EQ(p.call("caret.docStart")["ok"], true);
    auto perf = [&] { return p.call("ui.inspect")["result"]["perf"]; };
    // Frames run while screenshots are asked for: wait until the worker has been idle a while.
    auto settle = [&] {
        uint64_t last = perf()["pagesDrawn"].get<uint64_t>();
        for (int quiet = 0, i = 0; quiet < 6 && i < 300; ++i) {
            EXPECT_EQ(p.call("ui.screenshot")["ok"], true);
            std::this_thread::sleep_for(50ms);
            const uint64_t now = perf()["pagesDrawn"].get<uint64_t>();
            quiet = now == last ? quiet + 1 : 0;
            last = now;
        }
        return last;
    };
    const uint64_t at_top = settle();
    ASSERT_GT(at_top, 0u);
    const Json inspect = p.call("ui.inspect")["result"];
    const size_t pages = inspect["pages"].size();
    ASSERT_GE(pages, 20u);
    const Json page = inspect["pages"][0], area = inspect["canvasRect"];
    const double page_bytes = page[2].get<double>() * page[3].get<double>() * 4;
    // Kept: pages within three views above and below; one page is taller than the view here.
    const double views = std::ceil(7 * area[3].get<double>() / page[3].get<double>()) + 2;

    ASSERT_EQ(p.call("caret.docEnd")["ok"], true);
    const uint64_t at_end = settle();
    EXPECT_GT(at_end, at_top) << "the last pages are drawn";
    const Json end_perf = perf();
    EXPECT_GT(end_perf["pageImageBytes"].get<double>(), 0);
    EXPECT_LE(end_perf["pageImageBytes"].get<double>(), views * page_bytes * 1.05) << "images of " << pages << " pages";

    ASSERT_EQ(p.call("caret.docStart")["ok"], true);
    const uint64_t back = settle();
    EXPECT_GT(back, at_end) << "the first pages lost their images and are drawn again";
    p.call("app.quit", {{"force", true}});
}

// A double-click in the gap between two pages hides the white space between pages; one on the
// seam between two bands shows it again. A double-click on a page selects a word instead.
TEST(CanvasPages, ADoubleClickBetweenPagesHidesAndShowsTheWhiteSpace) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    std::string text;
    for (int i = 0; i < 120; ++i) text += "Paragraph " + std::to_string(i) + " of a document with a line of words.\n";
    ASSERT_EQ(p.call("document.setText", {{"text", text}})["ok"], true);
    ASSERT_EQ(p.call("view.zoom", {{"value", 110}})["ok"], true);  // one page to a row
    ASSERT_EQ(p.call("caret.set", {{"pos", {{"story", "body"}, {"path", {40}}, {"off", 3}}}})["ok"], true);
    auto inspect = [&] { return inspect_after_frame(p); };
    auto hidden = [&] { return inspect()["view"]["hideWhiteSpace"].get<bool>(); };
    Json now = inspect();
    ASSERT_GE(now["pages"].size(), 3u);
    const Json a = now["pages"][0], b = now["pages"][1];
    const float x = a[0].get<float>() + 200;
    // Near the lower page: the first click of the two puts the caret on its first line, which is
    // in view, so the pages do not move before the second click.
    const float gap = b[1].get<float>() - 4;
    const Json area = now["canvasRect"];
    ASSERT_GT(gap, area[1].get<float>());
    ASSERT_LT(gap, area[1].get<float>() + area[3].get<float>()) << "the gap is in view";
    const std::string before = p.call("document.text")["result"]["text"];
    ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", gap}, {"count", 2}})["ok"], true);
    ASSERT_TRUE(until([&] { return hidden(); })) << "the white space is hidden";
    EXPECT_EQ(p.call("document.text")["result"]["text"], before);

    // The pages now touch: each shows a band, and the seam below the first band shows them again.
    now = inspect();
    Json a2 = now["pages"][0];
    EXPECT_LT(now["pages"][1][1].get<float>(), a2[1].get<float>() + a2[3].get<float>()) << "the second page moved up";
    // The first page's band ends 6 pt below its body; the wheel brings that seam into view.
    const float s = a2[2].get<float>() / 612;
    auto seam_at = [&] { return inspect()["pages"][0][1].get<float>() + (72 + 648 + 6) * s; };
    const float top = area[1].get<float>();
    ASSERT_EQ(p.call("ui.wheel", {{"x", x}, {"y", top + 100}, {"dy", top + 300 - seam_at()}})["ok"], true);
    float seam = seam_at(), last = seam + 1;
    for (int i = 0; i < 100 && seam != last; ++i) {
        std::this_thread::sleep_for(50ms);
        last = seam;
        seam = seam_at();
    }
    ASSERT_GT(seam, area[1].get<float>());
    ASSERT_LT(seam, area[1].get<float>() + area[3].get<float>()) << "the seam is in view";
    ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", seam + 2}, {"count", 2}})["ok"], true);
    ASSERT_TRUE(until([&] { return !hidden(); }))
        << "the white space shows again; seam " << seam << " in " << now["pages"][0].dump() << now["pages"][1].dump()
        << inspect()["pages"][1].dump();
    p.call("app.quit", {{"force", true}});
}

// A document of 150 short paragraphs, the caret at its start: pages enough to turn in read mode.
void type_document_to_read(Program& p) {
    std::string text;
    for (int i = 0; i < 150; ++i) text += "Paragraph " + std::to_string(i) + " of a document to read.\n";
    ASSERT_EQ(p.call("document.setText", {{"text", text}})["ok"], true);
    ASSERT_EQ(p.call("caret.docStart")["ok"], true);
}

// Read mode lays the pages side by side; the arrow keys and the page bar turn them one at a
// time, and Escape goes back to print layout.
TEST(CanvasPages, ReadModeTurnsPagesWithKeysAndLeavesWithEscape) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_NO_FATAL_FAILURE(type_document_to_read(p));
    ASSERT_EQ(p.call("view.readMode")["ok"], true);
    auto inspect = [&] { return inspect_after_frame(p); };
    Json now = inspect();
    ASSERT_TRUE(until([&] { return (now = inspect())["pages"].size() >= 4; }));
    const Json first = now["pages"][0], second = now["pages"][1];
    EXPECT_FLOAT_EQ(first[1].get<float>(), second[1].get<float>()) << "pages side by side";
    const float stride = second[0].get<float>() - first[0].get<float>();
    ASSERT_GT(stride, 100);
    const Json area = now["canvasRect"];
    EXPECT_LE(first[1].get<float>() + first[3].get<float>(), area[1].get<float>() + area[3].get<float>())
        << "a read page fits the height of the view";
    const float x0 = now["scroll"][0].get<float>();
    EXPECT_FLOAT_EQ(now["scroll"][1].get<float>(), 0);

    ASSERT_EQ(p.call("ui.key", {{"key", "Right"}})["ok"], true);
    EXPECT_TRUE(until([&] { return std::fabs(inspect()["scroll"][0].get<float>() - (x0 + stride)) < 1; }))
        << inspect()["scroll"].dump();
    ASSERT_EQ(p.call("ui.key", {{"key", "Left"}})["ok"], true);
    EXPECT_TRUE(until([&] { return std::fabs(inspect()["scroll"][0].get<float>() - x0) < 1; }));
    const std::string before = p.call("document.text")["result"]["text"];
    ASSERT_EQ(p.call("ui.text", {{"text", "q"}})["ok"], true);
    inspect();
    EXPECT_EQ(p.call("document.text")["result"]["text"], before) << "nothing types in read mode";

    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    EXPECT_TRUE(until([&] { return inspect()["view"]["readMode"] == false; }));
    p.call("app.quit", {{"force", true}});
}

// The page bar of read mode: Previous, the counter, Next and Edit Document, each working as a
// reader would use it with the mouse, in the window's language.
TEST(CanvasPages, ReadModePageBarTurnsPagesAndGoesBackToEditing) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_NO_FATAL_FAILURE(type_document_to_read(p));
    ASSERT_EQ(p.call("ui.animations", {{"value", "off"}})["ok"], true);
    ASSERT_EQ(p.call("view.readMode")["ok"], true);
    auto inspect = [&] { return inspect_after_frame(p); };
    Json now = inspect();
    ASSERT_TRUE(until([&] { return (now = inspect())["pages"].size() >= 4 && now["readBar"].is_object(); }));
    const std::size_t pages = now["pages"].size();
    const float stride = now["pages"][1][0].get<float>() - now["pages"][0][0].get<float>();
    const float x0 = now["scroll"][0].get<float>();
    const auto total = " / " + std::to_string(pages);
    Json bar = now["readBar"];
    EXPECT_FALSE(bar["previous"]["enabled"].get<bool>()) << "nothing before the first page";
    EXPECT_TRUE(bar["next"]["enabled"].get<bool>());
    EXPECT_EQ(bar["counter"]["text"], "1" + total);
    // The status bar's page is the caret's, which turning pages leaves at the start.
    auto status_page = [&](int) { return "Page 1 of " + std::to_string(pages); };
    EXPECT_EQ(now["statusPage"], status_page(0));
    EXPECT_EQ(bar["previous"]["tip"], "Previous Page");
    EXPECT_EQ(bar["next"]["tip"], "Next Page");
    EXPECT_EQ(bar["edit"]["label"], "Edit Document");
    // One row, left to right: Previous, the counter, Next, Edit Document.
    const float y = bar["previous"]["rect"][1].get<float>();
    float right = -1;
    for (const char* part : {"previous", "counter", "next", "edit"}) {
        const Json r = bar[part]["rect"];
        EXPECT_GT(r[0].get<float>(), right) << part;
        EXPECT_NEAR(r[1].get<float>() + r[3].get<float>() / 2, y + bar["previous"]["rect"][3].get<float>() / 2, 4)
            << part;
        right = r[0].get<float>() + r[2].get<float>();
    }
    // The bar shows on the screen: the counter's and the buttons' captions are drawn in ink.
    const fs::path shot = fs::temp_directory_path() / ("qw-read-bar-" + std::to_string(::getpid()) + ".png");
    ASSERT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);
    const auto pic = read_png(shot);
    if (!std::getenv("QW_KEEP_SHOTS")) fs::remove(shot);
    ASSERT_TRUE(pic);
    bar = inspect()["readBar"];
    struct Drawn {
        const char* part;
        int least;  // inked pixels at the least: the single chevron is small
    };
    for (const Drawn d : {Drawn{"counter", 12}, Drawn{"next", 2}, Drawn{"edit", 30}}) {
        const Json r = bar[d.part]["rect"];
        int inked = 0;
        for (int yy = r[1].get<int>(); yy < r[1].get<int>() + r[3].get<int>(); ++yy)
            for (int xx = r[0].get<int>(); xx < r[0].get<int>() + r[2].get<int>(); ++xx) inked += pic->ink(xx, yy, 500);
        EXPECT_GE(inked, d.least) << d.part << " is drawn";
    }
    // It sits in a frame drawn as the interface's windows are: their fill (white in the light
    // look, not the grey of a panel) with rounded corners.
    const Json frame = bar["frame"];
    ASSERT_TRUE(frame.is_array()) << bar.dump();
    const int fx = frame[0].get<int>(), fy = frame[1].get<int>();
    const int fw = frame[2].get<int>(), fh = frame[3].get<int>();
    const int gap_x = bar["previous"]["rect"][0].get<int>() - 3;
    EXPECT_EQ(pic->at(gap_x, fy + fh / 2) & 0xFFFFFFu, 0xFFFFFFu) << std::hex << pic->at(gap_x, fy + fh / 2);
    EXPECT_NE(pic->at(fx + 1, fy + 1) & 0xFFFFFFu, 0xFFFFFFu) << "the corner is rounded off";
    EXPECT_NE(pic->at(fx + fw - 2, fy + fh - 2) & 0xFFFFFFu, 0xFFFFFFu) << "the corner is rounded off";

    auto click = [&](const char* part) {
        const Json r = inspect()["readBar"][part]["rect"];
        ASSERT_EQ(p.call("ui.click", {{"x", r[0].get<float>() + r[2].get<float>() / 2},
                                      {"y", r[1].get<float>() + r[3].get<float>() / 2}})["ok"],
                  true);
    };
    auto at_page = [&](int index) {
        return until([&] {
            now = inspect();
            return std::fabs(now["scroll"][0].get<float>() - (x0 + index * stride)) < 1 &&
                   now["readBar"]["counter"]["text"] == std::to_string(index + 1) + total;
        });
    };
    click("next");
    ASSERT_TRUE(at_page(1)) << now["scroll"].dump() << now["readBar"].dump();
    EXPECT_TRUE(now["readBar"]["previous"]["enabled"].get<bool>());
    EXPECT_EQ(now["statusPage"], status_page(1));
    click("next");
    ASSERT_TRUE(at_page(2)) << now["scroll"].dump() << now["readBar"].dump();
    EXPECT_EQ(now["statusPage"], status_page(2));
    click("previous");
    ASSERT_TRUE(at_page(1)) << now["scroll"].dump() << now["readBar"].dump();
    EXPECT_EQ(now["statusPage"], status_page(1));
    EXPECT_EQ(p.call("document.text")["result"]["text"].get<std::string>().substr(0, 9), "Paragraph")
        << "turning pages leaves the text alone";

    // In German the bar speaks German; Edit Document goes back to print layout.
    ASSERT_EQ(p.call("ui.language", {{"value", "de"}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect()["readBar"]["edit"]["label"] == "Dokument bearbeiten"; }));
    click("edit");
    ASSERT_TRUE(until([&] { return (now = inspect())["view"]["readMode"] == false; }));
    EXPECT_EQ(now["view"]["mode"], "print");
    EXPECT_TRUE(now["readBar"].is_null()) << "the bar goes with read mode";
    p.call("app.quit", {{"force", true}});
}

}  // namespace canvas_corpus_test
