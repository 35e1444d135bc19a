/*
 * Draws a glyph's outline into an A8 coverage mask and keeps it in a process-wide table split into
 * shards, each with its own lock and byte count. A lookup rounds the glyph origin to a quarter
 * pixel, builds a key from the quarters, face, glyph, transform and stroke, and searches the shard
 * that the key's hash picks. On a miss the mask is drawn with Cairo outside the lock and then
 * stored. The whole-pixel part of the origin stays out of the key, so one mask serves a glyph at
 * many places.
 */
#include "render/glyph_masks.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include <cairo.h>

#include "render/cairo_path.hpp"

namespace quirewell::render::glyph_masks {
namespace {

// Masks beyond these sides are drawn directly: large glyphs are few and rarely repeat.
constexpr int kMaxMaskSide = 256;
// The bytes all masks may hold; a shard that outgrows its share starts again empty.
constexpr std::size_t kMaskBudget = 24u << 20;
constexpr std::size_t kMaskShards = 16;

// The numbers are held as bits, so equality and KeyHash agree exactly; 0.0 and -0.0 merely make
// two entries. The outline is not part of the key, so a face and glyph number must stand for the
// same outline as long as masks are kept.
struct Key {
    std::uint32_t face = 0, glyph = 0;
    std::array<std::uint64_t, 5> bits{};  // the transform's four numbers and the stroke width
    std::uint8_t round = 0, sub_x = 0, sub_y = 0;
    friend bool operator==(const Key&, const Key&) = default;
};

struct KeyHash {
    std::size_t operator()(const Key& k) const {
        std::uint64_t h = 0x9E3779B97F4A7C15ull ^ (std::uint64_t(k.face) << 32 | k.glyph);
        auto mix = [&](std::uint64_t v) {
            h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
            h *= 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
        };
        for (std::uint64_t b : k.bits) mix(b);
        mix(std::uint64_t(k.round) << 16 | std::uint64_t(k.sub_x) << 8 | k.sub_y);
        return std::size_t(h);
    }
};

struct Shard {
    std::mutex mutex;
    std::unordered_map<Key, std::shared_ptr<const Mask>, KeyHash> masks;
    std::size_t bytes = 0;
};

std::array<Shard, kMaskShards>& shards() {
    static std::array<Shard, kMaskShards> all;
    return all;
}

std::size_t bytes_of(const Mask& m) { return m.coverage.size() + sizeof(Mask) + 64; }

// Draws the mask of an outline placed `sub` quarter pixels into its pixel.
std::shared_ptr<const Mask> make(const fonts::GlyphPath& outline, const Affine& linear, double width, bool round,
                                 double sub_x, double sub_y) {
    const auto box = fonts::path_bounds(outline);
    if (!box) return nullptr;
    // The stroke reaches half its width out, a mitre four times that; the transform stretches
    // no length by more than the sum of its numbers' sizes.
    const double stretch = std::abs(linear.a) + std::abs(linear.b) + std::abs(linear.c) + std::abs(linear.d);
    // For a 100-unit stroke at a uniform scale of 0.01, stretch is 0.02 and the reach is 50 × 0.02
    // + 2 = 3 pixels with round joins, or 50 × 4 × 0.02 + 2 = 6 with mitres.
    const double reach = width / 2 * (round ? 1 : 4) * stretch + 2;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const auto& [px, py] : {std::pair{box->x_min, box->y_min}, std::pair{box->x_max, box->y_min},
                                 std::pair{box->x_min, box->y_max}, std::pair{box->x_max, box->y_max}}) {
        const double dx = linear.a * px + linear.c * py, dy = linear.b * px + linear.d * py;
        x0 = std::min(x0, dx), y0 = std::min(y0, dy), x1 = std::max(x1, dx), y1 = std::max(y1, dy);
    }
    if (!std::isfinite(x0 + y0 + x1 + y1 + reach)) return nullptr;
    const double left = std::floor(x0 - reach), top = std::floor(y0 - reach);
    // The extra pixel on the right and bottom leaves room for the sub-pixel shift, which is at
    // most 0.75 and only goes right and down.
    const double w = std::ceil(x1 + reach + 1) - left, h = std::ceil(y1 + reach + 1) - top;
    if (!(w >= 1 && h >= 1 && w <= kMaxMaskSide && h <= kMaxMaskSide)) return nullptr;
    auto mask = std::make_shared<Mask>();
    mask->width = int(w), mask->height = int(h);
    mask->stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, mask->width);
    mask->coverage.assign(std::size_t(mask->stride) * std::size_t(mask->height), 0);
    mask->dx = int(left), mask->dy = int(top);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(mask->coverage.data(), CAIRO_FORMAT_A8, mask->width,
                                                                   mask->height, mask->stride);
    cairo_t* cr = cairo_create(surface);
    cairo_matrix_t m;
    // Puts the glyph origin at (sub_x - left, sub_y - top) inside the mask; mask() adds dx and dy
    // back when it places the result.
    cairo_matrix_init(&m, linear.a, linear.b, linear.c, linear.d, sub_x - left, sub_y - top);
    cairo_set_matrix(cr, &m);
    cairo_new_path(cr);
    append_path(cr, outline);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill_preserve(cr);
    // The glyph matrix is still set, so the width is in glyph units and scales with the outline.
    cairo_set_line_width(cr, width);
    cairo_set_miter_limit(cr, 4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, round ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
    cairo_stroke(cr);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    // The surface borrows the bytes of mask->coverage, so it is finished before the mask is handed
    // out.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    if (!drawn) return nullptr;
    return mask;
}

}  // namespace

