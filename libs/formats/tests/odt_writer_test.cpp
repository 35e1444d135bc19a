// Documents written as OpenDocument text: the package layout, and the file read back by our own
// reader, by python3-odf and by pandoc.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "doc/model/document.hpp"
#include "formats/hub/flow.hpp"
#include "formats/hub/to_doc.hpp"
#include "formats/odt/odt.hpp"
#include "formats/tests/flow_text.hpp"
#include "formats/tests/package_part.hpp"
#include "zip/archive.hpp"

namespace quirewell::formats::odt {
namespace {

using namespace model;
using flow_text::describe;
using flow_text::para;

doc::Document sample() {
    Flow f;
    f.meta.title = "T & U";
    f.meta.author = "A <B>";
    f.meta.keywords = ", a ;b,,c ";
    Para h = para("Heading");
    h.kind = ParaKind::Heading;
    h.level = 2;
    f.blocks.emplace_back(h);
    Fmt bold;
    bold.bold = true;
    Fmt link;
    link.link = "https://example.org/";
    Para p = para("a  b ", bold);
    p.push_text(" linked", link);
    p.push_text("\ttab\nline", {});
    f.blocks.emplace_back(p);
    for (auto [t, lvl] : std::initializer_list<std::pair<const char*, int>>{{"one", 0}, {"inner", 1}, {"two", 0}}) {
        Para item = para(t);
        item.list = ListMark{true, static_cast<std::uint8_t>(lvl)};
        f.blocks.emplace_back(item);
    }
    FTable t;
    Cell wide;
    wide.col_span = 2;
    wide.shading = Rgb{0xAB, 0xCD, 0xEF};
    wide.blocks.emplace_back(para("wide"));
    Cell a, b;
    a.blocks.emplace_back(para("1"));
    b.blocks.emplace_back(para("2"));
    t.rows.push_back({wide});
    t.rows.push_back({a, b});
    f.blocks.emplace_back(t);
    doc::Document d = to_doc_in(doc::section::SectionProps{}, f);
    d.lastSection.pageW = 842;
    d.lastSection.pageH = 595;
    d.lastSection.marginLeft = 56.7f;
    return d;
}

std::vector<std::string> described(const doc::Document& d) {
    std::vector<std::string> out;
    for (const auto& b : flow_of(d, false).blocks) {
        if (const auto* p = b.para())
            out.push_back(std::to_string(static_cast<int>(p->kind)) +
                          (p->list ? "L" + std::to_string(p->list->level) : "") + ":" + p->text());
        else
            out.push_back("T" + std::to_string(b.table()->rows.size()));
    }
    return out;
}

TEST(OdtWriter, PackageAndRoundTrip) {
    auto bytes = export_(sample());
    ASSERT_TRUE(bytes) << bytes.error();
    auto archive = zip::Archive::open(*bytes, 100);
    ASSERT_TRUE(archive);
    const auto& entries = archive->entries();
    // mimetype, manifest, content, styles, meta and settings (the paragraphs' spaces do not add up).
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const auto& e) { return e.name == "settings.xml"; }));
    EXPECT_EQ(entries[0].name, "mimetype");
    EXPECT_EQ(entries[0].method, 0) << "stored";
    EXPECT_EQ(bytes->substr(38, 39), "application/vnd.oasis.opendocument.text") << "at its fixed place";

    auto back = import(*bytes);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(described(*back), (std::vector<std::string>{"1:Heading", "0:a  b  linked\ttab\nline", "0L0:one",
                                                          "0L1:inner", "0L0:two", "T2", "0:"}));
    EXPECT_EQ(back->core.title, "T & U");
    EXPECT_EQ(back->core.creator, "A <B>");
    EXPECT_EQ(back->core.keywords, "a, b, c");
    EXPECT_EQ(back->lastSection.pageW, 842.0f);
    EXPECT_NEAR(back->lastSection.marginLeft, 56.7f, 0.01f);
    const auto flow = flow_of(*back, false);
    const auto& first = std::get<Text>(flow.blocks[1].para()->inlines[0]);
    EXPECT_TRUE(first.fmt.bold);
    const auto& cells = flow.blocks[5].table()->rows;
    EXPECT_EQ(cells[0][0].col_span, 2u);
    EXPECT_EQ(cells[0][0].shading, (Rgb{0xAB, 0xCD, 0xEF}));
}

