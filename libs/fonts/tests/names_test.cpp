// Name rules: style words, legacy families, localized names, language matches, face counts.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "fonts/names.hpp"

using namespace quirewell::fonts;
using namespace qwtest;

TEST(Names, NormKeepsLettersAndNumbersLowered) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Source Sans 3", "sourcesans3"},
        {"Bold Italic", "bolditalic"},
        {"Semi-Bold", "semibold"},
        {"semi_bold", "semibold"},
        {"(Semi Bold)", "semibold"},
        {"SEMIBOLD", "semibold"},
        {"\u216B", "\u217B"},
        {"\u00BD", "\u00BD"},
        {"\u00AA", "\u00AA"},
        {" -_.()", ""},
        {"\u0130talic", "i\u0307talic"},
    };
    for (const auto& c : cases) EXPECT_EQ(norm(c.in), c.out) << c.in;
}

TEST(Names, StyleWeightAndItalic) {
    struct Case {
        const char* style;
        float weight;
        bool italic;
    } cases[] = {
        {"ExtraLight", 200, false}, {"SemiBold Italic", 600, true}, {"Light Condensed", 300, false},
        {"UltraBold", 800, false},  {"Thin", 100, false},           {"Book", 400, false},
        {"It", 400, true},          {"Italic Bold", 700, true},     {"Slanted", 400, false},
        {"Demi Bold", 600, false},  {"Heavy Oblique", 900, true},   {"Hairline", 100, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(style_weight(c.style), c.weight) << c.style;
        EXPECT_EQ(style_italic(c.style), c.italic) << c.style;
    }
}

TEST(Names, LegacyFamily) {
    EXPECT_EQ(legacy_family("Source Sans 3", "Semibold"), "Source Sans 3 Semibold");
    EXPECT_EQ(legacy_family("Source Sans 3", "Bold Italic"), "Source Sans 3");
    EXPECT_EQ(legacy_family("Inter", "Medium Italic"), "Inter Medium");
    EXPECT_EQ(legacy_family("Inter", "Light {wght:300}"), "Inter Light");
    EXPECT_EQ(legacy_family("Inter", "REGULAR"), "Inter");
}

TEST(Names, LanguageMatches) {
    struct Case {
        const char* wanted;
        const char* tag;
        bool match;
    } cases[] = {
        {"zh-Hant-TW", "zh-tw", true}, {"zh", "zh-tw", false},  {"pt-BR", "pt", true}, {"", "", false},
        {"ja", "ja-jp", true},         {"zh", "zh-hans", true}, {"zh", "zh", false},   {"zh-HK", "zh-hant", true},
        {"ja", "ko", false},
    };
    for (const auto& c : cases) EXPECT_EQ(name_language_matches(c.wanted, c.tag), c.match) << c.wanted << " " << c.tag;
}

TEST(Names, FacesOfHandMadeNameTables) {
    auto font = [](std::vector<std::pair<uint16_t, std::u16string>> names) {
        return FontBytes::from_vector(make_sfnt({{"head", head_table(1000)}, {"name", name_table(names)}}));
    };
    auto typo = enumerate_faces(font({{1, u"Source Sans 3 Semibold"}, {16, u"Source Sans 3"}, {17, u"Semibold"}}), 1);
    ASSERT_EQ(typo.size(), 1u);
    EXPECT_EQ(typo[0].family, "Source Sans 3");
    EXPECT_EQ(typo[0].style, "Semibold");
    EXPECT_EQ(typo[0].legacy, "Source Sans 3 Semibold");
    auto plain = enumerate_faces(font({{1, u"Foo"}}), 1);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].style, "Regular");
    EXPECT_EQ(plain[0].legacy, "Foo");
    EXPECT_TRUE(enumerate_faces(font({{2, u"Bold"}}), 1).empty());

    // Localized names: Japanese collected, English and names equal to the family are not.
    auto ja = name_table({{1, u"\u30D5\u30FC"}, {1, u"Foo"}}, 0x0411);
    auto data = FontBytes::from_vector(make_sfnt({{"head", head_table(1000)}, {"name", ja}}));
    auto f = enumerate_faces(data, 1);
    ASSERT_EQ(f.size(), 1u);
    ASSERT_EQ(f[0].local_names.size(), 1u);
    EXPECT_EQ(f[0].local_names[0].language, "ja-jp");
    // No English record: the family is the first name, and a name equal to it is not collected.
    EXPECT_EQ(f[0].family, "\u30D5\u30FC");
    EXPECT_EQ(f[0].local_names[0].name, "Foo");
    EXPECT_EQ(f[0].local_names[0].family, "\u30D5\u30FC");

    // 70 distinct localized names: 64 kept.
    std::vector<std::pair<uint16_t, std::u16string>> many;
    for (int i = 0; i < 70; ++i) many.push_back({16, u"N" + std::u16string(1, char16_t(u'A' + i))});
    auto manyfont = FontBytes::from_vector(make_sfnt({{"head", head_table(1000)}, {"name", name_table(many, 0x0411)}}));
    auto m = enumerate_faces(manyfont, 1);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].local_names.size(), 64u);
}

