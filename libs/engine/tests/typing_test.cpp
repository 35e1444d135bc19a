// Typing commands through Session::run: text.insert with overtype, smart quotes and AutoFormat,
// Enter, the deletions, Tab, special characters and character codes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/table.hpp"
#include "engine/cmd/text/text.hpp"
#include "engine/session.hpp"
#include "engine/settings/prefs.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

// Drives one in-memory Session through its command ids: a test loads a document, places the caret
// or selection, runs commands and then reads the model, the selection or the undo stack back.
// Offsets are UTF-8 bytes, not characters, so an en dash counts three. The session outlives each
// load, and a preference changed for one case stays in force for the cases after it in that test
// until it is set back.
class Typing : public ::testing::Test {
protected:
    Session s{doc::Document::from_text("")};

    void load(std::string_view text) {
        // The document goes in before the selection is set, so that the caret refers to a block of
        // the new text and not to a place in the old one.
        s.set_document(doc::Document::from_text(text));
        s.selection = Selection::caret(doc::Pos::body(0, 0));
    }
    void caret(uint32_t block, uint64_t off) { s.selection = Selection::caret(doc::Pos::body(block, off)); }
    // The first offset is the anchor and the second the focus; the second may be the smaller one,
    // which gives a selection made backwards.
    void select(uint32_t block, uint64_t a, uint64_t b) {
        s.selection = Selection{doc::Pos::body(block, a), doc::Pos::body(block, b)};
    }
    // Reads a top-level paragraph. The lookup is dereferenced unchecked, so the block must be a
    // paragraph and not a table, here and in para().
    std::string text(uint32_t block = 0) const {
        return s.doc.para(doc::StoryRef::Body(), doc::Path::top(block))->text;
    }
    const doc::para::Paragraph& para(uint32_t block = 0) const {
        return *s.doc.para(doc::StoryRef::Body(), doc::Path::top(block));
    }
    std::size_t blocks() const { return s.doc.body.size(); }
    // Sends one text.insert per character, as single keys would, because list, dash and quote
    // formatting react to the character just typed. Bytes of the form 10xxxxxx continue a UTF-8
    // character and stay with its lead byte: "\xC2\xA0" goes out as one command of two bytes, not
    // as two broken ones.
    void type(std::string_view t) {
        for (std::size_t i = 0; i < t.size();) {
            std::size_t n = 1;
            while (i + n < t.size() && (static_cast<unsigned char>(t[i + n]) & 0xC0) == 0x80) ++n;
            ASSERT_TRUE(s.run("text.insert", json{{"text", std::string(t.substr(i, n))}})) << t;
            i += n;
        }
    }
    // For commands that must succeed. The fatal assertion returns from this helper alone, so the
    // test goes on after a failure; tests that need the answer or the error call s.run themselves.
    void run(std::string_view id, const json& args = json::object()) {
        auto r = s.run(id, args);
        ASSERT_TRUE(r) << id << ": " << r.error().message();
    }
};

TEST_F(Typing, InsertNeedsText) {
    // The three ways to lack a text: the member is absent, it has another type, or the arguments
    // are no object at all. They share one message.
    for (const json& args : {json::object(), json{{"text", 3}}, json::array()}) {
        auto r = s.run("text.insert", args);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), "bad parameters: `text` (string) is required");
    }
}

// Typing goes in at the selection: the arguments are "text" and "raw", and a member naming
// another place is not read, so the text goes where the selection is; with the selection in the
// header the text goes there.
TEST_F(Typing, InsertTypesAtTheSelectionWhateverElseTheArgumentsName) {
    load("body");
    const uint32_t header =
        s.doc.add_part(doc::PartKind::header, {doc::para_block(doc::para::Paragraph::with_text("head", {}))});
    const json part{{"part", header}};
    const json at{{"story", part}, {"path", {0}}, {"off", 0}};
    // load left the caret at offset 0; from the end of "body" the three inserts below land one
    // behind the other and give "body123".
    run("caret.docEnd", json::object());
    for (const json& args : {json{{"text", "1"}, {"story", part}}, json{{"text", "2"}, {"at", at}},
                             json{{"text", "3"}, {"raw", true}, {"pos", at}}}) {
        SCOPED_TRACE(args.dump());
        auto r = s.run("text.insert", args);
        ASSERT_TRUE(r) << r.error().message();
        // The answer carries the selection after the edit, and its story shows that the header
        // named in the arguments had no effect.
        EXPECT_EQ((*r)["focus"]["story"], "body");
    }
    EXPECT_EQ(text(), "body123");
    EXPECT_EQ(s.doc.story_text(doc::StoryRef::Part(header), false), "head");
    // Moving the selection is what redirects typing: after this the "x" lands at offset 0 of the
    // header and the body keeps its text.
    run("select.range", json{{"anchor", at}, {"focus", at}});
    run("text.insert", json{{"text", "x"}, {"raw", true}});
    EXPECT_EQ(s.doc.story_text(doc::StoryRef::Part(header), false), "xhead");
    EXPECT_EQ(text(), "body123");
}

