#pragma once
// Puts the interface's draw data on the window. The picture is kept in an offscreen buffer of the
// window's size; each frame redraws only the part that changed since the last one (FrameDamage)
// and copies the buffer to the window, and a frame that draws exactly what the last one drew is
// not shown at all. Without offscreen buffers every shown frame is drawn whole.
#include <cstdint>
#include <functional>
#include <span>

#include "frame_damage.hpp"

struct ImDrawData;
struct ImDrawList;
struct ImDrawCmd;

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
    // Part of a texture changed (texture coordinates; all of it when it was made or let go): the
    // next frame draws again where it shows.
    void touch(uint64_t texture, const DamageRect& part = {0, 0, 1, 1}) {
        damage_.touch(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(texture)), part);
    }
    // Gives back the offscreen buffer and the image shader; while the OpenGL context is current
    // (before it goes, at quit).
    void release();
    // Draws a few pixels in each way a frame draws, with `image` (a page-like texture: its size
    // not a power of two) where frames show pictures, and `blended` (textures of the other kinds
    // frames draw, such as the glyph atlas's coverage and pictures in the toolkit's own byte
    // order) as the toolkit draws its own, and waits until they are drawn: a software rasteriser
    // builds its code for each way and kind of texture on the first draw of it, which otherwise
    // falls to the first frames that show a document. Before the first frame, with the toolkit's
    // renderer set up and its device objects made; the frame after draws the window whole.
    void warm_up(uint64_t image, std::span<const uint64_t> blended, int width, int height);
    // Builds the programs the opaque drawing below switches to, for the toolkit's program: with
    // the toolkit's renderer set up and its device objects made, in the context that made them
    // (one whose objects the window's context shares: its compiler's memory goes with it).
    void make_shaders();

    // Draw-list callbacks, given the presenter as their data, after which the commands up to
    // `end_opaque` draw opaque, without blending: `copy_texels` before images that fall one
    // texel on each pixel, copied without filtering; `fill_flat` before rectangles of the colour
    // of the vertex that follows. A software rasteriser then copies and fills tile by tile
    // instead of shading each pixel. Without shaders of its own they draw as any other.
    static void copy_texels(const ImDrawList*, const ImDrawCmd* cmd);
    // As `copy_texels`, for opaque images drawn at another size than their own: filtered.
    static void copy_scaled(const ImDrawList*, const ImDrawCmd* cmd);
    static void fill_flat(const ImDrawList* list, const ImDrawCmd* cmd);
    static void end_opaque(const ImDrawList*, const ImDrawCmd* cmd);

    // Fills the display with the clear colour at the bottom of the frame, in `background` (drawn
    // before all else, and holding nothing else), through `fill_flat`: the next `draw` need not
    // clear what it redraws. Once the frame is built, with the colour then passed to `draw`.
    void cover(ImDrawList& background, const float clear_rgb[3]);

private:
    bool ensure_buffer(int width, int height);
    bool ensure_opaque_shaders();
    void release_opaque_shaders();
    bool begin_opaque(bool copy);
    static void copy_with(const ImDrawCmd* cmd, bool filtered);

    FrameDamage damage_;
    uint32_t framebuffer_ = 0, texture_ = 0;
    int width_ = 0, height_ = 0;
    bool unavailable_ = false;  // the driver has no offscreen buffers
    // The programs that copy texels and fill, built for the toolkit's program (its attribute
    // places and projection); the sampler of the copies; whether one of them is in use.
    uint32_t toolkit_ = 0, copy_program_ = 0, fill_program_ = 0, nearest_ = 0, linear_ = 0;
    int toolkit_matrix_ = -1;
    bool opaque_ = false;
    bool covered_ = false;  // the frame to draw fills its background
    bool no_opaque_shaders_ = false;
};

}  // namespace quirewell::host
