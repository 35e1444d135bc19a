// Find and replace: the find-text languages compiled for PCRE2, replacement texts, and the find
// commands through Session::run over paragraphs, tables, fields and tracked changes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/placed_objects.hpp"
#include "engine/cmd/edit/find.hpp"
#include "engine/cmd/edit/find_pattern.hpp"
#include "engine/cmd/edit/search_internal.hpp"
#include "engine/cmd/review/resolve.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using namespace quirewell::engine::cmd;
using nlohmann::json;

namespace {

// Builds options from lists of names. What isn't named is off, except `special`, which is on
// unless `off` names it. A name that isn't read below has no effect, so a misspelt one would
// quietly test the defaults. A name in both lists ends up off, as that list is written last.
find_pattern::Options opts(std::initializer_list<const char*> on, std::initializer_list<const char*> off = {}) {
    json q = json::object();
    for (const char* n : on) q[n] = true;
    for (const char* n : off) q[n] = false;
    find_pattern::Options o;
    o.matchCase = q.value("matchCase", false);
    o.wholeZuva = q.value("wholeZuva", false);
    o.matchPrefix = q.value("matchPrefix", false);
    o.matchSuffix = q.value("matchSuffix", false);
    o.ignorePunct = q.value("ignorePunct", false);
    o.ignoreSpace = q.value("ignoreSpace", false);
    o.wildcards = q.value("wildcards", false);
    o.special = q.value("special", true);
    o.regex = q.value("regex", false);
    return o;
}

TEST(FindPattern, CompileErrors) {
    struct Case {
        std::string text;
        bool wildcards;
        std::string message;
    };
    // The first case is over the length limit and needs no wildcards. The others use signs that
    // have a meaning only in the wildcard language, so they are compiled with it on. An unclosed
    // count such as "x{2" and a closed but senseless one such as "x{3,2}" get different messages.
    const Case cases[] = {
        {std::string(1025, 'a'), false, "the Find what text is longer than 1024 characters"},
        {"a\\1", true, "back-references (\\1) work in Replace with, not in Find what"},
        {"[abc", true, "a [ needs a closing ]"},
        {"[]", true, "[ ] needs at least one character"},
        {"[!]", true, "[ ] needs at least one character"},
        {"[c-a]", true, "[c-a] is not in ascending order"},
        {"x{2", true, "a { needs a closing }"},
        {"x{", true, "a { needs a closing }"},
        {"x{}", true, "{} is not a valid count"},
        {"x{-1}", true, "{-1} is not a valid count"},
        {"x{3,2}", true, "{3,2} is not a valid count"},
        {"x{1001}", true, "counts go up to 1000"},
    };
    for (const auto& c : cases) {
        auto r = find_pattern::compile(c.text, c.wildcards ? opts({"wildcards"}) : opts({}));
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error(), CmdError::bad_params(c.message));
    }
    // The limit counts characters and not bytes: 1024 times é is 2048 bytes in UTF-8 and still
    // compiles.
    std::string e;
    for (int i = 0; i < 1024; ++i) e += "\xC3\xA9";
    EXPECT_TRUE(find_pattern::compile(std::string(1024, 'a'), opts({})));
    EXPECT_TRUE(find_pattern::compile(e, opts({})));
}

TEST(FindPattern, CrossesParagraphMarks) {
    // `crosses_marks` tells whether a match may run over the end of a paragraph. The codes ^p, ^13
    // and ^b set it and a tab doesn't. With `special` off, or in a regular expression, "^p" isn't
    // read as a code, so the flag stays off.
    EXPECT_TRUE(find_pattern::compile("a^pb", opts({}))->crosses_marks);
    EXPECT_TRUE(find_pattern::compile("a^13b", opts({}))->crosses_marks);
    EXPECT_TRUE(find_pattern::compile("^b", opts({}))->crosses_marks);
    EXPECT_FALSE(find_pattern::compile("a^tb", opts({}))->crosses_marks);
    EXPECT_FALSE(find_pattern::compile("a^pb", opts({}, {"special"}))->crosses_marks);
    EXPECT_FALSE(find_pattern::compile("a^pb", opts({"regex"}))->crosses_marks);
}

TEST(FindPattern, NumericCodes) {
    // The result is empty when no character can be made of the digits; otherwise it is the
    // character and how many characters of the input were used.
    auto code = [](std::u32string s) { return find_pattern::numeric_code(s, 0); };
    // At most four digits are read. Of "12345" the code takes 1234, which is hexadecimal 04D2, and
    // leaves the 5 as ordinary text.
    EXPECT_EQ(code(U"12345")->first, U'\u04D2');
    EXPECT_EQ(code(U"12345")->second, 4u);
    EXPECT_EQ(code(U"u65")->first, U'A');
    EXPECT_EQ(code(U"0233")->first, U'é');
    EXPECT_EQ(code(U"u233")->first, U'é');
    EXPECT_EQ(code(U"u8364")->first, U'€');
    EXPECT_EQ(code(U"13")->first, U'\r');
    // Code 30 doesn't give the control character of that number but the non-breaking hyphen,
    // U+2011.
    EXPECT_EQ(code(U"30")->first, U'\u2011');
    EXPECT_FALSE(code(U"0"));
    EXPECT_FALSE(code(U"127"));
    // 55296 is hexadecimal D800, the first surrogate, which is no character by itself and can't be
    // written as UTF-8.
    EXPECT_FALSE(code(U"u55296"));
    EXPECT_FALSE(code(U"x"));
}

