// Character fallback, East Asian run fallback and the loading of system faces for fallback.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <type_traits>

#include "fixtures.hpp"
#include "fonts/fallback_order.hpp"
#include "fonts/fontdb.hpp"
#include "fonts/fontdb/state.hpp"

using namespace quirewell::fonts;
using namespace qwtest;

namespace {
std::string fam(const FacePtr& f) { return f ? f->family : "(none)"; }

void append16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void append32(std::vector<uint8_t>& b, uint32_t v) {
    append16(b, uint16_t(v >> 16));
    append16(b, uint16_t(v));
}

// A font of the family `family` whose character map (one format 12 subtable) maps the code
// points `first`..`last` to glyphs 1 onwards.
std::vector<uint8_t> pua_font(const std::u16string& family, uint32_t first, uint32_t last) {
    std::vector<uint8_t> cmap;
    append16(cmap, 0);
    append16(cmap, 1);
    append16(cmap, 3);
    append16(cmap, 10);
    append32(cmap, 12);
    append16(cmap, 12);
    append16(cmap, 0);
    append32(cmap, 28);
    append32(cmap, 0);
    append32(cmap, 1);
    append32(cmap, first);
    append32(cmap, last);
    append32(cmap, 1);
    std::vector<uint8_t> maxp;
    append32(maxp, 0x00005000);
    append16(maxp, uint16_t(last - first + 2));
    return make_sfnt({{"head", head_table(1000)},
                      {"hhea", hhea_table(800, -200, 0)},
                      {"maxp", maxp},
                      {"cmap", cmap},
                      {"name", name_table({{1, family}, {2, u"Regular"}})}});
}

bool loaded_family(FontDb& db, std::string_view family) {
    for (const auto& f : db.faces())
        if (f->family == family) return true;
    return false;
}
}  // namespace

TEST(Fallback, LoadsSystemFacesByScriptListsAndColourEmoji) {
    TempDir dir;
    dir.link({kNoto / "NotoSansThai-Regular.ttf", kNoto / "NotoSansHebrew-Regular.ttf", kNoto / "NotoColorEmoji.ttf",
              kNoto / "NotoSansDevanagari-Regular.ttf", kDejaVu / "DejaVuSans.ttf"});
    auto db = FontDb::with_font_dirs({dir.path});
    uint32_t src = db->faces()[0]->id;
    EXPECT_EQ(fam(db->fallback_styled(U'\u0E2A', src, false, false)), "Noto Sans Thai");
    EXPECT_EQ(fam(db->fallback_styled(U'\u05D0', src, false, false)), "Noto Sans Hebrew");
    EXPECT_EQ(fam(db->fallback_styled(U'\u0915', src, false, false)), "Noto Sans Devanagari");
    // The system fallback loads DejaVu Sans (earlier in the general list) for U+1F600, which then
    // draws it in monochrome; the next emoji, found in that loaded monochrome face, loads the
    // colour emoji family, which from then on draws every emoji.
    EXPECT_EQ(fam(db->fallback_styled(U'\U0001F600', src, false, false)), "DejaVu Sans");
    EXPECT_FALSE(loaded_family(*db, "Noto Color Emoji"));
    EXPECT_EQ(fam(db->fallback_styled(U'\U0001F601', src, false, false)), "Noto Color Emoji");
    EXPECT_EQ(fam(db->fallback_styled(U'\U0001F600', src, false, false)), "Noto Color Emoji");
    // Ideographs come from the compiled-in Japanese faces, Mincho first.
    EXPECT_EQ(fam(db->fallback_styled(U'\u65E5', src, false, false)), "Shippori Mincho");
    // A character nobody covers: nothing, and the miss is remembered.
    EXPECT_FALSE(db->fallback_styled(U'\U000F0000', src, false, false));
    EXPECT_FALSE(db->system_fallback(U'\U000F0000'));
    EXPECT_FALSE(db->system_fallback(U' '));
    EXPECT_FALSE(db->system_fallback(U'\u3000'));
}

TEST(Fallback, ExcludedFaceIsNeverAnsweredAndStylesAreKept) {
    auto db = FontDb::with_font_dirs({});
    auto faces = db->faces();
    uint32_t serif = faces[4]->id;  // Source Serif 4 Regular
    auto a = db->fallback_styled(U'A', serif, false, false);
    EXPECT_EQ(fam(a), "Source Sans 3");
    EXPECT_EQ(a->style, "Regular");
    EXPECT_NE(db->fallback_styled(U'A', a->id, false, false)->id, a->id);
    auto bold = db->fallback_styled(U'A', serif, true, false);
    EXPECT_EQ(bold->style, "Bold");
    auto bi = db->fallback_styled(U'A', serif, true, true);
    EXPECT_EQ(fam(bi), "Source Sans 3");  // no Bold Italic: the nearest Source Sans 3 face
    // JetBrains Mono lacks a bold: asking for bold with it excluded still answers a face.
    EXPECT_TRUE(db->fallback_styled(U'\u65E5', faces[13]->id, true, false));
    EXPECT_NE(db->fallback_styled(U'\u65E5', faces[13]->id, false, false)->id, faces[13]->id);
}

