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

// Only the files of the two name lists are candidates: the system's own CJK faces under their
// package names are not, wherever they lie.
TEST(UiFallback, OnlyTheListedFileNamesAreCandidates) {
    const fs::path sc = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    const fs::path gothic = "/usr/share/fonts/truetype/bizud-gothic/BIZUDPGothic-Regular.ttf";
    ASSERT_TRUE(fs::exists(sc) && fs::exists(gothic));
    const std::vector<char32_t> hangul = {U'\uAC00', U'\uD55C'};
    for (bool chinese : {true, false}) {
        SCOPED_TRACE(chinese ? "Chinese" : "Japanese");
        EXPECT_FALSE(ui_fallback::system_cjk_ui_font_in(chinese, hangul, {sc.parent_path(), gothic.parent_path()}));
        TempDir dir;
        fs::create_symlink(sc, dir.path / "NotoSansCJK-Regular.ttc");
        fs::create_symlink(gothic, dir.path / "BIZUDPGothic-Regular.ttf");
        EXPECT_FALSE(ui_fallback::system_cjk_ui_font_in(chinese, hangul, {dir.path}));
        fs::create_symlink(sc, dir.path / "STHeiti Medium.ttc");
        auto found = ui_fallback::system_cjk_ui_font_in(chinese, hangul, {dir.path});
        ASSERT_TRUE(found);
        EXPECT_TRUE(found->family.starts_with("Noto Sans CJK")) << found->family;
        if (chinese) {
            EXPECT_EQ(found->family, "Noto Sans CJK SC");  // the Simplified Chinese member is preferred
        }
        EXPECT_LT(found->index, 64u);
    }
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

// The system search tries its candidate names in their fixed order in each folder, passes over
// files that are no usable font, and keeps the first face that covers the whole sample.
TEST(UiFallback, SystemSearchTriesTheNamedFilesInOrder) {
    // The system's own copies of two of the table's faces, as the font packages install them.
    const fs::path gothic = "/usr/share/fonts/truetype/bizud-gothic/BIZUDPGothic-Regular.ttf";
    const fs::path sc = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    ASSERT_TRUE(fs::exists(gothic) && fs::exists(sc));
    const std::vector<uint8_t> not_a_font = {'t', 'r', 'u', 'e', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> too_short = {'O', 'T', 'T', 'O', 0, 0, 0, 0};
    // A collection header that counts more faces than the file holds.
    const std::vector<uint8_t> overcounted = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 3, 232, 0, 0, 0, 0};
    {
        // Chinese first: a Japanese face under the second Chinese name wins over every later file.
        TempDir dir;
        dir.write("PingFang.ttc", not_a_font);
        fs::create_symlink(gothic, dir.path / "Hiragino Sans GB.ttc");
        const std::vector<char32_t> sun = {U'\u65E5'};
        auto found = ui_fallback::system_cjk_ui_font_in(true, sun, {dir.path});
        ASSERT_TRUE(found);
        EXPECT_EQ(found->family, "BIZ UDPGothic");
        EXPECT_TRUE(found->data == read_bytes(gothic)) << "the bytes of the linked file";
    }
    {
        // Japanese: the three names before the Chinese list hold no usable font, so the face
        // under "PingFang.ttc" is taken before the system's own Japanese faces.
        TempDir dir;
        dir.write("\u30D2\u30E9\u30AE\u30CE\u89D2\u30B4\u30B7\u30C3\u30AF W3.ttc", overcounted);
        dir.write("Hiragino Sans W3.ttc", too_short);
        fs::create_symlink(sc, dir.path / "PingFang.ttc");
        auto found = ui_fallback::system_cjk_ui_font_in(false, {}, {dir.path});
        ASSERT_TRUE(found);
        EXPECT_TRUE(found->family.starts_with("Noto Sans CJK")) << found->family;
        EXPECT_EQ(found->data.size(), fs::file_size(sc));
    }
}
