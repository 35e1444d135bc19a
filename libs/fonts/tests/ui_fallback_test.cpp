// The interface's East Asian faces.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "fonts/ui_fallback.hpp"

using namespace quirewell::fonts;
using namespace qwtest;

TEST(UiFallback, CompiledFacesInPreferenceOrder) {
    auto ja = ui_cjk_fonts(false);
    ASSERT_EQ(ja.size(), 2u);
    EXPECT_EQ(ja[0]->family, "BIZ UDPGothic");
    EXPECT_EQ(ja[0]->style, "Regular");
    EXPECT_EQ(ja[1]->family, "Noto Sans CJK SC");
    auto zh = ui_cjk_fonts(true);
    EXPECT_EQ(zh[0]->family, "Noto Sans CJK SC");
    EXPECT_EQ(zh[1]->family, "BIZ UDPGothic");
}

TEST(UiFallback, UncoveredCharacters) {
    std::vector<std::string_view> texts = {"abc \u4DC0\u2FF0 \uAC00\uFF01", "\U00020000 \uAC00 \u65E5"};
    std::vector<const TolvaneFont*> none;
    EXPECT_EQ(ui_fallback::ui_uncovered_cjk(texts, none),
              (std::vector<char32_t>{U'\u65E5', U'\uAC00', U'\uFF01', U'\U00020000'}));
    // BIZ UDPGothic covers the kanji and the full-width mark but no Hangul.
    auto faces = ui_cjk_fonts(false);
    std::vector<const TolvaneFont*> ja = {faces[0]};
    auto missing = ui_fallback::ui_uncovered_cjk(texts, ja);
    EXPECT_TRUE(std::find(missing.begin(), missing.end(), U'\u65E5') == missing.end());
    EXPECT_TRUE(std::find(missing.begin(), missing.end(), U'\uAC00') != missing.end());
    std::vector<std::string_view> latin = {"Home", "Insert"};
    EXPECT_TRUE(ui_fallback::ui_uncovered_cjk(latin, faces).empty());
}

TEST(UiFallback, SystemSearchPicksTheCoveringFace) {
    std::vector<char32_t> hangul = {U'\uAC00', U'\uD55C'};
    auto sys = ui_fallback::system_cjk_ui_font(true, hangul);
    ASSERT_TRUE(sys);
    EXPECT_TRUE(sys->family.starts_with("Noto Sans CJK")) << sys->family;
    EXPECT_EQ(sys->family, "Noto Sans CJK SC");  // the Simplified Chinese member is preferred
    EXPECT_LT(sys->index, 64u);
    auto ja = ui_fallback::system_cjk_ui_font(false, {});
    ASSERT_TRUE(ja);
    EXPECT_EQ(ja->family, "BIZ UDPGothic");
}

TEST(UiFallback, AssetDataFolders) {
    TempDir dir;
    fs::path assets = dir.path / "com_apple_MobileAsset_Font7";
    fs::create_directories(assets / "b.asset");
    fs::create_directories(assets / "a.asset");
    fs::create_directories(assets / "other");
    auto out = ui_fallback::with_asset_data({dir.path, assets});
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], dir.path);
    EXPECT_EQ(out[1], assets / "a.asset" / "AssetData");
    EXPECT_EQ(out[2], assets / "b.asset" / "AssetData");
    EXPECT_EQ(out[3], assets);
}
