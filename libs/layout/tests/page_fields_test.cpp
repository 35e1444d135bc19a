// Page-dependent fields: the text a field shows on a page, and headers and footers laid out
// with each page's own values.
#include <gtest/gtest.h>

#include "base/siphash.hpp"
#include "doc/model/block.hpp"
#include "layout/fields.hpp"
#include "layout/fields_internal.hpp"
#include "layout/page/entry.hpp"
#include "support.hpp"

namespace quirewell::layout::test {
namespace {

using doc::NumFormat;

TEST(PageFields, TextOnAPage) {
    FieldCtx ctx;
    ctx.page_format = NumFormat::lowerRoman;
    ctx.page_count = 12;
    ctx.section = 3;
    ctx.section_pages = 1;
    ctx.title = std::string("The title");
    ctx.bookmarks = BookmarkPages{{"here", {5, NumFormat::upperLetter}}};
    struct Case {
        const char* instr;
        const char* stored;
        const char* shown;
        bool page_dependent;
    };
    const Case cases[] = {
        {"PAGE", "", "iv", true},
        {" page \\* arabic", "", "4", true},
        {"PAGE \\* ARABIC", "", "iv", true},
        {"PAGE \\* nonsense \\* Roman", "", "IV", true},
        {"SECTION", "", "3", true},
        {"SECTIONPAGES", "", "1", true},
        {"NUMPAGES \\* Roman", "", "XII", true},
        {"NUMPAGES \\* ARABIC", "", "12", true},
        {"PAGEREF here \\h", "9", "E", true},
        {"PAGEREF here \\* arabic", "9", "5", true},
        {"PAGEREF here \\p", "9", "9", false},
        {"PAGEREF here \\path", "9", "E", true},
        {"PAGEREF missing", "9", "9", false},
        {"PAGEREF", "9", "9", false},
        {"TITLE", "", "The title", false},
        {"TITLE", "kept", "kept", false},
        {"STYLEREF Heading", "old", "old", false},
        {"DATE", "today", "today", false},
        // Words end at any Unicode white space, a no-break or ideographic space too.
        {"PAGE\u00A0\\*\u3000arabic", "", "4", true},
        {"NUMPAGES \\* \\* Roman", "", "12", true},
        {"PAGEREF\u2003here", "9", "E", true},
        {"PAGEREF here \\p\u2014", "9", "9", false},
        {"PAGEREF here \\p\u00E9", "9", "E", true},
        {"= PAGE", "7", "7", false},
        {"==page", "", "iv", true},
    };
    for (const auto& c : cases) {
        auto [text, dep] = field_text_on(c.instr, c.stored, ctx, 4);
        EXPECT_EQ(text, c.shown) << c.instr;
        EXPECT_EQ(dep, c.page_dependent) << c.instr;
    }
    // While a page's header is laid out, STYLEREF shows the page's heading: a page's value.
    doc::Document d;
    d.body = {doc::para_block(para10("Heading text"))};
    doc::unshare(d.body[0]).para()->props.mut().style = "Heading1";
    ctx.styleref = std::pair(std::make_shared<const StyleIndex>(StyleIndex::build(d)),
                             StylePos{.kind = StylePos::Kind::At, .index = 0});
    auto [heading, dep] = field_text_on("STYLEREF 1", "old", ctx, 4);
    EXPECT_EQ(heading, "Heading text");
    EXPECT_TRUE(dep);
    EXPECT_EQ(field_code_text(""), "{  }");
    // The name is the first word without its leading equals signs, in capitals.
    const std::pair<const char*, const char*> names[] = {
        {"  page \\* arabic", "PAGE"},
        {"=", ""},
        {"= PAGE", ""},
        {"=2+3", "2+3"},
        {"", ""},
        {"\u3000numPages\u00A0", "NUMPAGES"},
        {"st\u00E9p 1", "ST\u00E9P"},
    };
    for (const auto& [code, name] : names) EXPECT_EQ(field_name(code), name) << code;
    EXPECT_EQ(ctx.note_mark(99, NumFormat::lowerLetter), "a");
}

doc::para::Paragraph with_field(std::string_view text, std::string_view instr) {
    auto p = para10(text);
    doc::para::obj::Field f;
    f.instr = std::string(instr);
    EXPECT_TRUE(p.insert_object(p.text.size(), f, size10()));
    return p;
}

// The hash of the bookmark pages that paragraphs showing PAGEREF results are keyed by: the
// number of bookmarks as 8 bytes, then per bookmark in name order its name, 0xFF, its page
// number as 4 bytes and its number format as 8, little-endian; no bookmarks hashes the count
// alone (only a pass that resolves no PAGEREF keeps 0).
TEST(PageFields, TheBookmarkPagesHashCountsAndWritesEveryPage) {
    auto le = [](std::uint64_t v, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) out.push_back(char(v >> (8 * i)));
        return out;
    };
    std::map<std::string, std::pair<std::uint32_t, NumFormat>> marks;
    EXPECT_EQ(marks_key(marks), base::siphash13({}, le(0, 8)));
    marks["b"] = {0x01020304, NumFormat::upperLetter};
    marks["a"] = {7, NumFormat::decimal};
    const std::string bytes = le(2, 8) + "a\xFF" + le(7, 4) + le(NumFormat(NumFormat::decimal).value, 8) + "b\xFF" +
                              le(0x01020304, 4) + le(NumFormat(NumFormat::upperLetter).value, 8);
    EXPECT_EQ(marks_key(marks), base::siphash13({}, bytes));
}

TEST(PageFields, HeadersAreLaidOutPerPageWithTheirOwnNumbers) {
    doc::Document d;
    std::uint32_t h = d.add_part(doc::PartKind::header, {doc::para_block(with_field("Page ", "PAGE"))});
    d.lastSection.headers.default_ = h;
    d.lastSection.pageNumStart = 7;
    std::string text;
    for (int i = 0; i < 150; ++i) text += "line\n";
    d.body = {doc::para_block(para10(text))};
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    ASSERT_GE(laid.pages.size(), 2u);
    EXPECT_EQ(laid.pages[0].number, 7u);
    EXPECT_EQ(laid.pages[1].number, 8u);
    for (const auto& pg : laid.pages) {
        EXPECT_EQ(pg.header, h);
        ASSERT_FALSE(pg.header_items.empty());
        const auto* l = pg.header_items[0].get<placed::Lines>();
        ASSERT_TRUE(l);
        EXPECT_FLOAT_EQ(l->y, d.lastSection.header);
        EXPECT_TRUE(l->para->has_page_fields);
    }
    const auto* first = laid.pages[0].header_items[0].get<placed::Lines>();
    const auto* second = laid.pages[1].header_items[0].get<placed::Lines>();
    EXPECT_NE(first->para.operator->(), second->para.operator->()) << "each page lays its page number out";
    LayoutOptions web;
    web.mode = ViewMode::web;
    EXPECT_TRUE(layout(d, cache, web).pages[0].header_items.empty()) << "screen views show no headers";
}

TEST(PageFields, BodyTextShowsItsOwnSectionsNumberAndPageCount) {
    doc::Document d;
    auto first = para10("first section");
    first.section = doc::section::SectionProps{};
    std::string text;
    for (int i = 0; i < 150; ++i) text += "line\n";
    d.body = {doc::para_block(std::move(first)), doc::para_block(para10(text)),
              doc::para_block(with_field("", "SECTION")), doc::para_block(with_field("", "SECTIONPAGES"))};
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    std::size_t second = 0;
    for (const auto& pg : laid.pages) second += pg.section == 1;
    ASSERT_GE(second, 2u);
    std::vector<std::string> shown;
    for (const auto& pg : laid.pages)
        for (const auto& it : pg.items)
            if (const auto* l = it.get<placed::Lines>(); l && l->story.body && l->path.ix[0] >= 2)
                for (const auto& s : l->para->extras().shown) shown.push_back(s.text);
    EXPECT_EQ(shown, (std::vector<std::string>{"2", std::to_string(second)})) << "section 2 and its page count";
}

TEST(PageFields, AnInheritedHeaderLaysItsTablesOutAtItsOwnSectionsWidth) {
    // Section 0 (text width 512) defines a header holding a full-width table; section 1 (text
    // width 312) shows it without defining it.
    doc::Document d;
    doc::table::Table t(1, 2, 100);
    t.props.mut().widthPct = 100;
    t.props.mut().width.reset();
    std::uint32_t h =
        d.add_part(doc::PartKind::header, {doc::SharedBlock(doc::Block(std::move(t))), doc::para_block(para10(""))});
    auto first = para10("first section");
    first.section = doc::section::SectionProps{};
    first.section->marginLeft = first.section->marginRight = 50;
    first.section->headers.default_ = h;
    d.body = {doc::para_block(std::move(first)), doc::para_block(para10("second section"))};
    d.lastSection.marginLeft = d.lastSection.marginRight = 150;
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    ASSERT_EQ(laid.pages.size(), 2u);
    auto table_width = [](const Page& pg) {
        float lo = 1e9f, hi = -1e9f;
        for (const auto& it : pg.header_items)
            if (const auto* c = it.get<placed::Cell>()) {
                lo = std::min(lo, c->rect.x);
                hi = std::max(hi, c->rect.x + c->rect.w);
            }
        return hi - lo;
    };
    EXPECT_NEAR(table_width(laid.pages[0]), 512, 1);
    EXPECT_NEAR(table_width(laid.pages[1]), 512, 1) << "the inherited header keeps its own section's width";
}

doc::para::Paragraph with_page_picture(float x, float y) {
    auto p = para10("text");
    doc::para::obj::Image im;
    im.w = 40;
    im.h = 30;
    im.float_.wrap = doc::para::Wrap::inFrontOfText;
    im.float_.hRel = doc::para::Anchor::page;
    im.float_.vRel = doc::para::Anchor::page;
    im.float_.x = x;
    im.float_.y = y;
    EXPECT_TRUE(p.insert_object(0, im, size10()));
    return p;
}

const placed::Lines* lines_in(const std::vector<Placed>& items) {
    for (const auto& it : items)
        if (const auto* l = it.get<placed::Lines>()) return l;
    return nullptr;
}

std::optional<Rect> picture_in(const std::vector<Placed>& items) {
    for (const auto& it : items)
        if (const auto* im = it.get<placed::Image>()) return im->rect;
    return std::nullopt;
}

// Letterheads put logos in headers and footers anchored to the page: they stand where the page
// says, not where the header's box begins; text anchored in the box stays in the box.
TEST(PageFields, PicturesInHeadersAndFootersAnchoredToThePageStandOnThePage) {
    doc::Document d;
    std::uint32_t h = d.add_part(doc::PartKind::header, {doc::para_block(with_page_picture(10, 20))});
    std::uint32_t f = d.add_part(doc::PartKind::footer, {doc::para_block(with_page_picture(500, 700))});
    d.lastSection.headers.default_ = h;
    d.lastSection.footers.default_ = f;
    d.lastSection.marginLeft = 90;
    d.lastSection.marginRight = 54;
    d.lastSection.header = 30;
    d.lastSection.footer = 36;
    std::string text;
    for (int i = 0; i < 100; ++i) text += "line\n";
    d.body = {doc::para_block(para10(text))};
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    ASSERT_EQ(laid.pages.size(), 2u);
    auto head = picture_in(laid.pages[0].header_items), foot = picture_in(laid.pages[0].footer_items);
    ASSERT_TRUE(head && foot);
    EXPECT_FLOAT_EQ(head->x, 10);
    EXPECT_FLOAT_EQ(head->y, 20);
    EXPECT_FLOAT_EQ(foot->x, 500);
    EXPECT_FLOAT_EQ(foot->y, 700);
    const auto* text_line = lines_in(laid.pages[0].header_items);
    ASSERT_TRUE(text_line);
    EXPECT_FLOAT_EQ(text_line->x, 90);
    EXPECT_FLOAT_EQ(text_line->y, 30);
    // Mirrored margins: page 2's outside margin is its left one, so its header moves 36 pt left
    // with its page; the picture anchored to the page edge stays on the page.
    d.settings.mirrorMargins = true;
    laid = layout(d, cache, {});
    ASSERT_EQ(laid.pages.size(), 2u);
    head = picture_in(laid.pages[1].header_items);
    ASSERT_TRUE(head);
    EXPECT_FLOAT_EQ(head->x, 10);
    ASSERT_TRUE(lines_in(laid.pages[1].header_items));
    EXPECT_FLOAT_EQ(lines_in(laid.pages[1].header_items)->x, 54);
}

// Mirrored margins move everything of an even page by the difference of its margins (left 90,
// right 54: 36 pt to the left), its body area and header included, but for the page border
// rules, which stay where the page puts them, also when a picture behind the text was put in
// front of them in the page's list; that picture, anchored to the page, stays at its place.
TEST(PageFields, MirroredMarginsMoveEvenPagesButNotTheirBorders) {
    doc::Document d;
    d.settings.mirrorMargins = true;
    d.lastSection.marginLeft = 90;
    d.lastSection.marginRight = 54;
    doc::props::Border line;
    line.style = doc::props::BorderStyle::single;
    line.width = 1;
    line.space = 24;
    d.lastSection.pageBorders = doc::props::Borders{};
    d.lastSection.pageBorders->top = line;
    d.lastSection.pageBorders->left = line;
    std::uint32_t h = d.add_part(doc::PartKind::header, {doc::para_block(para10("head"))});
    d.lastSection.headers.default_ = h;
    auto behind = with_page_picture(100, 300);
    behind.objects[0].as<doc::para::obj::Image>()->float_.wrap = doc::para::Wrap::behindText;
    d.body = {doc::para_block(para10("one\f")), doc::para_block(std::move(behind))};
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    ASSERT_EQ(laid.pages.size(), 2u);
    auto rules_of = [](const Page& pg) {
        std::vector<std::pair<float, float>> out;
        for (const auto& it : pg.items)
            if (const auto* r = it.get<placed::Rule>()) out.emplace_back(r->x0, r->x1);
        return out;
    };
    const auto rules = rules_of(laid.pages[0]);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules_of(laid.pages[1]), rules) << "the page border stays";
    const Page& even = laid.pages[1];
    EXPECT_FLOAT_EQ(laid.pages[0].body.x, 90);
    EXPECT_FLOAT_EQ(even.body.x, 54);
    ASSERT_TRUE(lines_in(even.items));
    EXPECT_FLOAT_EQ(lines_in(even.items)->x, 54);
    ASSERT_TRUE(lines_in(even.header_items));
    EXPECT_FLOAT_EQ(lines_in(even.header_items)->x, 54);
    auto picture = picture_in(even.items);
    ASSERT_TRUE(picture);
    EXPECT_FLOAT_EQ(picture->x, 100) << "anchored to the page, it stands where the page says";
    ASSERT_TRUE(even.items[0].get<placed::Image>()) << "the picture is drawn first, behind the rules";
}

