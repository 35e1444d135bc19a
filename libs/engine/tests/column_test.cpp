// Column blocks over real laid-out lines, the routing of commands over them, and Go To.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/records.hpp"
#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "layout/page/entry.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

doc::Pos body_pos(uint32_t block, uint64_t off) { return doc::Pos::body(block, off); }
json pos(uint32_t block, uint64_t off) { return cmd::pos_json(body_pos(block, off)); }

class Column : public ::testing::Test {
protected:
    Session s{doc::Document::from_text(""), [] {
                  Services svc;
                  svc.layout = page_layout_service();
                  return svc;
              }()};
    void load(std::string_view text) {
        s.set_document(doc::Document::from_text(text));
        s.selection = Selection::caret(body_pos(0, 0));
    }
    std::string text(uint32_t block) const { return s.doc.para(doc::StoryRef::Body(), doc::Path::top(block))->text; }
    json run(std::string_view id, const json& args = json::object()) {
        auto r = s.run(id, args);
        EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error().message());
        return r ? *r : json();
    }
    // A block over digits 2 to 5 of three lines of digits.
    void digits_block() {
        load("0123456789\n0123456789\n0123456789\nend");
        run("select.column", {{"anchor", pos(0, 2)}, {"focus", pos(2, 6)}});
    }
};

TEST_F(Column, CornersMakeRowsOfLaidOutLines) {
    digits_block();
    auto r = run("select.column", {{"anchor", pos(0, 2)}, {"focus", pos(2, 6)}});
    EXPECT_EQ(r["rows"], json({"2345", "2345", "2345"}));
    EXPECT_EQ(r["columnMode"], false);
    EXPECT_EQ(s.selection, (Selection{body_pos(0, 2), body_pos(2, 6)}));
    // The focus may come before the anchor; a shorter lower line gives an empty row.
    load("0123456789\n0123456789\n01");
    r = run("select.column", {{"anchor", pos(2, 2)}, {"focus", pos(0, 6)}});
    EXPECT_EQ(r["rows"], json({"2345", "2345", ""}));
    // One wrapped paragraph gives one row per line.
    std::string words;
    for (int i = 0; i < 60; ++i) words += "0123456789 ";
    load(words);
    auto laid = s.layout();
    auto second = s.services.layout.line_span(*laid, body_pos(0, 0), 0);
    ASSERT_TRUE(second);
    r = run("select.column", {{"anchor", pos(0, 2)}, {"focus", pos(0, second->end + 6)}});
    ASSERT_EQ(r["rows"].size(), 2u);
    EXPECT_EQ(r["rows"][0], "2345");
}

TEST_F(Column, SelectColumnArgumentsAndErrors) {
    load("abc\ndef");
    struct Case {
        json args;
        std::string error;
    } cases[] = {
        {{{"anchor", "x"}, {"focus", pos(0, 1)}}, "bad parameters: bad `anchor`"},
        {{{"anchor", pos(0, 1)}, {"focus", 3}}, "bad parameters: bad `focus`"},
        {{{"from", {{"page", 0}, {"x", 80}}}, {"to", {{"page", 0}, {"x", 90}, {"y", 90}}}},
         "bad parameters: `from` needs `page`, `x` and `y`"},
        {{{"from", {{"page", 0}, {"x", 80}, {"y", 80}}}, {"to", {{"page", -1}, {"x", 90}, {"y", 90}}}},
         "bad parameters: `to` needs `page`, `x` and `y`"},
        {{{"from", {{"page", 9}, {"x", 80}, {"y", 80}}}, {"to", {{"page", 0}, {"x", 90}, {"y", 90}}}},
         "bad parameters: no text at `from`"},
    };
    for (const auto& c : cases) {
        auto r = s.run("select.column", c.args);
        ASSERT_FALSE(r) << c.args.dump();
        EXPECT_EQ(r.error().message(), c.error) << c.args.dump();
    }
    EXPECT_FALSE(s.column_block);
    // Page points: the first lines of the page.
    auto r = run("select.column",
                 {{"from", {{"page", 0}, {"x", 72}, {"y", 72}}}, {"to", {{"page", 0.7}, {"x", 400}, {"y", 110}}}});
    EXPECT_EQ(r["rows"], json({"abc", "def"}));
}

