// What the OpenDocument and RTF readers pass over whole is counted by kind, on real files and on
// small ones made here, so that the file layer can name it on opening and ask before a save over
// the file.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "doc/drawing/freeform.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/losses.hpp"
#include "doc/model/table.hpp"
#include "doc/styles/style_sheet.hpp"
#include "docx/read/read.hpp"
#include "formats/hub/dispatch.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "zip/package.hpp"

namespace quirewell::formats {
namespace {

namespace fs = std::filesystem;

// The counts in the order of doc::LeftOut: header, footer, footnote, endnote, comment, text box,
// floating picture, picture.
using Counts = std::array<std::size_t, doc::keyword_count<doc::LeftOut>()>;

// Imports the bytes as the given kind and returns what the reader counted in losses. The result
// has two layers: the outer one is empty when no reader takes the extension, the inner one holds
// an error when reading failed, and the message tells them apart. These are EXPECTs because ASSERT
// cannot be used in a function that returns a value. Table losses must be empty in every case, so
// a sample that loses table content fails here even if its counts match.
Counts left_out(std::string_view ext, std::string_view bytes) {
    doc::Losses losses;
    auto d = import(ext, bytes, &losses);
    EXPECT_TRUE(d && *d) << (d && !*d ? d->error() : std::string("no reader"));
    EXPECT_TRUE(losses.tables.empty());
    return losses.left_out;
}

// The length is passed because the data holds zero bytes: built from the pointer alone, the string
// would end at the first of them. If the literal changes, the 70 must change with it.
const std::string kPng(
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89"
    "\0\0\0\rIDATx\x9c\x63\xf8\xcf\xc0\xf0\x1f\0\x05\0\x01\xff\x89\x99=\x1d\0\0\0\0IEND\xae\x42\x60\x82",
    70);

// Builds a small OpenDocument text package around two fragments: body goes inside office:text,
// master_page inside the one master page, where headers and footers belong. Both are pasted in as
// raw XML, so they must be well formed and may use only the prefixes declared in ns.
std::string odt(std::string_view body, std::string_view master_page) {
    const std::string ns =
        R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
        R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
        R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" )"
        R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" )"
        R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" )"
        R"(xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0")";
    // Both roots carry the same declarations, so a note or picture frame can be placed in the body
    // or in a header without change.
    const std::string content = "<office:document-content " + ns + "><office:body><office:text>" + std::string(body) +
                                "</office:text></office:body></office:document-content>";
    const std::string styles =
        "<office:document-styles " + ns +
        R"(><office:automatic-styles><style:page-layout style:name="pm1"><style:page-layout-properties )"
        R"(fo:page-width="21cm" fo:page-height="29.7cm"/></style:page-layout></office:automatic-styles>)"
        R"(<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1">)" +
        std::string(master_page) + "</style:master-page></office:master-styles></office:document-styles>";
    zip::PartList parts;
    // The format wants the mimetype entry first in the package, so it is added before the other
    // parts.
    parts.emplace_back("mimetype", "application/vnd.oasis.opendocument.text");
    parts.emplace_back("content.xml", content);
    parts.emplace_back("styles.xml", styles);
    parts.emplace_back("Pictures/a.png", kPng);
    // This entry exists but holds no picture. It lets a case tell data that cannot be read from a
    // link to an entry that is absent, such as Pictures/none.png.
    parts.emplace_back("Pictures/b.emf", "not a picture");
    return *zip::zip_entries(parts);
}

// anchor is raw attribute text and must begin with a space, since it is joined straight onto the
// element's name. An empty one gives a frame with no anchor type at all, which is a case of its
// own below.
std::string frame(std::string_view anchor) {
    return "<draw:frame" + std::string(anchor) +
           R"( svg:width="1in" svg:height="1in"><draw:image xlink:href="Pictures/a.png"/></draw:frame>)";
}

