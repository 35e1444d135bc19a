// Shaping word by word through the shaped-word cache gives what shaping the whole text gives,
// from the cache and from any thread, also in faces whose lookups look across spaces, and the
// cache stays within its budget.
#include <dirent.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "support.hpp"

#include "base/utf8.hpp"
#include "doc/model/block.hpp"
#include "doc/text/cluster.hpp"
#include "docx/read/read.hpp"
#include "fonts/face.hpp"
#include "layout/para/face.hpp"
#include "layout/para/face_internal.hpp"
#include "testing/testdata.hpp"

namespace quirewell::layout::para {
namespace word_cache_test {
namespace {

using fontsvc::Feature;
using fontsvc::ShapedGlyph;
using fontsvc::ShapedText;

char32_t same(char32_t c) { return c; }
char32_t upper(char32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c >= 0x430 && c <= 0x44F ? c - 32 : c; }

struct Text {
    const char* name;
    std::string_view text;
    std::optional<bool> rtl;
};

const Text kTexts[] = {
    {"ligatures", "office affine ffi fl", std::nullopt},
    {"russian", "Съешь же ещё этих мягких французских булок, да выпей чаю. 1998 г. — «ёлка»", false},
    {"spaces", "   leading,  inner   and trailing   ", std::nullopt},
    {"mark after a space", "a \u0301b  \u0308c d", std::nullopt},
    {"two scripts", "abc абв def", std::nullopt},
    {"arabic", "مرحبا بالعالم ١٢٣ سلام", true},
    {"hebrew", "שלום עולם", true},
    {"devanagari", "नमस्ते दुनिया क्षि", false},
    {"emoji", "ok 👍🏽 fine 🇫🇷 x", std::nullopt},
    // Contextual forms across a space: punctuation beside capitals, figures, closing marks.
    {"capitals and brackets", "(ЕВП) (Continuous) [NYSE: X] (18 %). 2-a 1128; «3»; #1 - (Kramer)", std::nullopt},
    {"kerning pairs", "A Y T. V, W; AVA To Ta L' \"Yes\" 7. 1/2 -> <= ff fi", std::nullopt},
    {"khmer", "ភាសាខ្មែរ គឺជា ភាសា ក្នុង", false},
    {"cjk with spaces", "日本語 の テキスト、 中文 文本。 ＡＢＣ ｱｲｳ", false},
    {"only spaces", "     ", std::nullopt},
    {"long word",
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx y",
     std::nullopt},
};

const char* const kFamilies[] = {"Liberation Serif", "Noto Sans",       "Noto Sans Arabic", "Noto Sans Devanagari",
                                 "DejaVu Sans",      "Carlito",         "Source Sans 3",    "Inter",
                                 "Noto Sans CJK JP", "Noto Sans Khmer", "Caladea",          "DejaVu Serif"};

// Faces whose substitutions or kerning look at the space glyph, and whether most words come
// apart in them (Noto Sans CJK kerns or substitutes at nearly every space, so it is shaped whole
// once that shows).
struct ContextFamily {
    const char* family;
    bool apart;
};
const ContextFamily kContextFamilies[] = {
    {"Carlito", true},           {"DejaVu Sans", true},          {"Source Sans 3", true},  {"Inter", true},
    {"Noto Sans CJK JP", false}, {"Noto Sans Devanagari", true}, {"Noto Sans Khmer", true}};

ShapedText whole(const FaceRef& face, std::string_view text, std::span<const Feature> features,
                 char32_t (*map)(char32_t), std::optional<bool> rtl) {
    ShapedText out;
    out.glyphs = fontsvc::shape(
        face, text, features, [&](char32_t c) { return map(c); }, rtl, "");
    auto starts = doc::cluster::cluster_starts(text);
    out.starts.assign(starts.begin(), starts.end());
    return out;
}

ShapedText by_words(const FaceRef& face, std::string_view text, std::span<const Feature> features,
                    char32_t (*map)(char32_t), std::uint8_t key, std::optional<bool> rtl) {
    ShapedText out;
    fontsvc::shape_words(
        face, text, features, [&](char32_t c) { return map(c); }, key, rtl, "", out);
    return out;
}

TEST(WordCache, WordsShapeAsTheWholeText) {
    test::RealFonts fonts;
    fontsvc::clear_word_cache();
    const Feature kern_off{{'k', 'e', 'r', 'n'}, 0};
    for (const char* family : kFamilies) {
        FaceRef face = fontsvc::resolve(family, false, false).face;
        for (bool kerning : {false, true}) {
            std::span<const Feature> features;
            if (!kerning) features = std::span(&kern_off, 1);
            for (const Text& t : kTexts)
                for (bool caps : {false, true}) {
                    auto map = caps ? upper : same;
                    auto expected = whole(face, t.text, features, map, t.rtl);
                    // The first time the words are shaped, the second time they come from the cache.
                    for (int pass = 0; pass < 2; ++pass) {
                        auto got =
                            by_words(face, t.text, features, map, caps ? fontsvc::kUpperMap : fontsvc::kNoMap, t.rtl);
                        EXPECT_EQ(got.glyphs, expected.glyphs)
                            << family << " " << t.name << " kern " << kerning << " caps " << caps << " pass " << pass;
                        EXPECT_EQ(got.starts, expected.starts) << family << " " << t.name;
                    }
                }
        }
    }
    EXPECT_GT(fontsvc::word_cache_stats().hits, 0u) << "some faces shape words apart";
}

// The faces whose lookups use the space still shape most words apart and find them again.
TEST(WordCache, FacesThatLookAtTheSpaceTakeTheWordPath) {
    test::RealFonts fonts;
    const Feature kern_off{{'k', 'e', 'r', 'n'}, 0};
    const std::string_view text = "The quick brown fox jumps over the lazy dog, and then the dog sleeps.";
    for (const auto& [family, apart] : kContextFamilies) {
        if (!apart || std::string_view(family).starts_with("Noto")) continue;  // Latin faces
        FaceRef face = fontsvc::resolve(family, false, false).face;
        for (bool kerning : {false, true}) {
            std::span<const Feature> features;
            if (!kerning) features = std::span(&kern_off, 1);
            fontsvc::clear_word_cache();
            by_words(face, text, features, same, fontsvc::kNoMap, false);
            auto got = by_words(face, text, features, same, fontsvc::kNoMap, false);
            auto stats = fontsvc::word_cache_stats();
            EXPECT_GE(stats.hits, 13u) << family << " kern " << kerning << ": the second pass finds its words";
            EXPECT_EQ(got.glyphs, whole(face, text, features, same, false).glyphs) << family;
        }
    }
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every body paragraph of the DOCX fixtures (English, Russian, Arabic, Japanese, Chinese …) in
// the faces that look across spaces, with and without kerning and all caps.
TEST(WordCache, CorpusParagraphsShapeAsWholeTexts) {
    test::RealFonts fonts;
    const std::string dir = std::string(quirewell::testing::testdata_dir()) + "/docx/";
    std::vector<std::string> texts;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() < 5 || name.substr(name.size() - 5) != ".docx") continue;
            auto doc = docx::read::read(slurp(dir + name));
            if (!doc) continue;
            for (const auto& block : doc->body)
                if (const auto* p = block->para(); p && !p->text.empty()) texts.push_back(p->text);
        }
        closedir(d);
    }
    ASSERT_GT(texts.size(), 1000u);
    const Feature kern_off{{'k', 'e', 'r', 'n'}, 0};
    for (const auto& [family, apart] : kContextFamilies) {
        FaceRef face = fontsvc::resolve(family, false, false).face;
        fontsvc::clear_word_cache();
        std::size_t wrong = 0;
        for (bool kerning : {false, true})
            for (bool caps : {false, true}) {
                std::span<const Feature> features;
                if (!kerning) features = std::span(&kern_off, 1);
                auto map = caps ? upper : same;
                for (const std::string& t : texts) {
                    auto got =
                        by_words(face, t, features, map, caps ? fontsvc::kUpperMap : fontsvc::kNoMap, std::nullopt);
                    if (got.glyphs != whole(face, t, features, map, std::nullopt).glyphs && ++wrong <= 3)
                        ADD_FAILURE() << family << " kern " << kerning << " caps " << caps << ": " << t;
                }
            }
        EXPECT_EQ(wrong, 0u) << family;
        if (apart) {
            EXPECT_GT(fontsvc::word_cache_stats().hits, texts.size()) << family << " takes the word path";
        }
    }
}

TEST(WordCache, MeasuringFaceAndUncachedMaps) {
    fontsvc::clear_word_cache();
    FaceRef face = fontsvc::resolve("Anything", false, false).face;
    for (const Text& t : kTexts) {
        auto expected = whole(face, t.text, {}, same, t.rtl);
        EXPECT_EQ(by_words(face, t.text, {}, same, fontsvc::kNoMap, t.rtl).glyphs, expected.glyphs) << t.name;
        EXPECT_EQ(by_words(face, t.text, {}, same, fontsvc::kUncachedMap, t.rtl).glyphs, expected.glyphs) << t.name;
    }
    auto before = fontsvc::word_cache_stats();
    by_words(face, "one two three", {}, same, fontsvc::kUncachedMap, std::nullopt);
    auto after = fontsvc::word_cache_stats();
    EXPECT_EQ(after.hits + after.misses, before.hits + before.misses) << "an uncached map never reaches the cache";
}

// Words of two faces, sizes of text and threads: every thread gets the single-thread answer.
TEST(WordCache, ThreadsGetTheSameAnswers) {
    test::RealFonts fonts;
    fontsvc::clear_word_cache();
    FaceRef a = fontsvc::resolve("Liberation Serif", false, false).face;
    FaceRef b = fontsvc::resolve("Noto Sans", true, false).face;  // shapes words apart even with kerning
    std::vector<ShapedText> expected;
    for (const Text& t : kTexts)
        for (const FaceRef& f : {a, b}) expected.push_back(whole(f, t.text, {}, same, t.rtl));
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k)
        threads.emplace_back([&, k] {
            for (int round = 0; round < 20; ++round) {
                std::size_t i = 0;
                for (const Text& t : kTexts)
                    for (const FaceRef& f : {a, b}) {
                        auto got = by_words(f, t.text, {}, same, fontsvc::kNoMap, t.rtl);
                        if (!(got.glyphs == expected[i].glyphs) || got.starts != expected[i].starts) ++wrong[k];
                        ++i;
                    }
                if (k == 0 && round == 10) fontsvc::clear_word_cache();
            }
        });
    for (auto& t : threads) t.join();
    for (int k = 0; k < 4; ++k) EXPECT_EQ(wrong[k], 0) << "thread " << k;
}