TEST(FindPattern, Replacements) {
    using find_pattern::expand;
    using find_pattern::parse_replace;
    // Stands in for the groups of a match: group 1 is "a" and group 2 is "b". A group that took no
    // part gives no value, which is why "\\9" expands to nothing.
    auto groups = [](unsigned n) -> std::optional<std::string> {
        if (n == 1) return "a";
        if (n == 2) return "b";
        return std::nullopt;
    };
    struct Case {
        const char* with;
        find_pattern::Options o;
        const char* result;
    };
    // Group references count only with wildcards on, and \0 is not one of them: it loses its
    // backslash and leaves "0". Codes after ^ are read outside regular expressions, where an
    // unknown one such as ^q stays as typed. For ^c, both kinds of line break in the clipboard
    // text become a paragraph mark, written as a carriage return.
    const Case cases[] = {
        {"\\2\\1", opts({"wildcards"}), "ba"},
        {"\\0x", opts({"wildcards"}), "0x"},
        {"\\1", opts({}), "\\1"},
        {"^&^&", opts({}), "abab"},
        {"x^px", opts({}), "x\rx"},
        {"^q", opts({}), "^q"},
        {"^", opts({}), "^"},
        {"^0233", opts({}), "\xC3\xA9"},
        {"$1", opts({"regex"}), "$1"},
        {"^&", opts({"regex"}), "^&"},
        {"^c", opts({}), "one\rtwo\rthree"},
        {"\\9", opts({"wildcards"}), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expand(parse_replace(c.with, c.o), "ab", groups, "one\r\ntwo\nthree"), c.result) << c.with;
    EXPECT_TRUE(parse_replace("", opts({})).empty());
    // A section-ending paragraph mark in the found text comes back as an ordinary one.
    EXPECT_EQ(expand(parse_replace("^&", opts({})), "a\x1D", groups, ""), "a\r");
}

class Find : public ::testing::Test {
protected:
    Session s{doc::Document::from_text("")};

    // Replaces the document and puts the caret at its start, so that commands which search from
    // the selection begin with the first match.
    void load(std::string_view text) {
        s.set_document(doc::Document::from_text(text));
        s.selection = Selection::caret(doc::Pos::body(0, 0));
    }
    // Reads a paragraph at the top level of the body. The index must be that of a paragraph and
    // not of a table, as the pointer is used without a check; text in cells is read through a full
    // path instead.
    std::string text(uint32_t block = 0) const {
        return s.doc.para(doc::StoryRef::Body(), doc::Path::top(block))->text;
    }
    // A find state holding the members of the arguments, as a fresh session reads them.
    FindState query_of(const json& args) {
        // The state is cleared first because `read_opts` changes just the members it is given.
        // Without this, `wildcards` or `regex` from one query would still be on in the next.
        s.find = {};
        edit::read_opts(s, args);
        return s.find;
    }
    // The matched texts of a search in the body.
    std::vector<std::string> found(json query) {
        auto r = edit::search(s, doc::StoryRef::Body(), query_of(query), false);
        EXPECT_TRUE(r) << query.dump() << ": " << (r ? "" : r.error().message());
        std::vector<std::string> out;
        if (!r) return out;
        for (const auto& f : r->found) {
            std::string t;
            // A match may span several paragraphs. The first is cut at the start offset, the last
            // at the end offset, and those between are taken whole.
            for (const auto& path : s.doc.paths_between(f.start, f.end)) {
                const auto* p = s.doc.para(doc::StoryRef::Body(), path);
                std::size_t a = path == f.start.path ? f.start.off : 0;
                std::size_t b = path == f.end.path ? f.end.off : p->text.size();
                // A bar stands for each paragraph mark the match crosses. A match that ends with a
                // mark ends at offset 0 of the next paragraph, so "o^p" comes out as "o|" with
                // nothing after the bar.
                if (!t.empty() || path != f.start.path) t += "|";
                t += p->text.substr(a, b - a);
            }
            out.push_back(t);
        }
        return out;
    }
    using V = std::vector<std::string>;
};

TEST_F(Find, Readings) {
    load("Dr. D.r Dr, Drive\na b ab a  b a\tb\nCat Cats cat\nx^py 1+1 a.b");
    // Punctuation is passed over in the query and in the text alike: "D.r" matches with its inner
    // dot, while the dot after the first "Dr" isn't taken into the match. The fourth match is the
    // beginning of "Drive".
    EXPECT_EQ(found({{"text", "Dr."}, {"ignorePunct", true}}), (V{"Dr", "D.r", "Dr", "Dr"}));
    EXPECT_EQ(found({{"text", "a b"}, {"ignoreSpace", true}}), (V{"a b", "ab", "a  b", "a\tb"}));
    // ^w asks for white space of some length, so "ab" drops out although `ignoreSpace` is on; in
    // the query before, the plain blank could match nothing at all.
    EXPECT_EQ(found({{"text", "a^wb"}, {"ignoreSpace", true}}), (V{"a b", "a  b", "a\tb"}));
    EXPECT_EQ(found({{"text", "cat"}, {"wholeZuva", true}}), (V{"Cat", "cat"}));
    EXPECT_EQ(found({{"text", "cat"}, {"matchCase", true}}), (V{"cat"}));
    // A wildcard search minds letter case and takes no notice of `wholeZuva`: "cat" is left out,
    // and the second match is the beginning of "Cats".
    EXPECT_EQ(found({{"text", "Cat"}, {"wildcards", true}, {"wholeZuva", true}}), (V{"Cat", "Cat"}));
    // The prefix reading asks for a word boundary before the match, so "Cats" counts. The suffix
    // reading asks for one after it, so "Cats" does not.
    EXPECT_EQ(found({{"text", "Cat"}, {"matchPrefix", true}}), (V{"Cat", "Cat", "cat"}));
    EXPECT_EQ(found({{"text", "Cat"}, {"matchSuffix", true}}), (V{"Cat", "cat"}));
    EXPECT_EQ(found({{"text", "^p"}, {"special", false}}), (V{"^p"}));
    // Signs with a meaning in regular expressions are plain text here. Were the + or the dot
    // passed on to PCRE2 unescaped, "1+1" would not find itself and "a.b" would match more than
    // the dot.
    EXPECT_EQ(found({{"text", "1+1"}}), (V{"1+1"}));
    EXPECT_EQ(found({{"text", "a.b"}}), (V{"a.b"}));
    EXPECT_EQ(found({{"text", "^#+^#"}}), (V{"1+1"}));
    // A regular expression ignores letter case too unless `matchCase` is on, so the lower-case
    // "cat" is among the matches.
    EXPECT_EQ(found({{"text", "C.t"}, {"regex", true}}), (V{"Cat", "Cat", "cat"}));
    // A pattern that only matches empty text finds nothing.
    EXPECT_TRUE(found({{"text", "..."}, {"ignorePunct", true}}).empty());
    auto bad = edit::search(s, doc::StoryRef::Body(), query_of({{"text", "(a"}, {"regex", true}}), false);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message(), "bad parameters: bad pattern: missing closing parenthesis");
}

TEST_F(Find, Wildcards) {
    load("abc xx xxx d\nhello world\ncat cot cut\nback\\slash");
    auto w = [](const char* t) { return json{{"text", t}, {"wildcards", true}}; };
    // The letters come in document order: a, b, c from "abc", then c, a, c, c from "cat cot cut",
    // and b, a, c, a from the last line.
    EXPECT_EQ(found(w("[a-c]")), (V{"a", "b", "c", "c", "a", "c", "c", "b", "a", "c", "a"}));
    EXPECT_EQ(found(w("x{2,}")), (V{"xx", "xxx"}));
    // A count may contain blanks and may use a semicolon in place of the comma, so this reads as
    // two to three.
    EXPECT_EQ(found(w("x{ 2 ; 3 }")), (V{"xx", "xxx"}));
    // With no lower number the count starts at zero. Neither "d" in the text has an x right before
    // it, and both match with none.
    EXPECT_EQ(found(w("x{,1}d")), (V{"d", "d"}));
    EXPECT_EQ(found(w("<c?t>")), (V{"cat", "cot", "cut"}));
    // The * takes as little as it can: the match stops at the first "o", in "hello", and doesn't
    // run on to the one in "world".
    EXPECT_EQ(found(w("h*o")), (V{"hello"}));
    // The @ stands for one or more of the sign before it and takes the whole run, so "hello" gives
    // one match "ll" and not two.
    EXPECT_EQ(found(w("l@")), (V{"ll", "l", "l"}));
    // A backslash at the end of the pattern has nothing to escape and stands for itself.
    EXPECT_EQ(found(w("\\")), (V{"\\"}));
    EXPECT_EQ(found(w("[!a-z ]")), (V{"\\"}));
}

