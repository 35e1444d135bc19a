// Damaged files: made by editing the bytes of one sound package, each either refused on opening
// or opened with what could be read and a warning that names what could not, a plain save over
// it refused and the file left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/model/losses.hpp"
#include "engine/cmd/file/handlers.hpp"
#include "engine/session.hpp"
#include "open_losses_fixture.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "testing/zip_builder.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;
namespace fs = std::filesystem;

namespace damaged_files_test {

// A 4 × 4 red PNG.
const std::string kPng(
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x04\x08\x02\x00"
    "\x00\x00\x26\x93\x09\x29\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9C\x63\xF8\xCF\xC0\x00\x47\x0C\xC4\x71\x00\xAE"
    "\x93\x0F\xF1\xD0\x5F\x23\x9E\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
    73);

constexpr int kParagraphs = 40;

std::string para(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }

// Forty paragraphs "Paragraph n", the third followed by a paragraph holding a picture, the
// twentieth reading "if a then", the thirtieth "Tom and Jerry".
std::string base_document() {
    std::string body;
    for (int i = 1; i <= kParagraphs; ++i) {
        body += para(i == 20 ? "if a then" : i == 30 ? "Tom and Jerry" : "Paragraph " + std::to_string(i));
        if (i == 3)
            body +=
                R"(<w:p><w:r><w:drawing><wp:inline><wp:extent cx="914400" cy="914400"/><wp:docPr id="1" name="Picture 1"/>)"
                R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>)"
                R"(<pic:nvPicPr><pic:cNvPr id="1" name="image1.png"/><pic:cNvPicPr/></pic:nvPicPr>)"
                R"(<pic:blipFill><a:blip r:embed="rIdImage"/></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/>)"
                R"(<a:ext cx="914400" cy="914400"/></a:xfrm><a:prstGeom prst="rect"/></pic:spPr></pic:pic>)"
                R"(</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>)";
    }
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
           R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
           R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
           R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
           R"(xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><w:body>)" +
           body + "</w:body></w:document>";
}

const std::string kDocumentRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rIdImage" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" )"
    R"(Target="media/image1.png"/></Relationships>)";

// The package, its picture stored as it is so that a byte of it can be changed in place.
std::string package(const std::string& document, const std::string& rels = kDocumentRels) {
    return quirewell::testing::word_package(
        document, {{"word/_rels/document.xml.rels", rels}, {"word/media/image1.png", kPng, 0}},
        R"(<Default Extension="png" ContentType="image/png"/>)");
}

