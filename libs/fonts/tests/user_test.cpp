// User fonts: checking, unpacking, naming, storing, loading at start and removing.
#include <gtest/gtest.h>
#include <zlib.h>

#include <woff2/encode.h>

#include "fixtures.hpp"
#include "fonts/fontdb.hpp"
#include "fonts/fontdb/user_internal.hpp"

using namespace quirewell::fonts;
using namespace qwtest;

namespace {

std::vector<uint8_t> liberation(const char* name) { return read_bytes(kLiberation / name); }

// A WOFF 1.0 file of a plain font, every table compressed.
std::vector<uint8_t> to_woff(const std::vector<uint8_t>& font) {
    uint16_t n = uint16_t((font[4] << 8) | font[5]);
    std::vector<uint8_t> out(44 + 20 * size_t(n), 0);
    put32(out, 0, 0x774F4646);
    put32(out, 4, (uint32_t(font[0]) << 24) | (uint32_t(font[1]) << 16) | (uint32_t(font[2]) << 8) | font[3]);
    put16(out, 12, n);
    for (uint16_t i = 0; i < n; ++i) {
        size_t r = 12 + 16 * size_t(i);
        auto rd = [&](size_t o) {
            return (uint32_t(font[o]) << 24) | (uint32_t(font[o + 1]) << 16) | (uint32_t(font[o + 2]) << 8) |
                   font[o + 3];
        };
        uint32_t tag = rd(r), sum = rd(r + 4), off = rd(r + 8), len = rd(r + 12);
        uLongf clen = compressBound(len);
        std::vector<uint8_t> comp(clen);
        compress(comp.data(), &clen, font.data() + off, len);
        comp.resize(clen);
        size_t e = 44 + 20 * size_t(i);
        put32(out, e, tag);
        put32(out, e + 4, uint32_t(out.size()));
        if (comp.size() < len) {
            put32(out, e + 8, uint32_t(comp.size()));
            out.insert(out.end(), comp.begin(), comp.end());
        } else {
            put32(out, e + 8, len);
            out.insert(out.end(), font.begin() + off, font.begin() + off + len);
        }
        put32(out, e + 12, len);
        put32(out, e + 16, sum);
        while (out.size() % 4) out.push_back(0);
    }
    put32(out, 8, uint32_t(out.size()));
    return out;
}

std::vector<uint8_t> to_woff2(const std::vector<uint8_t>& font) {
    size_t len = woff2::MaxWOFF2CompressedSize(font.data(), font.size());
    std::vector<uint8_t> out(len);
    woff2::WOFF2Params params;
    params.brotli_quality = 1;
    EXPECT_TRUE(woff2::ConvertTTFToWOFF2(font.data(), font.size(), out.data(), &len, params));
    out.resize(len);
    return out;
}

}  // namespace

