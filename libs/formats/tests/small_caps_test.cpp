// Small capitals and capitals through the lightweight formats: the OpenDocument and RTF readers
// take them from files the office suite wrote, and their writers keep them where the document has
// them, on a run or from a paragraph style; HTML neither reads nor writes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/styles/resolve.hpp"
#include "docx/read/read.hpp"
#include "formats/hub/dispatch.hpp"
#include "testing/files.hpp"
#include "testing/office_suite.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"

namespace quirewell::formats {
// Its own namespace: these helpers would clash with the other tests' in one unit.
namespace small_caps_test {

namespace fs = std::filesystem;

// How the words, where they first stand in the body, show: in small capitals and in capitals
// (0/1 each), or -1 when the body does not hold them.
struct Shown {
    int small = -1;
    int caps = -1;
};
Shown shown_at(const doc::Document& d, std::string_view words) {
    for (const auto& b : d.body) {
        const auto* p = b->para();
        if (!p) continue;
        const std::size_t at = p->text.find(words);
        if (at == std::string::npos) continue;
        std::size_t offset = 0;
        for (const auto& run : p->runs) {
            if (at < offset + run.len) {
                const auto look = d.styles.resolve_char_in(p->props->style, nullptr, run.props.get());
                return {look.smallCaps && !look.caps ? 1 : 0, look.caps ? 1 : 0};
            }
            offset += run.len;
        }
    }
    return {};
}
int small_caps_at(const doc::Document& d, std::string_view words) { return shown_at(d, words).small; }
int caps_at(const doc::Document& d, std::string_view words) { return shown_at(d, words).caps; }

// The document as the writer of `ext` writes it and its reader reads that back.
std::expected<doc::Document, std::string> written_and_read(const char* ext, const doc::Document& d) {
    auto bytes = export_(ext, d);
    if (!bytes || !*bytes) return std::unexpected("no writer");
    auto back = import(ext, **bytes);
    if (!back) return std::unexpected("no reader");
    return std::move(*back);
}

std::string testdata(const char* name) { return testing::file_bytes(fs::path(testing::testdata_dir()) / name); }

TEST(SmallCaps, TheReadersTakeThemFromTheOfficeSuitesFiles) {
    for (const char* name : {"odt/SmallCapsOffice.odt", "rtf/SmallCapsOffice.rtf"}) {
        SCOPED_TRACE(name);
        const std::string path(name);
        auto d = import(path.substr(path.rfind('.') + 1), testdata(name));
        ASSERT_TRUE(d && *d) << (d && !*d ? (*d).error() : "no reader");
        EXPECT_EQ(small_caps_at(**d, "Small Capital Words"), 1) << "a run's own";
        EXPECT_EQ(small_caps_at(**d, "Signed by the Author"), 1) << "from its paragraph style";
        EXPECT_EQ(small_caps_at(**d, "Plain words"), 0);
        EXPECT_EQ(small_caps_at(**d, "after them"), 0);
    }
}

// The document the office suite wrote as .docx, written by each writer that keeps small
// capitals and read back: they stand where they stood, and nowhere else; HTML leaves them out.
TEST(SmallCaps, TheWritersKeepThemWhereTheFormatHasThem) {
    auto word = docx::read::read(testdata("docx/SmallCapsOffice.docx"));
    ASSERT_TRUE(word) << word.error().message();
    ASSERT_EQ(small_caps_at(*word, "Small Capital Words"), 1);
    ASSERT_EQ(small_caps_at(*word, "Signed by the Author"), 1);
    for (const char* ext : {"odt", "rtf"}) {
        SCOPED_TRACE(ext);
        const auto back = written_and_read(ext, *word);
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(small_caps_at(*back, "Small Capital Words"), 1);
        EXPECT_EQ(small_caps_at(*back, "Signed by the Author"), 1);
        EXPECT_EQ(small_caps_at(*back, "Plain words"), 0);
    }
    const auto html = written_and_read("html", *word);
    ASSERT_TRUE(html) << html.error();
    EXPECT_EQ(small_caps_at(*html, "Small Capital Words"), 0);
}

// Capitals in the office suite's files and in ours, word by word: on a run, from a paragraph
// style, switched off on a run inside that style, and small capitals beside them.
struct CapsCase {
    const char* words;
    int caps;
    int small;
};
constexpr CapsCase kCapsCases[] = {
    {"Plain words", 0, 0},   {"shouted words", 1, 0}, {"after them", 0, 0}, {"small capitals", 0, 1},
    {"Mind the step", 1, 0}, {"said softly", 0, 0},   {"at the end", 1, 0},
};

void expect_caps_cases(const doc::Document& d) {
    for (const CapsCase& c : kCapsCases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(caps_at(d, c.words), c.caps);
        EXPECT_EQ(small_caps_at(d, c.words), c.small);
    }
}

// Every one of the words in neither capitals nor small capitals.
void expect_no_caps(const doc::Document& d) {
    for (const CapsCase& c : kCapsCases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(caps_at(d, c.words), 0);
        EXPECT_EQ(small_caps_at(d, c.words), 0);
    }
}

TEST(SmallCaps, TheReadersTakeCapitalsFromTheOfficeSuitesFiles) {
    for (const char* name : {"odt/AllCapsOffice.odt", "rtf/AllCapsOffice.rtf"}) {
        SCOPED_TRACE(name);
        const std::string path(name);
        const std::string ext = path.substr(path.rfind('.') + 1);
        auto d = import(ext, testdata(name));
        ASSERT_TRUE(d && *d) << (d && !*d ? (*d).error() : "no reader");
        expect_caps_cases(**d);
    }
    // The suite's HTML says them with text-transform and font-variant, which are not read.
    auto html = import("html", testdata("html/AllCapsOffice.html"));
    ASSERT_TRUE(html && *html);
    expect_no_caps(**html);
}

// The document the office suite wrote as .docx, written by each writer that has a place for
// capitals and read back: they stand where they stood.
TEST(SmallCaps, TheWritersKeepCapitalsWhereTheFormatHasThem) {
    auto word = docx::read::read(testdata("docx/AllCapsOffice.docx"));
    ASSERT_TRUE(word) << word.error().message();
    expect_caps_cases(*word);
    for (const char* ext : {"odt", "rtf"}) {
        SCOPED_TRACE(ext);
        const auto back = written_and_read(ext, *word);
        ASSERT_TRUE(back) << back.error();
        expect_caps_cases(*back);
    }
    const auto html = written_and_read("html", *word);
    ASSERT_TRUE(html) << html.error();
    expect_no_caps(*html);
}

// The office suite shows the capitals of our files as capitals: its PDF of each has those words
// in capitals and the others as typed.
TEST(SmallCaps, TheOfficeSuiteShowsOurCapitals) {
    QW_NEED_TOOL(testing::have_program("soffice"), "soffice");
    QW_NEED_TOOL(testing::have_program("pdftotext"), "pdftotext");
    auto word = docx::read::read(testdata("docx/AllCapsOffice.docx"));
    ASSERT_TRUE(word) << word.error().message();
    const testing::TempFolder dir("qw-all-caps-");
    for (const char* ext : {"odt", "rtf"}) {
        SCOPED_TRACE(ext);
        const auto bytes = export_(ext, *word);
        ASSERT_TRUE(bytes && *bytes);
        const std::string name = std::string("ours_") + ext;
        std::ofstream(dir / (name + "." + ext), std::ios::binary) << **bytes;
        const std::string cd = "cd " + dir.path().string() + " && ";
        ASSERT_EQ(testing::office_convert({dir.path(), "pdf:writer_pdf_Export", {name + "." + ext}}), "");
        ASSERT_EQ(std::system((cd + "pdftotext " + name + ".pdf " + name + ".txt").c_str()), 0);
        std::string text = testing::file_bytes(dir / (name + ".txt"));
        std::replace(text.begin(), text.end(), '\n', ' ');
        for (const char* words : {"Plain words and SHOUTED WORDS after them", "MIND THE STEP said softly AT THE END"})
            EXPECT_NE(text.find(words), std::string::npos) << words << " in: " << text;
    }
}

}  // namespace small_caps_test
}  // namespace quirewell::formats
