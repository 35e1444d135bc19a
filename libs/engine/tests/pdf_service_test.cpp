// Exporting PDF through the session: file.exportPdf writes the document as PDF through the
// file layer.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/io/save.hpp"
#include "engine/layout_service.hpp"
#include "engine/pdf_service.hpp"
#include "engine/session.hpp"
#include "engine/settings/prefs.hpp"
#include "layout/page/records.hpp"
#include "pdf/write.hpp"

// Whether a layout at hand prints as the export would, which the PDF alone shows only as bytes.
namespace quirewell::engine::io::detail {
bool prints_as_export(layout::LayoutOptions laid_with, const doc::Document& document, const SaveOptions& options);
}  // namespace quirewell::engine::io::detail

using namespace quirewell;
using namespace quirewell::engine;

namespace {

TEST(PdfService, ExportPdfWritesTheDocumentAsPdf) {
    char tmpl[] = "/tmp/qwpdfsvcXXXXXX";
    std::string dir = mkdtemp(tmpl);
    Services svc;
    svc.layout = page_layout_service();
    svc.print.write_pdf = pdf_page_writer();
    doc::Document d = doc::Document::from_text("Exported through the session\nSecond paragraph");
    d.core.title = "Session export";
    Session s{std::move(d), std::move(svc)};
    auto r = s.run("file.exportPdf", nlohmann::json{{"path", dir + "/out"}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ((*r)["path"], dir + "/out.pdf");
    std::ifstream in(dir + "/out.pdf", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_TRUE(bytes.str().starts_with("%PDF-1.7"));
    EXPECT_NE(bytes.str().find(">Session export</rdf:li>"), std::string::npos);  // the XMP title
    EXPECT_TRUE(bytes.str().ends_with("%%EOF\n"));

    auto denied = s.run("file.exportPdf", nlohmann::json{{"path", dir + "/missing/folder/x.pdf"}});
    ASSERT_FALSE(denied);
    EXPECT_NE(denied.error().message().find(dir + "/missing/folder/x.pdf"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(PdfService, PrintWriterChecksThePlannedPages) {
    auto writer = pdf_page_writer();
    auto layout = page_layout_service();
    doc::Document d = doc::Document::from_text("One page");
    auto cache = layout.new_cache();
    auto laid = layout.lay_out(d, *cache, LayoutOptions{});
    PdfOptions o;
    o.pages = {0, 0};
    auto two = writer(d, *laid, o);
    ASSERT_TRUE(two);
    o.pages = {3};
    auto missing = writer(d, *laid, o);
    ASSERT_FALSE(missing);
    EXPECT_EQ(pdf_error(missing.error()).message(), "page 4 does not exist");
    o.pages = {};
    EXPECT_EQ(pdf_error(writer(d, *laid, o).error()).message(), "the document has no pages to export");
}

// Two pages of paragraphs with misspelt and doubled words, which the window marks.
doc::Document marked_doc() {
    std::string text;
    for (int i = 0; i < 70; ++i) text += "Paragraph " + std::to_string(i) + " has has misspelt wordz in itt\n";
    doc::Document d = doc::Document::from_text(text);
    d.core.title = "Window layout";
    d.core.created = "2024-05-06T07:08:09Z";  // without it a PDF carries the time of its export
    return d;
}

Services pdf_services() {
    Services svc;
    svc.layout = page_layout_service();
    svc.print.write_pdf = pdf_page_writer();
    return svc;
}

// Paragraphs of long words, which break at their hyphenation points when the document
// hyphenates, and with misspelt ones, of which the window marks every one.
doc::Document long_words_doc(bool misspelt, bool hyphenate) {
    std::string text;
    for (int i = 0; i < 60; ++i)
        text +=
            "Paragraph " + std::to_string(i) +
            (misspelt ? " has has misspelt wordz in itt: uncharacteristically " : " tells of uncharacteristically ") +
            "incomprehensible internationalization, institutionalisation and overcommercialization\n";
    doc::Document d = doc::Document::from_text(text);
    d.core.title = "Window layout";
    d.core.created = "2024-05-06T07:08:09Z";  // without it a PDF carries the time of its export
    d.settings.autoHyphenation = hyphenate;
    return d;
}

// Whether some paragraph of the layout's pages has spelling marks, and whether some line ends
// in a hyphen.
std::pair<bool, bool> marks_and_hyphens(const layout::DocLayout& laid) {
    bool marks = false, hyphens = false;
    for (const auto& page : laid.pages)
        for (const auto& item : page.items)
            if (const auto* l = item.get<layout::placed::Lines>()) {
                marks = marks || !l->para->issues.empty();
                for (std::size_t k = l->l0; k < l->l1 && k < l->para->lines.size(); ++k)
                    hyphens = hyphens || l->para->lines[k].hyphen().has_value();
            }
    return {marks, hyphens};
}

// A script's export while the window holds the document laid out writes it from the window's
// layout, its spelling marks or none: the PDF is the one the library writes of the document laid
// out afresh, to the byte, misspelt words and hyphenated lines alike.
TEST(PdfService, ExportFromTheWindowsLayoutWritesTheLibrarysPdf) {
    char tmpl[] = "/tmp/qwpdfsvcXXXXXX";
    const std::string dir = mkdtemp(tmpl);
    struct Case {
        const char* name;
        bool proofing, misspelt, hyphenate;
    };
    const Case cases[] = {
        {"no spelling marks shown", false, true, false},
        {"misspelt words marked", true, true, false},
        {"misspelt words marked, hyphenated", true, true, true},
        {"spelling marks shown, words spelt right, hyphenated", true, false, true},
        {"no spelling marks shown, hyphenated", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s{long_words_doc(c.misspelt, c.hyphenate), pdf_services()};
        s.view.proofing = c.proofing;
        const auto shown = s.layout();
        ASSERT_TRUE(shown);
        ASSERT_GE(shown->pages.size(), 2u);
        const auto [marks, hyphens] = marks_and_hyphens(*shown);
        if (c.misspelt || !c.proofing) {
            EXPECT_EQ(marks, c.proofing) << "spelling marks";
        }
        EXPECT_EQ(hyphens, c.hyphenate);
        EXPECT_TRUE(io::detail::prints_as_export(to_layout_options(s.layout_options()), s.doc, SaveOptions{}));
        EXPECT_EQ(io::export_layout_at_hand(s, SaveOptions{}), shown);

        pdf::PdfOptions o;
        o.tagged = true;
        o.compress = true;
        const auto library = pdf::export_(s.doc, o);
        ASSERT_TRUE(library) << library.error().message();
        const auto from_window = pdf::export_layout(s.doc, *shown, o);
        ASSERT_TRUE(from_window) << from_window.error().message();
        EXPECT_EQ(*from_window, *library);

        auto r = s.run("file.exportPdf", nlohmann::json{{"path", dir + "/window.pdf"}});
        ASSERT_TRUE(r) << r.error().message();
        std::ifstream in(dir + "/window.pdf", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        EXPECT_EQ(bytes.str(), *library);
    }
    std::filesystem::remove_all(dir);
}

// Which layouts of the window print as an export's own: those that differ only in what leaves the
// printed pages alike.
TEST(PdfService, TheWindowsLayoutServesAnExportOnlyWhenItPrintsAlike) {
    struct Case {
        const char* name;
        std::function<void(Session&, SaveOptions&)> change;
        bool alike;
    };
    const std::vector<Case> cases = {
        {"without spelling marks", [](Session&, SaveOptions&) {}, true},
        {"spelling marks on, as the window opens", [](Session& s, SaveOptions&) { s.view.proofing = true; }, true},
        {"spelling marks on, grammar not marked",
         [](Session& s, SaveOptions&) {
             s.view.proofing = true;
             s.prefs.markGrammar = false;
         },
         true},
        {"grammar not marked", [](Session& s, SaveOptions&) { s.prefs.markGrammar = false; }, true},
        {"hidden text shown", [](Session& s, SaveOptions&) { s.view.marks = true; }, false},
        {"field codes shown", [](Session& s, SaveOptions&) { s.view.fieldCodes = true; }, false},
        {"web view", [](Session& s, SaveOptions&) { s.view.mode = ViewMode::web; }, false},
        {"draft view", [](Session& s, SaveOptions&) { s.view.mode = ViewMode::draft; }, false},
        {"comments printed in the margin",
         [](Session&, SaveOptions& o) {
             o.markup = true;
             o.comments = true;
         },
         false},
        {"a tracked change shown, printed without markup",
         [](Session& s, SaveOptions&) {
             s.doc.revisions.push_back(doc::Revision{doc::RevisionKind::delete_, "A", "", std::nullopt});
         },
         false},
        {"a tracked change hidden in the window, printed without markup",
         [](Session& s, SaveOptions&) {
             s.doc.revisions.push_back(doc::Revision{doc::RevisionKind::delete_, "A", "", std::nullopt});
             s.view.showMarkup = false;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s{marked_doc(), pdf_services()};
        s.view.proofing = false;
        SaveOptions o;
        c.change(s, o);
        EXPECT_EQ(io::detail::prints_as_export(to_layout_options(s.layout_options()), s.doc, o), c.alike);
    }
}

}  // namespace
