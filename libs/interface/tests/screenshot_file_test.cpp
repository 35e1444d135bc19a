// A script's screenshot file: checked against the folders scripts may write when asked for, and
// written where the check resolved it, so that a link put at the path afterwards is replaced
// rather than followed out of those folders. A screenshot waits for its frame however long the
// frames take, and fails only when the frame asked for is never presented. Requests are numbered,
// asked for in their third frame and never sooner than 120 ms after arrival, and matched to
// their pictures by number.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app_steps.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/host.hpp"

namespace quirewell::interface {
namespace {

namespace fs = std::filesystem;

Screenshot picture(uint64_t id, int width, std::vector<uint8_t> rgba) {
    return {id, width, 1, std::make_shared<const std::vector<uint8_t>>(std::move(rgba))};
}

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

    ZuvaApp app(std::make_unique<engine::Session>(doc::Document{}), Services{}, nullptr);
    auto answer = [&](const fs::path& path) {
        auto channel = std::make_shared<ReplyChannel>();
        AppSteps::handle_request(
            app, {"ui.screenshot", engine::JsonBox(nlohmann::json{{"path", path.string()}}), ReplySender(channel)});
        return channel;
    };
    EXPECT_EQ(answer(outside)->try_recv()->get()["ok"], false) << "outside the allowed folders";

    const fs::path shot = root / "shot.png";
    auto channel = answer(shot);
    ASSERT_FALSE(channel->try_recv()) << "the answer waits for the frame";
    fs::create_symlink(outside, shot);  // swapped in after the check
    app.collect_screenshots(ZuvaApp::now_ms(), {picture(app.screenshot_replies.back().id, 1, {255, 0, 0, 255})});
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

// A host that records the pictures it is asked for and hands over, in the next frame's input,
// those the test says were presented.
struct ShotHost final : Host {
    std::vector<uint64_t> asked;
    std::vector<Screenshot> presented;
    void request_repaint(uint32_t) override {}
    void request_screenshot(uint64_t id) override { asked.push_back(id); }
    std::vector<Screenshot> take_screenshots() override { return std::exchange(presented, {}); }
    void set_title(const std::string&) override {}
    void set_inner_size(float, float) override {}
    void focus_window() override {}
    float window_width() const override { return 800; }
    float window_height() const override { return 600; }
    void open_url(const std::string&) override {}
    uint64_t create_texture(uint32_t, uint32_t, const uint8_t*, PixelOrder) override { return 0; }
    void destroy_texture(uint64_t) override {}
    bool update_texture(uint64_t, uint32_t, uint32_t, uint32_t, uint32_t, const uint8_t*, PixelOrder) override {
        return false;
    }
};

TEST(ScreenshotWait, ALongFrameDoesNotFailThePictureOnlyAFrameNeverPresentedDoes) {
    ShotHost host;
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document{}), Services{}, &host);
    auto shoot = [&] {
        auto channel = std::make_shared<ReplyChannel>();
        AppSteps::handle_request(app,
                                 {"ui.screenshot", engine::JsonBox(nlohmann::json::object()), ReplySender(channel)});
        return channel;
    };
    // Every wait is over at once, as after a frame that laid out a large document for seconds.
    auto long_frames = [&] {
        for (ScreenshotQueued& d : app.screenshots_due) d.not_before_ms = 0;
        for (ScreenshotWait& r : app.screenshot_replies) r.deadline_ms = 0;
    };

    // Presented: the picture is taken from the first frame drawn after the host was asked.
    auto shown = shoot();
    long_frames();
    for (int frame = 0; frame < 2; ++frame) {
        AppSteps::poll_screenshots(app);
        EXPECT_FALSE(shown->try_recv()) << "frame " << frame << ": the picture waits for its frame";
        EXPECT_TRUE(host.asked.empty());
    }
    AppSteps::poll_screenshots(app);
    ASSERT_EQ(host.asked.size(), 1u) << "the third frame is asked for";
    EXPECT_FALSE(shown->try_recv());
    // The frame is presented after the deadline passed; its picture comes in the next frame's
    // input, which matches it before it gives up on anything.
    host.presented.push_back(picture(host.asked.back(), 1, {255, 0, 0, 255}));
    EXPECT_FALSE(shown->try_recv()) << "not before the next frame";
    AppSteps::poll_screenshots(app);
    auto reply = shown->try_recv();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->get()["ok"], true) << reply->get().dump();
    EXPECT_GT(reply->get()["result"]["png"].get<std::string>().size(), 0u);

    // A hidden window: the frame asked for is not presented, and the next one answers the error.
    auto hidden = shoot();
    long_frames();
    for (int frame = 0; frame < 3; ++frame) AppSteps::poll_screenshots(app);
    ASSERT_EQ(host.asked.size(), 2u);
    EXPECT_FALSE(hidden->try_recv());
    AppSteps::poll_screenshots(app);
    reply = hidden->try_recv();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->get()["ok"], false);
    EXPECT_TRUE(app.screenshot_replies.empty());
    host.presented.push_back(picture(host.asked.back(), 1, {255, 0, 0, 255}));  // a frame shown too late
    AppSteps::poll_screenshots(app);
    EXPECT_FALSE(hidden->try_recv()) << "is let go";
    EXPECT_TRUE(host.presented.empty()) << "taken with its frame";
}

