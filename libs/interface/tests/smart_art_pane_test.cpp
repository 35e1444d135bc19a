// The SmartArt text pane's decisions: the arguments its rows and buttons send, where Enter puts
// the new item, what Remove leaves selected, and when the pane has a diagram to show.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing/graphic.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/session.hpp"
#include "interface/panes/smart_art_pane.hpp"
#include "interface/panes/smart_art_pane_internal.hpp"

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::dialogs_smart_art::detail {
// Where the item that Enter adds after item `after` lands: after `after`'s deeper items.
std::size_t added_at(const Items& items, std::size_t after);
// The item selected once item `removed` is gone: the one before it, none for the first.
std::optional<std::size_t> selected_after_removal(std::size_t removed);
}  // namespace quirewell::interface::dialogs_smart_art::detail
namespace quirewell::interface::dialogs_smart_art {
using detail::added_at;
using detail::selected_after_removal;
}  // namespace quirewell::interface::dialogs_smart_art

namespace quirewell::interface {
namespace {

using nlohmann::json;
namespace sa = dialogs_smart_art;

const sa::Items kHierarchy =
    doc::smart_art::SmartArtSpec::sample(doc::smart_art::SmartArtLayout::hierarchy).items;  // levels 0 1 2 1 2 2

TEST(SmartArtPane, ItemArgumentsKeepLevelsAndReplaceOrDropOneItem) {
    const json with = sa::items_with(kHierarchy, 2, "Drafts");
    ASSERT_EQ(with["items"].size(), 6u);
    EXPECT_EQ(with["items"][2], json({{"text", "Drafts"}, {"level", 2}}));
    EXPECT_EQ(with["items"][3], json({{"text", "Build"}, {"level", 1}}));
    const json without = sa::items_without(kHierarchy, 0);
    ASSERT_EQ(without["items"].size(), 5u);
    EXPECT_EQ(without["items"][0], json({{"text", "Design"}, {"level", 0}})) << "the top item's sub-items move up";
    EXPECT_EQ(sa::items_without(kHierarchy, 9)["items"].size(), 6u);  // a stale index drops nothing
}

TEST(SmartArtPane, RemovingAnItemLiftsOnlyItsOwnSubItems) {
    auto items_of = [](std::vector<std::uint8_t> levels) {
        sa::Items items;
        for (std::size_t i = 0; i < levels.size(); ++i) items.push_back({std::string(1, char('a' + i)), levels[i]});
        return items;
    };
    auto levels = [](const json& args) {
        std::vector<int> out;
        for (const json& item : args["items"]) out.push_back(item["level"].get<int>());
        return out;
    };
    const sa::Items items = items_of({0, 1, 2, 2, 1, 0, 1});
    EXPECT_EQ(levels(sa::items_without(items, 1)), (std::vector<int>{0, 1, 1, 1, 0, 1}))
        << "the two level-2 items follow their removed parent up; the next level-1 item stays";
    EXPECT_EQ(levels(sa::items_without(items, 6)), (std::vector<int>{0, 1, 2, 2, 1, 0})) << "the last item";
    EXPECT_EQ(levels(sa::items_without(items, 4)), (std::vector<int>{0, 1, 2, 2, 0, 1})) << "no sub-items";
    EXPECT_EQ(sa::items_without(items, 1)["items"][0]["text"], "a");
}

TEST(SmartArtPane, EnterPutsTheNewItemAfterTheDeeperItems) {
    const struct {
        std::size_t after, at;
    } cases[] = {
        {0, 6},          // the top item owns everything
        {1, 3},          // after "Sketches"
        {2, 3}, {3, 6},  // after "Code" and "Tests"
        {5, 6},          // the last item
        {9, 6},          // stale: the end
    };
    for (const auto& c : cases) EXPECT_EQ(sa::added_at(kHierarchy, c.after), c.at) << c.after;
    EXPECT_EQ(sa::added_at({}, 0), 0u);
}

TEST(SmartArtPane, ButtonArgumentsAndRemovalSelection) {
    EXPECT_EQ(sa::target_args(std::nullopt, 6, "after"), json::object());
    EXPECT_EQ(sa::target_args(6, 6, "index"), json::object());  // stale
    EXPECT_EQ(sa::target_args(5, 6, "index"), json({{"index", 5}}));
    EXPECT_EQ(sa::target_args(0, 6, "after"), json({{"after", 0}}));
    EXPECT_EQ(sa::selected_after_removal(0), std::nullopt);
    EXPECT_EQ(sa::selected_after_removal(3), std::optional<std::size_t>(2));
}

TEST(SmartArtPane, ShownForExactlyOneSelectedDiagram) {
    engine::Session s{doc::Document::from_text("ab")};
    s.selection = engine::Selection::caret(doc::Pos::body(0, 1));
    ASSERT_TRUE(s.run("insert.smartArt", json::object()));
    EXPECT_TRUE(sa::has_one_diagram(s));
    const doc::Pos first = s.selection.ordered().first;
    ASSERT_TRUE(s.run("insert.smartArt", {{"layout", "cycle"}}));  // replaces the selection
    EXPECT_TRUE(sa::has_one_diagram(s));
    // A second diagram after the first, and both selected.
    const doc::Pos end = s.selection.ordered().second;
    s.selection = engine::Selection::caret(end);
    ASSERT_TRUE(s.run("insert.smartArt", json::object()));
    s.selection = engine::Selection{first, s.selection.ordered().second};
    EXPECT_FALSE(sa::has_one_diagram(s));
    s.selection = engine::Selection::caret(first);
    EXPECT_TRUE(sa::has_one_diagram(s)) << "a caret just before a diagram addresses it";
    s.selection = engine::Selection::caret(doc::Pos::body(0, 0));
    EXPECT_FALSE(sa::has_one_diagram(s)) << "a caret away from the diagrams";
    // Text without objects.
    s.selection = engine::Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 1)};
    EXPECT_FALSE(sa::has_one_diagram(s));
}

}  // namespace
}  // namespace quirewell::interface
