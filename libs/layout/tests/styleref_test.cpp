// STYLEREF fields: the body's style index, the search from a page or a paragraph, the switches
// and number forms, and running heads in headers that follow the pages' headings.
#include <gtest/gtest.h>

#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/styles/numbering.hpp"
#include "layout/page/entry.hpp"
#include "layout/styleref.hpp"
#include "support.hpp"

namespace quirewell::layout::test {
namespace styleref_test {

using doc::Document;
using doc::para::Paragraph;
using Kind = StylePos::Kind;
// Expected whenever the lookup finds no paragraph or run for the name given. The tests compare it
// with eval's whole result, so the wording has to match exactly.
const std::string kMessage = "Error: no paragraph in this style.";

// The style is set by its id, such as Heading1, while the fields below refer to it as "Heading 1",
// heading1 or the number 1, so the lookups are tested across those spellings.
Paragraph styled(std::string_view text, std::string_view style) {
    Paragraph p = para10(text);
    p.props.mut().style = std::string(style);
    return p;
}

// The body is cleared first so that the position of a paragraph in ps is also its block index,
// which the StylePos values in the tests rely on.
Document doc_of(std::vector<Paragraph> ps) {
    Document d;
    d.body.clear();
    for (auto& p : ps) d.body.push_back(doc::para_block(std::move(p)));
    return d;
}

TEST(StyleRef, ParsesNamesSwitchesAndQuotes) {
    struct Case {
        const char* code;
        const char* name;
        bool last, position, suppress;
        StyleRefArgs::Form form;
    };
    // These pin the parser's edge cases: a backslash escapes a quote or a backslash inside quotes,
    // a second quoted string is dropped while a later bare word joins the name, and a missing
    // closing quote ends the name at the end of the code. Of \n and \w the later one decides the
    // form, \* takes MERGEFORMAT with it, and a lone backslash or the unknown \X changes nothing.
    const Case cases[] = {
        {"STYLEREF Heading 2", "Heading 2", false, false, false, StyleRefArgs::Form::Text},
        {R"(STYLEREF "Heading 2" \l \p)", "Heading 2", true, true, false, StyleRefArgs::Form::Text},
        {R"(STYLEREF "a \"b\" c\\d" "ignored" more)", R"(a "b" c\d more)", false, false, false,
         StyleRefArgs::Form::Text},
        {R"(STYLEREF 1 \n \w \* MERGEFORMAT \t)", "1", false, false, true, StyleRefArgs::Form::Context},
        {R"(STYLEREF Title \s \ \X)", "Title", false, false, false, StyleRefArgs::Form::Bare},
        {R"(STYLEREF "unterminated)", "unterminated", false, false, false, StyleRefArgs::Form::Text},
    };
    for (const auto& c : cases) {
        auto a = parse(c.code);
        EXPECT_EQ(a.name, c.name) << c.code;
        EXPECT_EQ(a.last, c.last) << c.code;
        EXPECT_EQ(a.position, c.position) << c.code;
        EXPECT_EQ(a.suppress, c.suppress) << c.code;
        EXPECT_EQ(a.number_form, c.form) << c.code;
    }
    // Whitespace at both ends goes, the inner line break becomes a space and the control character
    // is dropped.
    EXPECT_EQ(clean("\t a\nb\x01 "), "a b");
}

TEST(StyleRef, SearchesThePageThenBeforeThenAfter) {
    // 0 body, 1 Heading 1 "One", 2 body, 3 Heading 1 "Two", 4 body, 5 body.
    Document d = doc_of(
        {para10("x"), styled("One", "Heading1"), para10("y"), styled("Two", "Heading1"), para10("z"), para10("w")});
    auto index = StyleIndex::build(d);
    ASSERT_EQ(index.entries.size(), 6u);
    struct Case {
        const char* code;
        StylePos pos;
        std::string shown;
    };
    // A span is searched from its top, or from its bottom with \l, so blocks 1 to 3 give "One" or
    // "Two". Blocks 4 to 5 hold no heading, so the search goes back to block 3. Between with next
    // 2 stands just before block 2 and finds "One" behind it, while At 3 finds the paragraph
    // itself. The numbers 0 and 10 name no heading level.
    const Case cases[] = {
        {"STYLEREF \"Heading 1\"", {.kind = Kind::Span, .first = 1, .last = 3}, "One"},
        {"STYLEREF \"Heading 1\" \\l", {.kind = Kind::Span, .first = 1, .last = 3}, "Two"},
        {"STYLEREF heading1", {.kind = Kind::Span, .first = 4, .last = 5}, "Two"},  // by id, nearest before
        {"STYLEREF 1", {.kind = Kind::Span, .first = 0, .last = 0}, "One"},         // none before: first after
        {"STYLEREF 1 \\p", {.kind = Kind::Span, .first = 0, .last = 0}, "below"},
        {"STYLEREF 1 \\p", {.kind = Kind::Span, .first = 4, .last = 5}, "above"},
        {"STYLEREF 1 \\n \\p", {.kind = Kind::Span, .first = 4, .last = 5}, "2 above"},  // unnumbered: its ordinal
        {"STYLEREF 1", {.kind = Kind::Between, .next = 2}, "One"},
        {"STYLEREF 1", {.kind = Kind::At, .index = 3}, "Two"},
        {"STYLEREF 0", {.kind = Kind::Span, .first = 1, .last = 3}, kMessage},
        {"STYLEREF 10", {.kind = Kind::Span, .first = 1, .last = 3}, kMessage},
        {"STYLEREF Nothing", {.kind = Kind::Span, .first = 1, .last = 3}, kMessage},
        {"STYLEREF Title", {.kind = Kind::Span, .first = 1, .last = 3}, kMessage},
    };
    for (const auto& c : cases) EXPECT_EQ(index.eval(c.code, c.pos), c.shown) << c.code;
}

TEST(StyleRef, ListNumbersInTheirForms) {
    Document d;
    d.body.clear();
    std::vector<doc::numbering::Level> levels(3);
    levels[0].text = "Chapter %1.";
    levels[1].text = "%1.%2.";
    levels[2].text = "%3)";
    levels[2].format = doc::NumFormat(doc::NumFormat::lowerLetter);
    std::uint32_t list = *d.numbering.try_add_levels(levels, std::nullopt);
    auto item = [&](std::string_view text, std::uint8_t level) {
        Paragraph p = styled(text, "Heading1");
        p.props.mut().numbering = doc::props::NumRef{list, level};
        d.body.push_back(doc::para_block(std::move(p)));
    };
    // The labels come out as "Chapter 1.", "1.1.", "1.2.", "a)", "b)" and "c)", for block indexes
    // 0 to 5.
    item("a", 0);
    item("b", 1);
    item("c", 1);
    item("d", 2);
    item("e", 2);
    item("f", 2);
    auto index = StyleIndex::build(d);
    StylePos at_c{.kind = Kind::At, .index = 2}, at_f{.kind = Kind::At, .index = 5}, at_a{.kind = Kind::At, .index = 0};
    // The number form loses the label's final period, but the closing parenthesis of "c)" in the
    // next check stays.
    EXPECT_EQ(index.eval("STYLEREF 1 \\n", at_c), "1.2");
    EXPECT_EQ(index.eval("STYLEREF 1 \\n", at_f), "c)");
    // The full context puts the parent's "1.2." before "c)". The chapter label is not added as
    // well, since "1.2." already carries the chapter's number.
    EXPECT_EQ(index.eval("STYLEREF 1 \\w", at_f), "1.2.c)");
    // Here \t removes the word "Chapter" that plain \n keeps in the last check, and \s reaches the
    // same bare number by itself.
    EXPECT_EQ(index.eval("STYLEREF 1 \\n \\t", at_a), "1");
    EXPECT_EQ(index.eval("STYLEREF 1 \\s", at_a), "1");
    EXPECT_EQ(index.eval("STYLEREF 1 \\n", at_a), "Chapter 1");
}

TEST(StyleRef, CharacterStylesGiveTheirRunText) {
    Document d = doc_of({para10("plain")});
    Paragraph p = para10("see ");
    doc::props::CharProps strong = size10();
    strong.style = "Strong";
    Paragraph q = Paragraph::with_text("bold\twords", strong);
    // Text and run are appended together, so that the Strong run covers just the words added after
    // "see ".
    p.text += q.text;
    p.runs.push_back(q.runs.front());
    d.body.push_back(doc::para_block(std::move(p)));
    auto index = StyleIndex::build(d);
    // The search starts at the plain paragraph, block 0, and finds the run in the block after it.
    // Only the run's own text is given, without "see ", and its tab turns into a space.
    EXPECT_EQ(index.eval("STYLEREF Strong", {.kind = Kind::At, .index = 0}), "bold words");
    EXPECT_EQ(index.eval("STYLEREF Emphasis", {.kind = Kind::At, .index = 0}), kMessage);
}

TEST(StyleRef, RunningHeadsFollowThePagesHeadings) {
    // Three chapters of 80 lines each; the header quotes the chapter of its page.
    Document d;
    d.body.clear();
    for (int c = 0; c < 3; ++c) {
        d.body.push_back(doc::para_block(styled("Chapter " + std::to_string(c), "Heading1")));
        for (int i = 0; i < 80; ++i) d.body.push_back(doc::para_block(para10("line")));
    }
    Paragraph head = para10("");
    doc::para::obj::Field f;
    f.instr = "STYLEREF \"Heading 1\"";
    ASSERT_TRUE(head.insert_object(0, f, size10()));
    d.lastSection.headers.default_ = d.add_part(doc::PartKind::header, {doc::para_block(std::move(head))});
    ASSERT_TRUE(headers_use_styleref(d));
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    // Besides showing that the text runs over several pages, this keeps front() and back() below
    // from being called on an empty vector.
    ASSERT_GE(laid.pages.size(), 4u);
    auto index = StyleIndex::build(d);
    std::vector<std::string> shown;
    // The expected heads are evaluated apart from the layout, with the same field code and each
    // page's own position, so they can be held against how the header layouts are shared.
    for (const auto& pg : laid.pages) shown.push_back(index.eval(f.instr, index.page_at(pg.items, pg.first_block)));
    EXPECT_EQ(shown.front(), "Chapter 0");
    EXPECT_EQ(shown.back(), "Chapter 2");
    // Pages quoting the same heading share one header layout; others have their own.
    for (std::size_t i = 1; i < laid.pages.size(); ++i) {
        const auto* a = laid.pages[i - 1].header_items[0].get<placed::Lines>();
        const auto* b = laid.pages[i].header_items[0].get<placed::Lines>();
        ASSERT_TRUE(a && b);
        // This compares identity, not content, and checks both directions: equal headings must
        // share one paragraph layout, and different headings must not, or a page would show its
        // neighbour's chapter.
        EXPECT_EQ(SharedPara::ptr_eq(a->para, b->para), shown[i - 1] == shown[i]) << i;
    }
}

}  // namespace styleref_test
}  // namespace quirewell::layout::test
