#include "render/options.hpp"

#include <sys/mman.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <new>
#include <utility>

#include <fmt/format.h>

#include "base/log.hpp"
#include "picture/picture.hpp"

namespace quirewell::render {
namespace {

float luma(Rgb c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

float luminance(Rgb c) {
    auto lin = [](std::uint8_t v) {
        float x = v / 255.0f;
        return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

}  // namespace

Rgb RenderOptions::ink(Rgb c) const {
    if (!dark) return c;
    int d = 255 - std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
    auto ch = [&](std::uint8_t v) {
        int x = std::clamp(v + d, 0, 255);
        return static_cast<std::uint8_t>(std::min(floor + x * (255 - floor) / 255, 255));
    };
    return {ch(c.r), ch(c.g), ch(c.b)};
}

Rgb RenderOptions::ink_bg(Rgb c) const {
    if (!dark) return c;
    auto ch = [](std::uint8_t v) { return static_cast<std::uint8_t>(v * 58 / 255 + 16); };
    return {ch(c.r), ch(c.g), ch(c.b)};
}

Rgb RenderOptions::ink_text(Rgb c, std::optional<Rgb> bg) const {
    if (!dark) return c;
    Rgb m = ink(c);
    if (!bg) return m;
    Rgb p = luma(c) > luma(m) ? c : m;
    Rgb q = ink_bg(*bg);
    float lp = luminance(p), lq = luminance(q);
    float contrast = (std::max(lp, lq) + 0.05f) / (std::min(lp, lq) + 0.05f);
    if (contrast < 4.5f) return {255, 255, 255};
    return p;
}

namespace pixel_memory {
namespace {

constexpr std::size_t kMappedFrom = std::size_t(1) << 20;  // smaller blocks come from the heap
constexpr std::size_t kKeptUpTo = std::size_t(256) << 20;  // larger ones are never kept

// A large buffer is mapped on its own, in pages of the ordinary size: the heap may ask for huge
// pages, whose first touch has the system gather and clear 2 MiB of contiguous memory (7-11 ms
// for a page image's 9 MiB, where ordinary pages take 1-2 ms), and an unmapped one goes back to
// the system at once.
void* map(std::size_t bytes) {
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_NOHUGEPAGE
    ::madvise(block, bytes, MADV_NOHUGEPAGE);
#endif
    return block;
}

void unmap(void* block, std::size_t bytes) noexcept {
    if (block) ::munmap(block, bytes);
}

struct Kept {
    void* block = nullptr;
    std::size_t bytes = 0;
    std::chrono::steady_clock::time_point since{};  // when it was freed
};
std::mutex kept_lock;
std::array<Kept, 2> kept;  // the newer first

}  // namespace

void* take(std::size_t bytes) {
    if (bytes < kMappedFrom) return ::operator new(bytes);
    if (bytes <= kKeptUpTo) {
        std::lock_guard hold(kept_lock);
        for (auto& k : kept)
            if (k.block && k.bytes == bytes) return std::exchange(k, Kept{}).block;
    }
    return map(bytes);
}

void give(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (bytes < kMappedFrom) {
        ::operator delete(block);
        return;
    }
    Kept dropped{block, bytes, {}};
    if (bytes <= kKeptUpTo) {
        std::lock_guard hold(kept_lock);
        dropped = kept[1];
        kept[1] = kept[0];
        kept[0] = Kept{block, bytes, std::chrono::steady_clock::now()};
    }
    unmap(dropped.block, dropped.bytes);
}

void release() noexcept {
    std::array<Kept, 2> dropped;
    {
        std::lock_guard hold(kept_lock);
        dropped = std::exchange(kept, {});
    }
    for (const Kept& k : dropped) unmap(k.block, k.bytes);
}

std::optional<std::chrono::milliseconds> release_idle(std::chrono::milliseconds idle) noexcept {
    const auto now = std::chrono::steady_clock::now();
    std::array<Kept, 2> dropped{};
    std::optional<std::chrono::milliseconds> wait;
    {
        std::lock_guard hold(kept_lock);
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (!kept[i].block) continue;
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - kept[i].since);
            if (waited >= idle) {
                dropped[i] = std::exchange(kept[i], Kept{});
                continue;
            }
            if (!wait || idle - waited < *wait) wait = idle - waited;
        }
        // The newer stays first.
        if (!kept[0].block && kept[1].block) std::swap(kept[0], kept[1]);
    }
    for (const Kept& k : dropped) unmap(k.block, k.bytes);
    return wait;
}

namespace detail {

// The bytes of the kept buffers.
std::size_t kept_bytes() noexcept {
    std::lock_guard hold(kept_lock);
    std::size_t n = 0;
    for (const Kept& k : kept) n += k.block ? k.bytes : 0;
    return n;
}

}  // namespace detail

}  // namespace pixel_memory

namespace {

// Premultiplied R, G, B, A pixels turned straight in place: a colour channel c of a pixel with
// alpha a strictly between 0 and 255 becomes min(255, (a / 2 + c * 255) / a); opaque and fully
// transparent pixels stay as they are.
void unpremultiply(std::span<std::uint8_t> px) {
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
        unsigned a = px[i + 3];
        if (a == 0 || a == 255) continue;
        for (int k = 0; k < 3; ++k)
            px[i + k] = static_cast<std::uint8_t>(std::min((px[i + k] * 255u + a / 2) / a, 255u));
    }
}

}  // namespace

std::vector<std::uint8_t> Rendered::to_png() const {
    std::vector<std::uint8_t> px(data.begin(), data.end());
    unpremultiply(px);
    unsigned __int128 want = static_cast<unsigned __int128>(width) * 4 * height;
    // Sizes past half the machine's range are refused as well: no byte vector can be that long,
    // and asking for one would throw and end the program.
    if (want > std::numeric_limits<std::size_t>::max() / 2) {
        QW_LOG_ERROR("quirewell_render", "PNG encode: bad size {}×{}", width, height);
        return {};
    }
    px.resize(static_cast<std::size_t>(want), 0);
    auto r = picture::encode_png(width, height, px, /*keep_alpha=*/true);
    if (!r.error.empty()) {
        QW_LOG_ERROR("quirewell_render", "PNG encode: {}", r.error);
        return {};
    }
    return std::move(r.bytes);
}

}  // namespace quirewell::render
