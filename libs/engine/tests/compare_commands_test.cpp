// Compare and Combine through Session::run: the alignment of blocks and words, the tracked
// insertions, deletions and formatting changes the result carries, its answer and its errors,
// and the result accepted, rejected and saved as DOCX.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/table.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"
#include "engine/cmd/tools/compare_align.hpp"
#include "engine/cmd/tools/compare_align_internal.hpp"
#include "engine/io/io.hpp"
#include "engine/io/save.hpp"
#include "engine/services.hpp"
#include "python_peer.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"

namespace quirewell::engine {
namespace {

using cmd::tools::CompareOptions;
using cmd::tools::Op;
using nlohmann::json;
namespace fs = std::filesystem;

// A paragraph's text with its tracked marks: deleted runs as [-…], inserted ones as [+…].
std::string marked(const doc::para::Paragraph& p) {
    // Runs cover the text in order and store only a length in bytes, so the running offset `at`
    // finds where each one begins. Neighbouring runs aren't joined: two inserted runs with
    // different formatting would show as two brackets.
    std::string out;
    std::size_t at = 0;
    for (const auto& run : p.runs) {
        const std::string piece = p.text.substr(at, run.len);
        at += run.len;
        // The test is for a mark being present, not for its value: revision index 0 is a real
        // mark, as the insertions of a first comparison carry it. A run that is both inserted and
        // deleted shows as deleted.
        if (run.props->del)
            out += "[-" + piece + "]";
        else if (run.props->ins)
            out += "[+" + piece + "]";
        else
            out += piece;
    }
    return out;
}

// The body as marked texts, a table as "table(" its cells' marked texts ")".
std::vector<std::string> marked_body(const doc::Document& d) {
    // Each block gives one string, so the vector's size also checks the number of blocks. Cells
    // must hold paragraphs only, since a nested table would make para() null here. Row ends aren't
    // shown: cells "one" and "two" give "table(one|two|)" whether they share a row or not.
    std::vector<std::string> out;
    for (const auto& b : d.body) {
        if (const auto* p = b->para()) {
            out.push_back(marked(*p));
            continue;
        }
        std::string t = "table(";
        for (const auto& row : b->table()->rows)
            for (const auto& cell : row.cells)
                for (const auto& cb : cell.blocks) t += marked(*cb->para()) + "|";
        out.push_back(t + ")");
    }
    return out;
}

// Makes a single row with one cell for each string. The list's length sets the column count, so
// the tables differ only in their texts.
doc::table::Table table_of(const std::vector<std::string>& cells) {
    doc::table::Table t(1, cells.size(), 300);
    for (std::size_t c = 0; c < cells.size(); ++c) {
        // A new cell already holds an empty paragraph as its first block. Blocks are shared and
        // read-only, so make_mut is needed to get one that can be written to.
        auto& p = *t.rows[0].cells[c].blocks[0].make_mut().para();
        (void)p.insert_text(0, cells[c], {});
    }
    return t;
}

// Strings stand in for blocks or words here: the alignment needs nothing but equality of its
// elements.
std::vector<Op> ops_of(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    return cmd::tools::lcs_ops(a, b);
}

// Same uses up one element of both lists, Delete one of the first and Insert one of the second. So
// Same plus Delete counts the first list and Same plus Insert the second, which also holds when
// either list is empty.
TEST(CompareAlign, EditScripts) {
    using V = std::vector<std::string>;
    // The shared "a" and "c" frame the change, and the replaced middle gives its deletion before
    // its insertion. Marked text relies on this order, showing old words ahead of new ones.
    EXPECT_EQ(ops_of(V{"a", "b", "c"}, V{"a", "x", "c"}), (std::vector{Op::Same, Op::Delete, Op::Insert, Op::Same}));
    EXPECT_EQ(ops_of(V{"a"}, V{"b"}), (std::vector{Op::Delete, Op::Insert}));
    EXPECT_EQ(ops_of(V{}, V{"a", "b"}), (std::vector{Op::Insert, Op::Insert}));
    EXPECT_EQ(ops_of(V{"a", "b"}, V{}), (std::vector{Op::Delete, Op::Delete}));
    // A tie deletes first; the common suffix closes the script.
    EXPECT_EQ(ops_of(V{"a", "b", "z"}, V{"b", "a", "z"}), (std::vector{Op::Delete, Op::Same, Op::Insert, Op::Same}));
}

// The limit counts only what remains between the common start and end. Past it the alignment gives
// up matches rather than time, but the script must still account for every element of both lists.
TEST(CompareAlign, MiddlesBeyondTheLimitAreDeletedThenInserted) {
    std::vector<std::string> a, b;
    for (int k = 0; k < 5000; ++k) {
        a.push_back("a" + std::to_string(k));
        b.push_back("b" + std::to_string(k));
    }
    // With nothing in common, 5000 deletions are followed by 5000 insertions, 10000 steps in all.
    std::vector<Op> expected(10000, Op::Insert);
    std::fill_n(expected.begin(), 5000, Op::Delete);
    EXPECT_EQ(ops_of(a, b), expected);

    // The one element both share lies beyond the 4000th of the original's middle: never matched.
    a[4500] = "shared";
    // Index 10 is well inside the revised side's limit, so the position in the original alone
    // prevents the match.
    b[10] = "shared";
    EXPECT_EQ(ops_of(a, b), expected);
    // Within both limits it is matched.
    a[4500] = "a4500";
    // Index 3000 is now within the first 4000 of the original and index 10 within those of the
    // other side, so the pair can be found.
    a[3000] = "shared";
    const auto ops = ops_of(a, b);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), Op::Same), 1);
    // One match replaces a deletion and an insertion with a single step: 4999 + 4999 + 1 = 9999.
    EXPECT_EQ(ops.size(), 9999u);
}

