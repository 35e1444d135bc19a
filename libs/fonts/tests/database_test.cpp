// The database: compiled-in faces, face records, lookups by family and style, the catalogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "fixtures.hpp"
#include "fonts/compiled.hpp"
#include "fonts/face_internal.hpp"
#include "fonts/fontdb.hpp"
#include "fonts/name_table.hpp"

using namespace quirewell::fonts;
using namespace qwtest;

namespace {

std::unique_ptr<FontDb> empty_db() { return FontDb::with_font_dirs({}); }

std::string label(const FacePtr& f) { return f ? f->family + " / " + f->style : "(none)"; }

}  // namespace

TEST(CompiledFonts, EveryFaceIsThereAfterSetup) {
    // A fresh machine after scripts/setup has every compiled-in face.
    ASSERT_EQ(compiled::builtin_files().size(), 13u);
    for (const auto& f : compiled::builtin_files()) {
        FontBytes b = FontBytes::from_static(f.bytes);
        EXPECT_EQ(face_count(b), 1u) << f.label;
    }
    std::vector<std::string> rows;
    for (const auto& row : compiled_fonts()) rows.push_back(std::string(row.family) + " " + std::string(row.style));
    EXPECT_EQ(rows, (std::vector<std::string>{"Shippori Mincho Regular", "BIZ UDPGothic Regular", "BIZ UDPGothic Bold",
                                              "BIZ UDMincho Regular", "Noto Sans CJK SC Regular"}));
    for (const auto& row : compiled_fonts()) {
        const FontBytes bytes = FontBytes::from_static(row.data);
        EXPECT_FALSE(bytes.empty()) << row.family;
        // Each row is a single font: TrueType outlines, or CFF ones for the Chinese face.
        EXPECT_EQ(face_count(bytes), 1u) << row.family;
        const std::string_view magic = row.family == "Noto Sans CJK SC" ? "OTTO" : std::string_view("\0\1\0\0", 4);
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(row.data.data()), 4), magic) << row.family;
        auto faces = enumerate_faces(bytes, face_count(bytes));
        bool found = false;
        for (const auto& f : faces) found |= f.family == row.family && f.style == row.style && f.index == 0;
        EXPECT_TRUE(found) << row.family << " " << row.style;
    }
}

// The compiled-in faces are part of the program: a program copied or installed elsewhere has
// them, so none of them is read from the source tree or the system's font folders at run time.
TEST(CompiledFonts, NoFaceIsReadFromTheSourceTreeOrTheSystem) {
    auto db = empty_db();
    bool shippori = false;
    for (const auto& f : db->faces()) shippori |= f->family == "Shippori Mincho" && f->style == "Regular";
    EXPECT_TRUE(shippori);
    std::ifstream maps("/proc/self/maps");
    ASSERT_TRUE(maps);
    for (std::string line; std::getline(maps, line);) {
        EXPECT_EQ(line.find("/libs/fonts/data/"), std::string::npos) << "mapped from the sources: " << line;
        for (const char* file : {"BIZUD", "NotoSansCJK"})
            EXPECT_EQ(line.find(file), std::string::npos) << "mapped from the system: " << line;
    }
}

TEST(CompiledFonts, JapaneseOrders) {
    auto names = [](const std::vector<const TolvaneFont*>& v) {
        std::vector<std::string> out;
        for (auto* f : v) out.push_back(std::string(f->family) + " " + std::string(f->style));
        return out;
    };
    EXPECT_EQ(names(japanese_document_fonts()),
              (std::vector<std::string>{"Shippori Mincho Regular", "BIZ UDMincho Regular", "BIZ UDPGothic Regular",
                                        "BIZ UDPGothic Bold"}));
    EXPECT_EQ(names(japanese_ui_fonts()),
              (std::vector<std::string>{"BIZ UDPGothic Regular", "BIZ UDPGothic Bold", "Shippori Mincho Regular",
                                        "BIZ UDMincho Regular"}));
    EXPECT_EQ(names(chinese_fonts()), (std::vector<std::string>{"Noto Sans CJK SC Regular"}));
}

