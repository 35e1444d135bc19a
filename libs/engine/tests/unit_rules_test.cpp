/*
 * Tests two rules: where the end of a paragraph unit lands, and which target style a source style
 * id maps to. For the first, with_table supplies a body with a table between two paragraphs, and a
 * session is opened on it. The second needs no session, as it works on plain lists built with
 * style.
 */
#include <gtest/gtest.h>

#include "doc/model/block.hpp"
#include "engine/cmd/unit_rules.hpp"
#include "engine/session.hpp"

using namespace quirewell;
using namespace quirewell::engine;

namespace {

doc::Document with_table() {
    // Body: "intro", a 1×2 table whose first cell holds two paragraphs, "after".
    doc::Document d = doc::Document::from_text("intro\nafter");
    doc::table::Table t(1, 2, 200);
    t.rows[0].cells[0].blocks = {doc::para_block(doc::para::Paragraph::with_text("c1", {})),
                                 doc::para_block(doc::para::Paragraph::with_text("c2", {}))};
    t.rows[0].cells[1].blocks = {doc::para_block(doc::para::Paragraph::with_text("next cell", {}))};
    // Inserting at index 1 pushes "after" from path 1 to path 2, which the last expectation of the
    // first test relies on.
    d.body.insert(d.body.begin() + 1, doc::SharedBlock(doc::Block(std::move(t))));
    return d;
}

TEST(ParagraphUnitEnd, StaysInItsBlockList) {
    Session s(with_table(), Registry{});
    auto end = [&](doc::Path p) { return cmd::paragraph_unit_end(s, doc::Pos{doc::StoryRef::Body(), p, 1}, 99); };
    EXPECT_EQ(end(doc::Path{0}), (doc::Pos{doc::StoryRef::Body(), doc::Path{0}, 99}));  // a table follows
    // The path reads block 1, row 0, cell 0, block 0; "c2" follows in the same cell, so the end is
    // its start, offset 0.
    EXPECT_EQ(end(doc::Path{1, 0, 0, 0}), (doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 0, 1}, 0}));
    // "c2" ends its cell, so the end keeps the given 99 and doesn't reach into "next cell".
    EXPECT_EQ(end(doc::Path{1, 0, 0, 1}), (doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 0, 1}, 99}));
    EXPECT_EQ(end(doc::Path{2}), (doc::Pos{doc::StoryRef::Body(), doc::Path{2}, 99}));  // the last paragraph
}

doc::styles::Style style(std::string id, std::string name) {
    doc::styles::Style s;
    s.id = std::move(id);
    s.name = std::move(name);
    return s;
}

TEST(MapStyleRef, CopiedIdsThenNames) {
    std::vector<doc::styles::Style> source{style("H1", "heading 1"), style("Quote", "Quote"), style("Mine", "Mine")};
    std::vector<doc::styles::Style> target{style("Heading1", "Heading 1"), style("H1", "Old H1")};
    std::unordered_map<std::string, std::string> copied{{"Mine", "Mine2"}};
    EXPECT_EQ(cmd::map_style_ref(source, target, copied, "Mine"), "Mine2");
    EXPECT_EQ(cmd::map_style_ref(source, target, {{"H1", "H1x"}}, "H1"), "H1x");  // even though the target has H1
    // Nothing was copied for H1, so its name decides: "heading 1" meets "Heading 1" despite the
    // case, and the target's own H1, named "Old H1", is passed over.
    EXPECT_EQ(cmd::map_style_ref(source, target, copied, "H1"), "Heading1");
    EXPECT_EQ(cmd::map_style_ref(source, target, copied, "Quote"), std::nullopt);
    EXPECT_EQ(cmd::map_style_ref(source, target, copied, "Gone"), std::nullopt);
    EXPECT_EQ(cmd::map_style_ref(source, {}, {}, "H1"), std::nullopt);
}

}  // namespace
