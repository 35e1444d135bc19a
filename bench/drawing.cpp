// Drawing-object geometry on the sizes the limits allow: deriving a picture's wrap outline from
// its opaque grid cells, and hit-testing the largest free-form drawing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "doc/drawing/freeform.hpp"
#include "doc/drawing/wrap.hpp"

using namespace quirewell::doc;

namespace {

// Corner points of the opaque cells of an n × n grid covering a disc, in box units.
std::vector<wrap::BoxPoint> disc_cell_corners(int n) {
    std::vector<wrap::BoxPoint> pts;
    const double r = n / 2.0;
    const int cell = 21600 / n;  // 21,600 box units span the box
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (std::hypot(x + 0.5 - r, y + 0.5 - r) > r) continue;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) pts.push_back({(x + dx) * cell, (y + dy) * cell});
        }
    return pts;
}

void BM_OutlineFromCells(benchmark::State& state) {
    const auto pts = disc_cell_corners(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto hull = wrap::convex_hull(pts);
        auto outline = wrap::simplify_convex(std::move(hull), 64);
        benchmark::DoNotOptimize(outline);
    }
    state.counters["points"] = static_cast<double>(pts.size());
}
BENCHMARK(BM_OutlineFromCells)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

// The outline of a disc of opaque cells on an n × n grid (pictures are traced on at most 48 × 48).
void BM_AlphaOutlineDisc(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const double r = n / 2.0;
    auto solid = [&](std::uint32_t x, std::uint32_t y) { return std::hypot(x + 0.5 - r, y + 0.5 - r) <= r; };
    for (auto _ : state) benchmark::DoNotOptimize(wrap::alpha_outline(n, n, solid));
}
BENCHMARK(BM_AlphaOutlineDisc)->Arg(48)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

void BM_SimplifyLargeHull(benchmark::State& state) {
    std::vector<wrap::BoxPoint> ring;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        const double t = i * 2 * M_PI / n;
        ring.push_back({static_cast<std::int32_t>(std::lround(80000 * std::cos(t))),
                        static_cast<std::int32_t>(std::lround(80000 * std::sin(t)))});
    }
    for (auto _ : state) benchmark::DoNotOptimize(wrap::simplify_convex(ring, 64));
}
BENCHMARK(BM_SimplifyLargeHull)->Arg(1024)->Arg(8192)->Unit(benchmark::kMicrosecond);

void BM_FreeformDistanceLargest(benchmark::State& state) {
    freeform::Freeform f;
    f.w = 500;
    f.h = 500;
    for (int p = 0; p < 256; ++p) {
        freeform::FreePath path;
        for (int i = 0; i < 5000; ++i)
            path.pts.push_back({static_cast<float>((i * 7 + p) % 500), static_cast<float>((i * 13 + p * 3) % 500)});
        f.paths.push_back(std::move(path));
    }
    for (auto _ : state) benchmark::DoNotOptimize(f.distance(0, 0, 250, 250, 125, 125));
}
BENCHMARK(BM_FreeformDistanceLargest)->Unit(benchmark::kMillisecond);

}  // namespace
