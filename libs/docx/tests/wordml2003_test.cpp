/*
 * Checks the conversion of 2003 single-file XML documents into a package of separate parts, and
 * the reading of such files into the document model. Most tests build a small document as a
 * string: doc() wraps a fragment in the root element, convert_ok() runs the converter, and
 * part_xml() or body_xml() parses a resulting part for comparison. A few tests call the
 * converter's naming and list helpers directly, and others go through read_xml() to see what
 * reaches the model. The real-file tests depend on a fixture document and, for one extra check, on
 * external tools. The tests share no mutable state, so they can run in any order.
 */
#include "docx/forms/wordml2003.hpp"
#include "docx/common/names.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include <fmt/core.h>

#include "doc/model/paragraph.hpp"
#include "docx/forms/flat.hpp"
#include "docx/forms/xml_entry.hpp"
#include "helpers.hpp"
#include "xml/base64.hpp"
#include "zip/crc32.hpp"

using namespace quirewell::docx;
using namespace quirewell::docx::testing;

namespace {

// Here w is bound to the 2003 namespace, while the converted parts bind the same prefix to the
// 2006 one. Fragments below use these prefixes without declaring them; a prefix outside this list,
// such as r or st, has to be declared in the fragment itself.
const std::string kNs =
    "xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\" "
    "xmlns:wx=\"http://schemas.microsoft.com/office/word/2003/auxHint\" "
    "xmlns:aml=\"http://schemas.microsoft.com/aml/2001/core\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\"";

// The fragment is pasted in unescaped, so it must already be well-formed XML, with entities such
// as &amp; written out.
std::string doc(const std::string& inner) { return "<w:wordDocument " + kNs + ">" + inner + "</w:wordDocument>"; }

// A failed conversion is recorded with its message but doesn't stop the test: the caller carries
// on with an empty Package, so its later checks on parts fail as well.
Package convert_ok(const std::string& xml) {
    auto p = wordml2003::convert(xml);
    EXPECT_TRUE(p) << (p ? "" : p.error().message());
    return p ? std::move(*p) : Package{};
}

// The result has two layers, both tested before use: the outer one tells whether reading worked,
// the inner one whether there is such a part. If either is missing the test is marked as failed
// and an empty element comes back, which has no children for a caller to look up.
El part_xml(const Package& p, const std::string& name) {
    auto e = p.xml(name);
    EXPECT_TRUE(e && *e) << name;
    return e && *e ? **e : El();
}

// Parses a 2003 fragment the way the converter sees it.
El parse2003(const std::string& inner) {
    // The 2003 bindings are passed as extra ones on top of those that kNs declares. The w:x
    // wrapper exists only to carry the declarations; its first child element is returned, so the
    // fragment must hold at least one element, and further ones are ignored.
    Bindings extra(names::w2003_namespaces.begin(), names::w2003_namespaces.end());
    auto r = parse_ns("<w:x " + kNs + ">" + inner + "</w:x>", extra);
    EXPECT_TRUE(r);
    return r ? *r->els().at(0) : El();
}

// Joins the body's child nodes without the w:body tag itself, so tests can search for runs of
// sibling elements as one string. Text directly between elements is added as it is, which means
// stray text left behind by the converter would break such a match.
std::string body_xml(const Package& p) {
    El d = part_xml(p, "word/document.xml");
    std::string out;
    for (const Node& n : d.child("w:body")->nodes) out += n.el() ? n.el()->to_xml() : *n.text();
    return out;
}

TEST(Wordml2003Convert, EmptyBodyGivesTheMinimalPackage) {
    Package p = convert_ok(doc("<w:body/>"));
    std::vector<std::string> names;
    for (const auto& [k, v] : p.parts) names.push_back(k);
    // The expected names stand in byte order: '[' (0x5B) comes before '_' (0x5F), which comes
    // before 'w'. Comparing the whole list also proves that no numbering, notes or settings part
    // is written when the source has none.
    EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels",
                                               "word/document.xml", "word/styles.xml"}));
    // This can be asked of each part only because the package holds no pictures, whose bytes are
    // stored without an XML declaration.
    for (const auto& [k, v] : p.parts)
        EXPECT_TRUE(v.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n")) << k;
    El styles = part_xml(p, "word/styles.xml");
    EXPECT_EQ(styles.name, "w:styles");
    EXPECT_TRUE(styles.nodes.empty());
    // Story roots carry the body declarations and nothing else.
    EXPECT_EQ(styles.attrs, (Attrs{{"mc:Ignorable", "w14 w15 wp14"}}));
    // Looks at the raw text because the parsed element doesn't list namespace declarations among
    // its attributes, as the comparison just above shows.
    EXPECT_TRUE(p.parts.at("word/styles.xml")
                    .find("<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                          "xmlns:r=") != std::string::npos);
    El body = *part_xml(p, "word/document.xml").child("w:body");
    EXPECT_TRUE(body.nodes.empty() && body.attrs.empty());
    Rels rels = p.rels("word/document.xml");
    ASSERT_EQ(rels.list.size(), 1u);
    // Targets come back as full part names, word/styles.xml and not styles.xml, so they can be
    // compared directly with keys of p.parts. The empty name passed further down asks for the
    // relationships of the package itself.
    EXPECT_EQ(rels.list[0], (Rel{"rId1", std::string(names::rel_styles), "word/styles.xml", false}));
    Rels package_rels = p.rels("");
    ASSERT_EQ(package_rels.list.size(), 1u);
    EXPECT_EQ(package_rels.list[0], (Rel{"rId1", std::string(names::rel_office_document), "word/document.xml", false}));
    // Compares the exact bytes, so the order is fixed too: extension defaults first, then one
    // override for each part that needs its own type.
    EXPECT_EQ(
        p.parts.at("[Content_Types].xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "<Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
        "</Types>");
}

TEST(Wordml2003Convert, RootMustBeTheDocumentElement) {
    // The namespace is right and only the element name is wrong, so the error shows it under the w
    // prefix. In the next case the namespace is unknown, and the name is reported with ? in place
    // of a prefix. The detail field holds only the part of the message after the general text.
    auto r = wordml2003::convert("<w:document xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\"/>");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "not a Dore document: root element is w:document");
    auto other_ns = wordml2003::convert("<wordDocument xmlns=\"urn:x\"/>");
    EXPECT_EQ(other_ns.error().detail, "root element is ?:wordDocument");
    // The namespace under another prefix, or as the default, is read as w.
    EXPECT_TRUE(
        wordml2003::convert("<d:wordDocument xmlns:d=\"http://schemas.microsoft.com/office/word/2003/wordml\"/>"));
    EXPECT_TRUE(wordml2003::convert("<wordDocument xmlns=\"http://schemas.microsoft.com/office/word/2003/wordml\"/>"));
    // Input that isn't well-formed is reported as an XML error, not as a wrong root element.
    EXPECT_EQ(wordml2003::convert("<w:wordDocument").error().kind, DocxError::Kind::Xml);
}

TEST(Wordml2003Convert, Pictures) {
    // Has to run before the conversion, whose one expected warning is compared further down.
    watch_warnings();
    std::string png = "\x89PNG\r\n\x1a\n0000";
    std::string gif = "GIF89a..";
    // 44 bytes is the shortest length that has room for the mark at offsets 40 to 43. The start of
    // the data is plain filler, so this picture is recognised by the mark alone.
    std::string emf(44, 'e');
    emf.replace(40, 4, " EMF");
    std::string tiff = "II*\0abcd";
    std::string coded_png = quirewell::xml::base64::encode(png);
    // Puts a line break and spaces after the first four characters, as in files that wrap their
    // base64. The decoded part must still equal png exactly.
    std::string broken = coded_png.substr(0, 4) + "\n  " + coded_png.substr(4);
    std::string inner =
        "<w:body><w:p><w:r><w:pict><v:shape><v:imagedata src=\"wordml://1.gif\" r:id=\"old\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" o:title=\"t\"/></v:shape>"
        "<w:binData w:name=\"wordml://1.gif\">" +
        broken +
        "</w:binData></w:pict></w:r></w:p>"
        "<w:binData w:name=\"wordml://1.gif\">" +
        quirewell::xml::base64::encode(gif) +
        "</w:binData>"
        "<w:binData w:name=\"scan.TIFF\">" +
        quirewell::xml::base64::encode(tiff) +
        "</w:binData>"
        "<w:binData w:name=\"x.rels\">" +
        quirewell::xml::base64::encode("zz") +
        "</w:binData>"
        "<w:binData w:name=\"noext\">" +
        quirewell::xml::base64::encode("zz") +
        "</w:binData>"
        "<w:binData w:name=\"meta.bin\">" +
        quirewell::xml::base64::encode(emf) +
        "</w:binData>"
        "<w:binData w:name=\"bad\">Q!==</w:binData>"
        "<w:binData w:name=\"stray.dat\">Zh==</w:binData>"
        "<w:binData>" +
        quirewell::xml::base64::encode(gif) +
        "</w:binData>"
        "<w:p><v:imagedata src=\"unknown\"/></w:p></w:body>";
    Package p = convert_ok(doc(inner));
    // The data outranks the name: the picture is called 1.gif but holds PNG bytes, so the part
    // ends in .png. Where no signature decides, the name's extension is used in lower case, so
    // scan.TIFF becomes .tiff.
    EXPECT_EQ(p.parts.at("word/media/image1.png"), png);
    EXPECT_EQ(p.parts.at("word/media/image2.tiff"), tiff);
    // The picture named x.rels becomes .bin: with its own extension it would fall under the
    // package's default content type for relationships. A name without an extension gets .bin as
    // well.
    EXPECT_EQ(p.parts.at("word/media/image3.bin"), "zz");
    EXPECT_EQ(p.parts.at("word/media/image4.bin"), "zz");
    EXPECT_EQ(p.parts.at("word/media/image5.emf"), emf);
    // Zh== stands for the values 25 and 33, or 011001 100001 in bits. The first eight bits,
    // 01100110, are the letter f, and the remaining 0001 is dropped. The number is 6 because the
    // undecodable picture before it used up none.
    EXPECT_EQ(p.parts.at("word/media/image6.dat"), "f");  // stray low bits are ignored
    EXPECT_EQ(p.parts.count("word/media/image7.gif"), 0u);
    EXPECT_EQ(
        warnings(),
        (std::vector<std::string>{"quirewell_docx::wordml2003 wordml2003: skipping picture bad: invalid base64"}));

    El body = *part_xml(p, "word/document.xml").child("w:body");
    const El* image = body.find("v:imagedata");
    ASSERT_NE(image, nullptr);
    // The old r:id is removed and the new one appended at the end, so the element doesn't carry
    // the attribute twice, which would make the XML malformed. The src attribute stays as it was.
    EXPECT_EQ(image->attrs.back(), (Attr{"r:id", "rId1"}));
    EXPECT_EQ(image->attr("src"), "wordml://1.gif");
    EXPECT_EQ(std::count_if(image->attrs.begin(), image->attrs.end(), [](const Attr& a) { return a.first == "r:id"; }),
              1);
    EXPECT_EQ(p.rels("word/document.xml").by_id("rId1")->target, "word/media/image1.png");
    // Picture data must be gone from the body wherever it stood, inside w:pict or directly between
    // paragraphs.
    EXPECT_EQ(body.find("w:binData"), nullptr);
    std::string ct = p.parts.at("[Content_Types].xml");
    std::size_t bin = ct.find("Extension=\"bin\" ContentType=\"application/octet-stream\"");
    std::size_t emf_at = ct.find("Extension=\"emf\" ContentType=\"image/x-emf\"");
    std::size_t png_at = ct.find("Extension=\"png\" ContentType=\"image/png\"");
    std::size_t tiff_at = ct.find("Extension=\"tiff\" ContentType=\"application/octet-stream\"");
    // The defaults are listed alphabetically by extension. Two .bin parts exist here, which is why
    // the next check looks for a second entry.
    EXPECT_TRUE(bin != std::string::npos && bin < emf_at && emf_at < png_at && png_at < tiff_at) << ct;
    EXPECT_EQ(ct.find("Extension=\"bin\"", bin + 1), std::string::npos);  // each extension once
}

// A picture is named by the first signature its bytes match, in a fixed order: a bitmap or a
// JPEG picture whose bytes 40 to 43 read " EMF" stays a bitmap or a JPEG picture.
TEST(Wordml2003Convert, PictureSignaturesInOrder) {
    // Pads the head with dots to 44 bytes and then writes the mark at offset 40: "BM" gets 42
    // dots, of which the last four are overwritten. The head must be no longer than 40 bytes, or
    // the mark would cover part of it; beyond 44 the subtraction would wrap around.
    auto with_emf_mark = [](std::string head) {
        std::string data = head + std::string(44 - head.size(), '.');
        data.replace(40, 4, " EMF");
        return data;
    };
    // Heads that contain zero bytes are built with an explicit length of 4, because a string made
    // from a plain literal ends at the first zero. All the cases share the name 1.dat, so the
    // extension in the result can come only from the data.
    const struct {
        std::string data;
        const char* part;
    } cases[] = {
        {with_emf_mark("BM"), "word/media/image1.bmp"},
        {with_emf_mark("\xFF\xD8\xFF\xE0"), "word/media/image1.jpeg"},
        {with_emf_mark(std::string("\x01\0\0\0", 4)), "word/media/image1.emf"},
        {std::string("\x01\0\x09\0", 4) + "wmf data", "word/media/image1.wmf"},
    };
    for (const auto& c : cases) {
        Package p =
            convert_ok(doc("<w:body><w:p><w:r><w:pict><w:binData w:name=\"wordml://1.dat\">" +
                           quirewell::xml::base64::encode(c.data) + "</w:binData></w:pict></w:r></w:p></w:body>"));
        ASSERT_TRUE(p.parts.contains(c.part)) << c.part;
        EXPECT_EQ(p.parts.at(c.part), c.data) << c.part;
    }
}

// A gzip member holding `data` in one stored block; `name` adds the optional file name field.
std::string gzipped(const std::string& data, bool name = false, std::uint32_t crc_change = 0) {
    // Writes the lowest n bytes of v, least significant first, as gzip stores its numbers: le(60,
    // 2) gives 3C 00.
    auto le = [](std::uint32_t v, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out.push_back(char(v >> (8 * i) & 0xFF));
        return out;
    };
    // The ten-byte gzip header: two identifying bytes, the method, the flags, four bytes of time
    // and two more fields. Flag value 8 announces a file name. The explicit lengths matter, since
    // "\x00\xFF" read as an ordinary C string would be empty.
    std::string out = std::string("\x1F\x8B\x08", 3) + char(name ? 8 : 0) + le(0, 4) + std::string("\x00\xFF", 2);
    // Ten bytes are the nine characters of the name and the zero that ends it; a reader finds the
    // start of the compressed data by that zero.
    if (name) out += std::string("chart.emf\0", 10);
    const auto n = std::uint32_t(data.size());
    // The byte 01 marks a final, uncompressed block. The length follows, then its bitwise
    // complement: 60 bytes of data give 01 3C 00 C3 FF. The length has only two bytes, so data may
    // be at most 65,535 bytes long.
    out += "\x01" + le(n, 2) + le(~n & 0xFFFF, 2) + data;
    // The trailer holds the checksum and the uncompressed length. A crc_change other than 0 spoils
    // just the checksum and leaves the data itself readable.
    out += le(quirewell::zip::crc32(0, data) ^ crc_change, 4) + le(n, 4);
    return out;
}

// Compressed metafiles (.emz, .wmz) are kept as the metafiles they hold, so that they show as
// pictures; a member that does not check out, or holds no metafile, stays as it came.
TEST(Wordml2003Convert, CompressedMetafilesAreKeptInflated) {
    std::string emf(60, 'e');
    emf.replace(0, 4, std::string("\x01\0\0\0", 4));
    emf.replace(40, 4, " EMF");
    const std::string wmf = std::string("\xD7\xCD\xC6\x9A", 4) + std::string(40, 'w');
    // The first two cases inflate, the second one having to skip the file name field. The other
    // three keep their bytes and the .emz extension: one has a single checksum bit flipped, one
    // holds no metafile, and one is cut to 30 bytes, which is 10 of header, 5 of block header and
    // 15 of the 60 data bytes.
    struct Case {
        const char* name;
        std::string data;
        const char* part;
        std::string want;
    } cases[] = {
        {"wordml://06000001.emz", gzipped(emf), "word/media/image1.emf", emf},
        {"wordml://06000002.wmz", gzipped(wmf, true), "word/media/image1.wmf", wmf},
        {"wordml://06000003.emz", gzipped(emf, false, 1), "word/media/image1.emz", gzipped(emf, false, 1)},
        {"wordml://06000004.emz", gzipped("not a metafile"), "word/media/image1.emz", gzipped("not a metafile")},
        {"wordml://06000005.emz", gzipped(emf).substr(0, 30), "word/media/image1.emz", gzipped(emf).substr(0, 30)},
    };
    for (const Case& c : cases) {
        // The picture data comes before the image that uses it, the reverse of the order in the
        // Pictures test; the reference has to resolve both ways.
        std::string inner = std::string("<w:body><w:p><w:r><w:pict><w:binData w:name=\"") + c.name + "\">" +
                            quirewell::xml::base64::encode(c.data) + "</w:binData><v:shape><v:imagedata src=\"" +
                            c.name + "\"/></v:shape></w:pict></w:r></w:p></w:body>";
        Package p = convert_ok(doc(inner));
        ASSERT_TRUE(p.parts.contains(c.part)) << c.name;
        EXPECT_EQ(p.parts.at(c.part), c.want) << c.name;
        // The relationship must follow the new name: after inflating, a target that still ended in
        // .emz would point at no part.
        EXPECT_EQ(p.rels("word/document.xml").by_id("rId1")->target, c.part) << c.name;
    }
}

TEST(Wordml2003Convert, PictureLimits) {
    // Four base64 characters make three bytes, so this decodes to 357,913,944 / 4 * 3 =
    // 268,435,458 bytes, two more than 256 MiB. The next shorter valid length, four characters
    // less, would stay below it. The test needs several hundred megabytes of memory for the string
    // and its copies.
    std::string big(357'913'944, 'A');
    auto r = wordml2003::convert(doc("<w:binData w:name=\"huge\">" + big + "</w:binData>"));
    // Too large a picture fails the whole conversion, while one with invalid base64 is skipped
    // with a warning.
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), DocxError::limit("picture huge is larger than the size limit"));
}

