#pragma once
// Helpers of the raster operations: rounding to a sample value, and splitting a raster's rows
// into bands worked on by a few threads at once.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "base/thread_entry.hpp"

namespace quirewell::picture::ops::detail {

// The largest value of a sample of type T (8 or 16 bits).
template <class T>
inline constexpr T kMax = static_cast<T>(~T{0});

// A filtered value rounded to the nearest sample value, limited to 0..the largest.
template <class T>
inline T round_to(float v) {
    return static_cast<T>(std::clamp(v + 0.5f, 0.0f, static_cast<float>(kMax<T>)));
}
inline std::uint8_t round8(float v) { return round_to<std::uint8_t>(v); }

// f.template operator()<C>() with the channel count n (1 to 4) as the constant C, so that the
// loops over a pixel's samples are unrolled as for a fixed format.
template <class F>
decltype(auto) with_channels(unsigned n, F&& f) {
    switch (n) {
    case 1:
        return f.template operator()<1>();
    case 2:
        return f.template operator()<2>();
    case 3:
        return f.template operator()<3>();
    default:
        return f.template operator()<4>();
    }
}

// The limit `set_max_threads` sets; 0 for none.
inline std::atomic<unsigned> max_threads{0};

// Calls f(first_row, end_row) for consecutive bands covering rows [0, rows), on up to eight
// threads when the work (about `work` channel operations) makes that worth it; the calling
// thread takes the first band. Bands never share output rows.
template <class F>
void for_bands(std::uint32_t rows, std::uint64_t work, F&& f) {
    constexpr std::uint64_t kWorkPerThread = 4'000'000;
    const unsigned limit = max_threads.load(std::memory_order_relaxed);
    const unsigned hw = limit ? limit : std::max(1u, std::thread::hardware_concurrency());
    std::uint64_t n = std::min<std::uint64_t>({hw, 8, work / kWorkPerThread + 1, rows / 16 + 1});
    if (n <= 1) {
        if (rows) f(std::uint32_t{0}, rows);
        return;
    }
    const std::uint32_t step = static_cast<std::uint32_t>((rows + n - 1) / n);
    base::HelperFailure failure;
    {
        std::vector<std::jthread> helpers;
        for (std::uint32_t y = step; y < rows; y += step)
            helpers.emplace_back(
                [&f, &failure, y, end = std::min(rows, y + step)] { failure.run([&] { f(y, end); }); });
        f(std::uint32_t{0}, std::min(rows, step));
    }
    failure.rethrow();
}

}  // namespace quirewell::picture::ops::detail
