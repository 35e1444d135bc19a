// Exporting PDF through the session: file.exportPdf writes the document as PDF through the
// file layer.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/layout_service.hpp"
#include "engine/pdf_service.hpp"
#include "engine/session.hpp"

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

}  // namespace