TEST_F(Find, ParagraphMarksAndDeletedText) {
    load("one\ntwo\nthree");
    EXPECT_EQ(found({{"text", "e^pt"}}), (V{"e|t"}));
    EXPECT_EQ(found({{"text", "o^p"}}), (V{"o|"}));
    // The mark of the story's last paragraph is not searched.
    EXPECT_TRUE(found({{"text", "e^p"}}).size() == 1);
    // A section break makes the mark ^b, not ^p.
    {
        // Giving the first paragraph section properties turns its mark into a section break,
        // without any change to its text.
        auto p = s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
        (*p)->section = doc::section::SectionProps{};
    }
    EXPECT_EQ(found({{"text", "e^pt"}}), V{});
    EXPECT_EQ(found({{"text", "e^bt"}}), (V{"e|t"}));
    // Deleted text is neither found nor crossed.
    load("red green blue");
    {
        auto p = s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
        // `del` is optional, and holding a value is what marks text as deleted, so the 0 assigned
        // here does count. Bytes 4 to 10 are "green" and the blank after it, which would leave
        // "red blue" on the page; still, that text must not match across the gap.
        ASSERT_TRUE((*p)->format(4, 10, [](doc::props::CharProps& c) { c.del = 0; }));
    }
    EXPECT_TRUE(found({{"text", "green"}}).empty());
    EXPECT_TRUE(found({{"text", "red blue"}}).empty());
    EXPECT_TRUE(found({{"text", "red^?blue"}}).empty());
    EXPECT_EQ(found({{"text", "blue"}}), (V{"blue"}));
    // A word goes on past deleted text: "foo" before deleted "bar" and then "baz" is no whole word.
    load("foobarbaz");
    {
        auto p = s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
        // Bytes 3 to 6 are "bar". The text that remains reads "foobaz", so neither "foo" nor "baz"
        // stands as a word of its own.
        ASSERT_TRUE((*p)->format(3, 6, [](doc::props::CharProps& c) { c.del = 0; }));
    }
    // Every reading that ends on a word boundary sees the word go on, and so does the start.
    for (const json& q : {json{{"text", "foo"}, {"wholeZuva", true}}, json{{"text", "foo"}, {"matchSuffix", true}},
                          json{{"text", "foo"}, {"wholeZuva", true}, {"special", false}},
                          json{{"text", "fo+"}, {"wholeZuva", true}, {"regex", true}},
                          json{{"text", "foo>"}, {"wildcards", true}}, json{{"text", "(fo@>)"}, {"wildcards", true}},
                          json{{"text", "baz"}, {"wholeZuva", true}}, json{{"text", "<baz"}, {"wildcards", true}}})
        EXPECT_TRUE(found(q).empty()) << q.dump();
    // Without a condition on word ends "foo" is found as usual, and the prefix reading in the next
    // line holds as well, because a word does begin there.
    EXPECT_EQ(found({{"text", "foo"}}), (V{"foo"}));
    EXPECT_EQ(found({{"text", "foo"}, {"matchPrefix", true}}), (V{"foo"}));
    EXPECT_EQ(found({{"text", "o>"}, {"wildcards", true}}), V{});
    EXPECT_EQ(found({{"text", "z>"}, {"wildcards", true}}), (V{"z"}));
    // A word boundary after punctuation holds before the word that follows the deleted text, as
    // it would without the deletion; at the end of the text it holds after a word character only.
    load("say e.g.xthis or x\xC2\xB2");
    {
        auto p = s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
        // Byte 8 is the "x" after "e.g.", so the text that remains runs from the final dot
        // straight into "this".
        ASSERT_TRUE((*p)->format(8, 9, [](doc::props::CharProps& c) { c.del = 0; }));
    }
    EXPECT_EQ(found({{"text", "e.g."}, {"wholeZuva", true}}), (V{"e.g."}));
    EXPECT_EQ(found({{"text", "say e.g."}, {"matchSuffix", true}}), (V{"say e.g."}));
    EXPECT_EQ(found({{"text", "x\xC2\xB2"}, {"wholeZuva", true}}), (V{"x\xC2\xB2"}));  // a digit of the engine's
    EXPECT_EQ(found({{"text", "or "}, {"matchSuffix", true}}), (V{"or "}));
    EXPECT_EQ(found({{"text", "g."}, {"matchSuffix", true}}), (V{"g."}));
}

// A bookmark, a comment's range or an editing permission shows nothing on the page: the text
// is found over its markers, and a match begins and ends at the text beside them. Objects that
// show (a note reference) still stand between the words.
TEST_F(Find, TextIsFoundOverMarkersThatShowNothing) {
    const std::string mark = "\xEF\xBF\xBC";  // U+FFFC
    for (int kind = 0; kind < 3; ++kind) {
        load("Alpha beta gamma.");
        auto& p = **s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
        if (kind == 0) {
            // The closing marker goes in first. A marker is three bytes of text, so inserting the
            // opening one at 6 beforehand would move the end of "beta" from 10 to 13.
            ASSERT_TRUE(p.insert_object(10, doc::para::obj::CommentEnd{0}, {}));
            ASSERT_TRUE(p.insert_object(6, doc::para::obj::CommentStart{0}, {}));
        } else if (kind == 1) {
            ASSERT_TRUE(p.insert_object(10, doc::para::obj::BookmarkEnd{"here"}, {}));
            ASSERT_TRUE(p.insert_object(6, doc::para::obj::BookmarkStart{"here"}, {}));
        } else {
            ASSERT_TRUE(p.insert_object(10, doc::para::obj::PermEnd{}, {}));
            ASSERT_TRUE(p.insert_object(6, doc::para::obj::PermStart{}, {}));
        }
        // Makes sure the markers really are in the paragraph's text; without them the searches
        // below would succeed trivially.
        ASSERT_EQ(text(), "Alpha " + mark + "beta" + mark + " gamma.");
        // Markers inside the found range are part of the match, but those at its edges are not:
        // "beta" alone is returned without the two that enclose it.
        EXPECT_EQ(found({{"text", "Alpha beta gamma"}}), (V{"Alpha " + mark + "beta" + mark + " gamma"})) << kind;
        EXPECT_EQ(found({{"text", "beta"}, {"wholeZuva", true}}), (V{"beta"})) << kind;
        EXPECT_EQ(found({{"text", "a b"}}), (V{"a " + mark + "b"})) << kind;
        EXPECT_EQ(found({{"text", "<beta>"}, {"wildcards", true}}), (V{"beta"})) << kind;
    }
    load("Second paragraph");
    // The note reference stands after "Second", at byte 6. Unlike the markers above it shows on
    // the page, so it blocks the plain phrase and has to be asked for with ^g.
    ASSERT_TRUE((*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0)))
                    ->insert_object(6, doc::para::obj::NoteRef{doc::para::NoteKind::footnote, 1, ""}, {}));
    EXPECT_EQ(found({{"text", "Second paragraph"}}), V{});
    EXPECT_EQ(found({{"text", "Second^g paragraph"}}), (V{"Second" + mark + " paragraph"}));
}

TEST_F(Find, MatchesNeverLeaveATableCell) {
    load("x end\ny");
    doc::table::Table t(1, 2, 100);
    ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::Block(std::move(t))));
    // The two cells hold "end" and "start", one right after the other in the order of the
    // document. If the search joined cells as it joins paragraphs, "end^pstart" would match across
    // them.
    ASSERT_TRUE(s.doc.insert_text(doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 0, 0}, 0}, "end", {}));
    ASSERT_TRUE(s.doc.insert_text(doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 1, 0}, 0}, "start", {}));
    auto r = edit::search(s, doc::StoryRef::Body(), query_of({{"text", "end^pstart"}}), false);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->found.empty());
    // The search does go into cells: one match is in the first paragraph, the other in the table.
    EXPECT_EQ(found({{"text", "end"}}).size(), 2u);
}

