#pragma once
// What changed on screen between two frames. Each frame's draw lists are kept, and read as the
// sequence of triangles they draw (corners, clip rectangle, texture); the part of the window that can differ
// is the bounding box of the triangles between the longest common start and the longest common
// end of the two sequences, less the lists drawn wholly as before when both frames have as many
// lists. Outside it the same triangles are drawn in the same order; inside, when both frames draw
// as many triangles there, only the pairs that differ count. Pixels of a texture written behind
// the draw data count where the triangles that draw them fall. Changes off the display draw nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <imgui.h>

struct ImDrawData;

namespace quirewell::host {

// A rectangle in the draw data's display points.
struct DamageRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const DamageRect&) const = default;
};

class FrameDamage {
public:
    FrameDamage();
    ~FrameDamage();
    FrameDamage(const FrameDamage&) = delete;
    FrameDamage& operator=(const FrameDamage&) = delete;

    // Remembers this frame and returns where it differs from the last remembered one: an empty
    // optional when it draws exactly the same, the whole display after `forget` or at the first
    // frame, when the display size changed, or when the clear colour changed.
    std::optional<DamageRect> update(const ImDrawData& frame, const float clear_rgb[3]);
    // The next frame counts as wholly new (textures changed behind the draw data, a new target).
    void forget() { known_ = false; }
    // The part u0..u1 × v0..v1 (texture coordinates, 0 to 1) of `texture` shows other pixels
    // from the next frame on: wherever the last or the next frame draws it, it has changed. A
    // texture made, or let go (its name may come back for another), is touched whole.
    void touch(ImTextureID texture, const DamageRect& part);

    struct Triangle;
    struct Lists;
    // A triangle of kept lists: its list, its command there and its first index in the command.
    struct TriangleAt {
        std::uint32_t list, command, index;
    };

private:
    // The triangles of the last two frames, in drawing order, read from their kept lists.
    std::vector<TriangleAt> last_, next_;
    std::vector<std::pair<ImTextureID, DamageRect>> touched_;
    // The last frame's draw lists as they came: a frame whose lists are the same byte for byte
    // draws the same triangles, and most frames of an idle window are such frames. Beside them
    // the lists of the frame before, whose triangles a new frame's are compared with.
    std::unique_ptr<Lists> lists_, last_lists_;
    float clear_[3] = {0, 0, 0};
    float width_ = 0, height_ = 0;
    bool known_ = false;
};

// Narrows every draw command's clip rectangle to `r`, so that only the damaged part is drawn.
void clip_draw_data(ImDrawData& frame, const DamageRect& r);

}  // namespace quirewell::host