// Tokens joined together give back the text exactly, which lets a merged paragraph be built from
// them. A word owns the one space after it, so replacing "brown " with "red " leaves the spacing
// around it intact.
TEST(CompareAlign, TokensAndKeys) {
    using V = std::vector<std::string>;
    EXPECT_EQ(cmd::tools::tokens("one two ", false), (V{"one ", "two "}));
    EXPECT_EQ(cmd::tools::tokens("one  two", false), (V{"one ", " ", "two"}));
    // Only the plain space ends a word. A tab or a no-break space stays inside the token, so this
    // whole text counts as one word.
    EXPECT_EQ(cmd::tools::tokens("one\ttwo\u00A0three", false), (V{"one\ttwo\u00A0three"}));
    EXPECT_EQ(cmd::tools::tokens("", false), V{});
    // Character level splits by code point, not by byte: the two bytes of é stay together, as
    // cutting between them would leave invalid UTF-8 in a run.
    EXPECT_EQ(cmd::tools::tokens("h\u00E9 ", true), (V{"h", "\u00E9", " "}));

    // Keys serve only for comparing. Without white space differences, inner runs shrink to one
    // space and the ends are trimmed; a tab counts as white space here, although it doesn't split
    // tokens.
    CompareOptions loose;
    loose.white_space = false;
    EXPECT_EQ(loose.key("two  words "), loose.key(" two words"));
    EXPECT_EQ(loose.key(" two \t words "), "two words");
    EXPECT_NE(loose.key("Word"), loose.key("WORD"));
    loose.case_changes = false;
    EXPECT_EQ(loose.key("Word"), loose.key("WORD"));
    // Case folding covers letters beyond ASCII: Greek capitals must become their small forms too.
    EXPECT_EQ(loose.key("\u0394\u0399\u0391"), "\u03B4\u03B9\u03B1");
    const CompareOptions strict;
    EXPECT_EQ(strict.key(" a  b "), " a  b ");
}

TEST(CompareAlign, TableKeysAndMarking) {
    const doc::Block table(table_of({"left", "right"}));
    const CompareOptions options;
    // The length is given because the key begins with a NUL, at which a plain C string would end:
    // 1 + 5 + 1 + 4 + 1 + 5 = 17 bytes. That leading NUL keeps a table from ever matching a
    // paragraph that reads "table", which the next check covers.
    EXPECT_EQ(cmd::tools::detail::block_key(options, table), std::string("\0table\0left\tright", 17));
    EXPECT_EQ(cmd::tools::detail::block_key(options, doc::Block(doc::para::Paragraph::with_text("table", {}))),
              "table");

    // Sixteen levels of nesting: the innermost table's text is left out of the key.
    doc::table::Table nest = table_of({"deep"});
    // Each pass wraps the previous table in a new one, so after 16 passes "deep" sits in the
    // seventeenth table counted from outside. The limit bounds the recursion, at the price that
    // tables differing only below it get equal keys.
    for (int level = 0; level < 16; ++level) {
        doc::table::Table outer = table_of({"x"});
        // The nested table goes after the cell's own paragraph, so each level still adds its "x"
        // to the key.
        outer.rows[0].cells[0].blocks.push_back(doc::SharedBlock::make(doc::Block(std::move(nest))));
        nest = std::move(outer);
    }
    const std::string key = cmd::tools::detail::block_key(options, doc::Block(nest));
    EXPECT_EQ(key.find("deep"), std::string::npos);
    EXPECT_NE(key.find("x\tx"), std::string::npos);

    const auto del = [](doc::props::CharProps& c) { c.del = 7; };
    const doc::Block marked_table = cmd::tools::mark_block(doc::Block(table_of({"a", "b"})), del, 0);
    // Marking a table has to reach three places: the row's own properties, the runs in the cells
    // and each cell paragraph's mark. Settling the change could otherwise remove the text and
    // leave an empty row or paragraph behind.
    EXPECT_EQ(marked_table.table()->rows[0].props->del, 7u);
    for (const auto& cell : marked_table.table()->rows[0].cells) {
        EXPECT_EQ(cell.blocks[0]->para()->runs.front().props->del, 7u);
        EXPECT_EQ(cell.blocks[0]->para()->mark->del, 7u);
    }
    // An empty paragraph has no text to mark; its mark is marked, so that it goes when accepted.
    const doc::Block empty = cmd::tools::mark_block(
        doc::Block(doc::para::Paragraph()), [](doc::props::CharProps& c) { c.ins = 3; }, 0);
    EXPECT_TRUE(empty.para()->runs.empty());
    EXPECT_EQ(empty.para()->mark->ins, 3u);
}

