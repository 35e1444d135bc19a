/*
 * Turns media bytes into drawable pictures and remembers the results in two process-wide caches,
 * one for raster pixmaps and one for prepared metafiles. A request looks under the media name,
 * accepts an entry only if it came from the same buffer object, and otherwise decodes or parses
 * with no lock held and then admits the result. Failures are cached too, as null pointers, so an
 * unreadable picture is not retried while its entry lasts. Raster pictures are also matched by
 * resolution, which is why they do their own lookup. Each cache has one mutex, guarding its map
 * and its byte count together.
 */
#include "render/media.hpp"
#include "render/render_internal.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include <fmt/format.h>

#include "base/log.hpp"
#include "base/numeric.hpp"
#include "picture/picture.hpp"

namespace quirewell::render {
namespace {

constexpr std::size_t kCapacity = 256;
constexpr std::uint64_t kBudget = 134217728;

using base::sat_add;
using base::sat_sub;

// A cached result with the buffer it was made from. T is a shared pointer that may be null,
// meaning that the buffer could not be read.
template <class T>
struct Entry {
    base::Shared<std::vector<std::uint8_t>> source;
    T value;
    std::uint64_t cost = 0;
};

// Keeps bytes equal to the sum of the costs in map; code that changes one must change the other
// under mu.
template <class T>
struct MediaCache {
    std::mutex mu;
    std::unordered_map<std::string, Entry<T>> map;
    std::uint64_t bytes = 0;

    // An empty optional means a miss, while an optional holding a null pointer is a hit on a known
    // failure. Buffers are compared by identity, so equal bytes in a new buffer count as a miss.
    std::optional<T> lookup(std::string_view name, const base::Shared<std::vector<std::uint8_t>>& source) {
        std::lock_guard lock(mu);
        auto it = map.find(std::string(name));
        if (it == map.end() || !base::Shared<std::vector<std::uint8_t>>::ptr_eq(it->second.source, source))
            return std::nullopt;
        return it->second.value;
    }

    void admit(std::string_view name, Entry<T> e) {
        std::lock_guard lock(mu);
        admit_locked(name, std::move(e));
    }

    // The caller must hold mu, which is not recursive. An entry dearer than the whole budget is
    // turned away before anything is changed.
    void admit_locked(std::string_view name, Entry<T> e) {
        if (e.cost > kBudget) return;
        auto key = std::string(name);
        // The old entry goes first, so that replacing a name is not counted twice: with 256
        // entries, a replacement brings the map to 255 and does not trigger the emptying below.
        if (auto it = map.find(key); it != map.end()) {
            bytes = sat_sub(bytes, it->second.cost);
            map.erase(it);
        }
        if (map.size() >= kCapacity || sat_add(bytes, e.cost) > kBudget) {
            map.clear();
            bytes = 0;
        }
        bytes = sat_add(bytes, e.cost);
        map.emplace(std::move(key), std::move(e));
    }

    CacheStats stats() {
        std::lock_guard lock(mu);
        return {map.size(), bytes};
    }
    void clear() {
        std::lock_guard lock(mu);
        map.clear();
        bytes = 0;
    }
};

// Decoded pictures, with the number of decodings made.
struct ImageCache : MediaCache<PixmapPtr> {
    // Guarded by mu, and raised at each miss before decoding starts, so failed attempts count as
    // well.
    std::uint64_t decodes = 0;
};

// The cache is created on first use and never deleted, so it can still be used while other static
// objects are destroyed at exit.
ImageCache& images() {
    static auto* c = new ImageCache();
    return *c;
}
MediaCache<VectorPtr>& vectors() {
    static auto* c = new MediaCache<VectorPtr>();
    return *c;
}

// Multiplying by 32897 and shifting by 23 divides by 255 without a division, and the 127 rounds to
// nearest. For c = 200 and a = 128, 25,727 gives 100. The largest product, 65,152 × 32,897, still
// fits in 32 bits.
std::uint32_t premul(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    auto m = [a](std::uint32_t c) { return (c * a + 127) * 32897u >> 23; };
    return std::uint32_t(a) << 24 | m(r) << 16 | m(g) << 8 | m(b);
}

}  // namespace

// Unchecked: x and y must lie inside the picture. The word 0x80402010 comes back as {0x40, 0x20,
// 0x10, 0x80}.
std::array<std::uint8_t, 4> Pixmap::rgba(std::uint32_t x, std::uint32_t y) const {
    std::uint32_t v = px[std::size_t(y) * width + x];
    return {std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v), std::uint8_t(v >> 24)};
}