TEST(WordCache, StaysWithinItsBudget) {
    test::RealFonts fonts;
    fontsvc::clear_word_cache();
    FaceRef face = fontsvc::resolve("Liberation Serif", false, false).face;
    // 40,000 lines of four different words: far more than the cache keeps.
    const Feature kern_off{{'k', 'e', 'r', 'n'}, 0};
    std::string text;
    for (std::uint32_t n = 0; n < 40000; ++n) {
        text.clear();
        for (int i = 0; i < 4; ++i) {
            std::uint32_t v = n;
            for (int d = 0; d < 6; ++d, v /= 10) text.push_back(static_cast<char>('a' + (v % 10) + i));
            text.push_back(' ');
        }
        ShapedText out;
        fontsvc::shape_words(
            face, text, std::span(&kern_off, 1), [](char32_t c) { return c; }, fontsvc::kNoMap, false, "", out);
        ASSERT_EQ(out.starts.size(), text.size()) << n;
    }
    auto stats = fontsvc::word_cache_stats();
    EXPECT_LE(stats.bytes, std::size_t{16} << 20);
    EXPECT_LT(stats.words, 160000u) << "old words were dropped";
    EXPECT_GT(stats.words, 1000u);
}

}  // namespace
}  // namespace word_cache_test
}  // namespace quirewell::layout::para