TEST(LeftOut, RealFilesCountWhatTheReaderPassesOver) {
    struct Case {
        const char* file;
        Counts counts;
    };
    // A list shorter than the array leaves the remaining kinds at zero, so {} means that nothing
    // was left out, and seven numbers also demand zero unreadable pictures and zero shaded
    // paragraphs.
    const Case cases[] = {
        // Its footnote and the five comments in the text are read; the comment in the header of
        // its master page is not (the header and footer themselves are), nor is the place of a
        // picture anchored to a character.
        {"odt/HeaderFooter.odt", {0, 0, 0, 0, 1, 0, 1}},
        // Its footnote and endnote are read.
        {"odt/footnote.odt", {}},
        // Its header, footer and footnote are read; its text box is not.
        {"rtf/testRTFVarious.rtf", {0, 0, 0, 0, 0, 1, 0}},
        // Nothing of these is left out.
        {"odt/mergedCells.odt", {}},
        {"rtf/ListGoogle.rtf", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path path = fs::path(testing::testdata_dir()) / c.file;
        // The extension comes with its dot here, ".odt", while the tests on samples made in code
        // pass "odt". Both forms have to find a reader, or left_out reports "no reader".
        EXPECT_EQ(left_out(path.extension().string(), testing::file_bytes(path)), c.counts);
    }
}

TEST(LeftOut, OpenDocumentCountsEachKind) {
    struct Case {
        const char* what;
        std::string body, master_page;
        Counts counts;
    };
    // Notes and comments are kept as fragments so that the same markup can be tried in the body,
    // in a header and inside another note. Only the place changes, and with it whether the note is
    // read or counted.
    const std::string note = R"(<text:note text:note-class="footnote"><text:note-citation>1</text:note-citation>)"
                             R"(<text:note-body><text:p>Note</text:p></text:note-body></text:note>)";
    const std::string endnote = R"(<text:note text:note-class="endnote"><text:note-citation>i</text:note-citation>)"
                                R"(<text:note-body><text:p>End</text:p></text:note-body></text:note>)";
    const std::string comment = "<office:annotation><text:p>Check this</text:p></office:annotation>";
    // The frame is anchored to the paragraph just like a floating picture, but it must count once
    // as a text box and not as a floating picture too.
    const std::string box = R"(<draw:frame text:anchor-type="paragraph" svg:width="3cm"><draw:text-box>)"
                            "<text:p>Boxed</text:p></draw:text-box></draw:frame>";
    // Where a case mixes kinds, the sum shows what counts. Of the five anchored pictures, those
    // set to paragraph, char and page give 3; as-char and the frame with no anchor stay in the
    // text. Of the three frames with doubtful images, the first two start with b.emf, which is
    // there but unreadable, and give 2, even though the second also offers a.png. The third starts
    // with a missing entry, so a.png stands in and nothing is lost. In the note within a note, the
    // outer one is read and only the inner endnote counts.
    const Case cases[] = {
        {"notes of both classes are read", "<text:p>A" + note + " b" + endnote + note + "</text:p>", "", {}},
        {"a comment is read, a text box is not",
         "<text:p>A" + comment + "</text:p><text:p>" + box + "</text:p>",
         "",
         {0, 0, 0, 0, 0, 1, 0}},
        {"a note inside a comment is left out, the comment read",
         "<text:p>A<office:annotation><text:p>x" + note + "</text:p></office:annotation></text:p>",
         "",
         {0, 0, 1, 0, 0, 0, 0}},
        {"a note inside a note is left out",
         "<text:p>A<text:note><text:note-body><text:p>x" + endnote + "</text:p></text:note-body></text:note></text:p>",
         "",
         {0, 0, 0, 1, 0, 0, 0}},
        {"notes and comments in a header are left out, the header read",
         "<text:p>Body</text:p>",
         "<style:header><text:p>Head" + note + comment + "</text:p></style:header>",
         {0, 0, 1, 0, 1, 0, 0}},
        {"pictures anchored apart from the text, one in line",
         "<text:p>" + frame(R"( text:anchor-type="paragraph")") + frame(R"( text:anchor-type="char")") +
             frame(R"( text:anchor-type="as-char")") + frame("") + "</text:p>" + frame(R"( text:anchor-type="page")"),
         "",
         {0, 0, 0, 0, 0, 0, 3}},
        {"headers and footers of every variant are read",
         "<text:p>Body</text:p>",
         R"(<style:header><text:p>Head</text:p></style:header><style:header-left><text:p>Left</text:p>)"
         R"(</style:header-left><style:footer><text:p><draw:frame><draw:image xlink:href="Pictures/a.png"/>)"
         R"(</draw:frame></text:p></style:footer><style:footer-first><text:p>First</text:p></style:footer-first>)",
         {}},
        // A frame's picture is its first image that loads: a second one stands in only for an
        // image that is not in the package.
        {"a picture whose data cannot be read, twice, and one whose first image is missing",
         R"(<text:p><draw:frame text:anchor-type="as-char"><draw:image xlink:href="Pictures/b.emf"/></draw:frame>)"
         R"(<draw:frame text:anchor-type="as-char"><draw:image xlink:href="Pictures/b.emf"/>)"
         R"(<draw:image xlink:href="Pictures/a.png"/></draw:frame>)"
         R"(<draw:frame text:anchor-type="as-char"><draw:image xlink:href="Pictures/none.png"/>)"
         R"(<draw:image xlink:href="Pictures/a.png"/></draw:frame></text:p>)",
         "",
         {0, 0, 0, 0, 0, 0, 0, 2}},
        {"an empty header and one not shown are nothing to lose",
         "<text:p>Body</text:p>",
         R"(<style:header><text:p> </text:p></style:header><style:footer style:display="false"><text:p>Hidden)"
         R"(</text:p></style:footer>)",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(left_out("odt", odt(c.body, c.master_page)), c.counts);
    }
}

// The counts of a reading that left out only the shading of `n` paragraphs.
Counts shaded_paragraphs(std::size_t n) {
    // All kinds start at zero and one is set through its enumerator, so this does not depend on
    // where paragraphShading stands in the order, unlike the plain lists of numbers in the other
    // cases.
    Counts out{};
    out[static_cast<std::size_t>(doc::LeftOut::paragraphShading)] = n;
    return out;
}

// A paragraph's background colour is not read: each paragraph shaded by its style, the nearest
// style that says anything deciding, is counted, in table cells too; "transparent" and the page's
// white show nothing.
TEST(LeftOut, OpenDocumentCountsTheParagraphsShaded) {
    // This package is put together here and not by odt(), because it needs named and automatic
    // paragraph styles, and odt() only has room for body text and master page content. The table
    // prefix is declared for the cell holding the last paragraph.
    const std::string ns = R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
                           R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
                           R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
                           R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
                           R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0")";
    // Shaded is a named style kept in styles.xml, while P1 to P3 are automatic styles in
    // content.xml. P1 names Shaded as its parent, so the lookup has to cross from one part to the
    // other.
    const std::string styles =
        "<office:document-styles " + ns +
        R"(><office:styles><style:style style:name="Shaded" style:family="paragraph">)"
        R"(<style:paragraph-properties fo:background-color="#ffff00"/></style:style></office:styles>)"
        "</office:document-styles>";
    const std::string content =
        "<office:document-content " + ns +
        R"(><office:automatic-styles>)"
        R"(<style:style style:name="P1" style:family="paragraph" style:parent-style-name="Shaded"><style:paragraph-properties fo:background-color="transparent"/></style:style>)"
        R"(<style:style style:name="P2" style:family="paragraph"><style:paragraph-properties fo:background-color="#FFFFFF"/></style:style>)"
        R"(<style:style style:name="P3" style:family="paragraph"><style:paragraph-properties fo:background-color="#c0c0ff"/></style:style>)"
        R"(</office:automatic-styles><office:body><office:text>)"
        R"(<text:p text:style-name="Shaded">yellow</text:p><text:p text:style-name="P1">cleared</text:p>)"
        R"(<text:p text:style-name="P2">white</text:p><text:p>plain</text:p>)"
        R"(<table:table><table:table-row><table:table-cell><text:p text:style-name="P3">blue</text:p>)"
        R"(</table:table-cell></table:table-row></table:table>)"
        "</office:text></office:body></office:document-content>";
    zip::PartList parts;
    parts.emplace_back("mimetype", "application/vnd.oasis.opendocument.text");
    parts.emplace_back("content.xml", content);
    parts.emplace_back("styles.xml", styles);
    // Two of the five count: "yellow", through Shaded itself, and "blue", through P3 in the table
    // cell. "cleared" has a yellow parent, but its own "transparent" is nearer and wins; "white"
    // matches the page, in upper-case digits; "plain" has no style.
    EXPECT_EQ(left_out("odt", *zip::zip_entries(parts)), shaded_paragraphs(2));
}

TEST(LeftOut, RtfCountsEachKind) {
    struct Case {
        const char* what;
        std::string text;
        Counts counts;
    };
    // The picture data inside this shape is cut off, yet the case using it expects one floating
    // picture and no unreadable one: the shape is counted as a whole, and its data is not counted
    // a second time.
    const std::string shape_picture =
        R"({\shp{\*\shpinst\shpleft0\shptop0\shpright2000\shpbottom2000\shpwr3{\sp{\sn shapeType}{\sv 75}})"
        R"({\sp{\sn pib}{\sv {\pict\pngblip\picw1\pich1 89504e47}}}}{\shprslt\par}})";
    // The text is there twice, once in the shape and once in the \shprslt fallback as an older
    // drawing object. The count must still be 1, so the fallback may not add a second text box.
    const std::string text_box =
        R"({\shp{\*\shpinst\shpleft0\shptop0\shpright2000\shpbottom900{\sp{\sn shapeType}{\sv 202}})"
        R"({\shptxt \pard Boxed\par}}{\shprslt{\*\do\dptxbx{\dptxbxtext Boxed\par}}}})";
    // A 2 x 1 pixel PNG.
    const std::string png =
        "89504e470d0a1a0a0000000d494844520000000200000001080600000"
        "0f478d4fa0000000d49444154789c63f8cfc0f01f0005000201e6c8d6e60000000049454e44ae426082";
    // Some sums need tracing. With notes in a header and in a note, the footnote in the header and
    // the inner one give 2 and the header's endnote gives 1; the header and the outer note are
    // read. A header is lost only when it starts inside a table cell. In the shading case the
    // colour table opens with an empty entry, number 0, so \cbpat1 is yellow and \cbpat2 white: B
    // counts, C does not, and \pard clears the shading before D, which leaves 1.
    const Case cases[] = {
        {"a footnote and an endnote with their marks, both read",
         R"({\rtf1\ansi A{\super\chftn}{\footnote\pard{\super\chftn} Foot}B{\super\chftn}{\footnote\ftnalt\pard End}\par})",
         {}},
        {"a footnote and an endnote in a header, and a note in a note",
         R"({\rtf1\ansi{\header\pard H{\footnote\pard Foot}{\footnote\ftnalt\pard End}\par})"
         R"(A{\footnote\pard Outer{\footnote\pard Inner}}\par})",
         {0, 0, 2, 1, 0, 0, 0}},
        {"a comment",
         R"({\rtf1\ansi A{\*\atnid ab}{\*\atnauthor Ann}\chatn{\*\annotation\pard Check this}\par})",
         {0, 0, 0, 0, 1, 0, 0}},
        {"a floating picture and a text box",
         "{\\rtf1\\ansi A" + shape_picture + text_box + "\\par}",
         {0, 0, 0, 0, 0, 1, 1}},
        {"a header inside a table cell",
         R"({\rtf1\ansi\trowd\cellx2000\intbl{\header\pard Head\par}A\cell\row\pard B\par})",
         {1, 0, 0, 0, 0, 0, 0}},
        {"a header, an inline picture and the footnote's reference style",
         R"({\rtf1\ansi{\header\pard Head\par}{\*\shppict{\pict\pngblip\picw1\pich1 )" + png + R"(}}A\par})",
         {}},
        {"pictures whose data cannot be read: a cut-off PNG, a metafile too short, a bitmap form not read",
         R"({\rtf1\ansi{\pict\pngblip 89504e47}{\pict\emfblip 01000000}{\pict\wmetafile8 0100}{\pict\dibitmap0 2800})"
         R"(A\par})",
         {0, 0, 0, 0, 0, 0, 0, 4}},
        {"paragraphs shaded: the second is, the third in white and the fourth after \\pard are not",
         R"({\rtf1\ansi{\colortbl;\red255\green255\blue0;\red255\green255\blue255;}\pard A\par\cbpat1 B\par)"
         R"(\pard\cbpat2 C\par\pard D\par})",
         shaded_paragraphs(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // RTF is plain text, so a case's string goes to the reader as it is, with no package
        // around it.
        EXPECT_EQ(left_out("rtf", c.text), c.counts);
    }
}

}  // namespace
}  // namespace quirewell::formats
