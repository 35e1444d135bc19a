/*
 * Places a wrap outline on the page and works out which x ranges of a text band it blocks.
 * contour_area turns an outline in box fractions into page points, new_ filters them and shifts
 * them into the coordinates of the enlarged box, and with_id stores them with a hash of their
 * content. occupied then reads that stored state alone, so its band must use the same box
 * coordinates.
 */
#include "layout/contour/contour.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/siphash.hpp"
#include "layout/float_order.hpp"

namespace quirewell::layout::contour {
namespace {

// NaN and either infinity become 0 rather than the upper limit, so a broken distance adds no
// margin.
float clamp_dist(float d) { return std::isfinite(d) ? std::clamp(d, 0.0f, 1584.0f) : 0.0f; }

void put_f32(base::SipHasher13& h, float v) {
    std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
    unsigned char b[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                          static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    h.write(b, 4);
}

}  // namespace

Contour Contour::with_id(std::vector<Pt> points, bool through, float dist, float dist_top, float dist_bottom) {
    Contour c;
    base::SipHasher13 h;
    for (const Pt& p : points) {
        put_f32(h, p.first);
        put_f32(h, p.second);
    }
    put_f32(h, dist);
    put_f32(h, dist_top);
    put_f32(h, dist_bottom);
    unsigned char t = through ? 1 : 0;
    h.write(&t, 1);
    c.points_ = std::move(points);
    c.through_ = through;
    c.dist_ = dist;
    c.dist_top_ = dist_top;
    c.dist_bottom_ = dist_bottom;
    c.id_ = h.finish();
    return c;
}

std::optional<std::pair<geom::Rect, Contour>> Contour::new_(std::span<const Pt> points, bool through, float dist,
                                                            float dist_top, float dist_bottom) {
    std::vector<Pt> kept;
    for (const Pt& p : points) {
        if (kept.size() >= 1024) break;
        if (std::isfinite(p.first) && std::isfinite(p.second)) kept.push_back(p);
    }
    if (kept.size() <= 2) return std::nullopt;
    float x0 = kept[0].first, x1 = x0, y0 = kept[0].second, y1 = y0;
    for (const Pt& p : kept) {
        x0 = std::min(x0, p.first);
        x1 = std::max(x1, p.first);
        y0 = std::min(y0, p.second);
        y1 = std::max(y1, p.second);
    }
    dist = clamp_dist(dist);
    dist_top = clamp_dist(dist_top);
    dist_bottom = clamp_dist(dist_bottom);
    // The origin lies one distance outside the smallest vertex. Vertices from x 100 to 200 with a
    // dist of 10 give an origin of 90, stored x values of 10 to 110 and a box 120 wide.
    float ox = x0 - dist, oy = y0 - dist_top;
    if (!std::isfinite(ox)) ox = 0;
    if (!std::isfinite(oy)) oy = 0;
    for (Pt& p : kept) {
        p.first -= ox;
        p.second -= oy;
    }
    // The extent between two far apart finite vertices can overflow to infinity; such a side
    // becomes 0.
    auto size = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
    geom::Rect box{ox, oy, size(x1 - x0 + 2 * dist), size(y1 - y0 + dist_top + dist_bottom)};
    return std::pair{box, with_id(std::move(kept), through, dist, dist_top, dist_bottom)};
}

std::vector<Pt> Contour::occupied(float y0, float y1) const {
    // Growing the band stands in for growing the outline: with dist_top 4 and dist_bottom 6, a
    // band of 50 to 60 is tested as 44 to 64.
    float top = y0 - dist_bottom_, bottom = y1 + dist_top_;
    if (top > bottom || !std::isfinite(top) || !std::isfinite(bottom) || points_.empty()) return {};
    std::vector<Pt> iv;
    const std::size_t n = points_.size();
    auto edge = [&](std::size_t i) {
        const Pt& a = points_[i == 0 ? n - 1 : i - 1];
        const Pt& b = points_[i == n ? 0 : i];
        return std::pair{a, b};
    };
    for (std::size_t i = 1; i <= n; ++i) {
        auto [s, e] = edge(i);
        auto [xs, ys] = s;
        auto [xe, ye] = e;
        if (top > std::max(ys, ye) || std::min(ys, ye) > bottom) continue;
        if (std::fabs(ye - ys) < 1e-6f) {
            iv.emplace_back(std::min(xs, xe), std::max(xs, xe));
            continue;
        }
        // Clips the edge to the band and keeps the x range of what remains. An edge from (0, 0) to
        // (10, 20) in a band of 5 to 10 gives 2.5 to 5.
        float ylo = std::max(std::min(ys, ye), top), yhi = std::min(std::max(ys, ye), bottom);
        float xa = (ylo - ys) * (xe - xs) / (ye - ys) + xs;
        float xb = (yhi - ys) * (xe - xs) / (ye - ys) + xs;
        iv.emplace_back(std::min(xa, xb), std::max(xa, xb));
    }
    // Edges alone miss the inside of the shape: a square from 0 to 100 with a band at 40 to 50
    // yields just 0 to 0 and 100 to 100. Pairing the crossings along each band limit adds the
    // filled span 0 to 100.
    for (float line : {top, bottom}) {
        std::vector<float> xsx;
        for (std::size_t i = 1; i <= n; ++i) {
            auto [s, e] = edge(i);
            auto [xs, ys] = s;
            auto [xe, ye] = e;
            // The one-sided comparison counts a vertex lying on the line once, which keeps the
            // number of crossings even, and it rules out a division by zero.
            if ((ys <= line) != (ye <= line)) xsx.push_back((line - ys) * (xe - xs) / (ye - ys) + xs);
        }
        std::stable_sort(xsx.begin(), xsx.end(), total_less);
        for (std::size_t k = 0; k + 1 < xsx.size(); k += 2) iv.emplace_back(xsx[k], xsx[k + 1]);
    }
    if (iv.empty()) return {};
    // Widened before merging, so that parts closer than twice dist_ become one.
    for (Pt& p : iv) {
        p.first -= dist_;
        p.second += dist_;
    }
    // The merge compares with the last interval alone, so it needs them ordered by left end.
    std::stable_sort(iv.begin(), iv.end(), [](const Pt& a, const Pt& b) { return total_less(a.first, b.first); });
    std::vector<Pt> out;
    out.push_back(iv[0]);
    for (std::size_t k = 1; k < iv.size(); ++k) {
        if (out.back().second + 0.01f >= iv[k].first)
            out.back().second = std::max(out.back().second, iv[k].second);
        else
            out.push_back(iv[k]);
    }
    if (!through_ && out.size() > 1) return {Pt{out.front().first, out.back().second}};
    return out;
}

std::string Contour::text() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Contour#%llx", static_cast<unsigned long long>(id_));
    return buf;
}

std::optional<std::pair<geom::Rect, Contour>> contour_area(const geom::Rect& rect, const doc::para::Float& fl,
                                                           std::span<const Pt> outline) {
    float deg = fl.rot;
    if (!std::isfinite(deg)) {
        deg = 0;
    } else {
        deg = std::fmod(deg, 360.0f);
        if (deg < 0) deg += 360.0f;
        // Adding 360 to a tiny negative angle can round to exactly 360, which becomes 0 here.
        if (!(deg >= 0 && deg < 360)) deg = 0;
    }
    float a = deg * 0.017453292f;
    float ca = std::cos(a), sa = std::sin(a);
    float cx = rect.x + rect.w * 0.5f, cy = rect.y + rect.h * 0.5f;
    std::vector<Pt> pts;
    pts.reserve(std::min<std::size_t>(outline.size(), 1024));
    for (std::size_t i = 0; i < outline.size() && i < 1024; ++i) {
        auto [u, v] = outline[i];
        float dx = rect.x + u * rect.w - cx, dy = rect.y + v * rect.h - cy;
        // Mirroring comes before the turn; the other order would turn a singly flipped object the
        // opposite way.
        if (fl.flipH) dx = -dx;
        if (fl.flipV) dy = -dy;
        pts.emplace_back(cx + (ca * dx - sa * dy), cy + (sa * dx + ca * dy));
    }
    return Contour::new_(pts, fl.wrap == doc::para::Wrap::through, clamp_dist(fl.dist), clamp_dist(fl.distTop),
                         clamp_dist(fl.distBottom));
}

}  // namespace quirewell::layout::contour
