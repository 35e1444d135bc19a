// Lists the command modules hand on: Selection Pane entries, the permission ranges a user may
// edit, margin balloons, list levels laid over a list, table and caret paragraph filters,
// ink paths, shape and ungroup positions, comment anchors, AutoCorrect entries, equation
// numbers and structure actions, citation ranges, link targets, generated-list lines and the
// outline's expansion.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "doc/drawing/freeform.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/eq/math_edit.hpp"
#include "doc/keywords.hpp"
#include "doc/model/document.hpp"
#include "doc/model/fields.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/position.hpp"
#include "engine/cmd/draw/ink.hpp"
#include "engine/cmd/equation/numbering.hpp"
#include "engine/cmd/insert/link_targets.hpp"
#include "engine/cmd/lists/lists.hpp"
#include "engine/cmd/objects/selected.hpp"
#include "engine/cmd/outline/outline_internal.hpp"
#include "engine/cmd/para/para.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/protect/check.hpp"
#include "engine/cmd/protect/protect_internal.hpp"
#include "engine/cmd/references/citation_rules.hpp"
#include "engine/cmd/references/headings.hpp"
#include "engine/cmd/review/change_list.hpp"
#include "engine/cmd/review/comments.hpp"
#include "engine/cmd/review/moves.hpp"
#include "engine/cmd/table/resize.hpp"
#include "engine/cmd/table/shared_internal.hpp"
#include "engine/speech/read_aloud.hpp"
#include "engine/speech/read_aloud_internal.hpp"

// The pane's entries of a given list of objects, and the tag lines of given sources.
namespace quirewell::engine::speech::detail {
// The detail functions below are declared by hand, so they must match their definitions exactly.
// Parameter types are part of a C++ function's identity: if one changes there and not here, the
// build fails at link time, not when compiling.
std::vector<std::pair<doc::Pos, doc::Pos>> citation_ranges(std::vector<doc::fields::FieldRange> fields);
}  // namespace quirewell::engine::speech::detail
namespace quirewell::engine::cmd::objects::detail {
nlohmann::json pane_entries(std::vector<std::pair<doc::Pos, doc::para::InlineObject>> objects);
}  // namespace quirewell::engine::cmd::objects::detail
namespace quirewell::engine::cmd::lists::detail {
// Takes the levels by value and returns the changed copy, so a test can reuse one base for several
// calls.
std::vector<doc::numbering::Level> overlay(std::vector<doc::numbering::Level> levels, const nlohmann::json& given);
}  // namespace quirewell::engine::cmd::lists::detail
namespace quirewell::engine::cmd::para::detail {
// Returns the paths from the caret's paragraph to the end of the list, in the order given.
std::vector<doc::Path> from_caret(std::vector<doc::Path> paths, const doc::Path& caret);
}  // namespace quirewell::engine::cmd::para::detail
namespace quirewell::engine::cmd::equation::detail {
std::vector<doc::math::Row> without_numbers(std::vector<doc::math::Row> rows);
nlohmann::json structure_action_list(std::vector<doc::math_edit::StructureAction> actions);
}  // namespace quirewell::engine::cmd::equation::detail
namespace quirewell::engine::cmd::review::detail {
std::vector<doc::Pos> anchored(std::vector<std::pair<uint32_t, std::optional<doc::Pos>>> comments);
// A DeletionEntry is a tuple. Its first member is the balloon and its second the position where
// the deletion ends, which push_deletion uses for joining; this function keeps just the balloons.
std::vector<DeletionBalloon> deletion_balloons(std::vector<DeletionEntry> found);
}  // namespace quirewell::engine::cmd::review::detail
namespace quirewell::engine::cmd::citations::detail {
std::vector<ListLine> tag_lines(std::vector<std::pair<std::string, uint32_t>> entries);
}  // namespace quirewell::engine::cmd::citations::detail

