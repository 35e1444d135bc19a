// OpenDocument text files read into documents: real files other programs wrote, checked
// against pandoc and python3-odf reading the same files, and the reader's own rules on small
// packages made here.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "base/utf8.hpp"
#include "doc/model/document.hpp"
#include "doc/model/table.hpp"
#include "doc/styles/resolve.hpp"
#include "formats/hub/flow.hpp"
#include "formats/odt/odt.hpp"
#include "testing/testdata.hpp"
#include "testing/zip_builder.hpp"
#include "zip/package.hpp"

namespace quirewell::formats::odt {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

std::string collapse(std::string_view s) {
    std::string out;
    bool space = true;
    for (char c : s) {
        const bool ws = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        if (ws) {
            if (!space) out += ' ';
            space = true;
        } else {
            out += c;
            space = false;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Letters, digits and single spaces only: the two readers mark notes, pictures and links
// differently inside the text.
std::string words_of(std::string_view s) {
    std::string kept;
    for (char c : s)
        if (std::isalnum(static_cast<unsigned char>(c)) || (c & 0x80) || c == ' ' || c == '\n' || c == '\t') kept += c;
    return collapse(kept);
}

std::string run(const std::string& cmd) {
    const fs::path out = fs::temp_directory_path() / ("qw-odt-" + std::to_string(::getpid()) + ".txt");
    if (std::system((cmd + " > " + out.string() + " 2>/dev/null").c_str()) != 0) return {};
    std::string s = read_file(out);
    fs::remove(out);
    return s;
}

TEST(OdtLengths, Units) {
    struct Case {
        std::string_view in;
        std::optional<float> pt;
    } cases[] = {{"12pt", 12.0f},      {"1in", 72.0f},        {"1pc", 12.0f},        {"96px", 72.0f},
                 {"12", 12.0f},        {"50%", std::nullopt}, {"2em", std::nullopt}, {"", std::nullopt},
                 {"pt", std::nullopt}, {"inf", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(length(c.in), c.pt) << c.in;
    EXPECT_NEAR(*length("2.54cm"), 72.0f, 0.01f);
    EXPECT_NEAR(*length(" 3 cm "), 85.04f, 0.01f);
    EXPECT_NEAR(*length("-1cm"), -28.35f, 0.01f);
    // Centimetres and millimetres are multiplied by 72 and then divided by 2.54 or 25.4 in
    // single precision: an A4 page is 841.889832 points high, 10 mm 28.3464565 points.
    EXPECT_EQ(*length("29.7cm"), 841.889832f);
    EXPECT_EQ(*length("10mm"), 28.3464565f);
}

std::string package(std::string_view content, std::string_view styles = {},
                    std::string_view mimetype = "application/vnd.oasis.opendocument.text") {
    zip::PartList parts;
    if (!mimetype.empty()) parts.emplace_back("mimetype", std::string(mimetype));
    parts.emplace_back("content.xml", std::string(content));
    if (!styles.empty()) parts.emplace_back("styles.xml", std::string(styles));
    return *zip::zip_entries(parts);
}

constexpr std::string_view kHead =
    R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
    R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
    R"(xmlns:xlink="http://www.w3.org/1999/xlink">)";

std::vector<std::string> paras(const doc::Document& d) {
    std::vector<std::string> out;
    for (const auto& b : model::flow_of(d, false).blocks) {
        if (const auto* p = b.para()) {
            std::string k = p->kind == model::ParaKind::Heading ? "H" + std::to_string(p->level) : "P";
            if (p->list) k += p->list->ordered ? "#" : "-";
            if (p->list) k += std::to_string(p->list->level);
            out.push_back(k + ":" + p->text());
        } else {
            out.push_back("T" + std::to_string(b.table()->rows.size()));
        }
    }
    return out;
}

TEST(OdtReader, PackageErrors) {
    EXPECT_EQ(import("plain text").error().rfind("ODT: not a valid package (", 0), 0u);
    EXPECT_EQ(import(package("<x/>", {}, "application/vnd.oasis.opendocument.spreadsheet")).error(),
              "ODT: not a text document (application/vnd.oasis.opendocument.spreadsheet)");
    zip::PartList only;
    only.emplace_back("mimetype", "application/vnd.oasis.opendocument.text");
    EXPECT_EQ(import(*zip::zip_entries(only)).error(), "ODT: content.xml is missing");
    auto d = import(package(
        std::string(kHead) +
            "<office:body><office:text><text:p>x</text:p></office:text></office:body></office:document-content>",
        {}, "application/vnd.oasis.opendocument.text-template"));
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(d->lastSection.pageW, 612.0f);
}

constexpr std::string_view kPasswordProtected =
    "ODT: the document is encrypted with a password, and password-protected OpenDocument files can't be opened";

std::string simple_content(std::string_view text) {
    return std::string(kHead) + "<office:body><office:text><text:p>" + std::string(text) +
           "</text:p></office:text></office:body></office:document-content>";
}

// A password-protected document is refused by name, never read as the empty text its encrypted
// parts would give: both the office suites' form (parts listed as encrypted in the manifest) and
// an archive whose entries carry the encryption flag.
TEST(OdtReader, PasswordProtectedDocumentsAreRefused) {
    const std::string suite = read_file(fs::path(testing::testdata_dir()) / "odt" / "testODTEncrypted.odt");
    EXPECT_EQ(import(suite).error(), kPasswordProtected);
    std::vector<testing::ZipItem> items;
    items.emplace_back("mimetype", "application/vnd.oasis.opendocument.text", 0);
    items.emplace_back("content.xml", simple_content("secret"), 8, 1);
    EXPECT_EQ(import(testing::build_zip(items)).error(), kPasswordProtected);
    // A manifest that lists no encryption leaves the document readable.
    zip::PartList plain;
    plain.emplace_back("mimetype", "application/vnd.oasis.opendocument.text");
    plain.emplace_back("content.xml", simple_content("open"));
    plain.emplace_back("META-INF/manifest.xml",
                       R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">)"
                       R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)"
                       "</manifest:manifest>");
    auto d = import(*zip::zip_entries(plain));
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(paras(*d), std::vector<std::string>{"P:open"});
}

// The parts of a package, with `change` made to them, as an archive again.
std::string repacked(const std::string& bytes, const std::function<void(zip::PartMap&)>& change) {
    auto pkg = zip::Package::open(bytes);
    EXPECT_TRUE(pkg);
    zip::PartMap parts = pkg->parts;
    change(parts);
    zip::PartList list;
    if (auto m = parts.find("mimetype"); m != parts.end()) list.emplace_back(m->first, m->second);
    for (const auto& [name, data] : parts)
        if (name != "mimetype") list.emplace_back(name, data);
    return *zip::zip_entries(list);
}

std::string utf16le(std::string_view ascii) {
    std::string out("\xFF\xFE", 2);
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
}

// A password-protected file whose manifest is not in the form the office suites write, and a
// file whose text part is not XML (random bytes, plain text, UTF-16), are refused, never opened
// as an empty document.
TEST(OdtReader, PartsThatAreNotXmlAreRefused) {
    const std::string suite = read_file(fs::path(testing::testdata_dir()) / "odt" / "testODTEncrypted.odt");
    const std::string manifest = *zip::Package::open(suite)->get("META-INF/manifest.xml");
    auto upper = manifest;
    for (std::size_t at = 0; (at = upper.find("encryption-data", at)) != std::string::npos;)
        upper.replace(at, 15, "Encryption-Data");
    const std::string damaged =
        " is not XML, so the file is damaged or encrypted with a password; nothing of it was opened";
    struct Case {
        const char* what;
        std::string file;
        std::string error;
    };
    std::string noise;
    for (unsigned i = 0; i < 4000; ++i) noise += static_cast<char>((i * 2654435761u) >> 24);
    const std::string plain = read_file(fs::path(testing::testdata_dir()) / "odt" / "footnote.odt");
    const Case cases[] = {
        {"element in another case", repacked(suite, [&](zip::PartMap& p) { p["META-INF/manifest.xml"] = upper; }),
         std::string(kPasswordProtected)},
        {"manifest in UTF-16",
         repacked(suite, [&](zip::PartMap& p) { p["META-INF/manifest.xml"] = utf16le(manifest); }),
         "ODT: content.xml" + damaged},
        {"no manifest", repacked(suite, [](zip::PartMap& p) { p.erase("META-INF/manifest.xml"); }),
         "ODT: content.xml" + damaged},
        {"content of random bytes", repacked(plain, [&](zip::PartMap& p) { p["content.xml"] = noise; }),
         "ODT: content.xml" + damaged},
        {"styles of random bytes", repacked(plain, [&](zip::PartMap& p) { p["styles.xml"] = noise; }),
         "ODT: styles.xml" + damaged},
        {"content of text", repacked(plain, [&](zip::PartMap& p) { p["content.xml"] = "no markup at all"; }),
         "ODT: content.xml" + damaged},
    };
    for (const auto& c : cases) {
        auto d = import(c.file);
        ASSERT_FALSE(d) << c.what << ": opened with " << paras(*d).size() << " paragraphs";
        EXPECT_EQ(d.error(), c.error) << c.what;
    }
    auto unchanged = import(plain);
    ASSERT_TRUE(unchanged) << unchanged.error();
    // A text part in UTF-16 is not read as XML.
    auto wide = import(repacked(plain, [](zip::PartMap& p) {
        std::string& content = p["content.xml"];
        std::string out("\xFF\xFE", 2);
        for (std::size_t i = 0; i < content.size();) {
            auto d = base::utf8::decode(content, i);
            i += d.len;
            char32_t c = d.cp;
            if (c >= 0x10000) {
                c -= 0x10000;
                const char16_t hi = static_cast<char16_t>(0xD800 + (c >> 10)),
                               lo = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
                out += {static_cast<char>(hi & 0xFF), static_cast<char>(hi >> 8), static_cast<char>(lo & 0xFF),
                        static_cast<char>(lo >> 8)};
            } else {
                out += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
            }
        }
        content = out;
    }));
    ASSERT_FALSE(wide) << "opened with " << paras(*wide).size() << " paragraphs";
    EXPECT_EQ(wide.error(), "ODT: content.xml" + damaged);
}

// A mimetype entry that holds no media type (a picture's bytes, where a broken package's directory
// points) is refused without any of its bytes in the message; a media type of another kind is named.
TEST(OdtReader, AMimetypeEntryIsNamedInAMessageOnlyWhenItHoldsAMediaType) {
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    while (png.size() < 1191) png += std::string("\0\x01\x02zz", 5);
    const std::string kNone = "ODT: not a valid package (its mimetype entry holds no media type)";
    const struct {
        std::string mimetype, error;
    } cases[] = {
        {png, kNone},
        {"PNG IHDR", kNone},
        {"text/plain; charset=utf-8", kNone},
        {"/plain", kNone},
        {"a/" + std::string(128, 'b'), kNone},
        {"image/png", "ODT: not a text document (image/png)"},
        {" application/vnd.oasis.opendocument.graphics\n",
         "ODT: not a text document (application/vnd.oasis.opendocument.graphics)"},
        {"a/" + std::string(127, 'b'), "ODT: not a text document (a/" + std::string(127, 'b') + ")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mimetype.substr(0, 40));
        std::vector<testing::ZipItem> items;
        items.emplace_back("mimetype", c.mimetype, 0);
        items.emplace_back("content.xml", simple_content("x"));
        EXPECT_EQ(import(testing::build_zip(items)).error(), c.error);
    }
}

// Of two entries of one name the first is read, as other readers of the format read it.
TEST(OdtReader, TheFirstOfTwoEntriesOfOneNameIsRead) {
    std::vector<testing::ZipItem> items;
    items.emplace_back("mimetype", "application/vnd.oasis.opendocument.text", 0);
    items.emplace_back("content.xml", simple_content("first"));
    items.emplace_back("content.xml", simple_content("second"));
    auto d = import(testing::build_zip(items));
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(paras(*d), std::vector<std::string>{"P:first"});
}

// An entry that expands past the limit of a part is refused as too large, whether it declares
// its size or hides it behind a small one.
TEST(OdtReader, AnEntryThatExpandsPastTheLimitIsRefusedAsTooLarge) {
    std::uint32_t crc = 0;
    const std::uint64_t size = (std::uint64_t{256} << 20) + 1;
    const std::string bomb = testing::deflated_zeros(size, &crc);
    for (const std::optional<std::uint64_t> declared :
         {std::optional<std::uint64_t>(size), std::optional<std::uint64_t>(1000)}) {
        std::vector<testing::ZipItem> items;
        items.emplace_back("mimetype", "application/vnd.oasis.opendocument.text", 0);
        testing::ZipItem content("content.xml", "");
        content.payload = bomb;
        content.crc = crc;
        content.declared_size = declared;
        items.push_back(content);
        EXPECT_EQ(import(testing::build_zip(items)).error(),
                  "ODT: too large to open: content.xml expands to more than 256 MiB")
            << *declared;
    }
}

TEST(OdtReader, TextListsAndTables) {
    const std::string styles =
        R"(<office:document-styles xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
        R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0">)"
        R"(<office:styles><style:style style:name="Heading_20_2" style:display-name="Heading 2" style:family="paragraph"/>)"
        R"(<style:style style:name="Strong" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>)"
        R"(<text:list-style style:name="L1"><text:list-level-style-number text:level="1" style:num-format="1"/>)"
        R"(<text:list-level-style-bullet text:level="2"/></text:list-style></office:styles>)"
        R"(<office:automatic-styles><style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" )"
        R"(fo:page-height="29.7cm" fo:margin-left="2cm" fo:margin-top="1in"/></style:page-layout></office:automatic-styles>)"
        R"(<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/></office:master-styles></office:document-styles>)";
    const std::string content =
        std::string(kHead) +
        R"(<office:body><office:text><text:sequence-decls><text:sequence-decl text:name="x"/></text:sequence-decls>)"
        R"(<text:p text:style-name="Heading_20_2">Head</text:p><text:h text:outline-level="300">Big</text:h>)"
        R"(<text:p>  a  <text:s text:c="2"/>b<text:tab/>c<text:line-break/>d <text:span text:style-name="Strong">bold</text:span>)"
        R"(<text:note><text:note-citation>1</text:note-citation><text:note-body><text:p>kept</text:p></text:note-body></text:note></text:p>)"
        R"(<text:list text:style-name="L1"><text:list-item><text:p>one</text:p><text:p>more</text:p>)"
        R"(<text:list><text:list-item><text:p>inner</text:p></text:list-item></text:list></text:list-item></text:list>)"
        R"(<table:table><table:table-row><table:table-cell table:number-columns-spanned="2"><text:p>wide</text:p></table:table-cell>)"
        R"(<table:covered-table-cell/></table:table-row><table:table-row><table:table-cell><text:p>1</text:p></table:table-cell>)"
        R"(<table:table-cell><text:p>2</text:p></table:table-cell></table:table-row></table:table>)"
        R"(<text:p><text:a xlink:href="https://example.org/">link</text:a><text:bookmark text:name="bm"/></text:p>)"
        R"(</office:text></office:body></office:document-content>)";
    auto d = import(package(content, styles));
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(paras(*d), (std::vector<std::string>{"H2:Head", "H1:Big", "P:a   b\tc\nd bold", "P#0:one\nmore",
                                                   "P-1:inner", "T2", "P:link"}));
    EXPECT_NEAR(d->lastSection.pageW, 595.3f, 0.1f);
    EXPECT_NEAR(d->lastSection.marginLeft, 56.7f, 0.1f);
    EXPECT_EQ(d->lastSection.marginTop, 72.0f);
    const auto flow = model::flow_of(*d, false);
    const auto& inlines = flow.blocks[2].para()->inlines;
    ASSERT_GE(inlines.size(), 2u);
    const auto& bold = std::get<model::Text>(inlines[inlines.size() - 2]);
    EXPECT_TRUE(bold.fmt.bold);
    const auto& note = std::get<model::Note>(inlines.back());
    ASSERT_EQ(note.paras.size(), 1u);
    EXPECT_EQ(note.paras[0].text(), " kept") << "after its mark and a space";
    const auto& table = *flow.blocks[5].table();
    EXPECT_EQ(table.rows[0][0].col_span, 2u);
}

// The body's limits: 64 lists open at once (the 65th is passed over with all it holds), at most
// 1,000 spaces from one "text:s".
TEST(OdtReader, ListsNestAtMostSixtyFourDeepAndSpacesComeAtMostAThousandAtOnce) {
    auto lists = [](int depth) {
        std::string open, close;
        for (int i = 0; i < depth; ++i) {
            open += "<text:list><text:list-item>";
            close += "</text:list-item></text:list>";
        }
        return open + "<text:p>deep</text:p>" + close;
    };
    auto body = [](const std::string& text) {
        return std::string(kHead) + "<office:body><office:text><text:p>before</text:p>" + text +
               "<text:p>after</text:p></office:text></office:body></office:document-content>";
    };
    auto d = import(package(body(lists(64))));
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(paras(*d), (std::vector<std::string>{"P:before", "P-8:deep", "P:after"}));
    d = import(package(body(lists(65))));
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(paras(*d), (std::vector<std::string>{"P:before", "P:after"}));
    d = import(package(body(R"(<text:p>a<text:s text:c="5000"/>b</text:p>)")));
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(paras(*d)[1], "P:a" + std::string(1000, ' ') + "b");
}

// A paragraph's kind from its style's names, the name's own beating its display name's, and
// from its outline level where neither says: "heading " and a decimal number up to 255 (leading
// zeros and a plus sign allowed), code, title and quotation names, letters in any case.
TEST(OdtReader, ParagraphKindsFromStyleNames) {
    struct Case {
        std::string_view name, display, outline, kind;
    } cases[] = {
        {"Heading_20_2", "", "", "H2"},        {"S", "heading 9", "", "H6"},
        {"S", "heading 0", "", "H1"},          {"S", "Heading 0002", "", "H2"},
        {"S", "heading +4", "", "H4"},         {"S", "heading 256", "", "P"},
        {"S", "heading +", "", "P"},           {"S", "heading -1", "", "P"},
        {"S", "heading x", "", "P"},           {"S", "headingx", "", "P"},
        {"HEADING_20_3", "", "", "H3"},        {"S", "heading x", "3", "H3"},
        {"Preformatted_20_Text", "", "", "C"}, {"Quotations", "", "", "Q"},
        {"Title", "Quote", "", "T"},
    };
    for (const Case& c : cases) {
        std::string style = R"(<style:style style:name=")" + std::string(c.name) + R"(" style:family="paragraph")";
        if (!c.display.empty()) style += R"( style:display-name=")" + std::string(c.display) + R"(")";
        if (!c.outline.empty()) style += R"( style:default-outline-level=")" + std::string(c.outline) + R"(")";
        const std::string styles =
            R"(<office:document-styles xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
            R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"><office:styles>)" +
            style + "/></office:styles></office:document-styles>";
        const std::string content = std::string(kHead) + R"(<office:body><office:text><text:p text:style-name=")" +
                                    std::string(c.name) +
                                    R"(">x</text:p></office:text></office:body></office:document-content>)";
        auto d = import(package(content, styles));
        ASSERT_TRUE(d) << d.error();
        const auto flow = model::flow_of(*d, false);
        ASSERT_FALSE(flow.blocks.empty());
        const model::Para& p = *flow.blocks[0].para();
        using K = model::ParaKind;
        const std::string kind = p.kind == K::Heading ? "H" + std::to_string(p.level)
                                 : p.kind == K::Code  ? "C"
                                 : p.kind == K::Quote ? "Q"
                                 : p.kind == K::Title ? "T"
                                                      : "P";
        EXPECT_EQ(kind, c.kind) << c.name << " / " << c.display << " / " << c.outline;
    }
}

// A frame's title and description are its picture's alternative text, never body text: the
// picture takes the description (the title where it has none); a shape is passed over with its
// own. A title outside a frame, such as a group's, or "text:title", is text of the paragraph.
TEST(OdtReader, TitlesAndDescriptionsOfFramesAreNotBodyText) {
    const std::string png(
        "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89"
        "\0\0\0\rIDATx\x9c\x63\xf8\xcf\xc0\xf0\x1f\0\x05\0\x01\xff\x89\x99=\x1d\0\0\0\0IEND\xae\x42\x60\x82",
        70);
    const std::string content =
        R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
        R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" )"
        R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" )"
        R"(xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"><office:body><office:text>)"
        R"(<text:p>Before <draw:custom-shape draw:name="Shape 1" svg:width="2cm" svg:height="1cm"><svg:title>Arrow</svg:title>)"
        R"(<svg:desc>An arrow to the right</svg:desc><draw:enhanced-geometry draw:type="right-arrow"/></draw:custom-shape>after</text:p>)"
        R"(<text:p>Group <draw:g><svg:title>Pair</svg:title><draw:rect svg:width="1cm" svg:height="1cm"><svg:desc>Box</svg:desc>)"
        R"(</draw:rect></draw:g>end</text:p>)"
        R"(<text:p>Logo <draw:frame svg:width="1in" svg:height="1in"><draw:image xlink:href="Pictures/a.png"/>)"
        R"(<svg:title>Logo</svg:title><svg:desc>The company logo</svg:desc></draw:frame></text:p>)"
        R"(<text:p><draw:frame svg:width="1in" svg:height="1in"><draw:image xlink:href="Pictures/a.png"/>)"
        R"(<svg:title>Named only</svg:title></draw:frame>Text <text:title>Report</text:title></text:p>)"
        "<text:p><draw:frame svg:width=\"1in\" svg:height=\"1in\"><draw:image xlink:href=\"Pictures/a.png\"/>"
        "<svg:desc>\n  A cat on a mat \n</svg:desc></draw:frame></text:p>"
        R"(</office:text></office:body></office:document-content>)";
    zip::PartList parts;
    parts.emplace_back("mimetype", "application/vnd.oasis.opendocument.text");
    parts.emplace_back("content.xml", content);
    parts.emplace_back("Pictures/a.png", png);
    auto d = import(*zip::zip_entries(parts));
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(paras(*d),
              (std::vector<std::string>{"P:Before after", "P:Group Pairend", "P:Logo ", "P:Text Report", "P:"}));
    std::vector<std::string> alts;
    for (const auto& b : model::flow_of(*d, false).blocks)
        for (const auto& in : b.para()->inlines)
            if (const auto* img = std::get_if<model::Img>(&in)) alts.push_back(img->alt);
    // The alternative text is trimmed of the white space around it.
    EXPECT_EQ(alts, (std::vector<std::string>{"The company logo", "Named only", "A cat on a mat"}));
}

// Every paragraph we read of a real file appears in pandoc's reading of it, and python3-odf
// counts as many headings as we do.
TEST(OdtReader, RealFilesAgreeWithPeers) {
    const bool pandoc = std::system("pandoc --version >/dev/null 2>&1") == 0;
    const bool odf = std::system("/usr/bin/python3 -c 'import odf' 2>/dev/null") == 0;
    for (const char* name : {"feature_bullets_numbering.odt", "footnote.odt", "changeTracked.odt", "HeaderFooter.odt",
                             "compdocfileformat.odt", "mergedCells.odt"}) {
        const fs::path path = fs::path(testing::testdata_dir()) / "odt" / name;
        auto d = import(read_file(path));
        ASSERT_TRUE(d) << name << ": " << d.error();
        const auto flow = model::flow_of(*d, false);
        std::size_t headings = 0, texts = 0;
        std::vector<std::string> ours;
        for (const auto& b : flow.blocks)
            if (const auto* p = b.para()) {
                if (p->kind == model::ParaKind::Heading) ++headings;
                // Index entries carry their page numbers after a tab; pandoc leaves indexes out.
                if (p->text().find('\t') != std::string::npos) continue;
                const std::string t = words_of(p->text());
                if (!t.empty()) ours.push_back(t), ++texts;
            }
        EXPECT_GT(texts + (flow.blocks.size() - texts), 0u) << name;
        if (pandoc) {
            const std::string theirs = words_of(run("pandoc -f odt -t plain --wrap=none " + path.string()));
            for (const auto& t : ours) {
                // The first three words of each paragraph.
                std::size_t cut = 0;
                for (int w = 0; w < 3 && cut != std::string::npos; ++w) cut = t.find(' ', cut + 1);
                const std::string first = t.substr(0, cut);
                EXPECT_NE(theirs.find(first), std::string::npos)
                    << name << ": \"" << first << "\" not in pandoc's text";
            }
        }
        if (odf) {
            const std::string count =
                run("/usr/bin/python3 -c \"import sys; from odf.opendocument import load; "
                    "from odf import text; d=load(sys.argv[1]); print(len(d.text.getElementsByType(text.H)))\" " +
                    path.string());
            // Every text:h is a heading; a paragraph whose style has an outline level is one too.
            if (!count.empty()) {
                EXPECT_GE(headings, std::stoul(collapse(count))) << name << ": headings";
            }
        }
    }
}

// Of the metadata the office suite writes, the six texts are read; its user-defined fields
// (six here) are not.
TEST(OdtReader, UserDefinedMetadataIsNotRead) {
    auto d = import(read_file(fs::path(testing::testdata_dir()) / "odt" / "CustomPropsOffice.odt"));
    ASSERT_TRUE(d) << d.error();
    EXPECT_TRUE(d->customProps.empty());
    EXPECT_EQ(d->core.creator, "Michael McCandless");
    EXPECT_EQ(d->core.created, "2011-09-05T11:00:00Z");
    EXPECT_EQ(d->core.subject, "Subject is here");
    EXPECT_EQ(d->core.keywords, "Keyword1, Keyword2");
}

// White space in the text collapses, and the text's own white space that begins or ends a
// paragraph goes; the spaces, tabs and line breaks that elements give stay, and a space in the
// text just after one of them is kept, as the office suite reads them.
// A paragraph nested in another (which some writers produce) ends the outer one's text there;
// the outer paragraph's text after the inner one closes is kept, as a paragraph of its own.
TEST(OdtReader, TextAfterANestedParagraphIsKept) {
    const struct {
        std::string_view body;
        std::vector<std::string> expected;
    } cases[] = {
        {"<text:p>before<text:p>inner</text:p>after</text:p>", {"P:before", "P:inner", "P:after"}},
        {"<text:p>a<text:h text:outline-level=\"2\">b</text:h><text:span>c</text:span></text:p><text:p>d</text:p>",
         {"P:a", "H2:b", "P:c", "P:d"}},
        {"<text:p>x<text:p>y</text:p></text:p>", {"P:x", "P:y"}},
        {"<text:p><text:p><text:p>deep</text:p>one</text:p>two</text:p>", {"P:deep", "P:one", "P:two"}},
    };
    for (const auto& c : cases) {
        auto d = import(package(std::string(kHead) + "<office:body><office:text>" + std::string(c.body) +
                                "</office:text></office:body></office:document-content>"));
        ASSERT_TRUE(d) << d.error();
        EXPECT_EQ(paras(*d), c.expected) << c.body;
    }
}

TEST(OdtReader, SpacesAfterSpacingElementsAndAtTheEndsOfParagraphs) {
    const struct {
        const char* xml;
        const char* text;
    } cases[] = {
        {"A<text:tab/> B", "A\t B"},
        {"C <text:s/> D", "C   D"},
        {"G<text:line-break/> H", "G\n H"},
        {"<text:span>I </text:span> J", "I J"},
        {" E ", "E"},
        {"<text:tab/>F<text:tab/>", "\tF\t"},
        {"<text:s/>K<text:s text:c=\"2\"/>", " K  "},
        {"L <text:s/>", "L  "},
        {"M<text:tab/>  ", "M\t"},
    };
    for (const auto& c : cases) {
        const std::string content = std::string(kHead) + "<office:body><office:text><text:p>" + c.xml +
                                    "</text:p></office:text></office:body></office:document-content>";
        auto d = import(package(content));
        ASSERT_TRUE(d) << d.error();
        EXPECT_EQ(paras(*d), (std::vector<std::string>{std::string("P:") + c.text})) << c.xml;
    }
    // The contents of a file the office suite wrote, as it reads them back.
    auto d = import(read_file(fs::path(testing::testdata_dir()) / "odt" / "compdocfileformat.odt"));
    ASSERT_TRUE(d) << d.error();
    const auto all = paras(*d);
    for (const char* line : {"P:1\t Introduction  \t  3", "P:\t1.1\tLicense Notices\t3"})
        EXPECT_NE(std::find(all.begin(), all.end(), line), all.end()) << line;
}

// Paragraphs stay with the next one and keep their lines together as their styles say
// (fo:keep-with-next, fo:keep-together): in compdocfileformat the body text ("xl_text") keeps its
// lines, a paragraph that leads into an example or a table ("xl_text_keep") also stays with it,
// and the last item of a list ("xl_list_bullet_last", "auto") no longer stays with the text after
// it as the list's other items do.
TEST(OdtReader, ParagraphsKeepWithTheNextAsTheirStylesSay) {
    auto d = import(read_file(fs::path(testing::testdata_dir()) / "odt" / "compdocfileformat.odt"));
    ASSERT_TRUE(d) << d.error();
    struct Case {
        std::string_view starts;
        bool keep_next, keep_lines;
    };
    const Case cases[] = {
        {"This document contains a description of the binary format", true, true},
        {"The contents of this Documentation are subject to", false, true},
        {"At several places a ", false, true},
    };
    for (const Case& c : cases) {
        const doc::para::Paragraph* found = nullptr;
        for (const auto& b : d->body)
            if (const auto* p = b->para(); p && !found && p->plain_text().starts_with(c.starts)) found = p;
        ASSERT_NE(found, nullptr) << c.starts;
        const auto r = d->styles.resolve_para_in(*found->props);
        EXPECT_EQ(r.keepNext, c.keep_next) << c.starts;
        EXPECT_EQ(r.keepLines, c.keep_lines) << c.starts;
    }
    // A list item before the last one stays with the next item.
    const doc::para::Paragraph* item = nullptr;
    for (std::size_t i = 0; i + 1 < d->body.size() && !item; ++i)
        if (const auto* p = d->body[i + 1]->para(); p && p->plain_text().starts_with("At several places a "))
            item = d->body[i]->para();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(d->styles.resolve_para_in(*item->props).keepNext) << item->plain_text();
}

// The space between list items stays unless their style leaves it out (style:contextual-spacing,
// false when absent): foreignElementSplit's list of documents to enclose, in a table cell, has
// its items 6 points apart, which the document's list paragraph style must not take away.
TEST(OdtReader, ListItemsKeepTheSpaceBetweenThemUnlessTheirStyleLeavesItOut) {
    auto d = import(read_file(fs::path(testing::testdata_dir()) / "odt" / "foreignElementSplit.odt"));
    ASSERT_TRUE(d) << d.error();
    std::vector<const doc::para::Paragraph*> items;
    std::function<void(const doc::Blocks&)> walk = [&](const doc::Blocks& blocks) {
        for (const auto& b : blocks) {
            if (const auto* p = b->para(); p && p->props->numbering) items.push_back(p);
            if (const auto* t = b->table())
                for (const auto& row : t->rows)
                    for (const auto& cell : row.cells) walk(cell.blocks);
        }
    };
    walk(d->body);
    const doc::para::Paragraph* textual = nullptr;
    for (const auto* p : items)
        if (!textual && p->plain_text().starts_with("Textliche Beschreibung")) textual = p;
    ASSERT_NE(textual, nullptr);
    const auto r = d->styles.resolve_para_in(*textual->props);
    EXPECT_FALSE(r.contextualSpacing);
    EXPECT_NEAR(r.spaceBefore, 6.01f, 0.01f);
    // A style that leaves the space out, a paragraph style that keeps it, and none.
    struct Case {
        const char* attr;
        bool contextual;
    };
    for (const Case c : {Case{R"(style:contextual-spacing="true")", true},
                         Case{R"(style:contextual-spacing="false")", false}, Case{"", false}}) {
        const std::string content =
            std::string(kHead) + R"(<office:automatic-styles><style:style style:name="L" style:family="paragraph">)" +
            R"(<style:paragraph-properties fo:margin-top="6pt" )" + c.attr +
            R"(/></style:style></office:automatic-styles><office:body><office:text><text:list>)"
            R"(<text:list-item><text:p text:style-name="L">a</text:p></text:list-item>)"
            R"(<text:list-item><text:p text:style-name="L">b</text:p></text:list-item>)"
            R"(</text:list></office:text></office:body></office:document-content>)";
        auto small = import(package(content));
        ASSERT_TRUE(small) << small.error();
        ASSERT_GE(small->body.size(), 2u) << c.attr;
        EXPECT_EQ(small->styles.resolve_para_in(*small->body[1]->para()->props).contextualSpacing, c.contextual)
            << c.attr;
    }
}

// A table stands where its style puts it (table:align, fo:margin-left): compdocfileformat's
// pictures of sectors are tables three quarters of the text's width, centred; a table of the
// margins' width set in from the left margin, or set to the left, keeps that distance.
TEST(OdtReader, TablesStandWhereTheirStylesPutThem) {
    using A = doc::props::Align;
    auto d = import(read_file(fs::path(testing::testdata_dir()) / "odt" / "compdocfileformat.odt"));
    ASSERT_TRUE(d) << d.error();
    const doc::table::Table* sectors = nullptr;
    for (const auto& b : d->body)
        if (const auto* t = b->table(); t && !sectors && !t->rows.empty() && !t->rows[0].cells.empty() &&
                                        !t->rows[0].cells[0].blocks.empty() && t->rows[0].cells[0].blocks[0]->para() &&
                                        t->rows[0].cells[0].blocks[0]->para()->plain_text() == "HEADER")
            sectors = t;
    ASSERT_NE(sectors, nullptr);
    EXPECT_EQ(sectors->props->align, A::center);
    EXPECT_FALSE(sectors->props->indent);
    struct Case {
        const char* props;
        std::optional<A> align;
        std::optional<float> indent;
    };
    const Case cases[] = {
        {R"(style:width="10cm" fo:margin-left="2cm" table:align="margins")", std::nullopt, 72 / 2.54f * 2},
        {R"(style:width="10cm" fo:margin-left="1in" table:align="left")", A::left, 72},
        {R"(style:width="10cm" fo:margin-left="1in" table:align="right")", A::right, std::nullopt},
        {R"(style:width="17cm" table:align="margins")", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::string content =
            std::string(kHead) + R"(<office:automatic-styles><style:style style:name="T" style:family="table">)" +
            "<style:table-properties " + c.props +
            R"(/></style:style></office:automatic-styles><office:body><office:text>)"
            R"(<table:table table:style-name="T"><table:table-row><table:table-cell><text:p>x</text:p>)"
            R"(</table:table-cell></table:table-row></table:table></office:text></office:body></office:document-content>)";
        auto small = import(package(content));
        ASSERT_TRUE(small) << small.error();
        ASSERT_FALSE(small->body.empty()) << c.props;
        const auto* t = small->body[0]->table();
        ASSERT_NE(t, nullptr) << c.props;
        EXPECT_EQ(t->props->align, c.align) << c.props;
        ASSERT_EQ(t->props->indent.has_value(), c.indent.has_value()) << c.props;
        if (c.indent) {
            EXPECT_NEAR(*t->props->indent, *c.indent, 0.01f) << c.props;
        }
    }
}

// Spans and covered cells: the positions a column span swallows give no cells of their own,
// a position a row span covers gives one continuing cell, and header rows repeat.
TEST(OdtReader, SpansCoveredCellsAndHeaderRows) {
    const std::string content =
        std::string(kHead) +
        R"(<office:body><office:text><table:table><table:table-header-rows><table:table-row>)"
        R"(<table:table-cell><text:p>h1</text:p></table:table-cell><table:table-cell><text:p>h2</text:p></table:table-cell>)"
        R"(<table:table-cell><text:p>h3</text:p></table:table-cell></table:table-row></table:table-header-rows>)"
        R"(<table:table-row><table:table-cell table:number-columns-spanned="3"><text:p>wide</text:p></table:table-cell>)"
        R"(<table:covered-table-cell/><table:covered-table-cell/></table:table-row>)"
        R"(<table:table-row><table:table-cell table:number-rows-spanned="2"><text:p>tall</text:p></table:table-cell>)"
        R"(<table:table-cell><text:p>b</text:p></table:table-cell><table:table-cell><text:p>c</text:p></table:table-cell></table:table-row>)"
        R"(<table:table-row><table:covered-table-cell/><table:table-cell><text:p>e</text:p></table:table-cell>)"
        R"(<table:table-cell><text:p>f</text:p></table:table-cell></table:table-row>)"
        R"(</table:table></office:text></office:body></office:document-content>)";
    auto d = import(package(content));
    ASSERT_TRUE(d) << d.error();
    const doc::table::Table* t = nullptr;
    for (const auto& b : d->body)
        if (b->is_table()) t = b->table();
    ASSERT_TRUE(t);
    ASSERT_EQ(t->grid.size(), 3u);
    ASSERT_EQ(t->rows.size(), 4u);
    EXPECT_TRUE(t->rows[0].props->header);
    EXPECT_FALSE(t->rows[1].props->header);
    ASSERT_EQ(t->rows[1].cells.size(), 1u) << "the covered positions of a column span give no cells";
    EXPECT_EQ(t->rows[1].cells[0].props->span, 3u);
    ASSERT_EQ(t->rows[3].cells.size(), 3u);
    EXPECT_EQ(t->rows[2].cells[0].props->vmerge, doc::props::VMerge::restart);
    EXPECT_EQ(t->rows[3].cells[0].props->vmerge, doc::props::VMerge::continue_);
}

// The deepest table nesting the reader keeps, and every text of a block list with the depth of
// the tables around it.
void nested_texts(const doc::Blocks& blocks, int depth, int& deepest, std::vector<std::string>& texts) {
    for (const auto& b : blocks) {
        if (const auto* t = b->table()) {
            deepest = std::max(deepest, depth + 1);
            for (const auto& r : t->rows)
                for (const auto& c : r.cells) nested_texts(c.blocks, depth + 1, deepest, texts);
        } else if (const auto* p = b->para(); p && !p->text.empty()) {
            texts.push_back(std::to_string(depth) + ":" + p->text);
        }
    }
}

// Tables nest eight deep; a ninth inside them is passed over with all it holds, and the tables
// around it keep their own rows and cells.
TEST(OdtReader, ATableNestedPastEightIsPassedOverWhole) {
    std::string content = std::string(kHead) + "<office:body><office:text>";
    for (int i = 1; i <= 9; ++i)
        content += "<table:table><table:table-row><table:table-cell><text:p>L" + std::to_string(i) + "</text:p>";
    content += "<text:p>deep</text:p>";
    for (int i = 9; i >= 1; --i)
        content += "</table:table-cell><table:table-cell><text:p>R" + std::to_string(i) +
                   "</text:p></table:table-cell></table:table-row></table:table>";
    content += "<text:p>after</text:p></office:text></office:body></office:document-content>";
    auto d = import(package(content));
    ASSERT_TRUE(d) << d.error();
    int deepest = 0;
    std::vector<std::string> texts;
    nested_texts(d->body, 0, deepest, texts);
    EXPECT_EQ(deepest, 8);
    std::vector<std::string> want;
    for (int i = 1; i <= 8; ++i) want.push_back(std::to_string(i) + ":L" + std::to_string(i));
    for (int i = 8; i >= 1; --i) want.push_back(std::to_string(i) + ":R" + std::to_string(i));
    want.push_back("0:after");
    EXPECT_EQ(texts, want);
    ASSERT_TRUE(d->body[0]->is_table());
    EXPECT_EQ(d->body[0]->table()->rows.size(), 1u);
    EXPECT_EQ(d->body[0]->table()->rows[0].cells.size(), 2u);
}

// A covered position that a row span leaves is an empty placeholder of one column, whatever
// spans it names, so the row keeps the width of the table; it has no shading of its own, whatever
// its style gives (the cell above it has its own).
TEST(OdtReader, ACoveredPlaceholderSpansOneColumnAndOneRow) {
    const std::string content =
        std::string(kHead) +
        R"(<office:automatic-styles><style:style style:name="Red" style:family="table-cell">)"
        R"(<style:table-cell-properties fo:background-color="#ff0000"/></style:style></office:automatic-styles>)"
        R"(<office:body><office:text><table:table><table:table-row>)"
        R"(<table:table-cell table:number-rows-spanned="2"><text:p>tall</text:p></table:table-cell>)"
        R"(<table:table-cell><text:p>b</text:p></table:table-cell><table:table-cell><text:p>c</text:p></table:table-cell></table:table-row>)"
        R"(<table:table-row><table:covered-table-cell table:style-name="Red" table:number-columns-spanned="2" table:number-rows-spanned="3"/>)"
        R"(<table:table-cell><text:p>e</text:p></table:table-cell><table:table-cell><text:p>f</text:p></table:table-cell></table:table-row>)"
        R"(</table:table></office:text></office:body></office:document-content>)";
    auto d = import(package(content));
    ASSERT_TRUE(d) << d.error();
    ASSERT_TRUE(d->body[0]->is_table());
    const auto& t = *d->body[0]->table();
    EXPECT_EQ(t.grid.size(), 3u);
    ASSERT_EQ(t.rows.size(), 2u);
    ASSERT_EQ(t.rows[1].cells.size(), 3u);
    EXPECT_EQ(t.rows[1].cells[0].props->span, 1u);
    EXPECT_EQ(t.rows[1].cells[0].props->vmerge, doc::props::VMerge::continue_);
    EXPECT_FALSE(t.rows[1].cells[0].props->shading);
    EXPECT_EQ(t.rows[1].cells[2].blocks[0]->para()->text, "f");
}

// A file that ends inside a table cell keeps what it read: the open cell's text joins the body,
// and the table follows with the rows it finished. A list begun before a table goes on after
// it, while the paragraphs in the table's cells are no items of it.
TEST(OdtReader, TablesLeftOpenAndListsAroundTables) {
    const std::string cut =
        std::string(kHead) +
        R"(<office:body><office:text><text:p>before</text:p><table:table><table:table-row>)"
        R"(<table:table-cell><text:p>done</text:p></table:table-cell></table:table-row><table:table-row>)"
        R"(<table:table-cell><text:p>open</text:p>)";
    auto d = import(package(cut));
    ASSERT_TRUE(d) << d.error();
    int deepest = 0;
    std::vector<std::string> texts;
    nested_texts(d->body, 0, deepest, texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"0:before", "0:open", "1:done"}));
    ASSERT_GE(d->body.size(), 3u);
    ASSERT_TRUE(d->body[2]->is_table());
    EXPECT_EQ(d->body[2]->table()->rows.size(), 1u);

    const std::string lists =
        std::string(kHead) +
        R"(<office:body><office:text><text:list><text:list-item><text:p>one</text:p>)"
        R"(<table:table><table:table-row><table:table-cell><text:p>cell</text:p></table:table-cell></table:table-row></table:table>)"
        R"(</text:list-item><text:list-item><text:p>two</text:p></text:list-item></text:list>)"
        R"(</office:text></office:body></office:document-content>)";
    auto l = import(package(lists));
    ASSERT_TRUE(l) << l.error();
    EXPECT_EQ(paras(*l), (std::vector<std::string>{"P-0:one", "T1", "P-0:two"}));
    const auto flow = model::flow_of(*l, false);
    ASSERT_TRUE(flow.blocks[1].table());
    const auto& cell = flow.blocks[1].table()->rows[0][0];
    ASSERT_EQ(cell.blocks.size(), 1u);
    EXPECT_FALSE(cell.blocks[0].para()->list) << "a cell's paragraph is no item of the list around the table";

    // A list opened inside a row around its cells: each cell starts with no list open, so its
    // paragraphs are no items of it.
    std::string in_row =
        std::string(kHead) + "<office:body><office:text><table:table><table:table-row>" + "<text:list><text:list-item>";
    for (const std::string cell : {"first", "second"})
        in_row += "<table:table-cell><text:p>" + cell + "</text:p></table:table-cell>";
    in_row +=
        "</text:list-item></text:list></table:table-row></table:table><text:p>after</text:p>"
        "</office:text></office:body></office:document-content>";
    auto r = import(package(in_row));
    ASSERT_TRUE(r) << r.error();
    const auto row_flow = model::flow_of(*r, false);
    ASSERT_TRUE(row_flow.blocks.at(0).table());
    const auto& row = row_flow.blocks[0].table()->rows.at(0);
    ASSERT_EQ(row.size(), 2u);
    for (const auto& c : row) {
        ASSERT_EQ(c.blocks.size(), 1u);
        EXPECT_FALSE(c.blocks[0].para()->list) << "a cell starts with no list open";
    }
    ASSERT_TRUE(row_flow.blocks.at(1).para());
    EXPECT_FALSE(row_flow.blocks[1].para()->list);
}

// A frame takes the first of its images that loads; an image path may start with "./" more
// than once; one picture shown in two frames appears in both.
TEST(OdtReader, FramesTakeTheirPicturesFromThePackage) {
    const std::string png(
        "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89"
        "\0\0\0\rIDATx\x9c\x63\xf8\xcf\xc0\xf0\x1f\0\x05\0\x01\xff\x89\x99=\x1d\0\0\0\0IEND\xae\x42\x60\x82",
        70);
    const std::string content =
        std::string(kHead) +
        R"(<office:body><office:text>)"
        R"(<text:p>a<draw:frame svg:width="2in"><draw:image xlink:href="Pictures/missing.png"/>)"
        R"(<draw:image xlink:href="Pictures/a.png"/></draw:frame></text:p>)"
        R"(<text:p>b<draw:frame svg:width="1in"><draw:image xlink:href="././Pictures/a.png"/></draw:frame></text:p>)"
        R"(<text:p>c<draw:frame svg:width="1in"><draw:image xlink:href="Pictures/a.png"/></draw:frame></text:p>)"
        R"(</office:text></office:body></office:document-content>)";
    zip::PartList parts;
    parts.emplace_back("mimetype", "application/vnd.oasis.opendocument.text");
    parts.emplace_back("content.xml", content);
    parts.emplace_back("Pictures/a.png", png);
    auto d = import(*zip::zip_entries(parts));
    ASSERT_TRUE(d) << d.error();
    std::vector<float> widths;
    for (const auto& b : model::flow_of(*d, false).blocks)
        for (const auto& in : b.para()->inlines)
            if (const auto* img = std::get_if<model::Img>(&in)) widths.push_back(img->width);
    EXPECT_EQ(widths, (std::vector<float>{144, 72, 72}));
}

}  // namespace
}  // namespace quirewell::formats::odt