// Matches are kept compactly and turned back into positions when read: a match that ends with
// a paragraph mark ends at the start of the next block, one in a cell keeps the cell's path.
TEST_F(Find, MatchPositionsInCellsAndAfterMarks) {
    load("one\ntwo");
    doc::table::Table t(1, 1, 100);
    ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(2), doc::Block(std::move(t))));
    // In "bone" the match starts at offset 1, so an offset that was taken from the start of the
    // body and not from the cell's paragraph would be noticed.
    ASSERT_TRUE(s.doc.insert_text(doc::Pos{doc::StoryRef::Body(), doc::Path{2, 0, 0, 0}, 0}, "bone", {}));
    struct Case {
        const char* text;
        std::vector<std::pair<doc::Pos, doc::Pos>> want;
    } cases[] = {
        {"e^p", {{doc::Pos::body(0, 2), doc::Pos::body(1, 0)}}},
        {"e^pt", {{doc::Pos::body(0, 2), doc::Pos::body(1, 1)}}},
        {"one",
         {{doc::Pos::body(0, 0), doc::Pos::body(0, 3)},
          {doc::Pos{doc::StoryRef::Body(), doc::Path{2, 0, 0, 0}, 1},
           doc::Pos{doc::StoryRef::Body(), doc::Path{2, 0, 0, 0}, 4}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = edit::search(s, doc::StoryRef::Body(), query_of({{"text", c.text}}), false);
        ASSERT_TRUE(r);
        std::vector<std::pair<doc::Pos, doc::Pos>> got;
        for (const auto& m : r->found) got.emplace_back(m.start, m.end);
        EXPECT_EQ(got, c.want);
    }
    // The highlighted matches stay until an edit, then follow it.
    ASSERT_TRUE(s.run("edit.advancedFind", {{"text", "one"}, {"highlight", true}}));
    ASSERT_EQ(s.find_highlights().size(), 2u);
    // Typing at the very start moves the first match from offset 0 to 1. The highlights are asked
    // for again without a new find command and must show the moved place.
    s.selection = Selection::caret(doc::Pos::body(0, 0));
    ASSERT_TRUE(s.run("text.insert", {{"text", "x"}}));
    ASSERT_EQ(s.find_highlights().size(), 2u);
    EXPECT_EQ(s.find_highlights().start(0), doc::Pos::body(0, 1));
}

TEST_F(Find, CatastrophicPatternEndsWithAnError) {
    // The nested repeats of `(a+)+b` can divide a row of a's in a vast number of ways, and the "c"
    // keeps all of them from reaching the "b". The matcher has to give up at its limit, or the
    // command would hardly end.
    std::string hostile(100000, 'a');
    hostile += "c b";
    load(hostile);
    auto r = s.run("edit.find", {{"text", "(a+)+b"}, {"regex", true}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "bad parameters: bad pattern: match limit exceeded");
    // The highlighting of all matches does without.
    s.find.highlight = true;
    // A command reports the limit as an error, but the highlighting has nobody to report to and
    // gives an empty list.
    EXPECT_TRUE(s.find_highlights().empty());
}

// The find state starts with every option off but the special codes, and each command's
// arguments change only the members they give with the right type; a failing command's
// arguments stay read.
TEST_F(Find, FindStateMembersFollowTheArguments) {
    using Flag = bool FindState::*;
    // Pairs the name of an argument with a pointer to the member it sets, so that one loop can
    // check the flags alike. A flag missing from this table isn't checked here.
    const std::pair<const char*, Flag> flags[] = {
        {"matchCase", &FindState::matchCase},
        {"wholeZuva", &FindState::wholeZuva},
        {"matchPrefix", &FindState::matchPrefix},
        {"matchSuffix", &FindState::matchSuffix},
        {"ignorePunct", &FindState::ignorePunct},
        {"ignoreSpace", &FindState::ignoreSpace},
        {"wildcards", &FindState::wildcards},
        {"special", &FindState::special},
        {"regex", &FindState::regex},
    };
    const Session fresh{doc::Document::from_text("")};
    for (const auto& [name, member] : flags) EXPECT_EQ(fresh.find.*member, std::string_view(name) == "special") << name;
    EXPECT_EQ(fresh.find.text, "");
    EXPECT_EQ(fresh.find.with, "");
    EXPECT_FALSE(fresh.find.highlight);

    load("one");
    for (const auto& [name, member] : flags) {
        SCOPED_TRACE(name);
        // The current value is kept so that the three steps can be told apart: a string leaves it,
        // its opposite as a boolean is taken, and a call without the member leaves that new value.
        const bool was = s.find.*member;
        edit::read_opts(s, {{name, "yes"}});
        EXPECT_EQ(s.find.*member, was) << "a string leaves the option";
        edit::read_opts(s, {{name, !was}});
        EXPECT_EQ(s.find.*member, !was);
        edit::read_opts(s, json::object());
        EXPECT_EQ(s.find.*member, !was) << "an absent member leaves the option";
    }
    edit::read_opts(s, {{"text", "cat"}, {"with", "dog"}});
    // A number for `text` and a null for `with` have the wrong type, so the earlier texts stay and
    // aren't cleared.
    edit::read_opts(s, {{"text", 3}, {"with", nullptr}});
    EXPECT_EQ(s.find.text, "cat");
    EXPECT_EQ(s.find.with, "dog");
    s.find = {};
    // The pattern "(a" can't be compiled, so the command fails, but its arguments were read into
    // the state before that. The checks below find all three there.
    ASSERT_FALSE(s.run("edit.find", {{"text", "(a"}, {"regex", true}, {"matchCase", true}}));
    EXPECT_EQ(s.find.text, "(a");
    EXPECT_TRUE(s.find.regex && s.find.matchCase);
}

TEST_F(Find, FindCommand) {
    load("one two one\nthree one");
    // The caret stands inside "two", so the match at 0 lies behind it and the one at 8 is
    // selected. The count still takes in all three matches of the body.
    s.selection = Selection::caret(doc::Pos::body(0, 5));
    auto r = s.run("edit.find", {{"text", "one"}});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["count"], 3);
    EXPECT_EQ((*r)["matches"].size(), 3u);
    EXPECT_EQ((*r)["matches"][0].dump(),
              R"({"end":{"off":3,"path":[0],"story":"body"},"start":{"off":0,"path":[0],"story":"body"}})");
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 8), doc::Pos::body(0, 11)}));
    // Wrapping: after the last match the first one.
    s.selection = Selection::caret(doc::Pos::body(1, 9));
    ASSERT_TRUE(s.run("edit.find", {{"text", "one"}}));
    EXPECT_EQ(s.selection.anchor, doc::Pos::body(0, 0));
    // Without a text: the option changes, nothing is searched, the navigation pane opens.
    r = s.run("edit.find", {{"matchCase", true}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->dump(), R"({"count":3})");
    EXPECT_TRUE(s.view.navPane);
    EXPECT_TRUE(s.find.matchCase);
    // Nothing found: count 0, the selection stays.
    s.selection = Selection::caret(doc::Pos::body(0, 1));
    r = s.run("edit.find", {{"text", "zzz"}});
    EXPECT_EQ(r->dump(), R"({"count":0,"matches":[]})");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 1)));
}

// The first match at or after the selection's focus is selected: a match selected already, with
// the focus at its end, is stepped over; a backward selection starts from its focus, its start.
TEST_F(Find, FindStartsAtTheSelectionsFocus) {
    load("xab ab ab");
    s.selection = Selection::caret(doc::Pos::body(0, 0));
    ASSERT_TRUE(s.run("edit.find", {{"text", "a"}}));
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 1), doc::Pos::body(0, 2)}));
    // The focus is at 2 after the search for "a", which is inside the first "ab" at 1 to 3. That
    // match starts before the focus, so the next one, at 4, is taken.
    ASSERT_TRUE(s.run("edit.find", {{"text", "ab"}}));
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 4), doc::Pos::body(0, 6)})) << "from the focus at 2";
    ASSERT_TRUE(s.run("edit.find", {{"text", "ab"}}));
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 7), doc::Pos::body(0, 9)})) << "the selected match is passed";
    EXPECT_EQ(s.find.index, 2u);
    ASSERT_TRUE(s.run("edit.find", {{"text", "ab"}}));
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 1), doc::Pos::body(0, 3)}))
        << "none after the focus: the first";
    EXPECT_EQ(s.find.index, 0u);
    s.selection = Selection{doc::Pos::body(0, 6), doc::Pos::body(0, 4)};
    // The focus of this selection is its start, 4, so the match there counts as being at the focus
    // and is selected again, this time forwards.
    ASSERT_TRUE(s.run("edit.find", {{"text", "ab"}}));
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 4), doc::Pos::body(0, 6)})) << "a backward selection's focus";
}

