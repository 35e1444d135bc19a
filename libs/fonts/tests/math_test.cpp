// The math font and its MATH table.
#include <gtest/gtest.h>
#include <hb-ot.h>
#include <hb.h>

#include "fixtures.hpp"
#include "fonts/fontdb.hpp"
#include "fonts/math.hpp"

using namespace quirewell::fonts;
using namespace qwtest;

namespace {}  // namespace

// Our constants against HarfBuzz's reader on real math fonts: HarfBuzz's list begins with the
// four header fields, so our index i is its index i + 4.
TEST(Math, ConstantsMatchHarfBuzzOnRealFonts) {
    for (const fs::path& file : {kTexGyreMath / "texgyretermes-math.otf", kDejaVu / "DejaVuMathTeXGyre.ttf",
                                 kTexGyreMath / "texgyrepagella-math.otf"}) {
        auto face = face_of(file);
        ASSERT_TRUE(face) << file;
        auto t = math::table(*face);
        ASSERT_TRUE(t) << file;
        auto bytes = face->data.bytes();
        hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()),
                                         HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        hb_face_t* hf = hb_face_create(blob, 0);
        hb_font_t* font = hb_font_create(hf);
        EXPECT_EQ(t->script_percent_scale_down,
                  hb_ot_math_get_constant(font, HB_OT_MATH_CONSTANT_SCRIPT_PERCENT_SCALE_DOWN));
        EXPECT_EQ(t->display_operator_min_height,
                  hb_ot_math_get_constant(font, HB_OT_MATH_CONSTANT_DISPLAY_OPERATOR_MIN_HEIGHT));
        for (int i = 0; i < 51; ++i)
            EXPECT_EQ(t->constants[size_t(i)], hb_ot_math_get_constant(font, hb_ot_math_constant_t(i + 4)))
                << file << " constant " << i;
        EXPECT_EQ(t->radical_degree_bottom_raise_percent,
                  hb_ot_math_get_constant(font, HB_OT_MATH_CONSTANT_RADICAL_DEGREE_BOTTOM_RAISE_PERCENT));
        EXPECT_EQ(t->min_connector_overlap, hb_ot_math_get_min_connector_overlap(font, HB_DIRECTION_TTB));
        // Italics corrections and vertical variants of a parenthesis.
        hb_codepoint_t paren = 0;
        ASSERT_TRUE(hb_font_get_nominal_glyph(font, '(', &paren));
        auto it = t->vertical.find(paren);
        ASSERT_NE(it, t->vertical.end()) << file;
        hb_ot_math_glyph_variant_t variants[300];
        unsigned count = 300;
        hb_ot_math_get_glyph_variants(font, paren, HB_DIRECTION_TTB, 0, &count, variants);
        ASSERT_EQ(it->second.variants.size(), count);
        for (unsigned k = 0; k < count; ++k) {
            EXPECT_EQ(it->second.variants[k].first, variants[k].glyph);
            EXPECT_EQ(it->second.variants[k].second, float(variants[k].advance));
        }
        hb_ot_math_glyph_part_t parts[64];
        unsigned np = 64;
        hb_ot_math_get_glyph_assembly(font, paren, HB_DIRECTION_TTB, 0, &np, parts, nullptr);
        ASSERT_EQ(it->second.parts.size(), np);
        for (unsigned k = 0; k < np; ++k) {
            EXPECT_EQ(it->second.parts[k].glyph, parts[k].glyph);
            EXPECT_EQ(it->second.parts[k].extender, bool(parts[k].flags & HB_OT_MATH_GLYPH_PART_FLAG_EXTENDER));
        }
        for (const auto& [g, v] : t->italics) EXPECT_EQ(v, hb_ot_math_get_glyph_italics_correction(font, g));
        for (const auto& [g, v] : t->top_accents) EXPECT_EQ(v, hb_ot_math_get_glyph_top_accent_attachment(font, g));
        hb_font_destroy(font);
        hb_face_destroy(hf);
        hb_blob_destroy(blob);
    }
}