std::optional<Pixmap> premul_pixmap(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba) {
    if (width < 1 || width > 65535 || height < 1 || height > 65535) return std::nullopt;
    // The exact length makes the four reads per pixel below stay within the span.
    if (rgba.size() != std::size_t(width) * height * 4) return std::nullopt;
    Pixmap p;
    p.width = width;
    p.height = height;
    p.px.resize(std::size_t(width) * height);
    for (std::size_t i = 0; i < p.px.size(); ++i) {
        const std::uint8_t* s = &rgba[i * 4];
        p.px[i] = premul(s[0], s[1], s[2], s[3]);
    }
    return p;
}

namespace {

// The power of two a raster picture drawn over drawn_width × drawn_height device pixels (the
// whole picture, before any cropping) is reduced by when decoded: as far as it still gives at
// least those pixels, and far enough to keep within kMaxDrawnSide.
std::uint32_t drawn_divisor(std::span<const std::uint8_t> bytes, std::uint32_t drawn_width,
                            std::uint32_t drawn_height) {
    const auto info = picture::info(bytes);
    if (!info) return 1;
    return picture::reduction(info->width, info->height, drawn_width, drawn_height, kMaxDrawnSide);
}

}  // namespace

std::optional<Pixmap> decode_pixmap(std::span<const std::uint8_t> bytes, std::uint32_t drawn_width,
                                    std::uint32_t drawn_height) {
    picture::Limits limits;
    limits.max_side = 65535;
    limits.max_bytes = 536870912;
    const std::uint32_t divisor = drawn_divisor(bytes, drawn_width, drawn_height);
    auto img = picture::decode_reduced(bytes, divisor, limits);
    if (!img) return std::nullopt;
    auto p = premul_pixmap(img->w, img->h, img->px);
    // Recorded so that a later request can tell whether this pixmap is sharp enough for it.
    if (p) p->reduced_by = divisor;
    return p;
}

bool is_metafile(std::span<const std::uint8_t> bytes) { return metafile::is_metafile(bytes); }

std::optional<MetafileSize> metafile_size(std::span<const std::uint8_t> bytes) {
    if (!is_metafile(bytes)) return std::nullopt;
    auto pic = metafile::parse(bytes);
    if (!pic) return std::nullopt;
    float w = pic->size[0], h = pic->size[1];
    if (!(std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0)) return std::nullopt;
    // Only ever shrinks: 3,168 × 1,000 gives k = 0.5 and 1,584 × 500, while 800 × 600 keeps its
    // size.
    float k = std::min(1584.0f / std::max(w, h), 1.0f);
    bool emf = bytes.size() >= 4 && bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0;
    return MetafileSize{w * k, h * k, emf ? "emf" : "wmf"};
}

// Index i means the same item in picture.items, pixmaps and texts, so an item without a result
// still gets a null slot. The picture is moved into the result last because both loops read its
// items.
Vector build_vector(metafile::Picture picture) {
    Vector v;
    v.pixmaps.reserve(picture.items.size());
    v.texts.resize(picture.items.size());
    for (std::size_t i = 0; i < picture.items.size(); ++i)
        if (const auto* t = std::get_if<metafile::TextItem>(&picture.items[i]))
            if (auto shaped = layout::display::shape_picture_text(t->text, t->face, t->weight >= 600, t->italic);
                !shaped.runs.empty())
                v.texts[i] = std::make_shared<const layout::display::PictureText>(std::move(shaped));
    for (auto& item : picture.items) {
        PixmapPtr slot;
        if (auto* b = std::get_if<metafile::BitmapItem>(&item)) {
            // Taking the straight pixels out of the item lets them be freed at the end of each
            // turn, leaving just the premultiplied copy.
            std::vector<std::uint8_t> rgba = std::move(b->rgba);
            b->rgba = {};
            if (b->width >= 1 && b->width <= 30000 && b->height >= 1 && b->height <= 30000 &&
                rgba.size() == std::size_t(b->width) * b->height * 4)
                if (auto p = premul_pixmap(b->width, b->height, rgba))
                    slot = std::make_shared<const Pixmap>(std::move(*p));
        }
        v.pixmaps.push_back(std::move(slot));
    }
    v.picture = std::move(picture);
    return v;
}

