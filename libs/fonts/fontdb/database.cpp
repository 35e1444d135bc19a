// The database: construction, loaded faces, lookups by family and style, the outline cache.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "fonts/compiled.hpp"
#include "fonts/fontdb/state.hpp"
#include "fonts/name_table.hpp"

namespace quirewell::fonts {

using base::ascii_iequal;

bool family_is(const FontFace& f, std::string_view name) { return ascii_iequal(f.family, name); }

namespace {

// Builds every face of the Found records over one file's bytes.
std::vector<FacePtr> build_faces(const FontBytes& bytes, std::vector<Found> found) {
    // A record that make_face refuses is left out without affecting the others.
    std::vector<FacePtr> out;
    for (auto& r : found) {
        auto f = make_face(bytes, r.index, r.family, r.style, r.legacy, r.variations);
        if (!f) continue;
        f->local_names = std::move(r.local_names);
        out.push_back(std::move(f));
    }
    return out;
}

}  // namespace

// An empty variable counts as unset. XDG_DATA_HOME replaces only ~/.local/share/fonts, while
// ~/.fonts is added whenever HOME is set. The folders need not exist, since the scan passes over
// those it cannot open.
std::vector<std::filesystem::path> system_font_dirs() {
    std::vector<std::filesystem::path> dirs = {"/usr/share/fonts", "/usr/local/share/fonts"};
    const char* home = std::getenv("HOME");
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg)
        dirs.push_back(std::filesystem::path(xdg) / "fonts");
    else if (home && *home)
        dirs.push_back(std::filesystem::path(home) / ".local/share/fonts");
    if (home && *home) dirs.push_back(std::filesystem::path(home) / ".fonts");
    return dirs;
}

// Gives a different seed at each call, from any thread. The atomic counter hands out distinct
// values of n, and both the multiplication by an odd constant and the scrambling are reversible on
// 64 bits, so distinct n cannot end in the same key.
HashSeed HashSeed::random() {
    // One draw from the system per process (a draw costs some 20 µs, four maps a database); each
    // seed after it is that key stepped on and scrambled.
    static const HashSeed key = [] {
        std::random_device device;
        auto word = [&] { return (uint64_t(device()) << 32) ^ uint64_t(device()); };
        return HashSeed{word(), word()};
    }();
    static std::atomic<uint64_t> count{0};
    auto scramble = [](uint64_t z) {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    };
    const uint64_t n = count.fetch_add(1) + 1;
    return {scramble(key.k0 + n * 0x9e3779b97f4a7c15ULL), scramble(key.k1 + n * 0x9e3779b97f4a7c15ULL)};
}

// The hash must be in place before the first insertion, as a map cannot change it later. The
// outline cache gets its own in the initialiser; the other maps sit inside members already built,
// so each is replaced by an empty map with its own seed.
FontDb::State::State() : outlines(0, PairHash{HashSeed::random()}) {
    fallback_cache.entries = decltype(fallback_cache.entries)(0, FallbackKeyHash{HashSeed::random()});
    ea_fallback_cache.entries = decltype(ea_fallback_cache.entries)(0, EaKeyHash{HashSeed::random()});
    coverage_index.tried_chars = decltype(coverage_index.tried_chars)(0, CharHash{HashSeed::random()});
}

// No lock is needed, as no other thread can know the object yet. The order of loading matters:
// fallback breaks ties by list order, and face() returns the front of the list when even Source
// Sans 3 is missing. Unlike add_fonts, nothing here drops faces with equal names.
FontDb::FontDb(std::vector<std::filesystem::path> dirs) : s_(std::make_unique<State>()) {
    s_->dirs = std::move(dirs);
    for (const auto& file : compiled::builtin_files()) {
        FontBytes bytes = FontBytes::from_static(file.bytes);
        for (auto& f : build_faces(bytes, enumerate_faces(bytes, fonts::face_count(bytes)))) s_->faces.push_back(f);
    }
    auto rows = japanese_document_fonts();
    for (const TolvaneFont* r : chinese_fonts()) rows.push_back(r);
    for (const TolvaneFont* r : rows) {
        FontBytes bytes = FontBytes::from_static(r->data);
        for (auto& f : build_faces(bytes, enumerate_faces(bytes, fonts::face_count(bytes)))) s_->faces.push_back(f);
    }
}

FontDb::~FontDb() = default;

std::unique_ptr<FontDb> FontDb::with_font_dirs(std::vector<std::filesystem::path> dirs) {
    return std::make_unique<FontDb>(std::move(dirs));
}

