// Whole exports of small documents: page selection and its errors, bookmarks from headings,
// internal links placed on the exported pages, which link targets become actions, the tag
// tree, and the same bytes for the same document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <regex>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "fonts/fontdb.hpp"
#include "layout/page/entry.hpp"
#include "layout/page/records.hpp"
#include "layout/para/types.hpp"
#include "pdf/tests/peers.hpp"
#include "pdf/write.hpp"
#include "testing/log_capture.hpp"
#include "testing/testdata.hpp"

namespace quirewell::pdf {
namespace {

// 90 paragraphs over three pages: a heading first, a bookmark on the second page, a sub-heading
// on the third, and linked paragraphs on the first page.
doc::Document sample_doc() {
    std::string text;
    for (int i = 0; i < 90; ++i) text += "Paragraph number " + std::to_string(i) + " of the sample\n";
    doc::Document d = doc::Document::from_text(text);
    auto style = [&](std::size_t i, const char* s) {
        (*d.para_mut(doc::StoryRef::Body(), doc::Pos::body(i, 0).path))->props.mut().style = s;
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
    d.core.created = "2024-05-06T07:08:09Z";  // without it the file carries the time of its export
    return d;
}

layout::DocLayout lay_out(const doc::Document& d) {
    layout::LayoutCache cache;
    layout::LayoutOptions lo;
    lo.hide_deleted = true;
    return layout::layout(d, cache, lo);
}

// The tagged PDF of a document laid out as lay_out does; empty (and a failure) when it fails.
std::string tagged_pdf(const doc::Document& d) {
    auto laid = lay_out(d);
    PdfOptions o;
    o.tagged = true;
    auto pdf = export_layout(d, laid, o);
    EXPECT_TRUE(pdf) << pdf.error().message();
    return pdf ? *pdf : std::string();
}

std::string show(const peers::TempPdf& f) { return peers::run("mutool show " + f.path() + " grep").out; }

TEST(PdfExport, PageSelectionAndItsErrors) {
    doc::Document d = doc::Document::from_text("one page");
    d.core.created = "2024-05-06T07:08:09Z";  // without it the file carries the time of its export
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

// A watched export tells its page count and the pages written; one cancelled before its first
// page stops there without bytes, and the same options export in full once the wish is gone.
TEST(PdfExport, ProgressCountsPagesAndCancelStopsTheExport) {
    doc::Document d = sample_doc();
    auto laid = lay_out(d);
    const std::size_t n = laid.pages.size();
    ASSERT_GE(n, 3u);
    PdfOptions o;
    o.progress = std::make_shared<Progress>();
    o.pages = std::vector<std::size_t>{2, 0};
    ASSERT_TRUE(export_layout(d, laid, o));
    EXPECT_EQ(o.progress->pages.load(), 2u);
    EXPECT_EQ(o.progress->done.load(), 2u);
    o.pages.reset();
    o.progress->cancel = true;
    auto stopped = export_layout(d, laid, o);
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().message(), "PDF writing failed: the export was cancelled");
    EXPECT_EQ(o.progress->pages.load(), n);
    EXPECT_EQ(o.progress->done.load(), 0u);
    o.progress->cancel = false;
    auto whole = export_(d, o);
    ASSERT_TRUE(whole);
    EXPECT_EQ(o.progress->done.load(), n);
    o.progress.reset();
    EXPECT_EQ(*export_(d, o), *whole) << "watching changes nothing in the file";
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

// Each paragraph of a tagged export is a structure element of its own, also where the document
// holds one paragraph record at two places (a block shared between them, as a pasted copy is).
TEST(PdfExport, AParagraphRecordAtTwoPlacesIsTwoStructureElements) {
    doc::Document d = doc::Document::from_text("First words\nSecond words");
    d.core.created = "2024-05-06T07:08:09Z";
    d.body.push_back(d.body[0]);
    ASSERT_EQ(d.para(doc::StoryRef::Body(), doc::Pos::body(0, 0).path),
              d.para(doc::StoryRef::Body(), doc::Pos::body(2, 0).path))
        << "the first and third paragraphs are one record";
    peers::TempPdf f(tagged_pdf(d));
    const std::string tree = peers::run("pdfinfo -struct " + f.path()).out;
    std::size_t paragraphs = 0;
    for (std::size_t at = tree.find("  P (block)"); at != std::string::npos; at = tree.find("  P (block)", at + 1))
        ++paragraphs;
    EXPECT_EQ(paragraphs, 3u) << tree;
}

// A link lands on the page that shows the bookmark, at the left of its paragraph's line piece
// there and at the bookmark's height. When that page is not exported, the link lands on the first
// exported piece of the bookmark's paragraph; with none, there is no link.
TEST(PdfExport, LinksLandOnTheBookmarksLineOrOnAnExportedPieceOfItsParagraph) {
    std::string text = "Contents\n";
    for (int i = 0; i < 30; ++i) text += "Short paragraph " + std::to_string(i) + "\n";
    for (int i = 0; i < 900; ++i) text += "long ";
    doc::Document d = doc::Document::from_text(text + "\nThe end");
    const std::size_t long_para = 31;
    // The bookmark stands after the first four words of the paragraph, well right of its start.
    const std::size_t inside = std::string("long long long long ").size();
    doc::para::InlineObject mark;
    mark.v = doc::para::obj::BookmarkStart{"long"};
    ASSERT_TRUE(d.insert_object(doc::Pos::body(long_para, inside), mark, {}));
    ASSERT_TRUE(
        d.format_range(doc::Pos::body(0, 0), doc::Pos::body(0, 8), [](doc::props::CharProps& c) { c.link = "#long"; }));
    auto laid = lay_out(d);
    std::vector<std::size_t> pages;
    for (auto [page, item] : laid.pieces(doc::Pos::body(long_para, 0).path))
        if (pages.empty() || pages.back() != page) pages.push_back(page);
    ASSERT_GE(pages.size(), 2u) << "the paragraph runs over a page break";
    ASSERT_GT(pages[0], 0u) << "and starts after the first page";

    // The bookmark's page exported: the destination is that page, at the bookmark's point.
    PdfOptions o;
    o.pages = std::vector<std::size_t>{0, pages[0]};
    auto pdf = export_layout(d, laid, o);
    ASSERT_TRUE(pdf);
    peers::TempPdf f(*pdf);
    std::smatch m;
    std::string objects = show(f);
    ASSERT_TRUE(std::regex_search(objects, m, std::regex("Contents\\(#long\\)/Dest\\[(\\d+) 0 R ?/XYZ ([-0-9.]+) ")))
        << objects;
    EXPECT_NE(peers::run("mutool show " + f.path() + " pages").out.find("page 2 = " + m[1].str() + " 0 R"),
              std::string::npos);
    const double left = d.lastSection.marginLeft;
    EXPECT_NEAR(std::stod(m[2].str()), left, 1.0) << "the line's left edge, not the bookmark's own x";

    // Only a later piece of the paragraph exported: the link lands there, at that piece's top left.
    o.pages = std::vector<std::size_t>{0, pages[1]};
    peers::TempPdf later(*export_layout(d, laid, o));
    const std::string later_objects = show(later);
    ASSERT_TRUE(std::regex_search(later_objects, m,
                                  std::regex("Contents\\(#long\\)/Dest\\[(\\d+) 0 R ?/XYZ ([-0-9.]+) ([-0-9.]+)")))
        << later_objects;
    EXPECT_NE(peers::run("mutool show " + later.path() + " pages").out.find("page 2 = " + m[1].str() + " 0 R"),
              std::string::npos);
    EXPECT_NEAR(std::stod(m[2].str()), left, 1.0);
    const float page_h = laid.pages[pages[1]].h;
    EXPECT_NEAR(std::stod(m[3].str()), page_h - d.lastSection.marginTop, 2.0) << "the top of the page's body";
    // Neither the bookmark's page nor any other piece of its paragraph: no link.
    o.pages = std::vector<std::size_t>{0};
    peers::TempPdf alone(*export_layout(d, laid, o));
    EXPECT_EQ(show(alone).find("#long"), std::string::npos);
}

// A face whose font the writer cannot subset (DejaVu Sans with its metrics table cut to nothing,
// under a family name of its own) fails the first pass when the file is finished: the export
// warns once and writes the pages again with that face's text drawn as outlines, the other text
// as text.
TEST(PdfExport, AFaceThatFailsToEmbedIsOutlinedInASecondPass) {
    auto bytes = fonts::FontBytes::map_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 64u << 20);
    ASSERT_TRUE(bytes);
    std::vector<uint8_t> copy(bytes->bytes().begin(), bytes->bytes().end());
    const uint16_t tables = uint16_t(copy[4] << 8 | copy[5]);
    for (uint16_t i = 0; i < tables; ++i) {
        const std::size_t rec = 12 + i * 16;
        if (std::string(copy.begin() + rec, copy.begin() + rec + 4) == "hmtx")
            std::fill(copy.begin() + rec + 12, copy.begin() + rec + 16, 0);
    }
    // The family's name, in single bytes and in UTF-16, made "DejaVu Sanq".
    std::size_t renamed = 0;
    for (const std::string& from : {std::string("DejaVu Sans"), std::string("D\0e\0j\0a\0V\0u\0 \0S\0a\0n\0s", 21)})
        for (auto at = std::search(copy.begin(), copy.end(), from.begin(), from.end()); at != copy.end();
             at = std::search(at + 1, copy.end(), from.begin(), from.end())) {
            *(at + std::ptrdiff_t(from.size()) - 1) = 'q';
            ++renamed;
        }
    ASSERT_GT(renamed, 0u);
    auto& db = fonts::FontDb::global();
    db.add_fonts({fonts::FontBytes::from_vector(copy)});
    db.fonts_changed();

    doc::Document d = doc::Document::from_text("Drawn as outlines\nWritten as text");
    ASSERT_TRUE(d.format_range(doc::Pos::body(0, 0), doc::Pos::body(0, 17),
                               [](doc::props::CharProps& c) { c.font = "DejaVu Sanq"; }));
    PdfOptions o;
    o.tagged = true;
    testing::watch_warnings();
    auto pdf = export_(d, o);
    ASSERT_TRUE(pdf) << pdf.error().message();
    const auto warned = testing::warnings();
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_TRUE(warned[0].starts_with("quirewell_pdf PDF: font DejaVu Sanq Book could not be embedded (")) << warned[0];
    EXPECT_NE(warned[0].find("; its text is drawn as outlines"), std::string::npos) << warned[0];
    peers::TempPdf f(*pdf);
    const std::string text = peers::run("pdftotext " + f.path() + " -").out;
    EXPECT_EQ(text.find("Drawn as outlines"), std::string::npos) << text;
    EXPECT_NE(text.find("Written as text"), std::string::npos) << text;
    EXPECT_EQ(peers::run("pdffonts " + f.path()).out.find("Sanq"), std::string::npos);
}

// Faces whose licence keeps them out of a file are found out while a pass writes the pages: the
// export warns and writes the pages again with each such face drawn as outlines, up to 32 faces;
// the 33rd ends the export with its failure.
TEST(PdfExport, FacesThatMayNotBeEmbeddedAreOutlinedUpToThirtyTwo) {
    auto bytes = fonts::FontBytes::map_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 64u << 20);
    ASSERT_TRUE(bytes);
    const std::vector<uint8_t> original(bytes->bytes().begin(), bytes->bytes().end());
    // DejaVu Sans with a restricted-licence embedding and the family "DejaVu San" + `last`.
    auto restricted = [&](char last) {
        std::vector<uint8_t> copy = original;
        const uint16_t tables = uint16_t(copy[4] << 8 | copy[5]);
        for (uint16_t i = 0; i < tables; ++i) {
            const std::size_t rec = 12 + i * 16;
            if (std::string(copy.begin() + rec, copy.begin() + rec + 4) != "OS/2") continue;
            const std::size_t off = std::size_t(copy[rec + 8]) << 24 | std::size_t(copy[rec + 9]) << 16 |
                                    std::size_t(copy[rec + 10]) << 8 | copy[rec + 11];
            copy[off + 8] = 0, copy[off + 9] = 2;  // fsType: restricted-licence embedding
        }
        for (const std::string& from : {std::string("DejaVu Sans"), std::string("D\0e\0j\0a\0V\0u\0 \0S\0a\0n\0s", 21)})
            for (auto at = std::search(copy.begin(), copy.end(), from.begin(), from.end()); at != copy.end();
                 at = std::search(at + 1, copy.end(), from.begin(), from.end()))
                *(at + std::ptrdiff_t(from.size()) - 1) = uint8_t(last);
        return fonts::FontBytes::from_vector(std::move(copy));
    };
    const std::string letters = "ABCDEFGHIJKLMNOPQRTUVWXYZ01234567";  // 33 family names
    ASSERT_EQ(letters.size(), 33u);
    std::vector<fonts::FontBytes> added;
    for (char c : letters) added.push_back(restricted(c));
    auto& db = fonts::FontDb::global();
    db.add_fonts(std::move(added));
    db.fonts_changed();
    // One paragraph per face, "Face A" in "DejaVu SanA" and so on.
    auto document = [&](std::size_t faces) {
        std::string text;
        for (std::size_t i = 0; i < faces; ++i) text += std::string(i ? "\n" : "") + "Face " + letters[i];
        doc::Document d = doc::Document::from_text(text);
        for (std::size_t i = 0; i < faces; ++i) {
            const std::string family = std::string("DejaVu San") + letters[i];
            EXPECT_TRUE(d.format_range(doc::Pos::body(uint32_t(i), 0), doc::Pos::body(uint32_t(i), 6),
                                       [&](doc::props::CharProps& c) { c.font = family; }));
        }
        return d;
    };
    PdfOptions o;
    testing::watch_warnings();
    auto pdf = export_(document(32), o);
    ASSERT_TRUE(pdf) << pdf.error().message();
    const auto warned = testing::warnings();
    ASSERT_EQ(warned.size(), 32u);
    EXPECT_EQ(warned[0],
              "quirewell_pdf PDF: font DejaVu SanA Book could not be embedded (its licence or its outlines "
              "keep it out of a PDF); its text is drawn as outlines");
    peers::TempPdf f(*pdf);
    const std::string text = peers::run("pdftotext " + f.path() + " -").out;
    EXPECT_EQ(text.find("Face"), std::string::npos) << text;

    testing::watch_warnings();
    auto refused = export_(document(33), o);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().message().starts_with("PDF writing failed: font DejaVu San"))
        << refused.error().message();
    EXPECT_NE(refused.error().message().find(" Book could not be embedded ("), std::string::npos)
        << refused.error().message();
    EXPECT_EQ(testing::warnings().size(), 32u);
}

// A whole-document export lets each page go once it is written: a link on the last page to a
// bookmark on the first still lands there, and the file is that of the same layout kept whole.
TEST(PdfExport, ExportLettingPagesGoKeepsLinksToEarlierPages) {
    doc::Document d = sample_doc();
    doc::para::InlineObject mark;
    mark.v = doc::para::obj::BookmarkStart{"early"};
    ASSERT_TRUE(d.insert_object(doc::Pos::body(8, 0), mark, {}));
    ASSERT_TRUE(d.format_range(doc::Pos::body(85, 0), doc::Pos::body(85, 9),
                               [](doc::props::CharProps& c) { c.link = "#early"; }));
    PdfOptions o;
    o.tagged = true;
    auto pdf = export_(d, o);
    ASSERT_TRUE(pdf) << pdf.error().message();
    peers::TempPdf f(*pdf);
    std::smatch m;
    const std::string objects = show(f);
    ASSERT_TRUE(std::regex_search(objects, m, std::regex("Contents\\(#early\\)/Dest\\[(\\d+) 0 R"))) << objects;
    const std::string pages = peers::run("mutool show " + f.path() + " pages").out;
    EXPECT_NE(pages.find("page 1 = " + m[1].str() + " 0 R"), std::string::npos) << pages;
    EXPECT_NE(pages.find("page 3 = "), std::string::npos) << "the link is on a later page";
    // The export's own print layout, kept whole, gives the same bytes.
    layout::LayoutCache cache;
    layout::LayoutOptions lo;
    lo.mode = layout::ViewMode::print;
    lo.hidden_text = false;
    lo.hide_deleted = true;
    auto kept = export_layout(d, layout::layout(d, cache, lo), o);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, *pdf);
}