class Compare : public testing::CommandTest {
protected:
    // Goes through run, which fails the test on an error and then returns a null value. Cases that
    // expect an error must call fails instead.
    json compare(json args) { return run("review.compare", args); }
    std::vector<std::string> body() const { return marked_body(s.doc); }
};

TEST_F(Compare, UnchangedCopyMarksNothingButAddsTheTwoRevisions) {
    load("alpha beta\ngamma");
    // A revision that is already there must keep its index, because text marks refer to revisions
    // by position. The comparison therefore appends, and its own two land at 1 and 2.
    s.doc.revisions.push_back({doc::RevisionKind::format, "earlier", "", std::nullopt});
    const json r = compare({{"text", "alpha beta\ngamma"}, {"author", "  Ann Lee "}});
    // No change is counted, yet the author is still trimmed and reported.
    EXPECT_EQ(r, (json{{"changes", 0}, {"author", "Ann Lee"}, {"notHonoured", json::array()}}));
    EXPECT_EQ(body(), (std::vector<std::string>{"alpha beta", "gamma"}));
    ASSERT_EQ(s.doc.revisions.size(), 3u);
    EXPECT_EQ(s.doc.revisions[1].kind, doc::RevisionKind::insert);
    EXPECT_EQ(s.doc.revisions[2].kind, doc::RevisionKind::delete_);
    EXPECT_EQ(s.doc.revisions[1].author, "Ann Lee");
    // Both revisions share one timestamp, so the comparison reads as a single act. The 20
    // characters are a UTC time to the second.
    EXPECT_EQ(s.doc.revisions[1].date, s.doc.revisions[2].date);
    EXPECT_EQ(s.doc.revisions[1].date.size(), 20u);  // 2026-03-07T09:05:02Z
}

TEST_F(Compare, ChangedParagraphsAreMergedWordByWord) {
    load("The quick brown fox jumps over the lazy dog.\nsecond\nthird");
    // Placed away from the start so that the check on the caret below can't pass by chance.
    caret(2, 3);
    EXPECT_EQ(compare({{"text", "The quick red fox jumps over the lazy dog.\nsecond\nthird"}})["changes"], 1);
    // Exactly one word differs, so the merged paragraph has four runs: common text, the deleted
    // word, the inserted word and the common rest. The indexes 1 and 2 below rely on this.
    EXPECT_EQ(body()[0], "The quick [-brown ][+red ]fox jumps over the lazy dog.");
    EXPECT_EQ(s.doc.revisions.back().kind, doc::RevisionKind::delete_);
    // The marks hold positions in the document's revision list. With no earlier revisions the
    // insertion is 0 and the deletion 1.
    EXPECT_EQ(para(0).runs[1].props->del, 1u);
    EXPECT_EQ(para(0).runs[2].props->ins, 0u);
    // The caret goes to the start of the document.
    EXPECT_EQ(s.selection.focus, doc::Pos::body(0, 0));

    // Two paragraphs replaced by three: two merged paragraphs and one wholly inserted.
    load("keep\none two\nthree four\nend");
    // The count goes by blocks, not by marks: each merged paragraph counts once though it holds
    // both a deletion and an insertion, and the added "five" makes the third.
    EXPECT_EQ(compare({{"text", "keep\none 2\n3 four\nfive\nend"}})["changes"], 3);
    EXPECT_EQ(body(), (std::vector<std::string>{"keep", "one [-two][+2]", "[-three ][+3 ]four", "[+five]", "end"}));
}

