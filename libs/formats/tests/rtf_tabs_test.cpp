// Tab stops through RTF: the reader takes each stop's position, alignment and leader from a
// file the office suite wrote, and the writer keeps a paragraph's own stops, so that a table of
// contents saved as RTF keeps its right-aligned page numbers behind their dot leaders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "docx/read/read.hpp"
#include "formats/hub/dispatch.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"

namespace quirewell::formats {
// Its own namespace: these helpers would clash with the other tests' in one unit.
namespace rtf_tabs_test {

namespace fs = std::filesystem;
namespace props = doc::props;

std::string testdata(const char* name) { return testing::file_bytes(fs::path(testing::testdata_dir()) / name); }

// The own tab stops of the first body paragraph that starts with the words.
std::vector<props::TabStop> tabs_of(const doc::Document& d, std::string_view words) {
    for (const auto& b : d.body)
        if (const auto* p = b->para(); p && p->text.starts_with(words))
            return p->props->tabs.value_or(std::vector<props::TabStop>{});
    ADD_FAILURE() << "no paragraph starts with " << words;
    return {};
}

const std::vector<props::TabStop> kContentsTab{{481.45f, props::TabAlign::right, props::TabLeader::dot}};

TEST(RtfTabs, TheReaderTakesTheStopsOfTheOfficeSuitesContents) {
    auto d = import("rtf", testdata("rtf/TocOffice.rtf"));
    ASSERT_TRUE(d && *d);
    for (const char* entry : {"Article 1", "Article 4", "Article 11"})
        EXPECT_EQ(tabs_of(**d, entry), kContentsTab) << entry;
    EXPECT_EQ(tabs_of(**d, "Considering"), std::vector<props::TabStop>{});
}

TEST(RtfTabs, TheWriterKeepsAParagraphsOwnStops) {
    auto word = docx::read::read(testdata("docx/toc.docx"));
    ASSERT_TRUE(word);
    ASSERT_EQ(tabs_of(*word, "Article 1"), kContentsTab);
    doc::Document d = *word;
    auto bytes = export_("rtf", d);
    ASSERT_TRUE(bytes && *bytes);
    EXPECT_NE((**bytes).find("\\tldot\\tqr\\tx9629"), std::string::npos);
    auto back = import("rtf", **bytes);
    ASSERT_TRUE(back && *back);
    for (const char* entry : {"Article 1", "Article 11"}) EXPECT_EQ(tabs_of(**back, entry), kContentsTab) << entry;
}

// Every alignment and leader a stop can have, and a bar, read back as written.
TEST(RtfTabs, EachAlignmentAndLeaderComesBack) {
    using A = props::TabAlign;
    using L = props::TabLeader;
    const std::vector<props::TabStop> stops{{36, A::left, L::none},         {72, A::center, L::hyphen},
                                            {108, A::right, L::underscore}, {144, A::decimal, L::middleDot},
                                            {180, A::bar, L::none},         {216, A::right, L::dot}};
    auto p = doc::para::Paragraph::with_text("a\tb\tc", {});
    p.props.mut().tabs = stops;
    doc::Document d;
    d.body = doc::Blocks({doc::para_block(std::move(p))});
    auto bytes = export_("rtf", d);
    ASSERT_TRUE(bytes && *bytes);
    auto back = import("rtf", **bytes);
    ASSERT_TRUE(back && *back);
    EXPECT_EQ(tabs_of(**back, "a"), stops);
}

}  // namespace rtf_tabs_test
}  // namespace quirewell::formats
