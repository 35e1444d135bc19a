/*
 * Checks custom::read and custom::write on XML text built in the tests and on a real document.
 * Reader tests wrap property elements in a shared root, parse them and compare the resulting
 * records. Writer tests compare the output literally, or parse it again and expect the same
 * records, and also run it through xmllint.
 */
#include "docx/common/custom.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include <fmt/core.h>

#include "docx/common/container.hpp"
#include "helpers.hpp"

using namespace quirewell;
using namespace quirewell::docx;
using namespace quirewell::docx::testing;

namespace {

// Serves both as the start of the reader's input and as part of the writer's expected output, so
// it must match what custom::write emits byte for byte.
const std::string kHead =
    "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
    "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">";

std::vector<doc::CustomProp> read_text(const std::string& body) {
    auto root = parse_ns(kHead + body + "</Properties>");
    // The ASSERT macros need a function returning void, so a parse failure is recorded here and an
    // empty list returned.
    EXPECT_TRUE(root);
    return root ? custom::read(*root) : std::vector<doc::CustomProp>{};
}

// Name and value go in unescaped, so callers pass text that is already valid XML. Doubled braces
// are fmt's escape and print as single ones. Properties share pid 5 by default, which shows that
// reading does not need distinct numbers.
std::string prop(const std::string& name, const std::string& value, int pid = 5) {
    return fmt::format("<property fmtid=\"{{X}}\" pid=\"{}\" name=\"{}\">{}</property>", pid, name, value);
}

void expect_lints(const std::string& xml) { EXPECT_EQ(xmllint_complaint(xml), "") << xml; }

TEST(CustomRead, SimpleAndRawValues) {
    auto props = read_text(
        prop("Client", "<vt:lpwstr>ACME &lt;&amp;&gt;</vt:lpwstr>") + prop("Flag", "<vt:bool>true</vt:bool>") +
        prop("When", "<vt:filetime>2017-01-01T00:00:00Z</vt:filetime>") +
        prop("List",
             "<vt:vector size=\"2\" baseType=\"lpwstr\"><vt:lpwstr>a</vt:lpwstr><vt:lpwstr>b</vt:lpwstr></vt:vector>") +
        prop("", "<vt:i4>1</vt:i4>") + "<property name=\"NoValue\">text</property>" +
        "<property><vt:i4>2</vt:i4></property>" + prop("Twice", "<vt:i4>1</vt:i4><vt:i4>2</vt:i4>") +
        prop("Twice", "<vt:r8>1.5</vt:r8>"));
    // Entities are decoded in simple values, while a vector is kept as its XML text under the type
    // "raw". A property with an empty name, no name or no value element is left out. Of two values
    // in one property the first counts, and two properties of the same name both stay, in order.
    std::vector<doc::CustomProp> want = {
        {"Client", "lpwstr", "ACME <&>"},
        {"Flag", "bool", "true"},
        {"When", "filetime", "2017-01-01T00:00:00Z"},
        {"List", "raw",
         "<vt:vector size=\"2\" baseType=\"lpwstr\"><vt:lpwstr>a</vt:lpwstr><vt:lpwstr>b</vt:lpwstr></vt:vector>"},
        {"Twice", "i4", "1"},
        {"Twice", "r8", "1.5"},
    };
    EXPECT_EQ(props, want);
}

TEST(CustomRead, AtMostTenThousandPropertyElements) {
    std::string body = prop("", "<vt:i4>0</vt:i4>");  // counts although skipped
    for (int i = 1; i < 10001; ++i) body += prop(fmt::format("p{}", i), "<vt:i4>1</vt:i4>");
    auto props = read_text(body);
    // The body holds 10001 elements: the nameless one and p1 to p10000. The first 10000 are looked
    // at, which leaves p1 to p9999.
    EXPECT_EQ(props.size(), 9999u);
    EXPECT_EQ(props.back().name, "p9999");
}

TEST(CustomWrite, NumbersPropertiesAndEscapes) {
    std::vector<doc::CustomProp> props = {
        {"A<&>", "lpwstr", "x < y & z"},
        {"", "lpwstr", "skipped without using a number"},
        {"Empty", "i4", ""},
        {"Odd", "madeup", "kept as text"},
        {"Vec", "raw", "<vt:vector size=\"1\" baseType=\"lpwstr\"><vt:lpwstr>a</vt:lpwstr></vt:vector>"},
        {"Broken", "raw", "<vt:vector>"},
        {"Unknown", "raw", "<?:thing xmlns=\"\"/>"},
        {"UnknownAttr", "raw", "<vt:lpwstr ?:a=\"1\">x</vt:lpwstr>"},
        {"Last", "bool", "0"},
    };
    std::string xml = custom::write(props);
    // Numbers start at 2. The nameless property takes none, but raw values that get dropped still
    // use theirs: "Vec" is 5, the three dropped ones account for 6 to 8, and "Last" is 9. The type
    // "madeup" is written as lpwstr.
    EXPECT_EQ(
        xml,
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + kHead +
            "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"A&lt;&amp;&gt;\"><vt:lpwstr>x &lt; y &amp; z</vt:lpwstr></property>"
            "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"3\" name=\"Empty\"><vt:i4></vt:i4></property>"
            "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"4\" name=\"Odd\"><vt:lpwstr>kept as text</vt:lpwstr></property>"
            "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"5\" name=\"Vec\"><vt:vector size=\"1\" baseType=\"lpwstr\"><vt:lpwstr>a</vt:lpwstr></vt:vector></property>"
            "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"9\" name=\"Last\"><vt:bool>0</vt:bool></property>"
            "</Properties>");
    expect_lints(xml);
    // With no property left to write, the root element is still written, with separate start and
    // end tags.
    EXPECT_EQ(custom::write({{"", "lpwstr", "x"}}),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + kHead + "</Properties>");
}

TEST(CustomRoundTrip, ReadWriteRead) {
    auto first =
        read_text(prop("Text", "<vt:lpwstr>a &amp; b</vt:lpwstr>") +
                  prop("Blob", "<vt:array vt:lBounds=\"0\"><vt:variant><vt:i4>7</vt:i4></vt:variant></vt:array>"));
    std::string xml = custom::write(first);
    auto root = parse_ns(xml);
    ASSERT_TRUE(root);
    EXPECT_EQ(custom::read(*root), first);
    // A value of an unknown namespace reads as raw and is dropped on writing.
    auto unknown = read_text(prop("Ext", "<x:thing xmlns:x=\"urn:other\" a=\"1\"/>"));
    ASSERT_EQ(unknown.size(), 1u);
    // The unknown prefix is replaced by "?" and its namespace declaration is not kept, so the text
    // cannot be written back as valid XML.
    EXPECT_EQ(unknown[0].value, "<?:thing a=\"1\"/>");
    std::string written = custom::write(unknown);
    // The name must be missing too, which shows that the whole property is dropped and not just
    // its value.
    EXPECT_EQ(written.find("Ext"), std::string::npos);
    expect_lints(written);
}

TEST(CustomRealFile, ReadsAndWritesBack) {
    auto pkg = Package::open(read_fixture("docx/test_various.docx"));
    ASSERT_TRUE(pkg);
    auto root = pkg->xml("docProps/custom.xml");
    // Two levels are tested because the result can be present and still hold no document; both are
    // dereferenced next.
    ASSERT_TRUE(root && *root);
    auto props = custom::read(**root);
    // Without this, an empty list would pass the final comparison without proving anything.
    ASSERT_FALSE(props.empty());
    std::string xml = custom::write(props);
    expect_lints(xml);
    auto again = parse_ns(xml);
    ASSERT_TRUE(again);
    // Records are compared and not bytes, since the writer numbers the properties itself.
    EXPECT_EQ(custom::read(*again), props);
}

}  // namespace
