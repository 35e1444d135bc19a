// Page-dependent fields: the text a field shows on a page, and headers and footers laid out
// with each page's own values.
#include <gtest/gtest.h>

#include "doc/model/block.hpp"
#include "layout/fields.hpp"
#include "layout/page/entry.hpp"
#include "support.hpp"

namespace quirewell::layout::test {
namespace {

using doc::section::NumFormat;

TEST(PageFields, TextOnAPage) {
    FieldCtx ctx;
    ctx.page_format = NumFormat::lowerRoman;
    ctx.total_pages = 12;
    ctx.section = 3;
    ctx.section_pages = 1;
    ctx.title = "The title";
    ctx.bookmarks["here"] = {5, NumFormat::upperLetter};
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
    };
    for (const auto& c : cases) {
        auto [text, dep] = field_text_on(c.instr, c.stored, ctx, 4);
        EXPECT_EQ(text, c.shown) << c.instr;
        EXPECT_EQ(dep, c.page_dependent) << c.instr;
    }
    EXPECT_EQ(field_code_text(""), "{  }");
    EXPECT_EQ(note_mark(ctx, 99, NumFormat::lowerLetter), "a");
}

doc::para::Paragraph with_field(std::string_view text, std::string_view instr) {
    auto p = para10(text);
    doc::para::obj::Field f;
    f.instr = std::string(instr);
    EXPECT_TRUE(p.insert_object(p.text.size(), f, size10()));
    return p;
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
                for (const auto& s : l->para->shown) shown.push_back(s.text);
    EXPECT_EQ(shown, (std::vector<std::string>{"2", std::to_string(second)})) << "section 2 and its page count";
}

TEST(PageFields, AnInheritedHeaderLaysItsTablesOutAtItsOwnSectionsWidth) {
    // Section 0 (text width 512) defines a header holding a full-width table; section 1 (text
    // width 312) shows it without defining it.
    doc::Document d;
    doc::table::Table t(1, 2, 100);
    t.props.widthPct = 100;
    t.props.width.reset();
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

}  // namespace
}  // namespace quirewell::layout::test
