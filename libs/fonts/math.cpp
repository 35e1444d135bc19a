/*
 * Finds a math font for a family name and turns its MATH table into maps keyed by glyph id.
 * resolve_math walks candidate families and asks table for their parsed data; table passes the raw
 * bytes to parse, which relies on value_map and constructions. Those two join a coverage list with
 * a parallel array: entry i of the list names the glyph that record i belongs to. The two caches
 * live as long as the process, and neither mutex is held while a font is opened or parsed.
 */
#include "fonts/math.hpp"

#include <cmath>
#include <mutex>
#include <string>

#include "base/ascii.hpp"
#include "fonts/fontdb.hpp"
#include "fonts/sfnt.hpp"
#include "fonts/word.hpp"

namespace quirewell::fonts::math {

using sfnt::fits;
using sfnt::i16;
using sfnt::u16;

namespace {
// A coverage index that no range covers.
constexpr uint32_t kHole = 0xFFFFFFFF;
}  // namespace

// Format 1 lists glyph ids in index order; format 2 holds ranges of first glyph, last glyph and
// first index. Any other format gives an empty list, and truncated data keeps what came before the
// cut.
std::vector<uint32_t> coverage(std::span<const uint8_t> b, size_t p) {
    std::vector<uint32_t> out;
    if (!fits(b, p, 2)) return out;
    uint16_t format = u16(b, p);
    if (format == 1) {
        if (!fits(b, p, 4)) return out;
        uint16_t n = u16(b, p + 2);
        for (uint16_t i = 0; i < n && fits(b, p + 4 + 2 * size_t(i), 2); ++i)
            out.push_back(u16(b, p + 4 + 2 * size_t(i)));
    } else if (format == 2) {
        if (!fits(b, p, 4)) return out;
        uint16_t n = u16(b, p + 2);
        for (uint16_t i = 0; i < n; ++i) {
            size_t r = p + 4 + 6 * size_t(i);
            if (!fits(b, r, 6)) break;
            uint16_t start = u16(b, r), end = u16(b, r + 2), index = u16(b, r + 4);
            // With end below start, the cast of the negative difference would give a huge loop
            // bound.
            if (end < start) continue;
            // k is 32 bits wide because a range may span 65536 glyphs; a 16-bit counter would wrap
            // and never pass 65535.
            for (uint32_t k = 0; k <= uint32_t(end - start); ++k) {
                uint32_t ci = uint32_t(index) + k;
                // index + k can reach 131070, so this limits how far a damaged range can grow the
                // list.
                if (ci >= 70000) break;
                // Ranges may leave gaps or come out of order. Glyphs 40 to 42 at index 5 grow an
                // empty list to 8 entries, with holes at 0 to 4 and glyph 40 at 5. A later range
                // that reuses an index replaces the glyph there.
                if (ci >= out.size()) out.resize(ci + 1, kHole);
                out[ci] = start + k;
            }
        }
    }
    return out;
}

std::unordered_map<uint32_t, float> value_map(std::span<const uint8_t> b, size_t p) {
    std::unordered_map<uint32_t, float> out;
    if (!fits(b, p, 2)) return out;
    uint16_t cov = u16(b, p);
    if (cov == 0 || p + cov >= b.size()) return out;
    auto list = coverage(b, p + cov);
    if (!fits(b, p, 4)) return out;
    uint16_t n = u16(b, p + 2);
    if (n == 0) return out;
    for (size_t i = 0; i < list.size() && i < n; ++i) {
        // Record 3 starts at p + 16. Its first two bytes are the value; the other two locate
        // device adjustments, which are not read, so the check asks for 2 bytes only.
        size_t v = p + 4 + 4 * i;
        if (!fits(b, v, 2) || list[i] == kHole) continue;
        out[list[i]] = float(i16(b, v));
    }
    return out;
}

// v is the start of the variants subtable, and both the coverage offset and the construction
// offsets count from it. cov_field and offsets, in contrast, are absolute positions in b.
std::unordered_map<uint32_t, Construction> constructions(std::span<const uint8_t> b, size_t v, size_t cov_field,
                                                         uint16_t count, size_t offsets) {
    std::unordered_map<uint32_t, Construction> out;
    if (!fits(b, cov_field, 2)) return out;
    uint16_t cov = u16(b, cov_field);
    if (cov == 0 || v + cov >= b.size()) return out;
    auto list = coverage(b, v + cov);
    for (size_t i = 0; i < list.size() && i < count; ++i) {
        size_t f = offsets + 2 * i;
        if (!fits(b, f, 2)) continue;
        uint16_t off = u16(b, f);
        size_t h = v + off;
        if (off == 0 || h >= b.size()) continue;
        Construction c;
        if (fits(b, h, 4)) {
            uint16_t nv = std::min<uint16_t>(u16(b, h + 2), 256);
            for (uint16_t k = 0; k < nv; ++k) {
                size_t r = h + 4 + 4 * size_t(k);
                if (!fits(b, r, 4)) break;
                c.variants.emplace_back(u16(b, r), float(u16(b, r + 2)));
            }
        }
        // The assembly offset counts from h, not from v. A glyph whose construction yields neither
        // variants nor parts still gets an entry, with both lists empty.
        if (fits(b, h, 2) && u16(b, h) != 0) {
            size_t a = h + u16(b, h);
            if (a < b.size() && fits(b, a, 6)) {
                // The first 4 bytes of the assembly are its italics correction, which is not kept;
                // the part count follows at a + 4 and the 10-byte parts at a + 6.
                uint16_t np = std::min<uint16_t>(u16(b, a + 4), 64);
                for (uint16_t k = 0; k < np; ++k) {
                    size_t r = a + 6 + 10 * size_t(k);
                    if (!fits(b, r, 10)) break;
                    c.parts.push_back({u16(b, r), float(u16(b, r + 2)), float(u16(b, r + 4)), float(u16(b, r + 6)),
                                       (u16(b, r + 8) & 1) != 0});
                }
            }
        }
        if (list[i] == kHole) continue;
        out[list[i]] = std::move(c);
    }
    return out;
}

std::optional<MathTable> parse(std::span<const uint8_t> b) {
    size_t n = b.size();
    if (n < 2 || u16(b, 0) != 1 || n < 6) return std::nullopt;
    uint16_t c = u16(b, 4);
    if (c == 0 || c >= n) return std::nullopt;
    // Since c is at least 1, passing this check also means n >= 9, so the read at offset 6 further
    // down needs no check of its own.
    if (!fits(b, c, 8)) return std::nullopt;
    MathTable t;
    t.script_percent_scale_down = float(i16(b, c));
    t.script_script_percent_scale_down = float(i16(b, c + 2));
    t.delimited_subformula_min_height = float(u16(b, c + 4));
    t.display_operator_min_height = float(u16(b, c + 6));
    // Only the leading 16-bit value of a 4-byte record is read. The 51 records fill c + 8 up to c
    // + 212, where the degree raise percentage follows as a plain 16-bit number.
    for (size_t i = 0; i < 51; ++i) {
        size_t off = c + 8 + 4 * i;
        t.constants[i] = fits(b, off, 2) ? float(i16(b, off)) : 0.0f;
    }
    t.radical_degree_bottom_raise_percent = size_t(c) + 214 <= n ? float(i16(b, size_t(c) + 212)) : 60.0f;
    uint16_t g = u16(b, 6);
    if (g != 0 && g < n) {
        if (g + 2u <= n) {
            uint16_t o = u16(b, g);
            if (o != 0 && size_t(g) + o < n) t.italics = value_map(b, size_t(g) + o);
        }
        if (g + 4u <= n) {
            uint16_t o = u16(b, g + 2);
            if (o != 0 && size_t(g) + o < n) t.top_accents = value_map(b, size_t(g) + o);
        }
    }
    if (n >= 10) {
        uint16_t v = u16(b, 8);
        if (v != 0 && v < n) {
            t.min_connector_overlap = v + 2u <= n ? float(u16(b, v)) : 0.0f;
            uint16_t vc = v + 8u <= n ? u16(b, v + 6) : 0;
            uint16_t hc = v + 10u <= n ? u16(b, v + 8) : 0;
            t.vertical = constructions(b, v, size_t(v) + 2, vc, size_t(v) + 10);
            // The horizontal offsets come straight after the vertical ones: with 3 vertical glyphs
            // they start at v + 16.
            t.horizontal = constructions(b, v, size_t(v) + 4, hc, size_t(v) + 10 + 2 * size_t(vc));
        }
    }
    return t;
}

// Two threads may parse the same face at once, since the lock is dropped in between; the later one
// overwrites the entry with an equal table. Null results are cached too, which spares reopening a
// font without a usable table.
MathTablePtr table(const FontFace& face) {
    static std::mutex mu;
    static std::unordered_map<uint32_t, MathTablePtr> cache;
    {
        std::lock_guard lock(mu);
        if (auto it = cache.find(face.id); it != cache.end()) return it->second;
    }
    MathTablePtr result;
    if (auto font = sfnt::Font::open(face.data.bytes(), face.index))
        if (auto bytes = font->table(sfnt::tag("MATH")))
            if (auto t = parse(*bytes)) result = std::make_shared<const MathTable>(std::move(*t));
    std::lock_guard lock(mu);
    cache[face.id] = result;
    return result;
}

std::pair<FaceRef, MathTablePtr> resolve_math(std::string_view family) {
    static std::mutex mu;
    static std::unordered_map<std::string, std::pair<FaceRef, MathTablePtr>> cache;
    {
        std::lock_guard lock(mu);
        if (auto it = cache.find(std::string(family)); it != cache.end()) return it->second;
    }
    FontDb& db = FontDb::global();
    static constexpr std::string_view fixed[] = {"Cambria Math",      "STIX Two Math",        "XITS Math",
                                                 "Libertinus Math",   "TeX Gyre Termes Math", "TeX Gyre Pagella Math",
                                                 "Latin Modern Math", "DejaVu Math TeX Gyre", "Asana Math",
                                                 "Noto Sans Math"};
    std::vector<std::string_view> candidates = {family};
    candidates.insert(candidates.end(), std::begin(fixed), std::end(fixed));
    std::optional<std::pair<FaceRef, MathTablePtr>> result;
    for (auto c : candidates) {
        if (!db.has_family(c)) continue;
        FacePtr face = db.face(c, "Regular");
        // The face handed back may carry another family name; it is then passed over rather than
        // taken for the candidate.
        if (!base::ascii_iequal(face->family, c)) continue;
        MathTablePtr t = table(*face);
        if (!t) continue;
        result = std::pair(FaceRef::of(face), t);
        break;
    }
    if (!result) result = std::pair(word::resolve(family, false, false).face, MathTablePtr());
    std::lock_guard lock(mu);
    // The key is the name exactly as given, so spellings that differ in case have separate
    // entries. A fallback without a table is stored like a hit, which fixes the answer for that
    // name until the process ends.
    cache[std::string(family)] = *result;
    return *result;
}

std::optional<InkBox> glyph_bounds(FaceRef face, uint32_t glyph) {
    if (!face) return std::nullopt;
    auto path = FontDb::global().outline(*face, glyph);
    if (path->empty()) return std::nullopt;
    auto b = path_bounds(*path);
    if (!b) return std::nullopt;
    // Outline y grows downwards, so negating it swaps the two edges: y from -700 to 200 becomes
    // y_min -200 and y_max 700.
    InkBox box{float(b->x_min), float(-b->y_max), float(b->x_max), float(-b->y_min)};
    if (!std::isfinite(box.x_min) || !std::isfinite(box.y_min) || !std::isfinite(box.x_max) ||
        !std::isfinite(box.y_max))
        return std::nullopt;
    return box;
}

}  // namespace quirewell::fonts::math
