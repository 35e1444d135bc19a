/*
 * Picks the wrap outline of an object and, for a picture, traces it from the alpha channel.
 * wrap_outline takes the first source that applies and asks the cache before it calls
 * picture_outline. That function lays a coarse grid over the cropped pixels and lets alpha_outline
 * query which cells hold an opaque sample. Outlines are shared pointers, so clearing the cache
 * leaves those already handed out intact.
 */
#include "layout/contour/outline.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "base/siphash.hpp"
#include "doc/drawing/shape_look.hpp"
#include "doc/drawing/wrap.hpp"
#include "doc/model/inline_object.hpp"
#include "picture/picture.hpp"

namespace quirewell::layout::contour {
namespace {

Outline from_points(const std::vector<geom::Point>& pts) {
    auto v = std::make_shared<std::vector<std::pair<float, float>>>();
    v->reserve(pts.size());
    for (const auto& p : pts) v->emplace_back(p.x, p.y);
    return v;
}

// Casting a double outside the target's range is undefined, hence the explicit ends; NaN fails the
// first test and gives 0.
std::uint32_t to_px(float frac, std::uint32_t n) {
    double v = std::trunc(static_cast<double>(frac) * n);
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0) return 4294967295u;
    return static_cast<std::uint32_t>(v);
}

}  // namespace

std::size_t PictureKeyHash::operator()(const PictureKey& k) const {
    base::SipHasher13 h(key);
    h.write(k.name);
    const void* addr = &k.bytes.get();
    h.write(&addr, sizeof addr);
    h.write(&k.len, sizeof k.len);
    h.write(k.crop.data(), sizeof k.crop);
    return static_cast<std::size_t>(h.finish());
}

std::optional<Outline> picture_outline(std::span<const std::uint8_t> bytes, const std::array<float, 4>& crop) {
    // Only a picture whose header promises transparency is decoded (JPEG never has any).
    auto head = picture::info(bytes);
    if (!head || !head->alpha || head->format == picture::Format::jpeg) return std::nullopt;
    auto img = picture::decode(bytes, picture::Limits{8192, 536870912});
    if (!img) return std::nullopt;
    const std::uint32_t W = img->w, H = img->h;
    auto frac = [](float f) { return std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f; };
    float l = frac(crop[0]), t = frac(crop[1]), r = frac(crop[2]), b = frac(crop[3]);
    std::uint32_t x0 = std::min(W, to_px(l, W));
    std::uint32_t y0 = std::min(H, to_px(t, H));
    // Bounded below by x0, so crops that meet or cross give a width of 0 and not a wrapped
    // unsigned value, as with 0.7 off the left and 0.6 off the right.
    std::uint32_t x1 = std::min(W, std::max(x0, to_px(1 - r, W)));
    std::uint32_t y1 = std::min(H, std::max(y0, to_px(1 - b, H)));
    std::uint32_t cw = x1 - x0, ch = y1 - y0;
    if (cw == 0 || ch == 0) return std::nullopt;
    // Keeps the grid to 48 cells on the longer side: 1000 pixels give a step of 21 and 48 columns,
    // the last one partly outside the crop.
    std::uint32_t step = std::max<std::uint32_t>(1, (std::max(cw, ch) + 47) / 48);
    std::uint32_t cols = (cw + step - 1) / step, rows = (ch + step - 1) / step;
    // Larger cells are sampled, not scanned: a step of 21 tests every second pixel each way, while
    // steps below 16 test each pixel.
    std::uint32_t s = std::max<std::uint32_t>(1, step / 8);
    auto solid = [&](std::size_t i, std::size_t rr) {
        const auto at = [&](std::uint32_t from, std::size_t n) { return std::uint32_t(from + step * n); };
        std::uint32_t px0 = at(x0, i), px1 = std::min(at(x0, i + 1), x1);
        std::uint32_t py0 = at(y0, rr), py1 = std::min(at(y0, rr + 1), y1);
        for (std::uint32_t y = py0; y < py1; y += s)
            for (std::uint32_t x = px0; x < px1; x += s)
                if (x < W && y < H && img->px[(std::size_t(y) * W + x) * 4 + 3] >= 128) return true;
        return false;
    };
    auto pts = doc::wrap::alpha_outline(cols, rows, solid);
    if (!pts) return std::nullopt;
    // The grid can overhang the crop, so its fractions are rescaled: 48 columns of 21 span 1008
    // pixels of a 1000 pixel crop, a factor of 1.008. The clamp below pulls the overhang back to
    // the edge.
    float fx = static_cast<float>(cols * step) / static_cast<float>(cw);
    float fy = static_cast<float>(rows * step) / static_cast<float>(ch);
    for (auto& p : *pts) {
        p.x = std::min(p.x * fx, 1.0f);
        p.y = std::min(p.y * fy, 1.0f);
    }
    return from_points(*pts);
}

std::optional<Outline> wrap_outline(const doc::para::InlineObject& obj, const std::map<std::string, doc::Bytes>& media,
                                    OutlineCache& cache) {
    using doc::para::Wrap;
    const auto* img = obj.as<doc::para::obj::Image>();
    const auto* shape = obj.as<doc::para::obj::Shape>();
    if (!img && !shape && !obj.is<doc::para::obj::Graphic>() && !obj.is<doc::para::obj::Group>()) return std::nullopt;
    const doc::para::Float* fl = obj.float_();
    if (!fl || (fl->wrap != Wrap::tight && fl->wrap != Wrap::through)) return std::nullopt;
    // A stored polygon wins even for a picture or shape that could supply an outline of its own.
    if (fl->wrapPolygon) return from_points((*fl->wrapPolygon)->unit());
    if (shape) {
        auto o = doc::wrap::shape_outline(shape->kind, shape->extra.corner, shape->w, shape->h);
        if (!o) return std::nullopt;
        return from_points(*o);
    }
    if (!img) return std::nullopt;
    auto it = media.find(img->media);
    if (it == media.end()) return std::nullopt;
    PictureKey key{img->media, it->second, it->second->size(), {}};
    // Bit patterns make a NaN crop equal to itself; compared as floats it would miss the cache
    // every time.
    for (std::size_t i = 0; i < 4; ++i) key.crop[i] = std::bit_cast<std::uint32_t>(img->crop[i]);
    if (auto hit = cache.entries.find(key); hit != cache.entries.end()) return hit->second;
    if (cache.entries.size() > 255) cache.entries.clear();
    auto outline = picture_outline(*it->second, img->crop);
    cache.entries.emplace(std::move(key), outline);
    return outline;
}

}  // namespace quirewell::layout::contour