TEST_F(Column, ModeToggleAndCaretMovesExtendTheBlock) {
    load("0123456789\n0123456789\n0123456789");
    s.selection = Selection::caret(body_pos(0, 2));
    auto r = run("select.column");
    EXPECT_EQ(r["columnMode"], true);
    EXPECT_EQ(r["rows"], json({""}));
    EXPECT_EQ(s.status_note, "Column selection: the arrow keys extend the block, Esc ends it");
    // In column mode the arrows move the block's focus corner.
    for (int i = 0; i < 3; ++i) run("caret.right");
    r = run("caret.down");
    EXPECT_EQ(r["columnMode"], true);
    EXPECT_EQ(r["rows"], json({"234", "234"}));
    // Switching off keeps the block while the selection stands.
    r = run("select.column");
    EXPECT_EQ(r["columnMode"], false);
    EXPECT_EQ(s.status_note, "");
    EXPECT_EQ(r["rows"], json({"234", "234"}));
    // "on" true while on makes a new one-row block; caret.set ends mode and block.
    run("select.column", {{"on", true}});
    run("select.column", {{"on", true}});
    EXPECT_TRUE(s.column_mode);
    run("caret.set", {{"pos", pos(2, 1)}});
    EXPECT_FALSE(s.column_mode);
    EXPECT_FALSE(s.column_block);
    // A half-given corner pair falls to the toggle.
    r = run("select.column", {{"anchor", pos(0, 1)}});
    EXPECT_EQ(r["columnMode"], true);
}

TEST_F(Column, CommandsOverABlock) {
    struct Case {
        std::string id;
        json args;
        std::vector<std::string> texts;  // paragraphs 0 to 2 afterwards
        doc::Pos caret;
    } cases[] = {
        {"text.delete", json::object(), {"016789", "016789", "016789"}, body_pos(0, 2)},
        {"text.insert", {{"text", "x"}}, {"01x6789", "016789", "016789"}, body_pos(0, 3)},
        {"edit.cut", json::object(), {"016789", "016789", "016789"}, body_pos(0, 2)},
        {"edit.paste", {{"text", "p"}}, {"01p6789", "016789", "016789"}, body_pos(0, 3)},
    };
    for (const auto& c : cases) {
        digits_block();
        auto r = s.run(c.id, c.args);
        ASSERT_TRUE(r) << c.id << ": " << r.error().message();
        for (uint32_t b = 0; b < 3; ++b) EXPECT_EQ(text(b), c.texts[b]) << c.id;
        EXPECT_EQ(s.selection, Selection::caret(c.caret)) << c.id;
        EXPECT_FALSE(s.column_block) << c.id;
    }
    // Any other change (here the format painter) collapses the block to its first row's start.
    digits_block();
    s.painter.emplace();
    run("edit.pasteFormat");
    EXPECT_EQ(s.selection, Selection::caret(body_pos(0, 2)));
    EXPECT_FALSE(s.column_block);
    // Copy gives one line per row and pastes as one paragraph per row.
    digits_block();
    EXPECT_EQ(run("edit.copy").dump(), R"({"text":"2345\n2345\n2345"})");
    EXPECT_TRUE(s.column_block) << "copying keeps the block";
    s.selection = Selection::caret(body_pos(3, 3));
    run("edit.paste");
    EXPECT_EQ(text(3), "end2345");
    EXPECT_EQ(text(5), "2345");
    // The cut's result is the copy's.
    digits_block();
    EXPECT_EQ(run("edit.cut").dump(), R"({"text":"2345\n2345\n2345"})");
    // A changed selection makes the block stale: delete acts on the plain selection.
    digits_block();
    run("select.range", {{"anchor", pos(3, 0)}, {"focus", pos(3, 1)}});
    run("text.delete");
    EXPECT_EQ(text(0), "0123456789");
    EXPECT_EQ(text(3), "nd");
    // caret.set drops the block before a copy.
    digits_block();
    run("caret.set", {{"pos", pos(3, 0)}});
    EXPECT_EQ(run("edit.copy").dump(), R"({"text":""})");
}

// A row that holds no text still copies as a line and pastes as a paragraph of its own.
TEST_F(Column, AnEmptyRowCopiesAsAnEmptyLine) {
    load("0123456789\n01\n0123456789\nend");
    auto r = run("select.column", {{"anchor", pos(0, 2)}, {"focus", pos(2, 6)}});
    ASSERT_EQ(r["rows"], json({"2345", "", "2345"}));
    EXPECT_EQ(run("edit.copy").dump(), R"({"text":"2345\n\n2345"})");
    s.selection = Selection::caret(body_pos(3, 3));
    run("edit.paste");
    ASSERT_EQ(s.doc.body.size(), 6u);
    EXPECT_EQ(text(3), "end2345");
    EXPECT_EQ(text(4), "");
    EXPECT_EQ(text(5), "2345");
}