TEST_F(Compare, LevelAndCaseAndWhiteSpaceOptions) {
    struct Case {
        json args;
        std::string first;
        int changes;
    };
    // Option names are case-sensitive and values of the wrong type are ignored: "Character" and 3
    // both leave the word level, and "no" leaves case changes on. Where an option hides the
    // difference, the result still shows the revised spelling, as with "COLOR" and " color ".
    const std::vector<Case> cases = {
        {{{"text", "colour"}}, "[-color][+colour]", 1},
        {{{"text", "colour"}, {"level", "Character"}}, "[-color][+colour]", 1},
        {{{"text", "colour"}, {"level", "char"}}, "colo[+u]r", 1},
        {{{"text", "colour"}, {"level", "character"}}, "colo[+u]r", 1},
        {{{"text", "COLOR"}, {"caseChanges", false}}, "COLOR", 0},
        {{{"text", "COLOR"}}, "[-color][+COLOR]", 1},
        {{{"text", " color "}, {"whiteSpace", false}}, " color ", 0},
        {{{"text", "colour"}, {"level", 3}, {"caseChanges", "no"}}, "[-color][+colour]", 1},
    };
    for (const auto& c : cases) {
        load("color");
        EXPECT_EQ(compare(c.args)["changes"], c.changes) << c.args.dump();
        EXPECT_EQ(body()[0], c.first) << c.args.dump();
    }

    // Character comparison of a paragraph over 2000 characters falls back to words.
    const std::string long_text(2001, 'a');
    load(long_text + " end");
    compare({{"text", long_text + " fin"}, {"level", "char"}});
    EXPECT_EQ(body()[0], long_text + " [-end][+fin]");
}

TEST_F(Compare, FormattingOfUnchangedTextIsTrackedWhenAsked) {
    for (bool formatting : {true, false}) {
        // Only the original is bold. The `text` argument makes an unformatted revised document, so
        // the formatting is the sole difference.
        load("plain words\nother");
        (void)edit_para(0).format(0, 5, [](doc::props::CharProps& c) { c.bold = true; });
        const json r = compare({{"text", "plain words\nother"}, {"formatting", formatting}});
        EXPECT_EQ(r["changes"], formatting ? 1 : 0);
        const auto& first = para(0);
        // The tracked change covers just the five bytes that were bold and so splits the paragraph
        // in two. Untracked, the revised paragraph is taken as it is, in one run.
        EXPECT_EQ(first.runs.size(), formatting ? 2u : 1u);
        EXPECT_FALSE(first.runs.front().props->bold) << "the revised paragraph's formatting is taken";
        EXPECT_EQ(bool(first.runs.front().props->fmt_change), formatting);
        // The formatting revision is added after the insertion and the deletion, and only when a
        // formatting change is tracked.
        EXPECT_EQ(s.doc.revisions.size(), formatting ? 3u : 2u);
        if (formatting) {
            EXPECT_EQ(s.doc.revisions[2].kind, doc::RevisionKind::format);
        }
    }
}

TEST_F(Compare, ChangedTableIsDeletedWholeAndInsertedWhole) {
    load("before\nafter");
    s.doc.body.insert(s.doc.body.begin() + 1, doc::SharedBlock::make(doc::Block(table_of({"one", "two"}))));
    auto revised = doc::Document::from_text("before\nafter");
    revised.body.insert(revised.body.begin() + 1, doc::SharedBlock::make(doc::Block(table_of({"one", "2"}))));
    // The process id keeps test processes that run side by side out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("qw_compare_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path path = dir / "revised.docx";
    // The `text` argument yields plain paragraphs only, so a revised document with a table has to
    // come from a file.
    ASSERT_TRUE(io::save_path_with(path, revised, std::nullopt, SaveOptions{}));

    EXPECT_EQ(compare({{"path", path.string()}, {"tables", false}, {"comments", false}})["notHonoured"],
              json::array({"comments"}));
    // Tables are matched as a whole by their key and never merged cell by cell. The cell "one" is
    // equal in both, yet it is deleted with the old table and inserted with the new one.
    EXPECT_EQ(body(), (std::vector<std::string>{"before", "table([-one]|[-two]|)", "table([+one]|[+2]|)", "after"}));

    // An equal table is taken from the revised document unmarked.
    load("before");
    s.doc.body.push_back(doc::SharedBlock::make(doc::Block(table_of({"same"}))));
    const json r = compare({{"path", path.string()}, {"fields", 1}, {"comments", nullptr}, {"moves", true}});
    // Being given is enough for an option to be reported, whatever its value: 1, null and true all
    // count. The answer lists them in an order of its own, not in that of the arguments.
    EXPECT_EQ(r["notHonoured"], json::array({"moves", "comments", "fields"}));
    fs::remove_all(dir);
}