// A match that starts at the caret is the one found, whatever its letter case: Find and Find
// Next from the start of "Quarterly Report" select its first word, not the match of the next
// paragraph.
TEST_F(Find, AMatchAtTheCaretIsFound) {
    // `edit.findNext` accepts a text as well, and with a caret it must not skip a match that
    // starts right there.
    for (const char* id : {"edit.find", "edit.findNext"}) {
        SCOPED_TRACE(id);
        load("Quarterly Report\nThe quarterly figures");
        s.selection = Selection::caret(doc::Pos::body(0, 0));
        ASSERT_TRUE(s.run(id, {{"text", "quarterly"}}));
        EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 9)}));
        EXPECT_EQ(s.find.index, 0u);
    }
}

TEST_F(Find, NextAndPrevious) {
    load("a x a x a");
    // The first find selects match 0. The three calls of Find Next then go to 1, to 2 and round to
    // 0, and Find Previous wraps the other way, from 0 to 2.
    ASSERT_TRUE(s.run("edit.find", {{"text", "a"}}));
    auto r = s.run("edit.findNext", json::object());
    EXPECT_EQ(r->dump(), R"({"count":3,"index":1})");
    ASSERT_TRUE(s.run("edit.findNext", json::object()));
    r = s.run("edit.findNext", json::object());
    EXPECT_EQ((*r)["index"], 0);
    r = s.run("edit.findPrevious", json::object());
    EXPECT_EQ((*r)["index"], 2);
    // Finding nothing is an error for Find Next, which has no match to go to, whereas `edit.find`
    // answers with a count of 0.
    r = s.run("edit.findNext", {{"text", "q"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "no matches");
}

TEST_F(Find, AdvancedFind) {
    load("a b a b a");
    // With no text there is nothing to search for: the command asks the interface to open the
    // dialog and replies with a count of 0.
    auto r = s.run("edit.advancedFind", json::object());
    EXPECT_EQ(r->dump(), R"({"count":0})");
    ASSERT_EQ(s.ui_requests.size(), 1u);
    EXPECT_EQ(s.ui_requests.back()->dump(), R"({"open":"find"})");
    // The matches start at 0, 4 and 8, and the selection covers 1 to 8, so just the middle one
    // lies within it. The highlights aren't limited by that scope and show all three.
    s.selection = Selection{doc::Pos::body(0, 1), doc::Pos::body(0, 8)};
    r = s.run("edit.advancedFind", {{"text", "a"}, {"in", "selection"}, {"highlight", true}});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["count"], 1);
    EXPECT_EQ((*r)["highlight"], true);
    EXPECT_EQ(s.find_highlights().size(), 3u);
    EXPECT_EQ(s.run("edit.advancedFind", {{"text", "a"}, {"in", "all"}}).error().message(),
              "bad parameters: `in` is main or selection, not `all`");
    // A caret is an empty selection and can't serve as the scope, so the command refuses it and
    // doesn't fall back to the whole story.
    s.selection = Selection::caret(doc::Pos::body(0, 0));
    EXPECT_EQ(s.run("edit.advancedFind", {{"text", "a"}, {"in", "selection"}}).error().message(),
              "bad parameters: `in: selection` needs a selection");
}

// The listing holds the first 200 matches while every match is kept; the selection scope keeps
// a match that ends exactly at the selection's end; "highlight" alone searches again.
TEST_F(Find, AdvancedFindListingAndSelectionScope) {
    std::string text;
    // Match number i starts at offset 2i, so the last one, number 249, starts at 498, right after
    // the caret that is set to 497 below.
    for (int i = 0; i < 250; ++i) text += "x ";
    load(text);
    auto r = s.run("edit.advancedFind", {{"text", "x"}});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["count"], 250);
    EXPECT_EQ((*r)["matches"].size(), 200u);
    EXPECT_EQ(s.find.matches.size(), 250u);
    s.selection = Selection::caret(doc::Pos::body(0, 497));
    r = s.run("edit.findNext", json::object());
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["index"], 249) << "find next reaches a match past the listed ones";

    load("a b a b a");
    s.selection = Selection{doc::Pos::body(0, 4), doc::Pos::body(0, 9)};
    r = s.run("edit.advancedFind", {{"text", "a"}, {"in", "selection"}});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["count"], 2) << "a match ending at the selection's end is kept";
    s.selection = Selection{doc::Pos::body(0, 4), doc::Pos::body(0, 8)};
    r = s.run("edit.advancedFind", {{"text", "a"}, {"in", "selection"}});
    EXPECT_EQ((*r)["count"], 1) << "a match running past the selection's end is dropped";
    // The selection is still there, but `in` isn't given and is not remembered from the call
    // before, so the search covers the whole story again and finds all three.
    r = s.run("edit.advancedFind", {{"highlight", false}});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["count"], 3) << "the previous text, over the main story";
    EXPECT_EQ((*r)["highlight"], false);
    EXPECT_EQ((*r)["matches"].size(), 3u);
}

TEST_F(Find, Replace) {
    load("cat dog cat");
    auto r = s.run("edit.replace", {{"text", "cat"}, {"with", "cow"}});
    ASSERT_TRUE(r);  // the selection was no match: nothing replaced, the first match selected
    EXPECT_EQ(text(), "cat dog cat");
    EXPECT_EQ((*r)["remaining"], 2);
    // The text and the replacement come from the find state, as the call gives none. Now the
    // selection is a match: it is replaced, and the next match is selected for the call that may
    // follow.
    r = s.run("edit.replace", json::object());
    EXPECT_EQ(text(), "cow dog cat");
    EXPECT_EQ((*r)["remaining"], 1);
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 8), doc::Pos::body(0, 11)}));
}

