/*
 * Tests the writer of Word 2003 XML at three levels: names and attributes of single elements,
 * whole packages turned into one XML text, and model documents that are written and read again.
 * The package tests collect parts and relationships in a Built, whose finish() puts the list in
 * order for write_ok; body_of then cuts the output down to the content of wx:sect. Those
 * comparisons are mostly exact strings, so the order of attributes and elements and the ids handed
 * out on the way are pinned too. The model tests go through ww::write and read_xml and compare
 * settings, note options and list levels after the round trip.
 */
#include "docx/forms/wordml2003_write.hpp"
#include "docx/common/names.hpp"

#include <gtest/gtest.h>

#include "doc/styles/numbering.hpp"

#include <filesystem>

#include <fmt/core.h>

#include "doc/model/paragraph.hpp"
#include "docx/forms/flat.hpp"
#include "docx/forms/wordml2003.hpp"
#include "docx/forms/xml_entry.hpp"
#include "docx/write/part_rels.hpp"
#include "helpers.hpp"
#include "package_writers.hpp"
#include "xml/base64.hpp"

// The file's helpers and tests keep to a namespace of their own, so that it can share a
// unit with the other test files.
namespace wordml2003_write_test {

using namespace quirewell;
using namespace quirewell::docx;
using namespace quirewell::docx::testing;
namespace ww = quirewell::docx::wordml2003_write;

namespace {

// Serves on both sides: story() puts it before each input part, and the frame test expects the
// output to begin with the same bytes. A change here therefore also moves the offset checked in
// that test.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Declares each body namespace on whatever root the caller builds, so a fragment may use prefixes
// such as w:, v: or r: without declaring them itself.
std::string ns_attrs() {
    std::string s;
    for (const auto& [p, uri] : names::body_namespaces) s += fmt::format(" xmlns:{}=\"{}\"", p, uri);
    return s;
}

std::string story(const std::string& root, const std::string& inner) {
    return kDecl + "<" + root + ns_attrs() + ">" + inner + "</" + root + ">";
}

// Parses one fragment by wrapping it in a throwaway w:x element that carries the namespace
// declarations, then takes the first child. The result is a copy, since the parsed tree ends with
// this function. A fragment that does not parse is reported and gives an empty El, so the test
// goes on to its comparison.
El el(const std::string& xml) {
    auto r = parse_ns("<w:x" + ns_attrs() + ">" + xml + "</w:x>");
    EXPECT_TRUE(r) << xml;
    return r ? *r->els().at(0) : El();
}

// A package as the DOCX writer would list it, with the given main body and extra parts.
struct Built {
    // Holds only the extra parts. The package relationships, the main document and its
    // relationships are made in finish(), so a test adds just what it is about.
    PartList parts;
    write::PartRels doc_rels;
    void add(const std::string& name, std::string data) { parts.emplace_back(name, std::move(data)); }
    // Puts the three fixed parts first, so the main document sits at index 1, and tests that
    // damage it rely on that position. doc_rels is written out at this moment: a relationship
    // added later is not in the returned list. The members are only read, so one Built can be
    // finished several times with different bodies.
    PartList finish(const std::string& body_xml) {
        write::PartRels pkg;
        pkg.add(names::rel_office_document, "word/document.xml");
        PartList out = {{"_rels/.rels", pkg.xml()},
                        {"word/document.xml", story("w:document", "<w:body>" + body_xml + "</w:body>")},
                        {"word/_rels/document.xml.rels", doc_rels.xml()}};
        for (auto& p : parts) out.push_back(p);
        return out;
    }
};

// Reports a failed write with its message and returns an empty string in place of the output, so
// the caller's own comparison fails as well. A test that expects failure has to call write_package
// directly.
std::string write_ok(const PartList& parts, const doc::CoreProps& core = {}) {
    auto r = ww::detail::write_package(parts, core);
    EXPECT_TRUE(r) << (r ? "" : r.error().message());
    return r ? *r : std::string();
}

// The output's root, parsed the way the 2003 reader parses it.
El read_back(const std::string& xml) {
    // The 2003 prefixes are handed to the parser as extra bindings, on top of what the text itself
    // declares.
    Bindings extra(names::w2003_namespaces.begin(), names::w2003_namespaces.end());
    auto r = parse_ns(xml, extra);
    EXPECT_TRUE(r) << (r ? "" : r.error().message());
    return r ? *r : El();
}

// Gives the serialized children of w:body/wx:sect joined together, without the wrapper. If either
// element is missing the result is an empty string, the same as for an empty section, so a test
// that expects "" cannot tell the two apart.
std::string body_of(const std::string& xml) {
    El root = read_back(xml);
    const El* sect = root.child("w:body") ? root.child("w:body")->child("wx:sect") : nullptr;
    std::string out;
    if (sect)
        for (const Node& n : sect->nodes) out += n.el() ? n.el()->to_xml() : *n.text();
    return out;
}

// Comparing the complaint with an empty string, instead of testing a flag, makes a failing test
// print what xmllint said.
void expect_lints(const std::string& xml) { EXPECT_EQ(xmllint_complaint(xml), ""); }

// The new spelling follows no single rule: w:bCs gains a hyphen, w:vMerge only loses its capital
// and w:eastAsia becomes another word. The lookup is case-sensitive, so w:BCS stays as it is.
// Names outside the table come back unchanged, including the bare prefix "w:" and a name with no
// colon.
TEST(Wordml2003Names, RenameTable) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"w:bCs", "w:b-cs"},
                 {"w:firstLineChars", "w:first-line-chars"},
                 {"w:eastAsia", "w:fareast"},
                 {"w:vMerge", "w:vmerge"},
                 {"w:BCS", "w:BCS"},
                 {"w:hanging", "w:hanging"},
                 {"v:shape", "v:shape"},
                 {"w:", "w:"},
                 {"w", "w"}};
    for (const auto& c : cases) EXPECT_EQ(ww::rename(c.in), c.out) << c.in;
}

