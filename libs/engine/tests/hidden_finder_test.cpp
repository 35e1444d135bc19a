// Where a document hides text: stretches of hidden runs, paragraphs hidden with their marks,
// and the places the finder cannot look into (kept markup, table styles).
#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/table.hpp"
#include "engine/cmd/tools/hidden_content.hpp"
#include "engine/tests/command_fixture.hpp"

namespace quirewell::engine {
namespace {

using cmd::tools::hidden_text;
using cmd::tools::unsupported_hidden;
using nlohmann::json;
namespace obj = doc::para::obj;

doc::props::CharProps hidden_props() {
    doc::props::CharProps c;
    c.hidden = true;
    return c;
}

// A paragraph of `text` whose runs and mark are hidden as asked.
doc::para::Paragraph paragraph(std::string_view text, bool runs, bool mark) {
    auto p = doc::para::Paragraph::with_text(text, runs ? hidden_props() : doc::props::CharProps{});
    p.mark.mut().hidden = mark ? std::optional<bool>(true) : std::nullopt;
    return p;
}

doc::Block table_of(doc::Blocks cell) {
    doc::table::Table t(1, 1, 100);
    t.rows[0].cells[0].blocks = std::move(cell);
    return doc::Block(std::move(t));
}

// The findings as {"path", "start", "end", "whole"} lines, and their reports.
json findings(const doc::Document& d) {
    json out = json::array();
    for (const auto& h : hidden_text(d)) {
        json path = json::array();
        for (auto i : h.path.ix) path.push_back(i);
        out.push_back(
            {{"path", path}, {"start", h.start}, {"end", h.end}, {"whole", h.whole}, {"report", h.report(d)}});
    }
    return out;
}

class HiddenFinder : public testing::CommandTest {};

TEST_F(HiddenFinder, HiddenRunsAndHiddenParagraphs) {
    doc::Document d = doc::Document::from_text("");
    d.body.clear();
    d.body.push_back(doc::para_block(paragraph("shown", false, false)));
    // Every run hidden, the mark not: a range over the text, never the whole paragraph.
    d.body.push_back(doc::para_block(paragraph("runs only", true, false)));
    // An empty paragraph hidden with its mark between two visible ones goes with its mark.
    d.body.push_back(doc::para_block(paragraph("", false, true)));
    d.body.push_back(doc::para_block(paragraph("shown", false, false)));
    // The last block cannot go with its mark; empty, it gives nothing.
    d.body.push_back(doc::para_block(paragraph("", true, true)));
    EXPECT_EQ(findings(d), json::parse(R"([
        {"path": [1], "start": 0, "end": 9, "whole": false, "report": {"story": "body", "text": "runs only"}},
        {"path": [2], "start": 0, "end": 0, "whole": true, "report": {"story": "body", "text": ""}}])"));
}

TEST_F(HiddenFinder, BetweenTwoTablesOnlyTextThatShowsCounts) {
    for (const bool bookmark : {false, true}) {
        doc::Document d = doc::Document::from_text("");
        d.body.clear();
        d.body.push_back(doc::SharedBlock::make(table_of({doc::para_block(paragraph("cell", false, false))})));
        auto p = paragraph(bookmark ? "" : "x", true, true);
        if (bookmark) {
            ASSERT_TRUE(p.insert_object(0, doc::para::InlineObject(obj::BookmarkStart{"m"}), hidden_props()));
        }
        d.body.push_back(doc::para_block(std::move(p)));
        d.body.push_back(doc::SharedBlock::make(table_of({doc::para_block(paragraph("cell", false, false))})));
        d.body.push_back(doc::para_block(paragraph("end", false, false)));
        const json found = findings(d);
        if (bookmark) {
            EXPECT_EQ(found, json::array()) << "a bookmark alone between tables";
        } else {
            ASSERT_EQ(found.size(), 1u) << found.dump();
            EXPECT_EQ(found[0]["whole"], true);
            EXPECT_EQ(found[0]["report"]["text"], "x");
        }
    }
}

TEST_F(HiddenFinder, RangesJoinAcrossRunsAndSkipMarkers) {
    load("abcdef\ncomment here\npicture");
    // Two hidden runs of different formatting, then a hidden run after an empty visible one.
    auto& p = edit_para(0);
    doc::props::CharProps bold_hidden = hidden_props();
    bold_hidden.bold = true;
    p.runs = {doc::para::Run{2, hidden_props()}, doc::para::Run{1, bold_hidden}, doc::para::Run{0, {}},
              doc::para::Run{1, hidden_props()}, doc::para::Run{2, {}}};
    // A hidden stretch of nothing but a comment's start and end shows nothing.
    auto& c = edit_para(1);
    ASSERT_TRUE(c.insert_object(7, doc::para::InlineObject(obj::CommentEnd{1}), {}));
    ASSERT_TRUE(c.insert_object(7, doc::para::InlineObject(obj::CommentStart{1}), {}));
    ASSERT_TRUE(c.format(7, 13, [](doc::props::CharProps& x) { x.hidden = true; }));
    // A hidden picture does.
    auto& g = edit_para(2);
    ASSERT_TRUE(g.insert_object(0, doc::para::InlineObject(obj::Image{}), hidden_props()));
    const json found = findings(s.doc);
    ASSERT_EQ(found.size(), 2u) << found.dump();
    EXPECT_EQ(found[0]["path"], json({0}));
    EXPECT_EQ(found[0]["start"], 0);
    EXPECT_EQ(found[0]["end"], 4);
    EXPECT_EQ(found[0]["report"]["text"], "abcd");
    EXPECT_EQ(found[1]["path"], json({2}));
    EXPECT_EQ(found[1]["report"]["text"], std::string(testing::kObjectChar));
}

TEST_F(HiddenFinder, PartsAreNamedAndNumbered) {
    load("body");
    const uint32_t header =
        s.doc.add_part(doc::PartKind::header, doc::Blocks{doc::para_block(paragraph("secret", true, false))});
    const json found = findings(s.doc);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["report"], (json{{"part", header}, {"story", "header"}, {"text", "secret"}}));
}

TEST_F(HiddenFinder, KeptMarkupAndTableStylesThatHideText) {
    load("kept here\nhidden kept\nend");
    obj::Opaque kept;
    kept.format = "w:object";
    kept.xml = "<w:rPr><w:vanish/></w:rPr>";
    obj::Opaque other = kept;
    other.xml = "<w:Vanish/>";  // the match is exact, case included
    ASSERT_TRUE(edit_para(0).insert_object(4, doc::para::InlineObject(other), {}));
    ASSERT_TRUE(edit_para(0).insert_object(4, doc::para::InlineObject(kept), {}));
    ASSERT_TRUE(edit_para(1).insert_object(6, doc::para::InlineObject(kept), hidden_props()));
    ASSERT_TRUE(edit_para(1).format(0, edit_para(1).text.size(), [](doc::props::CharProps& x) { x.hidden = true; }));

    // A table style based on one that hides its first column's text; a table inside a cell of a
    // table in that style.
    doc::styles::Style base;
    base.id = "HidingBase";
    base.kind = doc::styles::StyleKind::table;
    base.table = doc::styles::TableStyleParts{};
    base.table->firstColChr.mut().hidden = true;
    s.doc.styles.upsert(base);
    doc::styles::Style derived;
    derived.id = "Hiding";
    derived.kind = doc::styles::StyleKind::table;
    derived.basedOn = "HidingBase";
    s.doc.styles.upsert(derived);
    doc::Block inner = table_of({doc::para_block(paragraph("in", false, false))});
    inner.table()->props.mut().style = "Hiding";
    doc::Block outer =
        table_of({doc::SharedBlock::make(std::move(inner)), doc::para_block(paragraph("", false, false))});
    outer.table()->props.mut().style = "Hiding";
    ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(2), std::move(outer)));

    const auto places = unsupported_hidden(s.doc);
    EXPECT_EQ(json(places), json::parse(R"([
        {"story": "body", "object": "opaque", "format": "w:object",
         "reason": "hidden text inside an object kept from the source file"},
        {"story": "body", "object": "table", "style": "Hiding",
         "reason": "text hidden by a table style isn't inspected or removed"},
        {"story": "body", "object": "table", "style": "Hiding",
         "reason": "text hidden by a table style isn't inspected or removed"}])"));

    // The same blocks named as a part the document lacks; tables beyond 32 levels are not looked at.
    std::vector<json> tables;
    cmd::tools::tables_hiding_text(s.doc, true, 999, s.doc.body, 0, tables);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[1]["story"], "unknown");
    tables.clear();
    cmd::tools::tables_hiding_text(s.doc, false, 0, s.doc.body, 33, tables);
    EXPECT_TRUE(tables.empty());
}

}  // namespace
}  // namespace quirewell::engine