// Which header a page shows: a title page without a first-page header shows none; with even and
// odd headers on, even pages show the even header and none when there is none (not the default
// one), with them off the default one; a header's PAGEREF shows the page of the piece holding
// the bookmark, of two bookmarks of one name the one placed last, in that page's number format.
TEST(PageFields, HeadersByPageKindAndTheirPageReferences) {
    doc::Document d;
    auto with_field = [](std::string text, const char* instr) {
        auto p = flat10(text);
        doc::para::obj::Field f;
        f.instr = instr;
        f.result = "?";
        EXPECT_TRUE(p.insert_object(p.text.size(), f, size10()));
        return p;
    };
    auto bookmark = [](doc::para::Paragraph p, std::size_t at, std::string name) {
        doc::para::obj::BookmarkStart b;
        b.name = std::move(name);
        EXPECT_TRUE(p.insert_object(at, b, size10()));
        return p;
    };
    std::uint32_t head = d.add_part(doc::PartKind::header, {doc::para_block(with_field("see ", "PAGEREF target"))});
    d.lastSection.headers.default_ = head;
    d.lastSection.titlePage = true;
    d.settings.evenOddHeaders = true;
    d.lastSection.pageNumFormat = NumFormat::upperRoman;
    std::string lines;
    for (int i = 0; i < 100; ++i) lines += "line\n";
    // 64 lines a page: the paragraph of 100 lines runs from page 1 onto page 2; the bookmark
    // stands on its 80th line, a second one of the same name on page 3.
    auto split = bookmark(flat10(lines + "end"), 79 * 5, "target");
    auto later = bookmark(flat10("later"), 0, "target");
    doc::Blocks body = {doc::para_block(std::move(split))};
    for (int i = 0; i < 60; ++i) body.push_back(doc::para_block(flat10("filler")));
    body.push_back(doc::para_block(std::move(later)));
    d.body = std::move(body);
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    ASSERT_GE(laid.pages.size(), 3u);
    EXPECT_FALSE(laid.pages[0].header) << "a title page without a first-page header";
    EXPECT_TRUE(lines_in(laid.pages[0].header_items) == nullptr);
    EXPECT_FALSE(laid.pages[1].header) << "an even page without an even header";
    EXPECT_TRUE(lines_in(laid.pages[1].header_items) == nullptr);
    EXPECT_EQ(laid.pages[2].header, std::optional<std::uint32_t>(head));
    const auto* l = lines_in(laid.pages[2].header_items);
    ASSERT_TRUE(l);
    ASSERT_EQ(l->para->extras().shown.size(), 1u);
    EXPECT_EQ(l->para->extras().shown[0].text, "III") << "page 3, the later bookmark's, in upper-case Roman";
    // An even header of an earlier section serves the even pages; without even and odd
    // headers they show the default one.
    std::uint32_t even = d.add_part(doc::PartKind::header, {doc::para_block(flat10("even"))});
    auto first = flat10("first section");
    first.section = d.lastSection;
    first.section->headers.even = even;
    d.body.insert(d.body.begin(), doc::para_block(std::move(first)));
    for (bool on : {true, false}) {
        d.settings.evenOddHeaders = on;
        laid = layout(d, cache, {});
        ASSERT_GE(laid.pages.size(), 4u);
        EXPECT_EQ(laid.pages[2].number, 3u);
        EXPECT_EQ(laid.pages[2].header, std::optional<std::uint32_t>(head)) << on;
        EXPECT_EQ(laid.pages[3].header, std::optional<std::uint32_t>(on ? even : head)) << on;
    }
}

