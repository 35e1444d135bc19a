// Margin balloons: which comments get cards, what a card shows, and how cards stack beside
// their page.
#include "layout/balloons/balloons.hpp"

#include <gtest/gtest.h>

#include "doc/model/block.hpp"
#include "layout/page/entry.hpp"
#include "support.hpp"

namespace quirewell::layout::test {
namespace {

using doc::Document;
using doc::para::Paragraph;
namespace obj = doc::para::obj;

// `at` is an offset into the paragraph's text. A refused insert is reported through EXPECT, so the
// test is marked as failed but still runs on.
void mark(Paragraph& p, std::uint32_t id, std::size_t at) {
    EXPECT_TRUE(p.insert_object(at, obj::CommentStart{id}, size10()));
}

// Stores `text` as a comment part holding a single paragraph and files the comment under `id`,
// replacing one already there. It puts no mark in the text, so a comment stays unanchored until
// `mark` is called with the same id. Returning the id lets the call be nested inside `mark`.
std::uint32_t comment(Document& d, std::uint32_t id, std::string author, std::string text,
                      std::optional<std::uint32_t> parent = std::nullopt) {
    doc::Comment c;
    c.author = std::move(author);
    c.parent = parent;
    c.part = d.add_part(doc::PartKind::comment, {doc::para_block(flat10(text))});
    d.comments[id] = c;
    return id;
}

// Each call starts with an empty cache, so nothing carries over between two calls. Tests about
// reuse between passes have to keep a cache of their own.
DocLayout lay(const Document& d, bool balloons = true) {
    LayoutCache cache;
    LayoutOptions o;
    o.margin_balloons = balloons;
    return layout(d, cache, o);
}

// The cards of a page: their white fills, top to bottom.
std::vector<Rect> cards(const Page& pg) {
    // A card is 198 wide: the 216 added to the page less 9 on either side. Matching the exact
    // width and white keeps the 3-wide author bars out of the result, so a change to the card's
    // width must be made here too.
    std::vector<Rect> out;
    for (const auto& it : pg.items)
        if (const auto* f = it.get<placed::Fill>(); f && f->rect.w == 198 && f->color == doc::props::Rgb{255, 255, 255})
            out.push_back(f->rect);
    return out;
}

// Lists, in drawing order, what the page shows of one comment part: a body paragraph gives its
// text, an author line gives "author:" and its number of laid-out lines.
std::vector<std::string> texts_of(const Document& d, const Page& pg, std::uint32_t part) {
    std::vector<std::string> out;
    for (const auto& it : pg.items)
        if (const auto* l = it.get<placed::Lines>(); l && l->story == doc::StoryRef::Part(part)) {
            // The author line is no paragraph of the document; it carries the largest 32-bit
            // number as its path. It is caught before `d.para` so that this path is never looked
            // up.
            const auto* p = l->path.ix == std::vector<std::uint32_t>{4294967295u} ? nullptr : d.para(l->story, l->path);
            out.push_back(p ? p->text : "author:" + std::to_string(l->para->lines.size()));
        }
    return out;
}

// Four comments, of which only number 1 qualifies: 2 has a parent, 3 is marked only in a header
// part and 4 has no mark.
TEST(Balloons, OnlyThreadRootsMarkedInTheMainTextGetCards) {
    Document d;
    comment(d, 1, "Ann", "first");
    comment(d, 2, "Bob", "a reply", 1);
    comment(d, 3, "Cy", "in the header only");
    comment(d, 4, "Di", "never marked");
    auto p = flat10("some commented text");
    mark(p, 1, 0);
    mark(p, 2, 5);  // a reply's own mark makes no card
    mark(p, 1, 8);  // a second mark of the same comment neither
    auto header = flat10("head");
    mark(header, 3, 0);
    d.lastSection.headers.default_ = d.add_part(doc::PartKind::header, {doc::para_block(std::move(header))});
    d.body = {doc::para_block(std::move(p))};

    // The anchors are checked before any layout, which tells a wrong choice of comments from a
    // wrong drawing of them. Offset 0 shows that the first mark of comment 1 counts, not the one
    // put in at 8.
    auto found = balloons::anchors(d);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].first, 1u);
    EXPECT_EQ(found[0].second.off, 0u);

