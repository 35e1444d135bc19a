// Deleting table styles: refusals, rebasing the styles built on the deleted one, restyling the
// tables that used it in every story and nesting depth, and the built-in table style names.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/styles/style_sheet.hpp"
#include "engine/cmd/table/table_style.hpp"
#include "engine/session.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using doc::styles::Style;
using doc::styles::StyleKind;
using nlohmann::json;
namespace ts = quirewell::engine::cmd::table_style;

namespace {

Style table_style(std::string id, std::optional<std::string> based = std::nullopt) {
    Style st;
    st.id = id;
    st.name = id;
    st.kind = StyleKind::table;
    st.basedOn = std::move(based);
    return st;
}

// A story of one table in `style`, with the table `levels` deep inside it also in `style`.
doc::Blocks tables(std::size_t levels, const std::string& style) {
    doc::Blocks blocks;
    blocks.push_back(doc::para_block(doc::para::Paragraph::with_text("x", {})));
    for (std::size_t i = 0; i <= levels; ++i) {
        doc::table::Table t(1, 1, 100);
        t.props.mut().style = style;
        t.rows[0].cells[0].blocks = blocks;
        doc::Blocks outer;
        outer.push_back(doc::SharedBlock(doc::Block(std::move(t))));
        blocks = std::move(outer);
    }
    return blocks;
}

// The style of the table `depth` levels below the top of the story.
std::optional<std::string> style_at(const doc::Blocks& blocks, std::size_t depth) {
    const doc::Block* b = &*blocks[0];
    for (std::size_t i = 0; i < depth; ++i) b = &*b->table()->rows[0].cells[0].blocks[0];
    return b->table()->props->style;
}

class TableStyleDelete : public engine::testing::CommandTest {};

TEST_F(TableStyleDelete, TheCaretTableOrANamedStyle) {
    load("x");
    s.doc.styles.styles.push_back(table_style("Mine"));
    EXPECT_EQ(fails("table.deleteStyle"), "not available: the cursor isn't in a table with a style");
    EXPECT_EQ(fails("table.deleteStyle", {{"style", "Nope"}}), "bad parameters: no table style `Nope`");
    EXPECT_EQ(fails("table.deleteStyle", {{"style", "Normal"}}), "bad parameters: no table style `Normal`");
    s.doc.body = tables(0, "Mine");
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{0, 0, 0, 0}, 0});
    auto r = run("table.deleteStyle");
    EXPECT_EQ(r, (json{{"deleted", "Mine"}, {"rebased", json::array()}, {"tables", 1}}));
    EXPECT_EQ(style_at(s.doc.body, 0), "TableGrid");
    EXPECT_FALSE(s.doc.styles.find("Mine"));
    run("edit.undo");
    EXPECT_TRUE(s.doc.styles.find("Mine"));
    EXPECT_EQ(style_at(s.doc.body, 0), "Mine");
}

TEST_F(TableStyleDelete, BuiltInTableStylesStay) {
    struct Case {
        const char* id;
        const char* name;
        bool builtin;
    };
    for (const Case c : {Case{"tablegrid", "Mine", false}, Case{"X", "normal table", false},
                         Case{"Y", "TABLE GRID", false}, Case{"tableNORMAL", "Z", false}, Case{"W", "W", true}}) {
        load("x");
        Style st = table_style(c.id);
        st.name = c.name;
        st.builtin = c.builtin;
        EXPECT_TRUE(ts::is_builtin_table_style(st)) << c.id;
        s.doc.styles.styles.push_back(st);
        EXPECT_EQ(fails("table.deleteStyle", {{"style", c.id}}),
                  std::string("`") + c.name + "` is a built-in table style and can't be deleted");
    }
    EXPECT_FALSE(ts::is_builtin_table_style(table_style("Grid Table 2")));
    auto listed = run("styles.manage");
    for (const auto& e : listed)
        if (e["id"] == "TableGrid" || e["id"] == "W") {
            EXPECT_EQ(e["builtIn"], true) << e["id"];
        }
    load("x");
    s.doc.styles.styles.push_back(table_style("User"));
    for (const auto& e : run("styles.manage"))
        if (e["id"] == "User") {
            EXPECT_EQ(e["builtIn"], false);
        }

    EXPECT_EQ(ts::delete_(s, "Missing").error().message(), "bad parameters: no such style");
    EXPECT_EQ(ts::delete_(s, "Heading1").error().message(), "bad parameters: `Heading 1` isn't a table style");
}