TEST_F(Typing, TypedTextIsOneUndoStepAndAnswersTheSelection) {
    s.prefs.autocorrect.capSentences = false;  // no AutoFormat step of its own
    load("");
    type("hello");
    EXPECT_EQ(text(), "hello");
    // The sixth character is typed outside the helper to look at the answer: five letters and this
    // one put the focus at offset 6, and it still joins the same undo step.
    auto r = s.run("text.insert", json{{"text", "!"}});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["focus"]["off"], 6);
    ASSERT_EQ(s.undo_stack.size(), 1u);
    EXPECT_EQ(s.undo_stack.back()->name, "Typing");
    s.undo();
    EXPECT_EQ(text(), "");
}

// Overtype replaces as many characters as are typed: "xy" over "abc" leaves "xyc" with the caret
// at 2, from where the next insert goes on.
TEST_F(Typing, Overtype) {
    s.prefs.overtype = true;
    load("abc");
    run("text.insert", json{{"text", "xy"}});
    EXPECT_EQ(text(), "xyc");
    // Longer than the rest of the paragraph: overwrites it and extends the paragraph.
    run("text.insert", json{{"text", "1234"}});
    EXPECT_EQ(text(), "xy1234");
    // A paragraph break overwrites nothing.
    load("abc");
    // A break anywhere in the text turns overwriting off for the letters around it too: "a" and
    // "b" are inserted, and the whole of "abc" survives behind the "b".
    run("text.insert", json{{"text", "a\rb"}});
    EXPECT_EQ(blocks(), 2u);
    EXPECT_EQ(text(0), "a");
    EXPECT_EQ(text(1), "babc");
}

TEST_F(Typing, OvertypeStopsAtAnObject) {
    s.prefs.overtype = true;
    load("abc");
    // The object takes up one U+FFFC in the text, three bytes long. Typing in front of it must
    // neither replace it nor reach past it to the "a".
    doc::para::InlineObject obj;
    ASSERT_TRUE(s.doc.insert_object(doc::Pos::body(0, 0), obj, {}));
    caret(0, 0);
    run("text.insert", json{{"text", "x"}});
    EXPECT_EQ(text(),
              "x\xEF\xBF\xBC"
              "abc");
}

// With replacement off, typing goes in at the start of the selection and the selected text stays:
// "x" before "abc", and the caret ends at 1 behind it.
TEST_F(Typing, SelectionWithoutReplacement) {
    s.prefs.typingReplacesSelection = false;
    load("abc");
    select(0, 0, 3);
    run("text.insert", json{{"text", "x"}});
    EXPECT_EQ(text(), "xabc");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 1)));
    // Typing nothing only collapses the selection to its start.
    select(0, 3, 1);
    run("text.insert", json{{"text", ""}});
    EXPECT_EQ(text(), "xabc");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 1)));
    s.prefs.typingReplacesSelection = true;
    // With replacement on, the same empty text deletes what is selected: "ab" goes from "xabc" and
    // "xc" is left.
    select(0, 1, 3);
    run("text.insert", json{{"text", ""}});
    EXPECT_EQ(text(), "xc");
}

// The character before the caret picks the quote: at the start of the paragraph, after a space, an
// opening bracket or an em dash it opens, after a letter or digit it closes.
TEST_F(Typing, SmartQuotes) {
    struct Case {
        const char* before;
        const char* typed;
        const char* result;
    };
    const Case cases[] = {
        {"", "\"", "\xE2\x80\x9C"},   {"a ", "\"", "a \xE2\x80\x9C"},
        {"(", "'", "(\xE2\x80\x98"},  {"\xE2\x80\x94", "\"", "\xE2\x80\x94\xE2\x80\x9C"},
        {"a", "\"", "a\xE2\x80\x9D"}, {"7", "'", "7\xE2\x80\x99"},
    };
    for (const auto& c : cases) {
        load(c.before);
        caret(0, std::string_view(c.before).size());
        run("text.insert", json{{"text", c.typed}});
        EXPECT_EQ(text(), c.result) << c.before;
    }
    load("");
    // Raw text skips the replacement even with the preference on; the case after it switches the
    // preference off and gets the straight quote without raw.
    run("text.insert", json{{"text", "\""}, {"raw", true}});
    EXPECT_EQ(text(), "\"");
    s.prefs.autocorrect.smartQuotes = false;
    load("");
    run("text.insert", json{{"text", "'"}});
    EXPECT_EQ(text(), "'");
}

