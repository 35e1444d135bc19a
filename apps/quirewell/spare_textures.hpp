#pragma once
// Textures made ahead, on a thread of their own, for a size the window makes again and again (its
// page images). Making a texture of a page's size costs a software rasteriser the first touch of
// its memory, which it clears: 1-17 ms of the frame that makes it, where writing the pixels into
// one made ahead takes 0.3-0.5 ms. The thread draws nothing: it has an OpenGL context of its own
// that shares its objects with the window's, and keeps at most one texture ready at a time, until
// the window takes it or wants another size.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

struct SDL_Window;

namespace quirewell::host {

class SpareTextures {
public:
    // With the window's context current on the calling thread, which stays its thread; makes
    // nothing ahead when no context sharing with it can be made.
    explicit SpareTextures(SDL_Window* window);
    // Ends the thread, deletes what it made and not taken, and its context: with the window's
    // context still current.
    ~SpareTextures();
    SpareTextures(const SpareTextures&) = delete;
    SpareTextures& operator=(const SpareTextures&) = delete;

    // Whether textures are made ahead at all.
    bool running() const { return thread_.joinable(); }
    // Have a texture of width × height made ready, with the options of the window's textures
    // (linear filtering, edges clamped, no mipmaps) and its pixels unset; one ready of another
    // size is let go.
    void want(uint32_t width, uint32_t height);
    // While held, `want` makes nothing and what was made ahead is let go.
    void hold(bool held);
    // The texture made ready of width × height, taken (the caller owns it and writes its pixels
    // before drawing it); 0 when there is none, or none yet.
    uint32_t take(uint32_t width, uint32_t height);
    // The window's thread made, wrote or let go of a texture. Making one holds the lock the
    // driver takes for every texture of the window's, and a drawing's first steps too, for as long
    // as clearing its memory takes (1-17 ms): the next is made only once the window's textures
    // have been left alone for `kQuiet`, not while pages scroll by with an image made each frame.
    void touched();
    static constexpr std::chrono::milliseconds kQuiet{300};

private:
    using Size = std::pair<uint32_t, uint32_t>;
    void serve();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // the thread's SDL_GLContext
    std::mutex mutex_;         // guards what follows
    std::condition_variable wake_;
    std::optional<Size> wanted_;  // to be made next
    std::optional<Size> making_;  // being made
    uint32_t ready_ = 0;          // made, of `ready_size_`
    Size ready_size_{0, 0};
    std::vector<uint32_t> dropped_;  // made for a size no longer wanted: the thread deletes them
    bool stopping_ = false;
    bool held_ = false;
    std::chrono::steady_clock::time_point touched_{};
    std::thread thread_;
};

}  // namespace quirewell::host
