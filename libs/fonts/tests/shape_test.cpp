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
        glyphs.push_back(
            {uint64_t(field(p, "cl")), uint32_t(field(p, "g")), field(p, "ax"), field(p, "dx"), field(p, "dy")});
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
        auto ours = shape(*face, c.text, {}, same_char);
        auto theirs = hb_shape_cli(c.font, c.index, c.text, c.rtl);
        ASSERT_FALSE(theirs.empty()) << c.font;
        EXPECT_EQ(ours, theirs) << c.font << " " << c.text;
    }
}

TEST(Shape, FeaturesRunsAndEmptyText) {
    auto face = face_of(kDejaVu / "DejaVuSans.ttf");
    EXPECT_TRUE(shape(*face, "", {}, same_char).empty());
    auto lig = shape(*face, "office", {}, same_char);
    Feature no_liga[] = {{{'l', 'i', 'g', 'a'}, 0}};
    auto plain = shape(*face, "office", no_liga, same_char);
    EXPECT_EQ(lig.size(), 4u);
    EXPECT_EQ(plain.size(), 6u);
    // Mixed directions: logical order, clusters ascending within each run.
    std::string text = "abc \u05D0\u05D1\u05D2 def";
    auto g = shape(*face, text, {}, same_char);
    ASSERT_EQ(g.size(), 11u);
    for (size_t i = 1; i < g.size(); ++i) EXPECT_LE(g[i - 1].cluster, g[i].cluster);
    auto rtl = shape_run(*face, "\u05D0\u05D1", {}, same_char, true);
    ASSERT_EQ(rtl.size(), 2u);
    EXPECT_EQ(rtl[0].cluster, 0u);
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
        auto ours = shape(*face, c.text, {}, same_char, c.language);
        EXPECT_EQ(ours, hb_shape_cli(c.font, c.index, c.text, false, c.language)) << c.font << " " << c.language;
        EXPECT_NE(ours, shape(*face, c.text, {}, same_char, c.other))
            << c.font << " " << c.language << " vs " << c.other;
        EXPECT_EQ(shape_run(*face, c.text, {}, same_char, false, c.language), ours) << c.language;
    }
}

std::vector<uint64_t> clusters_of(const std::vector<ShapedGlyph>& glyphs) {
    std::vector<uint64_t> out;
    for (const auto& g : glyphs) out.push_back(g.cluster);
    return out;
}

// Clusters of mixed and single-direction texts, and the order each operation gives them in.
TEST(Shape, ClustersAndOrderOfTheThreeOperations) {
    auto face = face_of(kDejaVu / "DejaVuSans.ttf");
    ASSERT_TRUE(face);
    const std::string hebrew = "\u05D0\u05D1\u05D2";
    struct Case {
        const char* what;
        std::vector<ShapedGlyph> glyphs;
        std::vector<uint64_t> clusters;
    } cases[] = {
        {"empty", shape(*face, "", {}, same_char), {}},
        {"latin", shape(*face, "abc", {}, same_char), {0, 1, 2}},
        {"latin and hebrew", shape(*face, "abc " + hebrew, {}, same_char), {0, 1, 2, 3, 4, 6, 8}},
        {"override without R or AL", shape(*face, "a\u202Ebc", {}, same_char), {0, 1, 4, 5}},
        {"shape_run rtl", shape_run(*face, hebrew, {}, same_char, true), {0, 2, 4}},
        {"shape_dir rtl", shape_dir(*face, hebrew, {}, same_char, true), {4, 2, 0}},
        {"shape_dir ltr", shape_dir(*face, "abc", {}, same_char, false), {0, 1, 2}},
    };
    for (const auto& c : cases) EXPECT_EQ(clusters_of(c.glyphs), c.clusters) << c.what;
    // A right-to-left base with its mark: one cluster, its glyphs in the shaper's order.
    const std::string bet_dagesh = "\u05D1\u05BC";
    auto visual = shape_dir(*face, bet_dagesh, {}, same_char, true);
    ASSERT_EQ(visual.size(), 2u);
    EXPECT_EQ(shape_run(*face, bet_dagesh, {}, same_char, true), visual);
    EXPECT_EQ(clusters_of(shape_run(*face, "a" + bet_dagesh + hebrew, {}, same_char, true)),
              (std::vector<uint64_t>{0, 1, 1, 5, 7, 9}));
}