TEST(Wordml2003Convert, SectionsStylesListsAndProperties) {
    // The fragment mixes usable entries with ones that must vanish: a blank title, a list
    // definition without an id, a list without w:ilst, and elements such as w:latentStyles and
    // w:other.
    std::string inner =
        "<o:DocumentProperties><o:Title>  </o:Title><o:Author> Ann &amp; Bo </o:Author><o:Revision>3</o:Revision>"
        "<o:Pages>2</o:Pages></o:DocumentProperties>"
        "<w:fonts><w:defaultFonts w:ascii=\"Calibri\" w:fareast=\"MS Mincho\" w:h-ansi=\"Calibri\" wx:x=\"1\"/>"
        "<w:font w:name=\"Calibri\"/></w:fonts>"
        "<w:lists><w:listDef w:listDefId=\"0\"><w:lsid w:val=\"1234\"/><w:plt w:val=\"HybridMultilevel\"/>"
        "<w:lvl w:ilvl=\"0\"><w:nfc w:val=\"23\"/></w:lvl></w:listDef>"
        "<w:listDef w:listDefId=\"1\"><w:plt w:val=\"Multilevel\"/><w:plt/><w:listStyleLink/></w:listDef><w:listDef/>"
        "<w:list w:ilfo=\"1\"><w:ilst w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"/><w:other/></w:list>"
        "<w:list w:ilfo=\"2\"/></w:lists>"
        "<w:styles><w:versionOfBuiltInStyleNames w:val=\"7\"/><w:latentStyles/>"
        "<w:style w:type=\"paragraph\" w:default=\"on\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
        "<w:rPr><w:sz-cs w:val=\"20\"/><w:lang w:fareast=\"JA\"/></w:rPr></w:style></w:styles>"
        "<w:docPr><w:footnotePr/></w:docPr>"
        "<w:body><wx:sect><w:p><w:pPr><w:sectPr><w:pgSz/></w:sectPr></w:pPr></w:p><w:sectPr w:rsidR=\"1\"><w:pgSz/></w:sectPr>"
        "<wx:sub-section><w:p/><w:sectPr><w:hdr w:type=\"odd\"><w:p/></w:hdr><w:pgSz w:w=\"1\"/>"
        "<w:hdr w:type=\"first\"><w:p/></w:hdr><w:ftr w:type=\"odd\"><w:p/></w:ftr></w:sectPr></wx:sub-section></wx:sect></w:body>";
    Package p = convert_ok(doc(inner));

    El body = *part_xml(p, "word/document.xml").child("w:body");
    auto els = body.els();
    // The wx:sect and wx:sub-section wrappers dissolve into the body. Of the two section
    // properties that stood directly in them only the last is left, recognisable by w:w="1",
    // because a body may end in just one.
    ASSERT_EQ(els.size(), 3u);
    EXPECT_EQ(els[0]->name, "w:p");
    EXPECT_NE(els[0]->find("w:sectPr"), nullptr);  // inside paragraph properties: untouched
    EXPECT_EQ(els[1]->name, "w:p");
    const El& sect = *els[2];
    EXPECT_EQ(sect.name, "w:sectPr");
    auto sect_children = sect.els();
    ASSERT_EQ(sect_children.size(), 4u);
    // Each header or footer moves to a part of its own and leaves a reference behind, with type
    // odd turned into default. The references go first, although w:pgSz stood between the headers
    // in the source.
    EXPECT_EQ(sect_children[0]->to_xml(), "<w:headerReference w:type=\"default\" r:id=\"rId1\"/>");
    EXPECT_EQ(sect_children[1]->to_xml(), "<w:headerReference w:type=\"first\" r:id=\"rId2\"/>");
    EXPECT_EQ(sect_children[2]->to_xml(), "<w:footerReference w:type=\"default\" r:id=\"rId3\"/>");
    EXPECT_EQ(sect_children[3]->to_xml(), "<w:pgSz w:w=\"1\"/>");
    // Headers and footers share one counter, which is why the footer is number 3 and not 1.
    for (const char* part : {"word/header1.xml", "word/header2.xml", "word/footer3.xml"})
        EXPECT_TRUE(p.parts.contains(part)) << part;
    EXPECT_EQ(part_xml(p, "word/footer3.xml").name, "w:ftr");

    Rels rels = p.rels("word/document.xml");
    std::vector<std::string> targets;
    for (const Rel& r : rels.list) targets.push_back(r.target);
    // The order shows the sequence of work: header and footer links are added while the body is
    // converted, styles and numbering after it. The ids in the references above depend on this
    // order.
    EXPECT_EQ(targets, (std::vector<std::string>{"word/header1.xml", "word/header2.xml", "word/footer3.xml",
                                                 "word/styles.xml", "word/numbering.xml"}));

    El styles = part_xml(p, "word/styles.xml");
    // The default fonts of w:fonts become the document defaults, placed ahead of the styles. The
    // wx attribute is dropped on the way.
    EXPECT_EQ(
        styles.els().at(0)->to_xml(),
        "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Calibri\" w:eastAsia=\"MS Mincho\" w:hAnsi=\"Calibri\"/>"
        "</w:rPr></w:rPrDefault></w:docDefaults>");
    // Two elements are the defaults and the one style; the version and latent-style entries leave
    // nothing behind.
    ASSERT_EQ(styles.els().size(), 2u);
    EXPECT_EQ(styles.els()[1]->to_xml(),
              "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
              "<w:rPr><w:szCs w:val=\"20\"/><w:lang w:eastAsia=\"JA\"/></w:rPr></w:style>");

    El numbering = part_xml(p, "word/numbering.xml");
    std::string num;
    for (const El* e : numbering.els()) num += e->to_xml();
    // A w:plt without a value counts as multilevel, and a w:listStyleLink without one keeps an
    // empty value. The list with ilfo 2 names no definition to point at, so no w:num is written
    // for it.
    EXPECT_EQ(
        num,
        "<w:abstractNum w:abstractNumId=\"0\"><w:nsid w:val=\"1234\"/><w:multiLevelType w:val=\"hybridMultilevel\"/>"
        "<w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/></w:lvl></w:abstractNum>"
        "<w:abstractNum w:abstractNumId=\"1\"><w:multiLevelType w:val=\"multilevel\"/><w:multiLevelType w:val=\"multilevel\"/>"
        "<w:numStyleLink w:val=\"\"/></w:abstractNum>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"/></w:num>");

    // Property texts are trimmed, and one that is blank after that, like the title here, is left
    // out. The page count isn't carried over either.
    EXPECT_EQ(p.parts.at("docProps/core.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
              "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\">"
              "<dc:creator>Ann &amp; Bo</dc:creator><cp:revision>3</cp:revision></cp:coreProperties>");
    Rels package_rels = p.rels("");
    ASSERT_EQ(package_rels.list.size(), 2u);
    EXPECT_EQ(package_rels.list[1].target, "docProps/core.xml");
    EXPECT_EQ(ContentTypes::read(p).of("docProps/core.xml"),
              "application/vnd.openxmlformats-package.core-properties+xml");
    EXPECT_EQ(ContentTypes::read(p).of("word/footer3.xml"),
              "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml");
}

TEST(Wordml2003Convert, NotesCommentsHyperlinksAndRevisions) {
    // The annotations use ids that can't be read as numbers in range, a negative one, and one
    // shared by the three pieces of a comment. The same link address occurs in a footnote and
    // several times in the body, to show that relationships are kept for each part separately.
    std::string inner =
        "<w:body><w:p>"
        "<w:r><w:footnote><w:p><w:r><w:t>one</w:t></w:r></w:p></w:footnote></w:r>"
        "<w:r><w:endnote><w:p/></w:endnote></w:r>"
        "<w:r><w:footnote w:type=\"separator\"/></w:r>"
        "<w:r><w:footnote><w:p><w:hlink w:dest=\"http://x/\"><w:r/></w:hlink></w:p></w:footnote></w:r>"
        "<aml:annotation aml:id=\"7\" w:type=\"Word.Comment.Start\"/>"
        "<aml:annotation aml:id=\"7\" aml:author=\"A\" aml:createdate=\"2016-01-01T00:00:00Z\" w:initials=\"AB\" w:type=\"Word.Comment\">"
        "<aml:content><w:p><w:r><w:t>c</w:t></w:r></w:p></aml:content></aml:annotation>"
        "<aml:annotation aml:id=\"7\" w:type=\"Word.Comment.End\"/>"
        "<aml:annotation aml:id=\"x\" w:type=\"Word.Bookmark.Start\" w:name=\"bm\"/>"
        "<aml:annotation aml:id=\"99999999999999999999\" w:type=\"Word.Bookmark.End\"/>"
        "<aml:annotation aml:id=\"-3\" aml:author=\"B\" w:type=\"Word.Insertion\"><aml:content><w:r><w:t>in</w:t></w:r></aml:content></aml:annotation>"
        "<aml:annotation aml:id=\"4\" w:type=\"Word.Deletion\"/>"
        "<aml:annotation aml:id=\"5\" w:type=\"Word.Formatting\"><aml:content><w:r/></aml:content></aml:annotation>"
        "<w:hlink w:dest=\"http://x/\" w:bookmark=\"b\" w:screenTip=\"tip\" w:target=\"_blank\" w:other=\"o\"><w:r/></w:hlink>"
        "<w:hlink w:dest=\"http://x/\"/><w:hlink w:dest=\"\" w:bookmark=\"only\"/>"
        "<w:smartTag xmlns:st=\"urn:smart\"/><st:place xmlns:st=\"urn:smart\"> <st:City><w:r><w:t>Seattle</w:t></w:r>"
        "</st:City></st:place>"
        "<w:r wx:hint=\"1\"><wx:font/><w:t>kept</w:t></w:r>"
        "</w:p></w:body>";
    Package p = convert_ok(doc(inner));
    std::string body = body_xml(p);
    // Footnotes and endnotes draw on one counter: 1 is a footnote, 2 the endnote, 3 the next
    // footnote. The separator in between takes no number.
    EXPECT_NE(body.find("<w:footnoteReference w:id=\"1\"/>"), std::string::npos);
    EXPECT_NE(body.find("<w:endnoteReference w:id=\"2\"/>"), std::string::npos);
    EXPECT_NE(body.find("<w:footnoteReference w:id=\"3\"/>"), std::string::npos);
    EXPECT_EQ(body.find("w:id=\"4\"/></w:r><w:r><w:footnote"), std::string::npos);
    EXPECT_NE(
        body.find("<w:commentRangeStart w:id=\"7\"/><w:commentReference w:id=\"7\"/><w:commentRangeEnd w:id=\"7\"/>"),
        std::string::npos);
    // Neither x nor the twenty-digit number fits an id, so both become 0; in this way start and
    // end still match. The id -3 of the insertion is readable and stays.
    EXPECT_NE(body.find("<w:bookmarkStart w:id=\"0\" w:name=\"bm\"/><w:bookmarkEnd w:id=\"0\"/>"), std::string::npos);
    EXPECT_NE(body.find("<w:ins w:id=\"-3\" w:author=\"B\"><w:r><w:t>in</w:t></w:r></w:ins><w:del w:id=\"4\"/>"),
              std::string::npos);
    EXPECT_EQ(body.find("Formatting"), std::string::npos);
    // Links to the same address in one part share a relationship, so rId1 appears twice. An empty
    // address gives no r:id at all, just the anchor, and the unknown attribute w:other is dropped.
    EXPECT_NE(
        body.find(
            "<w:hyperlink r:id=\"rId1\" w:anchor=\"b\" w:tooltip=\"tip\" w:tgtFrame=\"_blank\"><w:r/></w:hyperlink>"
            "<w:hyperlink r:id=\"rId1\"/><w:hyperlink w:anchor=\"only\"/>"),
        std::string::npos)
        << body;
    // A smart tag's runs are the document's text: they stay where the tag stood, the tag goes.
    EXPECT_NE(body.find("<w:smartTag/><w:r><w:t>Seattle</w:t></w:r><w:r><w:t>kept</w:t></w:r>"), std::string::npos)
        << body;
    EXPECT_EQ(body.find("City"), std::string::npos);
    EXPECT_NE(body.find("<w:r><w:t>kept</w:t></w:r>"), std::string::npos);

    El footnotes = part_xml(p, "word/footnotes.xml");
    // The footnotes part skips from 1 to 3, since the endnote holds number 2 in its own part. The
    // ids must agree with the references in the body.
    ASSERT_EQ(footnotes.els().size(), 2u);
    EXPECT_EQ(footnotes.els()[0]->attr("w:id"), "1");
    EXPECT_EQ(footnotes.els()[1]->attr("w:id"), "3");
    // The hyperlink inside a footnote belongs to the footnotes part.
    Rels note_rels = p.rels("word/footnotes.xml");
    ASSERT_EQ(note_rels.list.size(), 1u);
    EXPECT_TRUE(note_rels.list[0].external);
    El comments = part_xml(p, "word/comments.xml");
    EXPECT_EQ(
        comments.els().at(0)->to_xml(),
        "<w:comment w:id=\"7\" w:author=\"A\" w:date=\"2016-01-01T00:00:00Z\" w:initials=\"AB\"><w:p><w:r><w:t>c</w:t></w:r></w:p></w:comment>");
    Rels rels = p.rels("word/document.xml");
    std::vector<std::string> kinds;
    // Keeps just the last segment of the relationship type's address, such as "styles", to make
    // the comparison readable.
    for (const Rel& r : rels.list) kinds.push_back(r.kind.substr(r.kind.rfind('/') + 1));
    EXPECT_EQ(kinds, (std::vector<std::string>{"hyperlink", "styles", "footnotes", "endnotes", "comments"}));
}

// Smart tags and custom XML of namespaces the format does not know wrap the document's own text:
// a place name marked as a smart tag, a paragraph inside a custom element, are read as text.
TEST(Wordml2003Convert, TheTextInsideSmartTagsAndCustomXmlIsRead) {
    const std::string xml =
        doc("<w:body><w:p><w:r><w:t>Meet me in </w:t></w:r>"
            "<st1:place xmlns:st1=\"urn:schemas-microsoft-com:office:smarttags\"><st1:City><w:r><w:rPr><w:b/></w:rPr>"
            "<w:t>Seattle</w:t></w:r></st1:City></st1:place><w:r><w:t>.</w:t></w:r></w:p>"
            "<ns0:letter xmlns:ns0=\"urn:example:letters\"><w:p><w:r><w:t>Custom</w:t></w:r></w:p></ns0:letter>"
            "</w:body>");
    // Unlike the tests above, this one goes all the way to the document model, so it also covers
    // the reading of the converted package.
    auto d = read_xml(xml);
    ASSERT_TRUE(d) << d.error().message();
    const std::string text = d->story_text(quirewell::doc::StoryRef::Body(), false);
    // The 26 characters are "Meet me in Seattle." with 19, the line break, and "Custom" with 6.
    // Whatever follows the second paragraph's text is left open.
    EXPECT_EQ(text.substr(0, 26), "Meet me in Seattle.\nCustom") << text;
    const auto* p = d->para(quirewell::doc::StoryRef::Body(), quirewell::doc::Path{0});
    ASSERT_TRUE(p);
    // Three runs mean that the tagged word stays separate from its neighbours and keeps its own
    // bold property.
    ASSERT_EQ(p->runs.size(), 3u);
    EXPECT_EQ(p->runs[1].props->bold, true);
}

TEST(Wordml2003Names, KeepRenameAndNumberFormats) {
    // Some names, like vmerge and fareast, have their own replacements. Otherwise a hyphen is
    // removed and the letter after it capitalised; a trailing hyphen disappears and a double one
    // acts as one. Names with a prefix other than w are returned unchanged, hyphens included.
    EXPECT_EQ(wordml2003::rename("w:vmerge"), "w:vMerge");
    EXPECT_EQ(wordml2003::rename("w:fareast"), "w:eastAsia");
    EXPECT_EQ(wordml2003::rename("w:first-line-chars"), "w:firstLineChars");
    EXPECT_EQ(wordml2003::rename("w:line-rule"), "w:lineRule");
    EXPECT_EQ(wordml2003::rename("w:trail-"), "w:trail");
    EXPECT_EQ(wordml2003::rename("w:a--b"), "w:aB");
    EXPECT_EQ(wordml2003::rename("o:spid-x"), "o:spid-x");
    EXPECT_EQ(wordml2003::rename("xml:space"), "xml:space");
    // keep rejects the wx and aml prefixes and the ? that marks an unknown namespace. Names
    // without a prefix pass.
    EXPECT_TRUE(wordml2003::keep("plain"));
    EXPECT_TRUE(wordml2003::keep("xml:space"));
    EXPECT_TRUE(wordml2003::keep("cx8:x"));
    EXPECT_FALSE(wordml2003::keep("wx:font"));
    EXPECT_FALSE(wordml2003::keep("aml:content"));
    EXPECT_FALSE(wordml2003::keep("?:tag"));

    // Surrounding spaces and a leading plus sign are accepted, so " 4 " and "+3" are read as
    // numbers. Text, an empty value, a negative number and 4294967296, which is 2^32 and too large
    // for 32 bits, give decimal.
    struct Case {
        const char* value;
        const char* format;
    } cases[] = {{"23", "bullet"},      {"8", "decimal"}, {"-1", "decimal"},
                 {"x", "decimal"},      {"", "decimal"},  {" 4 ", "lowerLetter"},
                 {"+3", "upperLetter"}, {"255", "none"},  {"4294967296", "decimal"}};
    for (const auto& c : cases) {
        wordml2003::Conv conv;
        auto out = conv.node(El("w:nfc", {{"w:val", c.value}}), 0, 2);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].el()->to_xml(), fmt::format("<w:numFmt w:val=\"{}\"/>", c.format)) << c.value;
    }
    wordml2003::Conv conv;
    EXPECT_EQ(conv.node(El("w:nfc"), 0, 2)[0].el()->to_xml(), "<w:numFmt w:val=\"decimal\"/>");
    // With 257 as the last argument the result is empty even for an ordinary paragraph, where the
    // calls above with 2 return a node.
    EXPECT_TRUE(conv.node(El("w:p"), 0, 257).empty());

    El list = parse2003("<w:listPr><w:ilvl/><w:ilvl w:val=\"2\"/><w:ilfo w:val=\"5\"/><wx:t/></w:listPr>");
    // No level comes out: the first w:ilvl has no value, and the second isn't used in its place.
    EXPECT_EQ(wordml2003::list_pr(list).to_xml(), "<w:numPr><w:numId w:val=\"5\"/></w:numPr>");
    El attrs = parse2003("<w:rFonts w:h-ansi=\"A\" o:x-y=\"1\" xml:lang=\"en\" wx:z=\"2\"/>");
    EXPECT_EQ(wordml2003::attrs(attrs.attrs), (Attrs{{"w:hAnsi", "A"}, {"o:x-y", "1"}, {"xml:lang", "en"}}));
}

