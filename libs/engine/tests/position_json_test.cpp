/*
 * Checks how command arguments become document positions, stories and paragraph paths, and how
 * positions are written back as JSON. Position reading has two routes: the full story, path and
 * offset form, and a looser block number that stands in when the full form doesn't read. The later
 * tests set a session's selection by hand and call the command helpers directly, so their results
 * depend on that selection and on the column block recorded beside it. Within the last test each
 * step builds on the state the step before it left.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "docjson/value.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/target.hpp"
#include "engine/session.hpp"

// The strict reading of a position and the writing of a list of them, which the commands' own
// readers and answers do not show on their own.
namespace quirewell::engine::cmd::detail {
// Declared here by hand, so both signatures must match their definitions or the test will not
// link.
Json pos_list_json(const std::vector<doc::Pos>& positions);
std::expected<doc::Pos, docjson::Error> read_pos(const Json& value);
}  // namespace quirewell::engine::cmd::detail

using namespace quirewell::engine;
using nlohmann::json;
using quirewell::doc::Path;
using quirewell::doc::Pos;
using quirewell::doc::StoryRef;

namespace {

// An object whose story, path and offset don't read can still give a position through its block:
// offset -2 with block 9 gives path 9 at offset 0, the bad offset being dropped. A block that is
// negative, a string or 4294967296 (one past the 32-bit maximum) gives nothing. The array form has
// no such fallback and needs exactly three elements.
TEST(PositionJson, Reading) {
    struct Case {
        const char* in;
        std::optional<Pos> want;
    };
    const Case cases[] = {
        {R"({"block": 3})", Pos{StoryRef::Body(), Path{3}, 0}},
        {R"({"block": 3, "off": -1})", Pos{StoryRef::Body(), Path{3}, 0}},
        {R"({"block": 3, "off": 1.5})", Pos{StoryRef::Body(), Path{3}, 0}},
        {R"({"block": 3, "off": 7})", Pos{StoryRef::Body(), Path{3}, 7}},
        {R"({"block": -1})", std::nullopt},
        {R"({"block": "3"})", std::nullopt},
        {R"({"block": 4294967296})", std::nullopt},
        {R"({"story": "body", "path": [0], "off": 5, "x": 1})", Pos{StoryRef::Body(), Path{0}, 5}},
        {R"({"path": [0], "off": 5})", std::nullopt},
        {R"(["body", [1, 0, 0, 0], 2])", Pos{StoryRef::Body(), Path{1, 0, 0, 0}, 2}},
        {R"(["body", [1], 2, 4])", std::nullopt},
        {R"({"story": {"part": 7}, "path": [0], "off": 0})", Pos{StoryRef::Part(7), Path{0}, 0}},
        {R"({"story": {"part": -7}, "path": [0], "off": 0})", std::nullopt},
        {R"({"story": "Body", "path": [0], "off": 0})", std::nullopt},
        // The body is the text "body" alone: its object form is no story here.
        {R"({"story": {"body": null}, "path": [0], "off": 0})", std::nullopt},
        {R"([{"body": null}, [0], 0])", std::nullopt},
        {R"({"story": {"body": null}, "path": [0], "off": 0, "block": 4})", Pos{StoryRef::Body(), Path{4}, 0}},
        {R"({"story": {"body": 0}, "path": [0], "off": 0})", std::nullopt},
        {R"({"story": {"body": null, "part": 1}, "path": [0], "off": 0})", std::nullopt},
        {R"({"story": {"body": 0}, "path": [0], "off": 0, "block": 2})", Pos{StoryRef::Body(), Path{2}, 0}},
        {R"({"story": "body", "path": [0, -1], "off": 0})", std::nullopt},
        {R"({"story": "body", "path": [0], "off": -2, "block": 9})", Pos{StoryRef::Body(), Path{9}, 0}},
        {R"("body")", std::nullopt},
        {R"(null)", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(cmd::parse_pos(json::parse(c.in)), c.want) << c.in;
}

TEST(PositionJson, Writing) {
    // Object keys come out in alphabetical order, which is what lets the dumped text be compared
    // whole.
    EXPECT_EQ(cmd::pos_json(Pos{StoryRef::Body(), Path{2, 0, 1, 0}, 5}).dump(),
              R"({"off":5,"path":[2,0,1,0],"story":"body"})");
    EXPECT_EQ(cmd::pos_json(Pos{StoryRef::Part(3), Path{0}, 0}).dump(), R"({"off":0,"path":[0],"story":{"part":3}})");
    // The largest 32-bit part number and the largest 64-bit offset must survive the round trip;
    // passing the offset through a double would round it up to 2^64.
    Pos p{StoryRef::Part(4294967295u), Path{1, 2, 3, 4}, 18446744073709551615ull};
    EXPECT_EQ(cmd::parse_pos(cmd::pos_json(p)), p);
    // An empty list must be written as an array, whereas a default-made JSON value would dump as
    // null.
    EXPECT_EQ(cmd::detail::pos_list_json({}).dump(), "[]");
}

TEST(PositionJson, ReadingErrorsNameWhatWasWanted) {
    EXPECT_EQ(cmd::detail::read_pos(json::parse(R"(["body", [0]])")).error().text(),
              "invalid length 2, expected struct Pos with 3 elements");
    // The bare name is recognised as a kind of story, but that kind has to carry a number.
    EXPECT_EQ(docjson::from_value<StoryRef>(json("part")).error().text(),
              "invalid type: unit variant, expected newtype variant");
}

TEST(CommandTargets, StoryArgumentFallsBackToTheFocusStory) {
    Session s(quirewell::doc::Document::from_text("one\ntwo"), Registry{});
    // Part 4 is neither the body nor a story asked for below, so getting it back shows that the
    // focus was used.
    s.selection = Selection::caret(Pos{StoryRef::Part(4), Path{0}, 0});
    const std::pair<const char*, StoryRef> cases[] = {
        {R"({"story": {"part": 2}})", StoryRef::Part(2)},
        {R"({"story": "body"})", StoryRef::Body()},
        {R"({"story": 5})", StoryRef::Part(4)},
        {R"({"story": "part"})", StoryRef::Part(4)},
        {R"({"story": {"part": -1}})", StoryRef::Part(4)},
        {R"({"story": {"body": null}})", StoryRef::Part(4)},
        {R"({"story": {"body": 0}})", StoryRef::Part(4)},
        {R"({})", StoryRef::Part(4)},
        {R"([1, 2])", StoryRef::Part(4)},
    };
    // An argument that is missing or doesn't read is not an error here; it gives the focus story,
    // even when the arguments are an array.
    for (const auto& [in, want] : cases) EXPECT_EQ(cmd::story_param(s, json::parse(in)), want) << in;
}

TEST(CommandTargets, SelectionResultAndSelectedParagraphs) {
    Session s(quirewell::doc::Document::from_text("alpha\nbeta\ngamma\ndelta"), Registry{});
    // A backwards selection keeps its anchor after its focus.
    s.selection = Selection{Pos::body(2, 3), Pos::body(0, 2)};
    EXPECT_EQ(cmd::sel_result(s).dump(), R"({"anchor":{"off":3,"path":[2],"story":"body"},)"
                                         R"("focus":{"off":2,"path":[0],"story":"body"}})");
    // The ends are put in document order first, so focus 0 and anchor 2 give 0, 1, 2, with partly
    // covered paragraphs counted.
    EXPECT_EQ(cmd::selected_paths(s), (std::vector<Path>{Path{0}, Path{1}, Path{2}}));
    // A range ending at offset 0 of a later paragraph leaves that paragraph out, in either direction.
    s.selection = Selection{Pos::body(0, 2), Pos::body(2, 0)};
    EXPECT_EQ(cmd::selected_paths(s), (std::vector<Path>{Path{0}, Path{1}}));
    s.selection = Selection{Pos::body(2, 0), Pos::body(0, 2)};
    EXPECT_EQ(cmd::selected_paths(s), (std::vector<Path>{Path{0}, Path{1}}));
    s.selection = Selection::caret(Pos::body(3, 1));
    // A caret covers no text, yet its own paragraph still counts.
    EXPECT_EQ(cmd::selected_paths(s), (std::vector<Path>{Path{3}}));

    // A cell range recorded for the selection: the start of each segment, in segment order.
    s.selection = Selection{Pos::body(0, 1), Pos::body(3, 1)};
    // The block stores the selection it was made for, and it applies only while the session's
    // selection still equals that.
    s.column_block = ColumnBlock{s.selection,
                                 {{Pos::body(3, 0), Pos::body(3, 2)}, {Pos::body(1, 0), Pos::body(1, 2)}},
                                 CellRange{StoryRef::Body(), Path{0}, 0, 1, 0, 0, false},
                                 0,
                                 10};
    // The result is neither sorted nor filled in: paragraphs 0 and 2 lie in the plain range but in
    // no segment.
    EXPECT_EQ(cmd::selected_paths(s), (std::vector<Path>{Path{3}, Path{1}}));
    // Whole rows are acted on as the plain range.
    s.column_block->cells->rows = true;
    EXPECT_EQ(cmd::selected_paths(s), (std::vector<Path>{Path{0}, Path{1}, Path{2}, Path{3}}));
    // A block that is not a cell range does not count either.
    s.column_block->cells.reset();
    EXPECT_EQ(cmd::selected_paths(s), (std::vector<Path>{Path{0}, Path{1}, Path{2}, Path{3}}));
    // Once the selection moves the block lapses.
    s.column_block->cells = CellRange{StoryRef::Body(), Path{0}, 0, 1, 0, 0, false};
    // The cell range is put back first, so the changed selection alone makes the block lapse;
    // otherwise the result would be 3, 1 again.
    s.selection = Selection{Pos::body(1, 1), Pos::body(2, 1)};
    EXPECT_EQ(cmd::selected_paths(s), (std::vector<Path>{Path{1}, Path{2}}));
}

}  // namespace