// A title page is the page a section begins on. A continuous section that begins part way down
// a page shares that page (which shows the earlier section's header) and its next page shows
// the default header, not the first-page one; after a page break the section's first page is a
// title page. With numbering from 0, even and odd headers follow the page numbers.
TEST(PageFields, TheTitlePageIsThePageTheSectionBeginsOn) {
    doc::Document d;
    auto header = [&](const char* text) { return d.add_part(doc::PartKind::header, {doc::para_block(flat10(text))}); };
    const std::uint32_t earlier = header("earlier"), first = header("first"), later = header("later"),
                        even = header("even");
    for (auto start : {doc::section::SectionStart::continuous, doc::section::SectionStart::nextPage}) {
        const bool continuous = start == doc::section::SectionStart::continuous;
        auto opening = flat10("opening");
        opening.section = doc::section::SectionProps{};
        opening.section->headers.default_ = earlier;
        d.body = {doc::para_block(std::move(opening))};
        for (int i = 0; i < 150; ++i) d.body.push_back(doc::para_block(flat10("filler")));
        d.lastSection = doc::section::SectionProps{};
        d.lastSection.start = start;
        d.lastSection.titlePage = true;
        d.lastSection.headers.first = first;
        d.lastSection.headers.default_ = later;
        LayoutCache cache;
        DocLayout laid = layout(d, cache, {});
        ASSERT_EQ(laid.pages.size(), continuous ? 3u : 4u);
        EXPECT_EQ(laid.pages[0].header, std::optional<std::uint32_t>(earlier)) << continuous;
        EXPECT_EQ(laid.pages[1].section, 1u);
        EXPECT_EQ(laid.pages[1].header, std::optional<std::uint32_t>(continuous ? later : first)) << continuous;
        EXPECT_EQ(laid.pages[2].header, std::optional<std::uint32_t>(later)) << continuous;
    }
    // Numbered from 0 with even and odd headers: the page numbered 1 is odd, 2 even.
    d.lastSection.start = doc::section::SectionStart::continuous;
    d.lastSection.headers.even = even;
    d.body[0] = doc::para_block([&] {
        auto opening = flat10("opening");
        opening.section = doc::section::SectionProps{};
        opening.section->pageNumStart = 0;
        opening.section->titlePage = true;
        return opening;
    }());
    d.settings.evenOddHeaders = true;
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    ASSERT_EQ(laid.pages.size(), 3u);
    EXPECT_EQ(laid.pages[1].number, 1u);
    EXPECT_EQ(laid.pages[1].header, std::optional<std::uint32_t>(later));
    EXPECT_EQ(laid.pages[2].header, std::optional<std::uint32_t>(even));
}