TEST(Wordml2003Convert, StoryBudget) {
    std::string notes;
    // One note more than the converter accepts. The surplus one is dropped without failing the
    // conversion, and since ids start at 1, the last one kept has id 50000.
    for (int i = 0; i < 50001; ++i) notes += "<w:footnote/>";
    Package p = convert_ok(doc("<w:body><w:p><w:r>" + notes + "</w:r></w:p></w:body>"));
    El footnotes = part_xml(p, "word/footnotes.xml");
    EXPECT_EQ(footnotes.els().size(), 50000u);
    EXPECT_EQ(footnotes.els().back()->attr("w:id"), "50000");
}

TEST(Wordml2003Convert, NestedHeadersKeepDistinctPartsAndSlots) {
    // A header whose paragraph carries section properties with another header inside, each with
    // its own link. The inner one is converted while the outer is still in progress, so their
    // numbers and relationships must not mix.
    std::string inner =
        "<w:body><w:sectPr><w:hdr><w:p><w:pPr><w:sectPr><w:hdr><w:p><w:hlink w:dest=\"http://inner/\"/></w:p></w:hdr>"
        "</w:sectPr></w:pPr></w:p><w:hlink w:dest=\"http://outer/\"/></w:hdr></w:sectPr></w:body>";
    Package p = convert_ok(doc(inner));
    ASSERT_TRUE(p.parts.contains("word/header1.xml"));
    ASSERT_TRUE(p.parts.contains("word/header2.xml"));
    // The outer header takes number 1 before its content is converted. Its first relationship is
    // the reference to the inner header, its second the outer link; the inner link is found only
    // in the relationships of header2.
    EXPECT_EQ(p.rels("word/header1.xml").list.at(1).target, "http://outer/");
    EXPECT_EQ(p.rels("word/header2.xml").list.at(0).target, "http://inner/");
    EXPECT_EQ(p.rels("word/header1.xml").list.at(0).target, "word/header2.xml");
}

