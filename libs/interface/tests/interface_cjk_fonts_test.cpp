// The East Asian faces behind the interface typeface: the compiled-in Simplified Chinese face
// first for a Chinese interface and the Japanese one first for any other, the system face only
// for characters those lack, and the atlas merging the faces in that order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <imgui.h>

#include "fonts/ui_fallback.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/fonts_internal.hpp"
#include "interface/chrome/i18n.hpp"

namespace quirewell::interface {
namespace {

std::vector<std::string> names(const std::vector<fonts::detail::CjkFace>& faces) {
    std::vector<std::string> out;
    for (const auto& f : faces) out.push_back(f.name);
    return out;
}

TEST(InterfaceCjkFonts, TheInterfaceLanguageChoosesWhichFaceComesFirst) {
    const std::vector<std::string> chinese{"Noto Sans CJK SC Regular", "BIZ UDPGothic Regular"};
    const std::vector<std::string> other{"BIZ UDPGothic Regular", "Noto Sans CJK SC Regular"};
    struct Case {
        const char* code;
        std::vector<std::string> faces;
    };
    for (const Case& c : {Case{"zh-hans", chinese}, Case{"zh-hant", chinese}, Case{"ja", other}, Case{"en", other},
                          Case{"de", other}}) {
        const std::optional<i18n::Lang> lang = i18n::Lang::from_code(c.code);
        ASSERT_TRUE(lang) << c.code;
        const auto faces = fonts::detail::cjk_faces((*lang)->chinese, true);
        // The catalogues' and the language names' characters are all drawn by the compiled-in
        // faces, so no system face joins them.
        EXPECT_EQ(names(faces), c.faces) << c.code;
        for (const auto& f : faces) EXPECT_FALSE(f.bytes.empty()) << f.name;
    }
    // The Chinese face is the Simplified Chinese font itself, not the collection it is shipped in.
    const auto zh = fonts::detail::cjk_faces(true, false);
    ASSERT_FALSE(zh.empty());
    EXPECT_EQ(zh[0].index, 0u);
    ASSERT_GE(zh[0].bytes.size(), 4u);
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(zh[0].bytes.data()), 4), "OTTO");
}

TEST(InterfaceCjkFonts, NoSystemFaceWhileTheCompiledInFacesDrawEveryLanguage) {
    for (bool chinese : {true, false}) {
        EXPECT_TRUE(
            fonts::detail::cjk_uncovered(i18n::Lang::cjk_font_text(chinese), ::quirewell::fonts::ui_cjk_fonts(chinese))
                .empty())
            << chinese;
        const auto& value = chinese ? theme::system_cjk_font::ZH : theme::system_cjk_font::OTHER;
        EXPECT_FALSE(value().has_value()) << chinese;
        // Kept: the same value on every later request.
        EXPECT_EQ(&value(), &value());
    }
    EXPECT_NE(&theme::system_cjk_font::ZH(), &theme::system_cjk_font::OTHER());
}

TEST(InterfaceCjkFonts, TheTextJudgedIsTheCataloguesOfThePreferenceThenTheLanguageNames) {
    const i18n::CjkFontText zh = i18n::Lang::cjk_font_text(true), other = i18n::Lang::cjk_font_text(false);
    EXPECT_EQ(zh.catalogues, (std::vector<std::string_view>{(*i18n::Lang::from_code("zh-hans"))->catalog_text,
                                                            (*i18n::Lang::from_code("zh-hant"))->catalog_text}));
    EXPECT_EQ(other.catalogues, (std::vector<std::string_view>{(*i18n::Lang::from_code("ja"))->catalog_text}));
    EXPECT_EQ(zh.names, other.names);
    EXPECT_TRUE(zh.names.starts_with("English ")) << zh.names;
    EXPECT_NE(zh.names.find("\u65E5\u672C\u8A9E"), std::string::npos) << zh.names;

    // Without faces: the catalogues' characters when they have some, else the names'.
    const std::vector<const ::quirewell::fonts::TolvaneFont*> none;
    struct Case {
        i18n::CjkFontText text;
        std::vector<char32_t> uncovered;
    };
    for (const Case& c : {Case{{{"\u8A9E x", "\u672C"}, "\u65E5"}, {0x672C, 0x8A9E}},
                          Case{{{"plain"}, "\u65E5\u672C"}, {0x65E5, 0x672C}}, Case{{{"plain"}, "names"}, {}}})
        EXPECT_EQ(fonts::detail::cjk_uncovered(c.text, none), c.uncovered) << c.text.names;
}

