// Markdown read into the interchange flow (blocks and inlines) and written from documents,
// with pandoc reading our output back as a peer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "doc/model/document.hpp"
#include "formats/html/entities.hpp"
#include "formats/hub/to_doc.hpp"
#include "formats/markdown/markdown.hpp"
#include "formats/tests/flow_text.hpp"
#include "formats/tests/numbered_lists.hpp"

namespace quirewell::formats::markdown {
namespace {

using namespace model;
using flow_text::describe;
using flow_text::para;

// The inlines of a text, written compactly (see flow_text.hpp).
std::string inl(std::string_view text) { return describe(parse_inlines(text, Fmt{}, 0)); }

// Each block becomes one short string, so a single comparison checks kind, nesting and text
// together. The prefix gives the kind: H with its level, P, Q, C for one line of code, R for a
// rule, T with its rows, and L with the list level and "-" or "#" for a bulleted or numbered item.
std::vector<std::string> blocks(std::string_view text) { return flow_text::blocks_of(parse(text).blocks); }

using V = std::vector<std::string>;

TEST(MarkdownBlocks, Headings) {
    EXPECT_EQ(blocks("# Title #"), V{"H1:Title"});
    // A closing run of hashes is dropped only when a space stands before it, so "Title #" loses
    // its hash while "C#" keeps it.
    EXPECT_EQ(blocks("# C#"), V{"H1:C#"});
    EXPECT_EQ(blocks("# #"), V{"H1:"});
    EXPECT_EQ(blocks("#\tx"), V{"H1:x"});
    EXPECT_EQ(blocks("#x"), V{"P:#x"});
    // Six hashes are the deepest heading; a seventh turns the whole line into ordinary text.
    EXPECT_EQ(blocks("####### x"), V{"P:####### x"});
    EXPECT_EQ(blocks("\xEF\xBB\xBF# T"), V{"H1:T"});
    // A line of "=" or "-" straight under a paragraph makes it a heading, and one character is
    // enough. "***" is no underline, so it ends the paragraph and stands as a rule, and "---" is a
    // rule when it has no paragraph above it.
    EXPECT_EQ(blocks("Text\n==="), V{"H1:Text"});
    EXPECT_EQ(blocks("Text\n-"), V{"H2:Text"});
    EXPECT_EQ(blocks("Text\n***"), (V{"P:Text", "R"}));
    EXPECT_EQ(blocks("---"), V{"R"});
    EXPECT_EQ(blocks("- - -"), V{"R"});
}

TEST(MarkdownBlocks, LinesAndCode) {
    EXPECT_EQ(blocks("a\r\nb"), V{"P:a b"});
    // Carriage returns count only as part of a line end: both of them go when a line feed follows.
    // A lone one, as in the next check, starts no new line and stays in the text, apart from the
    // one that ends it.
    EXPECT_EQ(blocks("a\r\r\nb"), V{"P:a b"});
    EXPECT_EQ(blocks("a\rb\r"), V{"P:a\rb"});
    EXPECT_EQ(blocks("\tcode"), V{"C:code"});
    // An indented line cannot interrupt a paragraph, so it continues the text; only after a blank
    // line do the same four spaces make code.
    EXPECT_EQ(blocks("para\n    more"), V{"P:para more"});
    EXPECT_EQ(blocks("para\n\n    code"), (V{"P:para", "C:code"}));
    EXPECT_EQ(blocks("```example\nx\n```"), V{"C:x"});
    // The words after a backtick fence may hold no backtick, since the line could otherwise be a
    // code span. This one therefore opens nothing and stays text.
    EXPECT_EQ(blocks("``` a`b"), V{"P:``` a`b"});
    // A fence closes only on its own character, in a run at least as long as the opening one.
    // Three tildes open here, so the backticks and the two tildes are code, and the four tildes
    // close it.
    EXPECT_EQ(blocks("~~~\nx\n```\n~~\n~~~~"), (V{"C:x", "C:```", "C:~~"}));
    // Code lines lose as much indentation as the opening fence has: five spaces less two leave
    // three.
    EXPECT_EQ(blocks("  ```\n     x\n```"), V{"C:   x"});
    EXPECT_EQ(blocks("```"), V{"P:"}) << "an opening fence alone gives no code; the document keeps one paragraph";
    EXPECT_EQ(blocks("a  \nb\\\nc"), V{"P:a\nb\nc"}) << "hard breaks";
    EXPECT_EQ(blocks(""), V{"P:"});
}

TEST(MarkdownBlocks, QuotesListsAndTables) {
    // A line without ">" still belongs to the quoted paragraph above it as long as no blank line
    // comes between.
    EXPECT_EQ(blocks("> a\nb"), V{"Q:a b"});
    EXPECT_EQ(blocks("> a\n\nb"), (V{"Q:a", "P:b"}));
    EXPECT_EQ(blocks("> # H"), V{"H1:H"});
    EXPECT_EQ(blocks("- a\n- b"), (V{"L0-:a", "L0-:b"}));
    EXPECT_EQ(blocks("- a\n* b"), (V{"L0-:a", "L0-:b"}));
    EXPECT_EQ(blocks("3. x"), V{"L0#:x"});
    EXPECT_EQ(blocks("- a\n  - b"), (V{"L0-:a", "L1-:b"}));
    // A second paragraph in an item does not become a block of its own: it joins the item's text
    // after a line feed, so the item keeps a single marker.
    EXPECT_EQ(blocks("- a\n\n  b"), V{"L0-:a\nb"});
    // Only a numbered item that starts at 1 may interrupt a paragraph. This keeps a wrapped line
    // that happens to begin with a number, such as "2. x", in its sentence.
    EXPECT_EQ(blocks("Para\n2. x"), V{"P:Para 2. x"});
    EXPECT_EQ(blocks("Para\n1. x"), (V{"P:Para", "L0#:x"}));
    EXPECT_EQ(blocks("-\n  foo"), V{"L0-:foo"});
    // With five or more spaces after the marker, the item's content starts one column after it and
    // the rest is indented code. Of the six spaces here one belongs to the marker and four to the
    // code indent, which leaves one in the code.
    EXPECT_EQ(blocks("-      code"), V{"L0-/C: code"});
    std::string nine;
    // Each line is indented two columns more than the last, so every item nests in the one before.
    // Levels stop at 8: the tenth item keeps its text but shares the level of the ninth.
    for (int i = 0; i < 10; ++i) nine += std::string(2 * i, ' ') + "- " + std::to_string(i) + "\n";
    auto deep = blocks(nine);
    ASSERT_EQ(deep.size(), 10u);
    EXPECT_EQ(deep[8], "L8-:8");
    EXPECT_EQ(deep[9], "L8-:9");

    // The header row fixes the number of columns, so the third cell of the body row is dropped.
    EXPECT_EQ(blocks("| a | b |\n| --- | ---: |\n| 1 | 2 | 3 |"), V{"T[a|b/1|2]"});
    auto t = parse("| a | b |\n| :---: | ---: |\n| 1 |");
    const auto& table = *t.blocks[0].table();
    EXPECT_TRUE(table.rows[0][0].header);
    EXPECT_FALSE(table.rows[1][0].header);
    EXPECT_EQ(table.rows[0][0].blocks[0].para()->align, doc::props::Align::center);
    EXPECT_EQ(table.rows[0][1].blocks[0].para()->align, doc::props::Align::right);
    EXPECT_EQ(table.rows[1].size(), 2u) << "a short row is padded";
    // A table cannot interrupt a paragraph: the header row has to be the first line of its block,
    // or the bars stay text.
    EXPECT_EQ(blocks("Para\n| a |\n| - |"), V{"P:Para | a | | - |"});
    EXPECT_EQ(split_row("a \\| b | c"), (V{"a | b", "c"}));
    // The last bar is escaped, so it is part of the cell's text and not the bar that closes the
    // row.
    EXPECT_EQ(split_row("| a \\|"), V{"a |"});
}

TEST(MarkdownBlocks, LinesCodeBlocksAndPipeCells) {
    EXPECT_EQ(blocks(" \t  x"), V{"C:  x"}) << "the tab runs to column 4";
    // Blank lines between two indented lines are kept as empty code lines, while those after the
    // last one are dropped.
    EXPECT_EQ(blocks("    x\n\n    y\n\n\n"), (V{"C:x", "C:", "C:y"}));
    const Flow f = parse("    x\n\n    y");
    ASSERT_EQ(f.blocks.size(), 3u);
    for (const auto& b : f.blocks) EXPECT_EQ(b.para()->kind, ParaKind::Code);
    EXPECT_TRUE(f.blocks[1].para()->inlines.empty());

    const Flow t = parse("| a | b |\n|:-:|--:|\n| 1 | 2 | 3 |\n| 1 |");
    const auto& rows = t.blocks[0].table()->rows;
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 2u);
        for (const auto& c : row) {
            EXPECT_EQ(c.col_span, 1u);
            EXPECT_EQ(c.row_span, 1u);
            EXPECT_FALSE(c.covered);
            EXPECT_FALSE(c.shading);
            ASSERT_EQ(c.blocks.size(), 1u);
            EXPECT_EQ(c.blocks[0].para()->kind, ParaKind::Normal);
        }
    }
    EXPECT_TRUE(rows[0][0].header && rows[0][1].header);
    EXPECT_FALSE(rows[1][0].header);
    EXPECT_EQ(rows[0][0].blocks[0].para()->align, doc::props::Align::center);
    EXPECT_EQ(rows[0][1].blocks[0].para()->align, doc::props::Align::right);
    EXPECT_EQ(describe(rows[2][0].blocks[0].para()->inlines), "1");
    EXPECT_TRUE(rows[2][1].blocks[0].para()->inlines.empty());
    const Flow plain = parse("| a |\n|---|\n| x |");
    // A column with a plain "---" leaves the alignment unset, which is not the same as an explicit
    // left.
    EXPECT_FALSE(plain.blocks[0].table()->rows[1][0].blocks[0].para()->align);
}

