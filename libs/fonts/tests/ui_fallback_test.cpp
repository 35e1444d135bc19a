// The interface's East Asian faces.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "fixtures.hpp"
#include "fonts/ui_fallback.hpp"

using namespace quirewell::fonts;
using namespace qwtest;

namespace {

// A home folder of the test's own for the search's per-user font folder: HOME and XDG_DATA_HOME
// point into it while the object lives. The other folders are the system's.
struct OwnUserFonts {
    TempDir home;
    fs::path dir = home.path / "share" / "fonts";
    std::optional<std::string> old_home, old_data;
    OwnUserFonts() {
        if (const char* h = std::getenv("HOME")) old_home = h;
        if (const char* d = std::getenv("XDG_DATA_HOME")) old_data = d;
        fs::create_directories(dir);
        ::setenv("HOME", home.path.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home.path / "share").c_str(), 1);
    }
    ~OwnUserFonts() {
        auto put = [](const char* name, const std::optional<std::string>& v) {
            if (v)
                ::setenv(name, v->c_str(), 1);
            else
                ::unsetenv(name);
        };
        put("HOME", old_home);
        put("XDG_DATA_HOME", old_data);
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

}  // namespace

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
        OwnUserFonts user;
        EXPECT_FALSE(ui_fallback::system_cjk_ui_font(chinese, hangul));
        fs::create_symlink(sc, user.dir / "NotoSansCJK-Regular.ttc");
        fs::create_symlink(gothic, user.dir / "BIZUDPGothic-Regular.ttf");
        EXPECT_FALSE(ui_fallback::system_cjk_ui_font(chinese, hangul));
        fs::create_symlink(sc, user.dir / "STHeiti Medium.ttc");
        auto found = ui_fallback::system_cjk_ui_font(chinese, hangul);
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
        OwnUserFonts user;
        user.write("PingFang.ttc", not_a_font);
        fs::create_symlink(gothic, user.dir / "Hiragino Sans GB.ttc");
        const std::vector<char32_t> sun = {U'\u65E5'};
        auto found = ui_fallback::system_cjk_ui_font(true, sun);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->family, "BIZ UDPGothic");
        EXPECT_TRUE(found->data == read_bytes(gothic)) << "the bytes of the linked file";
    }
    {
        // Japanese: the three names before the Chinese list hold no usable font, so the face
        // under "PingFang.ttc" is taken before the system's own Japanese faces.
        OwnUserFonts user;
        user.write("\u30D2\u30E9\u30AE\u30CE\u89D2\u30B4\u30B7\u30C3\u30AF W3.ttc", overcounted);
        user.write("Hiragino Sans W3.ttc", too_short);
        fs::create_symlink(sc, user.dir / "PingFang.ttc");
        auto found = ui_fallback::system_cjk_ui_font(false, {});
        ASSERT_TRUE(found);
        EXPECT_TRUE(found->family.starts_with("Noto Sans CJK")) << found->family;
        EXPECT_EQ(found->data.size(), fs::file_size(sc));
    }
}