// A tagged export gives each paragraph one structure element holding its text, in the
// document's order, also a paragraph that runs over page breaks among paragraphs that do not,
// and whether the pages are let go as they are written or the layout is kept whole.
TEST(PdfExport, EachParagraphIsOneElementWithItsTextAcrossPages) {
    std::vector<std::string> paras;
    for (int i = 0; i < 40; ++i) paras.push_back("Short paragraph " + std::to_string(i));
    std::string run_on;
    for (int i = 0; i < 1500; ++i) run_on += "word" + std::to_string(i % 10) + " ";
    run_on.pop_back();
    paras.insert(paras.begin() + 25, run_on);
    for (int i = 0; i < 30; ++i) paras.push_back("Tail paragraph " + std::to_string(i));
    std::string text;
    for (const auto& p : paras) text += p + "\n";
    doc::Document d = doc::Document::from_text(text);
    auto laid = lay_out(d);
    std::set<std::size_t> pages;
    for (auto [page, item] : laid.pieces(doc::Pos::body(25, 0).path)) pages.insert(page);
    ASSERT_GE(pages.size(), 3u) << "the long paragraph runs over two page breaks";
    ASSERT_GT(*pages.begin(), 0u);
    ASSERT_LT(*pages.rbegin() + 1, laid.pages.size()) << "paragraphs follow it on its last page and after";
    PdfOptions o;
    o.tagged = true;
    for (bool let_go : {true, false}) {
        SCOPED_TRACE(let_go ? "pages let go" : "layout kept");
        auto pdf = let_go ? export_(d, o) : export_layout(d, laid, o);
        ASSERT_TRUE(pdf) << pdf.error().message();
        peers::TempPdf f(*pdf);
        // Each element's text is printed below it, one quoted line for each of its marked
        // contents.
        std::istringstream tree(peers::run("pdfinfo -struct-text " + f.path()).out);
        std::vector<std::string> texts;
        for (std::string line; std::getline(tree, line);) {
            if (line == "  P (block)") {
                texts.emplace_back();
            } else if (line.starts_with("    \"") && !texts.empty()) {
                texts.back() += line.substr(5, line.size() - 6);
            }
        }
        ASSERT_EQ(texts.size(), paras.size());
        for (std::size_t i = 0; i < paras.size(); ++i) {
            std::string got = texts[i];
            std::erase(got, ' ');
            std::string want = paras[i];
            std::erase(want, ' ');
            EXPECT_EQ(got, want) << "paragraph " << i;
        }
    }
}

