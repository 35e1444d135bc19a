// The reader's entry: finding and checking the main part, and the errors it gives.
#include <gtest/gtest.h>

#include "doc/model/block.hpp"
#include "doc/model/budget.hpp"
#include "docx/forms/flat.hpp"
#include "docx/forms/forms_internal.hpp"
#include "docx/read/read.hpp"
#include "docx/read/reader.hpp"
#include "docx/write/write.hpp"
#include "helpers.hpp"
#include "read_helpers.hpp"
#include "zip/crc32.hpp"

namespace quirewell::docx::testing {
namespace read_entry_test {

std::string doc_xml(const std::string& body) {
    return std::string("<w:document") + kNs + "><w:body>" + body + "</w:body></w:document>";
}

std::vector<std::string> texts(const doc::Document& d) {
    std::vector<std::string> out;
    body_lines(d.body, out);
    return out;
}

TEST(ReadEntry, PlainParagraphsOpen) {
    auto d =
        read::read_opened(Pkg{"<w:p><w:r><w:t>Hello</w:t></w:r></w:p><w:p><w:r><w:t>world</w:t></w:r></w:p>"}.build());
    ASSERT_TRUE(d) << d.error().message();
    EXPECT_EQ(texts(*d), (std::vector<std::string>{"Hello", "world"}));
    EXPECT_EQ(d->settings.compatMode, 12u);
}

TEST(ReadEntry, MainPartFoundWithoutOrThroughExternalRelationship) {
    for (std::string rels : {std::string(), rel_xml({{"rId1", kOfficeDoc, "http://example.com/x.xml", "ext"}})}) {
        Package p;
        p.parts["word/document.xml"] = doc_xml("<w:p><w:r><w:t>x</w:t></w:r></w:p>");
        if (!rels.empty()) p.parts["_rels/.rels"] = rels;
        auto d = read::read_opened(p);
        ASSERT_TRUE(d) << d.error().message();
        EXPECT_EQ(texts(*d), std::vector<std::string>{"x"});
    }
}

TEST(ReadEntry, OtherMainPartNameUsesItsOwnRelationships) {
    Package p;
    p.parts["_rels/.rels"] = rel_xml({{"rId1", kOfficeDoc, "main/doc.xml"}});
    p.parts["main/doc.xml"] = doc_xml(R"(<w:p><w:hyperlink r:id="rL"><w:r><w:t>x</w:t></w:r></w:hyperlink></w:p>)");
    p.parts["main/_rels/doc.xml.rels"] = rel_xml({{"rL", kRelBase + "hyperlink", "https://example.com/", "ext"}});
    auto d = read::read_opened(p);
    ASSERT_TRUE(d) << d.error().message();
    EXPECT_EQ(d->body[0]->para()->runs[0].props->link, "https://example.com/");
}

TEST(ReadEntry, StrictRelationshipTypeMatches) {
    Package p;
    p.parts["_rels/.rels"] =
        rel_xml({{"rId1", "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument", "word/main.xml"}});
    p.parts["word/main.xml"] =
        R"(<w:document xmlns:w="http://purl.oclc.org/ooxml/wordprocessingml/main"><w:body><w:p><w:r><w:t>strict</w:t></w:r></w:p></w:body></w:document>)";
    auto d = read::read_opened(p);
    ASSERT_TRUE(d) << d.error().message();
    EXPECT_EQ(texts(*d), std::vector<std::string>{"strict"});
}

// Of two styles relationships only the first is followed; when that one is external, no styles
// part is read at all (the second is not tried).
TEST(ReadEntry, OnlyTheFirstStylesRelationshipCounts) {
    auto styles = [](const std::string& id) {
        return part_xml("w:styles", R"(<w:style w:type="paragraph" w:styleId=")" + id + R"("><w:name w:val=")" + id +
                                        R"("/></w:style>)");
    };
    const std::vector<std::pair<std::string, std::string>> parts{{"word/first.xml", styles("FirstSheet")},
                                                                 {"word/second.xml", styles("SecondSheet")}};
    struct Case {
        std::vector<std::vector<std::string>> rels;
        bool first, second;
    };
    const Case cases[] = {
        {{{"rA", "styles", "first.xml"}, {"rB", "styles", "second.xml"}}, true, false},
        {{{"rA", "styles", "https://example.com/styles.xml", "ext"}, {"rB", "styles", "second.xml"}}, false, false},
    };
    for (const Case& c : cases) {
        auto d = read::read_opened(Pkg{"<w:p/>", c.rels, parts}.build());
        ASSERT_TRUE(d) << d.error().message();
        EXPECT_EQ(d->styles.find("FirstSheet") != nullptr, c.first) << c.rels[0][2];
        EXPECT_EQ(d->styles.find("SecondSheet") != nullptr, c.second) << c.rels[0][2];
    }
}

TEST(ReadEntry, Errors) {
    {
        Package p;
        auto d = read::read_opened(p);
        ASSERT_FALSE(d);
        EXPECT_EQ(d.error().message(), "missing part: word/document.xml");
    }
    {
        Package p;
        p.parts["word/document.xml"] = std::string("<w:body") + kNs + "/>";
        auto d = read::read_opened(p);
        ASSERT_FALSE(d);
        EXPECT_EQ(d.error().message(), "not a Dore document: root element is w:body");
    }
    {
        Package p;
        p.parts["word/document.xml"] = "<w:document";
        auto d = read::read_opened(p);
        ASSERT_FALSE(d);
        EXPECT_EQ(d.error().kind, DocxError::Kind::Xml);
    }
    {
        auto d = read::read("not a zip at all");
        ASSERT_FALSE(d);
        EXPECT_EQ(d.error().kind, DocxError::Kind::Zip);
    }
}

TEST(ReadEntry, EncryptedPackageWithoutPasswordAsksForOne) {
    std::string bytes = read_fixture("docx-encrypted/example_password.docx");
    ASSERT_FALSE(bytes.empty());
    auto d = read::read(bytes);
    ASSERT_FALSE(d);
    EXPECT_EQ(d.error().message(), "this document is protected with a password");
    auto opened = read::read_with_password(bytes, "Password1234_");
    ASSERT_TRUE(opened) << opened.error().message();
    EXPECT_FALSE(opened->body.empty());
}

// A large main part, read a block at a time, reads as a small one does: its
// blocks and tables in order, a fault in the middle failing the whole read, and the part's
// memory given back as it is read. One whose relationships name it as its own style sheet is
// read to its end all the same.
TEST(ReadEntry, LargeMainPartsReadAsSmallOnes) {
    std::string body;
    std::vector<std::string> want;
    for (int i = 0; i < 16000; ++i) {
        const std::string text = "paragraph " + std::to_string(i) + " " + std::string(std::size_t(i % 50), 'x');
        if (i % 1000 == 500) {
            body += "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
        } else {
            body += "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
        }
        want.push_back(text);
    }
    ASSERT_GT(body.size(), std::size_t(1) << 20);
    std::string faulty = body;
    faulty.insert(faulty.size() / 2, "<w:p><w:r><w:t>1 & 2</w:t></w:r></w:p>");
    for (bool own_styles : {false, true}) {
        Package p;
        if (!own_styles) p.parts["_rels/.rels"] = rel_xml({{"rId1", kOfficeDoc, "word/document.xml"}});
        if (own_styles)
            p.parts["word/_rels/document.xml.rels"] = rel_xml({{"rS", kRelBase + "styles", "document.xml"}});
        p.parts["word/document.xml"] = doc_xml(body);
        auto zipped = zip::zip_entries(zip::PartList(p.parts.begin(), p.parts.end()));
        ASSERT_TRUE(zipped);
        auto d = read::read(*zipped);
        ASSERT_TRUE(d) << d.error().message();
        EXPECT_EQ(texts(*d), want);
        // The same as from the package already open (the main part is inflated on the parse's
        // thread only when nothing else reads it first).
        auto opened = read::read_opened(p);
        ASSERT_TRUE(opened) << opened.error().message();
        EXPECT_TRUE(*d == *opened);
        p.parts["word/document.xml"] = doc_xml(faulty);
        auto bad = read::read_opened(p);
        ASSERT_FALSE(bad);
        EXPECT_EQ(bad.error().kind, DocxError::Kind::Xml);
    }
}

// A main part of several large pages whose tables (of fewer rows than a table is cut at) declare
// the prefix their rows are written with: its memory is given back around each table's start tag
// as the rows are read, which the parse still resolves the rows' names with, and the read gives
// what a read of the package already open gives (which gives nothing back).
TEST(ReadEntry, TablesOfALargeMainPartReadWhileItsMemoryIsGivenBack) {
    std::string body;
    std::vector<std::string> want;
    auto paragraphs = [&](int from, int n) {
        for (int i = from; i < from + n; ++i) {
            const std::string text = "paragraph " + std::to_string(i);
            body += "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
            want.push_back(text);
        }
    };
    auto table = [&](const std::string& prefix, int rows) {
        body += "<w:tbl xmlns:" + prefix + "=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";
        for (int i = 0; i < rows; ++i) {
            const std::string text = prefix + " row " + std::to_string(i) + " " + std::string(std::size_t(i % 80), 'r');
            // The last row's run is bold: a name first met there, at the end of the table.
            const std::string bold =
                i + 1 == rows ? "<" + prefix + ":rPr><" + prefix + ":b/></" + prefix + ":rPr>" : "";
            body += "<" + prefix + ":tr><" + prefix + ":tc><" + prefix + ":p><" + prefix + ":r>" + bold + "<" + prefix +
                    ":t>" + text + "</" + prefix + ":t></" + prefix + ":r></" + prefix + ":p></" + prefix + ":tc></" +
                    prefix + ":tr>";
            want.push_back(text);
        }
        body += "</w:tbl>";
    };
    paragraphs(0, 30000);
    table("t", 30000);
    paragraphs(30000, 10000);
    table("u", 30000);
    paragraphs(40000, 30000);
    ASSERT_GT(body.size(), std::size_t(8) << 20);
    Package p;
    p.parts["_rels/.rels"] = rel_xml({{"rId1", kOfficeDoc, "word/document.xml"}});
    p.parts["word/document.xml"] = doc_xml(body);
    auto zipped = zip::zip_entries(zip::PartList(p.parts.begin(), p.parts.end()));
    ASSERT_TRUE(zipped);
    auto opened = read::read_opened(p);
    ASSERT_TRUE(opened) << opened.error().message();
    EXPECT_EQ(texts(*opened), want);
    // The last row of each table is bold.
    ASSERT_EQ(opened->body.size(), 70002u);
    for (std::size_t at : {std::size_t(30000), std::size_t(40001)}) {
        const doc::table::Table* t = opened->body[at]->table();
        ASSERT_NE(t, nullptr);
        const doc::para::Paragraph* last = t->rows.back().cells.at(0).blocks.at(0)->para();
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->runs.at(0).props->bold, true);
    }
    auto d = read::read(*zipped);
    ASSERT_TRUE(d) << d.error().message();
    EXPECT_EQ(texts(*d), want);
    EXPECT_TRUE(*d == *opened);
}