TEST(FontDb, ConstructionLoadsTheEighteenCompiledFacesInOrder) {
    auto db = empty_db();
    std::vector<std::string> got;
    for (const auto& f : db->faces()) got.push_back(label(f));
    std::vector<std::string> want = {"Source Sans 3 / Regular",
                                     "Source Sans 3 / Semibold",
                                     "Source Sans 3 / Bold",
                                     "Source Sans 3 / Italic",
                                     "Source Serif 4 / Regular",
                                     "Source Serif 4 / Italic",
                                     "Source Serif 4 / Semibold",
                                     "Source Serif 4 / Bold",
                                     "Source Serif 4 / Bold Italic",
                                     "Inter / Regular",
                                     "Inter / Medium",
                                     "Inter / Semi Bold",
                                     "JetBrains Mono / Regular",
                                     "Shippori Mincho / Regular",
                                     "BIZ UDMincho / Regular",
                                     "BIZ UDPGothic / Regular",
                                     "BIZ UDPGothic / Bold",
                                     "Noto Sans CJK SC / Regular"};
    EXPECT_EQ(got, want);
    // Ids are unique and a second database takes new ones.
    auto db2 = empty_db();
    EXPECT_NE(db->faces()[0]->id, db2->faces()[0]->id);
    EXPECT_EQ(db->faces()[1]->legacy, "Source Sans 3 Semibold");
}

TEST(FontFace, MetricsWeightsAndNames) {
    auto db = empty_db();
    auto faces = db->faces();
    const FontFace& regular = *faces[0];
    EXPECT_EQ(regular.units_per_em, 1000);
    EXPECT_GT(regular.ascent, 600);
    EXPECT_GT(regular.descent, 100);
    EXPECT_GT(regular.cap_height, 0);
    EXPECT_GT(regular.x_height, 0);
    EXPECT_EQ(regular.weight, 400);
    EXPECT_FALSE(regular.italic);
    EXPECT_EQ(faces[2]->weight, 700);
    EXPECT_TRUE(faces[3]->italic);
    EXPECT_TRUE(regular.named("SOURCE SANS 3"));
    EXPECT_FALSE(regular.named("Source Sans 3 "));
    EXPECT_TRUE(faces[1]->named("source sans 3 semibold"));
    // The Japanese faces: Shippori Mincho first; BIZ UDMincho carries its localized name.
    EXPECT_EQ(faces[13]->family, "Shippori Mincho");
    EXPECT_TRUE(faces[13]->is_east_asian());
    const FontFace& biz = *faces[14];
    ASSERT_FALSE(biz.local_names.empty());
    EXPECT_EQ(biz.local_names[0].language.substr(0, 2), "ja");
    EXPECT_TRUE(biz.is_east_asian());
    EXPECT_FALSE(regular.is_east_asian());
}

TEST(FontFace, CoverageGlyphsAdvancesOutlines) {
    auto db = empty_db();
    const FontFace& f = *db->faces()[0];
    EXPECT_TRUE(f.covers(U'A'));
    EXPECT_FALSE(f.covers(U'\u4E2D'));
    EXPECT_FALSE(f.covers(U'\U0001F600'));
    uint32_t g = f.glyph_for(U'A');
    EXPECT_NE(g, 0u);
    EXPECT_EQ(f.glyph_for(U'\u4E2D'), 0u);
    EXPECT_GT(f.advance(g), 300);
    EXPECT_EQ(f.advance(face_glyph_count(f) + 5), f.units_per_em * 0.5);
    auto chars = f.chars();
    ASSERT_FALSE(chars.empty());
    EXPECT_TRUE(std::is_sorted(chars.begin(), chars.end()));
    EXPECT_TRUE(std::any_of(chars.begin(), chars.end(), [&](auto& p) { return p.first == U'A' && p.second == g; }));
    EXPECT_TRUE(f.has_layout_tables());
    EXPECT_FALSE(f.has_color_glyphs());
    // Space has no outline; "A" starts with a move above the baseline (y negated).
    EXPECT_TRUE(f.glyph_outline(f.glyph_for(U' ')).empty());
    auto path = f.glyph_outline(g);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front().kind, PathElement::Kind::move);
    auto b = path_bounds(path);
    ASSERT_TRUE(b);
    EXPECT_LT(b->y_min, -500);  // the apex of A, above the baseline
    EXPECT_NEAR(b->y_max, 0, 1);
    // The outline cache answers the same path.
    auto p1 = db->outline(f, g);
    auto p2 = db->outline(f, g);
    EXPECT_EQ(p1.get(), p2.get());
    EXPECT_EQ(*p1, path);
}