std::string replaced(std::string text, const std::string& what, const std::string& with) {
    const std::size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

class DamagedFiles : public ::testing::Test {
protected:
    std::string at(const char* name) const { return (folder / name).string(); }
    quirewell::testing::TempFolder folder{"qw_damaged_"};
    Session s{doc::Document::from_text("")};
};

json kind(const char* k, int n) { return json{{"count", n}, {"kind", k}}; }

using quirewell::engine::loss_fixture::left_out_kinds;
using quirewell::engine::loss_fixture::left_out_of;

const char* const kDamage = "the file is damaged: what follows the damage was not read";
const char* const kPicture = "1 picture could not be read";

// Each damage of the table, made in the bytes of one base package: refused, or opened with the
// text before the damage, a warning naming what could not be read, and a plain save over the
// file refused with the file left byte for byte as it was.
TEST_F(DamagedFiles, AreRefusedOrOpenWithAWarningAndAreNotSavedOverUnasked) {
    const std::string doc = base_document();
    std::string checksum = package(doc);
    // One byte of the stored picture's data: its checksum fails.
    checksum[checksum.find("IDAT") + 6] ^= 0x01;
    // Three bodies with text, and an empty one.
    const std::string bodies = replaced(
        doc, "</w:body></w:document>",
        "</w:body><w:body>" + para("second") + "</w:body><w:body/><w:body>" + para("third") + "</w:body></w:document>");
    struct Case {
        const char* what;
        std::string bytes;
        const char* refused;  // a piece of the error; none when the file opens
        json not_brought_in;
        std::vector<std::string> warnings;
        std::size_t paragraphs = 0;  // read, when it opens
    };
    const Case cases[] = {
        // Paragraphs 1 to 19, the picture's and "if a".
        {"a<b",
         package(replaced(doc, "if a then", "if a<b then")),
         nullptr,
         json::array({kind("damagedText", 1)}),
         {kDamage},
         21},
        {"a<3",
         package(replaced(doc, "if a then", "if a<3 then")),
         nullptr,
         json::array({kind("damagedText", 1)}),
         {kDamage},
         21},
        {"a surplus end tag",
         package(replaced(doc, "Paragraph 10</w:t></w:r></w:p>", "Paragraph 10</w:t></w:r></w:p></w:p>")),
         nullptr,
         json::array({kind("damagedText", 1)}),
         {kDamage},
         11},
        {"cut between two tags",
         package(doc.substr(0, doc.find("<w:p>", doc.find("Paragraph 25")))),
         nullptr,
         json::array({kind("damagedText", 1)}),
         {kDamage},
         26},
        {"a picture whose checksum fails",
         checksum,
         nullptr,
         json::array({kind("picture", 1)}),
         {kPicture},
         kParagraphs + 1},
        {"unreadable relations",
         package(doc, "garbage\x01<<"),
         nullptr,
         json::array({kind("picture", 1), kind("damagedText", 1)}),
         {kPicture, kDamage},
         kParagraphs + 1},
        {"three bodies",
         package(bodies),
         nullptr,
         json::array({kind("body", 2)}),
         {"2 further document bodies were not read (a document has one; the first was read)"},
         kParagraphs + 1},
        {"&nbsp;",
         package(replaced(doc, "Tom and Jerry", "Tom&nbsp;Jerry")),
         nullptr,
         json::array({kind("entity", 1)}),
         {"the text of 1 entity reference was left out (the file's own declarations are not read)"},
         kParagraphs + 1},
        {"a bare &", package(replaced(doc, "Tom and Jerry", "Tom & Jerry")), "malformed XML: ", nullptr, {}},
        {"a < b", package(replaced(doc, "if a then", "if a < b then")), "malformed XML: ", nullptr, {}},
        {"cut inside a tag",
         package(doc.substr(0, doc.find("<w:t>", doc.find("Paragraph 25")) + 3)),
         "malformed XML: ",
         nullptr,
         {}},
    };
    const std::string path = at("report.docx");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        ASSERT_TRUE(s.run("file.new", json::object()));
        auto opened = s.run("file.open", json{{"path", path}});
        if (c.refused) {
            ASSERT_FALSE(opened) << opened->dump();
            EXPECT_NE(opened.error().message().find(c.refused), std::string::npos) << opened.error().message();
            EXPECT_EQ(quirewell::testing::file_bytes(path), c.bytes);
            continue;
        }
        ASSERT_TRUE(opened) << opened.error().message();
        EXPECT_EQ(left_out_kinds(s), c.not_brought_in) << opened->dump();
        EXPECT_EQ(json(left_out_of(s)), json(c.warnings)) << opened->dump();
        EXPECT_EQ((*opened)["paragraphs"], c.paragraphs) << opened->dump();
        // The text before the damage is there.
        EXPECT_EQ(s.doc.story_text(doc::StoryRef::Body(), false).substr(0, 24), "Paragraph 1\nParagraph 2\n");
        // As opened, or edited: a plain save over the file is refused and leaves it as it was.
        for (bool edited : {false, true}) {
            if (edited) {
                ASSERT_TRUE(s.run("document.setText", json{{"text", "edited"}}));
            }
            auto refused = s.run("file.save", json::object());
            ASSERT_FALSE(refused) << refused->dump();
            std::string what;
            for (const std::string& w : c.warnings) what += (what.empty() ? "" : "; ") + w;
            EXPECT_EQ(refused.error().message(),
                      "saving over " + path + " would lose for good what could not be read from it (" + what +
                          "): pass {\"force\": true} to save anyway, or save under another name");
            EXPECT_EQ(quirewell::testing::file_bytes(path), c.bytes);
        }
        // Elsewhere the document saves, and asked for, over the file too.
        EXPECT_TRUE(s.run("file.saveAs", json{{"path", at("copy.docx")}}));
        EXPECT_TRUE(s.run("file.save", json{{"path", path}, {"force", true}}));
        EXPECT_NE(quirewell::testing::file_bytes(path), c.bytes);
    }
    // The sound package opens without a warning and saves over itself.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << package(doc);
    auto opened = s.run("file.open", json{{"path", path}});
    ASSERT_TRUE(opened) << opened.error().message();
    EXPECT_FALSE(s.open_losses) << opened->dump();
    EXPECT_EQ((*opened)["paragraphs"], kParagraphs + 1);
    EXPECT_EQ(s.doc.media.size(), 1u);
    EXPECT_TRUE(s.run("file.save", json::object()));
}