// Replace All replaces in the story of the selection's focus alone: from the main text the
// footnotes, endnotes, headers, footers and comments keep their words, tracked or not; from
// inside the header only the header's word is replaced.
TEST_F(Find, ReplaceAllStaysInTheStoryOfTheFocus) {
    auto text_of = [&](doc::PartKind kind) {
        std::string out;
        for (const auto& [id, part] : s.doc.parts)
            if (part.kind == kind) out += s.doc.story_text(doc::StoryRef::Part(id), true);
        return out;
    };
    // Puts the word "cat" into the body, a footnote, an endnote, the header, the footer and a
    // comment by the commands a user would run. It loads a new document each time, so the
    // replacements of the round before are gone.
    auto make = [&] {
        load("a cat here");
        s.selection = Selection::caret(doc::Pos::body(0, 10));
        ASSERT_TRUE(s.run("references.footnote", {{"text", "cat in a footnote"}}));
        // The end of the body is looked up anew, because the footnote's reference has made the
        // paragraph longer and the caret may no longer be in the body.
        s.selection = Selection::caret(s.doc.end_of(doc::StoryRef::Body()));
        ASSERT_TRUE(s.run("references.endnote", {{"text", "cat in an endnote"}}));
        ASSERT_TRUE(s.run("insert.editHeader", json::object()));
        ASSERT_TRUE(s.run("text.insert", {{"text", "cat header"}}));
        ASSERT_TRUE(s.run("insert.closeHeader", json::object()));
        ASSERT_TRUE(s.run("insert.editFooter", json::object()));
        ASSERT_TRUE(s.run("text.insert", {{"text", "cat footer"}}));
        ASSERT_TRUE(s.run("insert.closeHeader", json::object()));
        // Bytes 2 to 5 are the body's "cat", so the comment's markers enclose the very word that
        // is going to be replaced.
        s.selection = Selection{doc::Pos::body(0, 2), doc::Pos::body(0, 5)};
        ASSERT_TRUE(s.run("review.newComment", {{"text", "cat comment"}}));
        s.selection = Selection::caret(doc::Pos::body(0, 0));
    };
    for (const bool tracked : {false, true}) {
        SCOPED_TRACE(tracked ? "tracked" : "not tracked");
        make();
        // A failed ASSERT inside the lambda ends just the lambda. Without this check the test
        // would go on with a document that is only partly built.
        if (HasFatalFailure()) return;
        s.doc.settings.trackChanges = tracked;
        auto r = s.run("edit.replaceAll", {{"text", "cat"}, {"with", "dog"}});
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_EQ(r->dump(), R"({"replaced":1})");
        EXPECT_EQ(s.status_note, "All done. We made 1 replacement.");
        // The body is searched for the word and not compared as a whole, since it also holds the
        // markers and the note references, and with tracking on the deleted "cat" too.
        EXPECT_NE(text().find("dog"), std::string::npos);
        for (const auto kind : {doc::PartKind::footnote, doc::PartKind::endnote, doc::PartKind::header,
                                doc::PartKind::footer, doc::PartKind::comment}) {
            const std::string t = text_of(kind);
            EXPECT_NE(t.find("cat"), std::string::npos) << t;
            EXPECT_EQ(t.find("dog"), std::string::npos) << t;
        }
        if (tracked) {
            // Tracked changes are listed for the document, so a replacement made by mistake in a
            // note or header would show up as a change outside the body.
            for (const auto& c : review::changes(s)) EXPECT_TRUE(c.start.story.is_body());
        }
    }
    make();
    for (const auto& [id, part] : s.doc.parts)
        if (part.kind == doc::PartKind::header) s.selection = Selection::caret(s.doc.start_of(doc::StoryRef::Part(id)));
    auto r = s.run("edit.replaceAll", {{"text", "cat"}, {"with", "dog"}});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["replaced"], 1);
    EXPECT_NE(text().find("cat"), std::string::npos);
    EXPECT_TRUE(text_of(doc::PartKind::header).find("dog header") != std::string::npos);
    EXPECT_TRUE(text_of(doc::PartKind::footnote).find("cat in a footnote") != std::string::npos);
}

// The search of the commands takes the find state as its query and searches the story it is
// given: a footnote's matches are positions in the footnote, with their replacements expanded
// when asked.
TEST_F(Find, SearchFullSearchesTheStoryGivenWithTheFindState) {
    load("a cat here");
    s.selection = Selection::caret(doc::Pos::body(0, 10));
    ASSERT_TRUE(s.run("references.footnote", {{"text", "cat and cat"}}));
    std::optional<doc::StoryRef> note;
    for (const auto& [id, part] : s.doc.parts)
        if (part.kind == doc::PartKind::footnote) note = doc::StoryRef::Part(id);
    ASSERT_TRUE(note);
    // The query is written into the find state directly, as `search_full` takes no arguments of
    // its own for it.
    s.find.text = "cat", s.find.with = "dog";
    auto in_note = edit::search_full(s, *note, true);
    ASSERT_TRUE(in_note) << in_note.error().message();
    ASSERT_EQ(in_note->found.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const doc::Pos at = in_note->found.start(i);
        EXPECT_EQ(at.story, *note);
        const auto* p = s.doc.para(at.story, at.path);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->text.substr(at.off, 3), "cat") << i;
    }
    EXPECT_LT(in_note->found.start(0).off, in_note->found.start(1).off);
    // The replacements run parallel to the matches, one entry per match in the same order, so both
    // have to be read with the same index.
    EXPECT_EQ(in_note->with, (std::vector<std::optional<std::string>>{"dog", "dog"}));
    auto in_body = edit::search_full(s, doc::StoryRef::Body(), false);
    ASSERT_TRUE(in_body);
    EXPECT_EQ(in_body->found.size(), 1u);
    EXPECT_TRUE(in_body->with.empty()) << "nothing expanded unless asked";
    s.find.text = "(a", s.find.regex = true;
    auto bad = edit::search_full(s, doc::StoryRef::Body(), false);
    ASSERT_FALSE(bad);
    // `rfind` with position 0 can match only at the start, so this asks whether the message begins
    // with that text. The rest is the pattern compiler's wording.
    EXPECT_EQ(bad.error().message().rfind("bad parameters: bad pattern: ", 0), 0u) << bad.error().message();
}