TEST(UserFiles, SniffAndNames) {
    using K = user::FontFileKind;
    struct Case {
        std::vector<uint8_t> bytes;
        std::optional<K> kind;
    } cases[] = {
        {{0, 1, 0, 0}, K::TrueType},           {{'t', 'r', 'u', 'e'}, K::TrueType},
        {{'t', 'y', 'p', '1'}, K::TrueType},   {{'O', 'T', 'T', 'O'}, K::OpenType},
        {{'t', 't', 'c', 'f'}, K::Collection}, {{'w', 'O', 'F', 'F'}, K::Woff},
        {{'w', 'O', 'F', '2'}, K::Woff2},      {{'w', 'O', 'F'}, std::nullopt},
        {{'%', 'P', 'D', 'F'}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(user::sniff(c.bytes), c.kind);
    for (const char* yes : {"FONT.WOFF2", "a.OTC", "x.woff", "dir/a.ttf", "b.TTC"})
        EXPECT_TRUE(user::is_font_file_name(yes)) << yes;
    for (const char* no : {"x.", "x", "x.ttf.part", "x.pdf"}) EXPECT_FALSE(user::is_font_file_name(no)) << no;

    std::vector<uint8_t> tt = {0, 1, 0, 0}, ot = {'O', 'T', 'T', 'O'}, tc = {'t', 't', 'c', 'f'};
    struct Named {
        const char* name;
        const std::vector<uint8_t>* data;
        const char* stored;
    } names[] = {
        {"Downloads/My Font (Bold).TTF", &tt, "My Font _Bold_.ttf"},
        {"a.b.c.ttf", &tt, "a_b_c.ttf"},
        {"r\u00E9sum\u00E9.woff2", &ot, "r\u00E9sum\u00E9.otf"},
        {".ttf", &tt, "font.ttf"},
        {"C:\\Fonts\\Serif.ttf", &tt, "Serif.ttf"},
        {"  .ttf", &tt, "font.ttf"},
        {"-Bold.otf", &ot, "font-Bold.otf"},
        {"Fam.ttf", &tc, "Fam.ttc"},
        {"Font.ttf", &ot, "Font.otf"},
    };
    for (const auto& n : names) EXPECT_EQ(user::stored_name(n.name, *n.data), n.stored) << n.name;
    EXPECT_EQ(user::stored_name(std::string(70, 'a') + ".ttf", tt), std::string(64, 'a') + ".ttf");

    std::vector<std::string> taken = {"SERIF.TTF", "Serif-2.ttf"};
    auto is_taken = [&](std::string_view n) {
        for (auto& t : taken)
            if (t.size() == n.size() && std::equal(t.begin(), t.end(), n.begin(),
                                                   [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
                return true;
        return false;
    };
    EXPECT_EQ(user::unique_name("Serif.ttf", is_taken), "Serif-3.ttf");
    EXPECT_EQ(user::unique_name("Other.ttf", is_taken), "Other.ttf");
    EXPECT_EQ(user::unique_name("Serif", [](std::string_view n) { return n == "Serif"; }), "Serif-2.");
    EXPECT_EQ(user::unique_name("A.ttf", [](std::string_view) { return true; }), "A-x.ttf");
}

TEST(UserFiles, DecodeChecksSizesAndUnpacksWebFonts) {
    EXPECT_EQ(user::decode_font_file({}).error().message(), "the font file is empty");
    EXPECT_EQ(user::decode_font_file(std::vector<uint8_t>{1, 2, 3}).error().message(),
              "not a font file (TrueType, OpenType, TTC, WOFF or WOFF2)");
    std::vector<uint8_t> big(52'428'801, 0);
    big[1] = 1;
    EXPECT_EQ(user::decode_font_file(big).error().message(), "the font file is too large (51 MB; at most 50 MB)");
    big.pop_back();
    EXPECT_TRUE(user::decode_font_file(big).has_value());

    auto ttf = liberation("LiberationSans-Regular.ttf");
    auto woff = user::decode_font_file(to_woff(ttf));
    ASSERT_TRUE(woff) << woff.error().message();
    EXPECT_EQ(face_count(FontBytes::from_vector(*woff)), 1u);
    auto f = enumerate_faces(FontBytes::from_vector(*woff), 1);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].family, "Liberation Sans");
    auto woff2 = user::decode_font_file(to_woff2(ttf));
    ASSERT_TRUE(woff2) << woff2.error().message();
    EXPECT_EQ(enumerate_faces(FontBytes::from_vector(*woff2), 1).at(0).family, "Liberation Sans");

    // Damaged web fonts are refused, never a crash.
    auto broken = to_woff(ttf);
    broken[44 + 8] = 0xFF;  // first table's compressed length past the end
    EXPECT_EQ(user::decode_font_file(broken).error().message(), "the web font couldn't be read: GenericError");
    auto w2 = to_woff2(ttf);
    w2.resize(w2.size() / 2);
    EXPECT_EQ(user::decode_font_file(w2).error().kind, UserFontError::Kind::WebFont);
    // A WOFF whose tables declare more than 128 MiB unpacked.
    auto huge = to_woff(ttf);
    put32(huge, 44 + 12, 0x7FFFFFFF);
    EXPECT_EQ(user::decode_font_file(huge).error().kind, UserFontError::Kind::TooLarge);
    // A WOFF holding a WOFF.
    auto nested = to_woff(make_sfnt({{"head", head_table(1000)}}, 0x774F4646));
    EXPECT_EQ(user::decode_font_file(nested).error().message(),
              "the web font couldn't be read: it doesn't hold a TrueType or OpenType font");
}

TEST(UserFiles, WriteUniqueAndErrors) {
    TempDir dir;
    fs::path folder = dir.path / "a" / "b";
    std::vector<uint8_t> bytes = {0, 1, 0, 0, 9};
    auto p1 = user::write_unique(folder, "Serif.ttf", bytes);
    ASSERT_TRUE(p1);
    EXPECT_EQ(*p1, folder / "Serif.ttf");
    auto p2 = user::write_unique(folder, "Serif.ttf", bytes);
    auto p3 = user::write_unique(folder, "Serif.ttf", bytes);
    EXPECT_EQ(p3->filename(), "Serif-3.ttf");
    EXPECT_EQ(read_bytes(*p2), bytes);
    for (auto& e : fs::directory_iterator(folder)) EXPECT_EQ(e.path().extension(), ".ttf");
    EXPECT_EQ(UserFontError::not_added("Fo\"o\n").message(), "\"Fo\\\"o\\n\" isn't a font you added");
    EXPECT_EQ(UserFontError::already_available({"A", "B"}).message(), "already available: A, B");
    EXPECT_EQ(UserFontError::too_many().message(), "too many added fonts (at most 1000); remove some first");
    UserFont u{"x", {{"Serif", "Regular"}, {"serif", "Bold"}, {"Sans", "Regular"}}, {}, {}};
    EXPECT_EQ(u.families(), (std::vector<std::string>{"Serif", "Sans"}));
}

TEST(UserFiles, NewFaceRecordPairAndRemovalRules) {
    FontBytes bytes = FontBytes::from_vector(liberation("LiberationSans-Regular.ttf"));
    auto make = [&](const std::string& family, const std::string& style) {
        return FacePtr(make_face(bytes, 0, family, style, family, {}));
    };
    const std::vector<FacePtr> loaded = {make("Serif", "Regular"), make("Sans", "Bold")};
    struct {
        const char* family;
        const char* style;
        bool is_new;
    } faces[] = {
        {"SERIF", "regular", false},     // family and style both equal, ASCII case ignored
        {"sans", "BOLD", false},         //
        {"Serif", "Bold", true},         // another style of a loaded family
        {"Serif Pro", "Regular", true},  // a longer family
        {"Serif ", "Regular", true},     // no trimming
    };
    for (const auto& c : faces)
        EXPECT_EQ(user::is_new_face(*make(c.family, c.style), loaded), c.is_new) << c.family << "/" << c.style;
    EXPECT_TRUE(user::is_new_face(*make("Serif", "Regular"), {}));
    using Pair = std::pair<std::string, std::string>;
    EXPECT_EQ(user::face_pair(*make("Serif", "Bold Italic")), Pair("Serif", "Bold Italic"));

    UserFont font;
    font.faces = {{"Serif", "Regular"}, {"Serif Display", "Bold"}};
    font.face_ids = {41, 42};
    struct {
        const char* name;
        std::set<uint32_t> ids;
        bool taken;
    } removals[] = {
        {"serif", {}, true},           // a face's family, ASCII case ignored
        {"SERIF DISPLAY", {}, true},   // the second face's family
        {"Seri", {}, false},           // never a prefix
        {"Serif Regular", {}, false},  // the style is not part of the name
        {"Old Serif", {42}, true},     // a loaded face answering to the name is one of the font's
        {"Old Serif", {7, 43}, false},
    };
    for (const auto& c : removals) EXPECT_EQ(user::removal_matches(font, c.name, c.ids), c.taken) << c.name;
}

TEST(UserFonts, InstallLoadAndRemove) {
    TempDir dir;
    auto db = FontDb::with_font_dirs({});
    // Without a folder the font stays for the session, with no note.
    auto mono = db->install_font("LiberationMono-Regular.ttf", liberation("LiberationMono-Regular.ttf"));
    ASSERT_TRUE(mono) << mono.error().message();
    EXPECT_FALSE(mono->second);
    EXPECT_FALSE(mono->first.path);
    EXPECT_EQ(db->generation(), 1u);
    EXPECT_EQ(db->face("Liberation Mono", "Regular")->family, "Liberation Mono");

    // With a folder the decoded font is stored.
    fs::path folder = dir.path / "fonts";
    auto loaded = db->load_user_fonts(folder);
    EXPECT_TRUE(loaded.first.empty());
    auto serif = db->install_font("Liberation Serif.woff", to_woff(liberation("LiberationSerif-Regular.ttf")));
    ASSERT_TRUE(serif) << serif.error().message();
    EXPECT_EQ(serif->first.file, "Liberation Serif.ttf");
    ASSERT_TRUE(serif->first.path);
    EXPECT_TRUE(fs::exists(*serif->first.path));
    auto again = db->install_font("x.ttf", liberation("LiberationSerif-Regular.ttf"));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message(), "already available: Liberation Serif");
    EXPECT_EQ(db->user_fonts().size(), 2u);

    // A fresh database loads the stored font at start and skips what is not a font.
    dir.write("fonts/notes.txt", {1, 2, 3});
    dir.write("fonts/broken.TTF", {0, 1, 0, 0, 0, 0});
    auto db2 = FontDb::with_font_dirs({});
    auto [ok, skipped] = db2->load_user_fonts(folder);
    ASSERT_EQ(ok.size(), 1u);
    EXPECT_EQ(ok[0].file, "Liberation Serif.ttf");
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].first, "broken.TTF");
    EXPECT_EQ(skipped[0].second, "the font couldn't be read: not a valid OpenType file");

    // Removal by family in another letter case deletes the file and the faces.
    auto removed = db2->remove_user_font("LIBERATION SERIF");
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->size(), 1u);
    EXPECT_FALSE(fs::exists(folder / "Liberation Serif.ttf"));
    EXPECT_NE(db2->face("Liberation Serif", "Regular")->family, "Liberation Serif");
    EXPECT_EQ(db2->remove_user_font("Liberation Serif").error().message(),
              "\"Liberation Serif\" isn't a font you added");
}