// The outline cache holds at most 50,000 outlines: the miss that finds it full empties it, and
// only the outline asked for then stays.
TEST(FontDb, OutlineCacheEmptiesWhenFull) {
    auto db = empty_db();
    const FontFace& f = *db->faces()[0];
    const uint32_t a = f.glyph_for(U'A');
    const auto first = db->outline(f, a);
    // Glyph ids beyond the face draw nothing, so filling the cache is cheap.
    const auto second = db->outline(f, 1'000'000);
    for (uint32_t i = 1; i < 49999; ++i) db->outline(f, 1'000'000 + i);
    EXPECT_EQ(db->outline(f, a).get(), first.get()) << "50,000 outlines fit";
    EXPECT_EQ(db->outline(f, 1'000'000).get(), second.get());
    const auto last = db->outline(f, 2'000'000);  // the cache is full: emptied, then this one
    EXPECT_EQ(db->outline(f, 2'000'000).get(), last.get());
    EXPECT_NE(db->outline(f, 1'000'000).get(), second.get()) << "the full cache was emptied";
    const auto again = db->outline(f, a);
    EXPECT_NE(again.get(), first.get());
    EXPECT_EQ(*again, *first);
}

// Coverage is checked block by block as characters are asked: every BMP character, asked from
// threads that go through the blocks in different orders at once, is covered exactly when the
// face's character list maps it (both ends of every range, every block edge).
TEST(FontFace, CoverageAskedFromManyThreadsMatchesTheCharacterList) {
    auto db = empty_db();
    for (std::size_t at : {std::size_t(0), std::size_t(17)}) {  // Source Sans 3, Noto Sans CJK SC
        const FontFace& f = *db->faces()[at];
        std::vector<bool> listed(0x10000, false);
        for (auto [c, g] : f.chars())
            if (c < 0x10000) listed[c] = true;
        std::vector<std::vector<char32_t>> wrong(4);
        {
            std::vector<std::jthread> askers;
            for (unsigned t = 0; t < 4; ++t)
                askers.emplace_back([&, t] {
                    for (uint32_t k = 0; k < 0x10000; ++k) {
                        // Forwards, backwards, and two strides through the blocks.
                        const uint32_t c = t == 0 ? k : t == 1 ? 0xFFFF - k : (k * (t == 2 ? 977u : 4099u)) & 0xFFFF;
                        if (f.covers(c) != listed[c]) wrong[t].push_back(c);
                    }
                });
        }
        for (const auto& w : wrong)
            EXPECT_TRUE(w.empty()) << f.family << ": first wrong U+" << std::hex << uint32_t(w[0]);
    }
}

TEST(FontFace, CffOutlinesAndColourTables) {
    auto db = empty_db();
    const FontFace& cjk = *db->faces()[17];  // Noto Sans CJK SC: CFF outlines in a collection
    uint32_t g = cjk.glyph_for(U'\u306E');
    ASSERT_NE(g, 0u);
    auto path = cjk.glyph_outline(g);
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(std::any_of(path.begin(), path.end(), [](auto& e) { return e.kind == PathElement::Kind::cubic; }));
    // Beyond the Basic Multilingual Plane coverage is the character map's own answer.
    for (char32_t c : {U'\U00020000', U'\U0002A6D6', U'\U0010FFFD'})
        EXPECT_EQ(cjk.covers(c), cjk.glyph_for(c) != 0) << std::hex << uint32_t(c);

    auto emoji = FontBytes::map_file(kNoto / "NotoColorEmoji.ttf", 64 << 20);
    ASSERT_TRUE(emoji);
    auto found = enumerate_faces(*emoji, face_count(*emoji));
    ASSERT_EQ(found.size(), 1u);
    auto face = make_face(*emoji, 0, found[0].family, found[0].style, found[0].legacy, {});
    ASSERT_TRUE(face);
    EXPECT_TRUE(face->has_color_glyphs());
    EXPECT_TRUE(face->covers(U'\U0001F600'));
    EXPECT_TRUE(is_colour_emoji(*face));
}

// A mapped font whose pages were let go reads as before: its bytes are the file's and a face made
// from it before draws the same outline after, whether that face or a new one asks.
TEST(FontBytes, MappedFontReadsAlikeAfterItsPagesGo) {
    const auto file = testdata("fonts/SourceSans3VF-Upright.otf");
    const std::vector<uint8_t> on_disk = read_bytes(file);
    auto mapped = FontBytes::map_file(file, 64 << 20);
    ASSERT_TRUE(mapped);
    auto found = enumerate_faces(*mapped, face_count(*mapped));
    ASSERT_FALSE(found.empty());
    auto face = make_face(*mapped, 0, found[0].family, found[0].style, found[0].legacy, {});
    ASSERT_TRUE(face);
    const uint32_t g = face->glyph_for(U'g');
    ASSERT_NE(g, 0u);
    const auto outline = face->glyph_outline(g);
    ASSERT_FALSE(outline.empty());

    FontBytes::release_mapped_pages();
    EXPECT_TRUE(std::equal(mapped->bytes().begin(), mapped->bytes().end(), on_disk.begin(), on_disk.end()));
    EXPECT_EQ(face->glyph_outline(g), outline);
    auto again = make_face(*mapped, 0, found[0].family, found[0].style, found[0].legacy, {});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->glyph_outline(again->glyph_for(U'g')), outline);
    // Letting go again with no mapping left holds nothing up.
    mapped.reset();
    face.reset();
    again.reset();
    FontBytes::release_mapped_pages();
}

