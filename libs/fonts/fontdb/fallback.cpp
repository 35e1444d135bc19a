// Character fallback, East Asian run fallback and the loading of system faces for fallback.
#include <hb.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "base/ascii.hpp"
#include "fonts/fallback_order.hpp"
#include "fonts/fontdb/state.hpp"
#include "fonts/script.hpp"
#include "fonts/sfnt.hpp"

namespace quirewell::fonts {

using base::ascii_iequal;

// ---------------------------------------------------------------------------------------------
// Orders

bool is_rtl_fallback_char(char32_t c) {
    // These blocks are tested before ICU is asked, so a code point in them counts as right-to-left
    // whatever its direction class is: the Arabic digit U+0661 has the class Arabic Number, which
    // the test below would not accept.
    if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
        (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
        return true;
    auto d = u_charDirection(UChar32(c));
    return d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC;
}

bool is_emoji_presentation(char32_t c) {
    // The whole span counts, unassigned code points included, so the table below needs to list BMP
    // characters only.
    if (c >= 0x1F000 && c <= 0x1FAFF) return true;
    static constexpr std::pair<char32_t, char32_t> bmp[] = {
        {0x231A, 0x231B}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3}, {0x25FD, 0x25FE}, {0x2614, 0x2615},
        {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1}, {0x26AA, 0x26AB}, {0x26BD, 0x26BE},
        {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4}, {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5},
        {0x26FA, 0x26FA}, {0x26FD, 0x26FD}, {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728}, {0x274C, 0x274C},
        {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF},
        {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55}};
    for (auto [a, b] : bmp)
        if (c >= a && c <= b) return true;
    return false;
}

namespace detail {
// The family's place in the right-to-left fallback list (the list's length when absent).
unsigned rtl_family_position(std::string_view family);
// |weight − 400| truncated, 0 for NaN, saturating at INT32_MAX.
int32_t weight_distance(float weight);
}  // namespace detail
using detail::rtl_family_position;
using detail::weight_distance;

unsigned detail::rtl_family_position(std::string_view family) {
    // The index doubles as a sort key: an earlier family gives a smaller number, and an unlisted
    // one gets the list's length and so sorts behind every listed one.
    for (unsigned i = 0; i < RTL_FALLBACK_FAMILIES.size(); ++i)
        if (ascii_iequal(RTL_FALLBACK_FAMILIES[i], family)) return i;
    return unsigned(RTL_FALLBACK_FAMILIES.size());
}

int32_t detail::weight_distance(float weight) {
    float d = std::abs(weight - 400.0f);
    // A NaN fails every ordered comparison, so it would pass the bound test below and reach the
    // cast, where converting it to an integer is undefined.
    if (std::isnan(d)) return 0;
    // The bound is 2^31, which a float holds exactly, unlike INT32_MAX. Below it the cast is
    // defined: weight 700 gives 300, and 350.5 gives 49.
    if (d >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    return int32_t(d);
}

// Builds the sort key of one face for one character. Smaller is better, because loaded_fallback
// sorts ascending and takes the first face that covers the character. Fields not set here stay
// zero for every face and so decide nothing.
FallbackKey5 loaded_fallback_key(char32_t c, bool layout_flag, const FontFace& face) {
    FallbackKey5 k{};
    // The right-to-left test comes first, and the emoji test is made only when it fails. For a
    // character that is neither, family_pref ties at 0 and the remaining fields choose.
    if (is_rtl_fallback_char(c))
        k.family_pref = rtl_family_position(face.family);
    else if (is_emoji_presentation(c))
        k.family_pref = is_colour_emoji(face) ? 0 : 1;
    // The flag is computed once per search from the character, so within one search either all
    // keys carry these two fields or none does.
    if (layout_flag) {
        k.lacks_layout = !face.has_layout_tables();
        k.rank = script::fallback_rank(c, face.family);
    }
    // False sorts before true, so these fields favour Source Sans 3, then an upright face, then
    // the weight nearest 400, when taken in that order.
    k.not_source_sans = !ascii_iequal(face.family, "Source Sans 3");
    k.italic = face.italic;
    k.weight_distance = weight_distance(face.weight);
    return k;
}

// Orders faces for a run of several characters. Its key has no emoji or layout part, unlike
// loaded_fallback_key, and the family position counts only when rtl_run is set.
void fallback_order(std::vector<FacePtr>& candidates, bool rtl_run) {
    if (candidates.size() < 2) return;
    auto key = [rtl_run](const FacePtr& f) {
        return std::tuple(rtl_run ? rtl_family_position(f->family) : 0u, !ascii_iequal(f->family, "Source Sans 3"),
                          f->italic, weight_distance(f->weight));
    };
    // The stable sort keeps the incoming order of equal keys: two upright faces of unlisted
    // families with weights 300 and 500 both have distance 100, so the one that came first stays
    // first.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const FacePtr& a, const FacePtr& b) { return key(a) < key(b); });
}

// ---------------------------------------------------------------------------------------------
// Character fallback

std::pair<FacePtr, size_t> FontDb::loaded_fallback(char32_t c, uint32_t exclude) {
    // The lock is held until return. The candidates point into the faces vector, and the count
    // returned with the answer must be the number of faces that were really searched;
    // fallback_styled compares it before caching.
    std::shared_lock lock(s_->faces_lock);
    bool layout = script::needs_layout_tables(c);
    std::vector<std::pair<FallbackKey5, const FacePtr*>> cands;
    cands.reserve(s_->faces.size());
    for (const auto& f : s_->faces)
        if (f->id != exclude) cands.emplace_back(loaded_fallback_key(c, layout, *f), &f);
    std::stable_sort(cands.begin(), cands.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Coverage is tested after the sort, so faces are asked in order of preference and the search
    // ends at the first hit. When no face covers c, the count still comes back beside the null
    // face.
    for (const auto& [k, f] : cands)
        if ((*f)->covers(c)) return {*f, s_->faces.size()};
    return {nullptr, s_->faces.size()};
}

namespace {
// The Unicode Script value of c (Unknown when the lookup fails).
script::Script unicode_script(char32_t c) {
    // ICU functions return at once when the code they are handed already holds a failure, so it
    // must start as U_ZERO_ERROR.
    UErrorCode err = U_ZERO_ERROR;
    UScriptCode s = uscript_getScript(UChar32(c), &err);
    return U_FAILURE(err) ? USCRIPT_UNKNOWN : s;
}

constexpr std::string_view kColourEmojiFamilies[] = {"Segoe UI Emoji", "Apple Color Emoji", "Noto Color Emoji"};

// Swaps a fallback face for its bold or italic sibling where that loses nothing. The base is
// returned unchanged when it is null, when no style is asked for, or when the sibling fails one of
// the tests below.
FacePtr styled(FontDb& db, const FacePtr& base, bool bold, bool italic, uint32_t exclude,
               std::span<const char32_t> chars) {
    if (!base || (!bold && !italic)) return base;
    const char* style = bold && italic ? "Bold Italic" : bold ? "Bold" : "Italic";
    FacePtr s = db.face(base->family, style);
    // The family is compared again so that an answer from another family is not used, and the id
    // so that the excluded face does not come back through its style.
    if (!s || !ascii_iequal(s->family, base->family) || s->id == exclude) return base;
    for (char32_t c : chars)
        if (!s->covers(c)) return base;
    return s;
}
}  // namespace

// Finds the unstyled face first, from the cache or by searching, and applies bold and italic last.
// The cache key therefore holds no style, and one entry serves all four combinations.
FacePtr FontDb::fallback_styled(char32_t c, uint32_t exclude, bool bold, bool italic) {
    size_t n = face_count();
    FacePtr base;
    bool cached = false;
    {
        std::shared_lock lock(s_->fallback_cache_lock);
        // Entries count only while the number of loaded faces is the one they were made with. A
        // stored null is a valid answer, "no face found", which is why a separate flag records the
        // hit.
        if (s_->fallback_cache.generation == n) {
            if (auto it = s_->fallback_cache.entries.find({c, exclude}); it != s_->fallback_cache.entries.end()) {
                base = it->second;
                cached = true;
            }
        }
    }
    if (!cached) {
        auto [found, count] = loaded_fallback(c, exclude);
        base = found;
        const bool loaded_before = base != nullptr;
        if (!base) {
            std::lock_guard search(s_->fallback_lock);
            // The search is repeated under the lock because another thread may have loaded a
            // suitable face while this one waited. Only if it still fails is the catalogue tried,
            // and then a further search ranks the new faces and honours the exclusion.
            std::tie(base, count) = loaded_fallback(c, exclude);
            if (!base && system_fallback(c)) std::tie(base, count) = loaded_fallback(c, exclude);
        }
        // An emoji drawn by a monochrome face that was loaded before this call: load a colour
        // emoji family when the catalogue has one. A face the system fallback loaded just now
        // is kept.
        if (loaded_before && is_emoji_presentation(c) && !is_colour_emoji(*base)) {
            bool loaded = false;
            {
                std::lock_guard search(s_->fallback_lock);
                // One loaded family from the list is enough to skip the loading: it already took
                // part in the search that preferred the monochrome face.
                bool have = false;
                {
                    std::shared_lock lock(s_->faces_lock);
                    for (const auto& f : s_->faces)
                        for (auto fam : kColourEmojiFamilies)
                            if (f->named(fam)) have = true;
                }
                if (!have) {
                    ensure_catalog();
                    std::vector<std::string> names;
                    {
                        // The names are copied so that the catalogue lock is free again before
                        // load_cataloged is called.
                        std::shared_lock lock(s_->catalog_lock);
                        for (const auto& e : s_->catalog) names.push_back(e.family);
                    }
                    for (auto fam : kColourEmojiFamilies) {
                        if (std::none_of(names.begin(), names.end(),
                                         [&](const std::string& x) { return ascii_iequal(x, fam); }))
                            continue;
                        bool fresh;
                        {
                            std::lock_guard lock(s_->coverage_index_lock);
                            // The insertion succeeds once per family. tried_families is shared
                            // with system_fallback, so a family tried there is not loaded again
                            // here, and the reverse.
                            fresh = s_->coverage_index.tried_families.insert(std::string(fam)).second;
                        }
                        if (!fresh) continue;
                        loaded = load_cataloged(fam);
                        // At most one family is loaded per call, whether or not the loading
                        // succeeded.
                        break;
                    }
                }
            }
            if (loaded) std::tie(base, count) = loaded_fallback(c, exclude);
        }
        // If faces were added or removed since the search, the answer is still returned but not
        // stored, as it may not be the best one for the present set.
        if (face_count() == count) {
            std::unique_lock lock(s_->fallback_cache_lock);
            auto& cache = s_->fallback_cache;
            // A changed face count makes every entry stale, so the map is emptied as a whole. The
            // same happens at 20,000 entries, which bounds its size.
            if (cache.generation != count || cache.entries.size() >= 20000) {
                cache.entries.clear();
                cache.generation = count;
            }
            cache.entries[{c, exclude}] = base;
        }
    }
    char32_t one[] = {c};
    return styled(*this, base, bold, italic, exclude, one);
}

// ---------------------------------------------------------------------------------------------
// East Asian run fallback

FacePtr FontDb::loaded_covering(std::span<const char32_t> chars, uint32_t exclude) {
    // Looks for one face that covers every character given. A single right-to-left character is
    // enough to order the candidates by the right-to-left list. An empty span would match
    // whichever face sorts first; fallback_for_east_asian returns before that can happen.
    std::shared_lock lock(s_->faces_lock);
    bool rtl = std::any_of(chars.begin(), chars.end(), is_rtl_fallback_char);
    std::vector<FacePtr> cands;
    for (const auto& f : s_->faces)
        if (f->id != exclude) cands.push_back(f);
    fallback_order(cands, rtl);
    for (const auto& f : cands)
        if (std::all_of(chars.begin(), chars.end(), [&](char32_t c) { return f->covers(c); })) return f;
    return nullptr;
}

// Picks one face for a whole run, so that its characters are not spread over several fonts. The
// result is null if no single face covers them all, even after loading more.
FacePtr FontDb::fallback_for_east_asian(std::span<const char32_t> chars, uint32_t exclude, bool bold, bool italic) {
    if (chars.empty()) return nullptr;
    std::u32string key(chars.begin(), chars.end());
    // Order and repetition do not matter to coverage, so the run is reduced to its sorted set:
    // 6F22 5B57 6F22 becomes 5B57 6F22 and shares an entry with any run of the same two
    // characters.
    std::sort(key.begin(), key.end());
    key.erase(std::unique(key.begin(), key.end()), key.end());
    EaKey k{key, exclude, bold, italic};
    size_t n = face_count();
    // Read before the search on purpose. If the faces change meanwhile, the answer is stored under
    // the old number, and a lookup that reads the new one does not match it.
    uint64_t gen = generation();
    {
        std::shared_lock lock(s_->ea_fallback_cache_lock);
        const auto& cache = s_->ea_fallback_cache;
        if (cache.generation == n && cache.font_generation == gen && !cache.entries.empty())
            if (auto it = cache.entries.find(k); it != cache.entries.end()) return it->second;
    }
    FacePtr answer;
    FacePtr base = loaded_covering(key, exclude);
    if (!base) {
        for (char32_t c : key) {
            bool covered = false;
            {
                // This lock must be released before system_fallback runs, since that function
                // takes the same lock itself.
                std::shared_lock lock(s_->faces_lock);
                for (const auto& f : s_->faces)
                    if (f->id != exclude && f->covers(c)) {
                        covered = true;
                        break;
                    }
            }
            if (covered) continue;
            // A face loaded for this character may still lack others of the run: go on with
            // the next uncovered one, whose face may cover them all.
            if (system_fallback(c)) {
                base = loaded_covering(key, exclude);
                if (base) break;
            }
        }
    }
    // The whole set is passed on, so a bold or italic sibling lacking even one character of the
    // run is turned down in favour of the base.
    answer = styled(*this, base, bold, italic, exclude, key);
    size_t m = face_count();
    std::unique_lock lock(s_->ea_fallback_cache_lock);
    auto& cache = s_->ea_fallback_cache;
    constexpr size_t kMaxChars = 1'048'576;
    // Emptying happens before the insertion, so the map holds at most 4,096 entries. The test of
    // total_chars against the limit precedes the subtraction, which therefore cannot wrap. With
    // 1,048,570 characters counted and a key of 10, 10 exceeds the remaining 6 and the map is
    // emptied first.
    if (cache.generation != m || cache.font_generation != gen || cache.entries.size() > 4095 ||
        cache.total_chars > kMaxChars || key.size() > kMaxChars - cache.total_chars) {
        cache.entries.clear();
        cache.generation = m;
        cache.font_generation = gen;
        cache.total_chars = 0;
    }
    cache.total_chars = key.size() > std::numeric_limits<size_t>::max() - cache.total_chars
                            ? std::numeric_limits<size_t>::max()
                            : cache.total_chars + key.size();
    cache.entries[std::move(k)] = answer;
    return answer;
}

// ---------------------------------------------------------------------------------------------
// System fallback

namespace coverage_ranges {
// Sorts inclusive ranges and joins those that overlap or touch: {10,12}, {5,9}, {20,20} becomes
// {5,12}, {20,20}. ranges_cover depends on this form.
void compact(std::vector<std::pair<uint32_t, uint32_t>>& ranges) {
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const auto& r : ranges) {
        if (!out.empty()) {
            // Adding 1 to UINT32_MAX would wrap to 0 and make the following range look separate.
            uint32_t reach = out.back().second == UINT32_MAX ? UINT32_MAX : out.back().second + 1;
            if (r.first <= reach) {
                // The larger end is kept because a range may lie inside the one before it: {1,10}
                // followed by {3,4} must stay {1,10}.
                out.back().second = std::max(out.back().second, r.second);
                continue;
            }
        }
        out.push_back(r);
    }
    ranges = std::move(out);
}
}  // namespace coverage_ranges

namespace {

using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

// Needs sorted, disjoint ranges. The binary search finds the first range ending at or after c, and
// c is covered if that range also starts no later. With {5,12} and {20,20}, 15 finds {20,20} and
// fails on its start.
bool ranges_cover(const Ranges& r, char32_t c) {
    auto it = std::lower_bound(r.begin(), r.end(), uint32_t(c),
                               [](const std::pair<uint32_t, uint32_t>& x, uint32_t v) { return x.second < v; });
    return it != r.end() && it->first <= c;
}

// What a font file maps, within the mapping budget and the range cap.
Ranges file_coverage(std::span<const uint8_t> bytes) {
    Ranges out;
    uint32_t faces = 0;
    if (sfnt::fits(bytes, 0, 4) && sfnt::u32(bytes, 0) == sfnt::tag("ttcf")) {
        // At most 256 faces of a collection are read. If the table of 4-byte offsets starting at
        // byte 12 does not fit in the file, the result is no coverage at all.
        uint32_t count = std::min<uint32_t>(sfnt::u32(bytes, 8), 256);
        faces = sfnt::fits(bytes, 12, size_t(count) * 4) ? count : 0;
    } else {
        faces = sfnt::face_count(bytes) ? 1 : 0;
    }
    if (faces == 0 || bytes.size() > 0x7FFFFFFF) return out;
    // In read-only mode HarfBuzz uses the caller's bytes without copying them, so they must
    // outlive the blob, which is released before this function returns.
    hb_blob_t* blob = hb_blob_create_or_fail(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()),
                                             HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    if (!blob) return out;
    // The budget is shared by all faces of the file, and only characters that map to a real glyph
    // draw on it. When it runs out, the ranges gathered so far are still returned.
    size_t budget = 4'456'448;
    bool stop = false;
    for (uint32_t i = 0; i < faces && !stop; ++i) {
        auto sf = sfnt::Font::open(bytes, i);
        // A face that does not open, or has no usable cmap, is passed over without giving up the
        // others in the collection.
        if (!sf) continue;
        auto cmap = sf->table(sfnt::tag("cmap"));
        if (!cmap || cmap->size() < 4) continue;
        hb_face_t* face = hb_face_create(blob, i);
        hb_font_t* font = hb_font_create(face);
        hb_set_t* set = hb_set_create();
        hb_face_collect_unicodes(face, set);
        hb_codepoint_t cp = HB_SET_VALUE_INVALID;
        while (hb_set_next(set, &cp)) {
            hb_codepoint_t g = 0;
            // A listed code point may still map to glyph 0, the missing-glyph shape, and that does
            // not count as coverage.
            if (!hb_font_get_nominal_glyph(font, cp, &g) || g == 0) continue;
            if (budget == 0) {
                stop = true;
                break;
            }
            --budget;
            // The set yields code points in ascending order, so neighbours extend the last range:
            // 0x41, 0x42, 0x43 become {0x41,0x43}. The empty branch handles a later face of a
            // collection repeating characters that the last range already holds.
            if (!out.empty() && out.back().second < UINT32_MAX && out.back().second == cp - 1) {
                out.back().second = cp;
            } else if (!out.empty() && cp >= out.back().first && cp <= out.back().second) {
            } else {
                // Faces of a collection often repeat each other's ranges, so merging may make
                // room. If it does not, reading stops. The break leaves only the inner loop, so
                // the HarfBuzz objects below are still destroyed.
                if (out.size() >= 131072) {
                    coverage_ranges::compact(out);
                    if (out.size() >= 131072) {
                        stop = true;
                        break;
                    }
                }
                out.push_back({cp, cp});
            }
        }
        hb_set_destroy(set);
        hb_font_destroy(font);
        hb_face_destroy(face);
    }
    hb_blob_destroy(blob);
    coverage_ranges::compact(out);
    return out;
}

// The order matters: system_fallback tries these from first to last, after the families for the
// character's script and the right-to-left list, and stops once c is covered.
constexpr std::string_view kGeneralFamilies[] = {
    "Helvetica Neue",      "Arial",         "Segoe UI",         "Noto Sans",
    "DejaVu Sans",         "PingFang SC",   "Hiragino Sans",    "Hiragino Kaku Gothic ProN",
    "Apple SD Gothic Neo", "Heiti SC",      "STHeiti",          "Microsoft YaHei",
    "Yu Gothic",           "Malgun Gothic", "Noto Sans CJK SC", "Noto Sans CJK JP",
    "Arial Unicode MS",    "Apple Symbols", "Segoe UI Symbol",  "Noto Sans Symbols",
    "Noto Sans Symbols2",  "Noto Emoji",    "Segoe UI Emoji",   "Apple Color Emoji",
    "Noto Color Emoji"};

// Controls, spaces and line separators: system_fallback turns these away before it touches the
// catalogue, so a missing space does not set off the reading of font files.
bool no_font_sought(char32_t c) {
    return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Brings system fallback's file index up to catalogue generation g, keeping what it knew of each
// file still catalogued; the caller holds the index's lock.
void rebuild_file_index(FontDb::State& s, uint32_t g) {
    auto& idx = s.sys_fallback;
    if (idx.built_for == g) return;
    std::map<std::filesystem::path, IndexedFile> old;
    // The map's key is copied from the path before the value takes over f, because a pair builds
    // its first member first.
    for (auto& f : idx.files) old.emplace(f.path, std::move(f));
    std::vector<std::filesystem::path> paths;
    {
        std::shared_lock lock(s.catalog_lock);
        for (const auto& e : s.catalog) paths.push_back(e.path);
    }
    // Several catalogue entries may name the same file, as the faces of a collection do, and the
    // index wants one record per file.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    idx.files.clear();
    for (auto& p : paths) {
        auto it = old.find(p);
        if (it != old.end()) {
            // Moving the old record keeps its coverage and its loaded flag, so the file is neither
            // read again for coverage nor loaded twice. Records of files that left the catalogue
            // vanish with the map.
            idx.files.push_back(std::move(it->second));
            old.erase(it);
        } else {
            idx.files.push_back({p, std::nullopt, false});
        }
    }
    idx.built_for = g;
}

}  // namespace

// Loads faces until one covers c, first by likely family names, then by searching catalogued
// files. It reports only success, not the face, so callers search the loaded faces again, which
// applies their own order and exclusion.
bool FontDb::system_fallback(char32_t c) {
    if (no_font_sought(c)) return false;
    {
        std::lock_guard lock(s_->coverage_index_lock);
        if (s_->coverage_index.tried_chars.count(c)) return false;
    }
    ensure_catalog();
    std::vector<std::string> catalogued;
    {
        std::shared_lock lock(s_->catalog_lock);
        for (const auto& e : s_->catalog) catalogued.push_back(e.family);
    }
    // Takes the faces lock itself, so it must be called with that lock released.
    auto any_covers = [&] {
        std::shared_lock lock(s_->faces_lock);
        return std::any_of(s_->faces.begin(), s_->faces.end(), [&](const FacePtr& f) { return f->covers(c); });
    };
    std::vector<std::string_view> names;
    // Names may occur in more than one of the three lists; the second occurrence is dropped by the
    // tried_families check below.
    for (auto n : script::preferred_families(unicode_script(c))) names.push_back(n);
    if (is_rtl_fallback_char(c))
        for (auto n : RTL_FALLBACK_FAMILIES) names.push_back(n);
    for (auto n : kGeneralFamilies) names.push_back(n);
    for (auto name : names) {
        {
            std::shared_lock lock(s_->faces_lock);
            if (std::any_of(s_->faces.begin(), s_->faces.end(), [&](const FacePtr& f) { return f->named(name); }))
                continue;
        }
        if (std::none_of(catalogued.begin(), catalogued.end(),
                         [&](const std::string& x) { return ascii_iequal(x, name); }))
            continue;
        {
            std::lock_guard lock(s_->coverage_index_lock);
            // The name is recorded before the loading starts, so another thread that reaches the
            // same family meanwhile skips it.
            if (!s_->coverage_index.tried_families.insert(std::string(name)).second) continue;
        }
        load_cataloged(name);
        if (any_covers()) return true;
    }
    {
        // Held for the whole walk: the loop refers to records inside the index, and a rebuild by
        // another thread would replace them.
        std::lock_guard lock(s_->sys_fallback_lock);
        rebuild_file_index(*s_, catalog_generation());
        for (auto& file : s_->sys_fallback.files) {
            if (file.loaded) continue;
            std::optional<FontBytes> bytes;
            // Coverage is worked out the first time a file is reached and then kept. An unreadable
            // file is stored as covering nothing and so is not read on each later search.
            if (!file.coverage) {
                bytes = read_fallback_file(file.path);
                file.coverage = bytes ? file_coverage(bytes->bytes()) : Ranges{};
            }
            if (!ranges_cover(*file.coverage, c)) continue;
            // Set before the loading, so a file that cannot be read or adds no face is not tried
            // again for other characters.
            file.loaded = true;
            // The bytes are at hand only if coverage was computed in this pass; with coverage
            // known from an earlier call, the file is read now.
            if (!bytes) bytes = read_fallback_file(file.path);
            if (!bytes) continue;
            std::vector<FontBytes> files;
            files.push_back(std::move(*bytes));
            if (add_fonts(std::move(files)) > 0 && any_covers()) return true;
        }
    }
    // Reached only when both stages failed. Recording c lets the next request for it return at
    // once instead of repeating the walk.
    std::lock_guard lock(s_->coverage_index_lock);
    if (s_->coverage_index.tried_chars.size() >= 65536) s_->coverage_index.tried_chars.clear();
    s_->coverage_index.tried_chars.insert(c);
    return false;
}

}  // namespace quirewell::fonts