TEST(MarkdownBlocks, ThematicBreakEndsAList) {
    // A break between items is a rule, not an item holding a nested list of empty items.
    EXPECT_EQ(blocks("* Foo\n* * *\n* Bar\n"), (V{"L0-:Foo", "R", "L0-:Bar"}));
    // The hyphens under the item must be read neither as an underline that makes "a" a heading nor
    // as empty items.
    EXPECT_EQ(blocks("- a\n- - -\n"), (V{"L0-:a", "R"}));
    EXPECT_EQ(blocks("1. a\n***\n2. b"), (V{"L0#:a", "R", "L0#:b"}));
    // An item whose text is a break keeps it inside the item.
    EXPECT_EQ(blocks("- Foo\n- * * *\n"), (V{"L0-:Foo", "L0-/R"}));
}

TEST(MarkdownBlocks, UnclosedFenceEndsWithTheText) {
    // The line feed that ends the last line starts no line of code.
    EXPECT_EQ(blocks("```\naaa\n"), (V{"C:aaa"}));
    EXPECT_EQ(blocks("```\naaa\r\n"), (V{"C:aaa"}));
    EXPECT_EQ(blocks("```\naaa"), (V{"C:aaa"}));
    // The first line feed ends "aaa" and the second ends an empty line, which therefore counts as
    // code.
    EXPECT_EQ(blocks("```\naaa\n\n"), (V{"C:aaa", "C:"}));
    EXPECT_EQ(blocks("> ```\n> aaa\n"), (V{"C:aaa"}));
    EXPECT_EQ(blocks("```\n"), (V{"P:"}));
    EXPECT_EQ(blocks("\n"), (V{"P:"}));
}