// The space that completes a pattern turns the paragraph into a list item and removes the typed
// pattern, so the text ends up empty.
TEST_F(Typing, ListAutoFormat) {
    struct Case {
        const char* typed;
        bool bullet;
    };
    const Case cases[] = {{"* ", true},   {"- ", true},   {"> ", true},   {"-> ", true},
                          {"=> ", true},  {"1. ", false}, {"1) ", false}, {"a. ", false},
                          {"a) ", false}, {"A. ", false}, {"i. ", false}, {"I. ", false}};
    for (const auto& c : cases) {
        load("");
        type(c.typed);
        EXPECT_EQ(text(), "") << c.typed;
        ASSERT_TRUE(para().props->numbering) << c.typed;
        // A list number of 0 is what a paragraph holds once Backspace has taken its number away,
        // so being set is not enough: it must point to a real list.
        EXPECT_NE(para().props->numbering->num, 0u);
        EXPECT_EQ(para().props->style, "ListParagraph");
    }
    // The switch of the pattern's kind.
    s.prefs.autocorrect.numbering = false;
    load("");
    type("1. ");
    EXPECT_EQ(text(), "1. ");
    EXPECT_FALSE(para().props->numbering);
    // Raw text starts no list; nor does a pattern inside a longer paragraph.
    load("");
    // Sent as two commands, since it is the space arriving after the "*" that would set the
    // formatting off.
    run("text.insert", json{{"text", "*"}, {"raw", true}});
    run("text.insert", json{{"text", " "}, {"raw", true}});
    EXPECT_EQ(text(), "* ");
    load("x");
    caret(0, 1);
    type("* ");
    EXPECT_EQ(text(), "x* ");
    // A bullet pattern joins the bulleted list there is; each number pattern starts a list.
    s.prefs.autocorrect.numbering = true;
    for (const auto& [pattern, joins] : {std::pair{"* ", true}, std::pair{"1. ", false}}) {
        // A lone newline loads as two empty paragraphs. The pattern is typed in both, and
        // comparing their list numbers tells joining from starting anew.
        load("\n");
        type(pattern);
        caret(1, 0);
        type(pattern);
        ASSERT_TRUE(para(0).props->numbering && para(1).props->numbering) << pattern;
        EXPECT_EQ(para(0).props->numbering->num == para(1).props->numbering->num, joins) << pattern;
    }
}

// The conversion is an undo step of its own on top of the typing. The first undo brings back the
// literal "1. " with the caret at 3 behind it, so a user can refuse the list and keep the text;
// the second removes the typing.
TEST_F(Typing, UndoTakesBackTheAutoFormatThenTheTyping) {
    load("");
    type("1. ");
    ASSERT_TRUE(para().props->numbering);
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(text(), "1. ");
    EXPECT_FALSE(para().props->numbering);
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 3)));
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(text(), "");
    // The next character after the AutoFormat starts a new typing step.
    load("");
    type("1. ");
    const std::size_t steps = s.undo_stack.size();
    type("x");
    EXPECT_EQ(s.undo_stack.size(), steps + 1);
}

// The space that ends the word after the hyphens triggers the change: spaced hyphens become an en
// dash, two unspaced ones an em dash. The caret must follow the change in bytes: "a \xE2\x80\x93 b
// " is 1+1+3+1+1+1 = 8, and the em dash case is 1+3+1+1 = 6.
TEST_F(Typing, DashAutoFormat) {
    struct Case {
        const char* typed;
        const char* result;
        uint64_t caret;
    };
    const Case cases[] = {
        {"a -- b ", "a \xE2\x80\x93 b ", 8},
        {"a - b ", "a \xE2\x80\x93 b ", 8},
        {"a--b ",
         "a\xE2\x80\x94"
         "b ",
         6},
        {"--b ", "--b ", 4},
        {"a --b ", "a --b ", 6},  // a space before the hyphens
        // Trailing white space of every kind is looked past: nothing follows the spaced hyphens.
        {"a -- \xC2\xA0 ", "a -- \xC2\xA0 ", 8},
    };
    // Keeps sentence capitals out of the way, as the expected texts begin with a small "a".
    s.prefs.autocorrect.capSentences = false;
    for (const auto& c : cases) {
        load("");
        type(c.typed);
        EXPECT_EQ(text(), c.result) << c.typed;
        EXPECT_EQ(s.selection.focus.off, c.caret) << c.typed;
    }
    // The words after the dashes must be one word.
    load("a -- b c");
    // Offset 8 is the end of the text. The space finishes "c", but "b c" between the hyphens and
    // the caret is two words, so nothing changes.
    caret(0, 8);
    type(" ");
    EXPECT_EQ(text(), "a -- b c ");
    s.prefs.autocorrect.dashes = false;
    load("");
    type("a--b ");
    EXPECT_EQ(text(), "a--b ");
}

// A full stop ends a word just as a space does, so "teh." is corrected. The whole word must match:
// "tehx" contains the entry and stays.
TEST_F(Typing, AutoCorrectEntriesFixTheFinishedWord) {
    s.prefs.autocorrect.entries = {{"teh", "the"}};
    s.prefs.autocorrect.capSentences = false;
    load("");
    type("teh.");
    EXPECT_EQ(text(), "the.");
    load("");
    type("tehx ");
    EXPECT_EQ(text(), "tehx ");
    // Enter corrects the word before the caret, but not at offset 0.
    load("");
    type("teh");
    run("text.newParagraph");
    EXPECT_EQ(text(0), "the");
    EXPECT_EQ(blocks(), 2u);
}

