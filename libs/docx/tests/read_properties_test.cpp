// Core, extended and custom properties, and the carried macro project.
#include <gtest/gtest.h>

#include <algorithm>

#include "docx/read/read.hpp"
#include "helpers.hpp"
#include "read_helpers.hpp"

namespace quirewell::docx::testing {
namespace {

// Builds small document packages in memory, passes them to read::read_opened, and checks what
// lands in the core fields, the custom property list and the passthrough map. Passthrough entries
// are byte buffers held through a pointer-like handle, which text_of dereferences unchecked and
// copies into a string so they can be compared as text. Tests that expect warnings call
// watch_warnings() before reading and collect the messages with warnings() afterwards.
std::string text_of(const doc::Bytes& b) { return std::string(b->begin(), b->end()); }

TEST(ReadProperties, CoreWithoutRelationshipAndRevision) {
    auto core = [](const std::string& revision) {
        // The title mixes outer spaces, a line break and a nested element. The expected "Report"
        // shows that the edges are trimmed and the text inside the child element is left out,
        // while the direct text on both sides of it is joined.
        Pkg p{
            "<w:p/>",
            {},
            {{"docProps/core.xml",
              R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties")"
              R"( xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/">)"
              R"(<dc:title>  Re<b>x</b>port
 </dc:title><dc:creator>Ann</dc:creator><cp:revision>)" +
                  revision +
                  R"(</cp:revision>)"
                  R"(<dcterms:created>2020-01-02T03:04:05Z</dcterms:created></cp:coreProperties>)"}}};
        auto d = read::read_opened(p.build());
        // ASSERT_TRUE would not compile here, because it expands to a bare return and this lambda
        // returns a value.
        EXPECT_TRUE(d);
        return d->core;
    };
    auto c = core("12.6");
    EXPECT_EQ(c.title, "Report");
    EXPECT_EQ(c.creator, "Ann");
    EXPECT_EQ(c.created, "2020-01-02T03:04:05Z");
    // Revisions are rounded and then held to the unsigned 32-bit range: 12.6 gives 13, -3 gives 0,
    // and 99999999999 gives 4294967295. Text that is not a number also gives 0.
    EXPECT_EQ(c.revision, 13u);
    EXPECT_EQ(core("-3").revision, 0u);
    EXPECT_EQ(core("abc").revision, 0u);
    EXPECT_EQ(core("99999999999").revision, 4294967295u);
}

TEST(ReadProperties, ExtendedAndCustom) {
    Package p = Pkg{"<w:p/>"}.build();
    // This replaces the whole package relationship part, so the main document has to be listed
    // again beside the two property parts.
    p.parts["_rels/.rels"] =
        rel_xml({{"rId1", kOfficeDoc, "word/document.xml"},
                 {"rId2", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties",
                  "docProps/app.xml"},
                 {"rId3", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties",
                  "docProps/custom.xml"}});
    p.parts["docProps/app.xml"] =
        R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"><Pages>3</Pages>)"
        R"(<Company>Acme</Company><Manager>a	b</Manager><Template>Normal.dotm</Template></Properties>)";
    p.parts["docProps/custom.xml"] =
        R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties" xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)"
        R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="2" name="Client"><vt:lpwstr>Bob</vt:lpwstr></property></Properties>)";
    auto d = read::read_opened(p);
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->passthrough.count("quirewell:app.kept"));
    // Kept entries are written as name, tab, value, newline. Pages is absent from the result, and
    // so is Manager, whose value holds a literal tab that would read as an extra column.
    EXPECT_EQ(text_of(d->passthrough.at("quirewell:app.kept")), "Company\tAcme\nTemplate\tNormal.dotm\n");
    ASSERT_EQ(d->customProps.size(), 1u);
    EXPECT_EQ(d->customProps[0].name, "Client");
    EXPECT_EQ(d->customProps[0].value, "Bob");
}

