// Name rules: style words, legacy families, localized names, language matches, face counts.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "fonts/fontdb.hpp"
#include "fonts/name_table.hpp"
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
    // Words part at any Unicode white space (here an ideographic space and a no-break space).
    EXPECT_EQ(legacy_family("Foo", "Bold\u3000Italic"), "Foo");
    EXPECT_EQ(legacy_family("Foo", " Semi\u00A0Bold "), "Foo Semi");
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

// A name table of records with their own platform, encoding and language.
struct Rec {
    uint16_t platform, encoding, language, id;
    std::u16string text;
};
// The 12-byte records from offset 6 of the table, their UTF-16 strings appended to `strings`.
void put_records(std::vector<uint8_t>& b, const std::vector<Rec>& records, std::vector<uint8_t>& strings) {
    for (size_t i = 0; i < records.size(); ++i) {
        const size_t r = 6 + 12 * i;
        put16(b, r, records[i].platform);
        put16(b, r + 2, records[i].encoding);
        put16(b, r + 4, records[i].language);
        put16(b, r + 6, records[i].id);
        put16(b, r + 8, uint16_t(records[i].text.size() * 2));
        put16(b, r + 10, uint16_t(strings.size()));
        for (char16_t c : records[i].text) {
            strings.push_back(uint8_t(c >> 8));
            strings.push_back(uint8_t(c));
        }
    }
}
std::vector<uint8_t> mixed_name_table(const std::vector<Rec>& records) {
    std::vector<uint8_t> b;
    put16(b, 0, 0);
    put16(b, 2, uint16_t(records.size()));
    const size_t storage = 6 + 12 * records.size();
    put16(b, 4, uint16_t(storage));
    std::vector<uint8_t> strings;
    put_records(b, records, strings);
    b.resize(storage);
    b.insert(b.end(), strings.begin(), strings.end());
    return b;
}

// An fvar table of one weight axis and named instances (subfamily name id, weight).
std::vector<uint8_t> weight_fvar(const std::vector<std::pair<uint16_t, float>>& instances) {
    std::vector<uint8_t> b;
    put16(b, 0, 1);
    put16(b, 2, 0);
    put16(b, 4, 16);
    put16(b, 6, 2);
    put16(b, 8, 1);
    put16(b, 10, 20);
    put16(b, 12, uint16_t(instances.size()));
    put16(b, 14, 8);
    auto fixed = [](float v) { return uint32_t(int32_t(v * 65536)); };
    put32(b, 16, make_tag("wght"));
    put32(b, 20, fixed(100));
    put32(b, 24, fixed(400));
    put32(b, 28, fixed(900));
    put16(b, 32, 0);
    put16(b, 34, 256);
    for (size_t i = 0; i < instances.size(); ++i) {
        const size_t at = 36 + 8 * i;
        put16(b, at, instances[i].first);
        put16(b, at + 2, 0);
        put32(b, at + 4, fixed(instances[i].second));
    }
    return b;
}

