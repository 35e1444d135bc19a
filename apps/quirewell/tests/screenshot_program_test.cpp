// Window pictures through the control channel: each request is answered from a frame drawn at
// least 120 ms after it arrived, with the picture's file or its PNG bytes in Base64 and its size,
// the members in name order; a file that cannot be written is answered with the path and the
// system's reason.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "program_driver.hpp"
#include "screenshot.hpp"
#include "xml/base64.hpp"

namespace quirewell::testing {
namespace {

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

}  // namespace
}  // namespace quirewell::testing
