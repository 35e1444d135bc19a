// Window pictures through the control channel: each request is answered from a frame drawn at
// least 120 ms after it arrived, with the picture's file or its PNG bytes in Base64 and its size,
// the members in name order; a file that cannot be written is answered with the path and the
// system's reason.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "program_driver.hpp"
#include "screenshot.hpp"
#include "xml/base64.hpp"

namespace quirewell::testing {
namespace screenshot_program_test {

// The width and height in a PNG file's header.
std::pair<uint32_t, uint32_t> png_size(const std::string& png) {
    auto be32 = [&](std::size_t at) {
        uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(png[at + i]);
        return v;
    };
    return png.size() >= 24 ? std::pair{be32(16), be32(20)} : std::pair<uint32_t, uint32_t>{0, 0};
}

TEST(ScreenshotProgram, AnswersWaitForTheirFrameAndCarryTheFileOrThePicture) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.inspect")["ok"], true);
    const fs::path dir = fs::temp_directory_path() / ("qw-shot-answers-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "taken.png");
    std::ofstream(dir / "taken.png" / "keep") << "keep";

    // Two requests on two connections at once, each answered on its own.
    const int to_file = p.open(), inline_shot = p.open();
    ASSERT_GE(to_file, 0);
    ASSERT_GE(inline_shot, 0);
    const std::string path = (dir / "shot.png").string();
    const auto sent = std::chrono::steady_clock::now();
    send_all(to_file, Json{{"id", 1}, {"method", "ui.screenshot"}, {"params", {{"path", path}}}}.dump() + "\n");
    send_all(inline_shot, Json{{"id", 2}, {"method", "ui.screenshot"}, {"params", Json::object()}}.dump() + "\n");
    const auto file_line = read_line(to_file);
    const auto inline_line = read_line(inline_shot);
    const auto waited = std::chrono::steady_clock::now() - sent;
    EXPECT_GE(waited, 120ms) << "no picture is taken sooner than 120 ms after its request";
    ASSERT_TRUE(file_line);
    ASSERT_TRUE(inline_line);

    const Json file_answer = Json::parse(*file_line);
    ASSERT_EQ(file_answer["ok"], true) << *file_line;
    const int width = file_answer["result"]["width"], height = file_answer["result"]["height"];
    EXPECT_EQ(
        *file_line,
        Json({{"id", 1}, {"ok", true}, {"result", {{"height", height}, {"path", path}, {"width", width}}}}).dump())
        << "exactly these members, in name order";
    const auto pic = read_png(path);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->width, width);
    EXPECT_EQ(pic->height, height);

    const Json inline_answer = Json::parse(*inline_line);
    ASSERT_EQ(inline_answer["ok"], true) << *inline_line;
    const Json& result = inline_answer["result"];
    ASSERT_TRUE(result["png"].is_string());
    EXPECT_EQ(
        *inline_line,
        Json({{"id", 2}, {"ok", true}, {"result", {{"height", height}, {"png", result["png"]}, {"width", width}}}})
            .dump());
    const auto png = xml::base64::decode(result["png"].get<std::string>());
    ASSERT_TRUE(png) << "standard Base64 with padding";
    EXPECT_EQ(png->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png_size(*png), (std::pair<uint32_t, uint32_t>(width, height)));
    ::close(to_file);
    ::close(inline_shot);