// Enter after a formula replaces it with filler text. A bad argument drops the whole pair back to
// the default of 5 paragraphs with 3 sentences: "=rand(2,0)" gives 5 paragraphs and not 2. Leading
// zeros, a plus sign and spaces are accepted, and a number too long for an integer counts as bad
// instead of wrapping round.
TEST_F(Typing, FillerFormulas) {
    struct Case {
        const char* formula;
        std::size_t paras, sentences;
    };
    const Case cases[] = {
        {"=rand()", 5, 3},
        {"=rand(2,4)", 2, 4},
        {"=rand(0)", 5, 3},
        {"=rand(201)", 5, 3},
        {"=rand(x)", 5, 3},
        {"=rand(2,0)", 5, 3},
        {"=rand( 7 )", 7, 3},
        {"=lorem()", 5, 3},
        {"=rand(00007)", 7, 3},
        {"=rand(+2, 0004)", 2, 4},
        {"=rand(99999999999999999999)", 5, 3},
    };
    for (const auto& c : cases) {
        load(c.formula);
        caret(0, std::string_view(c.formula).size());
        run("text.newParagraph");
        // The filler is followed by an empty paragraph that takes the caret, hence one block more
        // than the formula asks for; its index equals the number of filler paragraphs.
        ASSERT_EQ(blocks(), c.paras + 1) << c.formula;
        EXPECT_EQ(text(static_cast<uint32_t>(c.paras)), "");
        EXPECT_EQ(s.selection.focus.path, doc::Path::top(static_cast<uint32_t>(c.paras)));
        const std::string first = text(0);
        std::size_t sentences = 0;
        for (char ch : first) sentences += ch == '.';
        EXPECT_GE(sentences, c.sentences) << c.formula;  // lorem sentences hold no inner full stop
    }
    load("=rand(2,4)");
    caret(0, 10);
    run("text.newParagraph");
    // The exact text pins the order of the sentences: the fourth is the first again, so they
    // repeat after three.
    EXPECT_EQ(text(0),
              "A blank page leaves room for a new idea. The morning light falls across a notebook on the desk. "
              "Small changes in spacing can give a story a different rhythm. A blank page leaves room for a new idea.");
    // Near misses: nested brackets, text behind the formula and a missing closing bracket. Enter
    // then merely splits, so there are two blocks and the typed text stays.
    for (const char* plain : {"=rand((1))", "=rand() x", "=lorem("}) {
        load(plain);
        caret(0, std::string_view(plain).size());
        run("text.newParagraph");
        EXPECT_EQ(blocks(), 2u) << plain;
        EXPECT_EQ(text(0), plain);
    }
}

// Enter after "---" removes the pattern paragraph and draws the line as the bottom border of the
// paragraph above. The count stays at two: "above" and the new empty paragraph.
TEST_F(Typing, BorderLineOnEnter) {
    load("above\n---");
    caret(1, 3);
    run("text.newParagraph");
    ASSERT_EQ(blocks(), 2u);
    EXPECT_EQ(text(1), "");
    ASSERT_TRUE(para(0).props->borders && para(0).props->borders->bottom);
    EXPECT_EQ(para(0).props->borders->bottom->style, doc::props::BorderStyle::single);
    EXPECT_FLOAT_EQ(para(0).props->borders->bottom->width, 0.75f);
    EXPECT_FLOAT_EQ(para(0).props->borders->bottom->space, 1.0f);
    // One Undo gives the plain split with the pattern still there.
    ASSERT_TRUE(s.undo());
    // Three blocks now: "above", the pattern and the empty paragraph from the split, where the
    // caret stands. Border and split are separate undo steps, so the next undo takes the split
    // back and leaves two.
    ASSERT_EQ(blocks(), 3u);
    EXPECT_EQ(text(1), "---");
    EXPECT_EQ(text(2), "");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(2, 0)));
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(blocks(), 2u);
    // First paragraph of the story: the pattern paragraph takes the border and a new one follows.
    load("===");
    caret(0, 3);
    run("text.newParagraph");
    ASSERT_EQ(blocks(), 2u);
    EXPECT_EQ(para(0).props->borders->bottom->style, doc::props::BorderStyle::double_);
    EXPECT_FALSE(para(1).props->borders);
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(1, 0)));
}