TEST(ScreenshotWait, RequestsAreAskedForByFrameAndTimeAndAnsweredByTheirNumber) {
    ShotHost host;
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document{}), Services{}, &host);
    auto shoot = [&](nlohmann::json params) {
        auto channel = std::make_shared<ReplyChannel>();
        AppSteps::handle_request(app, {"ui.screenshot", engine::JsonBox(std::move(params)), ReplySender(channel)});
        return channel;
    };
    auto first = shoot(nlohmann::json::object());
    auto second = shoot({{"path", 7}});  // a path that is not a text is no path
    ASSERT_EQ(app.screenshots_due.size(), 2u);
    ASSERT_EQ(app.screenshot_replies.size(), 2u);
    EXPECT_EQ(app.screenshots_due[0].id, 1u) << "the first request of a run";
    EXPECT_EQ(app.screenshots_due[1].id, 2u);
    EXPECT_FALSE(app.screenshot_replies[1].path);
    const ScreenshotQueued queued = app.screenshots_due[0];
    const ScreenshotWait& waiting = app.screenshot_replies[0];
    EXPECT_EQ(queued.frames, 0u);
    EXPECT_DOUBLE_EQ(waiting.deadline_ms - queued.not_before_ms, 8000 - 120);
    const double t0 = app.screenshots_due[1].not_before_ms;  // the later one's time

    // Long past 120 ms but only the second frame: not yet; the third frame, exactly at the later
    // one's time: both asked for, in order of arrival.
    app.issue_screenshots(t0 + 5000);
    app.issue_screenshots(t0 + 5000);
    EXPECT_TRUE(host.asked.empty());
    app.issue_screenshots(t0);
    EXPECT_EQ(host.asked, (std::vector<uint64_t>{1, 2}));
    EXPECT_TRUE(app.screenshots_due.empty());

    // However many frames run, not before 120 ms.
    auto third = shoot(nlohmann::json::object());
    const double t3 = app.screenshots_due[0].not_before_ms;
    for (int frame = 0; frame < 10; ++frame) app.issue_screenshots(t3 - 1);
    EXPECT_EQ(host.asked.size(), 2u);
    app.issue_screenshots(t3);
    EXPECT_EQ(host.asked.back(), 3u);

    // Pictures are matched by number in the order they come; an unknown number is dropped.
    app.collect_screenshots(t0, {picture(99, 1, {0, 0, 0, 255}), picture(2, 2, {0, 0, 0, 255, 0, 0, 0, 255})});
    EXPECT_FALSE(first->try_recv());
    auto answer = second->try_recv();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->get()["result"]["width"], 2);
    EXPECT_EQ(answer->get()["result"].size(), 3u) << "png, width and height";
    EXPECT_FALSE(answer->get().contains("id")) << "the control server adds it";
    EXPECT_EQ(app.screenshot_replies.size(), 2u);
    EXPECT_EQ(app.screenshot_replies[0].id, 1u) << "the others keep their order";

    // Time-outs: one waiting until its deadline stays, at its deadline it is answered.
    const double deadline = app.screenshot_replies[0].deadline_ms;
    app.screenshot_replies[1].deadline_ms = deadline + 1;
    app.collect_screenshots(deadline - 0.5, {});
    EXPECT_FALSE(first->try_recv());
    app.collect_screenshots(deadline, {});
    answer = first->try_recv();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->get(),
              (nlohmann::json{{"error", "no frame was presented (window hidden?); use ui.render"}, {"ok", false}}));
    ASSERT_EQ(app.screenshot_replies.size(), 1u);
    app.collect_screenshots(deadline, {picture(1, 1, {0, 0, 0, 255})});  // too late: no second answer
    EXPECT_FALSE(first->try_recv());
    EXPECT_FALSE(third->try_recv());
}

}  // namespace
}  // namespace quirewell::interface
