// Document font resolution and line metrics.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "fonts/fontdb.hpp"
#include "fonts/word.hpp"

using namespace quirewell::fonts;
using namespace qwtest;

TEST(Zuva, CharsetBaseFamily) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Arial CYR", "Arial"},
        {"Times New Roman Greek", "Times New Roman"},
        {"Courier New  CE", "Courier New"},
        {"Times New Roman (Arabic) CYR", "Times New Roman (Arabic)"},
        {"Tahoma (Vietnamese)", "Tahoma"},
        {"CYR", "CYR"},
        {" cyr", " cyr"},
        {"Arial ", "Arial "},
        {"", ""},
        {"Arial Baltic", "Arial"},
    };
    for (const auto& c : cases) EXPECT_EQ(word::charset_base_family(c.in), c.out) << c.in;
}

// Names documents commonly use land on the faces the class lists name, with the fonts that
// scripts/setup installs.
TEST(Zuva, CommonDocumentFontsResolveThroughTheClassLists) {
    struct Case {
        const char* name;
        bool bold, italic;
        const char* family;
        const char* style;
        bool substituted;
    } cases[] = {
        {"Calibri", false, false, "Carlito", "Regular", true},
        {"Cambria", false, false, "Caladea", "Regular", true},
        {"Times New Roman", false, false, "Liberation Serif", "Regular", true},
        {"Times New Roman", true, true, "Liberation Serif", "Bold Italic", true},
        {"Arial", true, false, "Liberation Sans", "Bold", true},
        {"Courier New", false, false, "Liberation Mono", "Regular", true},
        // The older names of the metric-compatible faces: their twins, not the sans list.
        {"Thorndale", false, false, "Liberation Serif", "Regular", true},
        {"Thorndale AMT", true, false, "Liberation Serif", "Bold", true},
        {"Albany", false, true, "Liberation Sans", "Italic", true},
        {"Albany AMT", false, false, "Liberation Sans", "Regular", true},
        {"Cumberland", false, false, "Liberation Mono", "Regular", true},
        {"Cumberland AMT", false, false, "Liberation Mono", "Regular", true},
        // Trailing white space is part of the name: not the family Arial, and no exact-name row.
        {"Arial ", false, false, "Carlito", "Regular", true},
        {"B Nazanin", false, false, "Noto Naskh Arabic", "Regular", true},
        {"MS Mincho", false, false, "Carlito", "Regular", true},
        {"SimSun", false, false, "Carlito", "Regular", true},
        {"Symbol", false, false, "DejaVu Sans", "Book", true},
        {"Liberation Serif", false, false, "Liberation Serif", "Regular", false},
        {"Liberation Serif CYR", false, false, "Liberation Serif", "Regular", false},
        {"Source Serif 4", true, false, "Source Serif 4", "Bold", false},
        // "mono" and "code" are substring tests: any name holding them takes the mono list.
        {"Monotype Corsiva", false, false, "Liberation Mono", "Regular", true},
        {"Lucida Sans Unicode", false, false, "Liberation Mono", "Regular", true},
        {"Arial Unicode MS", false, false, "Liberation Mono", "Regular", true},
        {"Source Code Pro", false, false, "Liberation Mono", "Regular", true},
        {"Barcode 39", false, false, "Liberation Mono", "Regular", true},
        {"Calibri Hebrew", false, false, "Noto Sans Hebrew", "Regular", true},
        {"IRANSansX", false, false, "Noto Sans Arabic", "Regular", true},
        {"Noto Serif Fancy", false, false, "Caladea", "Regular", true},
        {"Microsoft Sans Serif", false, false, "Carlito", "Regular", true},
        {"", false, false, "Carlito", "Regular", true},
    };
    for (const auto& c : cases) {
        auto r = word::resolve(c.name, c.bold, c.italic);
        ASSERT_TRUE(r.face) << c.name;
        EXPECT_EQ(r.face->family, c.family) << c.name;
        EXPECT_EQ(r.face->style, c.style) << c.name;
        EXPECT_EQ(r.substituted, c.substituted) << c.name;
    }
}

