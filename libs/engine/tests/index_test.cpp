// Index entries marked singly and throughout the document, and indexes generated from them:
// sorted entries, page numbers from the page layout, letter headings, run-in lines, columns,
// and entries that follow the index.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "docjson/value.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"
#include "engine/cmd/index/entries.hpp"
#include "engine/cmd/index/rebuild.hpp"
#include "engine/layout_service.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "layout/page/records.hpp"
#include "testing/tools.hpp"

namespace quirewell::engine {
namespace {

using nlohmann::json;
namespace obj = doc::para::obj;

// Checks how index entries are marked and how an index is built from them, using a session with
// the real page layout service. Tests put XE and INDEX fields into paragraphs, either through the
// commands or directly, run the index commands and read the generated paragraphs back. Those lines
// are recognised by their ListEntry style and follow the paragraph holding the INDEX field. Since
// the lines take up space, block numbers and pages after the index change when it is built, and
// several tests recompute them for that reason.
class IndexTest : public testing::CommandTest {
protected:
    IndexTest() {
        Services svc;
        // The printed page numbers come from laying the document out, so the session needs this
        // service before a test builds an index.
        svc.layout = page_layout_service();
        s.set_services(std::move(svc));
    }

    // Puts an XE field with the instruction at the end of the paragraph.
    void entry(uint32_t block, std::string instr) {
        doc::para::Paragraph& p = edit_para(block);
        obj::Field f;
        f.instr = std::move(instr);
        // Appending at the end leaves the offsets of the existing text alone. Several entries in
        // one paragraph therefore keep the order of the calls.
        ASSERT_TRUE(p.insert_object(p.text.size(), f, {}));
    }
    // The index field's block.
    std::size_t index_block() const {
        auto found = cmd::index::index_field(s.doc.body);
        // A missing index is recorded as a failure, but the helper still returns block 0 so that
        // the caller can go on.
        EXPECT_TRUE(found);
        return found ? found->first : 0;
    }
    // The texts of the generated lines after block i.
    std::vector<std::string> lines(std::size_t i) const {
        std::vector<std::string> out;
        for (std::size_t k = i + 1; k < s.doc.body.size(); ++k) {
            const auto* p = s.doc.body[k]->para();
            // The first block that is not a paragraph in the ListEntry style ends the index. Blank
            // separator lines carry the style too and are therefore collected.
            if (!p || p->props->style != std::optional<std::string>("ListEntry")) break;
            out.push_back(p->text);
        }
        return out;
    }
    std::vector<std::string> lines() const { return lines(index_block()); }
    // The instructions of the simple fields of the paragraph.
    std::vector<std::string> instrs(uint32_t block) const {
        std::vector<std::string> out;
        for (const auto& o : para(block).objects)
            if (const auto* f = o.as<obj::Field>()) out.push_back(f->instr);
        return out;
    }
    // Hides the base class's para so that tests can pass a size_t index, which is cast to the
    // 32-bit number the base expects.
    const doc::para::Paragraph& para(std::size_t block) const {
        return CommandTest::para(static_cast<uint32_t>(block));
    }
    // The number of the page showing the position in a layout of the document as it is now.
    std::uint32_t page_now(const doc::Pos& at) {
        // The layout is redone first, because a command may have changed the document since the
        // last one. A result of 0 means that the layout shows no caret at the position.
        s.relayout();
        auto laid = s.layout();
        auto box = s.services.layout.caret_on(*laid, at, 0);
        return box ? laid->pages[box->page].number : 0;
    }
};

TEST(IndexClean, QuotesAndControlCharactersGoAndTheTextIsCut) {
    EXPECT_EQ(cmd::index::clean("  the \"big\" cat\t\n"), "the big cat");
    // Covers a control character of one byte, 7F, and one that takes two bytes in UTF-8, C2 85.
    // The second must go as a whole, or a stray byte would stay behind.
    EXPECT_EQ(cmd::index::clean("a\x7f\xc2\x85z"), "az");
    EXPECT_EQ(cmd::index::clean("Fish: \\Cod"), "Fish: \\Cod");
    // The leading quote goes first and does not count. The 198 x's and two spaces then make up
    // exactly 200 characters, so the cut drops the y's and trimming leaves 198.
    std::string long_text = "\"" + std::string(198, 'x') + "  " + std::string(50, 'y');
    EXPECT_EQ(cmd::index::clean(long_text), std::string(198, 'x')) << "cut at 200, then trimmed";
    std::string wide;
    // Each é takes two bytes, so the 210 characters are 420 bytes, and the cut at 200 characters
    // leaves 400.
    for (int i = 0; i < 210; ++i) wide += "é";
    EXPECT_EQ(cmd::index::clean(wide).size(), 400u) << "200 characters, not bytes";
}

TEST_F(IndexTest, MarkEntryWritesTheInstructionAfterTheSelection) {
    load("The cat sat");
    // The selection runs backwards, from offset 7 to offset 4. The field must still land behind
    // the word, at the larger of the two offsets.
    s.selection = Selection{doc::Pos::body(0, 7), doc::Pos::body(0, 4)};
    EXPECT_EQ(run("references.markEntry"), (json{{"entry", "cat"}, {"marked", 1}}));
    EXPECT_EQ(instrs(0), (std::vector<std::string>{"XE \"cat\""}));
    EXPECT_EQ(para(0).text, "The cat\xEF\xBF\xBC sat");
    EXPECT_TRUE(para(0).run_ranges().size() >= 1);

    caret(0, 0);
    // The cross reference takes the place of a page range, so the bookmark "none" is not looked up
    // here and no \r is written. The sub-entry is trimmed, and "yes" is not a boolean, so italic
    // adds no \i.
    run("references.markEntry", {{"entry", "Animals"},
                                 {"subentry", " Cats "},
                                 {"crossReference", "See Felines"},
                                 {"bookmark", "none"},
                                 {"bold", true},
                                 {"italic", "yes"}});
    EXPECT_EQ(instrs(0).front(), "XE \"Animals:Cats\" \\t \"See Felines\" \\b");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 0))) << "the caret stays before the entry";
    caret(0, 0);
    // This cross reference is empty once its quotes and spaces are cleaned away. The bookmark
    // therefore counts again, and as it does not exist the command fails.
    EXPECT_EQ(fails("references.markEntry", {{"entry", "A"}, {"crossReference", "\" \""}, {"bookmark", "none"}}),
              "bad parameters: no bookmark `none`");
    EXPECT_EQ(fails("references.markEntry"), "bad parameters: select a word or give `entry`");
    EXPECT_EQ(fails("references.markEntry", {{"entry", "\"  \""}}), "bad parameters: select a word or give `entry`");
}

