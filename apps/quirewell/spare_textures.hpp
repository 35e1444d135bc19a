#pragma once
// A texture made ahead, between frames, for a size the window makes again and again (its page
// images). Making a texture of a page's size costs a software rasteriser the first touch of its
// memory, which it clears: 5-17 ms of the frame that makes it, where writing the pixels into one
// made ahead takes 0.3-0.6 ms. It is made on the window's thread with the window's context, once
// the window has left its textures alone a while and has just shown a frame: a jump through the
// document then finds it ready. At most one is kept at a time, until the window takes it or wants
// another size.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

namespace quirewell::host {

class SpareTextures {
public:
    using Clock = std::chrono::steady_clock;
    SpareTextures() = default;
    // Deletes the texture made and not taken: with the window's context still current.
    ~SpareTextures();
    SpareTextures(const SpareTextures&) = delete;
    SpareTextures& operator=(const SpareTextures&) = delete;

    // Have a texture of width × height made, with the options of the window's textures (linear
    // filtering, edges clamped, no mipmaps) and its pixels unset; one made of another size is let
    // go when the next is made. Any thread. Whether that size was not wanted already (the
    // window's thread is to come round to making it).
    bool want(uint32_t width, uint32_t height);
    // While held, nothing is made and what was made ahead is let go (a long job such as an
    // export wants the memory more than the next page does).
    void hold(bool held);
    // The texture made of width × height, taken (the caller owns it and writes its pixels before
    // drawing it); 0 when there is none.
    uint32_t take(uint32_t width, uint32_t height);
    // The window made or wrote a texture of width × height: the next of that size is made only
    // once the last page-sized texture (`kPageSized` pixels or more) touched, when of that size,
    // has been left alone for `kQuiet`, not while pages scroll by with an image made each frame.
    // Small ones (the interface's own) and pages of another size (the empty document's before the
    // first opened) don't hold it back.
    void touched(uint32_t width, uint32_t height, Clock::time_point now = Clock::now());
    static constexpr std::chrono::milliseconds kQuiet{300};
    static constexpr uint64_t kPageSized = 256 * 256;
    // After a frame: makes the texture wanted once the window's textures were left alone long
    // enough. How long until it may be made; none when nothing is left to make.
    std::optional<std::chrono::milliseconds> make_due(Clock::time_point now = Clock::now());

private:
    using Size = std::pair<uint32_t, uint32_t>;
    void drop_ready();

    std::mutex mutex_;            // guards `wanted_`, which other threads may set
    std::optional<Size> wanted_;  // to be made next
    uint32_t ready_ = 0;          // made, of `ready_size_`
    Size ready_size_{0, 0};
    bool held_ = false;
    Clock::time_point touched_{};
    Size touched_size_{0, 0};
};

}  // namespace quirewell::host
