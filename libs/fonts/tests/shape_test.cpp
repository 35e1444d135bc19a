// Shaping against hb-shape on the same font and text, and shaping with fallback faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fixtures.hpp"
#include "fonts/fontdb.hpp"
#include "fonts/shape.hpp"

using namespace quirewell::fonts;
using namespace qwtest;

namespace {

std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// hb-shape's glyphs in logical order (right-to-left output regrouped by cluster).
std::vector<ShapedGlyph> hb_shape_cli(const fs::path& font, unsigned index, const std::string& text, bool rtl,
                                      const std::string& language = "") {
    std::string cmd =
        "hb-shape --output-format=json --no-glyph-names --utf8-clusters --face-index=" + std::to_string(index) + " " +
        (language.empty() ? "" : "--language=" + quote(language) + " ") + quote(font.string()) + " " + quote(text);
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    std::vector<ShapedGlyph> glyphs;
    // Records look like {"g":41,"cl":0,"dx":0,"dy":0,"ax":500,"ay":0}.
    auto field = [&](size_t from, const char* name) {
        size_t p = out.find(std::string("\"") + name + "\":", from);
        return p == std::string::npos ? 0 : std::stoi(out.substr(p + std::strlen(name) + 3));
    };
    for (size_t p = out.find("{\"g\":"); p != std::string::npos; p = out.find("{\"g\":", p + 1))
        glyphs.push_back({uint32_t(field(p, "cl")), uint32_t(field(p, "g")), field(p, "ax"), field(p, "ay"),
                          field(p, "dx"), field(p, "dy")});
    if (rtl)
        std::stable_sort(glyphs.begin(), glyphs.end(),
                         [](const ShapedGlyph& a, const ShapedGlyph& b) { return a.cluster < b.cluster; });
    return glyphs;
}

}  // namespace

TEST(Shape, MatchesHbShape) {
    struct Case {
        fs::path font;
        unsigned index;
        std::string text;
        bool rtl;
    } cases[] = {
        {kDejaVu / "DejaVuSans.ttf", 0, "office affluent", false},
        {kLiberation / "LiberationSerif-Regular.ttf", 0, "AVATAR Wave To", false},
        {kNoto / "NotoSansArabic-Regular.ttf", 0,
         "\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645", true},
        {kNoto / "NotoSansDevanagari-Regular.ttf", 0, "\u0928\u092E\u0938\u094D\u0924\u0947 \u0915\u094D\u0937\u093F",
         false},
        {kNoto / "NotoSansThai-Regular.ttf", 0, "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E04\u0E23\u0E31\u0E1A", false},
        {"/usr/share/fonts/truetype/bizud-gothic/BIZUDPGothic-Regular.ttf", 0,
         "\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8\u3002", false},
        {kNoto / "NotoColorEmoji.ttf", 0,
         "\U0001F468\u200D\U0001F469\u200D\U0001F467\U0001F44D\U0001F3FD\U0001F1EF\U0001F1F5", false},
    };
    for (const auto& c : cases) {
        auto face = face_of(c.font, c.index);
        ASSERT_TRUE(face) << c.font;
        auto ours = shape(*face, c.text, {});
        auto theirs = hb_shape_cli(c.font, c.index, c.text, c.rtl);
        ASSERT_FALSE(theirs.empty()) << c.font;
        EXPECT_EQ(ours, theirs) << c.font << " " << c.text;
    }
}

TEST(Shape, FeaturesRunsAndEmptyText) {
    auto face = face_of(kDejaVu / "DejaVuSans.ttf");
    EXPECT_TRUE(shape(*face, "", {}).empty());
    auto lig = shape(*face, "office", {});
    Feature no_liga[] = {Feature::on("liga", 0)};
    auto plain = shape(*face, "office", no_liga);
    EXPECT_EQ(lig.size(), 4u);
    EXPECT_EQ(plain.size(), 6u);
    // Mixed directions: logical order, clusters ascending within each run.
    std::string text = "abc \u05D0\u05D1\u05D2 def";
    auto g = shape(*face, text, {});
    ASSERT_EQ(g.size(), 11u);
    for (size_t i = 1; i < g.size(); ++i) EXPECT_LE(g[i - 1].cluster, g[i].cluster);
    auto rtl = shape_dir(*face, "\u05D0\u05D1", true, {});
    ASSERT_EQ(rtl.size(), 2u);
    EXPECT_EQ(rtl[0].cluster, 0u);
}