TEST_F(IndexTest, MarkEntryTakesABookmarkOfTheMainText) {
    load("Range text");
    doc::para::Paragraph& p = **s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
    ASSERT_TRUE(p.insert_object(0, obj::BookmarkStart{"Span"}, {}));
    caret(0, 0);
    run("references.markEntry", {{"entry", "Range"}, {"bookmark", "Span"}, {"italic", true}});
    EXPECT_EQ(instrs(0).front(), "XE \"Range\" \\r Span \\i");
    // Bookmark names are compared exactly: neither a difference in case nor a leading space is
    // forgiven.
    EXPECT_EQ(fails("references.markEntry", {{"entry", "Range"}, {"bookmark", "span"}}),
              "bad parameters: no bookmark `span`");
    EXPECT_EQ(fails("references.markEntry", {{"entry", "Range"}, {"bookmark", " Span"}}),
              "bad parameters: no bookmark ` Span`");
}

TEST_F(IndexTest, MarkAllMarksTheFirstWholeWordOfEveryParagraph) {
    load("A cat. (cat) cat\ncats and bobcat\nthe cat\nlisted cat");
    // Gives the last paragraph the style of generated lines, so that its "cat" is skipped although
    // it is a whole word.
    s.doc.body[3].make_mut().para()->props.mut().style = "ListEntry";
    const json args{{"entry", "cat"}, {"all", true}};
    // Paragraph 0 has three whole matches but gets one entry, at the first. "cats" and "bobcat" in
    // paragraph 1 are not whole words, so paragraphs 0 and 2 make the count of 2.
    EXPECT_EQ(run("references.markEntry", args), (json{{"entry", "cat"}, {"marked", 2}}));
    EXPECT_EQ(para(0).text, "A cat\xEF\xBF\xBC. (cat) cat");
    EXPECT_TRUE(instrs(1).empty());
    EXPECT_EQ(para(2).text, "the cat\xEF\xBF\xBC");
    EXPECT_TRUE(instrs(3).empty()) << "generated lists are left alone";
    EXPECT_EQ(run("references.markEntry", args)["marked"], 0) << "the same entry is there already";
    // Bold changes the instruction to one these paragraphs do not hold yet, so both are marked
    // again. Repeats are recognised by the instruction, not by the entry's words alone.
    EXPECT_EQ(run("references.markEntry", {{"entry", "cat"}, {"all", true}, {"bold", true}})["marked"], 2);
    // The text looked for may differ from the entry: "bobcat" is found and marked as "Felines".
    EXPECT_EQ(run("references.markEntry", {{"entry", "Felines"}, {"text", "bobcat"}, {"all", true}})["marked"], 1);
    EXPECT_EQ(instrs(1), (std::vector<std::string>{"XE \"Felines\""}));
    EXPECT_EQ(fails("references.markEntry", {{"entry", "x"}, {"text", ""}, {"all", true}}),
              "bad parameters: nothing to look for");
}