// A line of plus signs and hyphens becomes a one-row table on Enter. The hyphens between two plus
// signs set a column's share of the width, and an empty paragraph follows the table.
TEST_F(Typing, TableLineOnEnter) {
    load("+---+------+");
    caret(0, 12);
    run("text.newParagraph");
    ASSERT_EQ(blocks(), 2u);
    const doc::table::Table* t = s.doc.body[0]->table();
    ASSERT_TRUE(t);
    ASSERT_EQ(t->grid.size(), 2u);
    EXPECT_FLOAT_EQ(t->grid[0], 156.0f);  // 3 of 9 hyphens of 468 pt
    EXPECT_FLOAT_EQ(t->grid[1], 312.0f);
    EXPECT_EQ(text(1), "");
    // A path into a table reads block, row, cell, then block inside the cell, so this is the first
    // paragraph of the first cell.
    EXPECT_EQ(s.selection.focus.path, (doc::Path{0, 0, 0, 0}));
    // Lines that are no table: a foreign character among the hyphens, no column at all, and no
    // closing plus sign.
    for (const char* plain : {"+--+-a-+", "++", "+---"}) {
        load(plain);
        caret(0, std::string_view(plain).size());
        run("text.newParagraph");
        EXPECT_FALSE(s.doc.body[0]->is_table()) << plain;
    }
    // Builds a well-formed line of 64 columns. That is more than the command accepts, so it stays
    // a paragraph.
    std::string wide = "+";
    for (int i = 0; i < 64; ++i) wide += "-+";
    load(wide);
    caret(0, wide.size());
    run("text.newParagraph");
    EXPECT_FALSE(s.doc.body[0]->is_table());
}

TEST_F(Typing, Breaks) {
    struct Case {
        const char* id;
        const char* ch;
    };
    const Case cases[] = {
        {"text.lineBreak", "\n"},           {"text.pageBreak", "\f"},          {"text.columnBreak", "\x0E"},
        {"text.nbsp", "\xC2\xA0"},          {"text.nbHyphen", "\xE2\x80\x91"}, {"text.optionalHyphen", "\xC2\xAD"},
        {"text.emDash", "\xE2\x80\x94"},    {"text.copyright", "\xC2\xA9"},    {"text.registered", "\xC2\xAE"},
        {"text.trademark", "\xE2\x84\xA2"}, {"text.ellipsis", "\xE2\x80\xA6"}};
    for (const auto& c : cases) {
        // The middle letter is selected, so each case also shows that the command replaces a
        // selection. The line break stays inside the paragraph as "\n", whereas a "\n" given to
        // load separates paragraphs.
        load("abc");
        select(0, 1, 2);
        run(c.id);
        EXPECT_EQ(text(), std::string("a") + c.ch + "c") << c.id;
    }
}

// What one Backspace removes depends on the script: "e" (one byte) and its combining accent (two)
// go together from offset 3, but from offset 6 the Devanagari vowel sign goes alone and its
// consonant stays.
TEST_F(Typing, Backspace) {
    load("e\xCC\x81x");  // e + combining acute
    caret(0, 3);
    run("text.backspace");
    EXPECT_EQ(text(), "x");
    load("\xE0\xA4\x95\xE0\xA4\xBF");  // Devanagari ka + vowel sign i
    caret(0, 6);
    run("text.backspace");
    EXPECT_EQ(text(), "\xE0\xA4\x95");
    // Joining, and nothing at the start of the story.
    load("ab\ncd");
    caret(1, 0);
    run("text.backspace");
    EXPECT_EQ(text(), "abcd");
    // The caret lands at the seam, at 2, the length the first paragraph had before the join.
    EXPECT_EQ(s.selection.focus, doc::Pos::body(0, 2));
    caret(0, 0);
    run("text.backspace");
    EXPECT_EQ(text(), "abcd");
}

// Backspace at the start of a list item peels off one layer at a time: first the number, then the
// style and indent, then the paragraph break. Only the third press joins "item" to "a".
TEST_F(Typing, BackspaceAtTheStartOfAListItemAndAnIndent) {
    load("a\nitem");
    auto num = s.doc.numbering.try_add_levels(doc::numbering::levels_for({doc::numbering::ListKind::number}), {});
    ASSERT_TRUE(num);
    {
        auto p = s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(1));
        (*p)->props.mut().numbering = doc::props::NumRef{*num, 0};
        (*p)->props.mut().style = "ListParagraph";
    }
    caret(1, 0);
    run("text.backspace");
    ASSERT_TRUE(para(1).props->numbering);
    // The numbering stays set, with list number 0 for no list, and the paragraph takes over the
    // indent of the list level, so the text keeps its place when the number goes.
    EXPECT_EQ(para(1).props->numbering->num, 0u);
    EXPECT_EQ(para(1).props->indentLeft, s.doc.numbering.level(*num, 0)->indent);
    EXPECT_EQ(para(1).props->indentFirst, 0.0f);
    run("text.backspace");
    EXPECT_FALSE(para(1).props->style);
    EXPECT_FALSE(para(1).props->indentLeft);
    run("text.backspace");
    EXPECT_EQ(text(0), "aitem");

    load("a\nb");
    {
        auto p = s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(1));
        (*p)->props.mut().indentFirst = 36.0f;
    }
    caret(1, 0);
    // A first-line indent is a layer of the same kind: this press sets it to 0 and the next one
    // joins the paragraphs.
    run("text.backspace");
    EXPECT_EQ(para(1).props->indentFirst, 0.0f);
    run("text.backspace");
    EXPECT_EQ(text(0), "ab");
}