TEST(MarkdownBlocks, NestingIsBounded) {
    // One marker for each level: 33 are already more than the parser follows, so the emphasis
    // inside is no longer read.
    std::string deep(33, '>');
    deep += " x *y*";
    auto b = blocks(deep);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0], "Q:x *y*") << "the innermost content is kept as plain text";
    // If each marker cost a level of recursion, a line like this could exhaust the stack.
    std::string many(200000, '>');
    EXPECT_EQ(blocks(many).size(), 1u);
}

TEST(MarkdownInlines, Emphasis) {
    EXPECT_EQ(inl("*a*"), "I(a)");
    EXPECT_EQ(inl("_a_"), "I(a)");
    EXPECT_EQ(inl("**a**"), "B(a)");
    EXPECT_EQ(inl("***a***"), "B(I(a))");
    EXPECT_EQ(inl("~~a~~"), "S(a)");
    // Formats are flags on runs of text, so emphasis with strong inside it reads as three runs:
    // the middle one has both flags and the outer two only the italic one.
    EXPECT_EQ(inl("*w1**w2**w3*"), "I(w1)B(I(w2))I(w3)");
    EXPECT_EQ(inl("a*bc*d"), "aI(bc)d");
    // Underscores inside a word neither open nor close emphasis, unlike the stars in the check
    // above, so identifiers survive.
    EXPECT_EQ(inl("snake_case_name"), "snake_case_name");
    EXPECT_EQ(inl("** a **"), "** a **");
    // Only runs of exactly two tildes strike text through.
    EXPECT_EQ(inl("~a~ ~~~b~~~"), "~a~ ~~~b~~~");
    EXPECT_EQ(inl("**a*"), "*I(a)");
    EXPECT_EQ(inl("*a**"), "I(a)*");
    EXPECT_EQ(inl("`x`*"), "C(x*)");
    EXPECT_EQ(inl("[*a](u)"), "*L<u>(a)");
}