TEST_F(Find, ReplaceAll) {
    // The new text is longer than the old, so replacing one match shifts the other in the same
    // paragraph. Both must still be hit at the right place.
    load("ab ab\nx");
    auto r = s.run("edit.replaceAll", {{"text", "ab"}, {"with", "longer"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->dump(), R"({"replaced":2})");
    EXPECT_EQ(text(), "longer longer");
    EXPECT_EQ(s.status_note, "All done. We made 2 replacements.");
    // ^p splits the paragraph at each match; a match ending with a mark joins paragraphs.
    load("a-b-c\nd");
    ASSERT_TRUE(s.run("edit.replaceAll", {{"text", "-"}, {"with", "^p"}}));
    ASSERT_EQ(s.doc.body.size(), 4u);
    EXPECT_EQ(text(1), "b");
    // The four paragraphs have three marks between them that can match; the last one's mark is not
    // searched. Removing the three joins everything into one paragraph.
    ASSERT_TRUE(s.run("edit.replaceAll", {{"text", "^p"}, {"with", ""}}));
    ASSERT_EQ(s.doc.body.size(), 1u);
    EXPECT_EQ(text(), "abcd");
    // Wildcard groups.
    load("ab");
    ASSERT_TRUE(s.run("edit.replaceAll", {{"text", "(a)(b)"}, {"with", "\\2\\1"}, {"wildcards", true}}));
    EXPECT_EQ(text(), "ba");
    // No match: 0.
    r = s.run("edit.replaceAll", {{"text", "zz"}, {"wildcards", false}});
    EXPECT_EQ(r->dump(), R"({"replaced":0})");
    EXPECT_EQ(s.status_note, "All done. We made 0 replacements.");
    // One: the singular, and the window is given both forms to translate.
    load("ab x");
    ASSERT_TRUE(s.run("edit.replaceAll", {{"text", "x"}, {"with", "y"}}));
    EXPECT_EQ(s.status_note, "All done. We made 1 replacement.");
    // The note is also kept as a pattern with {count} in place of the number. `one` is the
    // singular form and `text` the plural, and both are there although the count is 1.
    const auto counted = engine::counted_status(s);
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->one, "All done. We made {count} replacement.");
    EXPECT_EQ(counted->text, "All done. We made {count} replacements.");
}

// Replacing text found over a comment's or a bookmark's markers keeps the markers: those that
// open a range stand before the new text, those that close one after it.
TEST_F(Find, ReplacingOverMarkersKeepsCommentsAndBookmarks) {
    const std::string mark = "\xEF\xBF\xBC";
    // Markers are inserted from the back to the front, at 16, 10, 6 and 0, so that the three bytes
    // of one don't shift the offsets of those still to come. The bookmark then encloses the three
    // words, and the comment encloses "beta".
    const auto marked = [&] {
        load("Alpha beta gamma.");
        auto& p = **s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
        ASSERT_TRUE(p.insert_object(16, doc::para::obj::BookmarkEnd{"b"}, {}));
        ASSERT_TRUE(p.insert_object(10, doc::para::obj::CommentEnd{0}, {}));
        ASSERT_TRUE(p.insert_object(6, doc::para::obj::CommentStart{0}, {}));
        ASSERT_TRUE(p.insert_object(0, doc::para::obj::BookmarkStart{"b"}, {}));
    };
    // Writes the paragraph's markers as a short string in text order, so "[b[cc]b]" means that the
    // bookmark opens, the comment opens and closes, and the bookmark closes.
    const auto kinds = [&] {
        std::string out;
        for (const auto& placed : doc::para::placed_objects(*s.doc.para(doc::StoryRef::Body(), doc::Path::top(0)))) {
            const doc::para::InlineObject& o = *placed.object;
            out += o.is<doc::para::obj::BookmarkStart>()  ? "[b"
                   : o.is<doc::para::obj::BookmarkEnd>()  ? "b]"
                   : o.is<doc::para::obj::CommentStart>() ? "[c"
                   : o.is<doc::para::obj::CommentEnd>()   ? "c]"
                                                          : "?";
        }
        return out;
    };
    marked();
    ASSERT_TRUE(s.run("edit.replaceAll", {{"text", "Alpha beta"}, {"with", "Omega"}}));
    // The comment's opening marker stood inside the found text and now comes before "Omega". The
    // comment's closing marker stood behind the match and stays there, so the comment covers the
    // new word.
    EXPECT_EQ(text(), mark + mark + "Omega" + mark + " gamma" + mark + ".");
    EXPECT_EQ(kinds(), "[b[cc]b]");
    marked();
    ASSERT_TRUE(s.run("edit.replaceAll", {{"text", "beta gamma"}, {"with", "x^py"}}));
    // The replacement splits the paragraph. The opening marker stays before "x" in the first half,
    // and the closing ones come after "y" in the second, so the comment and the bookmark now reach
    // over both paragraphs.
    EXPECT_EQ(text(), mark + "Alpha " + mark + "x");
    EXPECT_EQ(text(1), "y" + mark + mark + ".");
    // One replacement at the selection does the same.
    marked();
    // The selection must be exactly the match, or Replace would just select it. It starts after
    // the first marker, at 3, and covers "Alpha " with 6 bytes, a marker with 3 and "beta" with 4,
    // which ends at 16.
    s.selection = Selection{doc::Pos::body(0, 3), doc::Pos::body(0, 16)};
    ASSERT_EQ(s.doc.para(doc::StoryRef::Body(), doc::Path::top(0))->text.substr(3, 13), "Alpha " + mark + "beta");
    ASSERT_TRUE(s.run("edit.replace", {{"text", "Alpha beta"}, {"with", "Omega"}}));
    EXPECT_EQ(kinds(), "[b[cc]b]");
    EXPECT_EQ(text(), mark + mark + "Omega" + mark + " gamma" + mark + ".");
    // With changes tracked the old text stays, marked deleted, with its markers where they were.
    marked();
    s.doc.settings.trackChanges = true;
    ASSERT_TRUE(s.run("edit.replaceAll", {{"text", "Alpha beta"}, {"with", "Omega"}}));
    EXPECT_EQ(kinds(), "[b[cc]b]");
    // The deleted text keeps the marker between its words, so rejecting the change can bring back
    // the comment at its old place.
    EXPECT_NE(text().find("Alpha " + mark + "beta"), std::string::npos);
}

TEST_F(Find, ReplaceAllAcrossTablesFieldsAndTrackedChanges) {
    load("cat\nend cat");
    doc::table::Table t(1, 2, 100);
    ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::Block(std::move(t))));
    ASSERT_TRUE(s.doc.insert_text(doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 1, 0}, 0}, "a cat", {}));
    // A field object in the middle of the last paragraph stays where it is.
    doc::para::InlineObject field;
    // The object goes in right after "end", before the word to be replaced. Its three bytes shift
    // the match, and the replacement has to allow for that.
    ASSERT_TRUE(s.doc.insert_object(doc::Pos::body(2, 3), field, {}));
    auto r = s.run("edit.replaceAll", {{"text", "cat"}, {"with", "dog"}});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["replaced"], 3);
    EXPECT_EQ(text(0), "dog");
    EXPECT_EQ(s.doc.para(doc::StoryRef::Body(), doc::Path{1, 0, 1, 0})->text, "a dog");
    EXPECT_EQ(text(2), "end\xEF\xBF\xBC dog");
    EXPECT_EQ(s.doc.para(doc::StoryRef::Body(), doc::Path::top(2))->objects.size(), 1u);
    // Undo takes back all of it at once.
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(text(0), "cat");

    // Tracked: the old text is marked deleted, the new one inserted, and the deleted text is no
    // longer found.
    load("one cat two cat");
    s.doc.settings.trackChanges = true;
    r = s.run("edit.replaceAll", {{"text", "cat"}, {"with", "dog"}});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["replaced"], 2);
    // The new text stands before the deleted one: "dog" is at 4 to 7 and the old "cat" at 7 to 10.
    // The offsets 5 and 8 checked below lie inside the one and the other.
    EXPECT_EQ(text(), "one dogcat two dogcat");
    const auto& p = *s.doc.para(doc::StoryRef::Body(), doc::Path::top(0));
    EXPECT_TRUE(p.props_at(5).ins);
    EXPECT_TRUE(p.props_at(8).del);
    EXPECT_EQ(found({{"text", "cat"}}).size(), 0u);
    EXPECT_EQ(found({{"text", "dog"}}).size(), 2u);
}