// Document texts are written with the five characters of markup as references, tabs and line
// feeds as they are, and the other control characters (carriage return, BEL, NEL) left out.
TEST(OdtWriter, TextsAreEscapedAndControlCharactersLeftOut) {
    Flow f;
    f.meta.title = "a<&>\"'\r\x07\u0085\tb\nc";
    f.blocks.emplace_back(para("x"));
    auto bytes = export_(to_doc_in(doc::section::SectionProps{}, f));
    ASSERT_TRUE(bytes) << bytes.error();
    const std::string meta = package_part(*bytes, "meta.xml");
    EXPECT_NE(meta.find("<dc:title>a&lt;&amp;&gt;&quot;&apos;\tb\nc</dc:title>"), std::string::npos) << meta;
}

// U+FFFE and U+FFFF (an RTF Unicode word of -1 gives the latter) are no characters of XML: written as they
// are, no XML reader takes the part, and the office suite cannot open the file.
TEST(OdtWriter, CharactersXmlDoesNotAllowAreLeftOut) {
    Flow f;
    f.meta.title = "ti\uFFFEt\uFFFFle";
    f.blocks.emplace_back(para("before\uFFFFafter \uFFFEend"));
    auto bytes = export_(to_doc_in(doc::section::SectionProps{}, f));
    ASSERT_TRUE(bytes) << bytes.error();
    const std::string content = package_part(*bytes, "content.xml");
    const std::string meta = package_part(*bytes, "meta.xml");
    for (const std::string* part : {&content, &meta}) {
        EXPECT_EQ(part->find("\xEF\xBF\xBE"), std::string::npos) << *part;
        EXPECT_EQ(part->find("\xEF\xBF\xBF"), std::string::npos) << *part;
    }
    EXPECT_NE(content.find("beforeafter end"), std::string::npos) << content;
    EXPECT_NE(meta.find("<dc:title>title</dc:title>"), std::string::npos) << meta;
}

// Every picture entry is stored as it is, whatever its format, and no entry carries file
// permissions: the central directory's external attributes are 0.
TEST(OdtWriter, PicturesAreStoredAndEntriesCarryNoPermissions) {
    // A bitmap of one pixel: its headers and a padded row of three bytes.
    std::string bmp = "BM";
    const auto le32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    le32(58), le32(0), le32(54), le32(40), le32(1), le32(1);
    bmp += std::string("\x01\x00\x18\x00", 4);
    le32(0), le32(4), le32(2835), le32(2835), le32(0), le32(0);
    bmp += std::string("\x00\x00\xFF\x00", 4);
    Flow f;
    Para p = para("picture ");
    Img img;
    img.format = "bmp";
    img.data = SharedBytes(std::vector<std::uint8_t>(bmp.begin(), bmp.end()));
    img.width = img.height = 10;
    p.inlines.emplace_back(img);
    f.blocks.emplace_back(p);
    auto bytes = export_(to_doc_in(doc::section::SectionProps{}, f));
    ASSERT_TRUE(bytes) << bytes.error();
    auto archive = zip::Archive::open(*bytes, 100);
    ASSERT_TRUE(archive);
    bool found = false;
    for (const auto& e : archive->entries())
        if (e.name == "Pictures/image1.bmp") {
            found = true;
            EXPECT_EQ(e.method, 0) << "stored";
        }
    EXPECT_TRUE(found);
    std::size_t headers = 0;
    for (std::size_t at = bytes->find("PK\x01\x02"); at != std::string::npos; at = bytes->find("PK\x01\x02", at + 4)) {
        ASSERT_LE(at + 46, bytes->size());
        ++headers;
        EXPECT_EQ(bytes->substr(at + 38, 4), std::string(4, '\0')) << "external attributes of entry " << headers;
    }
    EXPECT_EQ(headers, archive->entries().size());
}