// Mark All leaves the selection on the text it covered: one behind a new entry in its paragraph
// moves over the entry's placeholder, one before it stays.
TEST_F(IndexTest, MarkAllKeepsTheSelectionOnItsText) {
    load("the cat sat here\nno match");
    s.selection = Selection{doc::Pos::body(0, 8), doc::Pos::body(0, 11)};  // "sat"
    run("references.markEntry", {{"entry", "cat"}, {"text", "cat"}, {"all", true}});
    ASSERT_EQ(para(0).text, "the cat\xEF\xBF\xBC sat here");
    // The new placeholder stands before the selection and takes three bytes, so 8 to 11 becomes 11
    // to 14.
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 11), doc::Pos::body(0, 14)}));
    EXPECT_EQ(s.selected_text(), "sat");
    caret(0, 2);
    run("references.markEntry", {{"entry", "sat"}, {"text", "sat"}, {"all", true}});
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 2))) << "a caret before the entry stays";
}

// An index that gains a line moves the paragraphs after it; the selection stays on its text.
TEST_F(IndexTest, TheSelectionAfterAnIndexStaysOnItsText) {
    load("Index here\ncat text\ndog text\nafter text");
    caret(0, 0);
    run("references.markEntry", {{"entry", "cat"}, {"text", "cat"}, {"all", true}});
    caret(0, 10);
    run("references.index", {{"headings", false}});
    // Finds the last paragraph by its text, because its block number changes with the length of
    // the index. It is called again after the update to get the number valid then.
    const auto after = [&] {
        for (std::uint32_t b = 0; b < s.doc.body.size(); ++b)
            if (para(b).text == "after text") return b;
        return 0u;
    };
    s.selection = Selection{doc::Pos::body(after(), 6), doc::Pos::body(after(), 10)};
    // The index was built with "cat" alone. Marking "dog" adds a second line at the update, which
    // pushes the selected paragraph down by one block.
    run("references.markEntry", {{"entry", "dog"}, {"text", "dog"}, {"all", true}});
    run("references.updateIndex");
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(after(), 6), doc::Pos::body(after(), 10)}));
    EXPECT_EQ(s.selected_text(), "text");
}

