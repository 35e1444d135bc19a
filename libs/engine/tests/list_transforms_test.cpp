// Lists the command modules hand on: Selection Pane entries, the permission ranges a user may
// edit, and the formatting changes shown in margin balloons.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing/graphic.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/objects/selection_pane.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/protect/check.hpp"
#include "engine/cmd/review/change_list.hpp"

namespace quirewell::engine::cmd {
namespace {

using nlohmann::json;
namespace obj = doc::para::obj;

doc::Pos body_at(std::uint32_t block, std::uint64_t off) {
    return doc::Pos{doc::StoryRef::Body(), doc::Path{block}, off};
}

TEST(ListTransforms, SelectionPaneNamesEveryObjectByItsPlaceInTheList) {
    obj::Image unnamed;
    unnamed.w = 40, unnamed.h = 30;
    obj::Graphic chart;
    chart.w = 200, chart.h = 100;
    doc::graphic::Graphic content;
    content.kind = doc::graphic::GraphicKind::chart;
    chart.graphic = base::Shared<doc::graphic::Graphic>(content);
    obj::Group group;
    group.w = 50, group.h = 60;
    group.float_.hidden = true;
    obj::Shape shape;
    shape.kind = doc::para::ShapeKind::roundedRectangle;
    shape.w = 10, shape.h = 20;
    obj::Image named;
    named.alt = "Logo";

    const json list = objects::objects_list({{body_at(0, 0), unnamed},
                                             {body_at(0, 3), chart},
                                             {body_at(1, 0), group},
                                             {body_at(2, 6), shape},
                                             {body_at(3, 0), obj::NoteRef{}},
                                             {body_at(4, 0), named}});
    ASSERT_EQ(list.size(), 6u);
    const char* names[] = {"Picture 1", "Chart 2", "Group 3", "RoundedRectangle 4", "Object 5", "Logo"};
    const char* kinds[] = {"picture", "picture", "picture", "picture", "object", "picture"};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(list[i]["index"], i);
        EXPECT_EQ(list[i]["name"], names[i]);
        EXPECT_EQ(list[i]["kind"], kinds[i]);
    }
    EXPECT_EQ(list[1]["size"], json::array({200, 100}));
    EXPECT_EQ(list[4]["size"], json::array({0, 0})) << "another object has no size";
    EXPECT_EQ(list[2]["hidden"], true);
    EXPECT_EQ(list[4]["hidden"], false);
    EXPECT_EQ(list[3]["pos"], pos_json(body_at(2, 6)));
    EXPECT_EQ(objects::objects_list({}), json::array());
}

TEST(ListTransforms, ARangeIsTheUsersWhenItsGroupIsEveryoneOrItsEditorIsTheUser) {
    auto range = [](std::uint32_t id, std::string group, std::string editor) {
        doc::PermRange r;
        r.id = id;
        r.group = std::move(group);
        r.editor = std::move(editor);
        return r;
    };
    const std::vector<doc::PermRange> ranges = {
        range(1, "Everyone", ""), range(2, "", ""),         range(3, "", "ann lee"),
        range(4, "", " Ann Lee"), range(5, "", "Ann Lees"), range(6, "editors", "ANN LEE"),
    };
    std::vector<std::uint32_t> kept;
    for (const auto& r : protect::user_ranges(ranges, "  Ann Lee\t")) kept.push_back(r.id);
    EXPECT_EQ(kept, (std::vector<std::uint32_t>{1, 3, 6}))
        << "only the user name is trimmed; an empty editor counts only for everyone";
    EXPECT_TRUE(protect::user_ranges({}, "Ann Lee").empty());
    EXPECT_EQ(protect::user_ranges(ranges, "").size(), 1u) << "no user name: only the everyone range";
}

TEST(ListTransforms, FormattingBalloonsKeepOnlyFormattingChanges) {
    doc::Document d;
    d.revisions.push_back(doc::Revision{doc::RevisionKind::format, "Ann", "2024-01-01T00:00:00Z", std::nullopt});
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
    EXPECT_EQ(balloons[2].author, "");
    EXPECT_TRUE(review::format_changes(d, {}).empty());
}

}  // namespace
}  // namespace quirewell::engine::cmd
