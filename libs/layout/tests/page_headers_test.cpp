// Headers and footers between layouts: a page whose header or footer shows what it showed in
// the last layout takes the laid-out items over; anything the story shows from its page, the
// body or the document lays it out again.
#include <gtest/gtest.h>

#include <functional>

#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "layout/page/dump.hpp"
#include "layout/page/entry.hpp"
#include "layout/page/header_memo.hpp"
#include "support.hpp"

namespace quirewell::layout::detail {
StoryNeeds story_needs(const doc::Document& d, const doc::Blocks& blocks);
}  // namespace quirewell::layout::detail

namespace quirewell::layout::test {
namespace page_headers_test {

using layout::detail::story_needs;

using doc::Document;
using doc::para::Paragraph;
namespace obj = doc::para::obj;

Paragraph with_field(std::string text, std::string_view instr) {
    Paragraph p = para10(text);
    obj::Field f;
    f.instr = std::string(instr);
    EXPECT_TRUE(p.insert_object(p.text.size(), f, size10()));
    return p;
}

// The body index of the second heading.
constexpr std::size_t kMiddle = 202;

Paragraph heading(std::string_view text) {
    Paragraph p = para10(text);
    p.props.mut().style = "Heading1";
    return p;
}

// About six pages under two headings, a bookmark on the fifth page, a list, and a header and
// footer that show page numbers, the heading of the page, the bookmark's page, the title and
// a list label.
Document sample() {
    Document d;
    d.body.clear();
    doc::numbering::Level lv;
    lv.indent = 36;
    lv.hanging = 18;
    lv.text = "%1.";
    std::uint32_t list = *d.numbering.try_add_levels({lv}, std::nullopt);
    d.body.push_back(doc::para_block(heading("Opening")));
    for (int i = 0; i < 400; ++i) {
        Paragraph p = flat10("Paragraph " + std::to_string(i) + " of the body.");
        if (i % 10 == 3) p.props.mut().numbering = doc::props::NumRef{list, 0};
        if (i == 300) {
            obj::BookmarkStart b;
            b.name = "mark";
            EXPECT_TRUE(p.insert_object(0, b, size10()));
        }
        d.body.push_back(doc::para_block(std::move(p)));
        if (i == kMiddle - 2) d.body.push_back(doc::para_block(heading("Middle")));
    }
    d.core.title = "The title";
    Paragraph listed = para10("Listed");
    listed.props.mut().numbering = doc::props::NumRef{list, 0};
    d.lastSection.headers.default_ =
        d.add_part(doc::PartKind::header, {doc::para_block(with_field("Plain header ", "TITLE")),
                                           doc::para_block(with_field("Chapter ", "STYLEREF \"Heading 1\"")),
                                           doc::para_block(std::move(listed))});
    d.lastSection.footers.default_ = d.add_part(
        doc::PartKind::footer,
        {doc::para_block(with_field("Page ", "PAGE")), doc::para_block(with_field("Mark on ", "PAGEREF mark"))});
    return d;
}

// What the headers and footers show on each page: their field results and list labels, line
// by line.
std::string furniture(const DocLayout& laid) {
    std::string out;
    for (std::size_t i = 0; i < laid.pages.size(); ++i)
        for (const auto* list : {&laid.pages[i].header_items, &laid.pages[i].footer_items})
            for (const auto& it : *list)
                if (const auto* l = it.get<placed::Lines>()) {
                    out += std::to_string(i) + ":";
                    if (l->para->label) out += " [" + l->para->label->text + "]";
                    for (const auto& sh : l->para->extras().shown) out += " " + sh.text;
                    out += "\n";
                }
    return out;
}

std::size_t para_at_or_after(const Document& d, std::size_t i) {
    while (i < d.body.size() && !d.body[i]->para()) ++i;
    return i;
}

void type_at(Document& d, std::size_t block, std::string_view text) {
    (void)d.insert_text(doc::Pos::body(std::uint32_t(block), 0), text, {});
}

// A page break at the end of a body paragraph.
void break_after(Document& d, std::size_t block) {
    const std::size_t end = d.body[block]->para()->text.size();
    (void)d.insert_text(doc::Pos::body(std::uint32_t(block), std::uint32_t(end)), "\f", {});
}

TEST(PageHeaders, RelayoutAfterAnEditEqualsAFreshLayout) {
    struct Edit {
        const char* what;
        std::function<void(Document&)> apply;
    };
    const Edit edits[] = {
        {"typing in the body", [](Document& d) { type_at(d, para_at_or_after(d, 60), "typed "); }},
        {"a page more before the bookmark", [](Document& d) { break_after(d, para_at_or_after(d, 30)); }},
        {"a page more after the bookmark", [](Document& d) { break_after(d, para_at_or_after(d, 350)); }},
        {"the heading's text", [](Document& d) { d.body[kMiddle] = doc::para_block(heading("Renamed")); }},
        {"a heading less", [](Document& d) { d.body[kMiddle] = doc::para_block(flat10("No longer a heading")); }},
        {"the title", [](Document& d) { d.core.title = "Another title"; }},
        {"the header's own text",
         [](Document& d) {
             auto& part = d.parts.at(*d.lastSection.headers.default_);
             part.blocks[0] = doc::para_block(with_field("Edited header ", "TITLE"));
         }},
        {"the page number format",
         [](Document& d) { d.lastSection.pageNumFormat = doc::NumFormat(doc::NumFormat::lowerRoman); }},
        {"the first page number", [](Document& d) { d.lastSection.pageNumStart = 40; }},
        {"a list item more in the body",
         [](Document& d) {
             Paragraph p = flat10("Another item");
             p.props.mut().numbering = d.body[4]->para()->props->numbering;
             d.body.insert(d.body.begin() + 5, doc::para_block(std::move(p)));
         }},
        {"a wider page", [](Document& d) { d.lastSection.marginLeft -= 20; }},
    };
    for (const auto& e : edits) {
        Document d = sample();
        LayoutCache cache;
        DocLayout first = layout(d, cache, {});
        ASSERT_GE(first.pages.size(), 5u) << e.what;
        e.apply(d);
        DocLayout relaid = layout(d, cache, {});
        LayoutCache fresh_cache;
        DocLayout fresh = layout(d, fresh_cache, {});
        ASSERT_EQ(relaid.pages.size(), fresh.pages.size()) << e.what;
        EXPECT_EQ(dump(d, relaid), dump(d, fresh)) << e.what;
        EXPECT_EQ(furniture(relaid), furniture(fresh)) << e.what;
    }
}

// Measuring a header and a footer for the body's limits leaves the list counters as they were:
// a numbered list in them, measured and counted on, numbered the body's items of the same list
// from 3 on instead of 1.
TEST(PageHeaders, ListsInHeadersAndFootersLeaveTheBodysNumbersAlone) {
    Document d;
    d.body.clear();
    doc::numbering::Level lv;
    lv.indent = 36;
    lv.hanging = 18;
    lv.text = "%1.";
    const std::uint32_t list = *d.numbering.try_add_levels({lv}, std::nullopt);
    auto item = [&](std::string text) {
        Paragraph p = flat10(std::move(text));
        p.props.mut().numbering = doc::props::NumRef{list, 0};
        return doc::para_block(std::move(p));
    };
    for (const char* text : {"one", "two", "three"}) d.body.push_back(item(text));
    d.lastSection.headers.default_ = d.add_part(doc::PartKind::header, {item("in the header")});
    d.lastSection.footers.default_ = d.add_part(doc::PartKind::footer, {item("in the footer")});
    LayoutCache cache;
    const DocLayout laid = layout(d, cache, {});
    ASSERT_FALSE(laid.pages.empty());
    std::vector<std::string> labels;
    for (const auto& it : laid.pages[0].items)
        if (const auto* l = it.get<placed::Lines>(); l && l->story.body && l->para->label)
            labels.push_back(l->para->label->text);
    EXPECT_EQ(labels, (std::vector<std::string>{"1.", "2.", "3."}));
}

TEST(PageHeaders, PagesThatShowTheSameStoryAlikeShareItsItems) {
    Document d = sample();
    LayoutCache cache;
    DocLayout first = layout(d, cache, {});
    ASSERT_GE(first.pages.size(), 5u);
    // The header shows the page's heading: pages on one side under one heading show the same
    // header. The footer shows the page number: every page lays its own out.
    EXPECT_TRUE(first.pages[0].header_items.same(first.pages[2].header_items));
    EXPECT_FALSE(first.pages[0].footer_items.same(first.pages[2].footer_items));
    const auto& last = first.pages.back();
    EXPECT_FALSE(first.pages[0].header_items.same(last.header_items)) << "another heading";
    ASSERT_TRUE(cache.headers);
    EXPECT_GT(cache.headers->reused, 0u);

    // Typing on the last page: every header and footer comes over from the last layout.
    const std::uint64_t reused = cache.headers->reused;
    type_at(d, para_at_or_after(d, d.body.size() - 3), "typed ");
    DocLayout relaid = layout(d, cache, {});
    ASSERT_EQ(relaid.pages.size(), first.pages.size());
    for (std::size_t i = 0; i < relaid.pages.size(); ++i) {
        EXPECT_TRUE(relaid.pages[i].header_items.same(first.pages[i].header_items)) << i;
        EXPECT_TRUE(relaid.pages[i].footer_items.same(first.pages[i].footer_items)) << i;
    }
    EXPECT_EQ(cache.headers->reused, reused + 2 * relaid.pages.size());

    // Once the pages shown change, the entries of the pages that went are dropped.
    std::size_t entries = cache.headers->entries();
    d.body.resize(40);
    DocLayout shorter = layout(d, cache, {});
    ASSERT_LT(shorter.pages.size(), relaid.pages.size());
    EXPECT_LT(cache.headers->entries(), entries);
    EXPECT_LE(cache.headers->entries(), 2 * shorter.pages.size());

    cache.clear();
    EXPECT_FALSE(cache.headers);
}

// A picture anchored to the inside margin stands in the left margin of odd pages and in the
// right margin of even ones, so a header without page fields still differs between them.
TEST(PageHeaders, PicturesAtTheInsideMarginFollowThePagesSide) {
    Document d;
    Paragraph holder = flat10("Header");
    obj::Image im;
    im.w = 20;
    im.h = 20;
    im.float_.wrap = doc::para::Wrap::inFrontOfText;
    im.float_.hRel = doc::para::Anchor::insideMargin;
    ASSERT_TRUE(holder.insert_object(0, im, size10()));
    d.lastSection.headers.default_ = d.add_part(doc::PartKind::header, {doc::para_block(std::move(holder))});
    d.body = {doc::para_block(flat10(std::string(200, '\n')))};
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    ASSERT_GE(laid.pages.size(), 3u);
    auto picture_x = [](const Page& pg) {
        for (const auto& it : pg.header_items)
            if (const auto* i = it.get<placed::Image>()) return i->rect.x;
        return -1.0f;
    };
    const auto& s = d.lastSection;
    EXPECT_NEAR(picture_x(laid.pages[0]), 0, 0.01);
    EXPECT_NEAR(picture_x(laid.pages[1]), s.pageW - s.marginRight, 0.01);
    EXPECT_NEAR(picture_x(laid.pages[2]), 0, 0.01);
    EXPECT_TRUE(laid.pages[0].header_items.same(laid.pages[2].header_items));
}

TEST(PageHeaders, StoriesNeedWhatTheirFieldsAndParagraphsShow) {
    Document d = sample();
    const auto& header = d.parts.at(*d.lastSection.headers.default_).blocks;
    StoryNeeds h = story_needs(d, header);
    EXPECT_FALSE(h.page);
    EXPECT_FALSE(h.pageref);
    EXPECT_TRUE(h.props);
    EXPECT_TRUE(h.numbered);
    EXPECT_EQ(h.styleref.size(), 1u);
    StoryNeeds f = story_needs(d, d.parts.at(*d.lastSection.footers.default_).blocks);
    EXPECT_TRUE(f.page);
    EXPECT_TRUE(f.pageref);
    EXPECT_FALSE(f.props);
    EXPECT_FALSE(f.numbered);
    EXPECT_TRUE(f.styleref.empty());
    // A page field inside a table cell and inside a text box the story shows counts too.
    std::uint32_t box = d.add_part(doc::PartKind::textBox, {doc::para_block(with_field("In a box ", "SECTIONPAGES"))});
    Paragraph holder = para10("Holder ");
    obj::Shape shape;
    shape.story = box;
    ASSERT_TRUE(holder.insert_object(0, shape, size10()));
    StoryNeeds boxed = story_needs(d, {doc::para_block(std::move(holder))});
    EXPECT_TRUE(boxed.page);
    EXPECT_EQ(boxed.boxes, std::vector<std::uint32_t>{box});
    doc::table::Table t(1, 1, 100);
    t.rows[0].cells[0].blocks = {doc::para_block(with_field("", "NUMPAGES"))};
    EXPECT_TRUE(story_needs(d, {doc::SharedBlock(doc::Block(std::move(t)))}).page);
}

}  // namespace page_headers_test
}  // namespace quirewell::layout::test