// A line end in a text, written CR LF or CR alone, is one line feed to the XML reader, and so one
// space in the paragraph, as a line feed is; the same on every path a paragraph is read by (a
// main part large or small, paragraphs met before or not).
TEST(ReadEntry, ALineEndInTextIsOneSpace) {
    for (const int count : {1, 3000}) {
        std::string body;
        std::vector<std::string> want;
        for (int i = 0; i < count; ++i) {
            body += "<w:p><w:r><w:t xml:space=\"preserve\">a\r\nb\rc\nd " + std::to_string(i) + "</w:t></w:r></w:p>";
            body += "<w:p><w:r><w:t>plain " + std::to_string(i) + std::string(40, 'x') + "</w:t></w:r></w:p>";
            want.push_back("a b c d " + std::to_string(i));
            want.push_back("plain " + std::to_string(i) + std::string(40, 'x'));
        }
        Package p;
        p.parts["_rels/.rels"] = rel_xml({{"rId1", kOfficeDoc, "word/document.xml"}});
        p.parts["word/document.xml"] = "<?xml version=\"1.0\"?>\r\n" + doc_xml(body);
        auto d = read::read_opened(p);
        ASSERT_TRUE(d) << d.error().message();
        EXPECT_EQ(texts(*d), want) << count;
    }
}