TEST_F(Compare, ErrorsComeInOrderAndChangeNothing) {
    load("original text");
    s.path = "/tmp/kept.docx";
    // Both arguments are wrong here, and the missing revised document is reported before the bad
    // `showIn`.
    EXPECT_EQ(fails("review.compare", {{"showIn", "elsewhere"}}),
              "bad parameters: `path` or `text` of the revised document is required");
    // A number or a boolean doesn't count as a text or a path, so this is the same as giving
    // neither.
    EXPECT_EQ(fails("review.compare", {{"text", 5}, {"path", false}}),
              "bad parameters: `path` or `text` of the revised document is required");
    // `showIn` is checked before the original is opened; otherwise the nonexistent file would give
    // its own error first.
    EXPECT_EQ(fails("review.combine", {{"text", "x"}, {"showIn", "elsewhere"}, {"original", "/nonexistent.docx"}}),
              "bad parameters: `showIn` is \"original\", \"revised\" or \"new\"");
    const std::string missing = fails("review.compare", {{"path", "/nonexistent/revised.docx"}});
    EXPECT_NE(missing, "(succeeded)");
    EXPECT_EQ(fails("review.compare", {{"text", "x"}, {"original", "/nonexistent/original.docx"}}).empty(), false);
    EXPECT_EQ(body(), (std::vector<std::string>{"original text"}));
    EXPECT_TRUE(s.doc.revisions.empty());
    EXPECT_EQ(s.path, "/tmp/kept.docx");
    // A failed command must leave no undo step, or the next undo would appear to do nothing.
    EXPECT_TRUE(s.undo_stack.empty());
}

TEST_F(Compare, WhereTheResultIsShown) {
    struct Case {
        json show_in;
        bool keeps_path;
    };
    // Null stands for leaving the argument out. A value that isn't a string acts like "original",
    // unlike an unknown string, which is an error.
    for (const Case& c :
         {Case{nullptr, true}, Case{"original", true}, Case{"revised", false}, Case{"new", false}, Case{7, true}}) {
        load("a");
        s.path = "/tmp/named.docx";
        json args = {{"text", "b"}};
        if (!c.show_in.is_null()) args["showIn"] = c.show_in;
        compare(args);
        // Losing the path makes the result untitled, so a plain save can't overwrite the
        // original's file.
        EXPECT_EQ(s.path.has_value(), c.keeps_path) << c.show_in.dump();
    }
    // The undo step takes the comparison back, named by the command.
    load("a");
    // Combine takes the same arguments as Compare; the name of its undo step tells the two apart.
    ASSERT_TRUE(s.run("review.combine", {{"text", "b"}}));
    EXPECT_EQ(s.undo_stack.back()->name, "Combine");
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(body(), (std::vector<std::string>{"a"}));
}

TEST_F(Compare, AnEmptyAuthorFallsBackToTheUsersName) {
    load("a");
    s.author = "Pat Doe";
    // The author is trimmed before the test for emptiness, so blanks alone fall back to the
    // session's author.
    EXPECT_EQ(compare({{"text", "b"}, {"author", " \t "}})["author"], "Pat Doe");
    EXPECT_EQ(s.doc.revisions[0].author, "Pat Doe");
    // Runs on the tracked result of the first comparison without loading again, as only the author
    // matters here.
    EXPECT_EQ(compare({{"text", "c"}, {"author", 4}})["author"], "Pat Doe");
}

// The body's paragraphs as plain texts, tables as their cells' texts.
std::vector<std::string> texts(const doc::Document& d) {
    // Tracked marks don't show in these texts, so they suit documents whose changes have been
    // settled. A table gives a single entry.
    std::vector<std::string> out;
    for (const auto& b : d.body) out.push_back(cmd::tools::block_text(*b, 0));
    return out;
}

TEST_F(Compare, AcceptingGivesTheRevisedBodyAndRejectingTheOriginal) {
    // The pairs place the removed or added paragraphs at the start, in the middle and at the end.
    // The last paragraph is the delicate one: it has no follower to join when its mark goes.
    const std::vector<std::pair<const char*, const char*>> pairs = {
        {"one\ntwo\nthree\nend", "one\nthree\nend"},
        {"one\nend", "one\nnew\nnewer\nend"},
        {"a b c\nd e\nend", "a x c\nfirst\nd e f\nend"},
        {"gone\nend", "end"},
        {"end", "first\nend"},
        {"one\ntwo\nthree", "one"},
        {"one", "one\ntwo\nthree"},
        {"one\nold", "one\nnew\nnewer"},
        {"one\nold\nolder", "one\nnew"},
    };
    for (const auto& [first, second] : pairs) {
        for (const char* settle : {"review.acceptAll", "review.rejectAll"}) {
            // Settling uses up the marks, so each direction starts from a fresh comparison.
            load(first);
            compare({{"text", second}});
            ASSERT_TRUE(s.run(settle, json::object()));
            const bool accepted = std::string_view(settle) == "review.acceptAll";
            // Whole bodies are compared, not just texts: a leftover mark, a split run or an empty
            // paragraph would fail too.
            EXPECT_EQ(s.doc.body, doc::Document::from_text(accepted ? second : first).body)
                << first << " | " << second << " " << settle;
        }
    }
}