    DocLayout laid = lay(d);
    const Page& pg = laid.pages[0];
    EXPECT_EQ(pg.w, d.lastSection.pageW + 216);
    EXPECT_EQ(pg.markup_w, 216);
    auto c = cards(pg);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].x, d.lastSection.pageW + 9);
    // The reply follows the root after a grey separator.
    std::size_t separators = 0;
    // Separators are recognised by colour alone, over the whole page. One thread with one reply
    // gives exactly one.
    for (const auto& it : pg.items)
        if (const auto* r = it.get<placed::Rule>(); r && r->border.color == doc::props::Rgb{200, 200, 200})
            ++separators;
    EXPECT_EQ(separators, 1u);
    EXPECT_EQ(texts_of(d, pg, d.comments[2].part), (std::vector<std::string>{"author:1", "a reply"}));

    EXPECT_EQ(lay(d, false).pages[0].w, d.lastSection.pageW) << "no balloons unless asked for";
    Document unmarked;
    comment(unmarked, 1, "Ann", "first");
    EXPECT_EQ(lay(unmarked).pages[0].w, unmarked.lastSection.pageW) << "comments without marks widen nothing";
}

// Covers two limits: how many replies a thread keeps, and how many authors get a colour before the
// colours repeat.
TEST(Balloons, RepliesAreCappedAndAuthorsColouredInTurn) {
    Document d;
    comment(d, 1, "root", "r");
    for (std::uint32_t i = 0; i < 250; ++i) comment(d, 100 + i, "x", "", 1);
    auto table = balloons::replies(d);
    ASSERT_EQ(table[1].size(), 200u);
    // The replies have ids 100 to 349. Keeping the first 200 ends at 100 + 199 = 299, so it is the
    // later ones that are dropped.
    EXPECT_EQ(table[1].back(), 299u);

    // Seven authors: the seventh shares the first one's colour; a blank author is "Author".
    Document seven;
    auto p = flat10("abcdefgh");
    const char* names[] = {"A", "B", "C", "D", "E", "F", "G"};
    for (std::uint32_t i = 0; i < 7; ++i) {
        comment(seven, i + 1, names[i], "t");
        // The size is read again for each mark, so every mark goes in at the current end of the
        // text and the marks follow the order of the ids.
        mark(p, i + 1, p.text.size());
    }
    comment(seven, 8, "   ", "t");
    mark(p, 8, p.text.size());
    seven.body = {doc::para_block(std::move(p))};
    DocLayout laid = lay(seven);
    std::vector<doc::props::Rgb> bars;
    for (const auto& it : laid.pages[0].items)
        if (const auto* f = it.get<placed::Fill>(); f && f->rect.w == 3) bars.push_back(f->color);
    // One bar 3 wide for each of the eight cards. ASSERT stops here on a wrong count, since the
    // lines below index into `bars`.
    ASSERT_EQ(bars.size(), 8u);
    EXPECT_EQ(bars[6], bars[0]);
    EXPECT_NE(bars[1], bars[0]);
    // Starts false, so an author line that is absent fails as well. Only the number of clusters is
    // compared (6 for "Author"), not the letters.
    bool author_shown = false;
    for (const auto& it : laid.pages[0].items)
        if (const auto* l = it.get<placed::Lines>(); l && l->story == doc::StoryRef::Part(seven.comments[8].part))
            if (l->path.ix == std::vector<std::uint32_t>{4294967295u})
                author_shown = l->para->clusters.size() == std::string("Author").size();
    EXPECT_TRUE(author_shown);
}