// The metadata part holds the generator and the six texts, each only where it is not empty, in
// their order; a document's custom properties are not written.
TEST(OdtWriter, TheMetadataHoldsTheSixTextsInTheirOrder) {
    doc::Document d = sample();
    d.core.subject = "S";
    d.core.description = "D";
    d.core.created = "2024-05-01T10:20:30ZZ";
    d.customProps = {{"Client", "lpwstr", "A & <B>"}, {"Count", "i4", "42"}};
    auto bytes = export_(d);
    ASSERT_TRUE(bytes) << bytes.error();
    const std::string text = package_part(*bytes, "meta.xml");
    ASSERT_NE(text.find("<office:meta>"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.find("<office:meta>")),
              "<office:meta><meta:generator>Velmarrow Dore</meta:generator><dc:title>T &amp; U</dc:title>"
              "<dc:subject>S</dc:subject><dc:description>D</dc:description>"
              "<meta:initial-creator>A &lt;B&gt;</meta:initial-creator><dc:creator>A &lt;B&gt;</dc:creator>"
              "<meta:keyword>a</meta:keyword><meta:keyword>b</meta:keyword><meta:keyword>c</meta:keyword>"
              "<meta:creation-date>2024-05-01T10:20:30</meta:creation-date></office:meta></office:document-meta>\n");
}

// The white space a paragraph's text begins or ends with, and the spaces after tabs, line breaks
// and other spaces, are written so that a reader keeps them.
TEST(OdtWriter, SpacesAtTheEndsAndAfterTabsAreKept) {
    const std::vector<std::string> texts = {"ends with a space ",
                                            " starts with one",
                                            "tab\t then a space",
                                            "line\n then a space",
                                            "two  spaces   three",
                                            "\tleading tab",
                                            "trailing tab\t",
                                            "a \t b",
                                            "  ",
                                            "x \n"};
    Flow f;
    for (const auto& t : texts) f.blocks.emplace_back(para(t));
    Fmt bold;
    bold.bold = true;
    Para split = para("bold ", bold);
    split.push_text(" plain ", {});
    f.blocks.emplace_back(split);
    auto bytes = export_(to_doc_in(doc::section::SectionProps{}, f));
    ASSERT_TRUE(bytes) << bytes.error();
    auto back = import(*bytes);
    ASSERT_TRUE(back) << back.error();
    std::vector<std::string> want;
    for (const auto& t : texts) want.push_back("0:" + t);
    want.push_back("0:bold  plain ");
    EXPECT_EQ(described(*back), want);
}

TEST(OdtWriter, PeersReadOurFile) {
    auto bytes = export_(sample());
    ASSERT_TRUE(bytes);
    const auto dir = std::filesystem::temp_directory_path() / ("qw-odtw-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "ours.odt";
    std::ofstream(file, std::ios::binary) << *bytes;
    if (std::system("/usr/bin/python3 -c 'import odf' 2>/dev/null") == 0) {
        const std::string cmd =
            "/usr/bin/python3 -c \"import sys; from odf.opendocument import load; from odf import text, teletype; "
            "d=load(sys.argv[1]); hs=d.text.getElementsByType(text.H); "
            "sys.exit(0 if len(hs)==1 and teletype.extractText(hs[0])=='Heading' else 1)\" " +
            file.string();
        EXPECT_EQ(std::system(cmd.c_str()), 0) << "python3-odf reads the heading";
    }
    if (std::system("pandoc --version >/dev/null 2>&1") == 0) {
        const std::string out = (dir / "o.md").string();
        ASSERT_EQ(std::system(("pandoc -f odt -t markdown " + file.string() + " > " + out).c_str()), 0);
        std::ifstream in(out);
        const std::string md((std::istreambuf_iterator<char>(in)), {});
        for (std::string_view want :
             {"## Heading", "**a b", "[linked](https://example.org/)", "one", "inner", "  wide   \n  1      2"})
            EXPECT_NE(md.find(want), std::string::npos) << want << " in\n" << md;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quirewell::formats::odt
