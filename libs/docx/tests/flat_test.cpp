/*
 * Checks the conversion between Flat OPC, where a whole package is held in one XML file, and a map
 * of named parts. Small builders put the package text together, read_ok and read_error hand it to
 * flat::read_package and unwrap the result or the error, and the tests then compare parts,
 * messages and limits. The writing tests go the other way through flat::detail::write_package, and
 * some read its output back, so that reader and writer also check each other. One large test takes
 * a built document through flat::write and flat::read instead.
 */
#include "docx/forms/flat.hpp"
#include "docx/forms/forms_internal.hpp"
#include "docx/forms/xml_entry.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include <fmt/core.h>

#include "doc/model/document.hpp"
#include "helpers.hpp"
#include "package_writers.hpp"
#include "xml/base64.hpp"

using namespace quirewell::docx;
using namespace quirewell::docx::testing;

namespace {

const std::string kPkg = "http://schemas.microsoft.com/office/2006/xmlPackage";
const std::string kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

std::string flat(const std::string& parts, const std::string& root_attrs = "") {
    return "<?xml version=\"1.0\"?><pkg:package xmlns:pkg=\"" + kPkg + "\"" + root_attrs + ">" + parts +
           "</pkg:package>";
}

std::string xml_part(const std::string& name, const std::string& type, const std::string& body) {
    return "<pkg:part pkg:name=\"" + name + "\" pkg:contentType=\"" + type + "\"><pkg:xmlData>" + body +
           "</pkg:xmlData></pkg:part>";
}

// The body goes in as it stands, so a caller passes base64 text already encoded, or on purpose
// something that isn't valid base64.
std::string bin_part(const std::string& name, const std::string& type, const std::string& body) {
    return "<pkg:part pkg:name=\"" + name + "\" pkg:contentType=\"" + type + "\"><pkg:binaryData>" + body +
           "</pkg:binaryData></pkg:part>";
}

// A failed read is recorded without ending the test, and the caller gets an empty Package. A later
// parts.at() then throws, so the message recorded here is the one that explains the failure.
Package read_ok(const std::string& bytes) {
    auto p = flat::read_package(bytes);
    EXPECT_TRUE(p) << (p ? "" : p.error().message());
    return p ? std::move(*p) : Package{};
}

// If the read succeeds against expectation, the failure is recorded and a default DocxError comes
// back for the caller's own comparison.
DocxError read_error(const std::string& bytes) {
    auto p = flat::read_package(bytes);
    EXPECT_FALSE(p);
    return p ? DocxError{} : p.error();
}

// Widens ASCII text to UTF-16 behind a byte order mark. It only puts a zero byte beside each
// character, so input outside ASCII would come out wrong.
std::string utf16(std::string_view ascii, bool little) {
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char c : ascii) {
        // The braces append two characters as a list. A string literal with the zero byte in it
        // would be cut at that byte.
        if (little)
            out += {c, '\0'};
        else
            out += {'\0', c};
    }
    return out;
}

TEST(SniffXml, TellsTheFormsApart) {
    // The answer depends on the namespace and the local name of the root, not on its prefix:
    // p:package and an unprefixed package both count as Flat. The namespace must match exactly, so
    // one more slash at its end gives Neither. The big-endian case has an odd byte at its end,
    // which must not spoil the result.
    struct Case {
        std::string xml;
        flat::XmlKind kind;
    } cases[] = {
        {flat(""), flat::XmlKind::Flat},
        {"<?xml version=\"1.0\"?><!-- c --><?pi x?><p:package xmlns:p=\"" + kPkg + "\"/>", flat::XmlKind::Flat},
        {"<package xmlns=\"" + kPkg + "\"/>", flat::XmlKind::Flat},
        {"<pkg:package xmlns:pkg=\"" + kPkg + "/\"/>", flat::XmlKind::Neither},
        {"<w:wordDocument xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\"/>", flat::XmlKind::Zuva2003},
        {"<x:wordDocument xmlns:x=\"http://schemas.microsoft.com/office/word/2003/wordml\"/>", flat::XmlKind::Zuva2003},
        {"<w:wordDocument xmlns:w=\"" + kW + "\"/>", flat::XmlKind::Neither},
        {"<w:document xmlns:w=\"" + kW + "\"/>", flat::XmlKind::Neither},
        {"<package/>", flat::XmlKind::Neither},
        {"", flat::XmlKind::Neither},
        {"<a", flat::XmlKind::Neither},
        {"\xEF\xBB\xBF" + flat(""), flat::XmlKind::Flat},
        {utf16(flat(""), true), flat::XmlKind::Flat},
        {utf16(flat(""), false) + "x", flat::XmlKind::Flat},
    };
    for (const auto& c : cases) EXPECT_EQ(flat::sniff_xml(c.xml), c.kind) << c.xml;
    std::string many;
    // One empty comment is 7 bytes long, so substr(7) below removes exactly one of them and
    // substr(14) removes two.
    for (int i = 0; i < 10000; ++i) many += "<!---->";
    EXPECT_EQ(flat::sniff_xml(many + flat("")), flat::XmlKind::Neither);
    // 9,998 comments and the declaration are 9,999 skipped events; one more comment makes 10,000.
    EXPECT_EQ(flat::sniff_xml(many.substr(14) + flat("")), flat::XmlKind::Flat);
    EXPECT_EQ(flat::sniff_xml(many.substr(7) + flat("")), flat::XmlKind::Neither);
}