// Every text of the document that goes into the file, written with PDF's own delimiters, markup
// characters and non-ASCII letters, reads back as it was: the document information, the XMP
// packet (well-formed), bookmark titles, heading titles, alternative text and link addresses.
TEST(PdfExport, DocumentTextsReadBackAsWritten) {
    const std::string nasty = "a ) ( \\ <b> & \"q\" 'é' ]]> \xE2\x80\x94 end";
    doc::Document d = doc::Document::from_text("Heading " + nasty + "\nLinked text here\n");
    (*d.para_mut(doc::StoryRef::Body(), doc::Pos::body(0, 0).path))->props.mut().style = "Heading1";
    d.core.title = "Title " + nasty;
    d.core.creator = "Author " + nasty;
    d.core.subject = "Subject " + nasty;
    d.core.keywords = "one <two>; three & four";
    const std::string uri = "https://example.com/a (b)\\c d?e=\"f\"&g=\xC3\xA9";
    ASSERT_TRUE(
        d.format_range(doc::Pos::body(1, 0), doc::Pos::body(1, 6), [&](doc::props::CharProps& c) { c.link = uri; }));
    doc::para::obj::Image im;
    im.media = "px.png";
    im.w = 40, im.h = 40;
    im.alt = "Alt " + nasty;
    ASSERT_TRUE(d.insert_object(doc::Pos::body(1, 7), doc::para::InlineObject(im), {}));
    std::vector<uint8_t> px = {0x89, 'P', 'N', 'G'};
    d.media["px.png"] = doc::Bytes(std::move(px));  // undecodable: drawn as the grey box, still a figure
    peers::TempPdf f(tagged_pdf(d));
    ASSERT_EQ(peers::run("qpdf --check " + f.path()).code, 0);

    // qpdf gives every string decoded ("u:" text), every stream's data in base 64.
    auto dump = peers::run("qpdf --json --json-stream-data=inline " + f.path());
    auto json = nlohmann::json::parse(dump.out, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << dump.out.substr(0, 200);
    std::multiset<std::string> strings;
    std::string xmp;
    for (const auto& part : json["qpdf"])
        for (const auto& [key, obj] : part.items()) {
            std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& v) {
                if (v.is_string() && v.get<std::string>().starts_with("u:"))
                    strings.insert(v.get<std::string>().substr(2));
                if (v.is_object() || v.is_array())
                    for (const auto& c : v) walk(c);
            };
            walk(obj);
            if (obj.contains("stream") && obj["stream"]["dict"].value("/Type", "") == "/Metadata")
                xmp = obj["stream"]["data"].get<std::string>();
        }
    for (const std::string& want : {d.core.title, d.core.creator, d.core.subject, "Heading " + nasty, im.alt,
                                    std::string("one <two>, three & four")})
        EXPECT_TRUE(strings.contains(want)) << want;
    EXPECT_GE(strings.count("Heading " + nasty), 2u) << "the bookmark and the heading's structure element";
    // The link address: percent-encoded outside printable ASCII, delimiters kept in the string.
    EXPECT_TRUE(strings.contains("https://example.com/a%20(b)\\c%20d?e=\"f\"&g=%C3%A9")) << "URI";
    ASSERT_FALSE(xmp.empty());
    {
        std::ofstream(f.dir() + "/xmp.b64") << xmp;
        auto decoded = peers::run("base64 -d " + f.dir() + "/xmp.b64 > " + f.dir() + "/xmp.xml");
        ASSERT_EQ(decoded.code, 0) << decoded.out;
        auto title = peers::run("xmllint --xpath \"string(//*[local-name()='title']//*[local-name()='li'])\" " +
                                f.dir() + "/xmp.xml");
        EXPECT_EQ(title.code, 0) << title.out;
        EXPECT_EQ(title.out, d.core.title + "\n");
        auto author = peers::run("xmllint --xpath \"string(//*[local-name()='creator']//*[local-name()='li'])\" " +
                                 f.dir() + "/xmp.xml");
        EXPECT_EQ(author.out, d.core.creator + "\n");
    }
}