// A stored font is read whole at start: an empty file is skipped as empty, and the stored bytes
// are what gets registered, the font loading beside it.
TEST(UserFonts, StartReadsEachStoredFileWhole) {
    TempDir dir;
    fs::create_directories(dir.path / "fonts");
    dir.write("fonts/empty.ttf", {});
    dir.write("fonts/Serif.ttf", liberation("LiberationSerif-Regular.ttf"));
    auto db = FontDb::with_font_dirs({});
    auto [ok, skipped] = db->load_user_fonts(dir.path / "fonts");
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].first, "empty.ttf");
    EXPECT_EQ(skipped[0].second, "the font file is empty");
    ASSERT_EQ(ok.size(), 1u);
    EXPECT_EQ(ok[0].file, "Serif.ttf");
    EXPECT_EQ(db->face("Liberation Serif", "Regular")->family, "Liberation Serif");
}

// Only loaded faces make a font already available: a copy of a font that the system's font
// folders hold but that no document has asked for yet is added; once the system face is loaded,
// the same copy is refused.
TEST(UserFonts, OnlyLoadedFacesMakeACopyAlreadyAvailable) {
    TempDir system;
    system.write("LiberationSerif-Regular.ttf", liberation("LiberationSerif-Regular.ttf"));
    {
        auto db = FontDb::with_font_dirs({system.path});
        const size_t faces = db->face_count();
        auto copy = db->install_font("copy.ttf", liberation("LiberationSerif-Regular.ttf"));
        ASSERT_TRUE(copy) << copy.error().message();
        EXPECT_EQ(copy->first.faces,
                  (std::vector<std::pair<std::string, std::string>>{{"Liberation Serif", "Regular"}}));
        EXPECT_EQ(db->face_count(), faces + 1);
        EXPECT_EQ(db->user_fonts().size(), 1u);
        EXPECT_EQ(db->generation(), 1u);
    }
    auto db = FontDb::with_font_dirs({system.path});
    ASSERT_TRUE(db->load_cataloged("Liberation Serif"));
    const size_t faces = db->face_count();
    auto copy = db->install_font("copy.ttf", liberation("LiberationSerif-Regular.ttf"));
    ASSERT_FALSE(copy);
    EXPECT_EQ(copy.error().message(), "already available: Liberation Serif");
    EXPECT_EQ(db->face_count(), faces);
    EXPECT_TRUE(db->user_fonts().empty());
}