// A large main part that cannot be inflated is missing, as a small one is; one that inflates
// past the limits fails the read.
TEST(ReadEntry, UnreadableLargeMainPartIsMissing) {
    ZipItem corrupt{"word/document.xml", std::string(2u << 20, 'x')};
    corrupt.payload = std::string("\xFF\xFF\xFF\xFF", 4);
    for (const std::string& extra : {std::string(), std::string("word/_rels/document.xml.rels")}) {
        std::vector<ZipItem> items{corrupt};
        // Named as its own style sheet, it is inflated before the other parts are read.
        if (!extra.empty()) items.push_back({extra, rel_xml({{"rS", kRelBase + "styles", "document.xml"}})});
        auto d = read::read(build_zip(items));
        ASSERT_FALSE(d);
        EXPECT_EQ(d.error().message(), "missing part: word/document.xml");
    }
    uint32_t crc = 0;
    ZipItem bomb{"word/document.xml", ""};
    bomb.payload = deflated_zeros(300ull << 20, &crc);
    bomb.crc = crc;
    bomb.declared_size = 2u << 20;
    auto d = read::read(build_zip({bomb}));
    ASSERT_FALSE(d);
    EXPECT_EQ(d.error().kind, DocxError::Kind::Limit);
}

// A large main part whose bytes are not those its checksum says is missing, however it reads
// (in full or failing): the checksum is taken as its body is read, and holds whatever that gave.
TEST(ReadEntry, LargeMainPartWithAWrongChecksumIsMissing) {
    std::string body;
    for (int i = 0; body.size() < (3u << 20); ++i)
        body += "<w:p><w:r><w:t>p " + std::to_string(i) + "</w:t></w:r></w:p>";
    const struct {
        const char* what;
        std::string part;
    } cases[] = {
        {"well formed", doc_xml(body)},
        {"cut short", doc_xml(body).substr(0, 2u << 20)},
        {"small", doc_xml("<w:p><w:r><w:t>x</w:t></w:r></w:p>") + std::string(200u << 10, ' ')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZipItem main{"word/document.xml", c.part};
        main.crc = quirewell::zip::crc32(0, c.part) ^ 1u;
        auto d = read::read(build_zip({main}));
        ASSERT_FALSE(d);
        EXPECT_EQ(d.error().message(), "missing part: word/document.xml");
        // With its right checksum it reads as it is.
        main.crc.reset();
        EXPECT_EQ(read::read(build_zip({main})).has_value(), c.part.ends_with("</w:document>") || c.part.back() == ' ');
    }
}

TEST(ReadEntry, BodylessDocumentHasOneEmptyParagraph) {
    Package p;
    p.parts["word/document.xml"] = std::string("<w:document") + kNs + "/>";
    auto d = read::read_opened(p);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->body.size(), 1u);
    EXPECT_TRUE(d->body[0]->para()->text.empty());
    EXPECT_EQ(d->lastSection, doc::section::SectionProps{});
}