// A footer box ends at the footer distance above the page bottom: 40 pt of footer text on a
// 792 pt page with a 36 pt footer distance starts at 716.
TEST(PageFields, AFooterEndsAtItsDistanceFromThePageBottom) {
    doc::Document d;
    std::uint32_t f = d.add_part(doc::PartKind::footer, {doc::para_block(flat10("1\n2\n3\n4"))});
    d.lastSection.footers.default_ = f;
    d.lastSection.footer = 36;
    d.body = {doc::para_block(para10("body"))};
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    ASSERT_EQ(laid.pages.size(), 1u);
    const auto* l = lines_in(laid.pages[0].footer_items);
    ASSERT_TRUE(l);
    EXPECT_FLOAT_EQ(l->y, 792 - 36 - 40);
}

// A page-anchored picture above and around a header's text moves the text as it does on the
// page, and the body starts below the header as it is drawn.
TEST(PageFields, AHeaderPictureAnchoredToThePageWrapsTheTextAsOnThePage) {
    doc::Document d;
    auto head = with_page_picture(100, 0);
    head.objects[0].float_()->wrap = doc::para::Wrap::topAndBottom;
    head.props.mut().spaceBefore = 0;
    head.props.mut().spaceAfter = 0;
    std::uint32_t h = d.add_part(doc::PartKind::header, {doc::para_block(std::move(head))});
    d.lastSection.headers.default_ = h;
    d.lastSection.marginTop = 20;
    d.lastSection.header = 20;
    d.body = {doc::para_block(flat10("body"))};
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    ASSERT_EQ(laid.pages.size(), 1u);
    // The picture covers the page from 0 to 30 over the text column: the header's line goes
    // below it, to 30, and the body starts below that line.
    const auto* text = lines_in(laid.pages[0].header_items);
    ASSERT_TRUE(text);
    EXPECT_FLOAT_EQ(text->y, 30);
    const auto* body = lines_in(laid.pages[0].items);
    ASSERT_TRUE(body);
    EXPECT_FLOAT_EQ(body->y, 40);
}

