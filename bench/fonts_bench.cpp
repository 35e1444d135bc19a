// Fonts: start-up of the database and of the catalogue, shaping through our path against raw
// hb_shape on the same font and text, fallback look-ups with a warm cache, document font resolution.
#include <benchmark/benchmark.h>
#include <hb.h>

#include <string>

#include "fonts/fontdb.hpp"
#include "fonts/shape.hpp"
#include "fonts/word.hpp"

using namespace quirewell::fonts;

namespace {

const std::string kLatin =
    "Typography is the art and technique of arranging type to make written language legible, readable and "
    "appealing when displayed. The arrangement of type involves selecting typefaces, point sizes, line lengths, "
    "line-spacing, and letter-spacing, and adjusting the space between pairs of letters. ";
// Arabic letters take two bytes each in UTF-8, so the throughput worked out from text.size()
// counts bytes, not letters, and is best compared between the two shapers on the same text.
const std::string kArabic =
    "\u0627\u0644\u0637\u0628\u0627\u0639\u0629 \u0647\u064A \u0641\u0646 \u062A\u0631\u062A\u064A\u0628 "
    "\u0627\u0644\u062D\u0631\u0648\u0641 \u0644\u062C\u0639\u0644 \u0627\u0644\u0644\u063A\u0629 "
    "\u0627\u0644\u0645\u0643\u062A\u0648\u0628\u0629 \u0645\u0642\u0631\u0648\u0621\u0629 ";

// The face is built from index 0 of the file with the names enumerated at found[0], so index and
// names must go on meaning the same face. Callers do this before their loops, which keeps mapping
// and enumeration out of the shaping times.
FacePtr face_of(const char* path) {
    auto bytes = FontBytes::map_file(path, 64 << 20);
    auto found = enumerate_faces(*bytes, face_count(*bytes));
    return make_face(*bytes, 0, found[0].family, found[0].style, found[0].legacy, {});
}

// Each pass makes and drops a database given no font folders.
void BM_DatabaseStart(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(FontDb::with_font_dirs({}));
}
BENCHMARK(BM_DatabaseStart)->Unit(benchmark::kMillisecond);

void BM_CatalogueOfSystemFolders(benchmark::State& state) {
    for (auto _ : state) {
        // A new database on each pass, so a catalogue held by the previous one cannot be reused;
        // making it is part of the time.
        auto db = FontDb::with_font_dirs(system_font_dirs());
        db->ensure_catalog();
        state.counters["faces"] = double(db->catalog().size());
    }
}
BENCHMARK(BM_CatalogueOfSystemFolders)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first character that no font covers: the file stage reads every catalogued file of the
// system folders once for its coverage.
void BM_FirstUncoveredCharacter(benchmark::State& state) {
    for (auto _ : state) {
        auto db = FontDb::with_font_dirs(system_font_dirs());
        db->ensure_catalog();
        // U+F0123 lies in a Unicode private use plane, where no standard character is assigned, so
        // ordinary fonts have no glyph for it.
        benchmark::DoNotOptimize(db->system_fallback(U'\U000F0123'));
    }
}
BENCHMARK(BM_FirstUncoveredCharacter)->Unit(benchmark::kMillisecond)->Iterations(2);

// Registering the faces of a large collection as a user font (the start-up route of a user with
// added fonts): every face is built and its character map tested.
void BM_AddUserFont(benchmark::State& state) {
    auto bytes = FontBytes::map_file("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 64 << 20);
    if (!bytes) {
        state.SkipWithError("no Noto Sans CJK collection");
        return;
    }
    // The collection is mapped once, above. The database is new on each pass, so the faces are
    // never added on top of those from an earlier pass; BM_DatabaseStart gives the cost of that
    // empty database alone.
    for (auto _ : state) {
        auto db = FontDb::with_font_dirs({});
        benchmark::DoNotOptimize(db->add_user_faces("NotoSansCJK-Regular.ttc", *bytes, std::nullopt));
    }
}
BENCHMARK(BM_AddUserFont)->Unit(benchmark::kMillisecond);

void shape_ours(benchmark::State& state, const char* path, const std::string& text) {
    FacePtr face = face_of(path);
    for (auto _ : state) benchmark::DoNotOptimize(shape(*face, text, {}, same_char));
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}

// The baseline for shape_ours: font and buffer are made once, before the loop, so a pass pays for
// filling the buffer and shaping, not for loading.
void shape_raw(benchmark::State& state, const char* path, const std::string& text) {
    hb_blob_t* blob = hb_blob_create_from_file(path);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    hb_buffer_t* buf = hb_buffer_create();
    for (auto _ : state) {
        hb_buffer_clear_contents(buf);
        hb_buffer_add_utf8(buf, text.data(), int(text.size()), 0, int(text.size()));
        // Clearing the buffer also dropped its direction, script and language. They have to be
        // guessed again after the text is added and before hb_shape, which needs the direction.
        hb_buffer_guess_segment_properties(buf);
        hb_shape(font, buf, nullptr, 0);
        unsigned n = 0;
        benchmark::DoNotOptimize(hb_buffer_get_glyph_positions(buf, &n));
    }
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
    // HarfBuzz objects are reference counted: the font holds the face and the face holds the blob,
    // so each call here gives up only this function's own reference.
    hb_buffer_destroy(buf);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}

constexpr const char* kSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
constexpr const char* kNaskh = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";
// Each text is registered with both shapers on the same font file; keep the pairs matched or the
// comparison means nothing.
BENCHMARK_CAPTURE(shape_ours, latin, kSerif, kLatin);
BENCHMARK_CAPTURE(shape_raw, latin, kSerif, kLatin);
BENCHMARK_CAPTURE(shape_ours, arabic, kNaskh, kArabic);
BENCHMARK_CAPTURE(shape_raw, arabic, kNaskh, kArabic);

void BM_FallbackWarm(benchmark::State& state) {
    FontDb& db = FontDb::global();
    FacePtr base = db.face("Source Serif 4", "Regular");
    const char32_t chars[] = {U'\u65E5', U'\u0E2A', U'\u05D0', U'\U0001F600',
                              U'\u0915', U'\u4E2D', U'\u0627', U'\u2603'};
    // Looks up every character once with the same base face and flags as the timed loop, so first
    // look-ups fall outside the measurement.
    for (char32_t c : chars) db.fallback_styled(c, base->id, false, false);
    size_t i = 0;
    // The 8 is the length of chars and must change with it; the tenth look-up, with i at 9, takes
    // chars[1].
    for (auto _ : state) benchmark::DoNotOptimize(db.fallback_styled(chars[i++ % 8], base->id, false, false));
}
BENCHMARK(BM_FallbackWarm);

void BM_ResolveWarm(benchmark::State& state) {
    // One untimed call first, so the loop measures repeated resolution of the same name.
    word::resolve("Calibri", false, false);
    for (auto _ : state) benchmark::DoNotOptimize(word::resolve("Calibri", false, false));
}
BENCHMARK(BM_ResolveWarm);

}  // namespace