// Tells whether a pixmap already held will do for a new drawn size. One reduced by 4 serves where
// 4 or 8 is wanted but not 2. Null serves too, since decoding the same bytes again would not help.
bool serves(const PixmapPtr& pixmap, std::span<const std::uint8_t> bytes, std::uint32_t drawn_width,
            std::uint32_t drawn_height) {
    return !pixmap || pixmap->reduced_by <= 1 || pixmap->reduced_by <= drawn_divisor(bytes, drawn_width, drawn_height);
}

PixmapPtr pixmap_for(const MediaMap& media, std::string_view name, std::uint32_t drawn_width,
                     std::uint32_t drawn_height) {
    auto it = media.find(std::string(name));
    if (it == media.end()) return nullptr;
    const auto& source = it->second;
    using Buffer = base::Shared<std::vector<std::uint8_t>>;
    // Worked out before locking, and on hits as well, because the hit test needs it.
    const std::uint32_t divisor = drawn_divisor(*source, drawn_width, drawn_height);
    ImageCache& cache = images();
    {
        std::lock_guard lock(cache.mu);
        if (auto hit = cache.map.find(std::string(name));
            hit != cache.map.end() && Buffer::ptr_eq(hit->second.source, source) &&
            (!hit->second.value || hit->second.value->reduced_by <= divisor))
            return hit->second.value;
        ++cache.decodes;
    }
    PixmapPtr value;
    if (auto p = decode_pixmap(*source, drawn_width, drawn_height))
        value = std::make_shared<const Pixmap>(std::move(*p));
    // A 1,000 × 500 picture from 200,000 bytes costs 2,200,000. A failure is charged its source
    // alone. The caller gets the value even if the cache refuses it.
    const std::uint64_t cost = (value ? 4ull * value->width * value->height : 0) + source->size();
    cache.admit(name, Entry<PixmapPtr>{source, value, cost});
    return value;
}

// Parses outside the lock and charges the source, path segments, pixmaps and glyphs; a run of 10
// glyphs adds 64 + 320 = 384.
VectorPtr vector_for(std::string_view name, const base::Shared<std::vector<std::uint8_t>>& source) {
    if (auto hit = vectors().lookup(name, source)) return *hit;
    VectorPtr value;
    std::uint64_t cost = source->size();
    auto pic = metafile::parse(*source);
    if (pic && std::isfinite(pic->size[0]) && std::isfinite(pic->size[1]) && pic->size[0] > 0 && pic->size[1] > 0) {
        auto v = std::make_shared<Vector>(build_vector(std::move(*pic)));
        for (const auto& item : v->picture.items)
            if (const auto* path = std::get_if<metafile::PathItem>(&item))
                cost = sat_add(cost, 28ull * path->segs.size());
        for (const auto& p : v->pixmaps)
            if (p) cost = sat_add(cost, 4ull * p->width * p->height);
        for (const auto& t : v->texts)
            if (t)
                for (const auto& run : t->runs) cost = sat_add(cost, 64 + 32ull * run.glyphs.size());
        value = std::move(v);
    } else {
        QW_LOG_WARN("quirewell_render", "picture `{}` is a metafile that could not be read", name);
    }
    vectors().admit(name, Entry<VectorPtr>{source, value, cost});
    return value;
}

std::array<double, 4> sanitize_crop(const std::array<float, 4>& crop) {
    std::array<double, 4> out{};
    // The finite test comes first because clamp would let NaN through and turn infinity into 0.95.
    // Sides are limited singly, so left and right may together exceed 1.
    for (int i = 0; i < 4; ++i) out[i] = std::isfinite(crop[i]) ? std::clamp(double(crop[i]), 0.0, 0.95) : 0.0;
    return out;
}

// Reads the three figures under one lock so that they agree; calling stats() while holding it
// would lock the mutex twice.
CacheStats image_cache_stats() {
    ImageCache& cache = images();
    std::lock_guard lock(cache.mu);
    return {cache.map.size(), cache.bytes, cache.decodes};
}

namespace detail {

// Empties both caches, for tests (nothing else empties them: entries go only when
// replaced or when an admission reaches a limit).
void clear_media_caches() {
    // Pictures already handed out stay valid through their shared pointers, and the decode count
    // is not reset.
    images().clear();
    vectors().clear();
}

}  // namespace detail

}  // namespace quirewell::render
