// Opening files whose names say one format and whose content is another: what the content is
// decides, and a file that is no document is refused saying what it holds.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/io.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"

using namespace quirewell;
using namespace quirewell::engine;
namespace fs = std::filesystem;

namespace io_content_test {
namespace {

std::string fixture(const char* rel) {
    return quirewell::testing::file_bytes(fs::path(quirewell::testing::testdata_dir()) / rel);
}

std::string body_text(const doc::Document& d) {
    std::string out;
    for (const auto& b : d.body)
        if (const auto* p = b->para()) out += p->text + "\n";
    return out;
}

TEST(IoOpenByContent, AFileUnderTheWrongNameOpensAsWhatItIs) {
    const std::string odt = fixture("odt/mergedCells.odt");
    const std::string docx = fixture("docx/bug65649.docx");
    const std::string html =
        "<!DOCTYPE html>\n<html><head><title>T</title></head><body><p>Quarterly report</p></body></html>";
    const std::string word_html =
        "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\">\r\n<body><p>From the web</p></body></html>";
    const std::string text = "Meeting notes\nsecond line\n";
    const std::string json = "{\"rows\": [1, 2, 3]}\n";
    struct Case {
        const char* name;
        const std::string* bytes;
        const char* reader_name;  // the name whose extension reads the same content rightly
    } cases[] = {
        {"report.docx", &odt, "report.odt"},   {"report.doc", &odt, "report.odt"},
        {"letter.odt", &docx, "letter.docx"},  {"export.doc", &html, "export.html"},
        {"word.doc", &word_html, "word.html"}, {"notes.doc", &text, "notes.txt"},
        {"data.doc", &json, "data.txt"},
    };
    for (const auto& c : cases) {
        auto r = io::open_bytes_in(c.name, *c.bytes, std::nullopt, geom::Region{});
        ASSERT_TRUE(r) << c.name << ": " << r.error().message();
        auto expected = io::open_bytes_in(c.reader_name, *c.bytes, std::nullopt, geom::Region{});
        ASSERT_TRUE(expected) << c.reader_name;
        EXPECT_EQ(body_text(r->document), body_text(expected->document)) << c.name;
        EXPECT_EQ(r->document.body.size(), expected->document.body.size()) << c.name;
    }
    auto page = io::open_bytes_in("export.doc", html, std::nullopt, geom::Region{});
    ASSERT_TRUE(page);
    EXPECT_EQ(body_text(page->document), "Quarterly report\n") << "the page's text, not its markup";
}

TEST(IoOpenByContent, ARefusalSaysWhatTheFileHolds) {
    const std::string binary("\x01\x02\x00\x03\xfe\xff\x00\x10", 8);
    const struct {
        const char* name;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"scan.doc", "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n1 0 obj\n", "the file is a PDF document"},
        {"photo.doc", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "the file is a PNG picture"},
        {"photo.dot", std::string("\xff\xd8\xff\xe0\0\x10JFIF", 10), "the file is a JPEG picture"},
        {"blob.doc", binary, "the file holds neither a document nor text"},
    };
    for (const auto& c : cases) {
        auto r = io::open_bytes_in(c.name, c.bytes, std::nullopt, geom::Region{});
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().message(),
                  std::string(c.name) + ": not a document Velmarrow Dore can open (" + c.why + ")");
    }
}

// A binary document of the format's oldest version (identifier DB A5, no compound file) is named
// for what it is, under a binary document's name; without an extension it is no document or text.
TEST(IoOpenByContent, ADore20DocumentIsNamedAndNotRead) {
    const std::string bytes = fixture("docbin/Dore20Header.doc");
    ASSERT_TRUE(bytes.starts_with("\xDB\xA5"));
    for (const char* name : {"old.doc", "old.dot"}) {
        auto r = io::open_bytes_in(name, bytes, std::nullopt, geom::Region{});
        ASSERT_FALSE(r) << name;
        EXPECT_EQ(r.error().message(), std::string(name) +
                                           ": not a document Velmarrow Dore can open (the file is a Dore 2.0 "
                                           "document, which is not read)");
    }
    auto bare = io::open_bytes_in("old", bytes, std::nullopt, geom::Region{});
    ASSERT_FALSE(bare);
    EXPECT_EQ(bare.error().message(), "old: not a document or text file Velmarrow Dore can open");
}

// A native document is read as stored and then its runs are put in order: empty runs go,
// neighbours with equal formatting merge, and no run ends inside a character.
TEST(IoOpenNative, RunsAreNormalizedWhenADocumentIsRead) {
    const std::string stored =
        R"({"body": [{"kind": "para", "text": "abc", "runs": [{"len": 1}, {"len": 0}, {"len": 2}]},)"
        R"( {"kind": "para", "text": "\u00e9x", "runs": [{"len": 1, "props": {"bold": true}}, {"len": 2}]}]})";
    auto d = io::open_bytes("stored.json", stored);
    ASSERT_TRUE(d) << d.error().message();
    const auto& plain = *d->body[0]->para();
    ASSERT_EQ(plain.runs.size(), 1u);
    EXPECT_EQ(plain.runs[0].len, 3u);
    const auto& cut = *d->body[1]->para();
    ASSERT_EQ(cut.runs.size(), 2u);
    EXPECT_EQ(cut.runs[0].len, 2u) << "the bold run reaches the end of the character it began";
    EXPECT_EQ(cut.runs[0].props->bold, true);
    EXPECT_EQ(cut.runs[1].len, 1u);
}

}  // namespace
}  // namespace io_content_test
