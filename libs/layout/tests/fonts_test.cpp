// Paragraphs laid out with the system's fonts through the font library.
#include "support.hpp"

namespace quirewell::layout::para {
namespace {

TEST(RealFonts, LatinHebrewAndChineseShape) {
    test::RealFonts fonts;
    doc::Document d;
    doc::props::CharProps cp;
    cp.size = 12;
    cp.font = "Liberation Serif";
    auto p = doc::para::Paragraph::with_text("Wi \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE6\x97\xA5\xE6\x9C\xAC", cp);
    auto pl = layout_para(p, test::env_of(d, 400));
    ASSERT_EQ(pl.lines.size(), 1u);
    ASSERT_GE(pl.clusters.size(), 8u);
    EXPECT_GT(pl.clusters[0].adv, pl.clusters[1].adv) << "W is wider than i";
    for (const auto& c : pl.clusters) {
        EXPECT_GT(c.adv, 0) << c.start;
        EXPECT_GT(c.g1, c.g0) << c.start;
        for (std::uint32_t g = c.g0; g < c.g1; ++g) EXPECT_NE(pl.glyphs[g].gid, 0u) << "a face covers " << c.start;
    }
    EXPECT_FALSE(pl.lines[0].vis.empty()) << "the Hebrew word is reordered";
    EXPECT_GT(pl.lines[0].height, 10);
}

}  // namespace
}  // namespace quirewell::layout::para