TEST_F(Compare, RealDocumentsAcceptIntoTheRevisedAndRejectIntoTheOriginal) {
    const fs::path dir(quirewell::testing::testdata_dir());
    struct Pair {
        const char* first;
        const char* second;
        // A paragraph deleted whole before a table that opens the body has no paragraph before
        // or after it to join: accepting leaves it, empty.
        bool empty_first_paragraph_stays;
    };
    const Pair pairs[] = {
        {"docx/test_various.docx", "docx/toc.docx", false},
        {"docx/Headers.docx", "docx/TestTableColumns.docx", true},
        {"docx/ComplexNumberedLists.docx", "docx/DiffFirstPageHeadFoot.docx", false},
        {"docx/toc.docx", "docx/toc.docx", false},
    };
    for (const auto& [first, second, empty_first] : pairs) {
        auto original = io::open_path(dir / first);
        auto revised = io::open_path(dir / second);
        ASSERT_TRUE(original && revised) << first << " " << second;
        for (const char* settle : {"review.acceptAll", "review.rejectAll"}) {
            s.set_document(*original);
            // Formatting stays out of it, so insertions and deletions alone lead from one text to
            // the other. Comparing toc.docx with itself must give the same text in both
            // directions.
            ASSERT_TRUE(s.run("review.compare", {{"path", (dir / second).string()}, {"formatting", false}}));
            ASSERT_TRUE(s.run(settle, json::object())) << settle;
            const bool accepted = std::string_view(settle) == "review.acceptAll";
            std::vector<std::string> expected = texts(accepted ? *revised : *original);
            // Only accepting leaves the extra paragraph. Rejecting restores the original's deleted
            // text, so nothing is added to what is expected there.
            if (accepted && empty_first) expected.insert(expected.begin(), "");
            EXPECT_EQ(texts(s.doc), expected) << first << " " << second << " " << settle;
        }
    }
}

TEST_F(Compare, ParagraphsRemovedBeforeATableOrAtTheEndLeaveNoEmptyParagraph) {
    const auto with_table = [](const char* text, std::size_t at) {
        doc::Document d = doc::Document::from_text(text);
        // `at` counts blocks before the insertion: "keep\ngone\nend" with 2 gives keep, gone, the
        // table, end.
        d.body.insert(d.body.begin() + static_cast<std::ptrdiff_t>(at),
                      doc::SharedBlock::make(doc::Block(table_of({"cell"}))));
        return d;
    };
    struct Case {
        doc::Document original, revised;
    };
    // In turn: a paragraph removed just before the table, two replaced there by one, one added
    // there, and two added after the last paragraph. The table itself is equal throughout and so
    // anchors the alignment.
    Case cases[] = {
        {with_table("keep\ngone\nend", 2), with_table("keep\nend", 1)},
        {with_table("keep\ngone\nmore\nend", 3), with_table("keep\nnew\nend", 2)},
        {with_table("keep\nend", 1), with_table("keep\nadded\nend", 2)},
        {with_table("keep\nend", 1), with_table("keep\nend\nafter\nlast", 1)},
    };
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        quirewell::testing::TempFolder folder{"qw_compare_"};
        const fs::path path = folder.path() / "revised.json";
        ASSERT_TRUE(io::save_path_with(path, c.revised, std::nullopt, SaveOptions{}));
        for (const char* settle : {"review.acceptAll", "review.rejectAll"}) {
            s.set_document(c.original);
            compare({{"path", path.string()}});
            ASSERT_TRUE(s.run(settle, json::object()));
            const bool accepted = std::string_view(settle) == "review.acceptAll";
            EXPECT_EQ(texts(s.doc), texts(accepted ? c.revised : c.original)) << n << " " << settle;
        }
    }
}

TEST_F(Compare, APictureWithoutTextIsNoDifference) {
    load("a picture here");
    doc::Document revised = doc::Document::from_text("a picture here");
    auto& p = **revised.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
    // The picture goes in after "a " and takes up a character of the paragraph's text, so the raw
    // texts differ. The comparison has to disregard that character to find no change.
    ASSERT_TRUE(p.insert_object(2, doc::para::obj::Image{}, {}));
    quirewell::testing::TempFolder folder{"qw_compare_"};
    const fs::path path = folder.path() / "revised.json";
    ASSERT_TRUE(io::save_path_with(path, revised, std::nullopt, SaveOptions{}));
    EXPECT_EQ(compare({{"path", path.string()}})["changes"], 0);
    EXPECT_EQ(para(0).objects.size(), 1u) << "the revised paragraph is taken with its picture";
    EXPECT_EQ(marked(para(0)).find("[+"), std::string::npos);
}