TEST(Shape, WithFallbackPicksFacesPerCharacter) {
    TempDir dir;
    dir.link({kNoto / "NotoSansThai-Regular.ttf", kNoto / "NotoColorEmoji.ttf", kNoto / "NotoSansHebrew-Regular.ttf"});
    auto db = FontDb::with_font_dirs({dir.path});
    FacePtr base = db->face("Source Serif 4", "Regular");
    std::string text = "Hi \u0E2A\u0E27\u0E31 \u65E5\u672C \U0001F468\u200D\U0001F469 e\u0301";
    auto runs = shape_with_fallback(*db, base, text, {}, false, false);
    std::vector<std::string> fams;
    size_t covered = 0;
    for (const auto& r : runs) {
        fams.push_back(r.face->family);
        EXPECT_EQ(r.start, covered);
        covered = r.end;
        for (const auto& g : r.glyphs) {
            EXPECT_GE(g.cluster, r.start);
            EXPECT_LT(g.cluster, r.end);
            EXPECT_NE(g.glyph, 0u) << r.face->family;
        }
    }
    EXPECT_EQ(covered, text.size());
    EXPECT_EQ(fams, (std::vector<std::string>{"Source Serif 4", "Noto Sans Thai", "Source Serif 4", "Shippori Mincho",
                                              "Source Serif 4", "Noto Color Emoji", "Source Serif 4"}));
}

// The text's language picks the face's localized forms, as hb-shape --language does; the
// glyphs differ from those of another language, so a language that is dropped shows.
TEST(Shape, LanguageChoosesLocalizedForms) {
    const fs::path cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    struct Case {
        fs::path font;
        unsigned index;
        std::string text, language, other;
    } cases[] = {
        // Japanese and Simplified / Traditional Chinese forms of 直 and 骨 in one CJK face.
        {cjk, 0, "\u76F4\u9AA8", "ja", "zh-Hans"},
        {cjk, 0, "\u76F4\u9AA8", "zh-Hans", "ja"},
        {cjk, 0, "\u76F4\u9AA8", "zh-Hant", "ja-JP"},
        // Serbian and Macedonian italic Cyrillic б г д п т.
        {kDejaVu / "DejaVuSerif-Italic.ttf", 0, "\u0431\u0433\u0434\u043F\u0442", "sr", "ru"},
        {kDejaVu / "DejaVuSerif-Italic.ttf", 0, "\u0431\u0433\u0434\u043F\u0442", "mk-MK", "bg"},
        {kNoto / "NotoSans-Italic.ttf", 0, "\u0431\u0433\u0434\u043F\u0442", "sr-Cyrl-RS", "ru-RU"},
        // Turkish keeps f and i apart (the ligature would lose the dot).
        {kDejaVu / "DejaVuSerif.ttf", 0, "fi", "tr", "en-US"},
    };
    for (const auto& c : cases) {
        auto face = face_of(c.font, c.index);
        ASSERT_TRUE(face) << c.font;
        auto ours = shape(*face, c.text, {}, c.language);
        EXPECT_EQ(ours, hb_shape_cli(c.font, c.index, c.text, false, c.language)) << c.font << " " << c.language;
        EXPECT_NE(ours, shape(*face, c.text, {}, c.other)) << c.font << " " << c.language << " vs " << c.other;
        EXPECT_EQ(shape_dir(*face, c.text, false, {}, c.language), ours) << c.language;
    }
    // The fallback path hands the language to every face it shapes with.
    TempDir dir;
    dir.link({kDejaVu / "DejaVuSerif-Italic.ttf"});
    auto db = FontDb::with_font_dirs({dir.path});
    FacePtr italic = db->face("DejaVu Serif", "Italic");
    ASSERT_TRUE(italic);
    std::string text = "\u0431\u0433\u0434";
    auto sr = shape_with_fallback(*db, italic, text, {}, false, true, "sr");
    auto ru = shape_with_fallback(*db, italic, text, {}, false, true, "ru");
    ASSERT_EQ(sr.size(), 1u);
    ASSERT_EQ(ru.size(), 1u);
    EXPECT_EQ(sr[0].glyphs, shape(*italic, text, {}, "sr"));
    EXPECT_NE(sr[0].glyphs, ru[0].glyphs);
}