    // A file that cannot be written: the path, a colon and the system's reason.
    const std::string folder = (dir / "taken.png").string();
    const Json failed = p.call("ui.screenshot", {{"path", folder}});
    EXPECT_EQ(failed["ok"], false);
    EXPECT_EQ(failed["error"].get<std::string>().rfind(folder + ": Is a directory", 0), 0u) << failed.dump();
    EXPECT_FALSE(failed.contains("result"));
    fs::remove_all(dir);
}

// A page rendered without a file comes back in the reply: the same page as the exported picture,
// except that headers and footers are faded as the canvas shows them beside the body.
// A script's look at the window: the members that name what the user sees, and no more; the
// program's own tests see further, and slow scripted input down, only when they ask for it in the
// environment.
TEST(ScreenshotProgram, InspectionAnswersWhatTheUserSees) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_TESTING=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("document.setText", {{"text", "A line to look at"}})["ok"], true);
    Json ui;
    for (int i = 0; i < 400; ++i) {
        ui = p.call("ui.inspect")["result"];
        if (!ui["pages"].empty() && ui["caret"].is_object()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    std::vector<std::string> members, perf;
    for (const auto& [key, value] : ui.items()) members.push_back(key);
    for (const auto& [key, value] : ui["perf"].items()) perf.push_back(key);
    EXPECT_EQ(members,
              (std::vector<std::string>{"balloon", "balloons", "canvasRect", "caret", "dialog", "dirty", "focused",
                                        "pages", "perf", "scale", "title", "ui", "view", "window"}));
    EXPECT_EQ(perf, (std::vector<std::string>{"frameMs", "layoutMs", "renderMs"}));
    ASSERT_EQ(ui["pages"].size(), 1u);
    EXPECT_EQ(ui["pages"][0].size(), 4u);
    EXPECT_EQ(ui["canvasRect"].size(), 4u);
    EXPECT_EQ(ui["window"].size(), 2u);
    EXPECT_GT(ui["scale"].get<double>(), 0);
    EXPECT_TRUE(ui["caret"].contains("h"));
    EXPECT_TRUE(ui["dialog"].is_null());
    EXPECT_EQ(ui["balloons"], Json::array());
    EXPECT_EQ(ui["title"], "Document1");
    EXPECT_EQ(ui["dirty"], true);
    EXPECT_TRUE(ui["ui"].is_object());
    EXPECT_TRUE(ui["view"].is_object());

    ASSERT_EQ(p.call("ui.dialog", {{"name", "zoom"}})["ok"], true);
    const Json zoom = p.call("ui.inspect")["result"]["dialog"];
    ASSERT_TRUE(zoom.is_object());
    EXPECT_EQ(zoom["dialog"], "zoom") << zoom.dump();
    // The colour dialog and the Options page are no open dialog: with the zoom dialog closed a
    // script sees none.
    ASSERT_EQ(p.call("ui.closeDialog")["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "colors"}})["result"], Json({{"dialog", "colors"}}));
    ASSERT_EQ(p.call("ui.backstage", {{"value", true}, {"page", "options"}})["ok"], true);
    EXPECT_TRUE(p.call("ui.inspect")["result"]["dialog"].is_null());
    // Slowing scripted input down is the tests' own request: a script's runs as a command id.
    EXPECT_EQ(p.call("ui.slowFrames", {{"ms", 10}})["error"], "unknown command `ui.slowFrames`");
}

TEST(ScreenshotProgram, RenderWithoutAPathAnswersThePage) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("document.setText", {{"text", "The body of the report"}})["ok"], true);
    ASSERT_EQ(p.call("insert.header", {{"text", "HEADER OF EVERY PAGE"}})["ok"], true);
    const fs::path dir = fs::temp_directory_path() / ("qw-render-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);

    const Json answer = p.call("ui.render", {{"page", 1}, {"scale", 1}});
    ASSERT_EQ(answer["ok"], true) << answer.dump();
    const Json& result = answer["result"];
    EXPECT_EQ(result["pages"], 1);
    const auto png = xml::base64::decode(result["png"].get<std::string>());
    ASSERT_TRUE(png);
    EXPECT_EQ(png_size(*png), (std::pair<uint32_t, uint32_t>(result["width"], result["height"])));
    std::ofstream(dir / "memory.png", std::ios::binary) << *png;
    ASSERT_EQ(p.call("ui.render", {{"page", 1}, {"scale", 1}, {"path", (dir / "file.png").string()}})["ok"], true);
    const auto memory = read_png(dir / "memory.png"), file = read_png(dir / "file.png");
    ASSERT_TRUE(memory);
    ASSERT_TRUE(file);
    ASSERT_EQ(memory->width, file->width);
    ASSERT_EQ(memory->height, file->height);
    // Ink above and below a line between the header (in the top margin) and the body: the header
    // is drawn lighter, the body the same.
    const int split = memory->height * 3 / 40;
    auto ink = [](const Picture& pic, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < pic.width; ++x) n += pic.ink(x, y);
        return n;
    };
    EXPECT_GT(ink(*file, 0, split), 50) << "the exported page shows the header";
    EXPECT_LT(ink(*memory, 0, split), ink(*file, 0, split) / 4) << "the header is faded";
    EXPECT_GT(ink(*file, split, file->height), 50);
    EXPECT_EQ(ink(*memory, split, memory->height), ink(*file, split, file->height));

    // Page 0 is the first page, a page beyond the last is refused, the scale is kept within 0.1 and 8.
    const Json first = p.call("ui.render", {{"page", 0}, {"scale", 1}});
    ASSERT_EQ(first["ok"], true);
    EXPECT_EQ(first["result"]["png"], result["png"]);
    const Json beyond = p.call("ui.render", {{"page", 7}});
    EXPECT_EQ(beyond["ok"], false);
    EXPECT_EQ(beyond["error"], "no page 7");
    const Json large = p.call("ui.render", {{"scale", 100}});
    ASSERT_EQ(large["ok"], true);
    EXPECT_EQ(large["result"]["width"], std::min(16000, memory->width * 8));
    const Json small = p.call("ui.render", {{"scale", -3}});
    ASSERT_EQ(small["ok"], true);
    EXPECT_NEAR(small["result"]["width"].get<double>(), memory->width * 0.1, 1.0);
    fs::remove_all(dir);
}

// A page rendered for a script and the page image written to a file read alike for a document
// with tracked changes: both draw the changes marked up, in the default colour of insertions.
TEST(ScreenshotProgram, RenderedPagesOfTrackedChangesShowTheChangesMarkedUp) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("document.setText", {{"text", "Plain words here."}})["ok"], true);
    ASSERT_EQ(p.call("review.trackChanges", {{"value", true}})["ok"], true);
    ASSERT_EQ(p.call("text.insert", {{"text", "Inserted words while tracking. "}})["ok"], true);
    const fs::path dir = fs::temp_directory_path() / ("qw-render-tracked-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const Json answer = p.call("ui.render", {{"page", 1}, {"scale", 1}});
    ASSERT_EQ(answer["ok"], true) << answer.dump();
    const auto png = xml::base64::decode(answer["result"]["png"].get<std::string>());
    ASSERT_TRUE(png);
    std::ofstream(dir / "memory.png", std::ios::binary) << *png;
    ASSERT_EQ(p.call("ui.render", {{"page", 1}, {"scale", 1}, {"path", (dir / "file.png").string()}})["ok"], true);
    const auto memory = read_png(dir / "memory.png"), file = read_png(dir / "file.png");
    ASSERT_TRUE(memory);
    ASSERT_TRUE(file);
    auto coloured = [](const Picture& pic) {
        int n = 0;
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x) {
                const uint32_t c = pic.at(x, y);
                const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                n += std::max({r, g, b}) - std::min({r, g, b}) > 90;
            }
        return n;
    };
    EXPECT_GT(coloured(*memory), 100) << "the rendered page shows the insertion's colour";
    EXPECT_EQ(coloured(*memory), coloured(*file)) << "as the page image does";
    const int split = memory->height * 3 / 40;
    int memory_ink = 0, file_ink = 0;
    for (int y = split; y < memory->height && y < file->height; ++y)
        for (int x = 0; x < memory->width && x < file->width; ++x) {
            memory_ink += memory->ink(x, y);
            file_ink += file->ink(x, y);
        }
    EXPECT_GT(memory_ink, 50);
    EXPECT_EQ(memory_ink, file_ink);
    fs::remove_all(dir);
}

}  // namespace screenshot_program_test
}  // namespace quirewell::testing