// The atlas merges the faces behind each family in the order of the interface language.
TEST(InterfaceCjkFonts, TheAtlasMergesTheFacesInTheLanguagesOrder) {
    for (const char* code : {"zh-hans", "ja"}) {
        const std::optional<i18n::Lang> lang = i18n::Lang::from_code(code);
        ASSERT_TRUE(lang);
        fonts::Prebuilt built = fonts::prebuild(*lang, 1.0f, "");
        // The faces of each family, its own first; behind them the East Asian faces, in the
        // language's order, then the fallback faces for other scripts; that tail is the same in
        // every family.
        std::vector<std::vector<std::string>> families;
        for (const ImFontConfig& cfg : built.atlas->ConfigData) {
            if (!cfg.MergeMode) families.emplace_back();
            if (!families.empty()) families.back().push_back(cfg.Name);
        }
        const std::vector<std::string> order = names(fonts::detail::cjk_faces((*lang)->chinese, true));
        // The proportional family a second time, at the toolkit's own size, after the others.
        ASSERT_EQ(families.size(), static_cast<size_t>(fonts::kFamilies + 1)) << code;
        EXPECT_EQ(families.back(), families[static_cast<int>(fonts::Family::proportional)]) << code;
        const fonts::FontDefinitions toolkit = fonts::detail::toolkit_default();
        const std::vector<std::string>& defaults = *toolkit.family(fonts::kProportional);
        std::vector<std::vector<std::string>> tails;
        for (int f = 0; f < fonts::kFamilies; ++f) {
            const fonts::Family family_id = static_cast<fonts::Family>(f);
            std::vector<std::string> own;
            switch (family_id) {
            case fonts::Family::proportional:
                own = {"Inter"};
                own.insert(own.end(), defaults.begin(), defaults.end());
                own.push_back("SourceSans");
                break;
            case fonts::Family::medium:
                own = {"InterMedium", "Inter", "SourceSans"};
                break;
            case fonts::Family::semibold:
                own = {"InterSemiBold", "Inter", "SourceSans"};
                break;
            case fonts::Family::monospace:
                own = {"Mono"};
                own.insert(own.end(), defaults.begin(), defaults.end());
                break;
            }
            const auto& family = families[f];
            ASSERT_GE(family.size(), own.size() + order.size()) << code;
            EXPECT_EQ(std::vector<std::string>(family.begin(), family.begin() + own.size()), own) << code;
            tails.emplace_back(family.begin() + own.size(), family.end());
            EXPECT_EQ(std::vector<std::string>(tails.back().begin(), tails.back().begin() + order.size()), order)
                << code;
        }
        for (const auto& tail : tails) EXPECT_EQ(tail, tails.front()) << code;
        // Every family draws Latin text with its own face and the first East Asian character
        // of the language's own name with the faces behind it.
        for (int f = 0; f < static_cast<int>(std::size(built.fonts)); ++f) {
            const ImFont* font = built.fonts[f];
            ASSERT_TRUE(font);
            EXPECT_NE(font->FindGlyphNoFallback('A'), nullptr) << code;
            EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>((*lang)->chinese ? 0x4E2D : 0x65E5)), nullptr)
                << code << " " << f;
        }
    }
}

// The atlas draws the East Asian faces from their own bytes instead of copying them (tens of
// megabytes a build), and clearing or dropping it leaves those bytes to the faces, which a
// rebuild then uses again.
TEST(InterfaceCjkFonts, TheAtlasUsesTheFacesOwnBytesAndLeavesThemWhenItGoes) {
    const std::optional<i18n::Lang> lang = i18n::Lang::from_code("ja");
    ASSERT_TRUE(lang);
    const std::vector<fonts::detail::CjkFace> faces = fonts::detail::cjk_faces((*lang)->chinese, true);
    ASSERT_FALSE(faces.empty());
    for (int build = 0; build < 2; ++build) {
        fonts::Prebuilt built = fonts::prebuild(*lang, 1.0f + build, "");
        size_t shared = 0;
        for (const ImFontConfig& cfg : built.atlas->ConfigData)
            for (const fonts::detail::CjkFace& face : faces)
                if (cfg.MergeMode && cfg.FontData == face.bytes.data()) {
                    EXPECT_EQ(cfg.FontDataSize, static_cast<int>(face.bytes.size()));
                    ++shared;
                }
        EXPECT_EQ(shared, (fonts::kFamilies + 1) * faces.size())
            << "each face behind the four families, the proportional one twice, build " << build;
        built.atlas->Clear();
        EXPECT_TRUE(built.atlas->ConfigData.empty());
        // The bytes are still the faces' to read (an atlas that freed them would leave these dangling).
        for (const fonts::detail::CjkFace& face : faces) {
            ASSERT_GE(face.bytes.size(), 4u);
            const uint32_t tag = (uint32_t(face.bytes[0]) << 24) | (uint32_t(face.bytes[1]) << 16) |
                                 (uint32_t(face.bytes[2]) << 8) | face.bytes[3];
            EXPECT_TRUE(tag == 0x00010000u || tag == 0x4F54544Fu || tag == 0x74746366u) << face.name;
        }
    }
}

}  // namespace
}  // namespace quirewell::interface