TEST_F(Typing, BackspaceAndDeleteAroundTables) {
    load("x\n\ny");
    ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::Block(doc::table::Table(1, 2, 100))));
    // Blocks: x, table, empty, y.
    caret(2, 0);
    // The empty paragraph behind the table is removed, four blocks becoming three, and the caret
    // enters the last cell: block 1, row 0, cell 1, paragraph 0.
    run("text.backspace");
    EXPECT_EQ(blocks(), 3u);
    EXPECT_EQ(s.selection.focus.path, (doc::Path{1, 0, 1, 0}));
    // Delete at the end of an empty paragraph before a table moves into the table.
    load("x\n\ny");
    ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(2), doc::Block(doc::table::Table(1, 2, 100))));
    caret(1, 0);
    // The mirror case: the empty paragraph before the table goes, which moves the table from index
    // 2 to 1, and the caret enters its first cell.
    run("text.delete");
    EXPECT_EQ(blocks(), 3u);
    EXPECT_EQ(s.selection.focus.path, (doc::Path{1, 0, 0, 0}));
    // At the end of a non-empty one nothing changes.
    caret(0, 1);
    run("text.delete");
    EXPECT_EQ(blocks(), 3u);
}

// The caret goes to the last paragraph inside the table, also when that one is in a table nested
// in the last cell; the empty paragraph it leaves goes when another block follows it, and stays
// when it is the last block.
TEST_F(Typing, BackspaceAfterATableReachesTheLastParagraphOfANestedTable) {
    for (const bool last : {false, true}) {
        load(last ? "x\n" : "x\n\ny");
        doc::table::Table outer(1, 2, 100);
        doc::table::Table inner(1, 1, 50);
        inner.rows[0].cells[0].blocks = {doc::para_block(doc::para::Paragraph::with_text("deep", {}))};
        // The inner table is added behind the paragraph the cell already has, so it is block 1 of
        // that cell and not block 0.
        outer.rows[0].cells[1].blocks.push_back(doc::SharedBlock(doc::Block(std::move(inner))));
        ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::Block(std::move(outer))));
        caret(2, 0);
        run("text.backspace");
        // Both rounds end with three blocks by different ways: x, table, empty, y loses the empty
        // paragraph, while x, table, empty keeps it because it is last.
        ASSERT_EQ(blocks(), 3u) << "last: " << last;
        EXPECT_EQ(para(2).text, last ? "" : "y") << "last: " << last;
        // The path goes through both tables: block 1, row 0, cell 1, block 1, then row 0, cell 0,
        // paragraph 0 of the inner one. Offset 4 is the end of "deep".
        EXPECT_EQ(s.selection.focus, (doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 1, 1, 0, 0, 0}, 4}))
            << "last: " << last;
    }
}

TEST_F(Typing, DeleteJoinsOrMarksTheParagraphMark) {
    load("ab\ncd");
    caret(0, 2);
    run("text.delete");
    EXPECT_EQ(text(), "abcd");
    caret(0, 4);
    run("text.delete");  // the end of the document
    EXPECT_EQ(text(), "abcd");

    load("ab\ncd");
    // While changes are tracked, Delete does not join: the paragraph mark is marked as deleted,
    // both paragraphs stay, and the caret steps over the mark to the next one, so that a further
    // Delete makes progress.
    s.doc.settings.trackChanges = true;
    caret(0, 2);
    run("text.delete");
    EXPECT_EQ(blocks(), 2u);
    EXPECT_TRUE(para(0).mark->del);
    EXPECT_EQ(s.selection.focus, doc::Pos::body(1, 0));
}

// Backwards, the white space next to the caret goes along with the word before it; forwards, the
// word goes along with the spaces behind it, here both of them.
TEST_F(Typing, WordDeletions) {
    load("one two  ");
    caret(0, 9);
    run("text.deleteZuvaBack");
    EXPECT_EQ(text(), "one ");
    load("one  two");
    caret(0, 0);
    run("text.deleteZuvaForward");
    EXPECT_EQ(text(), "two");
    // Only Backspace clears the pending typing properties.
    load("one two");
    caret(0, 7);
    s.typing_props = doc::props::CharProps{};
    run("text.deleteZuvaBack");
    EXPECT_TRUE(s.typing_props);
    run("text.backspace");
    EXPECT_FALSE(s.typing_props);
}