TEST_F(IndexTest, TheIndexSortsEntriesWithHeadingsAndSubEntries) {
    load("Index:\nbanana text\napple text\nApricot text\nzebra\ncats");
    entry(1, "XE \"banana\"");
    entry(2, "XE \"apple\" \\b");
    entry(3, "XE \"Apricot\"");
    entry(3, "XE \"apple\"");
    entry(4, "XE \"Zebra:striped\"");
    entry(5, "XE \"Animals:Cats\" \\t \"See Felines\"");
    // An entry made up of nothing but separators has no usable level and must not produce a line.
    entry(5, "XE \"::\"");
    caret(0, 6);
    run("references.index");
    const std::size_t i = index_block();
    EXPECT_EQ(i, 1u) << "the paragraph was split at the caret";
    EXPECT_EQ(para(i).text, "Index\xEF\xBF\xBC");
    EXPECT_EQ(para(i).props->style, std::optional<std::string>("Heading1"));
    EXPECT_EQ(instrs(i), (std::vector<std::string>{"INDEX \\h \"A\""}));
    // Sorting ignores case, so "apple" comes before "Apricot". "Animals" and "Zebra" have no entry
    // of their own and print without a page number, and a cross reference stands where the page
    // would.
    EXPECT_EQ(lines(), (std::vector<std::string>{"A", "Animals", "Cats. See Felines", "apple, 1", "Apricot, 1", "B",
                                                 "banana, 1", "Z", "Zebra", "striped, 1"}));
    // The bold reference of apple stays bold although its second field is plain.
    const std::size_t apple = i + 4;
    ASSERT_EQ(para(apple).text, "apple, 1");
    // Properties are read for the character before the offset: 8 is the end of "apple, 1", just
    // behind the page number, while 5 is just behind the word. The emphasis belongs to the number
    // alone.
    EXPECT_EQ(para(apple).props_at(8).bold, std::optional<bool>(true));
    EXPECT_EQ(para(apple).props_at(5).bold, std::nullopt);
    EXPECT_EQ(para(i + 3).props_at(7).italic, std::optional<bool>(true)) << "the cross reference is italic";
    EXPECT_EQ(para(i + 3).props_at(5).italic, std::nullopt);
    EXPECT_EQ(para(i + 3).props->indentLeft, std::optional<float>(36.0f));
    // Main entries indent by 18 points with a first line of -18, so the first line starts at the
    // margin and wrapped lines hang. Sub-entries indent by 36.
    EXPECT_EQ(para(i + 2).props->indentLeft, std::optional<float>(18.0f));
    EXPECT_EQ(para(i + 2).props->indentFirst, std::optional<float>(-18.0f));
    EXPECT_FALSE(para(i + 2).props->tabs);
    ASSERT_TRUE(s.doc.styles.get("ListEntry"));
    EXPECT_TRUE(s.doc.styles.get("ListEntry")->hidden);
    EXPECT_EQ(s.doc.styles.get("ListEntry")->para.spaceAfter, std::optional<float>(4.0f));

    // Updating keeps one set of lines; changed settings rewrite the existing field.
    run("references.updateIndex");
    // The count is still 10 because an update replaces the old lines; if it added new ones after
    // them there would be 20.
    EXPECT_EQ(lines().size(), 10u);
    // Running the command with an index already present changes that field. Turning headings off
    // drops \h, and runIn writes \r.
    run("references.index", {{"headings", false}, {"type", "runIn"}});
    EXPECT_EQ(instrs(index_block()), (std::vector<std::string>{"INDEX \\r"}));
    // In run-in form the sub-entries join their main entry's line after a colon, and the letter
    // lines are gone.
    EXPECT_EQ(lines(), (std::vector<std::string>{"Animals: Cats. See Felines", "apple, 1", "Apricot, 1", "banana, 1",
                                                 "Zebra: striped, 1"}));
}

TEST_F(IndexTest, RunInLinesAndBlankLineHeadings) {
    load("Idx\nfish\nmore fish\nalpha\nbeta");
    entry(1, "XE \"Fish:Cod\"");
    entry(2, "XE \"Fish:Eel:Smoked\"");
    entry(3, "XE \"Alpha\"");
    entry(4, "XE \"Beta\"");
    // An empty \h value asks for a blank line between letter groups in place of a letter. None
    // stands before the first group.
    entry(0, "INDEX \\r \\h \"\"");
    run("references.updateIndex");
    // A third level cannot be nested in a run-in line, so it is written as "Eel, Smoked". "Eel"
    // has no field of its own and therefore appears without a page.
    EXPECT_EQ(lines(0), (std::vector<std::string>{"Alpha, 1", "", "Beta, 1", "", "Fish: Cod, 1; Eel; Eel, Smoked, 1"}));
}

