// Sorting and moving paragraphs: natural order, whole paragraphs (properties, list membership,
// objects, section breaks) travelling together, and the refusals.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/table.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"
#include "engine/cmd/para/para.hpp"
#include "engine/session.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

class SortMove : public engine::testing::CommandTest {
protected:
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < s.doc.body.size(); ++i) out.push_back(para(i).text);
        return out;
    }
};

TEST_F(SortMove, NaturalOrder) {
    load("10 apples\n9 pears\nbanana\nApple\nend");
    select(0, 0, 3, 1);
    run("para.sort");
    EXPECT_EQ(texts(), (std::vector<std::string>{"9 pears", "10 apples", "Apple", "banana", "end"}));
    EXPECT_EQ(s.selection.anchor, doc::Pos::body(0, 0));
    run("para.sort", json{{"descending", true}});
    EXPECT_EQ(texts(), (std::vector<std::string>{"banana", "Apple", "10 apples", "9 pears", "end"}));

    load("2\n2 b\n2 a\nApple\napple");
    select(0, 0, 4, 0);  // the end paragraph counts even at offset 0
    run("para.sort");
    EXPECT_EQ(texts(), (std::vector<std::string>{"2", "2 a", "2 b", "Apple", "apple"}));
    run("para.sort", json{{"descending", true}});
    EXPECT_EQ(texts(), (std::vector<std::string>{"Apple", "apple", "2 b", "2 a", "2"}));

    auto k = cmd::para::natural_key(" 007 Bond", std::nullopt);
    EXPECT_EQ(k.number, 7.0);
    EXPECT_EQ(cmd::para::natural_key("12.5 kg", std::nullopt).number, 12.0);
    // A long run of digits is read as the nearest number, as a written decimal reads, not digit by
    // digit with a rounding at each step; a run past the largest number is infinite.
    EXPECT_EQ(cmd::para::natural_key("9141777631706690743 km", std::nullopt).number, 9141777631706690743.0);
    EXPECT_EQ(cmd::para::natural_key(std::string(400, '9'), std::nullopt).number, HUGE_VAL);
}

// A sorted paragraph takes everything it holds along, the section break that ends its section
// too, but a break sorted onto the last paragraph of the body would leave an empty final section:
// then the breaks stay where their sections ended, and the document saves so.
TEST_F(SortMove, ParagraphsTravelWholeWithTheirSectionBreaks) {
    load("b item\na item\nz");
    edit_para(0).props.mut().numbering = doc::props::NumRef{7, 2};
    edit_para(0).props.mut().spaceAfter = 9.0f;
    edit_para(0).format(0, 1, [](doc::props::CharProps& c) { c.bold = true; });
    doc::section::SectionProps landscape;
    landscape.pageW = 792, landscape.pageH = 612;
    edit_para(1).section = doc::Box<doc::section::SectionProps>(landscape);
    select(0, 0, 1, 2);
    run("para.sort");
    EXPECT_EQ(para(0).text, "a item");
    ASSERT_TRUE(para(0).section);
    EXPECT_EQ(para(0).section->pageW, 792.0f);
    EXPECT_EQ(para(1).text, "b item");
    EXPECT_EQ(para(1).props->numbering, (doc::props::NumRef{7, 2}));
    EXPECT_EQ(para(1).props->spaceAfter, 9.0f);
    EXPECT_EQ(para(1).props_at(1).bold, true);
    EXPECT_FALSE(para(1).section);

    select(0, 0, 2, 1);
    run("para.sort", json{{"descending", true}});
    EXPECT_EQ(texts(), (std::vector<std::string>{"z", "b item", "a item"}));
    ASSERT_TRUE(para(0).section) << "the landscape section still ends after the first paragraph";
    EXPECT_EQ(para(0).section->pageW, 792.0f);
    EXPECT_FALSE(para(2).section);
    auto bytes = docx::write::write_as(s.doc, docx::Flavor::Document);
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto back = docx::read::read(*bytes);
    ASSERT_TRUE(back) << back.error().message();
    ASSERT_EQ(back->body.size(), 3u);
    ASSERT_TRUE(back->body[0]->para());
    EXPECT_TRUE(back->body[0]->para()->section);
}