TEST_F(Typing, TabInTables) {
    load("x");
    doc::table::Table t(2, 2, 100);
    ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(0), doc::Block(std::move(t))));
    ASSERT_TRUE(s.doc.insert_text(doc::Pos{doc::StoryRef::Body(), doc::Path{0, 0, 1, 0}, 0}, "abc", {}));
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{0, 0, 0, 0}, 0});
    run("text.tab");
    // Tab selects the content of the cell it enters, from 0 to 3 around "abc"; in an empty cell
    // the two ends meet and leave a plain caret.
    EXPECT_EQ(s.selection.anchor, (doc::Pos{doc::StoryRef::Body(), doc::Path{0, 0, 1, 0}, 0}));
    EXPECT_EQ(s.selection.focus, (doc::Pos{doc::StoryRef::Body(), doc::Path{0, 0, 1, 0}, 3}));
    run("text.backTab");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{0, 0, 0, 0}, 0}));
    run("text.backTab");  // the first cell: nothing changes
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{0, 0, 0, 0}, 0}));
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{0, 1, 1, 0}, 0});
    run("text.tab");  // the last cell adds a row
    EXPECT_EQ(s.doc.body[0]->table()->rows.size(), 3u);
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{0, 2, 0, 0}, 0}));
}

// Covered cells exist in the model but are no stops for Tab. A cell with restart heads its merge
// and can be entered; those with continue_ below it are passed over.
TEST_F(Typing, TabPassesOverCellsAMergeFromAboveCovers) {
    using doc::props::VMerge;
    const auto in = [](uint32_t row, uint32_t cell) {
        return Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{0, row, cell, 0}, 0});
    };
    load("x");
    // The right column merged down over all three rows, the left one over the last two.
    doc::table::Table t(3, 2, 100);
    t.rows[0].cells[1].props.mut().vmerge = VMerge::restart;
    t.rows[1].cells[1].props.mut().vmerge = VMerge::continue_;
    t.rows[2].cells[1].props.mut().vmerge = VMerge::continue_;
    t.rows[1].cells[0].props.mut().vmerge = VMerge::restart;
    t.rows[2].cells[0].props.mut().vmerge = VMerge::continue_;
    ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(0), doc::Block(std::move(t))));
    s.selection = in(1, 0);
    // From row 1, cell 0, the cells left are (1,1), (2,0) and (2,1), each covered, so Tab acts as
    // in the last cell. Back from the new row 3 it passes the same three.
    run("text.tab");  // nothing open is left after it: a new row
    EXPECT_EQ(s.doc.body[0]->table()->rows.size(), 4u);
    EXPECT_EQ(s.selection, in(3, 0));
    run("text.backTab");
    EXPECT_EQ(s.selection, in(1, 0)) << "back past the three covered cells";
    s.selection = in(0, 0);
    run("text.tab");
    EXPECT_EQ(s.selection, in(0, 1));
}

TEST_F(Typing, TabInListsAndText) {
    load("item\nb");
    {
        auto p = s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
        (*p)->props.mut().numbering = doc::props::NumRef{1, 7};
    }
    caret(0, 0);
    // Levels count from 0 and stop at 8: the first Tab goes from 7 to 8 and the second changes
    // nothing.
    run("text.tab");
    run("text.tab");
    EXPECT_EQ(para().props->numbering->level, 8);
    // The two keys differ in the middle of an item: Shift+Tab still raises it a level from there,
    // while Tab changes the level at the start of the item and types a character here.
    caret(0, 2);
    run("text.backTab");
    EXPECT_EQ(para().props->numbering->level, 7);
    run("text.tab");  // in the middle of a list item: a tab character
    EXPECT_EQ(text(), "it\tem");
    // A selection within one paragraph is replaced by the tab: "it" in "it\tem" gives "\t\tem",
    // and the level stays at 7.
    select(0, 0, 2);
    run("text.tab");
    EXPECT_EQ(text(), "\t\tem");
    // Over two paragraphs Tab hands over to the indent command: the list item goes down a
    // level, the plain paragraph moves in by a default tab stop.
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(1, 1)};
    run("text.tab");
    EXPECT_EQ(para(0).props->numbering->level, 8);
    EXPECT_EQ(para(1).props->indentLeft, 36.0f);
    // Shift+Tab outside a list item hands over to the outdent command.
    caret(1, 1);
    run("text.backTab");
    // Accepts an indent that was cleared as well as one set to 0.
    EXPECT_EQ(para(1).props->indentLeft.value_or(0), 0.0f);
    EXPECT_EQ(text(1), "b");
}

