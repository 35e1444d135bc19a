// SmartArt diagrams: inserting one, the objects inside the selection, editing the outline,
// layout and colours of the selected diagram, undo, and the text pane switch.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/model/inline_object.hpp"
#include "engine/cmd/objects/selected.hpp"
#include "engine/cmd/smart_art/smart_art.hpp"
#include "engine/session/view_state.hpp"

namespace quirewell::engine {
namespace smart_art_edit_tests {

using nlohmann::json;
namespace sa = doc::smart_art;
using Outline = std::vector<std::pair<std::string, int>>;

// Fixture for diagrams that sit in a paragraph of the session's document. The tests select a
// diagram, run smartArt commands on it and compare its outline, a list of texts with their levels,
// with the expected one. A diagram has two layers: the outer object has a place and size in the
// text, and the graphic inside it holds the drawn items together with the description they are
// drawn from.
class SmartArtEdit : public testing::CommandTest {
protected:
    // A paragraph "x" then a diagram of the given outline (not sanitised); the diagram selected.
    void diagram(sa::SmartArtSpec art) {
        load("x");
        doc::para::obj::Graphic g;
        g.w = 300;
        g.h = 200;
        doc::graphic::Graphic drawn;
        drawn.kind = doc::graphic::GraphicKind::diagram;
        // The description is stored as given and nothing is drawn, so the graphic's items stay
        // empty until a command draws them.
        drawn.smartArt = base::Shared<sa::SmartArtSpec>(std::move(art));
        g.graphic = base::Shared<doc::graphic::Graphic>(std::move(drawn));
        ASSERT_TRUE(edit_para(0).insert_object(1, g, {}));
        // "x" is at offset 0 and the diagram takes three offsets, so 1 to 4 selects it alone.
        select(0, 1, 0, 4);
    }
    // Reads through the selection, not a fixed offset, so a diagram with a description has to be
    // selected when this is called. The lookup's result is dereferenced without a check.
    Outline outline() const {
        Outline out;
        for (const auto& i : (*cmd::smart_art::selected_smart_art(s))->items) out.emplace_back(i.text, i.level);
        return out;
    }
    // The offset is the one where the diagram starts. This returns the inner graphic; the outer
    // object's size has to be read from the object itself.
    const doc::graphic::Graphic& graphic_at(uint64_t off) const {
        return *para(0).object_at(off)->as<doc::para::obj::Graphic>()->graphic;
    }
};

// The same outline as the hierarchy sample, with indexes 0 to 5. It is compared after commands
// that must leave the items alone.
const Outline kHierarchy{{"Lead", 0}, {"Design", 1}, {"Sketches", 2}, {"Build", 1}, {"Code", 2}, {"Tests", 2}};

TEST_F(SmartArtEdit, InsertDrawsTheSampleAndSelectsIt) {
    load("ab");
    // The caret stands between "a" and "b", so the diagram lands at offset 1 and is selected as 1
    // to 4 afterwards.
    caret(0, 1);
    const json r = run("insert.smartArt");
    EXPECT_EQ(r["width"], 432.0);
    EXPECT_EQ(r["height"], 252.0);
    EXPECT_EQ(r["smartArt"]["layout"], "basicList");
    EXPECT_EQ(r["smartArt"]["colors"], "accent1");
    EXPECT_EQ(outline(), (Outline{{"Ideas", 0}, {"Notes", 0}, {"Drafts", 0}, {"Edits", 0}, {"Final", 0}}));
    EXPECT_EQ(s.selection.anchor.off, 1u);
    EXPECT_EQ(s.selection.focus.off, 4u);
    EXPECT_FALSE(graphic_at(1).items.empty());
    EXPECT_EQ(graphic_at(1).kind, doc::graphic::GraphicKind::diagram);

    // Named layouts, tab levels (sanitised one level at a time), sizes clamped to the text width.
    run("insert.smartArt", {{"layout", "  LIST "},
                            {"items", {"One", "\tTwo", "\t\t\tThree"}},
                            {"colors", "colorful"},
                            {"width", 5000},
                            {"height", 10}});
    // Three tabs ask for level 3, but an item may be only one level deeper than the one before it,
    // so "Three" ends at 2 below "Two" at 1.
    EXPECT_EQ(outline(), (Outline{{"One", 0}, {"Two", 1}, {"Three", 2}}));
    // The offset is taken from the selection because insert leaves the new diagram selected. The
    // height of 10 was raised to 36.
    const auto* g = para(0).object_at(s.selection.ordered().first.off)->as<doc::para::obj::Graphic>();
    EXPECT_EQ(g->h, 36);
    EXPECT_LT(g->w, 2000);  // the first section's text width
    EXPECT_EQ((*g->graphic->smartArt)->colors, sa::SmartArtColors::colorful);

    struct Case {
        json args;
        const char* error;
    };
    // Names that can't be matched are errors here, not replaced by a default. The control
    // character in "tree\x01" doesn't reach the message.
    const Case cases[] = {
        {{{"layout", 3}}, "bad parameters: `layout`: basicList|process|cycle|hierarchy|pyramid|radial|matrix|venn"},
        {{{"layout", "tree\x01"}},
         "bad parameters: unknown layout `tree`: basicList|process|cycle|hierarchy|pyramid|radial|matrix|venn"},
        {{{"colors", "blue"}},
         "bad parameters: unknown colours `blue`: accent1|accent2|accent3|accent4|accent5|accent6|colorful"},
        {{{"items", json::array()}}, "bad parameters: `items` needs at least one item"},
    };
    for (const Case& c : cases) EXPECT_EQ(fails("insert.smartArt", c.args), c.error) << c.args.dump();
}

TEST_F(SmartArtEdit, SelectedObjectsAndEnabledTest) {
    load("plain");
    EXPECT_FALSE(cmd::smart_art::selected_smart_art(s));
    EXPECT_EQ(fails("smartArt.addShape"), "not available: smartArt.addShape: select a SmartArt graphic first");
    diagram(sa::SmartArtSpec::sample(sa::SmartArtLayout::hierarchy));
    ASSERT_TRUE(cmd::smart_art::selected_smart_art(s));
    // The range ends where the diagram starts, so it doesn't contain it, while a caret at that
    // same offset does address it.
    select(0, 0, 0, 1);  // only the text before it
    EXPECT_FALSE(cmd::smart_art::selected_smart_art(s));
    EXPECT_TRUE(cmd::objects::selected_all(s).empty());
    caret(0, 1);  // a caret just before the diagram addresses it
    ASSERT_EQ(cmd::objects::selected_all(s).size(), 1u);
    EXPECT_EQ(cmd::objects::selected_all(s)[0].first.off, 1u);
    // The anchor lies behind the focus here. The object is still found, and its range is given in
    // document order from 1.
    select(0, 4, 0, 0);  // backwards over the whole paragraph
    ASSERT_EQ(cmd::objects::selected_all(s).size(), 1u);
    EXPECT_EQ(cmd::objects::selected_all(s)[0].first.off, 1u);

    // A diagram read from another program's file has no description.
    {
        // Swaps in a graphic that is a diagram by kind but has no description. The selection still
        // covers it, so the error has to differ from the one for no diagram at all.
        auto& g = *edit_para(0).object_at_mut(1)->as<doc::para::obj::Graphic>();
        doc::graphic::Graphic drawn;
        drawn.kind = doc::graphic::GraphicKind::diagram;
        g.graphic = base::Shared<doc::graphic::Graphic>(std::move(drawn));
    }
    EXPECT_EQ(fails("smartArt.promote"),
              "not available: smartArt.promote: this SmartArt was made in another program: Velmarrow Dore shows "
              "it but can't edit it");
}

TEST_F(SmartArtEdit, ItemsReplaceTheOutlineKeepTheSizeAndUndoAsOneStep) {
    diagram(sa::SmartArtSpec::sample(sa::SmartArtLayout::basicList));
    const json r = run("smartArt.items", {{"items",
                                           {"One",
                                            "\tTwo",
                                            "\t\t\tThree",
                                            {{"text", "Four"}, {"level", 2.9}},
                                            {{"text", "Five"}, {"level", -1}},
                                            {{"text", 7}}}}});
    // Each form an item may take is here. Leading tabs give a string's level, 2.9 is cut to 2, -1
    // is raised to 0, and a missing level is 0. A number as the text is turned into "7", although
    // a bare number in place of an item is refused below.
    EXPECT_EQ(outline(), (Outline{{"One", 0}, {"Two", 1}, {"Three", 2}, {"Four", 2}, {"Five", 0}, {"7", 0}}));
    EXPECT_EQ(r["smartArt"]["items"].size(), 6u);
    EXPECT_FALSE(graphic_at(1).items.empty());  // drawn again
    // diagram() sets a size on the outer object only, so the 300 here was taken over from it when
    // the graphic was drawn.
    EXPECT_EQ(graphic_at(1).w, 300);
    EXPECT_EQ(para(0).object_at(1)->as<doc::para::obj::Graphic>()->w, 300);

    // Two edits, the second merged into the first, undo as one step.
    run("smartArt.items", {{"items", {"a"}}});
    // Set before the command it applies to, so that the edit to "ab" joins the undo step of the
    // edit to "a".
    s.join_previous = true;
    run("smartArt.items", {{"items", {"ab"}}});
    EXPECT_EQ(outline(), (Outline{{"ab", 0}}));
    run("edit.undo");
    // Six items means that one undo took back both edits; undoing only the second would leave the
    // single item "a".
    EXPECT_EQ(outline().size(), 6u);

    struct Case {
        json args;
        const char* error;
    };
    // A missing list, a value of the wrong type and an empty list have separate messages. One bad
    // entry, the 5 after "a", refuses the whole list.
    const Case cases[] = {
        {json::object(),
         "bad parameters: `items` is required: [string | {\"text\": string, \"level\"?: 0-7}] (a string's leading "
         "tabs are its level)"},
        {{{"items", nullptr}},
         "bad parameters: `items`: [string | {\"text\": string, \"level\"?: 0-7}] (a string's leading tabs are its "
         "level)"},
        {{{"items", json::array()}}, "bad parameters: `items` needs at least one item"},
        {{{"items", {"a", 5}}},
         "bad parameters: `items`: [string | {\"text\": string, \"level\"?: 0-7}] (a string's leading tabs are its "
         "level)"},
    };
    for (const Case& c : cases) EXPECT_EQ(fails("smartArt.items", c.args), c.error) << c.args.dump();
}

TEST_F(SmartArtEdit, AddPromoteDemoteOnTheHierarchySample) {
    struct Case {
        const char* id;
        json args;
        Outline expected;
    };
    // A new item goes behind the whole branch of the item named by after and takes its level.
    // After 1 it passes "Sketches" and lands at index 3 on level 1, and after 0 it comes last on
    // level 0. With below it becomes the first child instead, so "New" is at index 2 on level 2,
    // its blank and control character gone. An index past the end, 99 or 1e30, means the last
    // item, "Tests".
    const Case cases[] = {
        {"smartArt.addShape",
         {{"after", 1}},
         {{"Lead", 0}, {"Design", 1}, {"Sketches", 2}, {"", 1}, {"Build", 1}, {"Code", 2}, {"Tests", 2}}},
        {"smartArt.addShape",
         {{"after", 1}, {"below", true}, {"text", " New\x02"}},
         {{"Lead", 0}, {"Design", 1}, {"New", 2}, {"Sketches", 2}, {"Build", 1}, {"Code", 2}, {"Tests", 2}}},
        {"smartArt.addShape",
         {{"after", 99}},
         {{"Lead", 0}, {"Design", 1}, {"Sketches", 2}, {"Build", 1}, {"Code", 2}, {"Tests", 2}, {"", 2}}},
        {"smartArt.addShape",
         {{"after", 1e30}},
         {{"Lead", 0}, {"Design", 1}, {"Sketches", 2}, {"Build", 1}, {"Code", 2}, {"Tests", 2}, {"", 2}}},
        {"smartArt.addShape",
         {{"after", 0}},
         {{"Lead", 0}, {"Design", 1}, {"Sketches", 2}, {"Build", 1}, {"Code", 2}, {"Tests", 2}, {"", 0}}},
        {"smartArt.promote",
         json::object(),
         {{"Lead", 0}, {"Design", 1}, {"Sketches", 2}, {"Build", 1}, {"Code", 2}, {"Tests", 1}}},
        {"smartArt.promote",
         {{"index", nullptr}},
         {{"Lead", 0}, {"Design", 1}, {"Sketches", 2}, {"Build", 1}, {"Code", 2}, {"Tests", 1}}},
        {"smartArt.promote",
         {{"index", 1}},
         {{"Lead", 0}, {"Design", 0}, {"Sketches", 1}, {"Build", 1}, {"Code", 2}, {"Tests", 2}}},
        {"smartArt.demote",
         {{"index", 3}},
         {{"Lead", 0}, {"Design", 1}, {"Sketches", 2}, {"Build", 2}, {"Code", 3}, {"Tests", 3}}},
        {"smartArt.demote",
         {{"index", 5.7}},
         {{"Lead", 0}, {"Design", 1}, {"Sketches", 2}, {"Build", 1}, {"Code", 2}, {"Tests", 3}}},
    };
    // Promote and demote take an item's children along: demoting "Build" at 3 from level 1 to 2
    // moves "Code" and "Tests" from 2 to 3. Without an index, or with null, the last item is
    // meant. A fraction is cut, so 5.7 addresses item 5. The diagram is rebuilt for each case, as
    // these commands change it.
    for (const Case& c : cases) {
        diagram(sa::SmartArtSpec::sample(sa::SmartArtLayout::hierarchy));
        run(c.id, c.args);
        EXPECT_EQ(outline(), c.expected) << c.id << " " << c.args.dump();
    }

    diagram(sa::SmartArtSpec::sample(sa::SmartArtLayout::hierarchy));
    // An index past the end is an error for promote, unlike after in addShape. "Lead" can't go
    // down because nothing precedes it, nor can "Design", because the item before it is on level 0
    // and not on its own level 1.
    const struct {
        const char* id;
        json args;
        const char* error;
    } failures[] = {
        {"smartArt.promote", {{"index", 0}}, "this item is already at the top level"},
        {"smartArt.promote", {{"index", 6}}, "bad parameters: no item 6: the graphic has 6 items"},
        {"smartArt.demote",
         {{"index", 0}},
         "this item can't go down a level (it needs an item before it at its level)"},
        {"smartArt.demote",
         {{"index", 1}},
         "this item can't go down a level (it needs an item before it at its level)"},
        {"smartArt.demote", {{"index", "2"}}, "bad parameters: `index`: an item index (0 is the first)"},
        {"smartArt.promote", {{"index", -1}}, "bad parameters: `index`: an item index (0 is the first)"},
        {"smartArt.addShape", {{"after", true}}, "bad parameters: `after`: an item index (0 is the first)"},
    };
    // The failures share one diagram, so the comparison after the loop covers them all.
    for (const auto& f : failures) EXPECT_EQ(fails(f.id, f.args), f.error) << f.id << " " << f.args.dump();
    EXPECT_EQ(outline(), kHierarchy);  // nothing changed

    // The enabled test speaks before the arguments are read.
    select(0, 0, 0, 1);
    // The index "x" is wrong too, yet the message is about the selection.
    EXPECT_EQ(fails("smartArt.promote", {{"index", "x"}}),
              "not available: smartArt.promote: select a SmartArt graphic first");

    sa::SmartArtSpec deep;
    // Levels 0 to 6 go to the items 0 to 6. The cast is needed because braces don't allow an int
    // variable to be narrowed.
    for (int i = 0; i < 7; ++i) deep.items.push_back({"d", static_cast<std::uint8_t>(i)});
    deep.items.push_back({"e", 6});  // a sibling of the item before it, with a child at the deepest level
    deep.items.push_back({"f", 7});
    diagram(deep);
    // Item 7, "e", has a sibling before it and could itself go from 6 to 7, but its child "f"
    // would then go from 7 to 8, past the deepest level.
    EXPECT_EQ(fails("smartArt.demote", {{"index", 7}}),
              "this item can't go down a level (it needs an item before it at its level)");

    sa::SmartArtSpec full;
    for (int i = 0; i < 100; ++i) full.items.push_back({"i", 0});
    // The diagram holds exactly the limit of 100, so a single further item is refused.
    diagram(full);
    EXPECT_EQ(fails("smartArt.addShape"), "a SmartArt graphic holds at most 100 items");
}

TEST_F(SmartArtEdit, LayoutColoursAndReset) {
    diagram(sa::SmartArtSpec::sample(sa::SmartArtLayout::hierarchy));
    // Layout names are matched without regard to case, and the reply gives the name in its own
    // spelling.
    EXPECT_EQ(run("smartArt.layout", {{"layout", "Cycle"}})["smartArt"]["layout"], "cycle");
    EXPECT_EQ(run("smartArt.colors", {{"colors", "accent3"}})["smartArt"]["colors"], "accent3");
    // When both keys are present, variant wins over colors.
    EXPECT_EQ(run("smartArt.colors", {{"variant", "colorful"}, {"colors", "accent2"}})["smartArt"]["colors"],
              "colorful");
    EXPECT_EQ(outline(), kHierarchy);
    // A variant that is present but null counts as missing and doesn't fall back to colors.
    // Messages name variant even when the bad value came in as colors.
    EXPECT_EQ(fails("smartArt.colors", {{"variant", nullptr}, {"colors", "accent2"}}),
              "bad parameters: `variant` is required: accent1|accent2|accent3|accent4|accent5|accent6|colorful");
    EXPECT_EQ(fails("smartArt.colors", {{"colors", 2}}),
              "bad parameters: `variant`: accent1|accent2|accent3|accent4|accent5|accent6|colorful");
    EXPECT_EQ(fails("smartArt.layout"),
              "bad parameters: `layout` is required: basicList|process|cycle|hierarchy|pyramid|radial|matrix|venn");
    // Reset puts the colours back to accent1 but keeps the layout chosen above.
    const json r = run("smartArt.reset");
    EXPECT_EQ(r["smartArt"]["colors"], "accent1");
    EXPECT_EQ(r["smartArt"]["layout"], "cycle");
}

// Without a value the switch flips, here from off to on. The string "yes" doesn't count as true
// and leaves it off, and true given twice stays on, so a given boolean is set and not flipped.
TEST_F(SmartArtEdit, TextPaneSwitch) {
    EXPECT_EQ(run("smartArt.textPane"), json({{"value", true}}));
    EXPECT_EQ(run("smartArt.textPane", {{"value", "yes"}}), json({{"value", false}}));
    EXPECT_EQ(run("smartArt.textPane", {{"value", true}}), json({{"value", true}}));
    EXPECT_EQ(run("smartArt.textPane", {{"value", true}}), json({{"value", true}}));
    EXPECT_TRUE(s.view.smartArtPane);
    // The pane belongs to the view and not to the document, so none of these calls may leave an
    // undo step.
    EXPECT_TRUE(s.undo_stack.empty());
}

}  // namespace smart_art_edit_tests
}  // namespace quirewell::engine