TEST(Zuva, SyntheticStylesAndCache) {
    // JetBrains Mono has only its Regular compiled in: bold and italic are synthesised.
    auto r = word::resolve("JetBrains Mono", true, true);
    EXPECT_EQ(r.face->family, "JetBrains Mono");
    EXPECT_TRUE(r.synthetic_bold);
    EXPECT_TRUE(r.synthetic_italic);
    auto semi = word::resolve("Source Sans 3 Semibold", true, false);
    EXPECT_EQ(semi.face->weight, 600);
    EXPECT_FALSE(semi.synthetic_bold);
    auto it = word::resolve("Source Serif 4", false, true);
    EXPECT_FALSE(it.synthetic_italic);
    // Names are cache keys as given; both resolve to the same face.
    EXPECT_EQ(word::resolve("Arial", false, false).face, word::resolve("arial", false, false).face);
    EXPECT_EQ(word::resolve("Arial", false, false), word::resolve("Arial", false, false));
}

// A short text set in one face keeps the named face when it covers the text, and gives way to a
// face that covers every character when it does not (white space does not count).
TEST(Zuva, CoveringFaceForOneFaceText) {
    const auto named = word::resolve("JetBrains Mono", false, false).face;
    EXPECT_EQ(word::resolve_covering("JetBrains Mono", "DRAFT 2024"), named);
    EXPECT_EQ(word::resolve_covering("JetBrains Mono", " \t"), named);
    EXPECT_EQ(word::resolve_covering("JetBrains Mono", ""), named);
    const auto cjk = word::resolve_covering("JetBrains Mono", "保密 A");  // 保密 A
    ASSERT_TRUE(cjk);
    EXPECT_NE(cjk, named);
    for (char32_t c : {U'\u4FDD', U'\u5BC6', U'A'}) EXPECT_TRUE(cjk->covers(c)) << cjk->family;
}

TEST(Zuva, LineMetricsRules) {
    auto face = [](std::map<std::string, std::vector<uint8_t>> tables, uint16_t upem = 1000) {
        tables["head"] = head_table(upem);
        return make_face(FontBytes::from_vector(make_sfnt(tables)), 0, "T", "Regular", "T", {});
    };
    using P = std::pair<double, double>;
    EXPECT_EQ(word::line_metrics(*face({{"hhea", hhea_table(800, -200, 90)}})), P(890, 200));
    EXPECT_EQ(word::line_metrics(*face({{"hhea", hhea_table(800, -200, -50)}})), P(800, 200));
    EXPECT_EQ(word::line_metrics(*face({{"hhea", hhea_table(1500, -500, 0)}})), P(1500, 500));  // exactly two ems
    EXPECT_EQ(word::line_metrics(*face({{"hhea", hhea_table(1900, -300, 0)}, {"OS/2", os2_table(78, 900, 300)}})),
              P(900, 300));
    EXPECT_EQ(word::line_metrics(*face({{"hhea", hhea_table(0, -300, 0)}, {"OS/2", os2_table(78, 950, 250)}})),
              P(950, 250));
    // An OS/2 table shorter than 78 bytes is not used: the stored values remain.
    auto f = face({{"hhea", hhea_table(1900, -300, 0)}, {"OS/2", os2_table(77, 900, 300)}});
    EXPECT_EQ(word::line_metrics(*f), P(std::max(f->ascent, 1.0), std::abs(f->descent)));
    // Real fonts: a second call answers from the cache.
    auto db = FontDb::with_font_dirs({});
    auto m1 = word::line_metrics(*db->faces()[0]);
    EXPECT_GT(m1.first, 900);
    EXPECT_EQ(word::line_metrics(*db->faces()[0]), m1);
}