FontDb& FontDb::global() {
    static FontDb db(system_font_dirs());
    return db;
}

// Only the pointers are copied, so a caller can walk the list without a lock, and its faces stay
// alive even if they are removed from the database meanwhile.
std::vector<FacePtr> FontDb::faces() const {
    std::shared_lock lock(s_->faces_lock);
    return s_->faces;
}

size_t FontDb::face_count() const {
    std::shared_lock lock(s_->faces_lock);
    return s_->faces.size();
}

uint64_t FontDb::generation() const { return s_->generation.load(); }
uint32_t FontDb::catalog_generation() const { return s_->catalog_generation.load(); }

namespace {

// The caller holds faces_lock, since the candidates point into the list. Legacy names are looked
// at only when no family name matches. A style equal after norm wins outright; otherwise the
// nearest weight does, with 1000 added for the wrong slant. For weight 700 italic, an upright 700
// scores 1000 and an italic 400 scores 300, so the italic is chosen.
FacePtr find_plain(const std::vector<FacePtr>& faces, std::string_view family, std::string_view style) {
    std::vector<const FacePtr*> cands;
    for (const auto& f : faces)
        if (ascii_iequal(f->family, family)) cands.push_back(&f);
    if (cands.empty())
        for (const auto& f : faces)
            if (ascii_iequal(f->legacy, family)) cands.push_back(&f);
    if (cands.empty()) return nullptr;
    std::string s = norm(style);
    for (const FacePtr* f : cands)
        if (norm((*f)->style) == s) return *f;
    float w = style_weight(style);
    bool it = style_italic(style);
    // Scores compare as a total order; NaN sorts last and ties keep the earlier face.
    auto key = [](float v) { return std::isnan(v) ? std::numeric_limits<float>::infinity() : v; };
    const FacePtr* best = nullptr;
    float best_score = 0;
    for (const FacePtr* f : cands) {
        float score = key(std::abs((*f)->weight - w) + ((*f)->italic != it ? 1000.0f : 0.0f));
        if (!best || score < best_score) {
            best = f;
            best_score = score;
        }
    }
    return best ? *best : nullptr;
}

}  // namespace