// A collection whose two faces share a family and a style adds both: each is new against the
// faces loaded before the file, not against its own first face.
TEST(UserFonts, TwoFacesOfOneCollectionWithOneNameAreBothAdded) {
    const std::vector<uint8_t> font = liberation("LiberationSerif-Regular.ttf");
    // "ttcf" 1.0 with two faces, both the table directory that follows the 20-byte header.
    std::vector<uint8_t> ttc(20, 0);
    put32(ttc, 0, 0x74746366);
    put32(ttc, 4, 0x00010000);
    put32(ttc, 8, 2);
    put32(ttc, 12, 20);
    put32(ttc, 16, 20);
    ttc.insert(ttc.end(), font.begin(), font.end());
    const uint16_t tables = uint16_t((font[4] << 8) | font[5]);
    for (uint16_t i = 0; i < tables; ++i) {
        const size_t at = 20 + 12 + 16 * size_t(i) + 8;
        const uint32_t off =
            (uint32_t(ttc[at]) << 24) | (uint32_t(ttc[at + 1]) << 16) | (uint32_t(ttc[at + 2]) << 8) | ttc[at + 3];
        put32(ttc, at, off + 20);
    }
    TempDir none;
    auto db = FontDb::with_font_dirs({none.path});
    auto added = db->install_font("pair.ttc", ttc);
    ASSERT_TRUE(added) << added.error().message();
    EXPECT_EQ(added->first.faces, (std::vector<std::pair<std::string, std::string>>{{"Liberation Serif", "Regular"},
                                                                                    {"Liberation Serif", "Regular"}}));
    EXPECT_EQ(added->first.face_ids.size(), 2u);
}