// A table cell left empty or ending with a table, and a body ending with a table, are given an
// empty paragraph, wherever the tables stand and whatever came before them: paragraphs read
// plainly, a drop cap joined to the paragraph after it, a bookmark left over at the end.
TEST(ReadEntry, CellsAndTheBodyEndWithAParagraph) {
    const std::string plain = "<w:p><w:r><w:t>a</w:t></w:r></w:p>";
    const std::string tables = "<w:tbl><w:tr><w:tc><w:tcPr/></w:tc><w:tc>" + plain + "</w:tc></w:tr></w:tbl>" + plain +
                               "<w:tbl><w:tr><w:tc>" + plain + "<w:tbl><w:tr><w:tc>" + plain +
                               "</w:tc></w:tr></w:tbl></w:tc></w:tr></w:tbl>";
    const std::string drop =
        R"(<w:p><w:pPr><w:framePr w:dropCap="drop" w:lines="2"/></w:pPr><w:r><w:t>D</w:t></w:r></w:p>)";
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"tables first", tables},
        {"after plain paragraphs", plain + plain + plain + tables},
        {"after a drop cap joined", plain + drop + plain + tables},
        {"a bookmark left over", plain + tables + R"(<w:bookmarkStart w:id="0" w:name="x"/>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const doc::Document d = read_body(c.body + plain + c.body);
        std::vector<const doc::table::Table*> found;
        for (const auto& b : d.body)
            if (const auto* t = b->table()) found.push_back(t);
        ASSERT_EQ(found.size(), 4u);
        for (std::size_t k = 0; k < 4; k += 2) {
            const auto& empty = found[k]->rows.at(0).cells.at(0).blocks;
            ASSERT_EQ(empty.size(), 1u) << k;
            EXPECT_TRUE(empty.at(0)->is_para()) << k;
            const auto& nested = found[k + 1]->rows.at(0).cells.at(0).blocks;
            ASSERT_EQ(nested.size(), 3u) << k;
            EXPECT_TRUE(nested.at(1)->is_table()) << k;
            EXPECT_TRUE(nested.at(2)->is_para() && nested.at(2)->para()->text.empty()) << k;
            // The cells that hold a paragraph are left as they are.
            EXPECT_EQ(found[k]->rows.at(0).cells.at(1).blocks.size(), 1u) << k;
        }
        ASSERT_FALSE(d.body.empty());
        EXPECT_TRUE(d.body.at(d.body.size() - 1)->is_para());
    }
}