TEST(Math, DamagedTablesDegrade) {
    EXPECT_FALSE(math::parse({}));
    std::vector<uint8_t> v2 = {0, 2, 0, 0, 0, 10, 0, 0, 0, 0};
    EXPECT_FALSE(math::parse(v2));
    // Header plus constants cut after 100 bytes: the values inside, 0 for the rest, raise 60.
    std::vector<uint8_t> t(10 + 100, 0);
    put16(t, 0, 1);
    put16(t, 4, 10);
    put16(t, 10, 80);
    put16(t, 10 + 8 + 4, uint16_t(int16_t(-250)));  // axisHeight
    auto m = math::parse(t);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->script_percent_scale_down, 80);
    EXPECT_EQ(m->constants[1], -250);
    EXPECT_EQ(m->constants[50], 0);
    EXPECT_EQ(m->radical_degree_bottom_raise_percent, 60);
    EXPECT_TRUE(m->vertical.empty());
    EXPECT_EQ(m->min_connector_overlap, 0);

    // Coverage format 2 with holes, the 70000 limit, unknown formats.
    std::vector<uint8_t> cov;
    put16(cov, 0, 2);
    put16(cov, 2, 2);
    put16(cov, 4, 10), put16(cov, 6, 12), put16(cov, 8, 0);     // glyphs 10..12 → 0..2
    put16(cov, 10, 20), put16(cov, 12, 21), put16(cov, 14, 5);  // glyphs 20..21 → 5..6
    auto list = math::coverage(cov, 0);
    EXPECT_EQ(list, (std::vector<uint32_t>{10, 11, 12, 0xFFFFFFFF, 0xFFFFFFFF, 20, 21}));
    std::vector<uint8_t> big;
    put16(big, 0, 2), put16(big, 2, 1), put16(big, 4, 100), put16(big, 6, 104), put16(big, 8, 65535);
    EXPECT_EQ(math::coverage(big, 0).size(), 65540u);  // 65535..65539 kept, capped well below 70000
    std::vector<uint8_t> odd = {0, 3, 0, 0};
    EXPECT_TRUE(math::coverage(odd, 0).empty());
    EXPECT_TRUE(math::coverage(odd, 10).empty());
}

TEST(Math, ConstructionLimitsAndGlyphBounds) {
    // MathVariants at 10: overlap 7, vertical coverage → glyph 5, one construction of 300 variants.
    std::vector<uint8_t> b(10, 0);
    put16(b, 0, 1);
    put16(b, 4, 0);  // no constants: parse gives none, but constructions read on their own
    size_t v = 10;
    put16(b, v, 7);
    put16(b, v + 2, 14);  // coverage at v+14
    put16(b, v + 4, 0);
    put16(b, v + 6, 1);
    put16(b, v + 8, 0);
    put16(b, v + 10, 20);  // construction at v+20
    put16(b, v + 14, 1), put16(b, v + 16, 1), put16(b, v + 18, 5);
    put16(b, v + 20, 0);
    put16(b, v + 22, 300);
    for (int k = 0; k < 300; ++k) put16(b, v + 24 + 4 * size_t(k), uint16_t(k)), put16(b, v + 26 + 4 * size_t(k), 10);
    auto c = math::constructions(b, v, v + 2, 1, v + 10);
    ASSERT_EQ(c.count(5), 1u);
    EXPECT_EQ(c[5].variants.size(), 256u);
    EXPECT_TRUE(c[5].parts.empty());

    auto db = FontDb::with_font_dirs({});
    FacePtr f = db->faces()[0];
    FaceRef ref = FaceRef::of(f);
    EXPECT_FALSE(math::glyph_bounds(ref, f->glyph_for(U' ')));
    auto box = math::glyph_bounds(ref, f->glyph_for(U'H'));
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->y_min, 0, 1);
    EXPECT_GT(box->y_max, 600);
}