TEST_F(SortMove, SortRefusals) {
    load("a\nb");
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 0, 0}, 0}};
    EXPECT_EQ(fails("para.sort"), "select paragraphs in one place to sort");
}

TEST_F(SortMove, MovingUpAndDown) {
    load("p0\np1\np2\np3\np4\np5\np6");
    select(3, 0, 6, 0);  // paragraphs 3 to 5, ending at the start of 6
    run("para.moveDown");
    EXPECT_EQ(texts(), (std::vector<std::string>{"p0", "p1", "p2", "p6", "p3", "p4", "p5"}));
    EXPECT_EQ(s.selection.anchor, doc::Pos::body(4, 0));
    EXPECT_EQ(s.selection.focus, doc::Pos::body(6, 2));  // no paragraph after: the end of the last
    run("para.moveUp");
    EXPECT_EQ(texts(), (std::vector<std::string>{"p0", "p1", "p2", "p3", "p4", "p5", "p6"}));
    select(0, 1, 0, 1);
    EXPECT_EQ(fails("para.moveUp"), "already at the top");
    select(6, 0, 6, 0);
    EXPECT_EQ(fails("para.moveDown"), "already at the bottom");
    edit_para(2).section = doc::Box<doc::section::SectionProps>(doc::section::SectionProps{});
    select(1, 0, 1, 0);
    EXPECT_EQ(fails("para.moveDown"), "paragraphs don't move across a section break");
}

// A table among the paragraphs: sorting over it and moving past it are refused and change nothing,
// while the paragraphs of one cell sort and move among themselves.
TEST_F(SortMove, TablesStopSortsAndMovesButACellsParagraphsRearrange) {
    load("b\na\nz\nlast");
    doc::table::Table t(1, 1, 100);
    auto& cell = t.rows[0].cells[0].blocks;
    cell = {doc::Block(doc::para::Paragraph::with_text("y", {})), doc::Block(doc::para::Paragraph::with_text("x", {})),
            doc::Block(doc::para::Paragraph::with_text("w", {}))};
    ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(2), doc::Block(std::move(t))));
    const doc::Document before = s.doc;
    const auto in_cell = [](uint32_t i, uint64_t off) {
        return doc::Pos{doc::StoryRef::Body(), doc::Path{2, 0, 0, i}, off};
    };
    struct Refusal {
        Selection sel;
        const char* command;
        const char* message;
    };
    const Refusal refusals[] = {
        {Selection{doc::Pos::body(0, 0), doc::Pos::body(3, 1)}, "para.sort",
         "sorting tables isn't supported here; use Table › Sort"},
        {Selection{doc::Pos::body(0, 0), in_cell(1, 0)}, "para.sort", "select paragraphs in one place to sort"},
        {Selection::caret(doc::Pos::body(1, 0)), "para.moveDown", "a table is in the way"},
        {Selection::caret(doc::Pos::body(3, 0)), "para.moveUp", "a table is in the way"},
        {Selection{in_cell(2, 0), doc::Pos::body(4, 0)}, "para.moveUp",
         "select paragraphs in one place (not across table cells) to move them"},
    };
    for (const auto& r : refusals) {
        s.selection = r.sel;
        EXPECT_EQ(fails(r.command), r.message) << r.command;
        EXPECT_EQ(s.doc.body, before.body) << r.command << ": a refused command changes nothing";
    }

    const auto cell_texts = [&] {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < 3; ++i) out.push_back(s.doc.para(doc::StoryRef::Body(), in_cell(i, 0).path)->text);
        return out;
    };
    s.selection = Selection{in_cell(0, 0), in_cell(2, 1)};
    run("para.sort");
    EXPECT_EQ(cell_texts(), (std::vector<std::string>{"w", "x", "y"}));
    EXPECT_EQ(para(0).text, "b") << "the paragraphs around the table stay";
    s.selection = Selection::caret(in_cell(0, 1));
    run("para.moveDown");
    EXPECT_EQ(cell_texts(), (std::vector<std::string>{"x", "w", "y"}));
    EXPECT_EQ(s.selection.focus, in_cell(1, 1));
    s.selection = Selection::caret(in_cell(2, 0));
    EXPECT_EQ(fails("para.moveDown"), "already at the bottom") << "the cell's last paragraph";
}

