#include "frame_damage.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <imgui.h>

namespace quirewell::host {

struct FrameDamage::Triangle {
    ImVec4 clip;
    ImTextureID texture;
    ImDrawVert corners[3];

    bool operator==(const Triangle& o) const {
        return std::memcmp(&clip, &o.clip, sizeof clip) == 0 && texture == o.texture &&
               std::memcmp(corners, o.corners, sizeof corners) == 0;
    }
};

// A draw command as far as the drawing goes (not its callback data, which the lists compare
// by address only).
struct Command {
    ImVec4 clip;
    ImTextureID texture;
    unsigned int vtx_offset, idx_offset, elem_count;
    ImDrawCallback callback;

    bool operator==(const Command& o) const {
        return std::memcmp(&clip, &o.clip, sizeof clip) == 0 && texture == o.texture && vtx_offset == o.vtx_offset &&
               idx_offset == o.idx_offset && elem_count == o.elem_count && callback == o.callback;
    }
};

struct FrameDamage::Lists {
    struct List {
        std::vector<Command> commands;
        std::vector<ImDrawIdx> indices;
        std::vector<ImDrawVert> vertices;
    };
    std::vector<List> lists;

    bool same(const ImDrawData& frame) const {
        if (static_cast<std::size_t>(frame.CmdListsCount) != lists.size()) return false;
        for (int l = 0; l < frame.CmdListsCount; ++l) {
            const ImDrawList& in = *frame.CmdLists[l];
            const List& kept = lists[static_cast<std::size_t>(l)];
            if (static_cast<std::size_t>(in.CmdBuffer.Size) != kept.commands.size() ||
                static_cast<std::size_t>(in.IdxBuffer.Size) != kept.indices.size() ||
                static_cast<std::size_t>(in.VtxBuffer.Size) != kept.vertices.size())
                return false;
            for (int c = 0; c < in.CmdBuffer.Size; ++c)
                if (!(command(in.CmdBuffer[c]) == kept.commands[static_cast<std::size_t>(c)])) return false;
            if (in.IdxBuffer.Size &&
                std::memcmp(in.IdxBuffer.Data, kept.indices.data(), kept.indices.size() * sizeof(ImDrawIdx)) != 0)
                return false;
            if (in.VtxBuffer.Size &&
                std::memcmp(in.VtxBuffer.Data, kept.vertices.data(), kept.vertices.size() * sizeof(ImDrawVert)) != 0)
                return false;
        }
        return true;
    }

    void keep(const ImDrawData& frame) {
        lists.resize(static_cast<std::size_t>(frame.CmdListsCount));
        for (int l = 0; l < frame.CmdListsCount; ++l) {
            const ImDrawList& in = *frame.CmdLists[l];
            List& kept = lists[static_cast<std::size_t>(l)];
            kept.commands.clear();
            for (const ImDrawCmd& cmd : in.CmdBuffer) kept.commands.push_back(command(cmd));
            kept.indices.assign(in.IdxBuffer.begin(), in.IdxBuffer.end());
            kept.vertices.assign(in.VtxBuffer.begin(), in.VtxBuffer.end());
        }
    }