// Pins which attributes are carried over and in what form. Theme fonts, revision ids, w14:
// attributes and r:id are dropped. An unprefixed id is kept on v:shape but dropped on w:t, so the
// element's own prefix matters. Switch values become on or off only where the element is a switch:
// w:b with 0 gives off, while w:sz with 0 keeps its number. A value that is neither true nor
// false, such as 2, passes through.
TEST(Wordml2003Names, AttributesThatSurvive) {
    struct Case {
        std::string xml;
        Attrs want;
    } cases[] = {
        {"<w:rFonts w:ascii=\"A\" w:hAnsi=\"H\" w:eastAsia=\"E\" w:cs=\"C\" w:asciiTheme=\"minorHAnsi\" w:cstheme=\"x\"/>",
         {{"w:ascii", "A"}, {"w:h-ansi", "H"}, {"w:fareast", "E"}, {"w:cs", "C"}}},
        {"<w:p w:rsidR=\"00A\" w:rsidRDefault=\"00B\" w14:paraId=\"1\"/>", {}},
        {"<v:shape id=\"s\" style=\"x\" o:spt=\"75\" r:id=\"rId1\"/>", {{"id", "s"}, {"style", "x"}, {"o:spt", "75"}}},
        {"<w:t id=\"s\" xml:space=\"preserve\" xml:lang=\"en\"/>", {{"xml:space", "preserve"}}},
        {"<w:b w:val=\"0\"/>", {{"w:val", "off"}}},
        {"<w:b w:val=\"true\"/>", {{"w:val", "on"}}},
        {"<w:b w:val=\"2\"/>", {{"w:val", "2"}}},
        {"<w:wordWrap w:val=\"false\"/>", {{"w:val", "off"}}},
        {"<w:sz w:val=\"0\"/>", {{"w:val", "0"}}},
        {"<w:style w:type=\"paragraph\" w:default=\"1\" w:customStyle=\"true\"/>",
         {{"w:type", "paragraph"}, {"w:default", "on"}, {"w:customStyle", "on"}}},
        {"<w10:wrap type=\"square\" w10:anchorx=\"page\"/>", {{"type", "square"}, {"w10:anchorx", "page"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(ww::attrs(el(c.xml)), c.want) << c.xml;
}

// Number formats become numeric codes: upperRoman is 1, bullet 23 and none 255. A missing value, a
// wrongly cased "Bullet" and a format without a code here all fall back to 0, so the level still
// gets a w:nfc element.
TEST(Wordml2003Names, NumberFormatsListsTableLookAndNumbers) {
    struct Case {
        const char* xml;
        const char* code;
    } cases[] = {{"<w:numFmt w:val=\"upperRoman\"/>", "1"}, {"<w:numFmt w:val=\"bullet\"/>", "23"},
                 {"<w:numFmt w:val=\"none\"/>", "255"},     {"<w:numFmt/>", "0"},
                 {"<w:numFmt w:val=\"Bullet\"/>", "0"},     {"<w:numFmt w:val=\"japaneseCounting\"/>", "0"}};
    for (const auto& c : cases) EXPECT_EQ(ww::nfc(el(c.xml)).to_xml(), fmt::format("<w:nfc w:val=\"{}\"/>", c.code));

    EXPECT_EQ(ww::list_pr(el("<w:numPr><w:ilvl w:val=\"2\"/><w:numId w:val=\"5\"/></w:numPr>").nodes).to_xml(),
              "<w:listPr><w:ilvl w:val=\"2\"/><w:ilfo w:val=\"5\"/></w:listPr>");
    // A w:ilvl without a value is left out instead of being written empty; the list id beside it
    // is still converted.
    EXPECT_EQ(ww::list_pr(el("<w:numPr><w:numId w:val=\"5\"/><w:ilvl/></w:numPr>").nodes).to_xml(),
              "<w:listPr><w:ilfo w:val=\"5\"/></w:listPr>");
    EXPECT_EQ(ww::list_pr({}).to_xml(), "<w:listPr/>");
    EXPECT_EQ(ww::attr_el({"w:val", "04A0"}).to_xml(), "<w:tblLook w:val=\"04A0\"/>");

    // Numbers are rounded to two decimals and then lose trailing zeros and a bare point: 1234.567
    // gives 1234.57, 12.5 stays 12.5 and 100 keeps its own zeros. A small negative rounds to "-0",
    // because the sign outlives the rounding.
    const std::pair<double, const char*> nums[] = {{100, "100"}, {12.5, "12.5"}, {3, "3"},        {1234.567, "1234.57"},
                                                   {0.004, "0"}, {-0.001, "-0"}, {31680, "31680"}};
    for (const auto& [v, s] : nums) EXPECT_EQ(ww::trim_num(v), s) << v;
}

// An empty body still yields the complete frame: properties, styles, document settings and a body
// holding an empty wx:sect. The fonts and lists elements do not appear, as the package has no
// styles or numbering part to draw them from.
TEST(Wordml2003Write, FrameOfAnEmptyDocument) {
    Built b;
    std::string out = write_ok(b.finish(""));
    EXPECT_TRUE(out.starts_with(kDecl + "<?mso-application progid=\"Word.Document\"?>\n<w:wordDocument "));
    // The root must come straight after the two leading lines: the XML declaration takes 56 bytes
    // with its newline and the mso-application instruction 43, which gives 99.
    EXPECT_EQ(out.find("<w:wordDocument"), 99u);
    El root = read_back(out);
    EXPECT_EQ(root.name, "w:wordDocument");
    Attrs want_attrs = {
        {"w:macrosPresent", "no"}, {"w:embeddedObjPresent", "no"}, {"w:ocxPresent", "no"}, {"xml:space", "preserve"}};
    EXPECT_EQ(root.attrs, want_attrs);
    std::vector<std::string> children;
    for (const El* c : root.els()) children.push_back(c->name);
    EXPECT_EQ(children, (std::vector<std::string>{"o:DocumentProperties", "w:styles", "w:docPr", "w:body"}));
    EXPECT_TRUE(root.child("o:DocumentProperties")->nodes.empty());
    EXPECT_EQ(root.child("w:docPr")->to_xml(),
              "<w:docPr><w:view w:val=\"print\"/><w:zoom w:percent=\"100\"/></w:docPr>");
    EXPECT_EQ(root.child("w:body")->to_xml(), "<w:body><wx:sect/></w:body>");
    expect_lints(out);
    // The project's own format detection has to recognise what the writer produces, or a written
    // file could not be routed back to the 2003 reader.
    EXPECT_EQ(flat::sniff_xml(out), flat::XmlKind::Zuva2003);

    // A main part without a body still gives the frame; one that does not parse fails.
    PartList no_body = b.finish("");
    // Index 1 is the main document in the list that finish() returns.
    no_body[1].second = story("w:document", "");
    EXPECT_EQ(body_of(write_ok(no_body)), "");
    PartList broken = b.finish("");
    broken[1].second = "<w:document";
    EXPECT_EQ(ww::detail::write_package(broken, {}).error().kind, DocxError::Kind::Xml);
}

// Values are trimmed before they are written, so "  Report \n" becomes "Report", and a category of
// one space turns out empty and gets no element. Fields left unset are absent too. The creator is
// written under the name o:Author.
TEST(Wordml2003Write, DocumentProperties) {
    doc::CoreProps core;
    core.title = "  Report \n";
    core.creator = "Ann";
    core.revision = 7;
    core.created = "2020-01-01T00:00:00Z";
    core.category = " ";
    Built b;
    El props = *read_back(write_ok(b.finish(""), core)).child("o:DocumentProperties");
    EXPECT_EQ(props.to_xml(),
              "<o:DocumentProperties><o:Title>Report</o:Title><o:Author>Ann</o:Author>"
              "<o:Revision>7</o:Revision><o:Created>2020-01-01T00:00:00Z</o:Created></o:DocumentProperties>");
}

// Sends one paragraph with many kinds of markup, two tables and a stray w:numPr through the writer
// and compares the whole result, so an element that should vanish is noticed if it leaves a trace.
// Wrappers differ in their fate: a content control is replaced by its content, mc:AlternateContent
// by its fallback, or by nothing if it has none, while a smart tag goes together with its text.
TEST(Wordml2003Write, StoryContent) {
    Built b;
    // The third argument marks the target as external. Only such a link becomes w:dest; the
    // internal one below loses its target and keeps just its anchor, as w:bookmark.
    std::string hyper = b.doc_rels.add(names::rel_hyperlink, "http://example.com/", true);
    std::string internal = b.doc_rels.add("http://x/internal", "word/other.xml");
    std::string body =
        "<w:p w:rsidR=\"1\"><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"3\"/></w:numPr>"
        "<w:rPr><w:ins w:id=\"9\" w:author=\"A\"/></w:rPr></w:pPr>"
        "<w:bookmarkStart w:id=\"5\"/><w:bookmarkEnd w:id=\"5\"/><w:bookmarkStart w:name=\"no-id\"/>"
        "<w:ins w:id=\"1\" w:author=\"A\" w:date=\"D\"><w:r><w:t>new</w:t></w:r></w:ins>"
        "<w:del><w:r><w:delText>x</w:delText></w:r></w:del><w:moveFrom><w:r/></w:moveFrom>"
        "<w:sdt><w:sdtPr><w:alias w:val=\"a\"/></w:sdtPr><w:sdtContent><w:r><w:t>in control</w:t></w:r></w:sdtContent></w:sdt>"
        "<w:sdt><w:sdtPr/></w:sdt>"
        "<mc:AlternateContent><mc:Choice Requires=\"wps\"><w:r><w:t>choice</w:t></w:r></mc:Choice>"
        "<mc:Fallback><w:r><w:t>fallback</w:t></w:r></mc:Fallback></mc:AlternateContent>"
        "<mc:AlternateContent><mc:Choice Requires=\"wps\"><w:r/></mc:Choice></mc:AlternateContent>"
        "<w:hyperlink r:id=\"" +
        hyper +
        "\" w:tooltip=\"tip\" w:history=\"1\"><w:r><w:t>link</w:t></w:r></w:hyperlink>"
        "<w:hyperlink r:id=\"" +
        internal +
        "\" w:anchor=\"here\"/>"
        "<w:smartTag w:uri=\"u\"><w:r><w:t>lost</w:t></w:r></w:smartTag>"
        "<w:r><w:rPr><w:b/><w:rFonts w:asciiTheme=\"minorHAnsi\"/></w:rPr><w:tab/><w:object/><m:oMath/></w:r>"
        "</w:p>"
        "<w:tbl><w:tblPr><w:tblLook w:val=\"04A0\" w:firstRow=\"1\"/></w:tblPr></w:tbl>"
        "<w:tbl><w:tblPr><w:tblLook w:firstRow=\"1\"/></w:tblPr></w:tbl>"
        "<w:p><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:p>";
    std::string out = write_ok(b.finish(body));
    std::string got = body_of(out);
    // Annotation ids are renumbered. The bookmark with id 5 gets 0 at both its start and its end,
    // which keeps the pair matched, the insertion gets 1, and the deletion and the moved-out run,
    // neither of which has an id, both get 2. A bookmark start without an id is dropped, while one
    // without a name gets an empty name. List properties are converted inside w:pPr only, so the
    // w:numPr placed directly in the last paragraph disappears.
    EXPECT_EQ(got,
              "<w:p><w:pPr><w:listPr><w:ilvl w:val=\"0\"/><w:ilfo w:val=\"3\"/></w:listPr><w:rPr/></w:pPr>"
              "<aml:annotation aml:id=\"0\" w:name=\"\" w:type=\"Word.Bookmark.Start\"/>"
              "<aml:annotation aml:id=\"0\" w:type=\"Word.Bookmark.End\"/>"
              "<aml:annotation aml:id=\"1\" aml:author=\"A\" aml:createdate=\"D\" w:type=\"Word.Insertion\">"
              "<aml:content><w:r><w:t>new</w:t></w:r></aml:content></aml:annotation>"
              "<aml:annotation aml:id=\"2\" w:type=\"Word.Deletion\"><aml:content><w:r><w:delText>x</w:delText></w:r>"
              "</aml:content></aml:annotation>"
              "<aml:annotation aml:id=\"2\" w:type=\"Word.Deletion\"><aml:content><w:r/></aml:content></aml:annotation>"
              "<w:r><w:t>in control</w:t></w:r>"
              "<w:r><w:t>fallback</w:t></w:r>"
              "<w:hlink w:dest=\"http://example.com/\" w:screenTip=\"tip\"><w:r><w:t>link</w:t></w:r></w:hlink>"
              "<w:hlink w:bookmark=\"here\"/>"
              "<w:r><w:rPr><w:b/><w:rFonts/></w:rPr><w:tab/></w:r></w:p>"
              "<w:tbl><w:tblPr><w:tblLook w:val=\"04A0\"/></w:tblPr></w:tbl><w:tbl><w:tblPr/></w:tbl><w:p/>");
    expect_lints(out);
}

// The 2003 form has no separate parts for notes, comments and headers, so their content must
// appear where it is referred to. Each of the two references to footnote 1 gets its own full copy,
// and references that lead nowhere, such as footnote 77 or rId99, leave nothing behind.
TEST(Wordml2003Write, NotesCommentsAndHeadersAreInlined) {
    Built b;
    std::string fn = b.doc_rels.add(names::rel_footnotes, "footnotes.xml");
    b.doc_rels.add(names::rel_comments, "comments.xml");
    std::string hdr = b.doc_rels.add(names::rel_header, "header1.xml");
    std::string ftr = b.doc_rels.add(names::rel_footer, "footer1.xml");
    std::string ext_hdr = b.doc_rels.add(names::rel_header, "http://x/h.xml", true);
    // The footnotes part has relationships of its own, and the link inside the note must be
    // resolved through these, not through those of the main document.
    write::PartRels note_rels;
    std::string note_link = note_rels.add(names::rel_hyperlink, "http://note/", true);
    // The note refers to itself and to a comment. Both references must be dropped while the note
    // is being inlined; following the first would put the note inside itself without end.
    b.add(
        "word/footnotes.xml",
        story(
            "w:footnotes",
            "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p/></w:footnote>"
            "<w:footnote w:id=\"1\"><w:p><w:hyperlink r:id=\"" +
                note_link +
                "\"/><w:r><w:footnoteReference w:id=\"1\"/></w:r><w:commentReference w:id=\"0\"/></w:p></w:footnote>"));
    b.add("word/_rels/footnotes.xml.rels", note_rels.xml());
    b.add(
        "word/comments.xml",
        story(
            "w:comments",
            "<w:comment w:id=\"0\" w:author=\"Ann\" w:date=\"D\" w:initials=\"A\"><w:p><w:r><w:t>c</w:t></w:r></w:p></w:comment>"));
    // A footnote reference in a header is dropped as well, so the expected header holds only its
    // text.
    b.add("word/header1.xml", story("w:hdr", "<w:p><w:r><w:t>head</w:t><w:footnoteReference w:id=\"1\"/></w:r></w:p>"));
    b.add("word/footer1.xml", story("w:ftr", "<w:p><w:r><w:t>foot</w:t></w:r></w:p>"));
    // The section lists its page size before the header references, yet the expected output has
    // the headers and footers first. The type "default" becomes "odd", "first" stays as it is, and
    // the header with an external target is skipped.
    std::string body =
        "<w:p><w:commentRangeStart w:id=\"0\"/><w:r><w:footnoteReference w:id=\"1\"/></w:r>"
        "<w:r><w:footnoteReference w:id=\"1\"/><w:footnoteReference w:id=\"77\"/></w:r>"
        "<w:commentRangeEnd w:id=\"0\"/><w:r><w:commentReference w:id=\"0\"/></w:r></w:p>"
        "<w:sectPr w:rsidR=\"1\"><w:pgSz w:w=\"12240\"/><w:headerReference w:type=\"default\" r:id=\"" +
        hdr + "\"/><w:footerReference w:type=\"first\" r:id=\"" + ftr + "\"/><w:headerReference r:id=\"" + ext_hdr +
        "\"/><w:headerReference r:id=\"rId99\"/></w:sectPr>";
    std::string out = write_ok(b.finish(body));
    std::string note = "<w:footnote><w:p><w:hlink w:dest=\"http://note/\"/><w:r/></w:p></w:footnote>";
    EXPECT_EQ(
        body_of(out),
        "<w:p><aml:annotation aml:id=\"0\" w:type=\"Word.Comment.Start\"/><w:r>" + note + "</w:r><w:r>" + note +
            "</w:r><aml:annotation aml:id=\"0\" w:type=\"Word.Comment.End\"/><w:r>"
            "<aml:annotation aml:id=\"0\" aml:author=\"Ann\" aml:createdate=\"D\" w:initials=\"A\" w:type=\"Word.Comment\">"
            "<aml:content><w:p><w:r><w:t>c</w:t></w:r></w:p></aml:content></aml:annotation></w:r></w:p>"
            "<w:sectPr><w:hdr w:type=\"odd\"><w:p><w:r><w:t>head</w:t></w:r></w:p></w:hdr>"
            "<w:ftr w:type=\"first\"><w:p><w:r><w:t>foot</w:t></w:r></w:p></w:ftr><w:pgSz w:w=\"12240\"/></w:sectPr>");
    expect_lints(out);
}

TEST(Wordml2003Write, Pictures) {
    Built b;
    std::string png = "\x89PNG\r\n\x1a\nfake";
    // The extension is in capitals on purpose: the name in the output has to end in .png in lower
    // case.
    b.add("word/media/image1.PNG", png);
    b.add("word/media/image2.webp", "RIFF");
    b.add("word/media/image3.jpeg", "\xFF\xD8jpeg");
    std::string pic = b.doc_rels.add(names::rel_image, "media/image1.PNG");
    std::string webp = b.doc_rels.add(names::rel_image, "media/image2.webp");
    std::string linked = b.doc_rels.add(names::rel_image, "http://x/a.png", true);
    std::string vml = b.doc_rels.add(names::rel_image, "media/image3.jpeg");
    auto drawing = [](const std::string& id, const std::string& cx, const std::string& cy, const std::string& descr) {
        return "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + cx + "\" cy=\"" + cy +
               "\"/><wp:docPr id=\"1\" name=\"P\"" + descr +
               "/><a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"" + id +
               "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    };
    // Extents are in EMU, 12,700 to a point, so 914400 by 457200 gives 72pt by 36pt. The second
    // drawing tests the limits: 1e12 is cut to 31680pt and -5 is raised to 0pt. The WebP picture
    // and the linked one are not carried, and each leaves an empty run.
    std::string body = "<w:p>" + drawing(pic, "914400", "457200", " descr=\"Logo\"") + drawing(pic, "1e12", "-5", "") +
                       drawing(webp, "1", "1", "") + drawing(linked, "1", "1", "") +
                       "<w:r><w:pict><v:shape id=\"x\" style=\"w\"><v:imagedata r:id=\"" + vml +
                       "\" src=\"old\" o:title=\"t\"/></v:shape></w:pict></w:r>"
                       "<w:r><w:pict><v:shape><v:imagedata r:id=\"rId404\"/></v:shape></w:pict></w:r></w:p>";
    std::string out = write_ok(b.finish(body));
    std::string bin1 = "<w:binData w:name=\"wordml://03000001.png\" xml:space=\"preserve\">" +
                       quirewell::xml::base64::encode(png) + "</w:binData>";
    // The JPEG is numbered 2 although it is the third media part, because the WebP picture that
    // was left out used up no number.
    std::string bin2 = "<w:binData w:name=\"wordml://03000002.jpeg\" xml:space=\"preserve\">" +
                       quirewell::xml::base64::encode("\xFF\xD8jpeg") + "</w:binData>";
    std::string shape_tail =
        "coordsize=\"21600,21600\" o:spt=\"75\" path=\"m0,0l0,21600,21600,21600,21600,0xe\" filled=\"f\" stroked=\"f\"";
    // Shapes made from drawings are numbered from 1025, while a VML shape keeps its own id. On
    // imagedata the old src and the r:id give way to one new src, placed after the attributes that
    // stay. An imagedata whose relationship is unknown is removed and its shape remains.
    EXPECT_EQ(body_of(out),
              "<w:p><w:r><w:pict>" + bin1 + "<v:shape id=\"_x0000_i1025\" style=\"width:72pt;height:36pt\" " +
                  shape_tail +
                  " alt=\"Logo\"><v:imagedata src=\"wordml://03000001.png\" o:title=\"Logo\"/></v:shape></w:pict></w:r>"
                  "<w:r><w:pict><v:shape id=\"_x0000_i1026\" style=\"width:31680pt;height:0pt\" " +
                  shape_tail +
                  "><v:imagedata src=\"wordml://03000001.png\" o:title=\"\"/></v:shape></w:pict></w:r>"
                  "<w:r/><w:r/>"
                  "<w:r><w:pict>" +
                  bin2 +
                  "<v:shape id=\"x\" style=\"w\"><v:imagedata o:title=\"t\" src=\"wordml://03000002.jpeg\"/>"
                  "</v:shape></w:pict></w:r>"
                  "<w:r><w:pict><v:shape/></w:pict></w:r></w:p>");
    expect_lints(out);
    // The 2003 reader takes the pictures back.
    auto back = wordml2003::convert(out);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->parts.at("word/media/image1.png"), png);

    // An r:id and an r:pict: the r:id names the picture.
    Built both;
    both.add("word/media/image1.jpeg", "\xFF\xD8jpeg");
    const std::string own = both.doc_rels.add(names::rel_image, "media/image1.jpeg");
    const std::string wrong = both.doc_rels.add(names::rel_image, "http://x/b.png", true);
    const std::string by_id = write_ok(both.finish("<w:p><w:r><w:pict><v:shape><v:imagedata r:pict=\"" + wrong +
                                                   "\" r:id=\"" + own + "\"/></v:shape></w:pict></w:r></w:p>"));
    EXPECT_NE(body_of(by_id).find("<v:imagedata src=\"wordml://03000001.jpeg\"/>"), std::string::npos)
        << body_of(by_id);
}

// A drawing of several pictures (a group) becomes one shape: the first picture at the first
// extent, the others not carried. A document names at most 4,096 picture parts: a later new
// one is left out with its drawing, while one already named is still shown.
TEST(Wordml2003Write, PictureGroupsAndTheNumberOfPictures) {
    auto blip = [](const std::string& id, const std::string& cx, const std::string& cy) {
        return "<wp:extent cx=\"" + cx + "\" cy=\"" + cy + "\"/><pic:pic><pic:blipFill><a:blip r:embed=\"" + id +
               "\"/></pic:blipFill></pic:pic>";
    };
    Built group;
    group.add("word/media/a.png", "A");
    group.add("word/media/b.png", "B");
    const std::string a = group.doc_rels.add(names::rel_image, "media/a.png");
    const std::string b = group.doc_rels.add(names::rel_image, "media/b.png");
    const std::string grouped =
        write_ok(group.finish("<w:p><w:r><w:drawing><wp:anchor>" + blip(a, "254000", "127000") + "<wpg:wgp>" +
                              blip(b, "1270000", "1270000") + "</wpg:wgp></wp:anchor></w:drawing></w:r></w:p>"));
    const std::string body = body_of(grouped);
    // The first extent, 254000 by 127000 EMU, gives 20pt by 10pt; the second picture's larger
    // extent must not be used. QQ== is the base64 form of the single byte "A", which shows that
    // the data is that of the first picture.
    EXPECT_NE(body.find("<w:binData w:name=\"wordml://03000001.png\" xml:space=\"preserve\">QQ==</w:binData>"
                        "<v:shape id=\"_x0000_i1025\" style=\"width:20pt;height:10pt\""),
              std::string::npos)
        << body;
    EXPECT_EQ(body.find("wordml://03000002"), std::string::npos) << body;
    // The first and last match are the same position, so there is exactly one shape; the check
    // above has already shown that there is at least one.
    EXPECT_EQ(body.find("<v:shape "), body.rfind("<v:shape "));

    Built many;
    std::string paras;
    auto drawing = [](const std::string& id) {
        return "<w:r><w:drawing><wp:inline><wp:extent cx=\"12700\" cy=\"12700\"/><a:graphic><a:graphicData><pic:pic>"
               "<pic:blipFill><a:blip r:embed=\"" +
               id + "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    };
    std::string first;
    // Two pictures more than the limit of 4,096, each in a part and a paragraph of its own, so
    // that the paragraph index tells which picture it held. The first id is kept for one more
    // paragraph after the loop.
    for (int i = 1; i <= 4098; ++i) {
        const std::string name = "media/image" + std::to_string(i) + ".png";
        many.add("word/" + name, "P" + std::to_string(i));
        const std::string id = many.doc_rels.add(names::rel_image, name);
        if (i == 1) first = id;
        paras += "<w:p>" + drawing(id) + "</w:p>";
    }
    paras += "<w:p>" + drawing(first) + "</w:p>";
    const std::string out = write_ok(many.finish(paras));
    const El root = read_back(out);
    // Points into root, as do the paragraph pointers gathered below, so root has to outlive them.
    const El* sect = root.child("w:body")->child("wx:sect");
    ASSERT_TRUE(sect);
    std::vector<const El*> ps;
    for (const Node& n : sect->nodes)
        if (const El* p = n.el(); p && p->name == "w:p") ps.push_back(p);
    ASSERT_EQ(ps.size(), 4099u);
    // Gives an empty string both when the paragraph has no imagedata and when that has no src,
    // which is how a left-out picture shows itself.
    auto src_of = [](const El* p) -> std::string {
        const El* data = p->find("v:imagedata");
        return data && data->attr("src") ? std::string(*data->attr("src")) : std::string();
    };
    // Indexes start at 0, so 4095 is the last picture within the limit, 4096 and 4097 are the two
    // beyond it, and 4098 is the repeat of the first. The repeat still has its source but no
    // w:binData, since the bytes were already written in the first paragraph.
    EXPECT_EQ(src_of(ps[4095]), "wordml://03004096.png");
    EXPECT_EQ(src_of(ps[4096]), "");
    EXPECT_EQ(src_of(ps[4097]), "");
    EXPECT_EQ(src_of(ps[4098]), "wordml://03000001.png");
    EXPECT_FALSE(ps[4098]->find("w:binData"));
    std::size_t bins = 0;
    // The trailing space in the pattern restricts the count to opening tags that carry attributes;
    // stepping by one past each match finds the next.
    for (std::size_t at = out.find("<w:binData "); at != std::string::npos; at = out.find("<w:binData ", at + 1))
        ++bins;
    EXPECT_EQ(bins, 4096u);
}

// The document defaults have no element of their own in the expected output. Their fonts go into
// w:defaultFonts, and their other properties are merged into the default paragraph styles.
TEST(Wordml2003Write, StylesListsAndDefaults) {
    Built b;
    b.doc_rels.add(names::rel_styles, "styles.xml");
    b.doc_rels.add(names::rel_numbering, "numbering.xml");
    b.add(
        "word/styles.xml",
        story(
            "w:styles",
            "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Calibri\" w:eastAsia=\"MS\" w:asciiTheme=\"minor\"/>"
            "<w:sz w:val=\"22\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"160\"/><w:jc w:val=\"left\"/>"
            "</w:pPr></w:pPrDefault></w:docDefaults><w:latentStyles/>"
            "<w:style w:type=\"paragraph\" w:default=\"true\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
            "<w:pPr><w:jc w:val=\"center\"/></w:pPr><w:rPr><w:b/></w:rPr></w:style>"
            "<w:style w:type=\"paragraph\" w:styleId=\"Other\"><w:rPr><w:i/></w:rPr></w:style>"
            "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"C\"/>"
            "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"P2\"><w:rPr/><w:tblPr/></w:style>"));
    // Includes incomplete entries on purpose: an abstract list without an id and a list whose
    // w:abstractNumId has no value. Neither appears in the expected w:lists.
    b.add(
        "word/numbering.xml",
        story(
            "w:numbering",
            "<w:abstractNum w:abstractNumId=\"0\"><w:nsid w:val=\"ABC\"/><w:multiLevelType w:val=\"hybridMultilevel\"/>"
            "<w:tmpl w:val=\"1\"/><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"lowerLetter\"/><w:lvlText w:val=\"%1.\"/></w:lvl>"
            "</w:abstractNum><w:abstractNum w:abstractNumId=\"1\"><w:multiLevelType w:val=\"HybridMultilevel\"/>"
            "<w:numStyleLink/></w:abstractNum><w:abstractNum><w:lvl/></w:abstractNum>"
            "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"3\"/>"
            "</w:lvlOverride></w:num><w:num w:numId=\"2\"><w:abstractNumId/></w:num>"));
    std::string out = write_ok(b.finish(""));
    El root = read_back(out);
    EXPECT_EQ(root.child("w:fonts")->to_xml(),
              "<w:fonts><w:defaultFonts w:ascii=\"Calibri\" w:fareast=\"MS\"/></w:fonts>");
    // The list type is matched by exact case: hybridMultilevel becomes HybridMultilevel, while the
    // already capitalised form in the second list is not recognised and falls back to Multilevel.
    // A style link without a value is written with an empty one.
    EXPECT_EQ(root.child("w:lists")->to_xml(),
              "<w:lists><w:listDef w:listDefId=\"0\"><w:lsid w:val=\"ABC\"/><w:plt w:val=\"HybridMultilevel\"/>"
              "<w:lvl w:ilvl=\"0\"><w:nfc w:val=\"4\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:listDef>"
              "<w:listDef w:listDefId=\"1\"><w:plt w:val=\"Multilevel\"/><w:listStyleLink w:val=\"\"/></w:listDef>"
              "<w:list w:ilfo=\"1\"><w:ilst w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"3\"/>"
              "</w:lvlOverride></w:list></w:lists>");
    auto styles = root.child("w:styles")->els();
    ASSERT_EQ(styles.size(), 4u);
    // The style's own setting wins over the default: the spacing of 160 is added, but the centred
    // alignment replaces the default left. The default size of 22 joins the style's bold in the
    // same way.
    EXPECT_EQ(
        styles[0]->to_xml(),
        "<w:style w:type=\"paragraph\" w:default=\"on\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
        "<w:pPr><w:spacing w:after=\"160\"/><w:jc w:val=\"center\"/></w:pPr><w:rPr><w:sz w:val=\"22\"/><w:b/></w:rPr></w:style>");
    // A paragraph style that is not the default, and a default style of another type, receive
    // nothing from the document defaults.
    EXPECT_EQ(styles[1]->to_xml(), "<w:style w:type=\"paragraph\" w:styleId=\"Other\"><w:rPr><w:i/></w:rPr></w:style>");
    EXPECT_EQ(styles[2]->to_xml(), "<w:style w:type=\"character\" w:default=\"on\" w:styleId=\"C\"/>");
    // The second default paragraph style is filled as well. It had no w:pPr and an empty w:rPr, so
    // the first is created and both stand before the table properties.
    EXPECT_EQ(styles[3]->to_xml(),
              "<w:style w:type=\"paragraph\" w:default=\"on\" w:styleId=\"P2\"><w:pPr><w:spacing w:after=\"160\"/>"
              "<w:jc w:val=\"left\"/></w:pPr><w:rPr><w:sz w:val=\"22\"/></w:rPr><w:tblPr/></w:style>");
    expect_lints(out);
}

// Drives the converter directly, because its limits are easier to reach by setting the depth and
// the counter than by building a huge document.
TEST(Wordml2003Write, DepthAndStoryLimits) {
    Package empty;
    ww::Conv conv(empty, {});
    El deep("w:p");
    deep.nodes.emplace_back(El("w:r"));
    // Depth 256 is the last one converted. The paragraph itself is still written, but its run
    // would be at 257 and is dropped; starting at 257 gives nothing at all.
    EXPECT_EQ(conv.node(deep, {}, "w:body", 256).at(0).el()->to_xml(), "<w:p/>");
    EXPECT_TRUE(conv.node(deep, {}, "w:body", 257).empty());

    conv.footnotes["1"] = El("w:footnote");
    // One below the limit on inlined content: the first reference brings the counter to 50,000 and
    // is written, the second is refused and leaves the counter where it was.
    conv.inlined = 49'999;
    EXPECT_EQ(conv.node(El("w:footnoteReference", {{"w:id", "1"}}), {}, "w:r", 3).size(), 1u);
    EXPECT_TRUE(conv.node(El("w:footnoteReference", {{"w:id", "1"}}), {}, "w:r", 3).empty());
    EXPECT_EQ(conv.inlined, 50'000u);
}

// The text of w:t elements outside the content the 2003 form leaves out.
std::string run_text(const El& e) {
    std::string out;
    for (const Node& n : e.nodes) {
        const El* c = n.el();
        if (!c) continue;
        if (c->name.starts_with("m:") || c->name.starts_with("mc:") || c->name == "w:txbxContent" ||
            c->name == "w:object" || c->name == "w:drawing" || c->name == "w:pict")
            continue;
        if (c->name == "w:t")
            out += c->text() + "|";
        else
            out += run_text(*c);
    }
    return out;
}

// Real packages become 2003 XML that lints, and that the 2003 reader takes back with its text.
TEST(Wordml2003Write, RealPackages) {
    for (const char* name : {"docx/equation.docx", "docx/test_various.docx", "docx/VariousPictures.docx"}) {
        SCOPED_TRACE(name);
        auto pkg = Package::open(read_fixture(name));
        ASSERT_TRUE(pkg);
        // write_package takes a list of name and data pairs, so the opened package's parts are
        // copied into one.
        PartList parts(pkg->parts.begin(), pkg->parts.end());
        std::string out = write_ok(parts);
        expect_lints(out);
        auto back = wordml2003::convert(out);
        ASSERT_TRUE(back) << back.error().message();
        auto before = pkg->xml("word/document.xml");
        auto after = back->xml("word/document.xml");
        // Both the outer result and the value it holds are tested, since the lines below
        // dereference the two in turn.
        ASSERT_TRUE(before && *before && after && *after);
        // Equations, text boxes and drawings are left out; the text of the rest survives.
        std::string text_before = run_text(*(*before)->child("w:body"));
        // Guards the comparison that follows, which would also hold if both texts were empty.
        EXPECT_FALSE(text_before.empty());
        EXPECT_EQ(run_text(*(*after)->child("w:body")), text_before);
    }
}

// The settings that change what a document shows or lets be done with it come back from a written
// file: the editing restriction (without its password hash, whose 2003 form differs), change
// tracking, the even and odd headers and the default tab stop. The view is always print at 100 %.
TEST(Wordml2003Write, DocumentSettingsComeBack) {
    struct Case {
        const char* what;
        std::optional<std::string> protection;
        bool formatting, tracking, even_odd;
        float tab;
        std::uint32_t zoom;
    };
    // The cases vary the settings together, and the zoom takes the values 100, 150 and 75 so that
    // the fixed 100 in the output cannot come from the document.
    for (const Case& c : {Case{"defaults", std::nullopt, false, false, false, 36, 100},
                          Case{"forms, tracking, even and odd", "forms", false, true, true, 18, 150},
                          Case{"read only, formatting limited", "readOnly", true, false, false, 72, 75},
                          Case{"tracked changes", "trackedChanges", false, true, false, 36, 100}}) {
        SCOPED_TRACE(c.what);
        doc::Document d = doc::Document::from_text("Body");
        d.settings.protection = c.protection;
        d.settings.protectFormatting = c.formatting;
        d.settings.trackChanges = c.tracking;
        d.settings.evenOddHeaders = c.even_odd;
        d.settings.defaultTab = c.tab;
        d.settings.zoom = doc::Zoom{c.zoom, std::nullopt};
        auto out = ww::write(d);
        ASSERT_TRUE(out) << out.error().message();
        // Copied out of the tree, because the parsed root is a temporary that ends with this
        // statement.
        const El doc_pr = *read_back(*out).child("w:docPr");
        EXPECT_EQ(doc_pr.child("w:view")->attr("w:val"), "print");
        EXPECT_EQ(doc_pr.child("w:zoom")->attr("w:percent"), "100");
        auto back = read_xml(*out);
        ASSERT_TRUE(back) << back.error().message();
        EXPECT_EQ(back->settings.protection, c.protection);
        EXPECT_EQ(back->settings.protectFormatting, c.formatting);
        EXPECT_EQ(back->settings.trackChanges, c.tracking);
        EXPECT_EQ(back->settings.evenOddHeaders, c.even_odd);
        EXPECT_FLOAT_EQ(back->settings.defaultTab, c.tab);
        // The written zoom is a constant and not the document's own, so the reader must leave the
        // setting empty instead of reporting 100.
        EXPECT_FALSE(back->settings.zoom);
    }
}

// Footnote and endnote properties, the document's and a section's, go into the 2003 form as it
// spells them (hyphenated values) and come back: numbers i, ii restarting on each page stay so.
TEST(Wordml2003Write, NotePropertiesComeBack) {
    using doc::section::NotePos;
    using doc::section::NoteRestart;
    // The document asks for lower roman footnotes and its last section for upper roman, so the
    // test can tell the two levels apart after the round trip.
    doc::Document d = doc::Document::from_text("Body");
    d.settings.footnoteFormat = doc::NumFormat(doc::NumFormat::lowerRoman);
    d.settings.footnotePr.numStart = 3;
    d.settings.footnotePr.numRestart = NoteRestart::eachPage;
    d.settings.footnotePr.pos = NotePos::beneathText;
    d.settings.endnoteFormat = doc::NumFormat(doc::NumFormat::upperLetter);
    d.lastSection.endnotePr.numRestart = NoteRestart::eachSect;
    d.lastSection.footnotePr.numFmt = doc::NumFormat(doc::NumFormat::upperRoman);
    auto out = ww::write(d);
    ASSERT_TRUE(out) << out.error().message();
    const El root = read_back(*out);
    const El* doc_notes = root.child("w:docPr")->child("w:footnotePr");
    ASSERT_TRUE(doc_notes) << root.child("w:docPr")->to_xml();
    // Here the document's own lower-roman must appear, not the section's format. The order of the
    // children is part of the check.
    EXPECT_EQ(doc_notes->to_xml(),
              "<w:footnotePr><w:pos w:val=\"beneath-text\"/><w:numFmt w:val=\"lower-roman\"/>"
              "<w:numStart w:val=\"3\"/><w:numRestart w:val=\"each-page\"/></w:footnotePr>");
    auto back = read_xml(*out);
    ASSERT_TRUE(back) << back.error().message();
    for (bool endnotes : {false, true}) {
        SCOPED_TRACE(endnotes ? "endnotes" : "footnotes");
        // Compares the options in effect for the section, in which its own values take precedence
        // over the document's, for footnotes and endnotes alike.
        EXPECT_EQ(back->note_options(back->lastSection, endnotes), d.note_options(d.lastSection, endnotes));
    }
    // Upper roman is the section's choice winning over the document's lower roman. It is checked
    // by value because the comparison above would also pass if both sides were wrong in the same
    // way.
    EXPECT_EQ(back->note_options(back->lastSection, false).format.value, doc::NumFormat::upperRoman);
    EXPECT_EQ(back->settings.footnotePr.numRestart, NoteRestart::eachPage);
    EXPECT_EQ(back->settings.endnoteFormat.value, doc::NumFormat::upperLetter);
}

// A list that defines one level only comes back with that level: its format, text and start.
TEST(Wordml2003Write, AListOfOneLevelComesBack) {
    doc::Document d = doc::Document::from_text("one\ntwo");
    auto levels = doc::numbering::levels_for({doc::numbering::ListKind::number});
    // Cuts the generated levels down to the first. Its format, text and start are then changed to
    // IV-style numbers in brackets beginning at 4, so that what is read back is clearly this
    // definition.
    levels.resize(1);
    levels[0].format = doc::NumFormat(doc::NumFormat::upperRoman);
    levels[0].text = "(%1)";
    levels[0].start = 4;
    auto num = d.numbering.try_add_levels(levels, std::nullopt);
    ASSERT_TRUE(num);
    // Both paragraphs point to the new list at level 0, the only level it defines.
    for (std::uint32_t i = 0; i < 2; ++i)
        (*d.para_mut(doc::StoryRef::Body(), doc::Path::top(i)))->props.mut().numbering = doc::props::NumRef{*num, 0};
    auto out = ww::write(d);
    ASSERT_TRUE(out) << out.error().message();
    auto back = read_xml(*out);
    ASSERT_TRUE(back) << back.error().message();
    const auto& ref = back->body[0]->para()->props->numbering;
    ASSERT_TRUE(ref);
    // The level is looked up by the number found in the paragraph that was read back, since the
    // list need not keep the number it had in the original document.
    const auto lv = back->numbering.level(ref->num, 0);
    ASSERT_TRUE(lv);
    EXPECT_EQ(lv->format.value, doc::NumFormat::upperRoman);
    EXPECT_EQ(lv->text, "(%1)");
    EXPECT_EQ(lv->start, 4u);
}

}  // namespace

}  // namespace wordml2003_write_test