// Names compare without ASCII case: a localized name that is the family in other capitals is not
// collected, an instance whose style repeats an earlier one in other capitals gives no face, and
// a legacy name that is the family in other capitals is not kept. A record that cannot be
// decoded (a Macintosh Japanese string) is passed over without ending the collection.
TEST(Names, NamesCompareWithoutAsciiCase) {
    const std::vector<Rec> names = {
        {1, 1, 11, 16, u"\u30D5\u30FC"},  // Macintosh Japanese: not decoded
        {3, 1, 0x0409, 1, u"Foo"},           {3, 1, 0x0409, 16, u"Foo"},      {3, 1, 0x0411, 16, u"FOO"},
        {3, 1, 0x0411, 16, u"\u30D5\u30FC"}, {3, 1, 0x0409, 256, u"Regular"}, {3, 1, 0x0409, 257, u"Bold"},
        {3, 1, 0x0409, 258, u"Bold"},        {3, 1, 0x0409, 259, u"BOLD"},
    };
    auto data =
        FontBytes::from_vector(make_sfnt({{"head", head_table(1000)},
                                          {"name", mixed_name_table(names)},
                                          {"fvar", weight_fvar({{256, 400}, {257, 700}, {258, 700}, {259, 800}})}}));
    const auto faces = enumerate_faces(data, face_count(data));
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].style, "Regular");
    EXPECT_EQ(faces[1].style, "Bold");
    EXPECT_EQ(faces[1].legacy, "Foo");
    EXPECT_EQ(faces[1].variations, (std::vector<Variation>{{make_tag("wght"), 700}}));
    for (const auto& f : faces) {
        ASSERT_EQ(f.local_names.size(), 1u) << f.style;
        EXPECT_EQ(f.local_names[0], (LocalName{"ja-jp", "\u30D5\u30FC", "Foo"}));
    }

    auto legacy = FontBytes::from_vector(make_sfnt(
        {{"head", head_table(1000)},
         {"name", mixed_name_table(
                      {{3, 1, 0x0409, 1, u"FOO"}, {3, 1, 0x0409, 16, u"Foo"}, {3, 1, 0x0409, 17, u"Semibold"}})}}));
    const auto plain = enumerate_faces(legacy, 1);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].legacy, "Foo Semibold");
}

// A localized family name whose string lies outside the table ends the collection of that name
// id: the readable name after it is not collected, while the legacy-name pass still is.
TEST(Names, UnreadableLocalizedNameEndsItsPass) {
    const std::vector<Rec> names = {
        {3, 1, 0x0409, 1, u"Foo"},           {3, 1, 0x0411, 16, u"X"},           {3, 1, 0x0409, 16, u"Foo"},
        {3, 1, 0x0411, 16, u"\u30D5\u30FC"}, {3, 1, 0x0411, 1, u"\u30D0\u30FC"},
    };
    std::vector<uint8_t> table = mixed_name_table(names);
    put16(table, 6 + 12 * 1 + 10, 0xFFF0);  // the second record's string starts past the table
    auto data = FontBytes::from_vector(make_sfnt({{"head", head_table(1000)}, {"name", table}}));
    const auto faces = enumerate_faces(data, face_count(data));
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].family, "Foo");
    EXPECT_EQ(faces[0].local_names, (std::vector<LocalName>{{"ja-jp", "\u30D0\u30FC", "Foo"}}));
}

// A format 1 name table: the records above, then language-tag records given as raw bytes.
std::vector<uint8_t> tagged_name_table(const std::vector<Rec>& records, const std::vector<std::vector<uint8_t>>& tags) {
    std::vector<uint8_t> b;
    put16(b, 0, 1);
    put16(b, 2, uint16_t(records.size()));
    const size_t storage = 6 + 12 * records.size() + 2 + 4 * tags.size();
    put16(b, 4, uint16_t(storage));
    std::vector<uint8_t> strings;
    put_records(b, records, strings);
    const size_t lt = 6 + 12 * records.size();
    put16(b, lt, uint16_t(tags.size()));
    for (size_t i = 0; i < tags.size(); ++i) {
        put16(b, lt + 2 + 4 * i, uint16_t(tags[i].size()));
        put16(b, lt + 4 + 4 * i, uint16_t(strings.size()));
        strings.insert(strings.end(), tags[i].begin(), tags[i].end());
    }
    b.resize(storage);
    b.insert(b.end(), strings.begin(), strings.end());
    return b;
}

// A name's language tag that cannot be read counts as the empty tag, so the name is collected;
// one whose tag record does not exist has no language and is passed over.
TEST(Names, UnreadableLanguageTagIsTheEmptyTag) {
    const std::vector<uint8_t> odd = {0, 'f', 0};  // UTF-16 of an odd length
    const std::vector<uint8_t> fr = {0, 'f', 0, 'r'};
    auto data = FontBytes::from_vector(make_sfnt({{"head", head_table(1000)},
                                                  {"name", tagged_name_table({{3, 1, 0x0409, 1, u"Foo"},
                                                                              {3, 1, 0x8000, 1, u"Bar"},
                                                                              {3, 1, 0x8001, 1, u"Baz"},
                                                                              {3, 1, 0x8005, 1, u"Qux"}},
                                                                             {odd, fr})}}));
    const auto faces = enumerate_faces(data, face_count(data));
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].local_names, (std::vector<LocalName>{{"", "Bar", "Foo"}, {"fr", "Baz", "Foo"}}));
}