TEST(Fallback, OrderKeys) {
    auto db = FontDb::with_font_dirs({});
    auto faces = db->faces();
    // Source Sans 3 before other families for a Latin letter; upright before italic.
    auto k0 = loaded_fallback_key(U'a', false, *faces[0]);
    auto k3 = loaded_fallback_key(U'a', false, *faces[3]);
    auto k4 = loaded_fallback_key(U'a', false, *faces[4]);
    EXPECT_LT(k0, k4);
    EXPECT_LT(k0, k3);
    // The Source Sans 3 preference comes before the italic flag.
    EXPECT_LT(k3, k4);
    std::vector<FacePtr> v = {faces[4], faces[3], faces[0]};
    fallback_order(v, false);
    EXPECT_EQ(v[0], faces[0]);
    EXPECT_EQ(v[1], faces[3]);
    EXPECT_EQ(v[2], faces[4]);
}

TEST(Fallback, EastAsianRunsTakeOneFaceAndCacheIt) {
    TempDir dir;
    dir.link({kNoto / "NotoSansHebrew-Regular.ttf"});
    auto db = FontDb::with_font_dirs({dir.path});
    uint32_t src = db->faces()[0]->id;
    std::vector<char32_t> run = {U'\u65E5', U'\u672C', U'\u65E5'};
    auto f = db->fallback_for_east_asian(run, src, false, false);
    EXPECT_EQ(fam(f), "Shippori Mincho");
    std::vector<char32_t> rev = {U'\u672C', U'\u65E5'};
    EXPECT_EQ(db->fallback_for_east_asian(rev, src, false, false), f);
    EXPECT_FALSE(db->fallback_for_east_asian({}, src, false, false));
    // Bold: BIZ UDPGothic has a bold, the Mincho faces do not, so the unstyled face stays.
    EXPECT_EQ(fam(db->fallback_for_east_asian(run, src, true, false)), "Shippori Mincho");
    // Simplified Chinese characters that only Noto Sans CJK SC covers.
    std::vector<char32_t> sc = {U'\u4E2D', U'\u8FD9', U'\u4E2A'};
    auto scf = db->fallback_for_east_asian(sc, src, false, false);
    ASSERT_TRUE(scf);
    for (char32_t c : sc) EXPECT_TRUE(scf->covers(c));
    // A run no face covers as a whole: nothing.
    std::vector<char32_t> none = {U'\u65E5', U'\U000F0001'};
    EXPECT_FALSE(db->fallback_for_east_asian(none, src, false, false));
    // A run whose letter no loaded face has loads a system face for it.
    std::vector<char32_t> heb = {U'\u05D0'};
    EXPECT_EQ(fam(db->fallback_for_east_asian(heb, src, false, false)), "Noto Sans Hebrew");
}

// Removing a font and adding another leaves the number of loaded faces as it was: the run that
// the removed font drew is answered by the one now loaded, not from what was kept for it.
TEST(Fallback, AnEastAsianRunIsAnsweredAgainAfterOneFontTakesTheOthersPlace) {
    auto db = FontDb::with_font_dirs({});
    const uint32_t src = db->faces()[0]->id;
    const std::vector<char32_t> run = {U'\U000F0001', U'\U000F0002'};
    ASSERT_TRUE(db->add_user_faces("first.ttf", FontBytes::from_vector(pua_font(u"Private First", 0xF0000, 0xF00FF)),
                                   std::nullopt));
    EXPECT_EQ(fam(db->fallback_for_east_asian(run, src, false, false)), "Private First");
    const std::size_t count = db->faces().size();
    ASSERT_TRUE(db->remove_user_font("Private First"));
    ASSERT_TRUE(db->add_user_faces("second.ttf", FontBytes::from_vector(pua_font(u"Private Second", 0xF0000, 0xF00FF)),
                                   std::nullopt));
    ASSERT_EQ(db->faces().size(), count);
    EXPECT_EQ(fam(db->fallback_for_east_asian(run, src, false, false)), "Private Second");
}