    static Command command(const ImDrawCmd& cmd) {
        return {cmd.ClipRect, cmd.TextureId, cmd.VtxOffset, cmd.IdxOffset, cmd.ElemCount, cmd.UserCallback};
    }
};

namespace {

using Triangle = FrameDamage::Triangle;

// Where each triangle of kept lists is, in drawing order: its list, its command and its first
// index there.
void triangles_of(const FrameDamage::Lists& kept, std::vector<FrameDamage::TriangleAt>& out) {
    out.clear();
    for (std::size_t l = 0; l < kept.lists.size(); ++l) {
        const auto& list = kept.lists[l];
        for (std::size_t c = 0; c < list.commands.size(); ++c) {
            const Command& cmd = list.commands[c];
            if (cmd.callback) continue;
            for (unsigned int i = 0; i + 2 < cmd.elem_count; i += 3)
                out.push_back({static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(c), i});
        }
    }
}

// The triangle kept at `at`.
Triangle triangle(const FrameDamage::Lists& kept, FrameDamage::TriangleAt at) {
    const auto& list = kept.lists[at.list];
    const Command& cmd = list.commands[at.command];
    Triangle t{cmd.clip, cmd.texture, {}};
    for (int c = 0; c < 3; ++c)
        t.corners[c] = list.vertices[cmd.vtx_offset + list.indices[cmd.idx_offset + at.index + c]];
    return t;
}

// The pixels a triangle can touch: its corners' box inside its clip rectangle.
std::optional<DamageRect> box(const Triangle& t) {
    DamageRect r{t.corners[0].pos.x, t.corners[0].pos.y, t.corners[0].pos.x, t.corners[0].pos.y};
    for (const ImDrawVert& v : t.corners) {
        r.x0 = std::min(r.x0, v.pos.x);
        r.y0 = std::min(r.y0, v.pos.y);
        r.x1 = std::max(r.x1, v.pos.x);
        r.y1 = std::max(r.y1, v.pos.y);
    }
    r.x0 = std::max(r.x0, t.clip.x);
    r.y0 = std::max(r.y0, t.clip.y);
    r.x1 = std::min(r.x1, t.clip.z);
    r.y1 = std::min(r.y1, t.clip.w);
    if (r.x1 < r.x0 || r.y1 < r.y0) return std::nullopt;
    return r;
}

// The pixels a triangle can touch of the part `uv` (texture coordinates) of its texture: the part
// carried onto the window by the triangle's own mapping of texture coordinates to points, within
// its box. The whole box when the triangle stretches one texel over all of it.
std::optional<DamageRect> part_box(const Triangle& t, const DamageRect& uv) {
    const std::optional<DamageRect> whole = box(t);
    const ImDrawVert &a = t.corners[0], &b = t.corners[1], &c = t.corners[2];
    const float du1 = b.uv.x - a.uv.x, dv1 = b.uv.y - a.uv.y, du2 = c.uv.x - a.uv.x, dv2 = c.uv.y - a.uv.y;
    const float det = du1 * dv2 - du2 * dv1;
    if (!whole || !(std::fabs(det) > 1e-12f)) return whole;
    // Points from texture coordinates: p = a.pos + M (uv - a.uv).
    const float mxu = ((b.pos.x - a.pos.x) * dv2 - (c.pos.x - a.pos.x) * dv1) / det;
    const float mxv = ((c.pos.x - a.pos.x) * du1 - (b.pos.x - a.pos.x) * du2) / det;
    const float myu = ((b.pos.y - a.pos.y) * dv2 - (c.pos.y - a.pos.y) * dv1) / det;
    const float myv = ((c.pos.y - a.pos.y) * du1 - (b.pos.y - a.pos.y) * du2) / det;
    std::optional<DamageRect> out;
    for (const float u : {uv.x0, uv.x1})
        for (const float v : {uv.y0, uv.y1}) {
            const float x = a.pos.x + mxu * (u - a.uv.x) + mxv * (v - a.uv.y);
            const float y = a.pos.y + myu * (u - a.uv.x) + myv * (v - a.uv.y);
            if (!out)
                out = DamageRect{x, y, x, y};
            else
                *out = {std::min(out->x0, x), std::min(out->y0, y), std::max(out->x1, x), std::max(out->y1, y)};
        }
    out->x0 = std::max(out->x0, whole->x0);
    out->y0 = std::max(out->y0, whole->y0);
    out->x1 = std::min(out->x1, whole->x1);
    out->y1 = std::min(out->y1, whole->y1);
    if (!(out->x0 <= out->x1 && out->y0 <= out->y1)) return std::nullopt;
    return out;
}

void add(std::optional<DamageRect>& into, const std::optional<DamageRect>& r) {
    if (!r) return;
    if (!into) {
        into = r;
        return;
    }
    into->x0 = std::min(into->x0, r->x0);
    into->y0 = std::min(into->y0, r->y0);
    into->x1 = std::max(into->x1, r->x1);
    into->y1 = std::max(into->y1, r->y1);
}

}  // namespace

FrameDamage::FrameDamage() : lists_(std::make_unique<Lists>()), last_lists_(std::make_unique<Lists>()) {}
FrameDamage::~FrameDamage() = default;

std::optional<DamageRect> FrameDamage::update(const ImDrawData& frame, const float clear_rgb[3]) {
    const DamageRect whole{frame.DisplayPos.x, frame.DisplayPos.y, frame.DisplayPos.x + frame.DisplaySize.x,
                           frame.DisplayPos.y + frame.DisplaySize.y};
    const bool same_target = known_ && width_ == frame.DisplaySize.x && height_ == frame.DisplaySize.y &&
                             std::memcmp(clear_, clear_rgb, sizeof clear_) == 0;
    // The same lists draw the triangles remembered last time: nothing to compare them with.
    if (same_target && touched_.empty() && lists_->same(frame)) return std::nullopt;
    // The last frame's lists stay beside this one's, which the triangles are read from.
    std::swap(lists_, last_lists_);
    lists_->keep(frame);
    triangles_of(*lists_, next_);
    const Lists &before = *last_lists_, &now = *lists_;
    auto last = [&](size_t i) { return triangle(before, last_[i]); };
    auto next = [&](size_t i) { return triangle(now, next_[i]); };
    std::optional<DamageRect> out;
    if (!same_target) {
        out = whole;
    } else {
        // The part of its texture a triangle shows that was written since the last frame.
        auto touched = [this](const Triangle& t) {
            std::optional<DamageRect> part;
            for (const auto& [texture, uv] : touched_)
                if (texture == t.texture) add(part, part_box(t, uv));
            return part;
        };
        auto same = [&](const Triangle& a, const Triangle& b) { return a == b && !touched(a); };
        // With as many lists as before (the same windows, mostly), a list whose triangles are all
        // drawn as before, none of them showing a written texture, is left out of the stretch
        // between the first and the last change. A scrolled child window changes two lists far
        // apart: its bars are drawn into its parent's list and its content into its own, after
        // the parent's other children (the ribbon's, whose text was drawn again on every
        // scrolled frame, about 7 % more pixels a frame for a software rasteriser).
        std::vector<bool> kept_as_is;
        if (before.lists.size() == now.lists.size()) {
            kept_as_is.assign(now.lists.size(), false);
            size_t i = 0, j = 0;
            for (std::uint32_t l = 0; l < now.lists.size(); ++l) {
                size_t i_end = i, j_end = j;
                while (i_end < last_.size() && last_[i_end].list == l) ++i_end;
                while (j_end < next_.size() && next_[j_end].list == l) ++j_end;
                bool as_is = i_end - i == j_end - j;
                for (size_t k = 0; as_is && k < j_end - j; ++k) as_is = same(last(i + k), next(j + k));
                kept_as_is[l] = as_is;
                i = i_end;
                j = j_end;
            }
        }
        auto counts = [&](const FrameDamage::TriangleAt& at) { return kept_as_is.empty() || !kept_as_is[at.list]; };
        const size_t shorter = std::min(last_.size(), next_.size());
        size_t head = 0;
        while (head < shorter && same(last(head), next(head))) ++head;
        size_t tail = 0;
        while (tail < shorter - head && same(last(last_.size() - 1 - tail), next(next_.size() - 1 - tail))) ++tail;
        if (last_.size() == next_.size()) {
            // As many triangles between: each pair that differs, and what a pair shows of a
            // written texture.
            for (size_t i = head; i + tail < next_.size(); ++i) {
                const Triangle a = last(i), b = next(i);
                if (a == b) {
                    add(out, touched(b));
                } else {
                    add(out, box(a));
                    add(out, box(b));
                }
            }
        } else {
            for (size_t i = head; i + tail < last_.size(); ++i)
                if (counts(last_[i])) add(out, box(last(i)));
            for (size_t i = head; i + tail < next_.size(); ++i)
                if (counts(next_[i])) add(out, box(next(i)));
        }
        if (out) {
            // Whole pixels around the box: edges and antialiasing fringes round outwards.
            out->x0 = std::max(whole.x0, std::floor(out->x0 - 1));
            out->y0 = std::max(whole.y0, std::floor(out->y0 - 1));
            out->x1 = std::min(whole.x1, std::ceil(out->x1 + 1));
            out->y1 = std::min(whole.y1, std::ceil(out->y1 + 1));
            // Changes wholly off the display (pages scrolled out of a child window's view) leave
            // nothing to draw: an empty rectangle here became a scissor the driver refused, and
            // the clear went to the last frame's rectangle, which nothing then drew again.
            if (!(out->x0 < out->x1 && out->y0 < out->y1)) out.reset();
        }
    }
    std::swap(last_, next_);
    touched_.clear();
    std::memcpy(clear_, clear_rgb, sizeof clear_);
    width_ = frame.DisplaySize.x;
    height_ = frame.DisplaySize.y;
    known_ = true;
    return out;
}

void FrameDamage::touch(ImTextureID texture, const DamageRect& part) { touched_.emplace_back(texture, part); }

void clip_draw_data(ImDrawData& frame, const DamageRect& r) {
    for (int l = 0; l < frame.CmdListsCount; ++l)
        for (ImDrawCmd& cmd : frame.CmdLists[l]->CmdBuffer) {
            cmd.ClipRect.x = std::max(cmd.ClipRect.x, r.x0);
            cmd.ClipRect.y = std::max(cmd.ClipRect.y, r.y0);
            cmd.ClipRect.z = std::min(cmd.ClipRect.z, r.x1);
            cmd.ClipRect.w = std::min(cmd.ClipRect.w, r.y1);
        }
}

}  // namespace quirewell::host