TEST(MarkdownInlines, CodeEscapesAndReferences) {
    EXPECT_EQ(inl("a\nb"), "a\nb");
    EXPECT_EQ(inl("`a\nb`"), "C(a b)");
    // One space is taken from each end of a code span so that its text can begin or end with a
    // backtick. A span of nothing but spaces is left whole, as the next two checks show.
    EXPECT_EQ(inl("` x `"), "C(x)");
    EXPECT_EQ(inl("` `"), "C( )");
    EXPECT_EQ(inl("`  `"), "C(  )");
    EXPECT_EQ(inl("``x`"), "``x`");
    EXPECT_EQ(inl("\\*a*"), "*a*");
    EXPECT_EQ(inl("\\a"), "\\a");
    EXPECT_EQ(inl("\\\\"), "\\");
    // References are decoded once: "&amp;" gives "&", and the "lt;" after it is not read again as
    // part of a new reference.
    EXPECT_EQ(inl("&amp;lt;"), "&lt;");
    EXPECT_EQ(inl("&;"), "&;");
    EXPECT_EQ(inl("&amp"), "&amp");
    EXPECT_EQ(inl("&NBSP;"), "&NBSP;");
    EXPECT_EQ(inl("&" + std::string(40, 'a') + ";"), "&" + std::string(40, 'a') + ";");
    EXPECT_EQ(inl("&hearts; &atilde; &rsaquo;"), "\xE2\x99\xA5 \xC3\xA3 \xE2\x80\xBA") << "the standard's whole table";
    // Numeric references follow the HTML rules: 0 becomes U+FFFD, and 0x80 is taken as its
    // Windows-1252 character, the euro sign, not as a control character.
    EXPECT_EQ(inl("&#x41;&#66;&#0;&#x80;"), "AB\xEF\xBF\xBD\xE2\x82\xAC");
}

TEST(MarkdownInlines, LinksPicturesAndTags) {
    EXPECT_EQ(inl("<https://a.b/c>"), "L<https://a.b/c>(https://a.b/c)");
    EXPECT_EQ(inl("<me@x.org>"), "L<mailto:me@x.org>(me@x.org)");
    // The address already names its scheme, in whatever case, so no second "mailto:" is put before
    // it.
    EXPECT_EQ(inl("<MAILTO:me@x.org>"), "L<MAILTO:me@x.org>(MAILTO:me@x.org)");
    EXPECT_EQ(inl("<a b>"), "<a b>");
    // Tags are text unless they have a meaning here: "br" is a line feed, and "a" with an id or a
    // name is a bookmark. An "a" with neither disappears together with its end tag.
    EXPECT_EQ(inl("<u>x</u>"), "<u>x</u>");
    EXPECT_EQ(inl("a<BR />b<br/>c"), "a\nb\nc");
    EXPECT_EQ(inl("<a id=\"top\"></a>x"), "BM(top)x");
    EXPECT_EQ(inl("<a name=n></a>"), "BM(n)");
    // White space is told by characters: the last byte of "\u00E0" or "\u0120" is no space.
    EXPECT_EQ(inl("<a id=voil\u00E0></a>"), "BM(voil\u00E0)");
    EXPECT_EQ(inl("<a id=\u0120\u0120\tx></a>"), "BM(\u0120\u0120)");
    // The attribute's name is the whole word with the letter before "id" in it, so there is no id
    // and no bookmark. In the next check a no-break space separates the words, and the id is
    // found.
    EXPECT_EQ(inl("<a x\u00E0id=\"n\"></a>y"), "y");
    EXPECT_EQ(inl("<a x\u00A0id=\"n\"></a>"), "BM(n)");
    EXPECT_EQ(inl("<a href=x></a>y"), "y");
    EXPECT_EQ(inl("[t](u)"), "L<u>(t)");
    EXPECT_EQ(inl("[t] (u)"), "[t] (u)");
    EXPECT_EQ(inl("[t](a b)"), "[t](a b)");
    EXPECT_EQ(inl("[t](<a b>)"), "L<a b>(t)");
    EXPECT_EQ(inl("[t](a(b)c)"), "L<a(b)c>(t)");
    EXPECT_EQ(inl("[t](a\\)b \"title\")"), "L<a)b>(t)");
    EXPECT_EQ(inl("[](u)"), "");
    // Links do not nest. The outer one wins here and the inner one stays as written within its
    // text.
    EXPECT_EQ(inl("[a [b](c) d](e)"), "L<e>(a [b](c) d)");
    EXPECT_EQ(inl("**[t](u)**"), "L<u>(B(t))");
    // A picture that brings no data of its own is replaced by its alternative text, without the
    // formatting.
    EXPECT_EQ(inl("![*alt*](pic.png)"), "alt");
    EXPECT_EQ(inl("![*big* cat](pic.png)"), "big cat");
    EXPECT_EQ(inl("![](pic.png)"), "");
    // A 1×1 PNG as a data URI.
    const std::string png =
        "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
    EXPECT_EQ(inl("![logo](" + png + ")"), "IMG(logo)");
    // Inside link text a link stays text but its reading is paid from the budget like any other:
    // after enough links whose destination never closes, a picture there stays text too.
    const auto in_link_text = [&](int failing) {
        std::string text = "[";
        for (int i = 0; i < failing; ++i) text += "[x](";
        return inl(text + "![logo](" + png + ")](u)");
    };
    EXPECT_NE(in_link_text(1).find("IMG(logo)"), std::string::npos) << in_link_text(1);
    EXPECT_EQ(in_link_text(60).find("IMG"), std::string::npos) << in_link_text(60);
}