// A picture is drawn once and tagged as one figure, whether it stands in its line or floats
// beside or over the text: a screen reader meets it once. The figure carries the picture's own
// alternative text as the author gave it, blanks included; one without any is "picture".
TEST(PdfExport, APictureIsDrawnAndTaggedOnce) {
    std::ifstream in(std::string(testing::testdata_dir()) + "/pictures/testPNG.png", std::ios::binary);
    const doc::Bytes png(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
    ASSERT_GT(png->size(), 100u);
    struct Case {
        const char* name;
        doc::para::Wrap wrap;
        const char* alt = "A test picture";
        const char* figure = "A test picture";
    } cases[] = {{"in its line", doc::para::Wrap::inline_},
                 {"square", doc::para::Wrap::square},
                 {"in front of the text", doc::para::Wrap::inFrontOfText},
                 {"in its line, no alternative text", doc::para::Wrap::inline_, "", "picture"},
                 {"in its line, blank alternative text", doc::para::Wrap::inline_, "   ", "   "},
                 {"square, no alternative text", doc::para::Wrap::square, "", "picture"},
                 {"square, blank alternative text", doc::para::Wrap::square, "   ", "   "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc::Document d = doc::Document::from_text("Report title\nA paragraph of the report.\n");
        doc::para::obj::Image im;
        im.media = "pic.png";
        im.w = 75, im.h = 56.25f;
        im.alt = c.alt;
        im.float_.wrap = c.wrap;
        ASSERT_TRUE(d.insert_object(doc::Pos::body(0, 0), doc::para::InlineObject(im), {}));
        d.media["pic.png"] = png;
        auto laid = lay_out(d);
        ASSERT_EQ(laid.pages.size(), 1u);
        PdfOptions o;
        o.tagged = true;
        auto pdf = export_layout(d, laid, o);
        ASSERT_TRUE(pdf) << pdf.error().message();
        peers::TempPdf f(*pdf);
        ASSERT_EQ(peers::run("qpdf --qdf --object-streams=disable " + f.path() + " " + f.dir() + "/q.pdf").code, 0);
        std::ifstream qdf(f.dir() + "/q.pdf", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(qdf)), {});
        auto count = [&](const std::regex& re) {
            return std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator());
        };
        EXPECT_EQ(count(std::regex("/Im[0-9]+ Do")), 1) << "one draw of the picture";
        EXPECT_EQ(count(std::regex("/Figure <<")), 1) << "one marked figure in the content";
        EXPECT_EQ(count(std::regex("/S /Figure")), 1) << "one figure in the structure";
        std::smatch alt;
        ASSERT_TRUE(std::regex_search(text, alt, std::regex(R"(/Alt \(([^)]*)\))")));
        EXPECT_EQ(alt[1], c.figure);
        auto tree = peers::run("pdfinfo -struct " + f.path()).out;
        EXPECT_NE(tree.find("Figure"), std::string::npos) << tree;
    }
}