// The selection follows the moved paragraphs, each end in its own role; an end at the start of
// the paragraph after them stays at the start of whatever paragraph follows them.
TEST_F(SortMove, TheSelectionFollowsTheMovedParagraphs) {
    load("p0\np1\np2\np3\np4\np5\np6\np7");
    select(3, 0, 6, 0);
    run("para.moveDown");
    EXPECT_EQ(texts(), (std::vector<std::string>{"p0", "p1", "p2", "p6", "p3", "p4", "p5", "p7"}));
    EXPECT_EQ(s.selection.anchor, doc::Pos::body(4, 0));
    EXPECT_EQ(s.selection.focus, doc::Pos::body(7, 0));

    load("p0\np1\np2\np3\np4\np5");
    select(4, 1, 2, 2);  // the anchor after the focus
    run("para.moveUp");
    EXPECT_EQ(texts(), (std::vector<std::string>{"p0", "p2", "p3", "p4", "p1", "p5"}));
    EXPECT_EQ(s.selection.anchor, doc::Pos::body(3, 1));
    EXPECT_EQ(s.selection.focus, doc::Pos::body(1, 2));

    // A paragraph that carries a section break does not move either way.
    edit_para(3).section = doc::Box<doc::section::SectionProps>(doc::section::SectionProps{});
    for (const char* command : {"para.moveUp", "para.moveDown"}) {
        caret(3, 1);
        EXPECT_EQ(fails(command), "paragraphs don't move across a section break") << command;
    }
}

TEST_F(SortMove, AnchoredObjectsTravelWithTheirParagraphs) {
    load("c third\nb second\na first\nafter");
    // A floating shape anchored at the start of "c third", a bookmark inside "b second".
    doc::para::obj::Shape shape;
    shape.w = 40;
    shape.h = 20;
    shape.float_.wrap = doc::para::Wrap::square;
    shape.float_.x = 100;
    ASSERT_TRUE(edit_para(0).insert_object(0, shape, {}));
    ASSERT_TRUE(edit_para(1).insert_object(2, doc::para::obj::BookmarkStart{"mark"}, {}));
    select(0, 0, 2, 1);
    run("para.sort");
    // Sorted by their text (the object character sorts as nothing of its own).
    ASSERT_EQ(s.doc.body.size(), 4u);
    EXPECT_EQ(para(3).text, "after");
    auto find = [&](std::string_view word) -> uint32_t {
        for (uint32_t i = 0; i < 3; ++i)
            if (para(i).text.find(word) != std::string::npos) return i;
        return 99;
    };
    EXPECT_EQ(find("first"), 0u);
    EXPECT_EQ(find("second"), 1u);
    EXPECT_EQ(find("third"), 2u);
    // Each object stays in its own paragraph, at its own place in the text.
    ASSERT_EQ(para(2).objects.size(), 1u);
    const auto* moved = para(2).object_at(0) ? para(2).object_at(0)->as<doc::para::obj::Shape>() : nullptr;
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->float_.wrap, doc::para::Wrap::square);
    EXPECT_EQ(moved->float_.x, 100.0f);
    ASSERT_EQ(para(1).objects.size(), 1u);
    ASSERT_TRUE(para(1).object_at(2));
    EXPECT_TRUE(para(1).object_at(2)->as<doc::para::obj::BookmarkStart>());
    EXPECT_TRUE(para(0).objects.empty());
    // Moving a paragraph with an anchored object up carries the object too.
    caret(2, 1);
    run("para.moveUp");
    ASSERT_EQ(para(1).objects.size(), 1u);
    EXPECT_TRUE(para(1).object_at(0)->as<doc::para::obj::Shape>());
}

}  // namespace