// A block over the head of a footnote's text copies and cuts the text beside the note's own
// mark, never the mark: the copy pastes as text with no second note, the cut leaves the mark.
TEST_F(Column, ABlockOverANotesHeadLeavesItsOwnMark) {
    namespace obj = doc::para::obj;
    load("Alpha beta.");
    s.selection = Selection::caret(body_pos(0, 5));
    const json made = run("references.footnote", {{"text", "Foot words."}});
    const uint32_t id = made["id"].get<uint32_t>();
    const doc::StoryRef note = doc::StoryRef::Part(id);
    auto head = [&] { return s.doc.para(note, doc::Path::top(0)); };
    ASSERT_EQ(head()->text, "\uFFFC Foot words.");
    auto block = [&] {
        run("select.column", {{"anchor", cmd::pos_json(doc::Pos{note, doc::Path::top(0), 0})},
                              {"focus", cmd::pos_json(doc::Pos{note, doc::Path::top(0), 8})}});
        ASSERT_TRUE(s.column_block);
    };
    block();
    run("edit.copy");
    s.column_block.reset();
    s.selection = Selection::caret(body_pos(0, text(0).size()));
    run("edit.paste");
    EXPECT_EQ(text(0), "Alpha\uFFFC beta. Foot");
    std::size_t notes = 0;
    for (const auto& [pid, part] : s.doc.parts) notes += part.kind == doc::PartKind::footnote;
    EXPECT_EQ(notes, 1u) << "no second note";
    block();
    run("edit.cut");
    ASSERT_NE(head()->object_at(0), nullptr) << head()->text;
    ASSERT_NE(head()->object_at(0)->as<obj::NoteRef>(), nullptr);
    EXPECT_EQ(head()->object_at(0)->as<obj::NoteRef>()->id, id);
    EXPECT_EQ(head()->text, "\uFFFC words.");
}

// The routing over a block follows the command's id, never the rest of its record: the cut's
// record under another id is an ordinary change that runs at the block's first corner, and a
// delete whose record says it leaves the document alone still deletes the rows.
TEST_F(Column, RoutingFollowsTheCommandsId) {
    std::vector<CommandSpec> records = cmd::registry().records();
    CommandSpec cut_rows = *s.registry->get("edit.cut");
    cut_rows.id = "x.cutRows";
    CommandSpec plain_delete = *s.registry->get("text.delete");
    plain_delete.changes = false;
    records.push_back(cut_rows);
    records.push_back(plain_delete);  // found in place of the registry's own
    s.registry = Registry(std::move(records));

    digits_block();
    (void)s.run("x.cutRows", json::object());
    for (uint32_t b = 0; b < 3; ++b) EXPECT_EQ(text(b), "0123456789") << b;
    EXPECT_FALSE(s.column_block);

    digits_block();
    run("text.delete");
    for (uint32_t b = 0; b < 3; ++b) EXPECT_EQ(text(b), "016789") << b;
}

TEST_F(Column, TrackedBlockDeletionMarksEachRow) {
    digits_block();
    s.doc.settings.trackChanges = true;
    run("text.delete");
    for (uint32_t b = 0; b < 3; ++b) {
        EXPECT_EQ(text(b), "0123456789");
        const auto* p = s.doc.para(doc::StoryRef::Body(), doc::Path::top(b));
        EXPECT_TRUE(p->props_at(3).del) << b;
        EXPECT_FALSE(p->props_at(1).del) << b;
    }
}