// In a tagged export every glyph run of a paragraph is one marked-content span of the
// paragraph's element: a line of three runs (plain, bold, plain) gives three spans.
TEST(PdfExport, EachGlyphRunIsOneSpanOfItsParagraph) {
    doc::Document d = doc::Document::from_text("plain bold plain");
    ASSERT_TRUE(
        d.format_range(doc::Pos::body(0, 6), doc::Pos::body(0, 10), [](doc::props::CharProps& c) { c.bold = true; }));
    auto laid = lay_out(d);
    ASSERT_EQ(laid.pages.size(), 1u);
    PdfOptions o;
    o.tagged = true;
    o.compress = false;
    auto pdf = export_layout(d, laid, o);
    ASSERT_TRUE(pdf) << pdf.error().message();
    auto count = [&](const std::regex& re) {
        return std::distance(std::sregex_iterator(pdf->begin(), pdf->end(), re), std::sregex_iterator());
    };
    EXPECT_EQ(count(std::regex("/Span << /MCID [0-9]+ >> BDC")), 3);
    peers::TempPdf f(*pdf);
    auto tree = peers::run("pdfinfo -struct-text " + f.path()).out;
    EXPECT_NE(tree.find("\"plain \"\n    \"bold\"\n    \" plain\""), std::string::npos) << tree;
}

// Page sides that are not finite are 612 points; the others are kept within 3 to 14,400.
TEST(PdfExport, PageSizesStayWithinWhatReadersTake) {
    doc::Document d = doc::Document::from_text("text");
    struct Case {
        float w, h;
        const char* size;
    };
    for (const Case& c : {Case{std::numeric_limits<float>::infinity(), 20000, "612 x 14400 pts"},
                          Case{std::nanf(""), 1, "612 x 3 pts"}, Case{595.3f, 841.9f, "595.3 x 841.9 pts"}}) {
        auto laid = lay_out(d);
        laid.pages[0].w = c.w, laid.pages[0].h = c.h;
        auto pdf = export_layout(d, laid, PdfOptions{});
        ASSERT_TRUE(pdf);
        peers::TempPdf f(*pdf);
        EXPECT_EQ(peers::run("qpdf --check " + f.path()).code, 0);
        EXPECT_NE(peers::run("pdfinfo " + f.path()).out.find(std::string("Page size:       ") + c.size),
                  std::string::npos)
            << c.size;
    }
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