TEST(UserFonts, RefusedFontsRegisterNothing) {
    auto db = FontDb::with_font_dirs({});
    size_t n = db->face_count();
    // A face that maps no characters.
    auto nomap = make_sfnt({{"head", head_table(1000)}, {"name", name_table({{1, u"Empty Map"}})}});
    auto r = db->add_user_faces("e.ttf", FontBytes::from_vector(nomap), std::nullopt);
    EXPECT_EQ(r.error().message(), "the font couldn't be read: Empty Map Regular maps no characters");
    auto r2 = db->add_user_faces("e.ttf", FontBytes::from_vector(std::vector<uint8_t>(11, 0)), std::nullopt);
    EXPECT_EQ(r2.error().message(), "the font couldn't be read: not a valid OpenType file");
    std::vector<uint8_t> ttc = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0};
    auto r3 = db->add_user_faces("e.ttc", FontBytes::from_vector(ttc), std::nullopt);
    EXPECT_EQ(r3.error().message(), "the font couldn't be read: no face with a family name");
    EXPECT_EQ(db->face_count(), n);
    EXPECT_TRUE(db->user_fonts().empty());
    EXPECT_EQ(db->generation(), 0u);
}

namespace {

void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
void add16(std::vector<uint8_t>& b, uint16_t v) { b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)}); }
void add32(std::vector<uint8_t>& b, uint32_t v) {
    b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

// A character map of the subtables given, each listed as a Windows Unicode subtable in turn.
std::vector<uint8_t> cmap_of(const std::vector<std::vector<uint8_t>>& subtables) {
    std::vector<uint8_t> t;
    add16(t, 0);
    add16(t, uint16_t(subtables.size()));
    uint32_t at = 4 + 8 * uint32_t(subtables.size());
    for (const auto& s : subtables) {
        add16(t, 3);
        add16(t, 10);
        add32(t, at);
        at += uint32_t(s.size());
    }
    for (const auto& s : subtables) t.insert(t.end(), s.begin(), s.end());
    return t;
}

// Format 0: the 256 glyphs of the single-byte codes, all 0 but the one at `code`.
std::vector<uint8_t> format0(std::optional<uint8_t> code, uint8_t glyph = 0) {
    std::vector<uint8_t> s;
    add16(s, 0);
    add16(s, 262);
    add16(s, 0);
    s.resize(262, 0);
    if (code) s[6 + *code] = glyph;
    return s;
}

// Format 4 with one segment start..end (delta, and glyph ids through the range offset when
// `glyphs` is not empty), then the closing U+FFFF segment.
std::vector<uint8_t> format4(uint16_t start, uint16_t end, uint16_t delta, const std::vector<uint16_t>& glyphs) {
    std::vector<uint8_t> s;
    add16(s, 4);
    add16(s, 0);  // length, set below
    add16(s, 0);
    add16(s, 4);  // two segments
    add16(s, 4);
    add16(s, 1);
    add16(s, 0);
    add16(s, end);
    add16(s, 0xFFFF);
    add16(s, 0);
    add16(s, start);
    add16(s, 0xFFFF);
    add16(s, delta);
    add16(s, 1);                       // U+FFFF to glyph 0
    add16(s, glyphs.empty() ? 0 : 4);  // from its own entry past the second one: the glyph list
    add16(s, 0);
    for (uint16_t g : glyphs) add16(s, g);
    put16(s, 2, uint16_t(s.size()));
    return s;
}

// Format 12 (or 13) with the groups (start, end, glyph).
std::vector<uint8_t> groups(uint16_t format, const std::vector<std::array<uint32_t, 3>>& list) {
    std::vector<uint8_t> s;
    add16(s, format);
    add16(s, 0);
    add32(s, 16 + 12 * uint32_t(list.size()));
    add32(s, 0);
    add32(s, uint32_t(list.size()));
    for (const auto& g : list)
        for (uint32_t v : g) add32(s, v);
    return s;
}

// The subtable formats of a font's character map, each set to `format`: when `only` is given,
// only the subtables listed for that platform and encoding.
std::vector<uint8_t> with_cmap_formats(std::vector<uint8_t> font, uint16_t format,
                                       std::optional<std::pair<uint16_t, uint16_t>> only = std::nullopt) {
    auto u16 = [&](size_t at) { return uint16_t((font[at] << 8) | font[at + 1]); };
    auto u32 = [&](size_t at) { return (uint32_t(u16(at)) << 16) | u16(at + 2); };
    for (uint16_t i = 0; i < u16(4); ++i) {
        const size_t rec = 12 + 16 * size_t(i);
        if (u32(rec) != 0x636D6170) continue;  // "cmap"
        const size_t cmap = u32(rec + 8);
        for (uint16_t k = 0; k < u16(cmap + 2); ++k) {
            const size_t entry = cmap + 4 + 8 * size_t(k);
            if (only && (u16(entry) != only->first || u16(entry + 2) != only->second)) continue;
            put16(font, cmap + u32(entry + 4), format);
        }
    }
    return font;
}

}  // namespace