TEST_F(IndexTest, EntriesSortInTheLanguageOfTheIndex) {
    load("Idx\nchata\nhrad\ncena");
    entry(1, "XE \"chata\"");
    entry(2, "XE \"hrad\"");
    entry(3, "XE \"cena\"");
    entry(0, "INDEX \\h \"A\"");
    run("references.updateIndex");
    EXPECT_EQ(lines(0), (std::vector<std::string>{"C", "cena, 1", "chata, 1", "H", "hrad, 1"}))
        << "no language: ch is c followed by h";
    // The language comes from the document's default character properties. The same three fields
    // are sorted again, so the new order and the separate "Ch" heading come from the language
    // alone.
    s.doc.styles.defaultChr.lang = "cs-CZ";
    run("references.updateIndex");
    EXPECT_EQ(lines(0), (std::vector<std::string>{"C", "cena, 1", "H", "hrad, 1", "Ch", "chata, 1"}))
        << "Czech: ch is a letter of its own after h";
    EXPECT_EQ(para(1).props->indentLeft, std::optional<float>(18.0f)) << "a heading is laid out like a main entry";
    EXPECT_EQ(para(1).props->indentFirst, std::optional<float>(-18.0f));
}

TEST_F(IndexTest, ColumnsGetASectionOfTheirOwnAndGoAgainWithOneColumn) {
    load("Before\nword\nAfter");
    entry(1, "XE \"word\"");
    caret(1, 0);
    run("references.index", {{"columns", 3}, {"rightAlign", true}, {"headings", false}, {"tabLeader", "hyphen"}});
    const std::size_t i = index_block();
    // Columns and right alignment are stored in the field as \c and \e, but the tab leader is not.
    // An update therefore has to take the leader from the lines already there.
    EXPECT_EQ(instrs(i), (std::vector<std::string>{"INDEX \\c \"3\" \\e \"\t\""}));
    ASSERT_EQ(lines(i), (std::vector<std::string>{"word\t1"}));
    // US Letter, one-inch margins, 36 pt between columns: (468 - 72) / 3 - 0.5.
    const auto& tabs = para(i + 1).props->tabs;
    ASSERT_TRUE(tabs && tabs->size() == 1);
    // With 468 points of text width, two gaps of 36 leave 396, and a third of that is 132. The tab
    // stands half a point inside the column's edge.
    EXPECT_FLOAT_EQ(tabs->front().pos, 131.5f);
    EXPECT_EQ(tabs->front().align, doc::props::TabAlign::right);
    EXPECT_EQ(tabs->front().leader, doc::props::TabLeader::hyphen);
    ASSERT_TRUE(para(i).section) << "the text before keeps its own section";
    // A section is stored on its last paragraph. The one on block i closes the part before the
    // lines, with the index title in it, and the one on the single generated line holds the three
    // columns.
    ASSERT_TRUE(para(i + 1).section);
    EXPECT_EQ(para(i + 1).section->columns.count, 3u);
    EXPECT_EQ(para(i + 1).section->start, doc::section::SectionStart::continuous);
    // The text after the index has to start as continuous, or it would move to a new page.
    EXPECT_EQ(s.doc.lastSection.start, doc::section::SectionStart::continuous);

    // The leader survives an update through the old lines; one column takes the sections away.
    run("references.updateIndex");
    EXPECT_EQ(para(i + 1).props->tabs->front().leader, doc::props::TabLeader::hyphen);
    ASSERT_TRUE(para(i + 1).section);
    // This call gives no tabLeader, so the hyphens must be carried over from the old lines even
    // though the columns change.
    run("references.index", {{"columns", 1}, {"headings", false}, {"rightAlign", true}});
    EXPECT_FALSE(para(i).section);
    EXPECT_FALSE(para(i + 1).section);
    EXPECT_EQ(para(i + 1).props->tabs->front().leader, doc::props::TabLeader::hyphen) << "the old lines' leader";
    // With one column the whole width of 468 counts, again less half a point.
    EXPECT_FLOAT_EQ(para(i + 1).props->tabs->front().pos, 467.5f);
    EXPECT_EQ(s.doc.lastSection.start, doc::section::SectionStart::nextPage) << "the removed break's start";
}