TEST(FlatRead, PartsAndGeneratedContentTypes) {
    // The last two parts differ only in how the line break in the content type is written. XML
    // turns a literal line break in an attribute into a space, while the reference &#10; stays a
    // real line break.
    std::string bytes =
        flat(xml_part("/word/document.xml", "application/main+xml", "<w:document xmlns:w=\"" + kW + "\"/>") +
             bin_part("/word/media/a.png", "image/png", quirewell::xml::base64::encode("\x89PNG\r\n")) +
             bin_part("/noType.bin", "", "") + xml_part("/multi.xml", "a&#10;b", "<x/>") +
             xml_part("/spaced.xml", "a\nb", "<x/>"));
    Package p = read_ok(bytes);
    EXPECT_EQ(p.parts.at("word/document.xml"), "<w:document xmlns:w=\"" + kW + "\"/>");
    EXPECT_EQ(p.parts.at("word/media/a.png"), "\x89PNG\r\n");
    EXPECT_EQ(p.parts.at("noType.bin"), "");
    // The overrides follow the order of the parts in the file, not the order of their names, as
    // /spaced.xml comes last. /noType.bin has an empty type and /multi.xml a type with a line
    // break in it, so neither gets an override, though /noType.bin is still kept as a part.
    EXPECT_EQ(p.parts.at("[Content_Types].xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Override PartName=\"/word/document.xml\" ContentType=\"application/main+xml\"/>"
              "<Override PartName=\"/word/media/a.png\" ContentType=\"image/png\"/>"
              "<Override PartName=\"/spaced.xml\" ContentType=\"a b\"/></Types>");
    // A content-type part in the file is used unchanged.
    Package q = read_ok(flat(bin_part("/[Content_Types].xml", "x", quirewell::xml::base64::encode("<Types/>")) +
                             bin_part("/a", "t", "")));
    EXPECT_EQ(q.parts.at("[Content_Types].xml"), "<Types/>");
}

TEST(FlatRead, NamelessAndRepeatedPartsAreDropped) {
    Package p =
        read_ok(flat(bin_part("/", "t", "QQ==") +
                     "<pkg:part pkg:contentType=\"t\"><pkg:binaryData>QQ==</pkg:binaryData></pkg:part>" +
                     bin_part("/a", "t", "Zmlyc3Q=") + bin_part("/a", "t", "c2Vjb25k") + "<pkg:part pkg:name=\"/e\"/>" +
                     "<other pkg:name=\"/o\"><pkg:binaryData>QQ==</pkg:binaryData></other>"));
    // The two are "a" and the generated [Content_Types].xml. The name "/" has nothing left after
    // its slash, /e holds no data element, and /o isn't a pkg:part, so none of them adds an entry.
    // Of the two parts named /a the first wins.
    EXPECT_EQ(p.parts.size(), 2u);
    EXPECT_EQ(p.parts.at("a"), "first");
}

TEST(FlatRead, InlineXmlGetsTheDeclarationsInScope) {
    // Both prefixes are declared on the package root, and the part declares r again. The nearer
    // declaration has to win, which is why urn:inner is expected for d.xml and urn:r for own.xml.
    std::string outer = " xmlns:w=\"" + kW + "\" xmlns:r=\"urn:r\"";
    std::string part_attrs = " xmlns:r=\"urn:inner\"";
    std::string bytes = flat(
        "<pkg:part pkg:name=\"/d.xml\" pkg:contentType=\"t\"" + part_attrs +
            "><pkg:xmlData>\n  <!-- lead --><?pi?>\n<w:document w:x=\"1\"><w:body/></w:document>\n</pkg:xmlData></pkg:part>" +
            xml_part("/own.xml", "t", "<w:document xmlns:w=\"urn:own\"/>") + xml_part("/empty.xml", "t", "") +
            "<pkg:part pkg:name=\"/e2.xml\"><pkg:xmlData/></pkg:part>",
        outer);
    Package p = read_ok(bytes);
    // White space, comments and processing instructions ahead of the inner root are dropped, but
    // the line break after it is kept. The declarations taken over stand before the attributes the
    // root already had.
    EXPECT_EQ(p.parts.at("d.xml"),
              "<w:document xmlns:r=\"urn:inner\" xmlns:w=\"" + kW + "\" w:x=\"1\"><w:body/></w:document>\n");
    // A prefix the root declares itself is not declared again; xmlns:pkg never is.
    EXPECT_EQ(p.parts.at("own.xml"), "<w:document xmlns:r=\"urn:r\" xmlns:w=\"urn:own\"/>");
    EXPECT_EQ(p.parts.at("e2.xml"), "");
    // Cut out of the package, the part must still parse by itself, which it can't do if the
    // declaration for w is lost.
    auto d = parse_ns(p.parts.at("d.xml"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name, "w:document");
}

TEST(FlatRead, Base64IsForgivingOfWhiteSpaceAndPadding) {
    // These 25 bytes leave one over after eight groups of three, so the encoded text is 36
    // characters long and ends in two padding signs. The unpadded variant below is therefore 34
    // characters.
    std::string want = "The quick brown fox jumps";
    std::string coded = quirewell::xml::base64::encode(want);
    std::string spaced;
    for (std::size_t i = 0; i < coded.size(); ++i) spaced += std::string(1, coded[i]) + (i % 5 == 0 ? "\r\n \t" : "");
    std::string unpadded = coded.substr(0, coded.find('='));
    std::string with_ref = coded;
    // Writes the first base64 character as a numeric reference, here &#86; for V, so the reader
    // has to resolve references before it decodes.
    with_ref.replace(0, 1, "&#" + std::to_string(int(coded[0])) + ";");
    Package p = read_ok(flat(bin_part("/a", "t", spaced) + bin_part("/b", "t", unpadded) +
                             bin_part("/c", "t", with_ref) + bin_part("/d", "t", "<![CDATA[" + coded + "]]>")));
    for (const char* n : {"a", "b", "c", "d"}) EXPECT_EQ(p.parts.at(n), want) << n;
    // The reference resolves to a plain ampersand, which is outside the base64 alphabet.
    EXPECT_EQ(read_error(flat(bin_part("/bad", "t", "QQ&amp;=="))),
              DocxError::xml("part /bad has invalid base64 data"));
    // Two characters carry 12 bits, of which 8 make the byte. R is 17, or 010001, so its last four
    // bits aren't zero and the data is refused, unlike QQ==.
    EXPECT_EQ(read_error(flat(bin_part("/bad", "t", "QR=="))), DocxError::xml("part /bad has invalid base64 data"));
    // A single character carries 6 bits, too few for one byte.
    EXPECT_EQ(read_error(flat(bin_part("/bad", "t", "Q"))), DocxError::xml("part /bad has invalid base64 data"));
    // The index in the message counts from the start of the part's text, not of the file: the bad
    // byte follows two good characters.
    DocxError utf = read_error(flat(bin_part("/bad", "t", "QQ\xFF")));
    EXPECT_EQ(utf.kind, DocxError::Kind::Xml);
    EXPECT_EQ(utf.detail, "invalid utf-8 sequence of 1 bytes from index 2");
}

TEST(FlatRead, Faults) {
    struct Case {
        std::string bytes;
        DocxError error;
    } cases[] = {
        {"<pkg:package xmlns:pkg=\"urn:other\"/>",
         DocxError::not_zuva("the root element isn't a Flat OPC pkg:package")},
        {"<package/>", DocxError::not_zuva("the root element isn't a Flat OPC pkg:package")},
        {flat(""), DocxError::not_zuva("the Flat OPC package has no parts")},
        {flat(bin_part("/a", "t", "QQ==").substr(0, 20)), DocxError::xml("")},
    };
    for (const auto& c : cases) {
        DocxError e = read_error(c.bytes);
        EXPECT_EQ(e.kind, c.error.kind) << c.bytes;
        // An empty detail in the table means that only the kind of error is compared.
        if (!c.error.detail.empty()) {
            EXPECT_EQ(e.detail, c.error.detail);
        }
    }
}

TEST(FlatRead, StructureLimits) {
    std::string deep;
    // The elements are left open on purpose. The depth limit has to be reported while they are
    // being opened, before the end tag that doesn't match is reached. Together with the package,
    // part and xmlData elements around them, 258 make 261 open elements and are refused, while 257
    // make 260 and pass.
    for (int i = 0; i < 258; ++i) deep += "<x>";
    EXPECT_EQ(read_error(flat(xml_part("/a", "t", deep))), DocxError::limit("XML nesting too deep"));
    std::string ok_deep;
    for (int i = 0; i < 257; ++i) ok_deep += "<x>";
    for (int i = 0; i < 257; ++i) ok_deep += "</x>";
    EXPECT_TRUE(flat::read_package(flat(xml_part("/a", "t", ok_deep))));

    std::string parts;
    // Empty parts count towards the limit though none is kept. Exactly 20,000 get past it and fail
    // only for want of a usable part. One more child brings the limit error, even though it isn't
    // a pkg:part.
    for (int i = 0; i < 20000; ++i) parts += "<pkg:part/>";
    EXPECT_EQ(read_error(flat(parts)), DocxError::not_zuva("the Flat OPC package has no parts"));
    EXPECT_EQ(read_error(flat(parts + "<other/>")), DocxError::limit("more than 20000 parts"));
}

// The elements of one part are not counted against a limit of their own: a document whose
// paragraphs are formatted at every other character, which the reader takes in, is written with
// some 8,450,000 elements in its main part, and the flat file saved from it opens again whole.
TEST(FlatRead, APartOfManyElementsThatWeWroteOpensAgain) {
    // With a new run at every character this makes 2,800,000 runs. Three elements for a run on
    // average are enough to pass the count asserted below.
    constexpr std::size_t kParagraphs = 28'000, kChars = 100;
    doc::Document one = doc::Document::from_text(std::string(kChars, 'a'));
    doc::para::Paragraph p = *one.body.front()->para();
    doc::props::CharProps bold;
    bold.bold = true;
    // A run is a length and its properties. The hundred runs of length 1 must add up to the length
    // of the text.
    const decltype(p.runs)::value_type plain_run{1, doc::props::CharProps{}}, bold_run{1, bold};
    p.runs.clear();
    for (std::size_t i = 0; i < kChars; ++i) p.runs.push_back(i % 2 ? bold_run : plain_run);
    doc::Document d = one;
    const doc::SharedBlock block = doc::para_block(std::move(p));
    // The same block stands at every place in the body, so one comparison with it at the end can
    // check a paragraph that was read back.
    d.body.assign(kParagraphs, block);
    auto written = flat::write(d);
    ASSERT_TRUE(written) << written.error().message();
    std::size_t elements = 0;
    // Counts opening and self-closing tags once, and leaves out end tags and processing
    // instructions.
    for (std::size_t at = written->find('<'); at != std::string::npos; at = written->find('<', at + 1))
        if (at + 1 < written->size() && (*written)[at + 1] != '/' && (*written)[at + 1] != '?') ++elements;
    // Stops the test if the written file ever gets smaller than this, since reading it back would
    // then prove nothing about large parts.
    ASSERT_GT(elements, 8'000'002u) << "the main part holds more elements than a part is allowed as written";
    auto back = flat::read(*written);
    ASSERT_TRUE(back) << back.error().message();
    ASSERT_EQ(back->body.size(), kParagraphs);
    EXPECT_TRUE(*back->body.back()->para() == *block->para());
}

TEST(FlatRead, WhatFollowsTheRootIsIgnoredAndUnfinishedPartsDropped) {
    Package p = read_ok(flat(bin_part("/a", "t", "QQ==")) + "<<< not xml &");
    EXPECT_EQ(p.parts.at("a"), "A");
    // The input ends inside the data of /b with no tag cut in half. That isn't an error: the parts
    // completed before it are kept. A file that breaks off within a tag fails instead, as the
    // Faults test shows.
    Package q = read_ok("<pkg:package xmlns:pkg=\"" + kPkg + "\">" + bin_part("/a", "t", "QQ==") +
                        "<pkg:part pkg:name=\"/b\"><pkg:binaryData>QQ==");
    EXPECT_FALSE(q.parts.contains("b"));
    EXPECT_TRUE(q.parts.contains("a"));
}

TEST(FlatRead, Utf16FilesReadLikeUtf8) {
    std::string bytes = flat(bin_part("/a", "t", "QQ==") + xml_part("/x.xml", "t", "<x/>"));
    Package want = read_ok(bytes);
    EXPECT_EQ(read_ok(utf16(bytes, true)).parts, want.parts);
    // The extra byte is half a UTF-16 unit and must be ignored. Comparing the whole maps covers
    // the generated content types too.
    EXPECT_EQ(read_ok(utf16(bytes, false) + "z").parts, want.parts);
}

TEST(FlatWrite, InlineXmlBase64AndContentTypes) {
    // There is a default for xml and png but none for bin, so odd.bin has to fall back to
    // application/octet-stream.
    std::string ct =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"png\" ContentType=\"image/png\"/>"
        "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "</Types>";
    std::string picture(200, '\x7F');
    // Only word/document.xml can go in as inline XML. The others are kept as binary data because
    // of a DOCTYPE, a type that isn't XML, a second root, or no root element at all.
    PartList parts = {
        {"[Content_Types].xml", ct},
        {"word/document.xml", "<?xml version=\"1.0\"?>\r\n<w:document xmlns:w=\"" + kW + "\"><w:body/></w:document>\n"},
        {"word/media/p.png", picture},
        {"custom.xml", "<!DOCTYPE x><x/>"},
        {"odd.bin", "<x/>"},
        {"broken.xml", "<a></a><b/>"},
        {"decl-only.xml", "<?xml version=\"1.0\"?>  "},
        {"empty.xml", ""},
    };
    std::string out = flat::detail::write_package(parts);
    EXPECT_TRUE(out.starts_with(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<?mso-application progid=\"Word.Document\"?>\n"
        "<pkg:package xmlns:pkg=\"http://schemas.microsoft.com/office/2006/xmlPackage\">"
        "<pkg:part pkg:name=\"/word/document.xml\" pkg:contentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\">"
        "<pkg:xmlData><w:document xmlns:w=\"" +
        kW + "\"><w:body/></w:document>\n</pkg:xmlData></pkg:part>"))
        << out.substr(0, 600);
    EXPECT_TRUE(out.ends_with("</pkg:package>"));
    // The content types part isn't written itself. Its entries live on in the contentType
    // attributes, from which the reader builds a new one, so the loop below skips it.
    EXPECT_EQ(out.find("[Content_Types]"), std::string::npos);
    std::string b64 = quirewell::xml::base64::encode(picture);
    std::string lines;
    // Base64 is broken into lines of 76 characters. The 200 bytes encode to 268 characters, which
    // are three full lines and one of 40, hence three line breaks and none at the end.
    for (std::size_t i = 0; i < b64.size(); i += 76) lines += (i ? "\n" : "") + b64.substr(i, 76);
    EXPECT_EQ(lines.size(), b64.size() + 3);
    EXPECT_NE(
        out.find("<pkg:part pkg:name=\"/word/media/p.png\" pkg:contentType=\"image/png\" pkg:compression=\"store\">"
                 "<pkg:binaryData>" +
                 lines + "</pkg:binaryData>"),
        std::string::npos);
    EXPECT_NE(out.find("pkg:name=\"/custom.xml\" pkg:contentType=\"application/xml\" pkg:compression=\"store\""),
              std::string::npos);
    EXPECT_NE(out.find("pkg:name=\"/odd.bin\" pkg:contentType=\"application/octet-stream\" pkg:compression=\"store\""),
              std::string::npos);
    EXPECT_NE(out.find("pkg:name=\"/broken.xml\" pkg:contentType=\"application/xml\" pkg:compression=\"store\""),
              std::string::npos);
    EXPECT_NE(out.find("pkg:name=\"/decl-only.xml\" pkg:contentType=\"application/xml\" pkg:compression=\"store\""),
              std::string::npos);
    EXPECT_NE(
        out.find(
            "<pkg:part pkg:name=\"/empty.xml\" pkg:contentType=\"application/xml\" pkg:compression=\"store\"><pkg:binaryData></pkg:binaryData>"),
        std::string::npos);

    // What was written reads back to the same parts.
    Package back = read_ok(out);
    for (const auto& [name, data] : parts) {
        if (name == "[Content_Types].xml") continue;
        ASSERT_TRUE(back.parts.contains(name)) << name;
        // Inline XML loses its declaration on the way out, so its bytes differ and the parsed
        // trees are compared. Binary parts must come back byte for byte.
        if (name == "word/document.xml")
            EXPECT_EQ(*parse_ns(back.parts.at(name)), *parse_ns(data));
        else
            EXPECT_EQ(back.parts.at(name), data) << name;
    }
    EXPECT_EQ(xmllint_complaint(out), "");
}

TEST(FlatWrite, UnsafeNamesAreLeftOut) {
    // Has to run before the write, so that the warnings it causes are collected. The parent step
    // and the backslash lead to one warning each.
    watch_warnings();
    std::string out = flat::detail::write_package({{"ok.bin", "1"}, {"../up.bin", "2"}, {"a\\b.bin", "3"}});
    EXPECT_NE(out.find("/ok.bin"), std::string::npos);
    EXPECT_EQ(out.find("up.bin"), std::string::npos);
    EXPECT_EQ(out.find("b.bin"), std::string::npos);
    EXPECT_EQ(warnings().size(), 2u);
}

// Real flat packages open, and a real package written flat and read back keeps its parts.
TEST(FlatRealFiles, OpenAndRoundTrip) {
    for (const char* name : {"docx-flat/HelloWorldFlatOpc.xml", "docx-flat/header_first-and-odd-even.xml"}) {
        SCOPED_TRACE(name);
        std::string bytes = read_fixture(name);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(flat::sniff_xml(bytes), flat::XmlKind::Flat);
        Package p = read_ok(bytes);
        ASSERT_NE(p.get("word/document.xml"), nullptr);
        auto doc = p.xml("word/document.xml");
        // Two things are checked: that parsing raised no error, and that there is a document in
        // the result.
        ASSERT_TRUE(doc && *doc) << (doc ? "" : doc.error().message());
        EXPECT_EQ((*doc)->name, "w:document");
        Rels rels = p.rels("");
        ASSERT_NE(rels.list.size(), 0u);
        EXPECT_EQ(ContentTypes::read(p).of("word/document.xml"),
                  "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
        // In these two fixtures every part is XML, and so is the content types part the reader
        // adds.
        for (const auto& [part, data] : p.parts) EXPECT_TRUE(parse_ns(data)) << part;
    }
    auto zip = Package::open(read_fixture("docx/VariousPictures.docx"));
    ASSERT_TRUE(zip);
    PartList list(zip->parts.begin(), zip->parts.end());
    std::string out = flat::detail::write_package(list);
    Package back = read_ok(out);
    for (const auto& [name, data] : zip->parts) {
        if (name == "[Content_Types].xml") continue;
        ASSERT_TRUE(back.parts.contains(name)) << name;
        if (is_xml_entry(name))
            EXPECT_EQ(*parse_ns(back.parts.at(name)), *parse_ns(data)) << name;
        else
            EXPECT_EQ(back.parts.at(name), data) << name;
    }
    // The type travels from the table in the zip to an attribute in the flat file and back into a
    // generated table, so this covers both conversions.
    EXPECT_EQ(ContentTypes::read(back).of("word/media/image5.jpeg"),
              ContentTypes::read(*zip).of("word/media/image5.jpeg"));
}

}  // namespace
