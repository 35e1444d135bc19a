#pragma once
// Crop mode: the selected picture cropped on the page. While it is on, the cut-away parts of the
// picture are shown dimmed around the visible part with eight crop handles on it; dragging a
// handle previews the new crop from the picture's own pixels and the release runs one
// `picture.crop`. Crop mode belongs to one picture at one position and ends by itself when the
// selection is no longer that picture. The object tool of the canvas asks it first for every
// pointer event, key, pointer shape and painting.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/model/position.hpp"
#include "interface/canvas/frame.hpp"
#include "interface/canvas/state.hpp"
#include "interface/error.hpp"
#include "interface/forward.hpp"
#include "layout/forward.hpp"
#include "picture/picture.hpp"

namespace quirewell::interface::objects {
enum class Cursor : uint8_t;  // the object tool's pointer shapes (interface/canvas/objects.hpp)
}

namespace quirewell::interface::crop {

// Crop fractions cut away at the left, top, right and bottom of the source picture.
using Fractions = std::array<float, 4>;

// A width and a height (pt).
struct Size {
    float w = 0, h = 0;
};

// A displacement across and down (pt).
struct Shift {
    float dx = 0, dy = 0;
};

// The selected picture that crop mode can work on.
struct Candidate {
    doc::Pos pos;
    std::string media;
    Fractions crop{};
    Size size;  // display size
    bool flip_h = false, flip_v = false;
};

// Where the picture is laid out: its page and its rectangle there (pt).
struct Placed {
    std::size_t page = 0;
    frame::Box rect;
};

// A new crop from a handle displacement: the crop, the visible size and how far the visible
// part's top-left corner moves (pt).
struct Cropped {
    Fractions crop{};
    Size size;
    Shift shift;
};
Cropped cropped_on_screen(Fractions start, bool flip_h, bool flip_v, frame::Handle handle, float w, float h, float dx,
                          float dy);

// A crop handle being dragged.
struct CropDrag {
    doc::Pos target;
    std::size_t page = 0;
    frame::Box rect;  // the picture's page rectangle at the start
    Fractions start_crop{};
    frame::Point grab;  // the pointer at the press (px)
    Fractions crop{};
    Size size;        // the visible width and height as the drag stands (pt)
    Shift shift;      // how far the visible part's top-left corner has moved (pt)
    Size start_size;  // the display width and height at the start (pt)
    frame::Handle handle;
    bool flip_h = false, flip_v = false;
    bool moved = false;

    void follow(frame::Point pointer, float scale);
};

std::optional<Candidate> picture(const canvas::CanvasContext& ctx);
std::optional<doc::Pos> active(const canvas::CanvasContext& ctx);
bool can_toggle(const canvas::CanvasContext& ctx);
// The `ui.crop` command: {"crop": whether crop mode is now on}, or an error text.
std::expected<nlohmann::json, UiError> toggle(canvas::CanvasContext& ctx);
std::optional<Placed> laid_out(const canvas::CanvasContext& ctx, const layout::DocLayout& laid);
// A key on the canvas (SDL scancode); true when crop mode used it.
bool key(canvas::CanvasContext& ctx, int scancode);
void leave(canvas::CanvasContext& ctx);

// One pointer event as crop mode reads it.
struct PointerEvent {
    frame::Point at;
    // The pointer position is known. The toolkit gives an unknown one as -FLT_MAX: taken as a
    // place, it would drag the handle millions of points away and commit the crop at its limits.
    bool known = true;
    bool pressed = false;  // the primary button went down in this frame over the pages
    bool down = false;     // the primary button is held
    bool escape = false;   // Escape was pressed in this frame
};
// The toolkit's pointer for this frame through `pointer_event`; true when crop mode took it.
bool pointer(canvas::CanvasContext& ctx, bool hovered, const layout::DocLayout& laid, float scale);

std::optional<objects::Cursor> cursor(const canvas::CanvasContext& ctx, const layout::DocLayout& laid,
                                      const std::vector<ScreenRect>& pages, float scale, float px, float py);
// Paints crop mode; true when it painted (the object frames are then left out).
bool paint(canvas::CanvasContext& ctx, ImDrawList* dl, const theme::Tokens& t, const layout::DocLayout& laid,
           const std::vector<ScreenRect>& pages, float scale);

}  // namespace quirewell::interface::crop
