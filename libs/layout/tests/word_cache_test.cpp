// Shaping word by word through the shaped-word cache gives what shaping the whole text gives,
// from the cache and from any thread, and the cache stays within its budget.
#include <thread>

#include "support.hpp"

#include "base/utf8.hpp"
#include "doc/text/cluster.hpp"
#include "fonts/face.hpp"
#include "layout/para/face.hpp"

namespace quirewell::layout::para {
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
    {"long word",
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx y",
     std::nullopt},
};

const char* const kFamilies[] = {"Liberation Serif",     "Noto Sans",   "Noto Sans Arabic",
                                 "Noto Sans Devanagari", "DejaVu Sans", "Carlito"};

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
}  // namespace quirewell::layout::para