// With deletions shown in balloons, deleted text takes no room in the body, whose balloons show
// it; in a header, which gets no balloons, it stays in its line. Hiding deletions hides both.
TEST(PageFields, DeletionsInBalloonsLeaveOnlyTheBodysText) {
    doc::Document d;
    auto with_deletion = [] {
        auto p = flat10("ab");
        doc::props::CharProps del = size10();
        del.del = 1;
        EXPECT_TRUE(p.insert_text(1, "XYZ", del));
        return p;
    };
    std::uint32_t h = d.add_part(doc::PartKind::header, {doc::para_block(with_deletion())});
    d.lastSection.headers.default_ = h;
    d.body = {doc::para_block(with_deletion())};
    auto widths = [&](const LayoutOptions& o) {
        LayoutCache cache;
        DocLayout laid = layout(d, cache, o);
        const auto* head = lines_in(laid.pages.at(0).header_items);
        const auto* body = lines_in(laid.pages.at(0).items);
        EXPECT_TRUE(head && body);
        return std::pair{head->para->lines[0].xs.back(), body->para->lines[0].xs.back()};
    };
    LayoutOptions balloons;
    balloons.screen_balloons = true;
    EXPECT_EQ(widths(balloons), (std::pair{25.0f, 10.0f}));
    LayoutOptions hidden;
    hidden.hide_deleted = true;
    EXPECT_EQ(widths(hidden), (std::pair{10.0f, 10.0f}));
    EXPECT_EQ(widths({}), (std::pair{25.0f, 25.0f}));
}

}  // namespace
}  // namespace quirewell::layout::test