TEST_F(IndexTest, ColumnArgumentsAndSwitchesFallBack) {
    // Numbers are cut and then held between 1 and 4: 2.9 gives 2, -3 gives 1 and 9 gives 4. One
    // column writes no \c. Values of the wrong type, such as "3" or "no", are ignored and the
    // default stays.
    const std::pair<json, const char*> cases[] = {
        {json{{"columns", 2.9}}, "INDEX \\h \"A\" \\c \"2\""}, {json{{"columns", -3}}, "INDEX \\h \"A\""},
        {json{{"columns", 9}}, "INDEX \\h \"A\" \\c \"4\""},   {json{{"columns", "3"}}, "INDEX \\h \"A\""},
        {json{{"headings", "no"}}, "INDEX \\h \"A\""},         {json{{"type", "indented"}}, "INDEX \\h \"A\""},
    };
    for (const auto& [args, want] : cases) {
        load("x");
        run("references.index", args);
        EXPECT_EQ(instrs(index_block()).front(), want) << args.dump();
    }
    // \c "0", "x" or no value give one column; "9" gives four.
    for (const auto& [sw, count] : std::vector<std::pair<std::string, uint32_t>>{
             {"\\c \"0\"", 1}, {"\\c \"x\"", 1}, {"\\c", 1}, {"\\c \"9\"", 4}, {"\\c \" +2 \"", 2}}) {
        load("Idx\nword");
        entry(1, "XE \"word\"");
        entry(0, "INDEX " + sw);
        run("references.updateIndex");
        const auto* sect = para(1).section.get();
        // With one column the line may carry no section at all, and that counts as 1 here.
        EXPECT_EQ(sect ? sect->columns.count : 1u, count) << sw;
    }
}

TEST_F(IndexTest, AnIndexFieldInATableIsNotFound) {
    load("x");
    // Builds a table of one cell that holds an INDEX field. The search covers paragraphs standing
    // directly in the body, so this field must not be taken for the document's index.
    doc::table::Table t;
    t.rows.resize(1);
    t.rows[0].cells.resize(1);
    doc::para::Paragraph inner;
    obj::Field f;
    f.instr = "INDEX";
    ASSERT_TRUE(inner.insert_object(0, f, {}));
    t.rows[0].cells[0].blocks.push_back(doc::para_block(inner));
    ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(0), doc::Block(std::move(t))));
    EXPECT_FALSE(cmd::index::index_field(s.doc.body));
    caret(1, 0);
    run("references.index");
    // The table is block 0 and the caret's paragraph is block 1. Splitting that paragraph puts the
    // new index in block 2.
    EXPECT_EQ(index_block(), 2u) << "a new index before the paragraph split at the caret";
}

TEST_F(IndexTest, PageNumbersOfEntriesAfterTheIndexComeFromTheFinishedDocument) {
    // The leading line break makes an empty first paragraph for the index, so "Word k" is in block
    // k + 1, as the next loop expects.
    std::string text = "\n";
    const int count = 120;
    for (int k = 0; k < count; ++k) text += "Word " + std::to_string(k) + "\n";
    load(text);
    for (int k = 0; k < count; ++k) entry(static_cast<uint32_t>(k + 1), "XE \"Entry " + std::to_string(k) + "\"");
    // What each line should say: the page of its field in a layout of the document as it ends up.
    auto check = [&](const char* when) {
        const std::size_t i = index_block();
        std::map<std::string, std::string> printed;
        for (const std::string& line : lines(i)) {
            // Splits at the last comma, as in "Entry 5, 4", which gives the name "Entry 5" and the
            // page "4".
            const std::size_t comma = line.rfind(", ");
            if (comma != std::string::npos) printed[line.substr(0, comma)] = line.substr(comma + 2);
        }
        // Makes sure that each entry has its line before pages are compared; otherwise a missing
        // line would just look like an empty page number.
        ASSERT_EQ(printed.size(), static_cast<std::size_t>(count)) << when;
        int wrong = 0;
        // The 120 index lines push the marked words to later pages. The expected numbers must
        // therefore come from a fresh layout that includes the finished index.
        s.relayout();
        const auto laid = s.layout();
        for (std::size_t b = i + 1; b < s.doc.body.size(); ++b) {
            const auto* p = s.doc.body[b]->para();
            for (std::size_t off : p->object_offsets()) {
                const auto* f = p->object_at(off)->as<obj::Field>();
                if (!f) continue;
                // Takes the name out of the instruction: four characters, XE with its space and
                // quote, come before it and one quote after. For "Entry 5" the instruction has 12
                // characters, and 12 - 5 gives the 7 of the name.
                const std::string name = f->instr.substr(4, f->instr.size() - 5);
                const auto box = s.services.layout.caret_on(*laid, doc::Pos::body(static_cast<uint32_t>(b), off), 0);
                const std::string want = box ? std::to_string(laid->pages[box->page].number) : "(none)";
                // Each mismatch is counted, but just the first three are written out, to keep a
                // broken run readable.
                if (printed[name] != want && ++wrong <= 3)
                    ADD_FAILURE() << when << ": " << name << " printed " << printed[name] << ", laid out on " << want;
            }
        }
        EXPECT_EQ(wrong, 0) << when;
    };
    caret(0, 0);
    s.layout();  // the window has laid the document out before the command
    run("references.index", {{"headings", false}});
    check("inserted");
    // The last line must name a page beyond 3. This shows that the index really moved its entries,
    // since a document of one page would pass the comparison without testing anything.
    EXPECT_GT(std::stoi(lines(index_block()).back().substr(lines(index_block()).back().rfind(' ') + 1)), 3);
    s.layout();
    // The second round starts with the old lines in place, so the numbers must also hold when an
    // index is replaced by one of the same length.
    run("references.updateIndex");
    check("updated");
}