std::optional<Placed> mask(std::uint32_t face, std::uint32_t glyph, const fonts::GlyphPath& outline,
                           const Affine& linear, double width, bool round, double x, double y) {
    if (!(std::isfinite(x) && std::isfinite(y) && std::abs(x) < 1e9 && std::abs(y) < 1e9 && linear.finite() &&
          std::isfinite(width) && width >= 0))
        return std::nullopt;
    // The origin to the nearest quarter pixel: its whole pixel and the quarters into it.
    const double qx = std::round(x * 4), qy = std::round(y * 4);
    // Rounding down keeps the quarters within 0 to 3 left of zero too: x = -0.3 gives qx = -1,
    // pixel -1 and sub_x 3, which is -0.25. x = 10.9 gives qx = 44, pixel 11 and sub_x 0.
    const double px = std::floor(qx / 4), py = std::floor(qy / 4);
    Key key;
    key.face = face;
    key.glyph = glyph;
    key.bits = {std::bit_cast<std::uint64_t>(linear.a), std::bit_cast<std::uint64_t>(linear.b),
                std::bit_cast<std::uint64_t>(linear.c), std::bit_cast<std::uint64_t>(linear.d),
                std::bit_cast<std::uint64_t>(width)};
    key.round = round;
    key.sub_x = std::uint8_t(qx - px * 4);
    key.sub_y = std::uint8_t(qy - py * 4);
    Shard& shard = shards()[KeyHash{}(key) % kMaskShards];
    std::shared_ptr<const Mask> found;
    {
        std::lock_guard lock(shard.mutex);
        if (auto it = shard.masks.find(key); it != shard.masks.end()) found = it->second;
    }
    if (!found) {
        found = make(outline, linear, width, round, key.sub_x / 4.0, key.sub_y / 4.0);
        // Nothing is stored for a glyph without a mask, so it is measured again on the next call.
        if (!found) return std::nullopt;
        std::lock_guard lock(shard.mutex);
        if (shard.bytes + bytes_of(*found) > kMaskBudget / kMaskShards) {
            shard.masks.clear();
            shard.bytes = 0;
        }
        // Another thread may have stored the same key while this one was drawing; emplace then
        // keeps the earlier mask and the bytes are not counted twice. Masks dropped by the
        // clearing above live on while a Placed still shares them.
        if (shard.masks.emplace(key, found).second) shard.bytes += bytes_of(*found);
    }
    return Placed{found, px + found->dx, py + found->dy};
}

// Locks one shard at a time, so while other threads paint the totals are not those of a single
// moment.
Stats stats() {
    Stats s;
    for (Shard& shard : shards()) {
        std::lock_guard lock(shard.mutex);
        s.masks += shard.masks.size();
        s.bytes += shard.bytes;
    }
    return s;
}

}  // namespace quirewell::render::glyph_masks
