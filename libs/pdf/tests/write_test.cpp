// Whole exports of small documents: page selection and its errors, bookmarks from headings,
// internal links placed on the exported pages, which link targets become actions, the tag
// tree, and the same bytes for the same document.
#include <gtest/gtest.h>

#include <regex>

#include "layout/page/entry.hpp"
#include "pdf/tests/peers.hpp"
#include "pdf/write.hpp"

namespace quirewell::pdf {
namespace {

// 90 paragraphs over three pages: a heading first, a bookmark on the second page, a sub-heading
// on the third, and linked paragraphs on the first page.
doc::Document sample_doc() {
    std::string text;
    for (int i = 0; i < 90; ++i) text += "Paragraph number " + std::to_string(i) + " of the sample\n";
    doc::Document d = doc::Document::from_text(text);
    auto style = [&](std::size_t i, const char* s) {
        (*d.para_mut(doc::StoryRef::Body(), doc::Pos::body(i, 0).path))->props.style = s;
    };
    style(0, "Heading1");
    style(70, "Heading2");
    doc::para::InlineObject mark;
    mark.v = doc::para::obj::BookmarkStart{"later"};
    EXPECT_TRUE(d.insert_object(doc::Pos::body(45, 0), mark, {}));
    auto link = [&](std::size_t i, std::string target) {
        EXPECT_TRUE(d.format_range(doc::Pos::body(i, 0), doc::Pos::body(i, 9),
                                   [&](doc::props::CharProps& c) { c.link = target; }));
    };
    link(1, "#later");
    link(2, "javascript:alert(1)");
    link(3, "  HTTPS://example.com/x  ");
    link(4, "#missing");
    link(5, "file:///etc/passwd");
    link(6, "mailto:someone@example.com");
    d.core.title = "Sample (export)";
    return d;
}

layout::DocLayout lay_out(const doc::Document& d) {
    layout::LayoutCache cache;
    layout::LayoutOptions lo;
    lo.hide_deleted = true;
    return layout::layout(d, cache, lo);
}

std::string show(const peers::TempPdf& f) { return peers::run("mutool show " + f.path() + " grep").out; }

TEST(PdfExport, PageSelectionAndItsErrors) {
    doc::Document d = doc::Document::from_text("one page");
    auto laid = lay_out(d);
    ASSERT_EQ(laid.pages.size(), 1u);
    PdfOptions o;
    o.pages = std::vector<std::size_t>{0, 1};
    auto missing = export_layout(d, laid, o);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "page 2 does not exist");
    o.pages = std::vector<std::size_t>{};
    EXPECT_EQ(export_layout(d, laid, o).error().message(), "the document has no pages to export");
    o.pages = std::vector<std::size_t>{0, 0, 0};
    auto three = export_layout(d, laid, o);
    ASSERT_TRUE(three);
    peers::TempPdf f(*three);
    EXPECT_NE(peers::run("pdfinfo " + f.path()).out.find("Pages:           3"), std::string::npos);
    // The same document gives the same bytes.
    EXPECT_EQ(*export_layout(d, laid, o), *three);
}

TEST(PdfExport, LinksBookmarksAndTags) {
    doc::Document d = sample_doc();
    auto laid = lay_out(d);
    ASSERT_GE(laid.pages.size(), 2u);
    PdfOptions o;
    o.tagged = true;
    auto pdf = export_layout(d, laid, o);
    ASSERT_TRUE(pdf) << pdf.error().message();
    peers::TempPdf f(*pdf);
    EXPECT_EQ(peers::run("qpdf --check " + f.path()).code, 0);
    std::string objects = show(f);
    // Only web and mail addresses become actions; the blanks around a target are trimmed.
    EXPECT_NE(objects.find("/URI(HTTPS://example.com/x)"), std::string::npos) << objects;
    EXPECT_NE(objects.find("/URI(mailto:someone@example.com)"), std::string::npos);
    EXPECT_EQ(objects.find("javascript"), std::string::npos);
    EXPECT_EQ(objects.find("/etc/passwd"), std::string::npos);
    EXPECT_EQ(objects.find("#missing"), std::string::npos);
    // The internal link lands on the page of the bookmark.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(objects, m, std::regex("Contents\\(#later\\)/Dest\\[(\\d+) 0 R")));
    auto pages = peers::run("mutool show " + f.path() + " pages").out;
    EXPECT_NE(pages.find("page 2 = " + m[1].str() + " 0 R"), std::string::npos) << pages;
    // Bookmarks: the sub-heading under the heading.
    auto outline = peers::run("mutool show " + f.path() + " outline").out;
    EXPECT_NE(outline.find("\"Paragraph number 0 of the sample\""), std::string::npos) << outline;
    EXPECT_NE(outline.find("|\t\t\"Paragraph number 70 of the sample\""), std::string::npos) << outline;
    // Structure: H1, H2 and paragraphs.
    auto tree = peers::run("pdfinfo -struct " + f.path()).out;
    EXPECT_NE(tree.find("  H1 \"Paragraph number 0 of the sample\" (block)"), std::string::npos) << tree.substr(0, 400);
    EXPECT_NE(tree.find("  H2 \"Paragraph number 70 of the sample\" (block)"), std::string::npos);
    EXPECT_NE(tree.find("  P (block)"), std::string::npos);

    // Exporting only the first page: the bookmark's page is not exported, its paragraph has no
    // other piece on an exported page, so the link is left out.
    o.pages = std::vector<std::size_t>{0};
    auto first = export_layout(d, laid, o);
    ASSERT_TRUE(first);
    peers::TempPdf f1(*first);
    EXPECT_EQ(show(f1).find("#later"), std::string::npos);
    // Page 2 listed twice: the destination is its last copy.
    o.pages = std::vector<std::size_t>{1, 0, 1};
    auto twice = export_layout(d, laid, o);
    ASSERT_TRUE(twice);
    peers::TempPdf f2(*twice);
    std::string objects2 = show(f2);
    ASSERT_TRUE(std::regex_search(objects2, m, std::regex("Contents\\(#later\\)/Dest\\[(\\d+) 0 R")));
    auto pages2 = peers::run("mutool show " + f2.path() + " pages").out;
    EXPECT_NE(pages2.find("page 3 = " + m[1].str() + " 0 R"), std::string::npos) << pages2;
}

TEST(PdfExport, CommentBalloonsScaleThePageContent) {
    doc::Document d = doc::Document::from_text("text");
    auto laid = lay_out(d);
    laid.pages[0].markup_w = 200;  // balloons beside the page
    auto pdf = export_layout(d, laid, PdfOptions{});
    ASSERT_TRUE(pdf);
    const float s = (laid.pages[0].w - 200) / laid.pages[0].w;
    peers::TempPdf f(*pdf);
    auto content = peers::run("qpdf --qdf --object-streams=disable " + f.path() + " " + f.dir() + "/q.pdf && cat " +
                              f.dir() + "/q.pdf")
                       .out;
    char want[64];
    std::snprintf(want, sizeof want, "q %.4g 0 0 %.4g 0 ", s, s);
    EXPECT_NE(content.find(want), std::string::npos) << want;
}

}  // namespace
}  // namespace quirewell::pdf
