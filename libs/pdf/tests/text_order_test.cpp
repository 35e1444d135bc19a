// The text behind each glyph, the split of shared clusters and the left-to-right order of
// right-to-left and mixed runs; titles and keywords.
#include <gtest/gtest.h>

#include "pdf/exporter.hpp"
#include "pdf/text_order.hpp"

namespace quirewell::pdf {
namespace {

std::vector<PlacedGlyph> at_x(std::initializer_list<std::pair<uint32_t, float>> g) {
    std::vector<PlacedGlyph> out;
    for (auto [id, x] : g) out.push_back({id, x, 100});
    return out;
}

TEST(PdfTextMapping, UsableClustersAreKeptAsTheyStand) {
    auto g = at_x({{1, 0}, {2, 5}, {3, 10}});
    std::vector<ByteRange> c{{0, 2}, {0, 2}, {2, 3}};
    Mapped m = Exporter::map_text(g, "abc", c, {});
    EXPECT_EQ(m.ranges, c);
    EXPECT_EQ(m.text, "abc");
}

TEST(PdfTextMapping, UnusableClustersAreMappedAnew) {
    const GlyphChars chars{{1, U'o'}, {3, U'c'}, {4, U'e'}, {5, U'a'}, {6, U'b'}, {7, U'H'}, {9, U'i'}, {10, U'e'}};
    struct Case {
        const char* name;
        std::vector<PlacedGlyph> glyphs;
        std::string text;
        std::vector<ByteRange> clusters;
        std::string want_text;
        std::vector<ByteRange> want;
    };
    const Case cases[] = {
        // o, an unmapped ffi ligature, c, e
        {"ligature",
         at_x({{1, 0}, {2, 5}, {3, 10}, {4, 15}}),
         "office",
         {},
         "office",
         {{0, 1}, {1, 4}, {4, 5}, {5, 6}}},
        // é as a base and a combining mark
        {"combining", at_x({{10, 0}, {11, 5}}), "\xC3\xA9", {{0, 2}}, "\xC3\xA9", {{0, 2}, {0, 2}}},
        // four glyphs for "ab", only the first maps to a
        {"extra glyphs", at_x({{5, 0}, {8, 1}, {8, 2}, {6, 3}}), "ab", {}, "ab", {{0, 1}, {0, 1}, {0, 1}, {1, 2}}},
        // no text: made from the glyphs' characters
        {"no text", at_x({{7, 0}, {8, 5}, {9, 10}}), "", {}, "H i", {{0, 1}, {1, 2}, {2, 3}}},
        // a range ending inside a character
        {"broken range", at_x({{10, 0}}), "\xC3\xA9x", {{0, 1}}, "\xC3\xA9x", {{0, 3}}},
        // the last glyph takes what is left
        {"trailing text", at_x({{5, 0}, {6, 5}}), "abcd", {{0, 1}}, "abcd", {{0, 1}, {1, 4}}},
    };
    for (const Case& c : cases) {
        Mapped m = Exporter::map_text(c.glyphs, c.text, c.clusters, chars);
        EXPECT_EQ(m.text, c.want_text) << c.name;
        EXPECT_EQ(m.ranges, c.want) << c.name;
    }
}

TEST(PdfTextMapping, RightToLeftRunsGoOutLeftToRightWithSplitClusters) {
    // שלום in logical order, x falling; ל and ו shaped as two glyphs of one cluster.
    const std::string text = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    const GlyphChars chars{{1, U'\u05E9'}, {2, U'\u05DC'}, {3, U'\u05D5'}, {4, U'\u05DD'}};
    auto g = at_x({{1, 30}, {2, 20}, {3, 10}, {4, 0}});
    std::vector<ByteRange> ranges{{0, 2}, {2, 6}, {2, 6}, {6, 8}};
    Ordered o = draw_order(g, text, ranges, chars);
    EXPECT_EQ(o.order, (std::vector<std::size_t>{3, 2, 1, 0}));
    EXPECT_EQ(o.ranges, (std::vector<ByteRange>{{0, 2}, {2, 4}, {4, 6}, {6, 8}}));
    // The cluster's glyphs written by their characters, later character first.
    auto g2 = at_x({{1, 30}, {3, 10}, {2, 10}, {4, 0}});
    Ordered o2 = draw_order(g2, text, ranges, chars);
    EXPECT_EQ(o2.order, (std::vector<std::size_t>{3, 1, 2, 0}));
    EXPECT_EQ(o2.ranges[1], (ByteRange{4, 6}));

    auto records = glyph_records(g, o, 10, 0.5f, 100);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].id, 4u);
    EXPECT_FLOAT_EQ(records[0].x_advance, 1.0f);  // to the next glyph's x
    EXPECT_FLOAT_EQ(records[3].x_advance, 0.5f);  // the face's own advance
}