TEST(Fallback, ARunLoadsFacesCharacterByCharacterUntilOneCoversItAll) {
    // Neither letter is covered by a loaded face. The Hebrew letter comes first and loads the
    // Hebrew face, which lacks the Arabic one; the Arabic letter then loads DejaVu Sans, which
    // covers both.
    TempDir dir;
    dir.link({kNoto / "NotoSansHebrew-Regular.ttf", kDejaVu / "DejaVuSans.ttf"});
    auto db = FontDb::with_font_dirs({dir.path});
    uint32_t src = db->faces()[0]->id;
    std::vector<char32_t> run = {U'\u0627', U'\u05D0'};
    ASSERT_FALSE(db->loaded_covering(std::vector<char32_t>{U'\u05D0'}, src));
    auto f = db->fallback_for_east_asian(run, src, false, false);
    EXPECT_EQ(fam(f), "DejaVu Sans");
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->covers(U'\u0627') && f->covers(U'\u05D0'));
    // Both faces are loaded now; the Hebrew one was loaded on the way.
    bool hebrew = false;
    for (const auto& face : db->faces()) hebrew = hebrew || face->family == "Noto Sans Hebrew";
    EXPECT_TRUE(hebrew);
}

// The general list names the symbol families as the Debian packages spell them; a family of
// another spelling is found by its file's coverage, in path order, like any other file.
TEST(Fallback, SystemFallbackTriesOnlyTheListedFamiliesByName) {
    TempDir dir;
    dir.write("a.ttf", pua_font(u"Aaa Symbols Test", 0xE000, 0xE010));
    dir.write("b.ttf", pua_font(u"Noto Sans Symbols 2", 0xE000, 0xE010));
    auto db = FontDb::with_font_dirs({dir.path});
    ASSERT_TRUE(db->system_fallback(U'\uE005'));
    EXPECT_TRUE(loaded_family(*db, "Aaa Symbols Test")) << "the first file that covers it";
    EXPECT_FALSE(loaded_family(*db, "Noto Sans Symbols 2")) << "not a name of the lists";
}