TEST(MarkdownInlines, HostileInputStaysLinear) {
    // Deep brackets, unclosed runs and backticks: each is scanned a bounded number of times.
    std::string text;
    for (int i = 0; i < 50000; ++i) text += "[a](";
    for (int i = 0; i < 50000; ++i) text += "*_`";
    auto r = parse_inlines(text, Fmt{}, 0);
    EXPECT_FALSE(r.empty());
    std::string nested;
    // Every pass wraps the text in another link, which gives brackets forty deep that all close,
    // unlike the unclosed ones above.
    for (int i = 0; i < 40; ++i) nested = "[" + nested + "](u)";
    EXPECT_FALSE(describe(parse_inlines(nested, Fmt{}, 0)).empty());
}

// Delimiter runs by the thousand, matched and unmatched, read as the rules read a few: the search
// for an opener that stops where an earlier closer of its kind found none changes no result.
TEST(MarkdownInlines, ManyDelimiterRunsReadAsAFewDo) {
    const std::size_t n = 5000;
    auto times = [](std::string_view piece, std::size_t k) {
        std::string out;
        for (std::size_t i = 0; i < k; ++i) out += piece;
        return out;
    };
    struct Case {
        const char* name;
        std::string text, read;
    };
    // The expected texts are built from the same pieces as the input. In "closers of a multiple of
    // three" the run in "a**b" could both open and close, and 2 + 1 is a multiple of three, so no
    // "c*" may pair with it. In the nested cases the inner layers only set flags that are already
    // set, so the result stays flat however deep the nesting goes.
    const Case cases[] = {
        {"openers without closers", times("*a ", n), times("*a ", n)},
        {"closers without openers", times("a* ", n), times("a* ", n)},
        {"underscore openers, star closers", times("_a ", n) + times("a* ", n), times("_a ", n) + times("a* ", n)},
        {"mismatched openers and closers", times("*a_ ", n), times("*a_ ", n)},
        {"closers of a multiple of three", "a**b" + times("c* ", n), "a**b" + times("c* ", n)},
        {"link openers and emphasis closers", times("[ a_ ", n), times("[ a_ ", n)},
        {"strikethrough openers and the last closed", times("~~a ", n) + "b~~", times("~~a ", n - 1) + "S(a b)"},
        {"nested emphasis and strong", times("*a **a ", n) + "b" + times(" a** a*", n),
         "I(a )B(I(a " + times("a a ", n - 1) + "b" + times(" a a", n - 1) + " a))I( a)"},
        {"nested strong and emphasis", times("**a *b ", n) + "c" + times(" d* e**", n),
         "B(a )B(I(b " + times("a b ", n - 1) + "c" + times(" d e", n - 1) + " d))B( e)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string read = inl(c.text);
        // These texts run to tens of thousands of characters, so a failure shows the first offset
        // that differs and a short excerpt instead of both strings.
        const auto differ = std::mismatch(read.begin(), read.end(), c.read.begin(), c.read.end());
        EXPECT_TRUE(read == c.read) << "differs at " << (differ.first - read.begin()) << ": \""
                                    << read.substr(static_cast<std::size_t>(differ.first - read.begin()), 40) << "\"";
    }
}

// ---- the writer ----

std::string md_of(const Flow& flow) { return export_(to_doc_in(doc::section::SectionProps{}, flow)); }

TEST(MarkdownWriter, EscapesAndLineStarts) {
    EXPECT_EQ(escape("a*b_c"), "a\\*b\\_c");
    EXPECT_EQ(escape("x < y & z"), "x \\< y \\& z");
    // A form feed is dropped and not escaped. The literal is split because "\x0C" would otherwise
    // take the "b" after it as another hex digit.
    EXPECT_EQ(escape("a\x0C"
                     "b"),
              "ab");
    struct Case {
        std::string_view in, out;
    } cases[] = {{"# x", "\\# x"}, {"1. x", "1\\. x"}, {"2) x", "2\\) x"}, {"- x", "\\- x"},
                 {"+ x", "\\+ x"}, {"=x", "\\=x"},     {">x", "\\>x"},     {"---", "\\---"},
                 {"  a", "a"},     {"12.", "12\\."},   {"3x", "3x"}};
    // Only what could start a block at the beginning of a line is escaped. For numbers the
    // backslash goes before the dot or the bracket, since a backslash before a digit is no escape;
    // "3x" starts no list and stays as it is. Leading spaces are removed, as enough of them would
    // make code.
    for (const auto& c : cases) EXPECT_EQ(escape_line_start(c.in), c.out) << c.in;
    EXPECT_EQ(link_target("a b"), "<a b>");
    EXPECT_EQ(link_target("https://x/y"), "https://x/y");
    EXPECT_EQ(code_span(""), "``");
    // The delimiter is one backtick longer than the longest run inside, so a run of two needs
    // three. Text that begins with a backtick also gets a space at each end, which reading takes
    // off again.
    EXPECT_EQ(code_span("a``b"), "```a``b```");
    EXPECT_EQ(code_span("`x"), "`` `x ``");
}

TEST(MarkdownWriter, BlocksAndInlines) {
    Flow f;
    Para h = para("Report");
    h.kind = ParaKind::Title;
    f.blocks.emplace_back(h);
    Fmt b;
    b.bold = true;
    Para p = para("bold ", b);
    p.push_text("text", {});
    f.blocks.emplace_back(p);
    Fmt l;
    // A link with this scheme is not written; its text stays as plain words.
    l.link = "javascript:alert(1)";
    f.blocks.emplace_back(para("unsafe", l));
    // Neighbouring code paragraphs are written as one fenced block. The second holds four
    // backticks, so the fence has five; a shorter one would be closed by the code itself.
    Para code1 = para("a");
    code1.kind = ParaKind::Code;
    Para code2 = para("````");
    code2.kind = ParaKind::Code;
    f.blocks.emplace_back(code1);
    f.blocks.emplace_back(code2);
    // The levels 0, 1, 1, 0 check that the nested items count 1, 2 by themselves and that the
    // outer list then goes on with 2.
    for (std::uint8_t lvl : {0, 1, 1, 0}) {
        Para item = para("i");
        item.list = ListMark{true, lvl};
        f.blocks.emplace_back(item);
    }
    Para dash = para("--");
    dash.list = ListMark{false, 0};
    f.blocks.emplace_back(dash);
    EXPECT_EQ(
        md_of(f),
        "# Report\n\n**bold** text\n\nunsafe\n\n`````\na\n````\n`````\n\n1. i\n    1. i\n    2. i\n2. i\n- \\--\n");
    EXPECT_EQ(md_of(Flow{}), "\n");
}

TEST(MarkdownWriter, MarksAndAnchors) {
    const auto md_para = [](std::vector<Inline> inlines) {
        Flow f;
        Para p;
        p.inlines = std::move(inlines);
        f.blocks.emplace_back(std::move(p));
        return md_of(f);
    };
    Fmt all;
    all.bold = all.italic = all.strike = true;
    Fmt under;
    under.underline = true;
    Fmt bold;
    bold.bold = true;
    EXPECT_EQ(md_para({Text{"x", all}}), "***~~x~~***\n") << "strong, emphasis, strike-through, in this order";
    EXPECT_EQ(md_para({Text{"x", under}}), "x\n");
    // Strong covers both texts, so it stays open across them. Only strike-through and emphasis end
    // after "a", which works because strong was opened outermost.
    EXPECT_EQ(md_para({Text{"a", all}, Text{"b", bold}}), "***~~a~~*b**\n") << "the innermost mark closes first";
    // An id keeps letters, decimal digits of any script and the marks ":", "_" and "."; spaces,
    // brackets, quotes and dashes are left out. Characters that merely resemble letters or digits
    // go too: circled letters, Roman numeral signs, superscripts, fractions and combining vowel
    // signs.
    const struct {
        std::string_view name, id;
    } anchors[] = {{"Table 1 (b)", "Table1b"},
                   {"sec:intro_2.1", "sec:intro_2.1"},
                   {"Gr\xC3\xB6\xC3\x9F"
                    "e",
                    "Gr\xC3\xB6\xC3\x9F"
                    "e"},
                   {"\xD9\xA3x\xE2\x80\x94y\"<", "\xD9\xA3xy"},
                   {"\xE2\x92\xB6"
                    "a\xE0\xA4\xBF"
                    "b\xE2\x85\xA0",
                    "ab"},
                   {"x\xC2\xB2\xC2\xBD\xE2\x91\xA0y", "xy"},
                   {"\xE0\xA5\xAB\xE6\xBC\xA2\xCE\xA9", "\xE0\xA5\xAB\xE6\xBC\xA2\xCE\xA9"}};
    for (const auto& a : anchors)
        EXPECT_EQ(md_para({Bookmark{std::string(a.name)}, Text{"t", {}}}),
                  "<a id=\"" + std::string(a.id) + "\"></a>t\n")
            << a.name;
}

// The inline writer on its own: in a table cell a code span's bars are escaped, elsewhere not;
// a line feed is a hard break and a tab four spaces either way.
TEST(MarkdownWriter, InlinesInAndOutOfTables) {
    Fmt code;
    code.code = true;
    // A table row is split at its bars before code spans are read, so a bare bar would end the
    // cell even between backticks.
    const struct {
        std::vector<Inline> inlines;
        bool in_table;
        std::string_view want;
    } cases[] = {
        {{Text{"x|y", code}}, false, "`x|y`"}, {{Text{"x|y", code}}, true, "`x\\|y`"},
        {{Text{"a|b", {}}}, true, "a\\|b"},    {{Text{"a\nb\tc", {}}}, false, "a\\\nb    c"},
        {{Text{"a\nb", {}}}, true, "a\\\nb"},
    };
    for (const auto& c : cases) EXPECT_EQ(inlines_md_impl(c.inlines, c.in_table), c.want) << c.in_table;
}

// Items count from 1 afresh after anything that is no list item (a heading, an empty paragraph
// that writes nothing) and where the top level's kind changes, whatever numbers the document's
// list gives them: its restarts and start values are not written, and under each parent item
// the items count from 1 too.
TEST(MarkdownWriter, ListItemsCountFromOneAfterAnythingElse) {
    using numbered_lists::item;
    doc::Document d;
    const auto lists = numbered_lists::add_to(d);
    auto heading = doc::para::Paragraph::with_text("H", {});
    // Outline levels count from 0, so level 1 is written as "##".
    heading.props.mut().outlineLevel = 1;
    d.body = doc::Blocks({item("a", lists.list), item("b", lists.list), doc::para_block(heading), item("c", lists.list),
                          item("d", lists.list, 1), doc::para_block(doc::para::Paragraph::with_text("", {})),
                          item("e", lists.list), item("f", lists.again), item("g", lists.ten)});
    // The heading and the empty paragraph each start the count again, so "c" and "e" are both 1.
    // The items "f" and "g" only carry on with 2 and 3, although the document restarts the one and
    // starts the other at 10.
    EXPECT_EQ(export_(d), "1. a\n2. b\n\n## H\n\n1. c\n    1. d\n\n1. e\n2. f\n3. g\n");
}

// Notes have no place in Markdown: their reference marks and texts are left out.
TEST(MarkdownWriter, NotesAreLeftOut) {
    doc::Document d;
    doc::Part note;
    note.kind = doc::PartKind::footnote;
    note.blocks = doc::Blocks({doc::para_block(doc::para::Paragraph::with_text("Note words", {}))});
    d.parts[7] = std::move(note);
    auto p = doc::para::Paragraph::with_text("", {});
    // U+FFFC holds the place of the note reference in the text, and the entry in "objects" belongs
    // to it. The text has to be set before the run, whose extent is taken from the text's size.
    p.text = "Main text\uFFFC";
    p.runs = {{p.text.size(), {}}};
    p.objects = {doc::para::obj::NoteRef{doc::para::NoteKind::footnote, 7, {}}};
    d.body = doc::Blocks({doc::para_block(std::move(p))});
    EXPECT_EQ(export_(d), "Main text\n");
}

TEST(MarkdownWriter, Tables) {
    FTable t;
    Cell wide;
    // The spanning cell fills two of the three columns that the second row needs. Markdown has no
    // spans, so the header row is written as "h" and two empty cells.
    wide.col_span = 2;
    Para right = para("h");
    right.align = doc::props::Align::right;
    wide.blocks.emplace_back(right);
    t.rows.push_back({wide});
    std::vector<Cell> row;
    for (auto s : {"a", "b", "c"}) {
        Cell c;
        c.blocks.emplace_back(para(s));
        row.push_back(c);
    }
    Cell two;
    two.blocks.emplace_back(para("x"));
    Fmt code;
    code.code = true;
    two.blocks.emplace_back(para("x|y", code));
    // The third cell now has two paragraphs. A row must stay on one line, so they are joined with
    // "<br>".
    row[2] = two;
    t.rows.push_back(row);
    Flow f;
    f.blocks.emplace_back(t);
    EXPECT_EQ(md_of(f), "| h |  |  |\n| ---: | --- | --- |\n| a | b | x<br>`x\\|y` |\n");
}

// A nested table's cells are joined by single spaces, an empty cell's place kept (the document
// ends the outer cell with an empty paragraph after the table).
TEST(MarkdownWriter, NestedTableCellsAreJoinedBySpaces) {
    FTable inner;
    inner.rows.resize(1);
    for (auto s : {"", "x", "y"}) {
        Cell c;
        if (*s) c.blocks.emplace_back(para(s));
        inner.rows[0].push_back(c);
    }
    Cell outer;
    outer.blocks.emplace_back(inner);
    FTable t;
    t.rows.push_back({outer});
    Flow f;
    f.blocks.emplace_back(t);
    // The empty first cell leaves its joining space, which follows the space after the bar, hence
    // two spaces before "x". The "<br>" comes from the empty paragraph that ends the outer cell.
    EXPECT_EQ(md_of(f), "|  x y<br> |\n| --- |\n");
}

TEST(MarkdownRoundTrip, OurOutputReadsBackAndPandocAgrees) {
    const std::string source =
        "# Heading\n\nSome *italic*, **bold** and ~~gone~~ text with [a link](https://example.org/).\n\n"
        "> quoted words\n\n- one\n- two\n    - nested\n\n1. first\n2. second\n\n| a | b |\n| --- | ---: |\n| 1 | 2 |\n\n"
        "```\ncode line\n```\n";
    const doc::Document d = import(source);
    const std::string written = export_(d);
    // The parsed blocks are compared and not the texts, as the writer may choose another spelling
    // for the same content. This check comes before the search for pandoc, so it runs without that
    // program too.
    EXPECT_EQ(blocks(written), blocks(source));
    if (std::system("pandoc --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "pandoc is not installed";
    const auto dir = std::filesystem::temp_directory_path() / ("qw-md-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before pandoc opens it.
    std::ofstream(dir / "ours.md") << written;
    const std::string cmd =
        "pandoc -f gfm -t plain --wrap=none " + (dir / "ours.md").string() + " > " + (dir / "out.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(dir / "out.txt");
    const std::string plain((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove_all(dir);
    // "gone" is looked for by itself, so it does not matter how plain output marks struck text.
    // The words around it show that pandoc took the stars as formatting.
    for (std::string_view want : {"Heading", "Some italic, bold and", "gone", "text with a link", "quoted words",
                                  "nested", "second", "code line"})
        EXPECT_NE(plain.find(want), std::string::npos) << want << " in\n" << plain;
}

}  // namespace
}  // namespace quirewell::formats::markdown
