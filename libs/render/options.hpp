#pragma once
// The options of every rendering call and its result: display switches, small-text darkening,
// the dark page mode with its three colour mappings, paper, accent and floor colours; and the
// rendered pixels (premultiplied RGBA, 1 to 16,000 pixels a side) with their PNG encoding.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "doc/props/color.hpp"
#include "layout/display/options.hpp"

namespace quirewell::render {

using doc::props::Rgb;

struct RenderOptions {
    layout::display::DisplayOptions display;
    bool darken = false;  // thicken small opaque glyphs (screen)
    bool dark = false;    // dark page mode
    Rgb paper{255, 255, 255};
    Rgb accent = Rgb::from_u32(0x2B579A);  // formatting marks without a colour of their own
    std::uint8_t floor = 51;               // lowest channel the dark mapping of ink produces

    // Foreground colours: lightness inverted, hue kept, lifted to `floor` (dark mode only).
    Rgb ink(Rgb c) const;
    // Background colours: darkened into 16..74 (dark mode only).
    Rgb ink_bg(Rgb c) const;
    // Text and line colours over an optional background: `ink`, or white when the result would
    // not contrast 4.5:1 with the mapped background (dark mode only).
    Rgb ink_text(Rgb c, std::optional<Rgb> bg) const;

    bool operator==(const RenderOptions&) const = default;
};

// Pixel buffers. Growing one leaves its new bytes unset: whoever paints the rows is the first to
// touch their memory (band workers in parallel), instead of the caller clearing all of it first.
// Large buffers are mapped on their own in ordinary pages, never huge ones; freed, they are kept a
// while (at most two) and handed out again, so that rendering page after page does not map, fault
// in and unmap fresh memory for each; `release` gives the kept ones back (when the document they
// were drawn for is gone), `release_idle` those that no rendering took again for a while (a
// window that has stopped drawing pages). Rendering the 182
// pages of bench's bug65649.docx on four cores at 300 dpi takes 1.3 s so, 2.6 s with fresh
// memory for each page and 3.9 s with buffers cleared as they grow (0.52, 0.68 and 0.53 s at
// 96 dpi), for 33 MiB more at the peak at 300 dpi.
namespace pixel_memory {
void* take(std::size_t bytes);
void give(void* block, std::size_t bytes) noexcept;
void release() noexcept;
// Gives back the kept buffers freed `idle` or longer ago. How long the one kept since last is
// still to wait; none when none is kept any more.
std::optional<std::chrono::milliseconds> release_idle(std::chrono::milliseconds idle) noexcept;
}  // namespace pixel_memory

template <class T>
struct UnsetAllocator {
    using value_type = T;
    UnsetAllocator() = default;
    template <class U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(pixel_memory::take(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { pixel_memory::give(p, n * sizeof(T)); }
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const UnsetAllocator<U>&) const noexcept {
        return true;
    }
};
using PixelBytes = std::vector<std::uint8_t, UnsetAllocator<std::uint8_t>>;

struct Rendered {
    PixelBytes data;  // R, G, B, A premultiplied, rows top to bottom
    std::uint32_t width = 1;
    std::uint32_t height = 1;

    // A PNG file of the pixels (alpha un-premultiplied); empty on failure, which is logged.
    std::vector<std::uint8_t> to_png() const;
};

}  // namespace quirewell::render
