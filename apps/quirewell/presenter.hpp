#pragma once
// Puts the interface's draw data on the window. The picture is kept in an offscreen buffer of the
// window's size; each frame redraws only the part that changed since the last one (FrameDamage)
// and copies the buffer to the window, and a frame that draws exactly what the last one drew is
// not shown at all. Without offscreen buffers every shown frame is drawn whole.
#include <cstdint>
#include <functional>

#include "frame_damage.hpp"

struct ImDrawData;

namespace quirewell::host {

class Presenter {
public:
    Presenter() = default;
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    enum class Shown { no, swap, copied };
    // Draws `frame` at `width` × `height` pixels on the clear colour. `no`: nothing changed and
    // `show` is not set, the back buffer is untouched; `swap`: the back buffer holds the frame
    // and the window is to be swapped; `copied`: the changed part is already on the window (the
    // back buffer holds the whole frame and must not be swapped).
    Shown draw(ImDrawData& frame, int width, int height, const float clear_rgb[3], bool show);
    // Copies a rectangle of the back buffer (pixels, from the bottom left) to the window, where the
    // window system can; the back buffer then keeps the picture and no offscreen buffer is needed.
    std::function<void(int x, int y, int w, int h)> copy_to_window;
    // Textures may have changed behind the draw data: the next frame is drawn whole.
    void forget() { damage_.forget(); }
    // Gives back the offscreen buffer; while the OpenGL context is current (before it goes, at quit).
    void release();

private:
    bool ensure_buffer(int width, int height);

    FrameDamage damage_;
    uint32_t framebuffer_ = 0, texture_ = 0;
    int width_ = 0, height_ = 0;
    bool unavailable_ = false;  // the driver has no offscreen buffers
};

}  // namespace quirewell::host