TEST(ReadProperties, MacroProjectIsCarriedNeverRun) {
    watch_warnings();
    // The three targets cover different outcomes: an absolute path that differs from the stored
    // name only in case, a part that exists but lies outside word/, and a part that does not
    // exist.
    std::vector<std::vector<std::string>> related = {
        {"r1", "http://schemas.microsoft.com/office/2006/relationships/wordVbaData", "/WORD/vbaData.xml"},
        {"r2", "http://schemas.microsoft.com/office/2006/relationships/wordVbaData", "../customXml/item9.xml"},
        {"r3", "http://schemas.microsoft.com/office/2006/relationships/wordVbaData", "gone.xml"}};
    // The project is stored as macros.bin, so its relationship part must be named after that file.
    // The reader still files the bytes under the fixed key word/vbaProject.bin.
    Pkg pkg{"<w:p/>",
            {{"rV", "http://schemas.microsoft.com/office/2006/relationships/vbaProject", "macros.bin"}},
            {{"word/macros.bin", "VBA"},
             {"word/_rels/macros.bin.rels", rel_xml(related)},
             {"word/vbaData.xml", "<x/>"},
             {"customXml/item9.xml", "<y/>"}}};
    auto d = read::read_opened(pkg.build());
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->passthrough.count("word/vbaProject.bin"));
    EXPECT_EQ(text_of(d->passthrough.at("word/vbaProject.bin")), "VBA");
    // Each record holds relationship type, part name and content type. The name is the stored
    // word/vbaData.xml, not the /WORD/ spelling from the relationship, and the two rejected
    // targets leave no record.
    EXPECT_EQ(
        text_of(d->passthrough.at("quirewell:vbaProject.related")),
        "http://schemas.microsoft.com/office/2006/relationships/wordVbaData\tword/vbaData.xml\tapplication/xml\n");
    EXPECT_TRUE(d->passthrough.count("word/vbaData.xml"));
    auto w = warnings();
    // Stops the test before w[0] and w[1] are indexed if the count is wrong. The messages follow
    // the order of the relationships r2 and r3.
    ASSERT_EQ(w.size(), 2u);
    EXPECT_NE(w[0].find("docx: not carrying VBA-related part \"customXml/item9.xml\""), std::string::npos) << w[0];
    EXPECT_NE(w[1].find("docx: VBA-related part word/gone.xml is missing; keeping the project without it"),
              std::string::npos)
        << w[1];
}

// A project relating more parts than are carried keeps the first 64 and says so once.
TEST(ReadProperties, MacroProjectCarriesAtMost64RelatedParts) {
    watch_warnings();
    std::vector<std::vector<std::string>> related;
    std::vector<std::pair<std::string, std::string>> parts{{"word/vbaProject.bin", "VBA"}};
    // Seventy parts exceed the limit by six, and all of them exist, so only the limit can cause a
    // drop.
    for (int i = 1; i <= 70; ++i) {
        const std::string name = "data" + std::to_string(i) + ".xml";
        related.push_back(
            {"r" + std::to_string(i), "http://schemas.microsoft.com/office/2006/relationships/wordVbaData", name});
        parts.emplace_back("word/" + name, "<x/>");
    }
    parts.emplace_back("word/_rels/vbaProject.bin.rels", rel_xml(related));
    Pkg pkg{"<w:p/>",
            {{"rV", "http://schemas.microsoft.com/office/2006/relationships/vbaProject", "vbaProject.bin"}},
            parts};
    auto d = read::read_opened(pkg.build());
    ASSERT_TRUE(d);
    const std::string lines = text_of(d->passthrough.at("quirewell:vbaProject.related"));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 64);
    // The surrounding tabs match the whole name column. Checking 64 and 65 fixes the exact
    // boundary and shows that parts are kept in relationship order.
    EXPECT_NE(lines.find("\tword/data64.xml\t"), std::string::npos);
    EXPECT_EQ(lines.find("\tword/data65.xml\t"), std::string::npos);
    EXPECT_TRUE(d->passthrough.count("word/data64.xml"));
    EXPECT_FALSE(d->passthrough.count("word/data65.xml"));
    auto w = warnings();
    // Parts 65 to 70 share a single warning rather than producing six.
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NE(w[0].find("docx: more than 64 VBA-related parts; the rest are dropped"), std::string::npos) << w[0];
}

}  // namespace
}  // namespace quirewell::docx::testing