TEST_F(TableStyleDelete, DependentStylesAreRebased) {
    load("x");
    Style a = table_style("A");
    Style b = table_style("B", "A");
    b.chr.bold = true;
    b.chr.size = 9.0f;
    b.para.spaceAfter = 2.0f;
    b.table = doc::styles::TableStyleParts{};
    b.table->headerFill = doc::props::Rgb::from_u32(0x112233);
    b.table->bandSize = 2;
    b.next = "B";
    Style c = table_style("C", "B");
    c.chr.size = 11.0f;
    c.table = doc::styles::TableStyleParts{};
    c.table->bandSize = 3;
    c.next = "B";
    Style p;
    p.id = "Para";
    p.name = "Para";
    p.basedOn = "B";  // a paragraph style on it takes its properties but no table parts
    p.linked = "B";
    for (auto* st : {&a, &b, &c, &p}) s.doc.styles.styles.push_back(*st);

    auto r = run("table.deleteStyle", {{"style", "b"}});  // by name, ignoring case
    EXPECT_EQ(r["rebased"], json({"C", "Para"}));
    const Style& c2 = *s.doc.styles.find("C");
    EXPECT_EQ(c2.basedOn, "A");
    EXPECT_EQ(c2.chr.bold, true);
    EXPECT_EQ(c2.chr.size, 11.0f);  // its own wins
    EXPECT_EQ(c2.para.spaceAfter, 2.0f);
    ASSERT_TRUE(c2.table);
    EXPECT_EQ(c2.table->headerFill, doc::props::Rgb::from_u32(0x112233));
    EXPECT_EQ(c2.table->bandSize, 3u);
    const Style& p2 = *s.doc.styles.find("Para");
    EXPECT_EQ(p2.basedOn, "A");
    EXPECT_FALSE(p2.table);
    // Only the base is rebased: a style's next style and linked style keep the name they gave.
    EXPECT_EQ(p2.linked, "B");
    EXPECT_EQ(c2.next, "B");
}

TEST_F(TableStyleDelete, TablesInEveryStoryAndDepth) {
    load("x");
    s.doc.styles.styles.push_back(table_style("Mine"));
    s.doc.styles.styles.push_back(table_style("Other"));
    s.doc.body = tables(2, "Mine");  // three tables, each in the one above
    const auto header = s.doc.add_part(doc::PartKind::header, tables(0, "Mine"));
    const auto other = s.doc.add_part(doc::PartKind::footer, tables(0, "Other"));
    const doc::Blocks footer_before = s.doc.parts.at(other).blocks;
    auto r = run("table.deleteStyle", {{"style", "Mine"}});
    EXPECT_EQ(r["tables"], 4);
    for (std::size_t d = 0; d < 3; ++d) EXPECT_EQ(style_at(s.doc.body, d), "TableGrid");
    EXPECT_EQ(style_at(s.doc.parts.at(header).blocks, 0), "TableGrid");
    EXPECT_TRUE(doc::SharedBlock::ptr_eq(s.doc.parts.at(other).blocks[0], footer_before[0]));  // not copied

    // 33 levels: the tables at depth 0 to 32 are changed, the one below is not visited.
    load("x");
    s.doc.styles.styles.push_back(table_style("Mine"));
    s.doc.body = tables(33, "Mine");
    r = run("table.deleteStyle", {{"style", "Mine"}});
    EXPECT_EQ(r["tables"], 33);
    EXPECT_EQ(style_at(s.doc.body, 32), "TableGrid");
    EXPECT_EQ(style_at(s.doc.body, 33), "Mine");

    // Without a TableGrid table style the tables end without a style; a missing style's
    // name on another table is left alone.
    load("x");
    std::erase_if(s.doc.styles.styles.mut(), [](const Style& st) { return st.id == "TableGrid"; });
    s.doc.styles.styles.push_back(table_style("Mine"));
    s.doc.body = tables(0, "Mine");
    auto gone = tables(0, "Gone");
    s.doc.body.push_back(gone[0]);
    run("table.deleteStyle", {{"style", "Mine"}});
    EXPECT_FALSE(style_at(s.doc.body, 0));
    EXPECT_EQ(s.doc.body[1]->table()->props->style, "Gone");
}

TEST_F(TableStyleDelete, StyleDeletionHandsTableStylesOver) {
    load("x");
    s.doc.styles.styles.push_back(table_style("Mine"));
    s.doc.body = tables(0, "Mine");
    auto r = run("styles.delete", {{"style", "Mine"}});
    EXPECT_EQ(r["deleted"], json({"Mine"}));
    EXPECT_EQ(r["restyled"], 1);
    EXPECT_EQ(r["tables"], 1);
    EXPECT_EQ(style_at(s.doc.body, 0), "TableGrid");
    EXPECT_EQ(fails("styles.delete", {{"style", "Table Grid"}}),
              "`Table Grid` is a built-in table style and can't be deleted");
    // One undo step brings it all back.
    run("edit.undo");
    EXPECT_TRUE(s.doc.styles.find("Mine"));
    EXPECT_EQ(style_at(s.doc.body, 0), "Mine");
}

}  // namespace