TEST(FontFace, VariableInstancesTakeWeightAndItalicFromAxes) {
    auto bytes = FontBytes::from_vector(read_bytes(testdata("fonts/SourceSans3VF-Upright.otf")));
    auto found = enumerate_faces(bytes, face_count(bytes));
    ASSERT_GT(found.size(), 2u);  // one face per named instance
    for (const auto& f : found) {
        EXPECT_EQ(f.family, "SourceSans3VF");
        ASSERT_EQ(f.variations.size(), 1u);
        EXPECT_EQ(tag_text(f.variations[0].tag), "wght");
    }
    uint32_t wght = make_tag("wght"), ital = make_tag("ital"), slnt = make_tag("slnt"), wdth = make_tag("wdth");
    struct Case {
        std::vector<Variation> v;
        std::string style;
        float weight;
        bool italic;
    } cases[] = {
        {{{wght, 650}}, "Regular", 650, false},
        {{{wdth, 80}}, "Black", 900, false},
        {{{ital, 0.5f}}, "Regular", 400, true},
        {{{ital, 0.49f}}, "Italic", 400, false},
        {{{slnt, -12}}, "Regular", 400, true},
        {{{slnt, -0.05f}}, "Regular", 400, false},
        {{{slnt, -12}, {ital, 0}}, "Regular", 400, false},
    };
    for (const auto& c : cases) {
        auto f = make_face(bytes, 0, "Source Sans 3", c.style, "Source Sans 3", c.v);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->weight, c.weight) << c.style;
        EXPECT_EQ(f->italic, c.italic) << c.style;
    }
    // The instance's location follows the axis; a heavier instance has wider glyphs.
    auto light = make_face(bytes, 0, "S", "Regular", "S", {{wght, 200}});
    auto heavy = make_face(bytes, 0, "S", "Regular", "S", {{wght, 900}});
    ASSERT_EQ(light->location.size(), 1u);
    EXPECT_EQ(light->location[0], 0);  // 200 is the axis default
    EXPECT_GT(heavy->location[0], 0);
    uint32_t g = light->glyph_for(U'H');
    EXPECT_LT(light->advance(g), heavy->advance(g));
    EXPECT_NE(light->glyph_outline(g), heavy->glyph_outline(g));
}

TEST(FontFace, HandMadeFontsFallBackToDefaults) {
    // No cap height or x height; units per em 0 stored as 1.
    auto bytes = make_sfnt({{"head", head_table(0)}, {"hhea", hhea_table(800, -200, 0)}});
    auto f = make_face(FontBytes::from_vector(bytes), 0, "T", "Regular", "T", {});
    ASSERT_TRUE(f);
    EXPECT_EQ(f->units_per_em, 1);
    EXPECT_EQ(f->cap_height, 0.72 * f->ascent);
    EXPECT_EQ(f->x_height, 0.5 * f->ascent);
    EXPECT_FALSE(f->covers(U'A'));
    EXPECT_EQ(f->glyph_for(U'A'), 0u);
    EXPECT_TRUE(f->chars().empty());
    EXPECT_TRUE(f->glyph_outline(0).empty());
    // A face at an index the data does not hold cannot be built.
    EXPECT_FALSE(make_face(FontBytes::from_vector(bytes), 1, "T", "Regular", "T", {}));
    EXPECT_FALSE(make_face(FontBytes::from_vector({1, 2, 3}), 0, "T", "Regular", "T", {}));
    // GSUB of 9 bytes is no layout table, of 10 it is.
    auto g9 =
        make_face(FontBytes::from_vector(make_sfnt({{"head", head_table(1000)}, {"GSUB", std::vector<uint8_t>(9)}})), 0,
                  "T", "R", "T", {});
    auto g10 =
        make_face(FontBytes::from_vector(make_sfnt({{"head", head_table(1000)}, {"GSUB", std::vector<uint8_t>(10)}})),
                  0, "T", "R", "T", {});
    EXPECT_FALSE(g9->has_layout_tables());
    EXPECT_TRUE(g10->has_layout_tables());
}