// A real 2003 document converts into a package whose parts all parse and lint, and which
// survives the flat form and a ZIP round trip.
TEST(Wordml2003RealFiles, Converts) {
    std::string bytes = read_fixture("xml2003/test2003.xml");
    ASSERT_FALSE(bytes.empty());
    // The file must be recognised as the 2003 form from its content before the conversion is worth
    // checking.
    EXPECT_EQ(flat::sniff_xml(bytes), flat::XmlKind::Zuva2003);
    Package p = convert_ok(bytes);
    for (const char* part : {"word/document.xml", "word/styles.xml", "word/footnotes.xml", "word/endnotes.xml",
                             "word/comments.xml", "word/header1.xml", "word/footer2.xml", "docProps/core.xml",
                             "word/media/image1.mso", "word/media/image2.emf", "word/media/image4.jpeg"})
        EXPECT_TRUE(p.parts.contains(part)) << part;
    // Every picture of the file decodes, although the writing program left stray bits in them.
    EXPECT_TRUE(p.parts.at("word/media/image4.jpeg").starts_with("\xFF\xD8"));
    std::vector<std::string> targets;
    for (const Rel& r : p.rels("word/document.xml").list) targets.push_back(r.target);
    // The chart's and the embedded document's pictures are compressed metafiles, kept inflated.
    EXPECT_EQ(p.parts.at("word/media/image2.emf").substr(40, 4), " EMF");
    // Offset 40 is where an uncompressed enhanced metafile carries this mark, so finding it shows
    // that the stored bytes are no longer gzip data.
    EXPECT_EQ(p.parts.at("word/media/image3.emf").substr(40, 4), " EMF");
    EXPECT_NE(std::find(targets.begin(), targets.end(), "word/media/image2.emf"), targets.end());
    EXPECT_NE(std::find(targets.begin(), targets.end(), "word/media/image5.jpeg"), targets.end());
    El body = *part_xml(p, "word/document.xml").child("w:body");
    EXPECT_NE(body.deep_text().find("Text box"), std::string::npos);
    EXPECT_EQ(body.els().back()->name, "w:sectPr");
    EXPECT_NE(body.find("w:ins"), nullptr);
    EXPECT_NE(body.find("w:hyperlink"), nullptr);
    for (const auto& [name, data] : p.parts) {
        // Pictures and other binary parts are not XML and would fail to parse, so they are passed
        // over by name.
        if (!is_xml_entry(name)) continue;
        auto parsed = parse_ns(data);
        EXPECT_TRUE(parsed) << name;
    }
    PartList list(p.parts.begin(), p.parts.end());
    auto zip = zip_entries(list);
    ASSERT_TRUE(zip);
    // An independent check by outside programs, made only where both are installed; the parsing
    // above doesn't depend on them.
    if (tool_present(have_program("unzip"), "unzip") && tool_present(have_program("xmllint"), "xmllint")) {
        // The process id keeps test processes running at the same time from unpacking into the
        // same directory.
        auto dir = std::filesystem::temp_directory_path() / ("qw-2003-" + std::to_string(::getpid()));
        std::string path = temp_file(*zip, ".docx");
        // If unzip fails, its status is the result and the search never starts. Otherwise the
        // status is that of xargs, which is nonzero when xmllint rejects a file; --noout limits
        // the output to the complaints.
        auto [status, output] = run("unzip -q -o '" + path + "' -d '" + dir.string() + "' && find '" + dir.string() +
                                    "' -name '*.xml' -o -name '*.rels' | xargs xmllint --noout");
        // A non-fatal check on purpose of order: the two removals below must still run when it
        // fails.
        EXPECT_EQ(status, 0) << output;
        std::filesystem::remove_all(dir);
        std::filesystem::remove(path);
    }
}

