// A script's screenshot file: checked against the folders scripts may write when asked for, and
// written where the check resolved it, so that a link put at the path afterwards is replaced
// rather than followed out of those folders.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "interface/app.hpp"

namespace quirewell::interface {
namespace {

namespace fs = std::filesystem;

std::string contents_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ScreenshotFile, ALinkPutAtTheCheckedPathIsReplacedNotFollowed) {
    std::string t = (fs::temp_directory_path() / "qw_shot_XXXXXX").string();
    const fs::path base = ::mkdtemp(t.data());
    const fs::path root = base / "root";
    fs::create_directory(root);
    const fs::path outside = base / "outside.txt";
    std::ofstream(outside) << "keep";
    const char* saved = std::getenv("TMPDIR");
    const std::string saved_tmp = saved ? saved : "";
    ::setenv("TMPDIR", root.c_str(), 1);  // the one temporary folder scripts may write in

    ZuvaApp app(std::make_unique<engine::Session>(doc::Document{}), PlatformHooks{}, nullptr);
    auto answer = [&](const fs::path& path) {
        auto channel = std::make_shared<ReplyChannel>();
        app.handle_request(
            {"ui.screenshot", engine::JsonBox(nlohmann::json{{"path", path.string()}}), ReplySender(channel)});
        return channel;
    };
    EXPECT_EQ(answer(outside)->try_recv()->get()["ok"], false) << "outside the allowed folders";

    const fs::path shot = root / "shot.png";
    auto channel = answer(shot);
    ASSERT_FALSE(channel->try_recv()) << "the answer waits for the frame";
    fs::create_symlink(outside, shot);  // swapped in after the check
    app.screenshot_taken(app.screenshot_replies.back().id, 1, 1, {255, 0, 0, 255});
    auto reply = channel->try_recv();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->get()["ok"], true) << reply->get().dump();
    EXPECT_EQ(reply->get()["result"]["path"], shot.string());
    EXPECT_EQ(contents_of(outside), "keep");
    EXPECT_FALSE(fs::is_symlink(shot));
    EXPECT_EQ(contents_of(shot).substr(1, 3), "PNG");

    if (saved) {
        ::setenv("TMPDIR", saved_tmp.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    fs::remove_all(base);
}

}  // namespace
}  // namespace quirewell::interface