// A leading zero reads the code in the ANSI page, so "0233" depends on it; without one, a small
// number is read in the OEM page, where 1 is a smiley. Larger numbers are Unicode: 8364 is U+20AC.
// There is no result for 0, for a control character like "01", for 0129, which page 1252 leaves
// undefined, for the surrogate 55296 (0xD800), or for 12345678, beyond U+10FFFF.
TEST_F(Typing, CharacterCodes) {
    using cmd::text::alt_code_char;
    struct Case {
        const char* code;
        uint16_t ansi, oem;
        char32_t result;  // 0: none
    };
    const Case cases[] = {
        {"0233", 1252, 437, U'é'},  {"0233", 1251, 437, U'й'}, {"130", 1252, 437, U'é'}, {"130", 1252, 850, U'é'},
        {"1", 1252, 437, U'☺'},     {"0", 1252, 437, 0},       {"000", 1252, 437, 0},    {"01", 1252, 437, 0},
        {"0129", 1252, 437, 0},     {"8364", 1252, 437, U'€'}, {"55296", 1252, 437, 0},  {"00000065", 1252, 437, U'A'},
        {"12345678", 1252, 437, 0}, {"", 1252, 437, 0},        {"12x", 1252, 437, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(alt_code_char(c.code, c.ansi, c.oem).value_or(0), c.result) << c.code;

    struct Locale {
        std::optional<std::string> tag;
        uint16_t page;
    };
    // The region decides more than the language: "en" and "en-US" give 437 but British English
    // 850. A POSIX name with an underscore and an encoding is understood, and no tag gives 437.
    const Locale locales[] = {{"de-DE", 850},      {"ru-RU", 437},       {"en-US", 437}, {"en", 437},
                              {std::nullopt, 437}, {"en_GB.UTF-8", 850}, {"sv", 850}};
    for (const auto& l : locales) EXPECT_EQ(cmd::text::windows_code_pages(l.tag), l.page) << l.tag.value_or("none");
}

TEST_F(Typing, TypeCodeCommand) {
    load("");
    // A page that is not a number is passed over and the code still gives "é"; a number outside
    // the list, as in the next call, is refused.
    auto r = s.run("text.typeCode", json{{"code", "0233"}, {"ansi", "x"}});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["char"], "\xC3\xA9");
    EXPECT_EQ(text(), "\xC3\xA9");
    r = s.run("text.typeCode", json{{"code", "0233"}, {"ansi", 1249}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(),
              "bad parameters: ansi must be one of [874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258]");
    r = s.run("text.typeCode", json{{"code", "130"}, {"oem", 1}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "bad parameters: oem must be one of [437, 737, 850, 852, 857, 866]");
    r = s.run("text.typeCode", json{{"code", "12x"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "\"12x\" isn't a character code");
    r = s.run("text.typeCode", json::object());
    EXPECT_EQ(r.error().message(), "bad parameters: `code` (string) is required");
    // A typed quote code goes through smart quotes like a typed quote.
    load("");
    // Code 34 is the straight double quote; at the start of an empty paragraph it comes out as the
    // opening curly one.
    run("text.typeCode", json{{"code", "34"}});
    EXPECT_EQ(text(), "\xE2\x80\x9C");
}

// Turns a hexadecimal code before the caret into its character, or a character into its code of at
// least four capital digits. The longest run of digits that makes a valid code is taken: of
// "1234567", 234567 lies beyond U+10FFFF, so 34567 is used and "12" stays. A "U+" prefix goes with
// the code.
TEST_F(Typing, ToggleUnicode) {
    struct Case {
        const char* before;
        const char* after;
    };
    const Case carets[] = {
        {"00e9", "\xC3\xA9"},
        {"\xC3\xA9", "00E9"},
        {"U+1F600", "\xF0\x9F\x98\x80"},
        {"a", "0061"},
        {"x1F600", "x\xF0\x9F\x98\x80"},
        {"1234567", "12\xF0\xB4\x95\xA7"},
    };
    for (const auto& c : carets) {
        load(c.before);
        caret(0, std::string_view(c.before).size());
        run("text.toggleUnicode");
        EXPECT_EQ(text(), c.after) << c.before;
    }
    // With a selection the whole of it is the code, so two digits are enough: "ab" becomes U+00AB.
    // A single "a" before a caret was taken as a character instead.
    const Case ranges[] = {{"00E9", "\xC3\xA9"}, {"\xC3\xA9", "00E9"}, {"ab", "\xC2\xAB"}};
    for (const auto& c : ranges) {
        load(c.before);
        select(0, 0, std::string_view(c.before).size());
        run("text.toggleUnicode");
        EXPECT_EQ(text(), c.after) << c.before;
    }
    struct Failure {
        const char* text;
        uint64_t a, b;
        const char* message;
    };
    // Equal offsets make a caret, different ones a selection. Offset 1 in the last case lies
    // between the two bytes of "é" and must be refused, since converting from there would split
    // the character.
    const Failure failures[] = {
        {"", 0, 0, "no character or code before the caret"},
        {"\t", 1, 1, "no character or code before the caret"},
        {"xyz", 0, 3, "select a character code (like 00E9) or one character"},
        {"\xC3\xA9", 1, 1, "the caret isn't on a character boundary"},
    };
    for (const auto& f : failures) {
        load(f.text);
        select(0, f.a, f.b);
        auto r = s.run("text.toggleUnicode", json::object());
        ASSERT_FALSE(r) << f.text;
        EXPECT_EQ(r.error().message(), f.message);
    }
    load("a\nb");
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(1, 1)};
    EXPECT_EQ(s.run("text.toggleUnicode", json::object()).error().message(),
              "select a character code in one paragraph");
}

}  // namespace