// The file's own settings that change what it shows are read: it was saved tracking changes,
// with half-inch tab stops; its view and zoom are not, nor a setting of its own form
// (doNotEmbedSystemFonts and the like).
TEST(Wordml2003RealFiles, ReadsTheDocumentSettings) {
    const std::string bytes = read_fixture("xml2003/test2003.xml");
    ASSERT_FALSE(bytes.empty());
    Package p = convert_ok(bytes);
    ASSERT_TRUE(p.parts.contains("word/settings.xml"));
    std::vector<std::string> names;
    const El settings = part_xml(p, "word/settings.xml");
    for (const El* e : settings.els()) names.push_back(e->name);
    // The exact list also rules out view, zoom and the settings peculiar to the 2003 form.
    EXPECT_EQ(names, (std::vector<std::string>{"w:defaultTabStop", "w:trackRevisions"}));
    EXPECT_EQ(ContentTypes::read(p).of("word/settings.xml"),
              "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml");
    // The settings part counts only if the document is related to it by both type and target; a
    // part that nothing refers to would not be found by a reader.
    bool related = false;
    for (const Rel& r : p.rels("word/document.xml").list)
        related |= r.kind == names::rel_settings && r.target == "word/settings.xml";
    EXPECT_TRUE(related);
    auto d = read_xml(bytes);
    ASSERT_TRUE(d) << d.error().message();
    EXPECT_TRUE(d->settings.trackChanges);
    // The model measures in points: half an inch is 72 / 2 = 36.
    EXPECT_FLOAT_EQ(d->settings.defaultTab, 36);
    EXPECT_FALSE(d->settings.protection);
    EXPECT_FALSE(d->settings.zoom);
}

// A restriction set in the 2003 form is read with its mode; its legacy password hash is not.
TEST(Wordml2003Convert, ReadsTheEditingRestriction) {
    const std::string bytes = fmt::format(
        "<?xml version=\"1.0\"?><w:wordDocument xmlns:w=\"{}\"><w:docPr><w:documentProtection w:edit=\"forms\" "
        "w:enforcement=\"on\" w:unprotectPassword=\"1234ABCD\"/><w:evenAndOddHeaders/></w:docPr>"
        "<w:body><w:p><w:r><w:t>x</w:t></w:r></w:p></w:body></w:wordDocument>",
        names::ns_w2003);
    auto d = read_xml(bytes);
    ASSERT_TRUE(d) << d.error().message();
    // The mode is kept as the text of w:edit, and the value "on" for enforcement counts as true.
    // Without a restriction the field is empty, as the real file above shows.
    EXPECT_EQ(d->settings.protection, std::optional<std::string>("forms"));
    EXPECT_TRUE(d->settings.evenOddHeaders);
    EXPECT_TRUE(d->settings.protectHash.empty());
}

}  // namespace