// Replace All outside tracked changes gives the new text the formatting of the first character it
// replaces; Replace, and Replace All while changes are tracked, insert it as typed text with the
// typing properties at the focus, which for a match over two runs are the last character's.
// Bold, italic and size stay on the new text.
TEST_F(Find, ReplacedTextTakesTheFirstCharactersOrTheTypingFormatting) {
    // One formatted range in bytes, with the function that formats it. A plain function pointer is
    // enough because the lambdas below capture nothing.
    struct Span {
        std::size_t from, to;
        void (*apply)(doc::props::CharProps&);
    };
    auto bold = [](doc::props::CharProps& c) { c.bold = true; };
    auto italic = [](doc::props::CharProps& c) { c.italic = true; };
    auto big = [](doc::props::CharProps& c) { c.size = 20.0f; };
    struct Case {
        const char* name;
        const char* text;
        std::vector<Span> spans;
        json query;
        const char* result;
        std::size_t from, to;  // the bytes of the result that carry the formatting
        bool bold, italic;
        std::optional<float> size;
        // Set just for the two cases in which the first and the last character of the match differ
        // in bold. In "xxabcd" with "ab" bold, Replace All copies the bold of "a", while typed
        // text follows the plain "d", so `typed_bold` is false there.
        std::optional<bool> typed_bold = std::nullopt;  // as typed text, when it differs
    };
    const Case cases[] = {
        {"bold word",
         "one bold two",
         {{4, 8, bold}},
         {{"text", "bold"}, {"with", "BOLD"}},
         "one BOLD two",
         4,
         8,
         true,
         false,
         std::nullopt},
        {"italic, longer",
         "x it y",
         {{2, 4, italic}},
         {{"text", "it"}, {"with", "ITALIC"}},
         "x ITALIC y",
         2,
         8,
         false,
         true,
         std::nullopt},
        {"size, shorter",
         "a big b",
         {{2, 5, big}},
         {{"text", "big"}, {"with", "hu"}},
         "a hu b",
         2,
         4,
         false,
         false,
         20.0f},
        {"two runs, first formatted",
         "xxabcd",
         {{2, 4, bold}},
         {{"text", "abcd"}, {"with", "wxyz"}},
         "xxwxyz",
         2,
         6,
         true,
         false,
         std::nullopt,
         false},
        {"two runs, first plain",
         "abcd",
         {{2, 4, bold}},
         {{"text", "abcd"}, {"with", "wxyz"}},
         "wxyz",
         0,
         4,
         false,
         false,
         std::nullopt,
         true},
        {"regex",
         "id 42 end",
         {{3, 5, bold}, {3, 5, italic}},
         {{"text", "[0-9]+"}, {"with", "N"}, {"regex", true}},
         "id N end",
         3,
         4,
         true,
         true,
         std::nullopt},
        {"paragraph start",
         "Bold rest",
         {{0, 4, bold}},
         {{"text", "Bold"}, {"with", "Heavy"}},
         "Heavy rest",
         0,
         5,
         true,
         false,
         std::nullopt},
        {"paragraph end",
         "end tail",
         {{4, 8, italic}, {4, 8, big}},
         {{"text", "tail"}, {"with", "T"}},
         "end T",
         4,
         5,
         false,
         true,
         20.0f},
    };
    for (const auto& c : cases) {
        for (const char* command : {"edit.replaceAll", "edit.replace"}) {
            for (const bool tracked : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + " " + command + (tracked ? " tracked" : ""));
                load(c.text);
                auto p = s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
                ASSERT_TRUE(p);
                for (const auto& span : c.spans) ASSERT_TRUE((*p)->format(span.from, span.to, span.apply));
                s.doc.settings.trackChanges = tracked;
                if (std::string_view(command) == "edit.replace") {
                    // Replace acts on a selected match, so the find has to come first. Without it
                    // the command would select the match and leave the text unchanged.
                    ASSERT_TRUE(s.run("edit.find", c.query));
                }
                ASSERT_TRUE(s.run(command, c.query));
                const auto& para = *s.doc.para(doc::StoryRef::Body(), doc::Path::top(0));
                // Tracked, the deleted text stays after the new one; only the new text is looked at.
                std::string shown;
                // `at` is the offset of run i in the text. It is advanced in the loop header
                // before the index is, so it grows by the length of the run just looked at.
                for (std::size_t i = 0, at = 0; i < para.runs.size(); at += para.runs[i].len, ++i)
                    if (!para.runs[i].props->del) shown += para.text.substr(at, para.runs[i].len);
                EXPECT_EQ(shown, c.result);
                std::size_t at = 0;
                for (const auto& run : para.runs) {
                    const std::size_t end = at + run.len;
                    // Takes the runs that overlap the new text and skips deleted ones. The offsets
                    // of the untracked result also fit the tracked one, because the deleted text
                    // comes after the new: in "one BOLDbold two" the new word is still at 4 to 8.
                    if (!run.props->del && end > c.from && at < c.to) {
                        const bool typed = tracked || std::string_view(command) == "edit.replace";
                        const bool bold = typed && c.typed_bold ? *c.typed_bold : c.bold;
                        EXPECT_EQ(run.props->bold.value_or(false), bold) << "run at " << at;
                        EXPECT_EQ(run.props->italic.value_or(false), c.italic) << "run at " << at;
                        EXPECT_EQ(run.props->size, c.size) << "run at " << at;
                        // The new text carries an insertion mark exactly when changes are tracked;
                        // a mark without tracking would be as wrong as a missing one.
                        EXPECT_EQ(bool(run.props->ins), tracked) << "run at " << at;
                    }
                    at = end;
                }
            }
        }
    }
}

// A replacement that holds a paragraph break splits a list item whose whole text it replaces:
// both halves stay in the list (typing Enter in an empty item would take it out instead).
TEST_F(Find, ReplacementBreakSplitsAnEmptiedListItem) {
    const auto numbered = [&](uint32_t block) {
        const auto* p = s.doc.para(doc::StoryRef::Body(), doc::Path::top(block));
        // A numbering whose list number is 0 means no list, so having the member isn't enough. The
        // pointer is checked as well because the second block exists only if the split worked.
        return p && p->props->numbering && p->props->numbering->num != 0;
    };
    for (const char* command : {"edit.replace", "edit.replaceAll"}) {
        for (const bool tracked : {false, true}) {
            SCOPED_TRACE(std::string(command) + (tracked ? " tracked" : ""));
            load("cat");
            ASSERT_TRUE(s.run("para.numbering", json::object()));
            ASSERT_TRUE(numbered(0));
            s.doc.settings.trackChanges = tracked;
            // The match is the item's whole text and the replacement is nothing but a break, so
            // both halves are empty when they are made. With tracking on, the body has two
            // paragraphs as well.
            const json query{{"text", "cat"}, {"with", "^p"}};
            if (std::string_view(command) == "edit.replace") {
                ASSERT_TRUE(s.run("edit.find", query));
            }
            auto r = s.run(command, query);
            ASSERT_TRUE(r) << r.error().message();
            ASSERT_EQ(s.doc.body.size(), 2u);
            EXPECT_TRUE(numbered(0));
            EXPECT_TRUE(numbered(1));
        }
    }
}

TEST_F(Find, ReplaceAllSaysWhenMatchesAreLeft) {
    load("");
    doc::Blocks blocks;
    // One match per paragraph, five more than a single run replaces. The blocks are built
    // directly, which avoids parsing a text of that many lines.
    for (int i = 0; i < 100005; ++i) blocks.push_back(doc::para_block(doc::para::Paragraph::with_text("x", {})));
    s.doc.body = std::move(blocks);
    auto r = s.run("edit.replaceAll", {{"text", "x"}, {"with", "y"}});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["replaced"], 100000);
    EXPECT_EQ((*r)["more"], true);
    EXPECT_EQ(s.status_note, "We made 100000 replacements. More matches are left: run Replace All again to go on.");
    const auto counted = engine::counted_status(s);
    ASSERT_TRUE(counted) << "the note keeps its text and number for the window to translate";
    EXPECT_EQ(counted->text, "We made {count} replacements. More matches are left: run Replace All again to go on.");
    EXPECT_EQ(counted->count, 100000u);
    // The five matches left over are the last ones of the document, so the replacing goes from the
    // start: block 0 is changed and block 100004 is not.
    EXPECT_EQ(text(100004), "x");
    EXPECT_EQ(text(0), "y");
}

TEST_F(Find, SearchLimitsEndTheSearchWithAnErrorOrACap) {
    load("ab ab\nab\nab ab ab");
    const json query{{"text", "ab"}};
    // The limits end a search in two ways. Running out of time or of matching steps is an error
    // without matches, while reaching the number of matches returns those found so far and sets
    // `capped`. A limit of 6 for six matches leaves it unset, so `capped` means that there was
    // more to find. A budget of -1 ms is already spent when the search starts.
    struct Case {
        const char* what;
        edit::SearchLimits limits;
        std::optional<std::string> error;
        std::size_t found;
        bool capped;
    } cases[] = {
        {"no limit reached", {}, std::nullopt, 6, false},
        {"the time budget spent",
         {.budget = std::chrono::milliseconds(-1)},
         "bad parameters: bad pattern: search time limit exceeded",
         0,
         false},
        {"the match count reached", {.max_matches = 4}, std::nullopt, 4, true},
        {"the match count exactly met", {.max_matches = 6}, std::nullopt, 6, false},
        {"a step limit too small for one attempt",
         {.match_limit = 1},
         "bad parameters: bad pattern: match limit exceeded",
         0,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = edit::search(s, doc::StoryRef::Body(), query_of(query), false, c.limits);
        if (c.error) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().message(), *c.error);
            // A search that ended with an error has no matches to look at, so the checks below,
            // which read the result's value, are left out for it.
            continue;
        }
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_EQ(r->found.size(), c.found);
        EXPECT_EQ(r->capped, c.capped);
    }
}

}  // namespace
