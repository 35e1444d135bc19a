// The JSON values of the view state's records: draw modes, custom pens, the outline state.
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/session/view_state.hpp"

namespace {

using namespace quirewell;
using doc::freeform::InkTool;
using engine::cmd::draw::CustomPen;
using engine::cmd::draw::DrawMode;

TEST(ViewStateJson, DrawModes) {
    struct Case {
        cmd::draw::DrawMode mode;
        const char* want;
    };
    // A mode without a tool becomes a bare string, while a pen mode becomes an object that names
    // its tool.
    const Case cases[] = {
        {{cmd::draw::DrawMode::select}, R"("select")"},
        {{cmd::draw::DrawMode::lasso}, R"("lasso")"},
        {{cmd::draw::DrawMode::eraser}, R"("eraser")"},
        {cmd::draw::DrawMode::with(InkTool::pen), R"({"pen":"pen"})"},
        {cmd::draw::DrawMode::with(InkTool::highlighter), R"({"pen":"highlighter"})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.mode.to_json().dump(), c.want);
    EXPECT_NE(cmd::draw::DrawMode::with(InkTool::pencil), cmd::draw::DrawMode::with(InkTool::pen));
    // The tool counts in a comparison only for pen modes: two erasers are equal whatever tool they
    // carry, although pencil and pen modes differ.
    EXPECT_EQ((cmd::draw::DrawMode{cmd::draw::DrawMode::eraser, InkTool::pencil}),
              (cmd::draw::DrawMode{cmd::draw::DrawMode::eraser, InkTool::pen}));
}

TEST(ViewStateJson, CustomPens) {
    struct Case {
        cmd::draw::CustomPen pen;
        const char* want;
    };
    // Each colour component becomes two upper-case digits, so 128 gives 80 and 10 gives 0A. The
    // width is a float widened to double: 2.5 is exact, but 0.1f prints its full value. NaN and
    // infinity have no JSON number, so they come out as null.
    const Case cases[] = {
        {{InkTool::pencil, {255, 128, 0}, 2.5f}, R"({"color":"FF8000","kind":"pencil","width":2.5})"},
        {{InkTool::pen, {0, 0, 10}, 0.1f}, R"({"color":"00000A","kind":"pen","width":0.10000000149011612})"},
        {{InkTool::highlighter, {171, 205, 239}, std::numeric_limits<float>::quiet_NaN()},
         R"({"color":"ABCDEF","kind":"highlighter","width":null})"},
        {{InkTool::pen, {0, 0, 0}, std::numeric_limits<float>::infinity()},
         R"({"color":"000000","kind":"pen","width":null})"},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::cmd::draw::custom_pen_json(c.pen).dump(), c.want);

    engine::cmd::draw::DrawState state;
    state.mode = cmd::draw::DrawMode::with(InkTool::pencil);
    state.pens.push_back({InkTool::pen, {1, 2, 3}, 1.0f});
    auto v = state.to_json();
    EXPECT_EQ(v["mode"].dump(), R"({"pen":"pencil"})");
    EXPECT_EQ(v["pens"].dump(), R"([{"color":"010203","kind":"pen","width":1.0}])");
    // The built-in pen keeps its defaults, untouched by the pencil mode and the custom pen set
    // above.
    EXPECT_EQ(v["pen"].dump(), R"({"color":[0,0,0],"width":1.5})");
}

// The drawing state lists its members by name; a pen's colour is three numbers, a custom pen's
// six hexadecimal digits, and no custom pens is an empty list.
TEST(ViewStateJson, DrawStateMembersByName) {
    engine::cmd::draw::DrawState state;
    state.pen.color = {255, 0, 0};
    std::vector<std::string> names;
    // Kept in a variable because items() only refers to the object; looping over the items of a
    // temporary would leave them dangling.
    const auto v = state.to_json();
    for (const auto& [name, value] : v.items()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"highlighter", "inkToShape", "mode", "pen", "pencil", "pens"}));
    EXPECT_EQ(v["pen"]["color"].dump(), "[255,0,0]");
    EXPECT_EQ(v["pens"].dump(), "[]");
    // The same red that the built-in pen writes as [255,0,0] has to read FF0000 here.
    state.pens.push_back({InkTool::pen, {255, 0, 0}, 1.0f});
    EXPECT_EQ(state.to_json()["pens"][0]["color"], "FF0000");
}

TEST(ViewStateJson, OutlineStateMembersInOrder) {
    engine::cmd::outline::OutlineState o;
    // The second number is the largest unsigned 64-bit value, which would come out wrong if it
    // passed through a signed integer or a double.
    o.collapsed = {{3, 18446744073709551615ull}, {7, 1}};
    o.showLevel = 2;
    // Comparing the dumped text also pins the order of the members, which isn't alphabetical here,
    // and the form of each collapsed entry as a two-element array.
    EXPECT_EQ(
        o.to_json().dump(),
        R"({"collapsed":[[3,18446744073709551615],[7,1]],"showLevel":2,"firstLineOnly":false,"hideFormatting":false})");
}

}  // namespace