TEST_F(IndexTest, BookmarkRangesPrintTheirFirstAndLastPage) {
    std::string text = "Idx\nstart";
    for (int k = 0; k < 80; ++k) text += "\nfiller " + std::to_string(k);
    text += "\nend";
    load(text);
    // The number of the last block is taken before the index exists. The three lines generated
    // later move this block to last + 3, where its page is looked up.
    const uint32_t last = static_cast<uint32_t>(s.doc.body.size() - 1);
    ASSERT_TRUE(
        (**s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(1))).insert_object(0, obj::BookmarkStart{"Span"}, {}));
    ASSERT_TRUE(
        (**s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(last))).insert_object(0, obj::BookmarkEnd{"Span"}, {}));
    // "Short" has a start but no end, so its entry prints one page. An entry naming a bookmark
    // that does not exist prints the page of its own field.
    ASSERT_TRUE(
        (**s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(1))).insert_object(0, obj::BookmarkStart{"Short"}, {}));
    entry(1, "XE \"Range\" \\r Span");
    entry(1, "XE \"Lone\" \\r Short");
    entry(1, "XE \"Missing\" \\r Nowhere");
    entry(0, "INDEX");
    run("references.updateIndex");
    const std::string end_page = std::to_string(page_now(doc::Pos::body(last + 3, 0)));
    // If the end were still on page 1, the range would not show two different pages and the test
    // would prove nothing.
    ASSERT_NE(end_page, "1");
    EXPECT_EQ(lines(0), (std::vector<std::string>{"Lone, 1", "Missing, 1", "Range, 1–" + end_page}));
}

TEST_F(IndexTest, TwoEntriesOnOnePageGiveOneNumberAndPagesKeepFieldOrder) {
    std::string text = "Idx\na";
    // Filler pushes the last paragraph onto a later page, so that "cat" has two fields on page 1
    // and one further on.
    for (int k = 0; k < 70; ++k) text += "\nfiller";
    text += "\nb";
    load(text);
    const uint32_t b = static_cast<uint32_t>(s.doc.body.size() - 1);
    entry(1, "XE \"cat\"");
    entry(1, "XE \"cat\" \\i");
    entry(b, "XE \"cat\"");
    entry(0, "INDEX");
    run("references.updateIndex");
    // The index adds one line above, which moves the last paragraph from b to b + 1.
    const std::string later = std::to_string(page_now(doc::Pos::body(b + 1, 0)));
    ASSERT_EQ(lines(0), (std::vector<std::string>{"cat, 1, " + later}));
    // In "cat, 1, " and the later page, offset 6 is just behind the first number and offset 9 is
    // behind the first digit of the second. Italic belongs to page 1 alone, where one of the two
    // merged fields asked for it.
    EXPECT_EQ(para(1).props_at(6).italic, std::optional<bool>(true)) << "either field's italic counts";
    EXPECT_EQ(para(1).props_at(9).italic, std::nullopt);
}