TEST(FontFace, DefaultInstanceTakesTheDeclaredWeightClassAsItIs) {
    // Whatever the class says, and whatever the style name says: a class of 0 stays 0.
    for (uint16_t cls : {0, 1, 250, 400, 950}) {
        auto bytes = make_sfnt({{"head", head_table(1000)}, {"OS/2", os2_table(96, 800, 200, cls)}});
        auto f = make_face(FontBytes::from_vector(bytes), 0, "T", "Bold", "T", {});
        ASSERT_TRUE(f);
        EXPECT_EQ(f->weight, float(cls)) << cls;
    }
}

TEST(FaceRef, OneHandlePerFaceFromAnyThread) {
    auto db = empty_db();
    FacePtr f = db->faces()[4];
    FaceRef a, b;
    std::thread t1([&] { a = FaceRef::of(f); });
    std::thread t2([&] { b = FaceRef::of(f); });
    t1.join();
    t2.join();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.get(), f.get());
    EXPECT_EQ(a.debug(), "FontFace(Source Serif 4 Regular)");
    EXPECT_EQ(last_resort_face()->family, "Source Sans 3");
    EXPECT_EQ(last_resort_face().get(), last_resort_face().get());
}

TEST(FontDb, FaceLookupByFamilyAndStyle) {
    auto db = empty_db();
    struct Case {
        const char* family;
        const char* style;
        const char* want;
    } cases[] = {
        {"Source Serif 4", "Semibold", "Source Serif 4 / Semibold"},
        {"Source Serif 4", "SemiBold", "Source Serif 4 / Semibold"},
        {"Source Serif 4", "Semi-Bold", "Source Serif 4 / Semibold"},
        // Family names compare without ASCII case: every style of the family is a candidate,
        // not only the four basic styles its legacy name keeps together.
        {"source serif 4", "Semi-Bold", "Source Serif 4 / Semibold"},
        {"SOURCE SANS 3", "Semibold", "Source Sans 3 / Semibold"},
        {"source serif 4", "Italic", "Source Serif 4 / Italic"},
        {"Source Sans 3", "Black", "Source Sans 3 / Bold"},
        {"Inter", "Italic", "Inter / Regular"},
        {"No Such Family", "Regular", "Source Sans 3 / Regular"},
        {"No Such Family", "Bold Italic", "Source Sans 3 / Italic"},
        {"Source Sans 3 Semibold", "Regular", "Source Sans 3 / Semibold"},
        {"BIZ UD明朝", "Regular", "BIZ UDMincho / Regular"},
    };
    for (const auto& c : cases) EXPECT_EQ(label(db->face(c.family, c.style)), c.want) << c.family << " " << c.style;
    EXPECT_FALSE(db->find("No Such Family", "Regular"));
    EXPECT_TRUE(db->has_family("BIZ UD明朝"));
    EXPECT_EQ(db->english_family("BIZ UD明朝"), "BIZ UDMincho");
    EXPECT_FALSE(db->has_family("No Such Family"));
    // A localized name compares without ASCII case, like every font name.
    EXPECT_EQ(db->english_family("biz ud明朝"), "BIZ UDMincho");
    EXPECT_TRUE(db->has_family("Biz UD明朝"));
    EXPECT_EQ(label(db->face("biz ud明朝", "Regular")), "BIZ UDMincho / Regular");
    EXPECT_EQ(db->english_family("BIZ UD明"), std::nullopt);
}

TEST(FontDb, InstancesFromStyleAxisValues) {
    TempDir dir;
    dir.link({testdata("fonts/SourceSans3VF-Upright.otf")});
    auto db = FontDb::with_font_dirs({dir.path});
    // One face per named instance of the variable font.
    auto bytes = FontBytes::from_vector(read_bytes(dir.path / "SourceSans3VF-Upright.otf"));
    auto found = enumerate_faces(bytes, face_count(bytes));
    EXPECT_EQ(db->add_fonts({bytes}), found.size());
    EXPECT_EQ(db->add_fonts({bytes}), 0u);
    size_t before = db->face_count();
    auto inst = db->find("SourceSans3VF", "Light {wght:650}");
    ASSERT_TRUE(inst);
    EXPECT_EQ(inst->weight, 650);
    EXPECT_EQ(inst->style, "Light {wght:650}");
    EXPECT_EQ(db->face_count(), before + 1);
    EXPECT_EQ(db->find("SourceSans3VF", "Light {wght:650}").get(), inst.get());
    // On a font without axes the axis values are ignored.
    EXPECT_EQ(label(db->find("Inter", "Regular {wght:650}")), "Inter / Regular");
    for (const char* bad : {"Regular {wght 650}", "Regular {wght:abc}", "Regular {weight:650}"})
        EXPECT_FALSE(db->find("SourceSans3VF", bad)) << bad;
}