// A file's coverage is what its own character map says when fallback first reads it, whatever
// another program's cache remembers of an earlier file at that path.
TEST(Fallback, SystemFallbackReadsTheCoverageFromTheFileItself) {
    TempDir home;
    const fs::path fonts = home.path / "data" / "fonts";
    fs::create_directories(fonts);
    std::map<std::string, std::optional<std::string>> saved;
    for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
        const char* old = std::getenv(v);
        saved[v] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    setenv("HOME", home.path.c_str(), 1);
    setenv("XDG_DATA_HOME", (home.path / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home.path / "cache").c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    {
        const auto first = read_bytes(kNoto / "NotoSansOgham-Regular.ttf");
        std::ofstream(fonts / "f.ttf", std::ios::binary)
            .write(reinterpret_cast<const char*>(first.data()), std::streamsize(first.size()));
    }
    {
        // A character nobody covers: every file of the folder is looked at once.
        auto db = FontDb::with_font_dirs({fonts});
        EXPECT_FALSE(db->system_fallback(U'\U000F0123'));
    }
    // The file at the same path now holds another font.
    const auto second = read_bytes(kNoto / "NotoSansRunic-Regular.ttf");
    std::ofstream(fonts / "f.ttf", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(second.data()), std::streamsize(second.size()));
    auto db = FontDb::with_font_dirs({fonts});
    EXPECT_TRUE(db->system_fallback(U'\u16A0')) << "a Runic letter";
    EXPECT_TRUE(loaded_family(*db, "Noto Sans Runic"));
    for (const auto& [v, old] : saved)
        if (old)
            setenv(v.c_str(), old->c_str(), 1);
        else
            unsetenv(v.c_str());
}

// The fallback tables as the lookups keep them: the face and character counts are as wide as a
// pointer, so a long run cannot wrap them; system fallback's memory of misses and loaded
// families is apart from the index of catalogued files, which starts unbuilt with no file added.
TEST(Fallback, TablesHoldTheirCountsAndStartUnbuilt) {
    static_assert(std::is_same_v<decltype(FallbackCache::generation), std::size_t>);
    static_assert(std::is_same_v<decltype(EaFallbackCache::generation), std::size_t>);
    static_assert(std::is_same_v<decltype(EaFallbackCache::total_chars), std::size_t>);
    static_assert(std::is_same_v<decltype(CoverageIndex::tried_chars)::key_type, char32_t>);
    static_assert(std::is_same_v<decltype(CoverageIndex::tried_families)::key_type, std::string>);
    static_assert(std::is_same_v<decltype(SysFallback::built_for), std::optional<uint32_t>>);
    const SysFallback index;
    EXPECT_FALSE(index.built_for);
    EXPECT_TRUE(index.files.empty());
    EXPECT_FALSE(IndexedFile{}.loaded);
    EXPECT_FALSE(IndexedFile{}.coverage);
}

TEST(Fallback, CoverageRangesCompact) {
    std::vector<std::pair<uint32_t, uint32_t>> r = {{10, 20}, {5, 9}, {15, 30}};
    coverage_ranges::compact(r);
    EXPECT_EQ(r, (std::vector<std::pair<uint32_t, uint32_t>>{{5, 30}}));
    r = {{0x41, 0x5A}, {0x61, 0x7A}};
    coverage_ranges::compact(r);
    EXPECT_EQ(r.size(), 2u);
    r = {{0x41, 0x5A}, {0x5B, 0x60}};
    coverage_ranges::compact(r);
    EXPECT_EQ(r, (std::vector<std::pair<uint32_t, uint32_t>>{{0x41, 0x60}}));
    r = {{UINT32_MAX, UINT32_MAX}, {0, UINT32_MAX}};
    coverage_ranges::compact(r);
    EXPECT_EQ(r, (std::vector<std::pair<uint32_t, uint32_t>>{{0, UINT32_MAX}}));
}

TEST(Fallback, ReadFallbackFileCap) {
    TempDir dir;
    {
        std::ofstream big(dir.path / "big.ttf", std::ios::binary);
        big.seekp(41'943'040);
        big.put('x');
    }
    EXPECT_FALSE(read_fallback_file(dir.path / "big.ttf"));
    EXPECT_FALSE(read_fallback_file(dir.path / "missing.ttf"));
    dir.write("small.ttf", {1, 2, 3});
    auto small = read_fallback_file(dir.path / "small.ttf");
    ASSERT_TRUE(small);
    EXPECT_EQ(std::vector<uint8_t>(small->bytes().begin(), small->bytes().end()), (std::vector<uint8_t>{1, 2, 3}));
}

// The character order's first element by the character: right-to-left families by their place
// in the list, colour emoji faces for emoji, nothing for other characters; then Source Sans 3,
// upright faces and the weight nearest 400.
TEST(Fallback, OrderKeysByDirectionEmojiStyleAndWeight) {
    const auto bytes = FontBytes::from_vector(read_bytes(kDejaVu / "DejaVuSans.ttf"));
    auto face = [&](const char* family, float weight = 400, bool italic = false) {
        auto f = make_face(bytes, 0, family, "Regular", family, {});
        f->weight = weight;
        f->italic = italic;
        return f;
    };
    const auto geeza = face("Geeza Pro"), arial = face("Arial"), hebrew = face("Noto Sans Hebrew"),
               other = face("Other Sans"), colour = face("APPLE COLOR EMOJI"), mono = face("Noto Emoji"),
               source = face("Source Sans 3"), light = face("Other Sans", 300), medium = face("Other Sans", 500),
               heavy = face("Other Sans", 900), slanted = face("Other Sans", 400, true);
    struct Case {
        const char* what;
        char32_t c;
        const FacePtr &first, &second;
    };
    const Case before[] = {
        {"Arabic: Geeza Pro (5) before Arial (7)", U'\u0627', geeza, arial},
        {"Arabic: a listed family before any other", U'\u0627', arial, other},
        {"Hebrew: Noto Sans Hebrew before an unlisted family", U'\u05D0', hebrew, source},
        {"emoji: a colour emoji face before a monochrome one", U'\U0001F600', colour, mono},
        {"emoji: a colour emoji face before Source Sans 3", U'\u2614', colour, source},
        {"Latin: Source Sans 3 first", U'a', source, colour},
        {"upright before italic", U'a', other, slanted},
        {"weight 500 before 900", U'a', medium, heavy},
    };
    for (const Case& c : before)
        EXPECT_LT(loaded_fallback_key(c.c, false, *c.first), loaded_fallback_key(c.c, false, *c.second)) << c.what;
    // Weights 300 and 500 are as near to 400: neither key is smaller, the loaded order decides.
    auto k300 = loaded_fallback_key(U'a', false, *light), k500 = loaded_fallback_key(U'a', false, *medium);
    EXPECT_FALSE(k300 < k500 || k500 < k300);
    EXPECT_TRUE(is_colour_emoji(*colour));
    EXPECT_FALSE(is_colour_emoji(*mono));

    // A run with one right-to-left character orders every face by the family list first; without
    // one the list gives no preference and equal keys keep their order.
    std::vector<FacePtr> run = {other, arial, slanted, geeza};
    fallback_order(run, true);
    EXPECT_EQ(run, (std::vector<FacePtr>{geeza, arial, other, slanted}));
    run = {other, arial, slanted, geeza};
    fallback_order(run, false);
    EXPECT_EQ(run, (std::vector<FacePtr>{other, arial, geeza, slanted}));
}