TEST(Math, ResolveMathFindsAFontWithATable) {
    auto [face, table] = math::resolve_math("Cambria Math");
    ASSERT_TRUE(face);
    ASSERT_TRUE(table);
    EXPECT_TRUE(face->family == "DejaVu Math TeX Gyre" || face->family == "Noto Sans Math" ||
                face->family.find("TeX Gyre") != std::string::npos)
        << face->family;
    auto again = math::resolve_math("Cambria Math");
    EXPECT_EQ(again.first, face);
    EXPECT_EQ(again.second, table);
    // A family without a MATH table is passed over for the fixed list.
    auto [f2, t2] = math::resolve_math("Liberation Serif");
    EXPECT_TRUE(t2);
    EXPECT_NE(f2->family, "Liberation Serif");
}

// Constructions and value records paired with their coverage: a construction offset of 0 leaves
// the glyph out, an empty construction is kept, a glyph listed again takes its later data, an
// assembly keeps its first 64 parts, and records paired with coverage holes are skipped.
TEST(Math, ConstructionsAndValuesFollowTheirCoverage) {
    std::vector<uint8_t> b;
    put16(b, 2, 20);  // coverage at 20
    const uint16_t offsets[] = {34, 0, 1044, 34, 1048};
    for (size_t i = 0; i < 5; ++i) put16(b, 10 + 2 * i, offsets[i]);
    put16(b, 20, 1), put16(b, 22, 5);
    const uint16_t glyphs[] = {11, 7, 9, 5, 5};
    for (size_t i = 0; i < 5; ++i) put16(b, 24 + 2 * i, glyphs[i]);
    put16(b, 34, 4), put16(b, 36, 0);  // assembly right after, no variants
    put16(b, 38 + 4, 100);             // 100 parts
    for (size_t k = 0; k < 100; ++k) {
        const size_t r = 38 + 6 + 10 * k;
        put16(b, r, uint16_t(100 + k)), put16(b, r + 2, 1), put16(b, r + 4, 2), put16(b, r + 6, 30);
        put16(b, r + 8, uint16_t(k % 2));
    }
    put16(b, 1044, 0), put16(b, 1046, 0);                                          // nothing at all
    put16(b, 1048, 0), put16(b, 1050, 1), put16(b, 1052, 77), put16(b, 1054, 10);  // one variant
    ASSERT_EQ(b.size(), 1056u);
    auto c = math::constructions(b, 0, 2, 5, 10);
    EXPECT_EQ(c.count(7), 0u) << "offset 0";
    ASSERT_EQ(c.count(9), 1u);
    EXPECT_TRUE(c[9].variants.empty() && c[9].parts.empty());
    ASSERT_EQ(c.count(11), 1u);
    ASSERT_EQ(c[11].parts.size(), 64u);
    EXPECT_EQ(c[11].parts[1].glyph, 101u);
    EXPECT_EQ(c[11].parts[1].start_connector, 1);
    EXPECT_EQ(c[11].parts[1].end_connector, 2);
    EXPECT_EQ(c[11].parts[1].full_advance, 30);
    EXPECT_TRUE(c[11].parts[1].extender);
    EXPECT_FALSE(c[11].parts[0].extender);
    ASSERT_EQ(c.count(5), 1u);
    EXPECT_EQ(c[5].variants, (std::vector<std::pair<uint32_t, float>>{{77, 10}})) << "the later entry wins";
    EXPECT_TRUE(c[5].parts.empty());

    // Values: coverage with a hole at index 1; its record is skipped.
    std::vector<uint8_t> v;
    put16(v, 0, 16), put16(v, 2, 3);
    put16(v, 4, 100), put16(v, 8, 200), put16(v, 12, uint16_t(int16_t(-300)));
    put16(v, 16, 2), put16(v, 18, 2);
    put16(v, 20, 10), put16(v, 22, 10), put16(v, 24, 0);
    put16(v, 26, 20), put16(v, 28, 20), put16(v, 30, 2);
    const auto values = math::value_map(v, 0);
    EXPECT_EQ(values, (std::unordered_map<uint32_t, float>{{10, 100}, {20, -300}}));
}