TEST(FontDb, CatalogueLoadsFamiliesOnDemand) {
    TempDir dir;
    fs::create_directories(dir.path / "sub");
    fs::create_symlink(kLiberation / "LiberationSerif-Regular.ttf", dir.path / "sub" / "LiberationSerif-Regular.ttf");
    fs::create_symlink(kLiberation / "LiberationSerif-Bold.ttf", dir.path / "LiberationSerif-Bold.TTF");
    fs::create_symlink(dir.path / "sub", dir.path / "again");  // reachable twice: walked once
    dir.write(".ttf", read_bytes(kLiberation / "LiberationSans-Regular.ttf"));
    dir.write("notes.woff", read_bytes(kLiberation / "LiberationSans-Regular.ttf"));
    auto db = FontDb::with_font_dirs({dir.path, dir.path});
    size_t before = db->face_count();
    auto cat = db->catalog();
    ASSERT_EQ(cat.size(), 2u);
    EXPECT_EQ(db->catalog_generation(), 1u);
    EXPECT_EQ(db->face_count(), before);  // cataloguing loads nothing
    EXPECT_TRUE(db->has_family("liberation serif"));
    EXPECT_FALSE(db->has_family("Liberation Sans"));
    EXPECT_EQ(label(db->face("Liberation Serif", "Bold")), "Liberation Serif / Bold");
    EXPECT_EQ(db->face_count(), before + 2);  // the whole family at once
    EXPECT_TRUE(db->load_cataloged("Liberation Serif"));
    EXPECT_FALSE(db->load_cataloged("Nothing Like It"));
    EXPECT_EQ(db->generation(), 0u);
    // A preview face is made for the call and not added.
    size_t n = db->face_count();
    auto p1 = db->unshared_face("Liberation Serif");
    auto p2 = db->unshared_face("Liberation Serif");
    ASSERT_TRUE(p1 && p2);
    EXPECT_NE(p1->id, p2->id);
    EXPECT_EQ(p1->style, "Regular");
    EXPECT_EQ(db->face_count(), n);
}

// A family is loaded from its whole files however large they are: a font file of more than
// 40 MiB (a large East Asian collection) still gives the family its faces.
TEST(FontDb, CatalogueLoadsFamiliesFromLargeFiles) {
    TempDir dir;
    {
        const auto bytes = read_bytes(kLiberation / "LiberationSerif-Regular.ttf");
        std::ofstream big(dir.path / "LiberationSerif-Regular.ttf", std::ios::binary);
        big.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        big.seekp(41'943'040 + 4096);  // past 40 MiB, the rest of the file zeros after the font
        big.put('\0');
    }
    ASSERT_GT(fs::file_size(dir.path / "LiberationSerif-Regular.ttf"), 41'943'040u);
    auto db = FontDb::with_font_dirs({dir.path});
    EXPECT_TRUE(db->load_cataloged("Liberation Serif"));
    EXPECT_EQ(label(db->face("Liberation Serif", "Regular")), "Liberation Serif / Regular");
}

// A font menu previews a family that is not loaded from a face made for the call; a loaded
// family is previewed from its own Regular face.
TEST(FontDb, PreviewFacesLoadNothing) {
    TempDir dir;
    dir.link({kLiberation / "LiberationSerif-Bold.ttf", kLiberation / "LiberationSerif-Regular.ttf"});
    auto db = FontDb::with_font_dirs({dir.path});
    const size_t before = db->face_count();
    auto p1 = db->preview_face("Liberation Serif");
    ASSERT_TRUE(p1);
    EXPECT_EQ(label(p1), "Liberation Serif / Regular");
    EXPECT_EQ(db->face_count(), before) << "previewing loads nothing";
    EXPECT_FALSE(db->find("Liberation Serif", "Regular"));
    EXPECT_NE(db->preview_face("Liberation Serif")->id, p1->id);
    EXPECT_FALSE(db->preview_face("No Such Family"));
    // The compiled-in faces are loaded: their own Regular face, also through a localized name.
    EXPECT_EQ(db->preview_face("Source Serif 4").get(), db->find("Source Serif 4", "Regular").get());
    EXPECT_EQ(db->preview_face("BIZ UD明朝").get(), db->find("BIZ UDMincho", "Regular").get());
}

