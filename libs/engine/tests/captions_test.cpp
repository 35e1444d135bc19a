// Captions through Session::run: the label, the SEQ field and the chapter number from the
// nearest heading, placed above or below the block holding the caret and numbered at once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/table.hpp"

namespace quirewell::engine::testing {
namespace {

using nlohmann::json;
namespace obj = doc::para::obj;

// Holds the one helper these tests share. It flattens a caption into plain text, so a single
// string comparison covers the label, each field's instruction and each field's result.
class Captions : public CommandTest {
protected:
    // The text with each field written as {instr=result}.
    static std::string spelled(const doc::para::Paragraph& p) {
        // An inline object stands in the text as U+FFFC, three bytes in UTF-8. The nth placeholder
        // belongs to the nth entry of `objects`, so `k` moves on at placeholders only, while `i`
        // jumps the whole character.
        std::string out;
        std::size_t k = 0;
        for (std::size_t i = 0; i < p.text.size();) {
            if (p.text.compare(i, 3, "\uFFFC") == 0) {
                const auto* f = p.objects[k++].as<obj::Field>();
                out += f ? "{" + f->instr + "=" + f->result + "}" : "[obj]";
                i += 3;
            } else {
                out += p.text[i++];
            }
        }
        return out;
    }
};

TEST_F(Captions, LabelNumberAndText) {
    struct Case {
        const char* what;
        json args;
        std::string expected;
    };
    // The label and the SEQ identifier are derived separately: "My  Big   Chart" keeps its spaces
    // in the text, but each run becomes one underscore in the identifier. A label with nothing
    // left after cleaning falls back to Figure, and an excluded label still names the sequence.
    const Case cases[] = {
        {"defaults", json::object(), "Figure {SEQ Figure \\* ARABIC=1}"},
        {"label trimmed, inner spaces kept",
         {{"label", "  My  Big   Chart\a "}, {"text", "Sales"}},
         "My  Big   Chart {SEQ My_Big_Chart \\* ARABIC=1}: Sales"},
        {"label of quotes, backslashes and controls", {{"label", " \"\\\a "}}, "Figure {SEQ Figure \\* ARABIC=1}"},
        {"label cut at forty characters",
         {{"label", std::string(41, 'L')}},
         std::string(40, 'L') + " {SEQ " + std::string(40, 'L') + " \\* ARABIC=1}"},
        {"excluded label",
         {{"label", "Table"}, {"excludeLabel", true}, {"text", "Rates"}},
         "{SEQ Table \\* ARABIC=1}: Rates"},
        {"format", {{"format", "upperRoman"}}, "Figure {SEQ Figure \\* ROMAN=I}"},
        {"wrong types fall back", {{"label", 3}, {"text", false}, {"format", 1}}, "Figure {SEQ Figure \\* ARABIC=1}"},
    };
    for (const Case& c : cases) {
        // A fresh document for each case keeps the earlier captions from raising the number above
        // 1.
        load("Picture here\nAfter");
        run("references.caption", c.args);
        EXPECT_EQ(spelled(para(1)), c.expected) << c.what;
        EXPECT_EQ(*para(1).props->style, "Caption") << c.what;
        // The caret ends behind the caption text. The offset counts bytes, so a field adds three,
        // not the length of its result.
        EXPECT_EQ(s.selection.focus, doc::Pos::body(1, para(1).text.size())) << c.what;
        EXPECT_EQ(para(2).text, "After") << c.what;
    }
}

TEST_F(Captions, ChapterNumbersAndNumbering) {
    // The chapter number is the STYLEREF result: the number of the heading of that level.
    load("Intro\nPicture one\nMethods\nPicture two\nPicture three");
    edit_para(0).props.mut().style = "Heading1";
    edit_para(2).props.mut().style = "Heading1";
    // Each caption adds a paragraph and shifts the later indices: "Picture two" moves from 3 to 4,
    // and "Picture three" from 4 to 6 after two captions.
    caret(1);
    run("references.caption", {{"chapter", 1}, {"separator", "."}});
    caret(4);  // "Picture two" after the first caption
    // The chapter 1.9 is cut to level 1, and the separator "/" is not accepted, so the expected
    // text has "-". The SEQ result starts again at 1 under the second heading.
    run("references.caption", {{"chapter", 1.9}, {"separator", "/"}});
    caret(6);
    run("references.caption", {{"chapter", 1}, {"separator", "\u2014"}, {"position", "above"}});
    EXPECT_EQ(spelled(para(2)), "Figure {STYLEREF 1 \\s=1}.{SEQ Figure \\* ARABIC \\s 1=1}");
    EXPECT_EQ(spelled(para(5)), "Figure {STYLEREF 1 \\s=2}-{SEQ Figure \\* ARABIC \\s 1=1}");
    EXPECT_EQ(spelled(para(6)), "Figure {STYLEREF 1 \\s=2}\u2014{SEQ Figure \\* ARABIC \\s 1=2}");
    EXPECT_EQ(para(7).text, "Picture three") << "above the block";

    // No chapter numbering for 0, 10 or a string.
    for (const json& chapter : {json(0), json(10), json("2")}) {
        load("Picture");
        run("references.caption", {{"chapter", chapter}});
        EXPECT_EQ(spelled(para(1)), "Figure {SEQ Figure \\* ARABIC=1}") << chapter.dump();
    }
}

TEST_F(Captions, AroundATableAndInOtherStories) {
    load("Before\nAfter");
    doc::table::Table t(1, 1, 100);
    ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::Block(std::move(t))));
    // The path reads block 1, row 0, cell 0, paragraph 0. The caption goes around the whole table,
    // not into the cell, so the table moves from block 1 to block 2.
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 0, 0}, 0});
    run("references.caption", {{"label", "Table"}, {"position", "above"}});
    EXPECT_EQ(spelled(para(1)), "Table {SEQ Table \\* ARABIC=1}");
    EXPECT_TRUE(s.doc.table(doc::StoryRef::Body(), doc::Path::top(2)));

    // In a header the caption goes into the header, where numbering does not reach.
    const std::uint32_t id =
        s.doc.add_part(doc::PartKind::header, doc::Blocks{doc::Block(doc::para::Paragraph::with_text("Logo", {}))});
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Part(id), doc::Path::top(0), 2});
    run("references.caption");
    const doc::para::Paragraph* in_header = s.doc.para(doc::StoryRef::Part(id), doc::Path::top(1));
    ASSERT_TRUE(in_header);
    // Nothing stands after "=" because the field has no result yet.
    EXPECT_EQ(spelled(*in_header), "Figure {SEQ Figure \\* ARABIC=}");
}

}  // namespace
}  // namespace quirewell::engine::testing