// A run is cut by script: the Devanagari part shapes as Devanagari (its vowel sign before the
// consonant) however the run begins, where one run guessed as Latin would not reorder it.
TEST(Shape, RunsAreCutByScript) {
    auto face = face_of(kNoto / "NotoSansDevanagari-Regular.ttf");
    ASSERT_TRUE(face);
    const std::string ki = "\u0915\u093F";
    auto alone = shape_run(*face, ki, {}, same_char, false);
    ASSERT_EQ(alone.size(), 2u);
    EXPECT_EQ(alone[1].glyph_id, face->glyph_for(U'\u0915'));
    auto mixed = shape_run(*face, "a " + ki, {}, same_char, false);
    ASSERT_EQ(mixed.size(), 4u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(mixed[2 + i].glyph_id, alone[i].glyph_id);
        EXPECT_EQ(mixed[2 + i].cluster, alone[i].cluster + 2);
    }
    EXPECT_NE(shape_in_script(*face, "a " + ki, {}, same_char, false, 0), mixed);
}

// The mapping is called for every character before the shaper sees it; clusters stay those of
// the characters as given, also where the mapped character has another length.
TEST(Shape, MappingReplacesCharactersAndKeepsClusters) {
    auto face = face_of(kDejaVu / "DejaVuSans.ttf");
    ASSERT_TRUE(face);
    auto first_upper = [](char32_t c) -> char32_t {
        if (c == U'\u00DF') return U'S';
        if (c == U'c') return U'\u0106';
        return c >= U'a' && c <= U'z' ? c - 32 : c;
    };
    const std::string text = "a\u00DFc";  // a ß c: bytes 0, 1 and 3
    for (const auto& glyphs : {shape(*face, text, {}, first_upper), shape_run(*face, text, {}, first_upper, false),
                               shape_dir(*face, text, {}, first_upper, false)}) {
        ASSERT_EQ(glyphs.size(), 3u);
        EXPECT_EQ(clusters_of(glyphs), (std::vector<uint64_t>{0, 1, 3}));
        EXPECT_EQ(glyphs[0].glyph_id, face->glyph_for(U'A'));
        EXPECT_EQ(glyphs[1].glyph_id, face->glyph_for(U'S'));
        EXPECT_EQ(glyphs[2].glyph_id, face->glyph_for(U'\u0106'));
    }
    std::vector<char32_t> seen;
    auto record = [&](char32_t c) {
        seen.push_back(c);
        return c;
    };
    shape(*face, "x\u05D0", {}, record);
    EXPECT_NE(std::find(seen.begin(), seen.end(), U'x'), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), U'\u05D0'), seen.end());
}

// Letters either side of a left-to-right mark inside an Arabic word stay joined, although the
// mark cuts the word into direction runs: the mark is transparent to joining.
TEST(Shape, JoiningHoldsAcrossADirectionRunBoundary) {
    auto face = face_of(kNoto / "NotoSansArabic-Regular.ttf");
    ASSERT_TRUE(face);
    auto joined = shape(*face, "\u0628\u0628", {}, same_char);
    auto marked = shape(*face, "\u0628\u200E\u0628", {}, same_char);
    ASSERT_EQ(joined.size(), 2u);
    ASSERT_EQ(marked.size(), 3u);
    EXPECT_EQ(marked[0].glyph_id, joined[0].glyph_id);
    EXPECT_EQ(marked[2].glyph_id, joined[1].glyph_id);
    EXPECT_NE(joined[0].glyph_id, joined[1].glyph_id);
}
