/*
 * Checks how command arguments are read out of JSON, how command errors are worded, how floats are
 * written as JSON, when two JSON values count as the same, and how text with repeated members is
 * refused. Most tests walk a table of literal inputs: each row's text is parsed inside the loop,
 * passed to one function and compared with the value expected beside it. The rows share nothing,
 * so a new edge case is just another row. The locale test is the exception, since it writes a
 * setting that its first caller fixes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

#include <nlohmann/json.hpp>

#include "engine/cmd_error.hpp"
#include "engine/json_util.hpp"
#include "engine/p_internal.hpp"
#include "engine/session/system_locale.hpp"

using namespace quirewell::engine;
using nlohmann::json;

namespace {

// A value of the wrong kind, a missing member and a document that is no object all give nullopt
// rather than an exception. So does a number outside float's range: 1e39 is above the largest
// float, about 3.4e38, and must not come back as infinity.
TEST(ArgReaders, F32) {
    struct Case {
        const char* args;
        std::optional<float> want;
    };
    const Case cases[] = {{R"({"v": 3})", 3.0f},
                          {R"({"v": -2})", -2.0f},
                          {R"({"v": 0.1})", 0.1f},
                          {R"({"v": 1e39})", std::nullopt},
                          {R"({"v": "3"})", std::nullopt},
                          {R"({"v": null})", std::nullopt},
                          {R"({"v": true})", std::nullopt},
                          {R"({"w": 1})", std::nullopt},
                          {R"([3])", std::nullopt},
                          {R"(3)", std::nullopt},
                          {R"({"v": 18446744073709551615})", 18446744073709551615.0f}};
    // The comparison is exact, so 0.1 has to arrive as the very float that 0.1f is.
    for (const auto& c : cases) EXPECT_EQ(p::f32(json::parse(c.args), "v"), c.want) << c.args;
}

// Fractions are cut off (2.9 gives 2) and numbers too large stop at the maximum:
// 1.8446744073709552e19 is 2 to the 64th, one more than fits. Anything below zero is absent, even
// -0.5, which plain truncation would turn into 0; -0.0 is not below zero and gives 0.
TEST(ArgReaders, U64) {
    const uint64_t max = std::numeric_limits<uint64_t>::max();
    struct Case {
        const char* args;
        std::optional<uint64_t> want;
    };
    const Case cases[] = {{R"({"v": -1})", std::nullopt},
                          {R"({"v": 2.9})", 2},
                          {R"({"v": -0.0})", 0},
                          {R"({"v": 1e30})", max},
                          {R"({"v": 7})", 7},
                          {R"({"v": -0.5})", std::nullopt},
                          {R"({"v": 18446744073709551615})", max},
                          {R"({"v": "7"})", std::nullopt},
                          {R"({"v": 1.8446744073709552e19})", max},
                          {R"({"v": false})", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(p::u64(json::parse(c.args), "v"), c.want) << c.args;
}

TEST(ArgReaders, StrAndBool) {
    json a = json::parse(R"({"s": "text", "b": false, "t": "true", "n": 1})");
    EXPECT_EQ(p::str(a, "s"), "text");
    EXPECT_EQ(p::str(a, "n"), std::nullopt);
    EXPECT_EQ(p::bool_(a, "b"), false);
    EXPECT_EQ(p::bool_(a, "t"), std::nullopt);
    EXPECT_EQ(p::bool_(a, "n"), std::nullopt);
    // An array holding the string s is not an object with a member s.
    EXPECT_EQ(p::str(json::array({"s"}), "s"), std::nullopt);
}

TEST(ArgReaders, RequiredMembers) {
    auto r = p::req_f32(json::object(), "size");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind(), CmdError::Kind::BadParams);
    EXPECT_EQ(r.error().message(), "bad parameters: `size` (number) is required");
    EXPECT_EQ(p::req_f32(json{{"size", 12.5}}, "size"), 12.5f);
    // A member of the wrong kind is reported exactly like a missing one: path is present here, but
    // as a number.
    auto s = p::req_str(json{{"path", 3}}, "path");
    ASSERT_FALSE(s.has_value());
    EXPECT_EQ(s.error().message(), "bad parameters: `path` (string) is required");
}

TEST(CmdErrors, DisplayTexts) {
    EXPECT_EQ(CmdError::unknown_command("no.such").message(), "unknown command `no.such`");
    EXPECT_EQ(CmdError::bad_params("`x` is wrong").message(), "bad parameters: `x` is wrong");
    EXPECT_EQ(CmdError::not_available("table.merge: the cursor isn't in a table").message(),
              "not available: table.merge: the cursor isn't in a table");
    EXPECT_EQ(CmdError::plain("no paragraph at caret").message(), "no paragraph at caret");
    EXPECT_EQ(CmdError::plain("x").text(), "x");
}

TEST(JsonText, FloatsAreWidenedExactlyToDoubles) {
    struct Case {
        float v;
        const char* text;
    };
    const Case cases[] = {{0.1f, "0.10000000149011612"},
                          {1.1f, "1.100000023841858"},
                          {1.0f, "1.0"},
                          {1.5f, "1.5"},
                          {800.0f, "800.0"},
                          {187.20001f, "187.20001220703125"},
                          {42.94488f, "42.944881439208984"},
                          {-0.25f, "-0.25"},
                          {1e-7f, "1.0000000116860974e-07"},
                          {3.4028235e38f, "3.4028234663852886e+38"}};
    for (const auto& c : cases) EXPECT_EQ(f32_value(c.v).dump(), c.text) << c.v;
    // JSON has no notation for infinity or NaN, so both become null.
    EXPECT_TRUE(f32_value(std::numeric_limits<float>::infinity()).is_null());
    EXPECT_TRUE(f32_value(std::nanf("")).is_null());
    // The written text reads back as the same float.
    for (float v : {0.3f, 66.04f * (72.0f / 25.4f), 1.0f / 3.0f}) {
        // Widening a float to a double loses nothing, so narrowing the parsed double gives back
        // the identical float, and exact equality is the right check.
        EXPECT_EQ(static_cast<float>(json::parse(f32_value(v).dump()).get<double>()), v);
    }
}

// Values compare by kind and content; an integer and a floating-point number are never the same.
TEST(JsonText, SameValuesHaveTheSameKindAndContent) {
    // (one value, another, whether they are the same)
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"1", "1", true},
        {"1", "1.0", false},
        {"1.5", "1.5", true},
        {"-1", "-1", true},
        {R"("a")", R"("a")", true},
        {R"("a")", R"("A")", false},
        {"[1, 2]", "[1, 2]", true},
        {"[1, 2]", "[2, 1]", false},
        {"[1, 2]", "[1.0, 2]", false},
        {R"({"a": 1, "b": [true]})", R"({"b": [true], "a": 1})", true},
        {R"({"a": {"x": 2}})", R"({"a": {"x": 2.0}})", false},
        {R"({"a": 1})", R"({"a": 1, "b": 1})", false},
        {"null", "false", false},
        {"0", "false", false},
    };
    for (const auto& [a, b, same] : cases) {
        EXPECT_EQ(same_value(json::parse(a), json::parse(b)), same) << a << " / " << b;
        EXPECT_EQ(same_value(json::parse(b), json::parse(a)), same) << b << " / " << a;
    }
    // An integer is one whatever its sign form.
    EXPECT_TRUE(same_value(json(std::uint64_t{3}), json(std::int64_t{3})));
}

// The library's ordinary parse accepts a repeated member without an error, which is why the
// refusal needs a check of its own. Names are compared within one object only: the same name in a
// sibling, or in another element of an array, is accepted.
TEST(JsonText, DuplicateMembersAreRefused) {
    struct Case {
        const char* text;
        const char* error;  // nullptr: accepted
    };
    const Case cases[] = {
        {R"({"a": 1, "b": 2})", nullptr},
        {R"({"a": 1, "a": 2})", "duplicate field `a`"},
        {R"({"x": {"a": 1, "a": 2}})", "duplicate field `a`"},
        {R"({"x": {"a": 1}, "y": {"a": 2}})", nullptr},
        {R"([{"a": 1}, {"a": 1}])", nullptr},
        {R"({"x": [{"k": 1, "k": 1}]})", "duplicate field `k`"},
    };
    for (const auto& c : cases) {
        auto r = parse_checked(c.text);
        if (c.error) {
            ASSERT_FALSE(r.has_value()) << c.text;
            EXPECT_EQ(r.error().message(), c.error);
        } else {
            EXPECT_TRUE(r.has_value()) << c.text;
        }
    }
    // Malformed text comes back as an error result too, not as an exception.
    EXPECT_FALSE(parse_checked("{").has_value());
}

TEST(SystemLocale, FirstCallWins) {
    session::set_system_locale("pl-PL");
    session::set_system_locale("de-DE");
    EXPECT_EQ(session::system_locale(), "pl-PL");
}

}  // namespace