TEST_F(Compare, AnOriginalFromAFileAsksAboutUnsavedChanges) {
    quirewell::testing::TempFolder folder{"qw_compare_"};
    const fs::path original = folder.path() / "original.docx";
    ASSERT_TRUE(io::save_path_with(original, doc::Document::from_text("from file"), std::nullopt, SaveOptions{}));
    load("unsaved work");
    s.path = "/tmp/work.docx";
    // Without this flag there would be nothing to lose and the command wouldn't ask.
    s.dirty = true;
    // A given original replaces the open document, which is why unsaved work matters here. The
    // refusal comes before anything is replaced.
    EXPECT_EQ(fails("review.compare", {{"text", "from the file"}, {"original", original.string()}}),
              "the document has unsaved changes: save it first, or pass {\"discard\": true} to discard them");
    EXPECT_EQ(body(), (std::vector<std::string>{"unsaved work"}));
    // Compared with the open document, nothing is replaced: no question.
    EXPECT_EQ(compare({{"text", "unsaved words"}})["changes"], 1);
    // Brings back the open text, so that the next comparison starts from the unsaved document
    // again.
    ASSERT_TRUE(s.undo());

    compare({{"text", "from the file"}, {"original", original.string()}, {"discard", true}});
    EXPECT_EQ(body(), (std::vector<std::string>{"from [+the ]file"}));
    EXPECT_FALSE(s.path) << "a comparison of another original is untitled";
}

TEST_F(Compare, TheResultSavesAsDocxWithItsInsertionsAndDeletions) {
    load("keep this\nthe old words stay\nremoved paragraph\nend");
    compare({{"text", "keep this\nthe new words stay\nend"}, {"author", "Reviewer"}});
    const std::vector<std::string> expected = {"keep this", "the [-old ][+new ]words stay", "[-removed paragraph]",
                                               "end"};
    ASSERT_EQ(body(), expected);
    // The result goes through the DOCX bytes and back. Equal marked texts prove that insertions
    // and deletions survive both writing and reading.
    auto bytes = docx::write::write_as(s.doc, docx::Flavor::Document);
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto back = docx::read::read(*bytes);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(marked_body(*back), expected);

    // The project's own round trip is checked first and needs no Python. A separate reader then
    // catches mistakes that the writer and reader would share.
    QW_NEED_TOOL(quirewell::testing::python_has("docx"), "python3-docx");
    // Lists all insertions, then all deletions, each in document order. Deleted text is stored in
    // w:delText rather than w:t, so each tag is paired with its own text element.
    const std::string script =
        "import docx,sys\n"
        "from docx.oxml.ns import qn\n"
        "b=docx.Document(sys.argv[1]).element.body\n"
        "for tag,text in (('w:ins','w:t'),('w:del','w:delText')):\n"
        "    for e in b.iter(qn(tag)):\n"
        "        t=''.join(x.text or '' for x in e.iter(qn(text)))\n"
        "        print(tag, e.get(qn('w:author')), repr(t))\n";
    auto [status, out] =
        engine::testing::python_over(std::string_view(bytes->data(), bytes->size()), "compared.docx", script);
    ASSERT_EQ(status, 0) << out;
    // The empty deletion precedes its paragraph's text because the mark's properties are written
    // ahead of the runs.
    EXPECT_EQ(out,
              "w:ins Reviewer 'new '\n"
              "w:del Reviewer 'old '\n"
              "w:del Reviewer ''\n"  // the removed paragraph's mark
              "w:del Reviewer 'removed paragraph'\n");
}