TEST(Names, FaceCountsOfDamagedData) {
    std::vector<uint8_t> short_ttc = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0};
    EXPECT_EQ(face_count(FontBytes::from_vector(short_ttc)), 0u);
    EXPECT_EQ(face_count(FontBytes::from_vector(std::vector<uint8_t>(11, 0))), 0u);
    // A table directory claiming more tables than the data holds is no font.
    std::vector<uint8_t> dir(12, 0);
    put32(dir, 0, 0x00010000);
    put16(dir, 4, 40);
    EXPECT_EQ(face_count(FontBytes::from_vector(dir)), 0u);
    // A collection whose members all point at one directory still counts as the header says.
    auto one = make_sfnt({{"head", head_table(1000)}, {"name", name_table({{1, u"X"}})}});
    std::vector<uint8_t> ttc = {'t', 't', 'c', 'f', 0, 1, 0, 0};
    put32(ttc, 8, 2);
    put32(ttc, 12, 20);
    put32(ttc, 16, 20);
    // Member offsets are relative to the file: shift the table offsets by 20.
    for (size_t i = 0; i < 2; ++i) {
        size_t rec = 12 + 16 * i;
        uint32_t off = (uint32_t(one[rec + 8]) << 24) | (uint32_t(one[rec + 9]) << 16) |
                       (uint32_t(one[rec + 10]) << 8) | one[rec + 11];
        put32(one, rec + 8, off + 20);
    }
    ttc.insert(ttc.end(), one.begin(), one.end());
    auto data = FontBytes::from_vector(ttc);
    EXPECT_EQ(face_count(data), 2u);
    auto faces = enumerate_faces(data, 2);
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[1].index, 1u);
}

TEST(Names, RealFontsNamesAndEastAsianFlag) {
    auto ipa = FontBytes::map_file("/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf", 64 << 20);
    ASSERT_TRUE(ipa);
    auto f = enumerate_faces(*ipa, face_count(*ipa));
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].family, "IPAexMincho");
    EXPECT_TRUE(f[0].east_asian);
    ASSERT_FALSE(f[0].local_names.empty());
    EXPECT_EQ(f[0].local_names[0].name, "IPAex\u660E\u671D");
    auto dejavu = FontBytes::map_file(kDejaVu / "DejaVuSans.ttf", 64 << 20);
    ASSERT_TRUE(dejavu);
    auto d = enumerate_faces(*dejavu, 1);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].family, "DejaVu Sans");
    EXPECT_FALSE(d[0].east_asian);
    auto cjk = FontBytes::map_file("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 128 << 20);
    ASSERT_TRUE(cjk);
    EXPECT_GE(face_count(*cjk), 5u);
}
