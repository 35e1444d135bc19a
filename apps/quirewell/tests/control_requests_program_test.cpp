// The real program under a display, sent request lines that are malformed in every way a client
// can get them wrong: each gets the reply the control protocol gives for its kind, and the
// program goes on serving, on the same connection where the protocol keeps it open.
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "program_driver.hpp"

namespace control_requests_program_test {

using namespace quirewell::testing;

// What a line must be answered with.
enum class Want {
    bad_json,  // "bad JSON: …; closing the connection", no id, and the connection closes
    not_utf8,  // "not UTF-8", no id, and the connection closes
    answered,  // the reply in `reply`, and the connection stays open
};

struct Case {
    const char* what;
    std::string line;
    Want want;
    Json reply = nullptr;        // for `answered`
    const char* says = nullptr;  // for `bad_json`: a piece of the reader's description
};

std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(ControlRequestsProgram, EveryMalformedLineGetsItsReplyAndTheProgramGoesOn) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    const std::vector<Case> cases = {
        // Numbers past the range of a 64-bit float.
        {"huge id", R"({"id":1e999999})", Want::bad_json, nullptr, "number overflow"},
        {"huge negative param", R"({"id":1,"method":"ui.inspect","params":{"n":-1e999999}})", Want::bad_json, nullptr,
         "number overflow"},
        {"huge number in an array", "[1e400]", Want::bad_json, nullptr, "column 6: number overflow"},
        // Deeper than the protocol reads.
        {"nested 200 deep", nested(200), Want::bad_json, nullptr, "nested deeper than 128"},
        {"nested too deep in params", R"({"id":1,"method":"x","params":)" + nested(150) + "}", Want::bad_json, nullptr,
         "nested deeper"},
        // Escapes of UTF-16 halves that stand alone.
        {"lone high surrogate", R"({"id":1,"method":"text.insert","params":{"text":"\ud800"}})", Want::bad_json,
         nullptr, "surrogate"},
        {"lone low surrogate", R"({"id":1,"params":{"t":"\udc00x"}})", Want::bad_json, nullptr, "surrogate"},
        {"high surrogate before a letter", R"({"id":1,"params":{"t":"\ud83d\u0041"}})", Want::bad_json, nullptr,
         "surrogate"},
        // Not JSON at all.
        {"unquoted member", "{nope}", Want::bad_json, nullptr, "parse error at line 1"},
        {"text after the value", R"({"id":1} x)", Want::bad_json, nullptr, "end of input"},
        {"NaN", R"({"id":NaN})", Want::bad_json, nullptr, "invalid literal"},
        // Bytes that are not UTF-8.
        {"overlong encoding", "{\"id\":\"\xc0\xaf\"}", Want::not_utf8},
        {"cut sequence", "{\"id\":\"\xe2\x82\"}", Want::not_utf8},
        {"encoded surrogate", "{\"id\":\"\xed\xa0\x80\"}", Want::not_utf8},
        // Values that are JSON but no request object: method "", params {}.
        {"array", "[1,2]", Want::answered, {{"error", "unknown command ``"}, {"id", nullptr}, {"ok", false}}},
        {"text", R"("ui.inspect")", Want::answered, {{"error", "unknown command ``"}, {"id", nullptr}, {"ok", false}}},
        {"null", "null", Want::answered, {{"error", "unknown command ``"}, {"id", nullptr}, {"ok", false}}},
        // Members of other types than the protocol's.
        {"object id",
         R"({"id":{"a":[1,2]},"method":"x.y"})",
         Want::answered,
         {{"error", "unknown command `x.y`"}, {"id", {{"a", {1, 2}}}}, {"ok", false}}},
        {"id and method of other types",
         R"({"id":[true],"method":5})",
         Want::answered,
         {{"error", "unknown command ``"}, {"id", {true}}, {"ok", false}}},
        {"id too large for an integer",
         R"({"id":123456789012345678901234567890,"method":"x.y"})",
         Want::answered,
         {{"error", "unknown command `x.y`"}, {"id", 1.2345678901234568e+29}, {"ok", false}}},
        {"params not an object",
         R"({"id":3,"method":"text.insert","params":"hello"})",
         Want::answered,
         {{"error", "bad parameters: `text` (string) is required"}, {"id", 3}, {"ok", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int fd = p.open();
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(send_all(fd, c.line + "\n"));
        const auto line = read_line(fd);
        ASSERT_TRUE(line) << "no reply: the connection was closed";
        const Json reply = Json::parse(*line);
        switch (c.want) {
        case Want::bad_json: {
            ASSERT_TRUE(reply.is_object() && reply["error"].is_string()) << *line;
            const std::string error = reply["error"];
            EXPECT_TRUE(error.starts_with("bad JSON: ")) << error;
            EXPECT_TRUE(error.ends_with("; closing the connection")) << error;
            EXPECT_NE(error.find("line 1, column "), std::string::npos) << error;
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
            EXPECT_EQ(reply["ok"], false);
            EXPECT_FALSE(reply.contains("id")) << *line;
            EXPECT_TRUE(closed_by_peer(fd));
            break;
        }
        case Want::not_utf8:
            EXPECT_EQ(reply, (Json{{"error", "not UTF-8"}, {"ok", false}}));
            EXPECT_TRUE(closed_by_peer(fd));
            break;
        case Want::answered: {
            EXPECT_EQ(reply, c.reply);
            // The same connection serves the next request.
            ASSERT_TRUE(send_all(fd, R"({"id":"next","method":"ui.inspect"})"
                                     "\n"));
            const auto next = read_line(fd);
            ASSERT_TRUE(next);
            const Json after = Json::parse(*next);
            EXPECT_EQ(after["id"], "next");
            EXPECT_EQ(after["ok"], true) << next->substr(0, 200);
            break;
        }
        }
        ::close(fd);
        // The program serves a new connection afterwards.
        const Json served = p.call("ui.inspect");
        EXPECT_EQ(served["ok"], true) << served.dump().substr(0, 200);
    }
    EXPECT_TRUE(p.running());
}

}  // namespace control_requests_program_test