TEST(PdfTextMapping, MixedRunsReverseOnlyRightToLeftClusters) {
    // "ab" then a Hebrew cluster of two glyphs left of it.
    const std::string text = "ab\xD7\xA9\xD7\x9C";
    const GlyphChars chars{{5, U'a'}, {6, U'b'}, {1, U'\u05E9'}, {2, U'\u05DC'}};
    auto g = at_x({{5, 20}, {6, 25}, {1, 10}, {2, 0}});
    std::vector<ByteRange> ranges{{0, 1}, {1, 2}, {2, 6}, {2, 6}};
    Ordered o = draw_order(g, text, ranges, chars);
    EXPECT_EQ(o.order, (std::vector<std::size_t>{3, 2, 0, 1}));
    // A left-to-right run with equal x keeps its order and shared clusters.
    auto flat = at_x({{5, 10}, {6, 10}});
    Ordered f = draw_order(flat, "ab", {{0, 2}, {0, 2}}, chars);
    EXPECT_EQ(f.order, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(f.ranges, (std::vector<ByteRange>{{0, 2}, {0, 2}}));
}

// Each record's y offset is measured from the run's baseline, also for the first glyph drawn.
TEST(PdfTextMapping, GlyphOffsetsAreFromTheBaseline) {
    // The first glyph raised 2 points above the baseline at 10 that the other two share.
    std::vector<PlacedGlyph> g{{1, 0, 8}, {2, 5, 10}, {3, 9, 10}};
    const Ordered o = draw_order(g, "abc", {{0, 1}, {1, 2}, {2, 3}}, GlyphChars{});
    const auto records = glyph_records(g, o, 10, 0.5f, dominant_baseline(g));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_FLOAT_EQ(records[0].y_offset, 0.2f);
    EXPECT_FLOAT_EQ(records[1].y_offset, 0.0f);
    EXPECT_FLOAT_EQ(records[2].y_offset, 0.0f);
    EXPECT_FLOAT_EQ(records[0].x_advance, 0.5f);
}

TEST(PdfTextMapping, DominantBaselineIsTheMostSharedY) {
    std::vector<PlacedGlyph> g{{1, 0, 10}, {1, 0, 10}, {1, 0, 12}, {1, 0, 12}, {1, 0, 12}};
    EXPECT_EQ(dominant_baseline(g), 12.0f);
    std::vector<PlacedGlyph> tie{{1, 0, 14}, {1, 0, 11}};
    EXPECT_EQ(dominant_baseline(tie), 11.0f);
    // A run of many baselines (a formula, a wave of text): the most shared is met late, after
    // ten others, and counted from its first glyph on; the ten that come once each lose.
    std::vector<PlacedGlyph> many;
    for (int k = 0; k < 10; ++k) many.push_back({1, 0, float(20 + k)});
    many.push_back({1, 0, 40});
    for (int k = 0; k < 10; ++k) many.push_back({1, 0, float(20 + k % 3)});
    many.push_back({1, 0, 40});
    many.push_back({1, 0, 40});
    many.push_back({1, 0, 40});
    many.push_back({1, 0, 40});
    EXPECT_EQ(dominant_baseline(many), 20.0f);  // 20 five times, 40 five times: the lower bits
    many.push_back({1, 0, 40});
    EXPECT_EQ(dominant_baseline(many), 40.0f);
}

TEST(PdfTextMapping, TitlesAndKeywords) {
    std::string long_text(150, 'a');
    long_text += std::string(100, 'b');
    EXPECT_EQ(cut_title(long_text).size(), 200u);
    std::string accents;
    for (int i = 0; i < 250; ++i) accents += "\xC3\xA9";
    EXPECT_EQ(cut_title(accents).size(), 400u);  // characters, not bytes
    EXPECT_EQ(outline_title("  Chapter \t one\n\u00a0 two  "), "Chapter one two");
    EXPECT_EQ(heading_title("  Chapter \t one  "), "Chapter \t one");
    EXPECT_EQ(split_keywords(",alpha;; beta ,"), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_TRUE(split_keywords(" ; , ").empty());
}

}  // namespace
}  // namespace quirewell::pdf
