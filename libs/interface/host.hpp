#pragma once
// What the interface asks of the window it is drawn in. The desktop host implements it; the
// calls marked as such may come from any thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ImDrawList;
struct ImDrawCmd;

namespace quirewell::interface {

// A picture of a presented frame, tagged with the id it was asked for under: RGBA rows from
// the top, straight alpha (requests taken in one frame share the pixels).
struct Screenshot {
    uint64_t id = 0;
    int width = 0;
    int height = 0;
    std::shared_ptr<const std::vector<uint8_t>> rgba;
};

class Host {
public:
    virtual ~Host() = default;
    // Asks for a frame soon, or after `ms` milliseconds. Any thread.
    virtual void request_repaint(uint32_t ms = 0) = 0;
    // Asks for a picture of the next presented frame, tagged with `id`; it comes in the input of
    // a later frame (`take_screenshots`).
    virtual void request_screenshot(uint64_t id) = 0;
    // The pictures of the frames presented since the last call, in the order they were taken:
    // this frame's input. Each picture is handed over once.
    virtual std::vector<Screenshot> take_screenshots() = 0;
    virtual void set_title(const std::string& title) = 0;
    virtual void set_inner_size(float width, float height) = 0;
    virtual void focus_window() = 0;
    // Whether the window holds the input focus now; a host without a window of its own has none
    // to lose.
    virtual bool has_input_focus() const { return true; }
    // The window's content area in points.
    virtual float window_width() const = 0;
    virtual float window_height() const = 0;
    // Opens an http, https or mailto address in the desktop's browser.
    virtual void open_url(const std::string& url) = 0;
    // The order of the bytes of a pixel.
    enum class PixelOrder { rgba, bgra };
    // A texture of width × height pixels with straight alpha, as the window blends them (rows
    // from the top, R, G, B, A unless `order` says otherwise) for drawing with ImGui, or 0 when
    // none could be made; and its release. Interface thread.
    virtual uint64_t create_texture(uint32_t width, uint32_t height, const uint8_t* pixels,
                                    PixelOrder order = PixelOrder::rgba) = 0;
    virtual void destroy_texture(uint64_t texture) = 0;
    // Textures of width × height pixels are made again and again (page images, as pages come
    // into view): the host may make one ahead, away from the frames, so that the next
    // `create_texture` of that size only writes its pixels. Nothing where the host does not.
    // Any thread.
    virtual void keep_spare_texture(uint32_t /*width*/, uint32_t /*height*/) {}
    // While held, no texture is made ahead and the one made is let go (a long job such as an
    // export wants the memory more than the next page does).
    virtual void hold_spare_textures(bool /*held*/) {}
    // Gives a texture the name debugging tools show for it; nothing where the host keeps none.
    virtual void name_texture(uint64_t /*texture*/, const std::string& /*name*/) {}
    // Writes width × height pixels (as `create_texture` takes them) into a texture at column x,
    // row y; false when the texture is unknown or the rectangle does not fit. Interface thread.
    virtual bool update_texture(uint64_t texture, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                                const uint8_t* pixels, PixelOrder order = PixelOrder::rgba) = 0;
    // The order a host takes large images in fastest: B, G, R, A where a software rasteriser
    // copies such textures onto the window without converting them.
    virtual PixelOrder preferred_order() const { return PixelOrder::rgba; }
    // Draw-list callbacks, each given `data`, after which the commands up to `end` are opaque and
    // may be drawn without blending: `images` before images that fall one texel on each pixel
    // (page images at the scale they were drawn for), copied without filtering; `scaled` before
    // opaque images drawn larger or smaller (page images during a zoom), filtered; `fills` before
    // rectangles of one colour, the colour of the vertex that follows. None: drawn as any other.
    struct OpaqueDrawing {
        using Callback = void (*)(const ImDrawList*, const ImDrawCmd*);
        Callback images = nullptr, scaled = nullptr, fills = nullptr, end = nullptr;
        void* data = nullptr;
    };
    virtual OpaqueDrawing opaque_drawing() { return {}; }
    // Where the input method shows its candidates: the caret's rectangle in points.
    virtual void set_text_input_rect(float /*x*/, float /*y*/, float /*w*/, float /*h*/) {}
    // Where the window's content area stands on the screen, in pixels.
    virtual std::pair<int, int> window_position() const { return {0, 0}; }
    // The window's maximised and full-screen states as the window system last reported them;
    // none for a state it reports nothing of. Interface thread.
    virtual std::optional<bool> maximized() const { return std::nullopt; }
    virtual std::optional<bool> full_screen() const { return std::nullopt; }
    // Asks the window system to maximise or restore, to enter or leave full screen, and to move
    // the window with the pointer while the primary button stays down. It answers in its own
    // time, through the states above. Interface thread.
    virtual void set_maximized(bool /*on*/) {}
    virtual void set_full_screen(bool /*on*/) {}
    virtual void start_window_drag() {}
};

}  // namespace quirewell::interface