TEST(FontDb, AddFontsSkipsLoadedFacesAndBrokenCollections) {
    auto db = empty_db();
    auto serif = FontBytes::from_vector(read_bytes(kLiberation / "LiberationSerif-Regular.ttf"));
    EXPECT_EQ(db->add_fonts({serif, serif}), 1u);
    EXPECT_EQ(db->add_fonts({serif}), 0u);
    // A collection that announces more faces than its length holds adds nothing.
    std::vector<uint8_t> ttc = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 3, 0, 0, 0, 16};
    EXPECT_EQ(face_count(FontBytes::from_vector(ttc)), 0u);
    EXPECT_EQ(db->add_fonts({FontBytes::from_vector(ttc)}), 0u);
}

TEST(FontDb, FamilyLists) {
    auto db = empty_db();
    std::vector<std::string> want = {"BIZ UDMincho",           "BIZ UDPGothic",   "Inter",
                                     "Inter Medium",           "Inter Semi Bold", "JetBrains Mono",
                                     "Noto Sans CJK SC",       "Shippori Mincho", "Source Sans 3",
                                     "Source Sans 3 Semibold", "Source Serif 4",  "Source Serif 4 Semibold"};
    EXPECT_EQ(db->families(), want);
    EXPECT_EQ(db->families_in("en"), want);
    auto ja = db->families_in("ja");
    EXPECT_TRUE(std::find(ja.begin(), ja.end(), "BIZ UD\u660E\u671D") != ja.end());
    EXPECT_TRUE(std::find(ja.begin(), ja.end(), "BIZ UDMincho") == ja.end());
    EXPECT_TRUE(std::is_sorted(want.begin(), want.end(), [](auto& a, auto& b) {
        std::string la = a, lb = b;
        for (auto& c : la) c = char(std::tolower(c));
        for (auto& c : lb) c = char(std::tolower(c));
        return la < lb;
    }));
    EXPECT_EQ(db->east_asian_families(),
              (std::vector<std::string>{"BIZ UDMincho", "BIZ UDPGothic", "Noto Sans CJK SC", "Shippori Mincho"}));
    auto pairs = db->localized_names("ja");
    EXPECT_TRUE(std::any_of(pairs.begin(), pairs.end(), [](auto& p) { return p.first == "BIZ UDMincho"; }));
}