namespace quirewell::engine::cmd {
namespace list_transforms_test {

using nlohmann::json;
namespace obj = doc::para::obj;

// Position in a top-level paragraph of the body. The offset counts bytes of text, where an object
// mark takes three.
doc::Pos body_at(std::uint32_t block, std::uint64_t off) {
    return doc::Pos{doc::StoryRef::Body(), doc::Path{block}, off};
}

// An object's alt text is its name when it has one. Otherwise the name is the word for its kind
// and its place in the whole list, not its place among objects of that kind.
TEST(ListTransforms, SelectionPaneNamesEveryObjectByItsPlaceInTheList) {
    obj::Image unnamed;
    unnamed.w = 40, unnamed.h = 30;
    obj::Graphic chart;
    chart.w = 200, chart.h = 100;
    doc::graphic::Graphic content;
    content.kind = doc::graphic::GraphicKind::chart;
    // The kind is read from the shared content and not from the inline object, so a graphic needs
    // its content set to be called a chart.
    chart.graphic = base::Shared<doc::graphic::Graphic>(content);
    obj::Group group;
    group.w = 50, group.h = 60;
    group.float_.hidden = true;
    obj::Shape shape;
    shape.kind = doc::para::ShapeKind::roundedRectangle;
    shape.w = 10, shape.h = 20;
    obj::Image named;
    named.alt = "Logo";

    // The NoteRef stands for objects that are no picture, graphic, group or shape. It is listed
    // all the same, as "object", and takes up a number.
    const json list = objects::detail::pane_entries({{body_at(0, 0), unnamed},
                                                     {body_at(0, 3), chart},
                                                     {body_at(1, 0), group},
                                                     {body_at(2, 6), shape},
                                                     {body_at(3, 0), obj::NoteRef{}},
                                                     {body_at(4, 0), named}});
    ASSERT_EQ(list.size(), 6u);
    const char* names[] = {"Picture 1", "Chart 2", "Group 3", "RoundedRectangle 4", "Object 5", "Logo"};
    const char* kinds[] = {"picture", "graphic", "group", "shape", "object", "picture"};
    for (std::size_t i = 0; i < 6; ++i) {
        // `index` counts from 0 while the number in the name counts from 1, so "Chart 2" has index
        // 1. "Logo" shows no number but still has index 5.
        EXPECT_EQ(list[i]["index"], i);
        EXPECT_EQ(list[i]["name"], names[i]);
        EXPECT_EQ(list[i]["kind"], kinds[i]);
    }
    EXPECT_EQ(list[1]["size"], json::array({200, 100}));
    EXPECT_EQ(list[4]["size"], json::array({0, 0})) << "another object has no size";
    EXPECT_EQ(list[2]["hidden"], true);
    EXPECT_EQ(list[4]["hidden"], false);
    EXPECT_EQ(list[3]["pos"], pos_json(body_at(2, 6)));
    // With no objects the result is an empty array and not null, so a reader can loop over it
    // without a check.
    EXPECT_EQ(objects::detail::pane_entries({}), json::array());
}

TEST(ListTransforms, ARangeIsTheUsersWhenItsGroupIsEveryoneOrItsEditorIsTheUser) {
    auto range = [](std::uint32_t id, std::string group, std::string editor) {
        doc::PermRange r;
        r.id = id;
        r.group = std::move(group);
        r.editor = std::move(editor);
        return r;
    };
    // Ranges 3 and 6 differ from the user in letter case alone and match. Range 4 has a leading
    // space and range 5 one letter more, so neither does. Range 6 shows that a group other than
    // Everyone doesn't stop a matching editor.
    const std::vector<doc::PermRange> ranges = {
        range(1, "Everyone", ""), range(2, "", ""),         range(3, "", "ann lee"),
        range(4, "", " Ann Lee"), range(5, "", "Ann Lees"), range(6, "editors", "ANN LEE"),
    };
    std::vector<std::uint32_t> kept;
    for (const auto& r : protect::user_ranges(ranges, "  Ann Lee\t")) kept.push_back(r.id);
    EXPECT_EQ(kept, (std::vector<std::uint32_t>{1, 3, 6}))
        << "only the user name is trimmed; an empty editor counts only for everyone";
    EXPECT_TRUE(protect::user_ranges({}, "Ann Lee").empty());
    // Ranges 1 and 2 both have an empty editor. Simply comparing it with the empty user name would
    // let range 2 in as well.
    EXPECT_EQ(protect::user_ranges(ranges, "").size(), 1u) << "no user name: only the everyone range";
}

TEST(ListTransforms, FormattingBalloonsKeepOnlyFormattingChanges) {
    doc::Document d;
    // The list holds one revision, so 0 is its one valid index.
    d.revisions.push_back(doc::Revision{doc::RevisionKind::format, "Ann", "2024-01-01T00:00:00Z", std::nullopt});
    // The number in a change is an index into the document's revisions. The three cases to tell
    // apart are a valid index (0), one past the end (7) and none at all. The kind must match
    // exactly, so "Format" with a capital is dropped.
    std::vector<review::Change> changes = {
        {body_at(0, 0), body_at(0, 4), {json("Bold")}, 0, "format"},
        {body_at(0, 5), body_at(0, 9), {}, 0, "insert"},
        {body_at(1, 0), body_at(1, 2), {json("Italic")}, 7, "format"},
        {body_at(2, 0), body_at(2, 2), {}, std::nullopt, "format"},
        {body_at(3, 0), body_at(3, 2), {}, 0, "Format"},
    };
    const auto balloons = review::format_changes(d, std::move(changes));
    ASSERT_EQ(balloons.size(), 3u);
    EXPECT_EQ(balloons[0].start, body_at(0, 0));
    EXPECT_EQ(balloons[0].author, "Ann");
    EXPECT_EQ(balloons[0].props, std::vector<json>{json("Bold")});
    EXPECT_EQ(balloons[1].author, "") << "a revision past the end of the list names no author";
    EXPECT_EQ(balloons[1].props, std::vector<json>{json("Italic")});
    // This change has no revision at all; it still gets a balloon, with an empty author.
    EXPECT_EQ(balloons[2].author, "");
    EXPECT_TRUE(review::format_changes(d, {}).empty());
}

TEST(ListTransforms, SelectionPaneNamesEveryKindInUpperCamelCase) {
    // The names stand in the order of the ShapeKind values, because the loop below turns the index
    // into a kind with a cast. A kind inserted or moved in the enum needs the same change here;
    // one added at the end goes untested until its name is added.
    const char* shapes[] = {"Rectangle",
                            "RoundedRectangle",
                            "Ellipse",
                            "Triangle",
                            "RightTriangle",
                            "Diamond",
                            "Line",
                            "Arrow",
                            "Star",
                            "Heart",
                            "TextBox",
                            "Freeform",
                            "StraightConnector",
                            "ElbowConnector",
                            "CurvedConnector"};
    // In the order of the GraphicKind values, for the same reason.
    const char* graphics[] = {"Chart", "Diagram", "Ink"};
    std::vector<std::pair<doc::Pos, doc::para::InlineObject>> objects;
    for (std::size_t k = 0; k < std::size(shapes); ++k) {
        obj::Shape shape;
        shape.kind = static_cast<doc::para::ShapeKind>(k);
        // The offsets go up in threes because an object's mark, U+FFFC, takes three bytes in
        // UTF-8.
        objects.emplace_back(body_at(0, 3 * k), shape);
    }
    for (std::size_t k = 0; k < std::size(graphics); ++k) {
        obj::Graphic g;
        doc::graphic::Graphic content;
        content.kind = static_cast<doc::graphic::GraphicKind>(k);
        g.graphic = base::Shared<doc::graphic::Graphic>(content);
        objects.emplace_back(body_at(1, 3 * k), g);
    }
    const json list = objects::detail::pane_entries(std::move(objects));
    ASSERT_EQ(list.size(), std::size(shapes) + std::size(graphics));
    for (std::size_t k = 0; k < std::size(shapes); ++k)
        EXPECT_EQ(list[k]["name"], std::string(shapes[k]) + " " + std::to_string(k + 1));
    // The 15 shapes come first, so the first graphic is "Chart 16".
    for (std::size_t k = 0; k < std::size(graphics); ++k)
        EXPECT_EQ(list[std::size(shapes) + k]["name"],
                  std::string(graphics[k]) + " " + std::to_string(std::size(shapes) + k + 1))
            << "the number counts every object of the list";
}

// The result has as many levels as went in. The array can change levels but neither add nor remove
// them.
TEST(ListTransforms, ListLevelsTakeOnlyTheObjectsOfTheArray) {
    std::vector<doc::numbering::Level> base;
    for (std::uint8_t i = 0; i < 9; ++i) base.push_back(lists::default_level(i));
    // Builds an array with n nulls followed by the value, which puts the value at index n.
    auto at = [](std::size_t n, const json& value) {
        json a = json::array();
        for (std::size_t i = 0; i < n; ++i) a.push_back(nullptr);
        a.push_back(value);
        return a;
    };

    json given = json::array({nullptr, 5, {{"text", "(%3)"}, {"format", "upperRoman"}}});
    auto levels = lists::detail::overlay(base, given);
    ASSERT_EQ(levels.size(), 9u);
    EXPECT_EQ(levels[0], base[0]) << "null leaves the level";
    EXPECT_EQ(levels[1], base[1]) << "a number leaves the level";
    // An element is read by the same level_from as a single level, with its place in the array as
    // the level index.
    EXPECT_EQ(levels[2], lists::level_from(base[2], 2, given[2]));
    EXPECT_EQ(levels[2].text, "(%3)");
    for (std::size_t i = 3; i < 9; ++i) EXPECT_EQ(levels[i], base[i]) << "levels past the array stay: " << i;

    EXPECT_EQ(lists::detail::overlay(base, at(11, {{"text", "x"}})), base)
        << "elements past the last level are ignored";
    // Index 8 is the last of the nine levels and still counts; index 11 above lies past them.
    EXPECT_EQ(lists::detail::overlay(base, at(8, {{"text", "last"}}))[8].text, "last");
    EXPECT_EQ(lists::detail::overlay(base, json::array()), base);
    EXPECT_EQ(lists::detail::overlay(base, json::object({{"0", {{"text", "x"}}}})), base) << "not an array";
    // The three given elements find no level to change, and none is made for them.
    EXPECT_TRUE(lists::detail::overlay({}, given).empty());
}

TEST(ListTransforms, ATableTouchesOnlyItsOwnParagraphs) {
    // A paragraph in a cell has its table's path followed by three more indexes, and a nested
    // table adds three again: {1, 0, 1, 1} is a table in a cell of table {1}, and {1, 0, 1, 1, 0,
    // 0, 0} a paragraph in it. {10, 0, 0, 0} is there because its first index merely begins with
    // the digit 1.
    const std::vector<doc::Path> paths = {
        {0}, {1}, {1, 0, 0, 0}, {1, 0, 1, 0}, {1, 0, 1, 1, 0, 0, 0}, {1, 2, 0, 0}, {2}, {10, 0, 0, 0},
    };
    struct Case {
        doc::Path table;
        std::vector<doc::Path> kept;
    } cases[] = {
        {{1}, {{1, 0, 0, 0}, {1, 0, 1, 0}, {1, 0, 1, 1, 0, 0, 0}, {1, 2, 0, 0}}},
        {{1, 0, 1, 1}, {{1, 0, 1, 1, 0, 0, 0}}},  // a nested table
        {{0}, {}},                                // a paragraph's path is no table's
        {{3}, {}},
    };
    // The table's path has to be a true beginning of the paragraph's path. For table {1}, the path
    // {1} itself is left out, while paragraphs of nested tables are kept.
    for (const Case& c : cases) EXPECT_EQ(table_resize::paragraphs_inside(paths, c.table), c.kept) << c.table.text();
    EXPECT_TRUE(table_resize::paragraphs_inside({}, {1}).empty());
}

TEST(ListTransforms, NumberingGoesOnFromTheCaretParagraph) {
    // The paths are in document order. With the caret in {2, 0, 1, 0}, the earlier cell {2, 0, 0,
    // 0} of the same table is left out, and the later cells and the paragraph after the table
    // stay.
    const std::vector<doc::Path> paths = {{0}, {1}, {2, 0, 0, 0}, {2, 0, 1, 0}, {2, 1, 0, 0}, {3}};
    struct Case {
        doc::Path caret;
        std::vector<doc::Path> kept;
    } cases[] = {
        {{1}, {{1}, {2, 0, 0, 0}, {2, 0, 1, 0}, {2, 1, 0, 0}, {3}}},
        {{2, 0, 1, 0}, {{2, 0, 1, 0}, {2, 1, 0, 0}, {3}}},
        {{0}, paths},
        {{3}, {{3}}},
        {{9}, {}},
    };
    // A caret beyond the last path, such as {9}, leaves nothing; the numbering doesn't start over
    // from the first paragraph.
    for (const Case& c : cases) EXPECT_EQ(para::detail::from_caret(paths, c.caret), c.kept) << c.caret.text();
    EXPECT_TRUE(para::detail::from_caret({}, {0}).empty());
}

TEST(ListTransforms, InkIsMirroredThenTurnedAboutTheBoxCentre) {
    // A 100 × 50 box at (100, 100), centre (150, 125); the point (10, 5) of the drawing's own box
    // of the same size lies at (110, 105) on the page.
    doc::freeform::Freeform drawing;
    drawing.w = 100, drawing.h = 50;
    // Two paths of different length show that the grouping of the points is kept. (50, 25) is the
    // middle of the drawing and has to land on the centre of the box.
    drawing.paths = {{{{10, 5}, {50, 25}}, true}, {{{90, 45}}, false}};
    // From the centre, (10, 5) lies at (-40, -20). With y pointing down, a turn by 90 degrees
    // takes (x, y) to (-y, x), so it moves to (20, -40), which is (170, 85) on the page. With
    // flip_h the offset is (40, -20) first and (20, 40) after the turn, giving (170, 165); turning
    // first would give (130, 85). An angle that is not finite counts as no turn.
    struct Case {
        float deg;
        bool flip_h, flip_v;
        float x, y;  // where (10, 5) lands
    } cases[] = {
        {0, false, false, 110, 105},
        {720, false, false, 110, 105},
        {-360, false, false, 110, 105},
        {std::numeric_limits<float>::quiet_NaN(), false, false, 110, 105},
        {std::numeric_limits<float>::infinity(), false, false, 110, 105},
        {90, false, false, 170, 85},
        {-90, false, false, 130, 165},
        {270, false, false, 130, 165},
        {180, false, false, 190, 145},
        {0, true, false, 190, 105},
        {0, false, true, 110, 145},
        {90, true, false, 170, 165},  // the flip first, then the turn
        {360, true, true, 190, 145},
    };
    for (const Case& c : cases) {
        draw::PlacedInk ink;
        ink.x = 100, ink.y = 100, ink.w = 100, ink.h = 50;
        ink.spin.deg = c.deg;  // as given, not reduced
        ink.spin.flip_h = c.flip_h, ink.spin.flip_v = c.flip_v;
        ink.drawing = base::Shared<doc::freeform::Freeform>(drawing);
        const auto paths = ink.paths();
        ASSERT_EQ(paths.size(), 2u) << c.deg;
        ASSERT_EQ(paths[0].size(), 2u);
        ASSERT_EQ(paths[1].size(), 1u);
        // The turn goes through floating-point arithmetic, so the points are compared with a
        // tolerance.
        EXPECT_NEAR(paths[0][0].x, c.x, 1e-3) << c.deg << " " << c.flip_h << c.flip_v;
        EXPECT_NEAR(paths[0][0].y, c.y, 1e-3) << c.deg << " " << c.flip_h << c.flip_v;
        EXPECT_NEAR(paths[0][1].x, 150, 1e-3) << "the centre stays: " << c.deg;
        EXPECT_NEAR(paths[0][1].y, 125, 1e-3) << "the centre stays: " << c.deg;
    }
    // A drawing without paths gives an empty list, even when the box was never given a size.
    draw::PlacedInk empty;
    empty.drawing = base::Shared<doc::freeform::Freeform>(doc::freeform::Freeform{});
    EXPECT_TRUE(empty.paths().empty());
}

TEST(ListTransforms, ShapeEffectsAndUngroupingKeepTheirPositions) {
    obj::Shape shape;
    std::vector<std::pair<doc::Pos, doc::para::InlineObject>> objects = {
        {body_at(0, 0), obj::Image{}}, {body_at(0, 3), shape},          {body_at(1, 0), obj::Group{}},
        {body_at(2, 6), shape},        {body_at(3, 0), obj::NoteRef{}},
    };
    // Keeps the positions of the shapes in list order. Images, groups and note references are
    // passed over, although they are inline objects too.
    EXPECT_EQ(objects::shape_positions(objects), (std::vector<doc::Pos>{body_at(0, 3), body_at(2, 6)}));
    EXPECT_TRUE(objects::shape_positions({{body_at(0, 0), obj::Image{}}}).empty());
    EXPECT_TRUE(objects::shape_positions({}).empty());

    // Drops the first position and keeps the rest in order. A list of one or none gives an empty
    // result.
    EXPECT_EQ(objects::after_first({body_at(0, 0), body_at(0, 3), body_at(1, 0)}),
              (std::vector<doc::Pos>{body_at(0, 3), body_at(1, 0)}));
    EXPECT_TRUE(objects::after_first({body_at(0, 0)}).empty());
    EXPECT_TRUE(objects::after_first({}).empty());
}

TEST(ListTransforms, CommentNavigationGoesToAnchoredCommentsOnly) {
    using Listed = std::vector<std::pair<std::uint32_t, std::optional<doc::Pos>>>;
    // Comments 4 and 0 have a position and 1 and 7 have none. The result holds positions without
    // ids, so its order is all that says which comment comes next.
    EXPECT_EQ(
        review::detail::anchored(Listed{{4, body_at(2, 1)}, {1, std::nullopt}, {0, body_at(0, 0)}, {7, std::nullopt}}),
        (std::vector<doc::Pos>{body_at(2, 1), body_at(0, 0)}))
        << "list order, not id order";
    EXPECT_TRUE(review::detail::anchored(Listed{{1, std::nullopt}, {2, std::nullopt}}).empty());
    EXPECT_TRUE(review::detail::anchored({}).empty());
}

TEST(ListTransforms, DeletionBalloonsKeepEveryBalloon) {
    const review::DeletionBalloon a{body_at(0, 2), "Ann", "old "}, b{body_at(3, 0), "", "gone"};
    // The second entry has an end position far from its start and a count of 0. Neither plays a
    // part in whether its balloon is kept.
    EXPECT_EQ(review::detail::deletion_balloons({{a, body_at(0, 2), 4}, {b, body_at(9, 9), 0}}),
              (std::vector<review::DeletionBalloon>{a, b}));
    EXPECT_TRUE(review::detail::deletion_balloons(std::vector<review::DeletionEntry>{}).empty());
}

TEST(ListTransforms, PushingDeletionsJoinsNeighboursOfOneAuthorAndCapsTheText) {
    std::vector<review::DeletionEntry> entries;
    // A deletion joins the last entry when it has the same author and starts exactly where that
    // entry ends. "old" ends at (0, 3), the paragraph mark runs from there to (1, 0) and the next
    // text starts at (1, 0), so one balloon spans two paragraphs.
    review::push_deletion(entries, body_at(0, 0), body_at(0, 3), "Ann", "old");
    review::push_deletion(entries, body_at(0, 3), body_at(1, 0), "Ann", "\u00B6");
    // The tab becomes a space, while the control character and the object mark are dropped, which
    // leaves "a bc".
    review::push_deletion(entries, body_at(1, 0), body_at(1, 4), "Ann", "a\tb\x01\uFFFCc");
    review::push_deletion(entries, body_at(1, 4), body_at(1, 6), "Bob", "xy");
    // Bob's first deletion ends at offset 6 and this one starts at 7. That gap of one is enough
    // for a separate balloon.
    review::push_deletion(entries, body_at(1, 7), body_at(1, 9), "Bob", "zz");
    EXPECT_EQ(review::detail::deletion_balloons(entries),
              (std::vector<review::DeletionBalloon>{
                  {body_at(0, 0), "Ann", "old\u00B6a bc"}, {body_at(1, 4), "Bob", "xy"}, {body_at(1, 7), "Bob", "zz"}}))
        << "another author or a gap starts a new balloon; control characters and object marks go";
    // Joining moves the end of the entry forward to the end of the last piece. Without that, the
    // next neighbour would not be recognised.
    EXPECT_EQ(std::get<1>(entries[0]), body_at(1, 4));

    std::vector<review::DeletionEntry> long_one;
    std::string text;
    for (int i = 0; i < 300; ++i) text += "\u00E9";
    // 300 characters of two bytes each end at offset 600, so the "z" pushed next is a neighbour
    // and joins. The text is already cut by then and gains neither the "z" nor a second ellipsis.
    review::push_deletion(long_one, body_at(0, 0), body_at(0, 600), "", text);
    review::push_deletion(long_one, body_at(0, 600), body_at(0, 601), "", "z");
    std::string shown;
    for (int i = 0; i < 200; ++i) shown += "\u00E9";
    EXPECT_EQ(std::get<0>(long_one[0]).text, shown + "\u2026") << "200 characters, not bytes, then an ellipsis";

    std::vector<review::DeletionEntry> many;
    // Each deletion is in a paragraph of its own, so none of them join and the number of entries
    // grows until it reaches 500.
    for (std::uint32_t i = 0; i < 501; ++i) review::push_deletion(many, body_at(i, 0), body_at(i, 1), "", "x");
    EXPECT_EQ(many.size(), 500u) << "the 501st separate deletion gets no balloon";
    // The last entry kept is the one for paragraph 499, ending at offset 1. This deletion starts
    // right there, so it extends that entry and needs no new one.
    review::push_deletion(many, body_at(499, 1), body_at(499, 2), "", "y");
    EXPECT_EQ(std::get<0>(many.back()).text, "xy") << "joining still works at the limit";
}

TEST(ListTransforms, MarginBalloonsOfTheBody) {
    doc::Document d = doc::Document::from_text("keep gone\nmoved\nplain");
    // Character properties refer to these by index, 0 to 3. Revisions 1 and 2 share the id "m1",
    // which makes them the two ends of one move; 0 and 3 have no id and are a plain deletion and
    // insertion.
    d.revisions = {doc::Revision{doc::RevisionKind::delete_, "Ann", "", std::nullopt},
                   doc::Revision{doc::RevisionKind::delete_, "Bob", "", "m1"},
                   doc::Revision{doc::RevisionKind::insert, "Cy", "", "m1"},
                   doc::Revision{doc::RevisionKind::insert, "Di", "", std::nullopt}};
    // The revisions are in the list already, yet all three answers are false: what counts is
    // whether text refers to a revision.
    EXPECT_FALSE(review::has_deletions(d));
    EXPECT_FALSE(moves::has_moves(d));
    EXPECT_FALSE(review::has_format_changes(d));
    auto edit = [&](std::uint32_t block) { return *d.para_mut(doc::StoryRef::Body(), doc::Path::top(block)); };
    ASSERT_TRUE(edit(0)->format(5, 9, [](doc::props::CharProps& c) { c.del = 0; }));
    // Deletes the paragraph mark as well, which the balloon shows as a pilcrow after "gone".
    edit(0)->mark.mut().del = 0;
    // Moved away and moved in again: a move, and no deletion.
    ASSERT_TRUE(edit(1)->format(0, 5, [](doc::props::CharProps& c) {
        // The same text carries both halves of the move: deleted by revision 1 and inserted by
        // revision 2.
        c.del = 1;
        c.ins = 2;
    }));
    // Index 7 lies past the four revisions. The deletion still gets a balloon, but with an empty
    // author.
    ASSERT_TRUE(edit(2)->format(0, 2, [](doc::props::CharProps& c) { c.del = 7; }));
    EXPECT_TRUE(review::has_deletions(d));
    EXPECT_TRUE(moves::has_moves(d));
    EXPECT_EQ(review::deletion_balloons(d),
              (std::vector<review::DeletionBalloon>{{body_at(0, 5), "Ann", "gone\u00B6"}, {body_at(2, 0), "", "pl"}}))
        << "the mark's deletion joins the text before it; the move is no deletion; an unknown revision has no author";

    // An empty PropChange is enough here: a formatting change counts as soon as one is set,
    // whatever the earlier properties were.
    ASSERT_TRUE(edit(2)->format(
        2, 5, [](doc::props::CharProps& c) { c.fmt_change = doc::props::PropChange<doc::props::CharProps>{}; }));
    EXPECT_TRUE(review::has_format_changes(d));
}

// The number of an equation follows a "#" in its text. Cutting removes the mark and all that comes
// after it in the row, later nodes included.
TEST(ListTransforms, EquationNumbersAreCutAtTheirMark) {
    using doc::math::MNode;
    using doc::math::MRun;
    using doc::math::Row;
    // `lit` marks literal text and `nor` normal text. A "#" in either is an ordinary character and
    // doesn't start a number.
    auto run = [](std::string text, bool lit = false, bool nor = false) {
        MRun r(std::move(text));
        r.lit = lit;
        r.nor = nor;
        return MNode{r};
    };
    // The bold run checks that the cut shortens the text of the run in place; a run built anew
    // would lose its style.
    MRun bold("q#(3)");
    bold.sty = doc::math::MSty::bold;
    MRun bold_cut("q");
    bold_cut.sty = doc::math::MSty::bold;
    const MNode frac{doc::math::Frac{}};
    // In the second case the mark is the first character of its run, and the run goes altogether,
    // so no empty run is left behind. In the case with "k##" the cut is at the first mark, which
    // takes the second one with it.
    struct Case {
        const char* what;
        Row in, out;
    } cases[] = {
        {"text before the mark stays", {run("x=1#(1)")}, {run("x=1")}},
        {"a run that starts with the mark goes", {run("y"), run("#(2)"), run("z")}, {run("y")}},
        {"nodes after the mark go", {run("a"), frac, run("b#2"), run("c")}, {run("a"), frac, run("b")}},
        {"literal and normal text hold no mark",
         {run("#", true), run("#", false, true), run("y#")},
         {run("#", true), run("#", false, true), run("y")}},
        {"no mark: unchanged", {run("a"), frac, run("#", true)}, {run("a"), frac, run("#", true)}},
        {"the run keeps its properties", {MNode{bold}}, {MNode{bold_cut}}},
        {"the first mark of the run", {run("k##")}, {run("k")}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(equation::without_number(c.in), c.out) << c.what;

    const auto rows = equation::detail::without_numbers({{run("e=mc#(4)")}, {run("f")}, {}});
    // Rows are cut one by one and none is dropped, not even an empty one, so row indexes stay the
    // same.
    EXPECT_EQ(rows, (std::vector<Row>{{run("e=mc")}, {run("f")}, {}}));
    EXPECT_TRUE(equation::detail::without_numbers({}).empty());
}

TEST(ListTransforms, StructureActionsAsObjects) {
    // The fields of an action are its level, its id and its label, in that order; in JSON they
    // become named members. The actions keep the order they were given in.
    const json list = equation::detail::structure_action_list(
        {{1, "frac.skewed", "Change to Skewed Fraction"}, {0, "remove", "Remove Radical"}});
    EXPECT_EQ(list, json::parse(R"([{"action": "frac.skewed", "label": "Change to Skewed Fraction", "level": 1},
                                    {"action": "remove", "label": "Remove Radical", "level": 0}])"));
    EXPECT_EQ(equation::detail::structure_action_list({}), json::array());
}

TEST(ListTransforms, CitationRangesAndThePlacesPastThem) {
    const doc::StoryRef note = doc::StoryRef::Part(5);
    // The end gets another path than the start, so a mix-up of the two positions shows. The story
    // is a part and not the body, so the results have to carry the story along.
    auto range = [&](std::uint32_t block, std::uint64_t start, std::uint64_t end, std::string instr) {
        doc::fields::FieldRange f;
        f.start = doc::Pos{note, doc::Path{block}, start};
        f.end = doc::Pos{note, doc::Path{block, 0, 0, 1}, end};
        f.instr = std::move(instr);
        return f;
    };
    // Ranges 0, 2, 3 and 5 are to be found. Letter case and leading spaces don't matter, as "addin
    // en.cite" and " CITATION" show, and a bibliography counts like a citation. "ADDIN EN.CIT" is
    // one letter short and doesn't.
    const std::vector<doc::fields::FieldRange> fields = {
        range(0, 4, 120, " CITATION Smi21 \\l 1033 "),
        range(1, 0, 9, "PAGE"),
        range(2, 1, 30, "ADDIN ZOTERO_ITEM CSL_CITATION {}"),
        range(3, 0, 5, "addin en.cite"),
        range(4, 0, 5, "ADDIN EN.CIT"),
        range(5, 0, 5, "bibliography"),
        range(6, 0, 5, ""),
    };
    const auto skipped = engine::speech::detail::citation_ranges(fields);
    ASSERT_EQ(skipped.size(), 4u);
    EXPECT_EQ(skipped[0], std::pair(fields[0].start, fields[0].end));
    EXPECT_EQ(skipped[1].first, fields[2].start);
    EXPECT_EQ(skipped[2].first, fields[3].start);
    EXPECT_EQ(skipped[3].first, fields[5].start);

    // Pairs the start of a citation with the place just past it. The range ends at its end mark,
    // and U+FFFC takes three bytes, so 120 becomes 123 and, in the next one, 30 becomes 33.
    const auto past = engine::speech::past_citations(fields, note);
    ASSERT_EQ(past.size(), 4u);
    EXPECT_EQ(past[0].first, fields[0].start);
    EXPECT_EQ(past[0].second, (doc::Pos{note, doc::Path{0, 0, 0, 1}, 123})) << "past the end mark's U+FFFC";
    EXPECT_EQ(past[1].second.off, 33u);
    EXPECT_TRUE(engine::speech::detail::citation_ranges({}).empty());
    EXPECT_TRUE(engine::speech::past_citations({}, note).empty());
    // A page field and a field with an empty instruction are no citations, so there is nothing to
    // step over.
    EXPECT_TRUE(engine::speech::past_citations({fields[1], fields[6]}, note).empty());
}

TEST(ListTransforms, HeadingsBecomeLinkTargets) {
    // An entry holds the path, the text, the offset and the level counted from 0.
    const std::vector<references::TocEntry> entries = {
        {{4}, "Introduction", 0, 0}, {{2, 0, 1, 3}, "In a cell", 0, 8}, {{}, "No path", 0, 1}, {{7}, "Marked", 12, 255},
        {{9}, "Deep", 0, 254},
    };
    const auto targets = references::headings(entries);
    // The block is the last index of the path, so {2, 0, 1, 3} gives 3, and an empty path gives 0.
    // Levels are counted from 1 here: 0 becomes 1 and 254 becomes 255, but 255 stays 255, because
    // adding one in eight bits would wrap round to 0.
    EXPECT_EQ(targets, (std::vector<references::LinkTarget>{{4, 1, "Introduction", 0},
                                                            {3, 9, "In a cell", 0},
                                                            {0, 2, "No path", 0},
                                                            {7, 255, "Marked", 12},
                                                            {9, 255, "Deep", 0}}));
    EXPECT_EQ(insert::headings_json(targets)[3], json::parse(R"({"block": 7, "level": 255, "text": "Marked"})"))
        << "the offset is not written";
    EXPECT_EQ(insert::headings_json(targets).size(), entries.size());
    EXPECT_TRUE(references::headings({}).empty());
    EXPECT_EQ(insert::headings_json({}), json::array());
}

TEST(ListTransforms, CitedSourcesBecomeNumberedLines) {
    // Replaces the position of each source with the number 0 and keeps the order of the list;
    // nothing is sorted by tag.
    const auto numbered = citations::unnumbered({{"Smi21", body_at(3, 4)}, {"Doe19", body_at(0, 0)}});
    EXPECT_EQ(numbered, (std::vector<std::pair<std::string, std::uint32_t>>{{"Smi21", 0}, {"Doe19", 0}}));
    // A line is the tag, a tab and the number. 4294967295 is the largest 32-bit value and must be
    // printed unsigned; read as signed it would come out as -1.
    EXPECT_EQ(citations::detail::tag_lines({{"Smi21", 0}, {"Doe19", 4294967295u}}),
              (std::vector<citations::ListLine>{{"Smi21\t0", false}, {"Doe19\t4294967295", false}}));
    EXPECT_TRUE(citations::unnumbered({}).empty());
    EXPECT_TRUE(citations::detail::tag_lines({}).empty());
}

TEST(ListTransforms, ExpandingAllOpensTheSubtree) {
    //                                     0  1  2   3  4  5  6
    const std::vector<std::uint8_t> levels = {1, 2, 10, 2, 3, 1, 10};
    // Level 10 stands for body text. Opening a heading also opens what follows it, up to the next
    // paragraph of the same or a higher rank. Heading 3 has level 2, so it opens 3 and 4 and stops
    // at 5, which has level 1.
    struct Case {
        std::size_t heading;
        std::set<std::size_t> left;
    } cases[] = {
        {0, {5, 6}},                 // up to the next level-1 heading
        {3, {0, 1, 2, 5, 6}},        // its level-3 child opens with it
        {2, {0, 1, 3, 4, 5, 6}},     // body text: itself only
        {5, {0, 1, 2, 3, 4}},        // to the end
        {7, {0, 1, 2, 3, 4, 5, 6}},  // past the paragraphs
        {70, {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        // All seven start out collapsed, so the indexes missing from `left` are exactly those the
        // call opened.
        std::set<std::size_t> collapsed = {0, 1, 2, 3, 4, 5, 6};
        outline::expand_all(collapsed, levels, c.heading);
        EXPECT_EQ(collapsed, c.left) << c.heading;
    }
    std::set<std::size_t> none;
    // A heading that isn't collapsed can be expanded as well; the set simply stays empty.
    outline::expand_all(none, levels, 0);
    EXPECT_TRUE(none.empty());
}

}  // namespace list_transforms_test
}  // namespace quirewell::engine::cmd