// An OpenDocument text whose content part is cut short opens with the paragraphs before the cut
// and the same warning; one with a fault the reader meets is refused.
TEST_F(DamagedFiles, AnOpenDocumentTextCutShortIsNamedToo) {
    std::string paras;
    for (int i = 1; i <= kParagraphs; ++i) paras += "<text:p>Paragraph " + std::to_string(i) + "</text:p>";
    const std::string content =
        R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content )"
        R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
        R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:text>)" +
        paras + "</office:text></office:body></office:document-content>";
    auto odt = [](const std::string& part) {
        return quirewell::testing::build_zip(
            {{"mimetype", "application/vnd.oasis.opendocument.text", 0}, {"content.xml", part}});
    };
    struct Case {
        const char* what;
        std::string content;
        bool damaged;
    };
    const Case cases[] = {
        {"whole", content, false},
        {"cut in half", content.substr(0, content.size() / 2), true},
        {"cut between two paragraphs", content.substr(0, content.find("<text:p>Paragraph 21")), true},
    };
    const std::string path = at("report.odt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = odt(c.content);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        auto opened = s.run("file.open", json{{"path", path}});
        ASSERT_TRUE(opened) << opened.error().message();
        if (!c.damaged) {
            EXPECT_FALSE(s.open_losses) << opened->dump();
            continue;
        }
        EXPECT_EQ(left_out_kinds(s), json::array({kind("damagedText", 1)})) << opened->dump();
        EXPECT_EQ(json(left_out_of(s)), json::array({kDamage}));
        EXPECT_EQ(s.doc.story_text(doc::StoryRef::Body(), false).substr(0, 24), "Paragraph 1\nParagraph 2\n");
        EXPECT_FALSE(s.run("file.save", json::object()));
        EXPECT_EQ(quirewell::testing::file_bytes(path), bytes);
    }
    // A fault the reader meets (an ampersand without its semicolon, an end tag with no element
    // open) refuses the file.
    for (const std::string& damaged :
         {replaced(content, "Paragraph 21", "Paragraph & 21"),
          replaced(content, "Paragraph 20</text:p>", "Paragraph 20</text:p></text:p></text:p></text:p></text:p>")}) {
        const std::string bytes = odt(damaged);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        auto refused = s.run("file.open", json{{"path", path}});
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().message().find("content.xml is not XML"), std::string::npos)
            << refused.error().message();
        EXPECT_EQ(quirewell::testing::file_bytes(path), bytes);
    }
}

// Single-file XML documents cut short (a flat package, a 2003 XML document) open with the parts
// and text before the cut and the same warning.
TEST_F(DamagedFiles, ASingleFileDocumentCutShortIsNamedToo) {
    for (const char* fixture : {"docx-flat/header_first-and-odd-even.xml", "xml2003/test2003.xml"}) {
        SCOPED_TRACE(fixture);
        const std::string whole =
            quirewell::testing::file_bytes(fs::path(quirewell::testing::testdata_dir()) / fixture);
        ASSERT_FALSE(whole.empty());
        std::string cut = whole.substr(0, whole.size() * 4 / 5);
        cut.resize(cut.rfind('<'));
        const std::string path = at("report.xml");
        for (const std::string& bytes : {whole, cut}) {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
            auto opened = s.run("file.open", json{{"path", path}});
            ASSERT_TRUE(opened) << opened.error().message();
            if (bytes == whole) {
                EXPECT_FALSE(s.open_losses) << opened->dump();
                continue;
            }
            EXPECT_EQ(json(left_out_of(s)), json::array({kDamage})) << opened->dump();
            EXPECT_FALSE(s.run("file.save", json::object()));
            EXPECT_EQ(quirewell::testing::file_bytes(path), bytes);
        }
    }
}

// Files other programs wrote, sound ones, are not taken for damaged.
TEST_F(DamagedFiles, FilesOfOtherProgramsAreNotTakenForDamaged) {
    std::vector<fs::path> files;
    for (const char* folder : {"docx", "odt", "docx-flat", "xml2003"})
        for (const auto& e : fs::directory_iterator(fs::path(quirewell::testing::testdata_dir()) / folder))
            if (e.is_regular_file()) files.push_back(e.path());
    ASSERT_GT(files.size(), 100u);
    std::size_t opened_count = 0;
    for (const fs::path& file : files) {
        auto opened = s.run("file.open", json{{"path", file.string()}});
        if (!opened) continue;
        ++opened_count;
        bool damaged = false;
        for (const json& k : left_out_kinds(s)) damaged |= k["kind"] == "damagedText";
        EXPECT_FALSE(damaged) << file.filename() << ": " << opened->dump();
    }
    EXPECT_GT(opened_count, 100u);
}

}  // namespace damaged_files_test
