// Replies on their way to a script: the program ends only once the connection wrote them out
// (or a short limit passed), so that the answer to a quit is never lost.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "interface/control.hpp"

namespace quirewell::interface {
namespace {

using namespace std::chrono_literals;

TEST(ControlReplies, AQuitWaitsForTheAnswerItsConnectionHasNotWrittenYet) {
    // The count is the process's: answers that tests run before this one in the same process
    // took without a connection to write them are let go first.
    for (int i = 0; i < 100000 && !control::wait_replies_written(0ms); ++i) control::reply_written();
    ASSERT_TRUE(control::wait_replies_written(0ms)) << "nothing under way";
    auto channel = std::make_shared<ReplyChannel>();
    ReplySender sender(channel);
    ASSERT_TRUE(sender.send(engine::JsonBox(control::ok(engine::Json::object()))));
    EXPECT_FALSE(control::wait_replies_written(20ms)) << "sent, not yet written";
    // The connection takes the answer and writes it a little later.
    std::thread connection([&] {
        auto answer = channel->recv();
        ASSERT_TRUE(answer);
        std::this_thread::sleep_for(30ms);
        control::reply_written();
    });
    EXPECT_TRUE(control::wait_replies_written(5s));
    connection.join();

    // A reply whose connection gave up waiting is not waited for.
    auto gone = std::make_shared<ReplyChannel>();
    ReplySender late(gone);
    gone->close();
    EXPECT_FALSE(late.send(engine::JsonBox(control::ok(engine::Json::object()))));
    EXPECT_TRUE(control::wait_replies_written(0ms));
}

}  // namespace
}  // namespace quirewell::interface