// The index and a bibliography saved as DOCX: python-docx finds their instructions, the
// entry fields and the sources part, and our reader gives them back.
TEST_F(IndexTest, SavedIndexAndBibliographyReadBack) {
    load("Intro\nThe cat sat\nEnd");
    run("references.sources",
        {{"add",
          {{"tag", "Smi20"}, {"kind", "book"}, {"author", "Smith, John"}, {"year", "2020"}, {"title", "Cats"}}}});
    caret(1, 3);
    run("references.citation", {{"tag", "Smi20"}});
    // The citation at offset 3 put a three-byte placeholder before " cat", so the word now runs
    // from 7 to 10 instead of 4 to 7.
    s.selection = Selection{doc::Pos::body(1, 7), doc::Pos::body(1, 10)};
    run("references.markEntry", {{"entry", "cat"}, {"all", true}});
    caret(2, 3);
    run("references.bibliography");
    // The bibliography added blocks, so the last paragraph is looked up again from the body's
    // size.
    caret(static_cast<uint32_t>(s.doc.body.size() - 1), 0);
    run("references.index");
    auto bytes = docx::write::write_as(s.doc, docx::Flavor::Document);
    ASSERT_TRUE(bytes);

    auto back = docx::read::read(*bytes);
    ASSERT_TRUE(back) << back.error().message();
    ASSERT_EQ(back->sources.size(), 1u);
    EXPECT_EQ(docjson::to_value(back->sources[0]), docjson::to_value(s.doc.sources[0]));
    // Reduces a document to one line per paragraph with its style, text and each field's
    // instruction and result. The documents before saving and after reading can then be compared,
    // and a mismatch shows the paragraph.
    auto summary = [](const doc::Document& d) {
        std::vector<std::string> out;
        for (std::size_t b = 0; b < d.body.size(); ++b) {
            const auto* p = d.body[b]->para();
            if (!p) continue;
            std::string line = p->props->style.value_or("") + "|" + p->text;
            for (const auto& o : p->objects)
                if (const auto* f = o.as<obj::Field>()) line += "|" + f->instr + "=" + f->result;
            out.push_back(line);
        }
        return out;
    };
    EXPECT_EQ(summary(*back), summary(s.doc));

    // The check with python-docx depends on the installed package and comes last, so the
    // comparison with our own reader has already run when the test returns here.
    if (!quirewell::testing::tool_present(quirewell::testing::python_has("docx"), "python3-docx")) return;
    const std::string path = quirewell::testing::temp_file(std::string_view(bytes->data(), bytes->size()), ".docx");
    // Fields may be written as one simple element or as separate instruction text, and the script
    // prints both kinds in document order. It then lists the generated lines and the custom XML
    // item that holds the source's tag.
    const std::string script =
        "import docx,sys\n"
        "from docx.oxml.ns import qn\n"
        "d=docx.Document(sys.argv[1])\n"
        "for e in d.element.body.iter():\n"
        "    if e.tag==qn('w:fldSimple'): print('field', e.get(qn('w:instr')).strip())\n"
        "    elif e.tag==qn('w:instrText') and e.text.strip(): print('field', e.text.strip())\n"
        "print([p.text for p in d.paragraphs if p.style.name=='List Entry'])\n"
        "for part in d.part.package.iter_parts():\n"
        "    if str(part.partname).startswith('/customXml/item') and b'Smi20' in part.blob: print('sources', part.partname)\n";
    const std::string script_path = quirewell::testing::temp_file(script, ".py");
    const auto [status, out] = quirewell::testing::run("/usr/bin/python3 '" + script_path + "' '" + path + "'");
    // Both temporary files are removed before the results are checked, whatever the script
    // returned.
    std::filesystem::remove(path);
    std::filesystem::remove(script_path);
    EXPECT_EQ(status, 0);
    // The bibliography's line uses the same List Entry style as the index lines, which is why it
    // comes first in the list of generated paragraphs.
    EXPECT_EQ(out,
              "field CITATION Smi20\n"
              "field XE \"cat\"\n"
              "field BIBLIOGRAPHY\n"
              "field INDEX \\h \"A\"\n"
              "['Smith, J. (2020). Cats.', 'C', 'cat, 1']\n"
              "sources /customXml/item1.xml\n");
}
}  // namespace
}  // namespace quirewell::engine