TEST(Balloons, AuthorsOfWhiteSpaceOnlyShowAsAuthor) {
    // (author, characters of its author line): any Unicode white space counts as blank; a name
    // keeps its own spaces.
    const std::pair<const char*, std::size_t> kCases[] = {
        {"   ", 6}, {"\xC2\xA0\xE3\x80\x80", 6}, {"\t\xE2\x80\x83", 6}, {" Ann ", 5}, {"", 6}};
    for (const auto& [author, shown] : kCases) {
        Document d;
        auto p = flat10("text");
        comment(d, 1, author, "t");
        mark(p, 1, 0);
        d.body = {doc::para_block(std::move(p))};
        DocLayout laid = lay(d);
        // Left empty when no author line is found; an empty optional equals no number, so the
        // comparison below then fails instead of passing unnoticed.
        std::optional<std::size_t> got;
        for (const auto& it : laid.pages[0].items)
            if (const auto* l = it.get<placed::Lines>(); l && l->story == doc::StoryRef::Part(d.comments[1].part) &&
                                                         l->path.ix == std::vector<std::uint32_t>{4294967295u})
                got = l->para->clusters.size();
        EXPECT_EQ(got, shown) << "author \"" << author << "\"";
    }
}

TEST(Balloons, CardsStackDownTheColumnAndStayOnThePage) {
    Document d;
    std::string tall;
    for (int i = 0; i < 60; ++i) tall += "line\n";
    std::vector<doc::SharedBlock> body;
    // Three comments on the first line, one on the page's last line with a tall text.
    auto first = flat10("three marks");
    for (std::uint32_t id = 1; id <= 3; ++id) {
        comment(d, id, "A", "short");
        // All three marks go in at offset 0. Their order does not matter to the checks, because
        // the three cards have the same author and text.
        mark(first, id, 0);
    }
    body.push_back(doc::para_block(std::move(first)));
    for (int i = 0; i < 60; ++i) body.push_back(doc::para_block(flat10("filler")));
    comment(d, 9, "A", tall);
    auto last = flat10("near the bottom");
    mark(last, 9, 0);
    body.push_back(doc::para_block(std::move(last)));
    d.body = std::move(body);
    DocLayout laid = lay(d);
    const Page& pg = laid.pages[0];
    auto c = cards(pg);
    ASSERT_GE(c.size(), 3u);
    // Compares the second and third cards with the one before: a card at y 100 that is 40 high
    // puts the next at 146. The tolerance absorbs float rounding.
    for (std::size_t i = 1; i < 3; ++i) EXPECT_NEAR(c[i].y, c[i - 1].y + c[i - 1].h + 6, 0.01f) << "6 pt apart";
    for (const auto& r : c) EXPECT_LE(r.y + r.h, pg.h - 12 + 0.01f) << "12 pt above the page bottom";
}

// Lays the document out three times through one cache: fresh, after an edit, and again with
// nothing changed. A card drawn twice or lost when earlier work is reused would change the total.
TEST(Balloons, RelayoutAfterAnEditDrawsEachCardOnce) {
    Document d;
    std::vector<doc::SharedBlock> body;
    for (int i = 0; i < 200; ++i) {
        auto p = flat10("paragraph " + std::to_string(i));
        // True for i = 10, 60, 110 and 160, which gives four comments with ids 11, 61, 111 and
        // 161. The edit below is made in paragraph 120, which has no mark, so the expected number
        // of cards stays four.
        if (i % 50 == 10) mark(p, comment(d, std::uint32_t(i + 1), "A", "note " + std::to_string(i)), 0);
        body.push_back(doc::para_block(std::move(p)));
    }
    d.body = std::move(body);
    LayoutCache cache;
    LayoutOptions o;
    o.margin_balloons = true;
    DocLayout first = layout(d, cache, o);
    (void)d.insert_text(doc::Pos::body(120, 0), "typed ", {});
    DocLayout second = layout(d, cache, o);
    DocLayout third = layout(d, cache, o);
    for (const DocLayout* laid : {&first, &second, &third}) {
        std::size_t n = 0;
        for (const auto& pg : laid->pages) {
            // The extra width is expected on every page, whether or not a card lands on it.
            EXPECT_EQ(pg.w, d.lastSection.pageW + 216);
            n += cards(pg).size();
        }
        // The sum runs over all pages, so a card may move to another page after the edit without
        // failing the test.
        EXPECT_EQ(n, 4u);
    }
}

}  // namespace
}  // namespace quirewell::layout::test