// A variable font "Foo" of 300 named instances, each of its own style name and weight.
std::vector<uint8_t> many_instances_font() {
    std::vector<Rec> names = {{3, 1, 0x0409, 1, u"Foo"}};
    std::vector<std::pair<uint16_t, float>> instances;
    for (int i = 0; i < 300; ++i) {
        names.push_back({3, 1, 0x0409, uint16_t(256 + i), u"W" + std::u16string(1, char16_t(0x4E00 + i))});
        instances.push_back({uint16_t(256 + i), 100.0f + float(i)});
    }
    return make_sfnt({{"head", head_table(1000)}, {"name", mixed_name_table(names)}, {"fvar", weight_fvar(instances)}});
}

// Every named instance of a variable font is a face, however many the font has.
TEST(Names, EveryNamedInstanceIsAFace) {
    auto bytes = many_instances_font();
    auto font = quirewell::fonts::sfnt::Font::open(bytes, 0);
    ASSERT_TRUE(font);
    const auto faces = quirewell::fonts::detail::font_faces(*font, 0);
    ASSERT_EQ(faces.size(), 300u);
    EXPECT_EQ(faces[299].variations, (std::vector<Variation>{{make_tag("wght"), 399}}));
}

// The 256-face limit of user fonts does not apply to the files the database adds itself (a
// family from the catalogue, a document's fonts): every face listed is added.
TEST(Names, AddedFilesKeepEveryListedFace) {
    auto data = FontBytes::from_vector(many_instances_font());
    const size_t listed = enumerate_faces(data, face_count(data)).size();
    ASSERT_GT(listed, 256u);
    auto db = FontDb::with_font_dirs({});
    const size_t before = db->face_count();
    EXPECT_EQ(db->add_fonts({data}), listed);
    EXPECT_EQ(db->face_count(), before + listed);
}

// A collection of 4,000 members that all point at the one table directory of a font of 300
// named instances is a file of some 30 KB that would list 1,200,000 faces: the listing stops
// soon after 256.
TEST(Names, CollectionOverOneDirectoryListsABoundedNumberOfFaces) {
    const uint32_t members = 4000;
    auto font = many_instances_font();
    const uint32_t at = 12 + 4 * members;
    std::vector<uint8_t> ttc(at, 0);
    ttc[0] = 't', ttc[1] = 't', ttc[2] = 'c', ttc[3] = 'f', ttc[5] = 1;
    put32(ttc, 8, members);
    for (uint32_t i = 0; i < members; ++i) put32(ttc, 12 + 4 * size_t(i), at);
    // Member offsets are relative to the file: shift the font's table offsets along.
    const size_t tables = (size_t(font[4]) << 8) | font[5];
    for (size_t i = 0; i < tables; ++i) {
        const size_t rec = 12 + 16 * i;
        const uint32_t off = (uint32_t(font[rec + 8]) << 24) | (uint32_t(font[rec + 9]) << 16) |
                             (uint32_t(font[rec + 10]) << 8) | font[rec + 11];
        put32(font, rec + 8, off + at);
    }
    ttc.insert(ttc.end(), font.begin(), font.end());
    auto data = FontBytes::from_vector(ttc);
    ASSERT_EQ(face_count(data), members);
    const auto faces = enumerate_faces(data, members);
    EXPECT_GT(faces.size(), 256u);
    EXPECT_LE(faces.size(), 257u);
    EXPECT_EQ(faces.front().style, "W\u4E00");
    EXPECT_EQ(faces.front().index, 0u);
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