// A plain style is a search of the loaded faces. One with axis values in braces may create a new
// face at those coordinates and add it to the list, so this can change the database. Null means no
// such family, axis text that does not parse, or a face that could not be made.
FacePtr FontDb::find(std::string_view family, std::string_view style) {
    size_t brace = style.find('{');
    if (brace == std::string_view::npos) {
        std::shared_lock lock(s_->faces_lock);
        return find_plain(s_->faces, family, style);
    }
    {
        // A face made earlier carries the full style text, so asking again with the same text
        // returns it. The text is compared as written: "{wght:650}" and "{wght:650.0}" are two
        // faces.
        std::shared_lock lock(s_->faces_lock);
        for (const auto& f : s_->faces)
            if (f->named(family) && f->style == style) return f;
    }
    // For "Bold {wght:650,wdth:90}" this looks up "Bold". The text before the brace has no brace
    // itself, so the recursion is one level deep. The shared lock above is released first, because
    // a thread must not lock a shared mutex it already holds.
    FacePtr base = find(family, std::string(base::trim_white_space(style.substr(0, brace))));
    if (!base) return nullptr;
    auto sf = sfnt::Font::open(base->data.bytes(), base->index);
    auto fvar = sf ? detail::read_fvar(*sf) : std::nullopt;
    // A font without axes is returned as it is, and its axis text is not even checked.
    if (!fvar || fvar->axes.empty()) return base;
    // Starting from the base face's own coordinates keeps the axes that the style does not
    // mention.
    std::vector<Variation> coords = base->variations;
    std::string_view rest = style.substr(brace + 1);
    while (!rest.empty() && rest.back() == '}') rest.remove_suffix(1);
    size_t start = 0;
    // For "wght:650,wdth:90" the first comma is at 8, so the second part starts at 9. The test is
    // <= so that an empty last part is still looked at: "{}" and a trailing comma give null
    // instead of being ignored.
    while (start <= rest.size()) {
        size_t comma = rest.find(',', start);
        std::string_view part =
            rest.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        size_t colon = part.find(':');
        if (colon == std::string_view::npos) return nullptr;
        std::string tag = std::string(base::trim_white_space(part.substr(0, colon)));
        std::string value = std::string(base::trim_white_space(part.substr(colon + 1)));
        if (tag.size() != 4) return nullptr;
        float v = 0;
        const char* b = value.data();
        const char* e = value.data() + value.size();
        // A decimal number carries its sign, "+" as well as "-"; from_chars itself reads only "-".
        if (!value.empty() && *b == '+') ++b;
        auto res = std::from_chars(b, e, v);
        // The whole value must be a number: "650px" stops before the end and is refused.
        // from_chars also reads "inf" and "nan", which the finite test keeps out of the
        // coordinates.
        if (value.empty() || res.ec != std::errc() || res.ptr != e || !std::isfinite(v)) return nullptr;
        uint32_t t = make_tag(tag);
        auto it = std::find_if(coords.begin(), coords.end(), [&](const Variation& x) { return x.tag == t; });
        if (it != coords.end())
            it->value = v;
        else
            coords.push_back({t, v});
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // The full style text becomes the face's style, which is what the search at the top of this
    // method compares with.
    auto made = make_face(base->data, base->index, base->family, std::string(style), base->legacy, std::move(coords));
    if (!made) return nullptr;
    made->local_names = base->local_names;
    FacePtr shared = std::move(made);
    std::unique_lock lock(s_->faces_lock);
    s_->faces.push_back(shared);
    return shared;
}

// Goes from cheap to costly: loaded faces, then the family's files, then the same two steps for
// the family behind a localized name. Loading comes after a failed find because it may scan the
// folders and map files.
FacePtr FontDb::face(std::string_view family, std::string_view style) {
    if (auto f = find(family, style)) return f;
    if (load_cataloged(family))
        if (auto f = find(family, style)) return f;
    // When the name leads back to the same family, both steps have already failed and are not
    // repeated.
    if (auto english = english_family(family); english && !ascii_iequal(*english, family)) {
        if (auto f = find(*english, style)) return f;
        if (load_cataloged(*english))
            if (auto f = find(*english, style)) return f;
    }
    if (auto f = find("Source Sans 3", style)) return f;
    // Axis text that does not parse can make the lookup fail for Source Sans 3 as well, so a style
    // without braces is tried next.
    if (auto f = find("Source Sans 3", "Regular")) return f;
    std::shared_lock lock(s_->faces_lock);
    if (!s_->faces.empty()) return s_->faces.front();
    return last_resort_face();
}

// Asks the loaded faces first, so a known family does not trigger the folder scan. No font is
// loaded by the question.
bool FontDb::has_family(std::string_view name) {
    {
        std::shared_lock lock(s_->faces_lock);
        for (const auto& f : s_->faces)
            if (f->named(name)) return true;
    }
    ensure_catalog();
    {
        std::shared_lock lock(s_->catalog_lock);
        for (const auto& e : s_->catalog)
            if (ascii_iequal(e.family, name) || ascii_iequal(e.legacy, name)) return true;
    }
    return english_family(name).has_value();
}

// Loaded faces take precedence over the catalogue. The first lock is released before
// ensure_catalog, so a first scan does not hold up threads that want to add faces.
std::optional<std::string> FontDb::english_family(std::string_view name) {
    {
        std::shared_lock lock(s_->faces_lock);
        for (const auto& f : s_->faces)
            for (const auto& l : f->local_names)
                if (ascii_iequal(l.name, name)) return l.family;
    }
    ensure_catalog();
    std::shared_lock lock(s_->catalog_lock);
    for (const auto& e : s_->catalog)
        for (const auto& l : e.local_names)
            if (ascii_iequal(l.name, name)) return l.family;
    return std::nullopt;
}

// Tries the name and then the family it stands for among the loaded faces before opening a file. A
// face made for the preview belongs to the caller alone, so showing a long list of families does
// not make the database grow.
FacePtr FontDb::preview_face(std::string_view family) {
    if (auto f = find(family, "Regular")) return f;
    auto english = english_family(family);
    bool other = english && !ascii_iequal(*english, family);
    if (other)
        if (auto f = find(*english, "Regular")) return f;
    if (auto f = unshared_face(family)) return f;
    if (other) return unshared_face(*english);
    return nullptr;
}

// Picks the catalogued face closest to an upright regular and builds only that one. Null when the
// family is not catalogued or its file can no longer be used.
FacePtr FontDb::unshared_face(std::string_view family) {
    ensure_catalog();
    std::filesystem::path path;
    std::string fam, sty;
    {
        std::shared_lock lock(s_->catalog_lock);
        std::vector<const CatalogEntry*> cands;
        for (const auto& e : s_->catalog)
            if (ascii_iequal(e.family, family)) cands.push_back(&e);
        if (cands.empty())
            for (const auto& e : s_->catalog)
                if (ascii_iequal(e.legacy, family)) cands.push_back(&e);
        if (cands.empty()) return nullptr;
        const CatalogEntry* best = nullptr;
        float best_score = 0;
        for (const auto* e : cands) {
            std::string n = norm(e->style);
            // The plain names score -1, below anything the other branch can give. There, an
            // upright of weight 500 scores 100 and an italic of weight 400 scores 1000.
            float score = (n == "book" || n == "roman" || n == "normal" || n == "regular")
                              ? -1.0f
                              : std::abs(style_weight(e->style) - 400.0f) + (style_italic(e->style) ? 1000.0f : 0.0f);
            if (!best || score < best_score) {
                best = e;
                best_score = score;
            }
        }
        // Copied out because `best` points into the catalogue, which another scan may replace once
        // the lock is released.
        path = best->path;
        fam = best->family;
        sty = best->style;
    }
    auto bytes = read_fallback_file(path);
    if (!bytes) return nullptr;
    FontBytes data = std::move(*bytes);
    // An entry records names but no face index, so the file's faces are listed again and matched
    // by name. A file that changed since the scan may have no match, which gives null.
    for (auto& r : enumerate_faces(data, fonts::face_count(data))) {
        if (!ascii_iequal(r.family, fam) || !ascii_iequal(r.style, sty)) continue;
        auto f = make_face(data, r.index, r.family, r.style, r.legacy, r.variations);
        if (!f) return nullptr;
        f->local_names = std::move(r.local_names);
        return f;
    }
    return nullptr;
}

// Parsing happens before the lock, so lookups go on meanwhile. The duplicate test and the
// insertion share one exclusive lock, and each added face is seen by the next test: of two faces
// with the same family and style, even within one call, the first stays.
size_t FontDb::add_fonts(std::vector<FontBytes> files) {
    std::vector<std::shared_ptr<FontFace>> built;
    for (auto& file : files)
        for (auto& r : enumerate_faces(file, fonts::face_count(file))) {
            auto f = make_face(file, r.index, r.family, r.style, r.legacy, r.variations);
            if (!f) continue;
            f->local_names = std::move(r.local_names);
            built.push_back(std::move(f));
        }
    std::unique_lock lock(s_->faces_lock);
    size_t added = 0;
    for (auto& f : built) {
        bool dup = std::any_of(s_->faces.begin(), s_->faces.end(), [&](const FacePtr& g) {
            return ascii_iequal(g->family, f->family) && ascii_iequal(g->style, f->style);
        });
        if (dup) continue;
        s_->faces.push_back(std::move(f));
        ++added;
    }
    return added;
}

// The outline is built between the two locks, so a slow glyph does not block other threads. Two of
// them may build the same one; either result serves, and the later is kept. The key relies on a
// face id standing for one face only.
std::shared_ptr<const GlyphPath> FontDb::outline(const FontFace& face, uint32_t glyph) {
    auto key = std::make_pair(face.id, glyph);
    {
        std::lock_guard lock(s_->outlines_lock);
        if (auto it = s_->outlines.find(key); it != s_->outlines.end()) return it->second;
    }
    auto path = std::make_shared<const GlyphPath>(face.glyph_outline(glyph));
    std::lock_guard lock(s_->outlines_lock);
    // The cache is emptied as a whole at the limit, with no record of use. Outlines still in use
    // live on through their shared pointers.
    if (s_->outlines.size() >= 50000) s_->outlines.clear();
    s_->outlines[key] = path;
    return path;
}

// The two caches are locked one after the other, never together, and the generation goes up once
// both are empty. The outline cache is left alone, since its entries depend on a face and a glyph,
// not on which faces are loaded.
void FontDb::fonts_changed() {
    {
        std::unique_lock lock(s_->fallback_cache_lock);
        s_->fallback_cache.entries.clear();
    }
    {
        // A removal and an addition leave the number of loaded faces as it was, so that count
        // alone would keep answers naming a face that is gone: the run cache is emptied here and
        // keyed on the generation too.
        std::unique_lock lock(s_->ea_fallback_cache_lock);
        s_->ea_fallback_cache.entries.clear();
        s_->ea_fallback_cache.total_chars = 0;
    }
    s_->generation.fetch_add(1);
}

// Goes by the family name alone, ignoring case; the face's tables are not examined, so a colour
// font of any other family gives false.
bool is_colour_emoji(const FontFace& face) {
    return family_is(face, "Segoe UI Emoji") || family_is(face, "Apple Color Emoji") ||
           family_is(face, "Noto Color Emoji");
}

}  // namespace quirewell::fonts