// Two saved versions of one document that differ in one sentence of a paragraph, which also holds
// formatted words, an equation and a footnote reference: the merged paragraph keeps all that the
// versions share, with its formatting and objects, and marks only the changed words.
TEST_F(Compare, AChangedParagraphKeepsItsFormattingAndObjects) {
    load("Intro stays.\nBold red caps then the old words here.\nTail.");
    // "Bold red caps" is 13 bytes, the length that the first run must still have after the merge.
    select(1, 0, 1, 13);
    run("format.bold", {{"value", true}});
    run("format.color", {{"color", "C00000"}});
    run("format.smallCaps");
    caret(1, 13);
    run("insert.equation", {{"linear", "x^2"}, {"edit", false}});
    // Measured after the equation went in, since that insertion made the text longer.
    const std::size_t end = para(1).text.size();
    caret(1, end);
    run("references.footnote", {{"text", "A note."}});
    quirewell::testing::TempFolder folder{"qw_compare_"};
    const fs::path first = folder.path() / "first.docx", second = folder.path() / "second.docx";
    ASSERT_TRUE(io::save_path_with(first, s.doc, std::nullopt, SaveOptions{}));
    // The added 1 skips the leading space and lands on the "o". It also turns a failed search into
    // npos + 1, which is what the assertion tests for.
    const std::size_t old = para(1).text.find(" old ") + 1;
    ASSERT_NE(old, std::string::npos + 1);
    // Inserting over the three selected letters replaces them, so the saved versions differ in
    // this word alone.
    select(1, old, 1, old + 3);
    run("text.insert", {{"text", "new"}});
    ASSERT_TRUE(io::save_path_with(second, s.doc, std::nullopt, SaveOptions{}));

    auto original = io::open_path(first);
    auto revised = io::open_path(second);
    ASSERT_TRUE(original && revised);
    const auto objects_of = [](const doc::para::Paragraph& p) {
        std::vector<std::size_t> kinds;
        for (const auto& o : p.objects) kinds.push_back(o.v.index());
        // Records which kind of object each one is and in what order, not its contents.
        return kinds;
    };
    const doc::para::Paragraph& o1 = *original->para(doc::StoryRef::Body(), doc::Path::top(1));
    const doc::para::Paragraph& r1 = *revised->para(doc::StoryRef::Body(), doc::Path::top(1));
    // A check on the setup: both files must read back with the same objects, or the comparison
    // below would prove nothing about keeping them.
    ASSERT_EQ(objects_of(o1), objects_of(r1));
    ASSERT_GE(o1.objects.size(), 2u);

    s.set_document(*original);
    EXPECT_EQ(compare({{"path", second.string()}})["changes"], 1);
    const doc::para::Paragraph& m = para(1);
    const std::string shown = marked(m);
    EXPECT_NE(shown.find("[-old ][+new ]words here."), std::string::npos) << shown;
    EXPECT_EQ(shown.find("x^2"), std::string::npos) << "the equation is no text: " << shown;
    EXPECT_EQ(objects_of(m), objects_of(r1)) << "the equation and the note reference stay";
    for (const auto& o : m.objects)
        if (const auto* note = std::get_if<doc::para::obj::NoteRef>(&o.v)) {
            // A reference holds only an id. The merged document must also contain the part with
            // that id, or the note would be lost though its mark stays.
            const auto part = s.doc.parts.find(note->id);
            ASSERT_NE(part, s.doc.parts.end()) << "the reference leads to its note";
        }
    const auto& bold = *m.runs.front().props;
    EXPECT_EQ(m.runs.front().len, 13u);
    EXPECT_EQ(bold.bold, true);
    EXPECT_EQ(bold.small_caps, true);
    EXPECT_TRUE(bold.color);
    EXPECT_FALSE(bold.ins || bold.del || bold.fmt_change);
    // Only the changed word is marked.
    std::size_t marked_bytes = 0;
    // Counts bytes over the whole paragraph, so a stray mark on an object or a formatted word
    // would show up. "old " and "new " take four each, with their spaces, giving 8.
    for (const auto& run : m.runs)
        if (run.props->ins || run.props->del) marked_bytes += run.len;
    EXPECT_EQ(marked_bytes, 8u);

    for (const char* settle : {"review.acceptAll", "review.rejectAll"}) {
        s.set_document(*original);
        compare({{"path", second.string()}});
        ASSERT_TRUE(s.run(settle, json::object()));
        const doc::para::Paragraph& want = std::string_view(settle) == "review.acceptAll" ? r1 : o1;
        EXPECT_EQ(para(1).text, want.text) << settle;
        // Compares the objects in full, contents and positions included, where the earlier check
        // looked only at their kinds.
        EXPECT_EQ(para(1).objects, want.objects) << settle;
        EXPECT_EQ(para(1).runs.front().props->bold, true) << settle;
    }
}

// Common words of a changed paragraph that the revised version formats differently show the
// revised formatting as a tracked formatting change.
TEST_F(Compare, CommonWordsOfAChangedParagraphTrackTheirNewFormatting) {
    load("alpha beta gamma");
    doc::Document revised = doc::Document::from_text("alpha beta delta");
    auto& p = **revised.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
    // Bold covers "alpha" but not the space after it, although the token for comparing is "alpha
    // ". The formatting boundary thus falls inside a common word.
    ASSERT_TRUE(p.format(0, 5, [](doc::props::CharProps& c) { c.bold = true; }));
    quirewell::testing::TempFolder folder{"qw_compare_"};
    const fs::path path = folder.path() / "revised.json";
    ASSERT_TRUE(io::save_path_with(path, revised, std::nullopt, SaveOptions{}));
    // One changed paragraph counts once, even with both a word replaced and a formatting change in
    // it.
    EXPECT_EQ(compare({{"path", path.string()}})["changes"], 1);
    EXPECT_EQ(body()[0], "alpha beta [-gamma][+delta]");
    ASSERT_GE(para(0).runs.size(), 3u);
    // The tracked change follows the formatting, not the word: the first run ends after five
    // bytes, and the next one, starting with the space, has none.
    EXPECT_EQ(para(0).runs[0].len, 5u);
    EXPECT_EQ(para(0).runs[0].props->bold, true);
    EXPECT_TRUE(para(0).runs[0].props->fmt_change);
    EXPECT_FALSE(para(0).runs[1].props->fmt_change);
    ASSERT_TRUE(s.run("review.rejectAll", json::object()));
    EXPECT_EQ(para(0).text, "alpha beta gamma");
    // Rejecting has to undo the formatting along with the words. The original never set bold, so
    // an unset value passes as well as false.
    EXPECT_NE(para(0).runs[0].props->bold, true);
}

}  // namespace
}  // namespace quirewell::engine