TEST_F(Column, GoTo) {
    std::string text;
    for (int i = 0; i < 150; ++i) text += "paragraph " + std::to_string(i) + "\n";
    load(text);
    auto laid = s.layout();
    ASSERT_GE(laid->pages.size(), 3u);
    const std::size_t last = laid->pages.size() - 1;
    auto page_of = [&] { return *s.services.layout.caret_page(*s.layout(), s.selection.focus, s.caret_page); };
    struct Case {
        json args;
        std::size_t page;  // the caret's page afterwards
    } cases[] = {
        {{{"page", 2}}, 1},        {{{"page", 2.9}}, 1},  {{{"page", 0}}, 0},
        {{{"page", 1e300}}, last}, {{{"pageBy", -1}}, 0}, {{{"page", 3}, {"bookmark", "x"}}, 2},
    };
    for (const auto& c : cases) {
        s.selection = Selection::caret(body_pos(0, 0));
        s.caret_page = 0;
        s.ui_requests.clear();
        run("edit.goto", c.args);
        EXPECT_EQ(page_of(), c.page) << c.args.dump();
        EXPECT_EQ(s.selection.focus.off, 0u) << "a page's first line starts at its first character";
        ASSERT_EQ(s.ui_requests.size(), 1u);
        EXPECT_EQ(*s.ui_requests[0], json({{"scrollTo", "caret"}}));
    }
    // Relative steps from the caret's page, kept inside the document.
    run("edit.goto", {{"page", 2}});
    run("edit.goto", {{"pageBy", 1}});
    EXPECT_EQ(page_of(), 2u);
    run("edit.goto", {{"page", last + 1}});
    run("edit.goto", {{"pageBy", 1}});
    EXPECT_EQ(page_of(), last);
    // Targets of the wrong type are passed over; without one the dialog is asked for.
    for (const json& args : {json{{"pageBy", 1.0}}, json{{"page", -1}}, json{{"paragraph", -2}}, json(nullptr)}) {
        s.selection = Selection::caret(body_pos(5, 1));
        s.ui_requests.clear();
        run("edit.goto", args);
        EXPECT_EQ(s.selection, Selection::caret(body_pos(5, 1))) << args.dump();
        ASSERT_EQ(s.ui_requests.size(), 1u);
        EXPECT_EQ(*s.ui_requests[0], json({{"open", "goto"}})) << args.dump();
    }
    run("edit.goto", {{"paragraph", 10000}});
    EXPECT_EQ(s.selection, Selection::caret(body_pos(5, 1)));
    run("edit.goto", {{"paragraph", 4}});
    EXPECT_EQ(s.selection, Selection::caret(body_pos(3, 0)));
    run("edit.goto", {{"bookmark", "_top"}});
    EXPECT_EQ(s.selection, Selection::caret(body_pos(0, 0)));
    auto r = s.run("edit.goto", {{"bookmark", "nowhere"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "no bookmark `nowhere`");
}

// A page that shows no line of the main text (the blank page an odd-page section start leaves)
// keeps the caret where it was, but the window is still asked to show the caret.
TEST_F(Column, GoToAPageWithoutMainTextLeavesTheCaret) {
    load("first\nthird");
    s.selection = Selection::caret(body_pos(0, 5));
    run("layout.break", {{"kind", "oddPage"}});
    ASSERT_EQ(s.layout()->pages.size(), 3u);
    s.selection = Selection::caret(body_pos(0, 2));
    s.caret_page = 0;
    s.ui_requests.clear();
    run("edit.goto", {{"page", 2}});
    EXPECT_EQ(s.selection, Selection::caret(body_pos(0, 2)));
    EXPECT_EQ(s.caret_page, 0u);
    ASSERT_EQ(s.ui_requests.size(), 1u);
    EXPECT_EQ(*s.ui_requests[0], json({{"scrollTo", "caret"}}));
    // Steps count from the caret's page, which is still the first: two pages on is the text
    // after the break.
    run("edit.goto", {{"pageBy", 2}});
    EXPECT_EQ(s.selection.focus.path, doc::Path::top(1));
    EXPECT_EQ(s.selection.focus.off, 0u);
    EXPECT_EQ(s.caret_page, 2u);
}

TEST_F(Column, GoToParagraphAndBookmarkInsideDocument) {
    load("a\nb");
    ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(0), doc::Block(doc::table::Table(1, 2, 100))));
    run("edit.goto", {{"paragraph", 1}});
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{0, 0, 0, 0}, 0}));
    // A bookmark selects its text.
    load("one two three");
    auto p = s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
    ASSERT_TRUE((*p)->insert_object(8, doc::para::obj::BookmarkEnd{"mark"}, {}));
    ASSERT_TRUE((*p)->insert_object(4, doc::para::obj::BookmarkStart{"mark"}, {}));
    run("edit.goto", {{"bookmark", "mark"}});
    EXPECT_EQ(s.selected_text(), "two ");
}

}  // namespace