// A package whose main part expands to more than the reading budget lets through (millions of
// empty paragraphs, one paragraph of megabytes of text) is refused naming the limit, as the
// parts are read.
TEST(ReadEntry, MainPartsPastTheReadingBudgetAreRefusedNamingTheLimit) {
    std::string many;
    many.reserve((doc::budget::kMaxParagraphs + 1) * 6);
    for (std::size_t i = 0; i <= doc::budget::kMaxParagraphs; ++i) many += "<w:p/>";
    const std::string longest =
        "<w:p><w:r><w:t>" + std::string(doc::budget::kMaxParagraphText + 1, 'a') + "</w:t></w:r></w:p>";
    const struct {
        std::string body;
        std::string error;
    } cases[] = {
        {many, "limit exceeded: too large to open: more than 1,000,000 paragraphs"},
        {longest, "limit exceeded: too large to open: a paragraph of more than 4 MiB of text"},
        // In a table's cell as in the body.
        {"<w:tbl><w:tr><w:tc>" + longest + "</w:tc></w:tr></w:tbl>",
         "limit exceeded: too large to open: a paragraph of more than 4 MiB of text"},
    };
    for (const auto& c : cases) {
        Package p = Pkg{c.body}.build();
        auto zipped = zip::zip_entries(zip::PartList(p.parts.begin(), p.parts.end()));
        ASSERT_TRUE(zipped);
        auto d = read::read(*zipped);
        ASSERT_FALSE(d);
        EXPECT_EQ(d.error().kind, DocxError::Kind::Limit);
        EXPECT_EQ(d.error().message(), c.error);
    }
}

// The footnotes count too, before the body is read, and the headers with the body.
TEST(ReadEntry, NotesPastTheReadingBudgetAreRefused) {
    std::string notes = "<w:footnote w:id=\"1\">";
    for (std::size_t i = 0; i <= doc::budget::kMaxParagraphs; ++i) notes += "<w:p/>";
    notes += "</w:footnote>";
    Pkg pkg{"<w:p><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>"};
    pkg.rels = {{"rF", "footnotes", "footnotes.xml"}};
    pkg.parts = {{"word/footnotes.xml", part_xml("w:footnotes", notes)}};
    auto d = read::read_opened(pkg.build());
    ASSERT_FALSE(d);
    EXPECT_EQ(d.error().message(), "limit exceeded: too large to open: more than 1,000,000 paragraphs");
    // A header's count with the body's, read as the sections are.
    std::string header;
    for (std::size_t i = 0; i < doc::budget::kMaxParagraphs / 2 + 1; ++i) header += "<w:p/>";
    std::string body;
    for (std::size_t i = 0; i < doc::budget::kMaxParagraphs / 2; ++i) body += "<w:p/>";
    Pkg with_header{body + R"(<w:sectPr><w:headerReference w:type="default" r:id="rH"/></w:sectPr>)"};
    with_header.rels = {{"rH", "header", "header1.xml"}};
    with_header.parts = {{"word/header1.xml", part_xml("w:hdr", header)}};
    auto h = read::read_opened(with_header.build());
    ASSERT_FALSE(h);
    EXPECT_EQ(h.error().message(), "limit exceeded: too large to open: more than 1,000,000 paragraphs");
}