// A face is taken once its character map maps some character to a glyph other than 0, the map's
// subtables walked in their order and each from its start: the answer of real fonts, with their
// maps whole and with some or all of their subtables in a format that maps no characters, and of
// maps made for each format's edge.
TEST(UserFonts, AFaceMustMapACharacterToAGlyph) {
    const std::vector<uint8_t> serif = liberation("LiberationSerif-Regular.ttf");
    struct Real {
        const char* what;
        std::vector<uint8_t> font;
        bool taken;
    };
    const Real real[] = {
        {"Liberation Serif", serif, true},
        {"Inter subset", read_bytes(testdata("fonts/InterVariable-subset.ttf")), true},
        {"Source Sans 3 (CFF)", read_bytes(testdata("fonts/SourceSans3VF-Upright.otf")), true},
        {"colour glyphs", read_bytes(testdata("fonts/colr0-test.ttf")), true},
        // The Unicode and Windows entries share one subtable; the Macintosh one is left.
        {"Liberation Serif, only its Macintosh map readable", with_cmap_formats(serif, 99, std::pair{3, 1}), true},
        {"Liberation Serif, every map unreadable", with_cmap_formats(serif, 99), false},
        {"Liberation Serif, only variation sequences", with_cmap_formats(serif, 14), false},
    };
    for (const Real& c : real) {
        auto db = FontDb::with_font_dirs({});
        auto r = db->add_user_faces("real.ttf", FontBytes::from_vector(c.font), std::nullopt);
        EXPECT_EQ(r.has_value(), c.taken) << c.what << ": " << (r ? "taken" : r.error().message());
        if (!c.taken && !r) {
            EXPECT_TRUE(r.error().message().ends_with(" maps no characters")) << c.what;
        }
    }

    struct Made {
        const char* what;
        std::vector<std::vector<uint8_t>> subtables;
        bool taken;
    };
    const Made made[] = {
        {"format 0, nothing mapped", {format0(std::nullopt)}, false},
        {"format 0, A to glyph 3", {format0('A', 3)}, true},
        {"format 4, A to glyph 0 by its delta", {format4('A', 'A', uint16_t(-'A'), {})}, false},
        {"format 4, B past A by the delta", {format4('A', 'B', uint16_t(-'A'), {})}, true},
        {"format 4, glyph list of zeros", {format4('A', 'C', 0, {0, 0, 0})}, false},
        {"format 4, the list's glyph 5 and the delta", {format4('A', 'C', 7, {0, 0, 5})}, true},
        {"format 4, list glyph turned 0 by the delta", {format4('A', 'A', uint16_t(-5), {5})}, false},
        {"format 4, the list's end reached before Z", {format4('A', 'Z', 0, {0})}, false},
        {"format 12, one character to glyph 0", {groups(12, {{'A', 'A', 0}})}, false},
        {"format 12, the group's second character", {groups(12, {{'A', 'B', 0}})}, true},
        {"format 12, beyond U+10FFFF", {groups(12, {{0x110000, 0x110005, 4}})}, false},
        {"format 13, a group to glyph 0", {groups(13, {{'A', 'Z', 0}})}, false},
        {"format 13, a group to glyph 7", {groups(13, {{'A', 'A', 7}})}, true},
        {"a later subtable maps", {format0(std::nullopt), groups(12, {{0x1F600, 0x1F600, 3}})}, true},
    };
    for (const Made& c : made) {
        const std::vector<uint8_t> maxp = {0, 0, 0x50, 0, 0, 10};  // version 0.5, ten glyphs
        auto font = make_sfnt({{"head", head_table(1000)},
                               {"maxp", maxp},
                               {"name", name_table({{1, u"Made Map"}})},
                               {"cmap", cmap_of(c.subtables)}});
        auto db = FontDb::with_font_dirs({});
        auto r = db->add_user_faces("made.ttf", FontBytes::from_vector(font), std::nullopt);
        EXPECT_EQ(r.has_value(), c.taken) << c.what << ": " << (r ? "taken" : r.error().message());
    }
}