// Names that differ only in ASCII case are one family, in the form met first (a loaded face's
// before a catalogue entry's); a difference in a letter outside ASCII keeps both, side by side.
TEST(FontDb, FamilyListFoldsAsciiCaseOnly) {
    TempDir dir;
    auto font = [](const std::u16string& family) {
        return make_sfnt({{"head", head_table(1000)}, {"name", name_table({{1, family}, {2, u"Regular"}})}});
    };
    dir.write("a.ttf", font(u"SOURCE SANS 3"));
    dir.write("b.ttf", font(u"\u00C9clair"));
    dir.write("c.ttf", font(u"\u00E9clair"));
    dir.write("d.ttf", font(u"JETBRAINS mono"));
    auto db = FontDb::with_font_dirs({dir.path});
    ASSERT_EQ(db->catalog().size(), 4u);
    auto names = db->families();
    auto at = [&](std::string_view n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_EQ(std::count(names.begin(), names.end(), "Source Sans 3"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "SOURCE SANS 3"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "JETBRAINS mono"), 0);
    ASSERT_LT(at("\u00C9clair"), std::ssize(names));
    ASSERT_LT(at("\u00E9clair"), std::ssize(names));
    EXPECT_EQ(std::abs(at("\u00C9clair") - at("\u00E9clair")), 1);
}

// The catalogue gives a family's files only for its name as the files spell it, the family's or
// a legacy one; once loaded, the family answers to its name in any ASCII case.
TEST(FontDb, CatalogueFamiliesAreLoadedByTheirExactNames) {
    TempDir dir;
    dir.link({kLiberation / "LiberationSerif-Regular.ttf", kLiberation / "LiberationSerif-Bold.ttf"});
    struct Case {
        const char* name;
        bool loads;
    };
    for (const Case c : {Case{"Liberation Serif", true}, Case{"LIBERATION SERIF", false},
                         Case{"liberation serif", false}, Case{"Liberation", false}}) {
        SCOPED_TRACE(c.name);
        auto db = FontDb::with_font_dirs({dir.path});
        const size_t before = db->face_count();
        EXPECT_EQ(db->load_cataloged(c.name), c.loads);
        EXPECT_EQ(db->face_count(), before + (c.loads ? 2 : 0));
        if (!c.loads) continue;
        EXPECT_TRUE(db->load_cataloged("LIBERATION SERIF"));
        EXPECT_EQ(db->face_count(), before + 2);
    }
}

namespace {

void push16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void push32(std::vector<uint8_t>& b, uint32_t v) {
    push16(b, uint16_t(v >> 16));
    push16(b, uint16_t(v));
}

// A character map of one Windows Unicode subtable: format 4 for the segments (first, last,
// glyph of first), which must end with one whose last is U+FFFF, or format 12 for groups.
std::vector<uint8_t> cmap_table(uint16_t format, const std::vector<std::array<uint32_t, 3>>& ranges) {
    std::vector<uint8_t> sub;
    if (format == 4) {
        const uint16_t n = uint16_t(ranges.size());
        push16(sub, 4);
        push16(sub, uint16_t(16 + 8 * n));
        push16(sub, 0);
        push16(sub, uint16_t(2 * n));
        uint16_t range = 2, selector = 0;
        while (range * 2 <= 2 * n) range *= 2, ++selector;
        push16(sub, range);
        push16(sub, selector);
        push16(sub, uint16_t(2 * n - range));
        for (const auto& r : ranges) push16(sub, uint16_t(r[1]));
        push16(sub, 0);
        for (const auto& r : ranges) push16(sub, uint16_t(r[0]));
        for (const auto& r : ranges) push16(sub, uint16_t(r[2] - r[0]));  // glyph = code + delta, mod 65,536
        for (std::size_t i = 0; i < ranges.size(); ++i) push16(sub, 0);
    } else {
        push16(sub, 12);
        push16(sub, 0);
        push32(sub, uint32_t(16 + 12 * ranges.size()));
        push32(sub, 0);
        push32(sub, uint32_t(ranges.size()));
        for (const auto& r : ranges) {
            push32(sub, r[0]);
            push32(sub, r[1]);
            push32(sub, r[2]);
        }
    }
    std::vector<uint8_t> t;
    push16(t, 0);
    push16(t, 1);
    push16(t, 3);
    push16(t, format == 4 ? 1 : 10);
    push32(t, 12);
    t.insert(t.end(), sub.begin(), sub.end());
    return t;
}

std::vector<uint8_t> maxp_table(uint16_t glyphs) {
    std::vector<uint8_t> t;
    push32(t, 0x00005000);
    push16(t, glyphs);
    return t;
}

}  // namespace

// Coverage of the Basic Multilingual Plane follows the character map exactly: a mapping to glyph
// 0 covers nothing, the last code point U+FFFF counts like any other, and a code point beyond the
// plane is answered by its own look-up.
TEST(FontFace, CoverageFollowsTheCharacterMapToItsEdges) {
    auto face = [](uint16_t format, const std::vector<std::array<uint32_t, 3>>& ranges) {
        auto bytes = make_sfnt({{"head", head_table(1000)},
                                {"hhea", hhea_table(800, -200, 0)},
                                {"maxp", maxp_table(10)},
                                {"cmap", cmap_table(format, ranges)}});
        return make_face(FontBytes::from_vector(bytes), 0, "T", "Regular", "T", {});
    };
    const auto to_nothing = face(4, {{0x41, 0x41, 0}, {0xFFFF, 0xFFFF, 0}});
    ASSERT_TRUE(to_nothing);
    EXPECT_FALSE(to_nothing->covers(U'A')) << "a mapping to glyph 0 covers nothing";

    const auto edge = face(4, {{0x41, 0x42, 3}, {0xFFFF, 0xFFFF, 5}});
    ASSERT_TRUE(edge);
    EXPECT_TRUE(edge->covers(U'A'));
    EXPECT_TRUE(edge->covers(U'B'));
    EXPECT_FALSE(edge->covers(U'C'));
    EXPECT_EQ(edge->glyph_for(0xFFFF), 5u);
    EXPECT_TRUE(edge->covers(0xFFFF)) << "the plane's last code point";
    EXPECT_FALSE(edge->covers(0xFFFE));

    const auto beyond = face(12, {{0x41, 0x41, 2}, {0x1F600, 0x1F600, 3}});
    ASSERT_TRUE(beyond);
    EXPECT_TRUE(beyond->covers(U'A'));
    EXPECT_TRUE(beyond->covers(U'\U0001F600'));
    EXPECT_FALSE(beyond->covers(0xF600)) << "a code point beyond the plane sets no bit of one inside it";
    EXPECT_FALSE(beyond->covers(U'\U0001F601'));

    // Surrogates that a broken map gives glyphs are no characters of the face's list.
    const auto broken = face(4, {{0x41, 0x41, 3}, {0xD800, 0xD801, 4}, {0xDFFF, 0xDFFF, 6}, {0xFFFF, 0xFFFF, 0}});
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->chars(), (std::vector<std::pair<char32_t, uint32_t>>{{U'A', 3}}));
}
