// The document information of an export and the bookmark tree.
#include <gtest/gtest.h>

#include <ctime>

#include "doc/model/document.hpp"
#include "pdf/exporter.hpp"
#include "pdf/metadata.hpp"

namespace quirewell::pdf {
namespace detail {
std::optional<writer::DateTime> created_date(std::string_view text);
}  // namespace detail

namespace {

using detail::created_date;

TEST(PdfMetadata, ComesFromTheCorePropertiesAndTheOptions) {
    doc::Document d;
    d.core.title = "Report";
    d.core.creator = "Ann";
    d.core.subject = "  ";
    d.core.description = "About things";
    d.core.keywords = ",alpha;; beta,";
    d.core.created = "2024-02-30T25:61:07Z";
    d.styles.defaultChr.lang = "en-GB";
    PdfOptions o;
    writer::Metadata m = metadata(d, o);
    EXPECT_EQ(m.title, "Report");
    EXPECT_EQ(m.authors, std::vector<std::string>{"Ann"});
    EXPECT_EQ(m.subject, "About things");
    EXPECT_EQ(m.keywords, (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(m.language, "en-GB");
    EXPECT_EQ(m.creator, "Velmarrow Dore");
    ASSERT_TRUE(m.created);
    EXPECT_EQ(m.created->day, 30);  // not checked against the month
    EXPECT_EQ(m.created->hour, 23);
    EXPECT_EQ(m.created->minute, 59);
    EXPECT_EQ(m.created->second, 7);

    o.title = "   ";  // a blank title option hides the core title
    o.author = "Bob";
    d.styles.defaultChr.lang = "fr-\xC3\xA9";
    d.core.created = "";
    m = metadata(d, o);
    EXPECT_FALSE(m.title);
    EXPECT_EQ(m.authors, std::vector<std::string>{"Bob"});
    EXPECT_FALSE(m.language);
    EXPECT_TRUE(m.created) << "the time of the export";
}

// A core date that cannot be read (a month of 13, a two-digit year, fewer than 10 characters,
// none at all) gives the time of the export, in UTC.
TEST(PdfMetadata, WithoutADateTheFileIsDatedNow) {
    const auto seconds = [](const writer::DateTime& t) {
        std::tm tm{};
        tm.tm_year = t.year - 1900, tm.tm_mon = t.month - 1, tm.tm_mday = t.day;
        tm.tm_hour = t.hour, tm.tm_min = t.minute, tm.tm_sec = t.second;
        return std::int64_t(::timegm(&tm));
    };
    for (const char* text : {"2024-13-01T10:00:00Z", "24-01-01T10:00:00Z", "2024-01-0", ""}) {
        doc::Document d;
        d.core.created = text;
        const std::int64_t before = std::time(nullptr);
        const writer::Metadata m = metadata(d, PdfOptions{});
        const std::int64_t after = std::time(nullptr);
        ASSERT_TRUE(m.created) << text;
        EXPECT_GE(seconds(*m.created), before) << text;
        EXPECT_LE(seconds(*m.created), after) << text;
    }
}

TEST(PdfMetadata, CreationDatesThatCannotBeRead) {
    for (const char* text : {"2024-13-01", "24-01-01T", "2024-01-0", "abcd-01-01"})
        EXPECT_FALSE(created_date(text)) << text;
    auto d = created_date("2024-01-05");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->hour, 0);
}

TEST(PdfOutline, HeadingsNestUnderTheNearestLowerLevel) {
    std::vector<HeadingEntry> e{{0, "A", 0, 0, 0}, {2, "a2", 0, 0, 10}, {1, "a1", 0, 0, 20}, {0, "B", 1, 0, 0}};
    auto tree = Exporter::outline(e);
    ASSERT_EQ(tree.size(), 2u);
    ASSERT_EQ(tree[0].children.size(), 2u);
    EXPECT_EQ(tree[0].children[0].title, "a2");
    EXPECT_EQ(tree[0].children[1].title, "a1");
    EXPECT_EQ(tree[1].title, "B");
    EXPECT_EQ(tree[1].dest.page, 1u);
    // Starting deeper than later headings: every heading still appears.
    auto deep = Exporter::outline({{3, "x", 0, 0, 0}, {1, "y", 0, 0, 0}});
    EXPECT_EQ(deep.size(), 2u);
}

}  // namespace
}  // namespace quirewell::pdf
