#include "docx/forms/xml_entry.hpp"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include "doc/model/document.hpp"
#include "helpers.hpp"

using namespace quirewell;
using namespace quirewell::docx;
using namespace quirewell::docx::testing;

namespace {

TEST(ReadXml, BothFormsReadIntoDocuments) {
    auto flat_doc = read_xml(read_fixture("docx-flat/HelloWorldFlatOpc.xml"));
    ASSERT_TRUE(flat_doc) << flat_doc.error().message();
    EXPECT_FALSE(flat_doc->body.empty());
    auto flat_again = flat::read(read_fixture("docx-flat/header_first-and-odd-even.xml"));
    ASSERT_TRUE(flat_again) << flat_again.error().message();
    EXPECT_FALSE(flat_again->body.empty());

    auto old = read_xml(read_fixture("xml2003/test2003.xml"));
    ASSERT_TRUE(old) << old.error().message();
    EXPECT_FALSE(old->body.empty());
}

// A flat package reads through the entry point into the document the flat reader gives.
TEST(ReadXml, AFlatPackageReadsAsTheFlatReaderReadsIt) {
    for (const char* name : {"HelloWorldFlatOpc.xml", "header_first-and-odd-even.xml", "test_2006ml.xml"}) {
        SCOPED_TRACE(name);
        const std::string bytes = read_fixture(std::string("docx-flat/") + name);
        auto entry = read_xml(bytes);
        auto direct = flat::read(bytes);
        ASSERT_TRUE(entry && direct);
        EXPECT_TRUE(*entry == *direct);
    }
}

TEST(ReadXml, OtherXmlAndFaults) {
    auto other = read_xml("<?xml version=\"1.0\"?><html/>");
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error().message(), "not a Dore XML document");
    EXPECT_EQ(read_xml("").error().kind, DocxError::Kind::NotZuvaXml);
    // A flat package whose parts hold no document: the reader's own error comes through.
    auto empty = read_xml("<pkg:package xmlns:pkg=\"http://schemas.microsoft.com/office/2006/xmlPackage\"/>");
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error(), DocxError::not_zuva("the Flat OPC package has no parts"));
    auto bad_root =
        read_xml("<w:wordDocument xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\"><w:body><w:p>");
    EXPECT_TRUE(bad_root) << bad_root.error().message();
}

TEST(ReadXml, SizeLimit) {
    // Untouched anonymous pages cost no memory; the check looks only at the length.
    const std::size_t limit = 1'073'741'824;
    void* map = ::mmap(nullptr, limit + 1, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    std::string_view over(static_cast<const char*>(map), limit + 1);
    auto r = read_xml(over);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "limit exceeded: XML file of 1073741825 bytes");
    auto at_limit = read_xml(over.substr(0, limit));
    ASSERT_FALSE(at_limit);
    EXPECT_EQ(at_limit.error().kind, DocxError::Kind::NotZuvaXml);  // examined, and of neither form
    ::munmap(map, limit + 1);
}

}  // namespace
