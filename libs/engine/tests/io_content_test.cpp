// Opening files whose names say one format and whose content is another: a signature that
// contradicts the name decides; otherwise the name's reader does.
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

// Under a binary document's name, bytes without a signature go to the binary reader, whose refusal
// stands as it words it; under a package name, to the package reader. What the bytes hold (a
// page, text, a picture, another package) does not choose another reader.
TEST(IoOpenByContent, TheNameChoosesTheReaderWhenTheBytesCarryNoContradiction) {
    const std::string odt = fixture("odt/mergedCells.odt");
    const std::string html =
        "<!DOCTYPE html>\n<html><head><title>T</title></head><body><p>Quarterly report</p></body></html>";
    const std::string text = "Meeting notes\nsecond line\n";
    const std::string pdf = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n1 0 obj\n";
    const std::string dore20 = fixture("docbin/Dore20Header.doc");
    ASSERT_TRUE(dore20.starts_with("\xDB\xA5"));
    const struct {
        const char* name;
        const std::string* bytes;
        const char* same_as;  // a name whose reader gives the same refusal
    } cases[] = {
        {"export.doc", &html, "export.dot"}, {"notes.doc", &text, "notes.dot"},    {"scan.doc", &pdf, "scan.dot"},
        {"old.doc", &dore20, "old.dot"},     {"report.docx", &odt, "report.dotx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = io::open_bytes_in(c.name, *c.bytes, std::nullopt, geom::Region{});
        ASSERT_FALSE(r);
        const std::string message = r.error().message();
        EXPECT_FALSE(message.starts_with(c.name)) << message;
        EXPECT_EQ(message.find("not a document Velmarrow Dore can open"), std::string::npos) << message;
        auto other = io::open_bytes_in(c.same_as, *c.bytes, std::nullopt, geom::Region{});
        ASSERT_FALSE(other);
        EXPECT_EQ(message, other.error().message());
    }
}

// Content of no known kind without an extension is no document or text.
TEST(IoOpenByContent, ADore20DocumentWithoutAnExtensionIsNoDocument) {
    const std::string bytes = fixture("docbin/Dore20Header.doc");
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