// The notes are read a note at a time as their part is parsed: a part of more elements in all
// than a part parsed whole may hold opens with every note; one broken at its end is left out
// whole, with none of the notes before the fault.
TEST(ReadEntry, NotesOfMoreElementsThanAPartParsedWholeMayHoldOpen) {
    constexpr std::size_t kNotes = 2100, kRuns = 2000;  // some 8,400,000 elements
    std::string runs;
    for (std::size_t i = 0; i < kRuns; ++i) runs += "<w:r><w:t>a</w:t></w:r>";
    std::string notes;
    for (std::size_t n = 1; n <= kNotes; ++n)
        notes += "<w:footnote w:id=\"" + std::to_string(n) + "\"><w:p>" + runs + "</w:p></w:footnote>";
    for (bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "broken" : "whole");
        Pkg pkg{"<w:p><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>"};
        pkg.rels = {{"rF", "footnotes", "footnotes.xml"}};
        std::string part = part_xml("w:footnotes", notes);
        if (broken) part.resize(part.size() - 3);
        pkg.parts = {{"word/footnotes.xml", part}};
        auto d = read::read_opened(pkg.build());
        ASSERT_TRUE(d) << d.error().message();
        std::size_t read = 0;
        for (const auto& [id, p] : d->parts)
            if (p.kind == doc::PartKind::footnote) {
                ++read;
                ASSERT_EQ(p.blocks.size(), 1u);
                EXPECT_EQ(p.blocks[0]->para()->text.size(), kRuns);
            }
        EXPECT_EQ(read, broken ? 0u : kNotes);
    }
}

// What the writer makes of a paragraph within the reading budget opens again, however many
// elements its formatting takes: 2,800,000 characters bold and not in turn are some 8,400,000
// elements in one paragraph, as a package and as a flat file.
TEST(ReadEntry, ALongParagraphFormattedAtEveryCharacterOpensAgain) {
    constexpr std::size_t kChars = 2'800'000;
    auto p = doc::para::Paragraph::with_text("", {});
    p.text.assign(kChars, 'a');
    doc::props::CharProps bold;
    bold.bold = true;
    const doc::Cow<doc::props::CharProps> bolded(bold), plain;
    std::vector<doc::para::Run> runs(kChars);
    for (std::size_t i = 0; i < kChars; ++i) runs[i] = {1, i % 2 ? bolded : plain};
    p.runs = std::move(runs);
    doc::Document d = doc::Document::from_text("");
    d.body = doc::Blocks({doc::para_block(std::move(p))});
    auto package = write::write_as(d, Flavor::Document);
    ASSERT_TRUE(package);
    auto flat_file = flat::write(d);
    ASSERT_TRUE(flat_file);
    auto flat_package = flat::read_package(*flat_file);
    ASSERT_TRUE(flat_package) << flat_package.error().message();
    for (auto read : {read::read(*package), read::read_opened(*flat_package)}) {
        ASSERT_TRUE(read) << read.error().message();
        ASSERT_EQ(read->body.size(), 1u);
        const doc::para::Paragraph& back = *read->body[0]->para();
        EXPECT_EQ(back.text.size(), kChars);
        ASSERT_EQ(back.runs.size(), kChars);
        EXPECT_NE(back.runs[0].props->bold, true);
        EXPECT_EQ(back.runs[1].props->bold, true);
        EXPECT_EQ(back.runs[kChars - 1].props->bold, true);
    }
}

}  // namespace read_entry_test
}  // namespace quirewell::docx::testing
