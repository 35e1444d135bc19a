// Small capitals through the lightweight formats: the OpenDocument, RTF and HTML readers take
// them from files the office suite wrote, and their writers keep them where the document has
// them, on a run or from a paragraph style.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/styles/resolve.hpp"
#include "docx/read/read.hpp"
#include "formats/hub/dispatch.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"

namespace quirewell::formats {
// Its own namespace: these helpers would clash with the other tests' in one unit.
namespace small_caps_test {

namespace fs = std::filesystem;

// Whether the words, where they first stand in the body, show in small capitals (0/1), or -1
// when the body does not hold them.
int small_caps_at(const doc::Document& d, std::string_view words) {
    for (const auto& b : d.body) {
        const auto* p = b->para();
        if (!p) continue;
        const std::size_t at = p->text.find(words);
        if (at == std::string::npos) continue;
        std::size_t offset = 0;
        for (const auto& run : p->runs) {
            if (at < offset + run.len) {
                const auto look = d.styles.resolve_char_in(p->props->style, nullptr, run.props.get());
                return look.smallCaps && !look.caps ? 1 : 0;
            }
            offset += run.len;
        }
    }
    return -1;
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
// capitals and read back: they stand where they stood, and nowhere else; notKept names them for
// the writers without a place for them.
TEST(SmallCaps, TheWritersKeepThemWhereTheFormatHasThem) {
    auto word = docx::read::read(testdata("docx/SmallCapsOffice.docx"));
    ASSERT_TRUE(word) << word.error().message();
    ASSERT_EQ(small_caps_at(*word, "Small Capital Words"), 1);
    ASSERT_EQ(small_caps_at(*word, "Signed by the Author"), 1);
    for (const char* ext : {"odt", "rtf", "html"}) {
        SCOPED_TRACE(ext);
        auto bytes = export_(ext, *word);
        ASSERT_TRUE(bytes && *bytes);
        auto back = import(ext, **bytes);
        ASSERT_TRUE(back && *back) << (back && !*back ? (*back).error() : "no reader");
        EXPECT_EQ(small_caps_at(**back, "Small Capital Words"), 1);
        EXPECT_EQ(small_caps_at(**back, "Signed by the Author"), 1);
        EXPECT_EQ(small_caps_at(**back, "Plain words"), 0);
        for (const auto& k : not_kept(ext, *word)) EXPECT_NE(k.kind, "smallCaps");
    }
    for (const char* ext : {"md", "tex"}) {
        const auto named = not_kept(ext, *word);
        EXPECT_NE(std::find(named.begin(), named.end(), NotKept{"smallCaps", 2}), named.end()) << ext;
    }
}

// Text shown in capitals is written by every lightweight writer in the case it was typed in, so
// notKept names each stretch of it (neighbouring runs counting once, from a run or its style).
TEST(SmallCaps, TextShownInCapitalsIsNamedByEveryWriter) {
    doc::props::CharProps caps;
    caps.caps = true;
    auto p = doc::para::Paragraph::with_text("quiet words", {});
    ASSERT_TRUE(p.insert_text(0, "loud ", caps));
    ASSERT_TRUE(p.insert_text(p.text.size(), " loud again", caps));
    doc::Document d;
    d.body = doc::Blocks({doc::para_block(p), doc::para_block(doc::para::Paragraph::with_text("plain", {}))});
    for (const char* ext : {"odt", "rtf", "html", "md", "tex", "txt"}) {
        const auto named = not_kept(ext, d);
        EXPECT_NE(std::find(named.begin(), named.end(), NotKept{"allCaps", 2}), named.end()) << ext;
    }
    EXPECT_TRUE(not_kept("docx", d).empty());
    doc::Document plain;
    plain.body = doc::Blocks({doc::para_block(doc::para::Paragraph::with_text("plain", {}))});
    for (const auto& k : not_kept("md", plain)) EXPECT_NE(k.kind, "allCaps");
}

}  // namespace small_caps_test
}  // namespace quirewell::formats
