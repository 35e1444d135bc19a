#include "interface/canvas/crop.hpp"

#include <SDL_scancode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "base/numeric.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/session.hpp"
#include "interface/canvas/canvas.hpp"
#include "interface/canvas/canvas_internal.hpp"
#include "interface/canvas/context.hpp"
#include "interface/canvas/frame_internal.hpp"
#include "interface/canvas/objects.hpp"
#include "interface/canvas/objects_internal.hpp"
#include "interface/canvas/state.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/host.hpp"
#include "interface/widgets/memory.hpp"
#include "layout/hit/hit.hpp"
#include "layout/page/records.hpp"
#include "picture/ops/ops.hpp"

namespace quirewell::interface::crop {

namespace detail {
// A picture's pixels as the live preview shows them: decoded and, when wider or taller than
// 1024 pixels, scaled down to fit within 1024 × 1024 keeping its shape (straight RGBA); none when
// the decoders do not take the bytes.
std::optional<picture::Image> source_image(std::span<const uint8_t> bytes);
// The texture of the picture `media` of the session's document for the live preview, made the
// first time its name and byte length are asked for; 0 when it has none or there is no host.
uint64_t source_texture(canvas::CanvasContext& ctx, const std::string& media);
bool pointer_event(canvas::CanvasContext& ctx, const PointerEvent& e, const layout::DocLayout& laid,
                   const std::vector<ScreenRect>& pages, float scale);
}  // namespace detail
using detail::pointer_event;
using detail::source_image;
using detail::source_texture;

using engine::Json;
namespace obj = doc::para::obj;

namespace {

// A picture's texture for the live preview, kept in the toolkit's memory under "crop_source", the
// picture's name and the byte length of its data (0 where the picture could not be decoded, which
// is remembered too); each is kept for the life of the toolkit context.
struct SourceTexture {
    std::string media;
    std::size_t bytes = 0;
    uint64_t texture = 0;
};

constexpr float kMaxCrop = 0.45f;
constexpr float kMinVisible = 0.1f;     // the least share of the source a visible part counts for
constexpr float kMaxSide = 4000;        // pt
constexpr float kDeadZone = 3.0f;       // px
constexpr uint32_t kSourceSide = 1024;  // px

using base::finite_or_zero;

// The body, or a header or footer found in the parts map.
bool croppable_story(const doc::Document& d, doc::StoryRef story) {
    if (story.is_body()) return true;
    auto it = d.parts.find(story.id);
    return it != d.parts.end() &&
           (it->second.kind == doc::PartKind::header || it->second.kind == doc::PartKind::footer);
}

// The selected picture of the body, a header or a footer, turned or not.
std::optional<std::pair<doc::Pos, obj::Image>> selected_picture(const canvas::CanvasContext& ctx) {
    const auto sel = engine::cmd::objects::object_selection(ctx.session);
    if (!sel || !croppable_story(ctx.session.doc, sel->first.story)) return std::nullopt;
    const auto* image = sel->second.as<obj::Image>();
    if (!image) return std::nullopt;
    return std::make_pair(sel->first, *image);
}

bool turned(float degrees) {
    if (!std::isfinite(degrees)) return false;
    float r = std::fmod(degrees, 360.0f);
    if (r < 0) r += 360.0f;
    return r > 0 && r < 360.0f;
}

ScreenRect on_screen(const ScreenRect& page, float scale, const frame::Box& b) {
    return {page.x + b.x * scale, page.y + b.y * scale, b.w * scale, b.h * scale};
}

float page_scale_at(const std::vector<ScreenRect>& pages, const layout::DocLayout& laid, std::size_t page,
                    float scale) {
    return canvas::page_scale(pages[page], laid, page, scale);
}

Json number(float v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

// One side pair of `cropped_on_screen`: the crop on the near side (where a +1 handle is) and the
// far side, the visible length, the handle's sign and the displacement along the axis.
struct Axis {
    float near = 0, far = 0, length = 0, shift = 0;
};
Axis crop_axis(float near, float far, float length, int8_t sign, float d) {
    if (sign == 0) return {near, far, length, 0};
    const float whole = length / std::max(1 - far - near, kMinVisible);
    Axis a{near, far, length, 0};
    if (sign > 0) {
        const float hi = std::max(near, std::min(1 - far - 1 / whole, kMaxCrop));
        const float lo = std::min(near, std::max(1 - far - kMaxSide / whole, 0.0f));
        a.near = std::clamp(near - d / whole, lo, hi);
    } else {
        const float hi = std::max(far, std::min(1 - near - 1 / whole, kMaxCrop));
        const float lo = std::min(far, std::max(1 - near - kMaxSide / whole, 0.0f));
        a.far = std::clamp(far + d / whole, lo, hi);
    }
    a.length = (1 - a.far - a.near) * whole;
    a.shift = (a.far - far) * whole;
    return a;
}

void dragless(canvas::CanvasContext& ctx) { ctx.canvas.crop_drag.reset(); }

}  // namespace

std::optional<picture::Image> detail::source_image(std::span<const uint8_t> bytes) {
    const auto head = picture::info(bytes);
    if (!head || head->width == 0 || head->height == 0) return std::nullopt;
    const double k = std::min(1.0, double(kSourceSide) / std::max(head->width, head->height));
    const auto side = [k](uint32_t v) { return std::max(1u, static_cast<uint32_t>(std::lround(v * k))); };
    const uint32_t w = side(head->width), h = side(head->height);
    // Decoded at the power-of-two reduction that still gives every pixel of the preview one of
    // the picture's, so that a large picture is never held whole; then resampled to its size.
    auto img = picture::decode_reduced(bytes, picture::reduction(head->width, head->height, w, h));
    if (!img) return std::nullopt;
    if (img->w != w || img->h != h) img = picture::ops::resize_lanczos(*img, w, h);
    return img;
}

uint64_t detail::source_texture(canvas::CanvasContext& ctx, const std::string& media) {
    if (!ctx.host) return 0;
    const auto& store = ctx.session.doc.media;
    auto it = store.find(media);
    if (it == store.end()) return 0;
    const std::size_t bytes = it->second->size();
    const ImGuiID id = memory::id("crop_source", media + '\n' + std::to_string(bytes));
    // (Another picture whose name and length share the id's hash is made anew.)
    if (const auto kept = memory::get<SourceTexture>(id); kept && kept->media == media && kept->bytes == bytes)
        return kept->texture;
    // A picture the decoders do not take (a metafile among them) has no preview; the failure is
    // remembered.
    SourceTexture made{media, bytes, 0};
    if (const auto image = source_image(*it->second)) {
        made.texture = ctx.host->create_texture(image->w, image->h, image->px.data());
        if (made.texture) ctx.host->name_texture(made.texture, "crop_source_" + media);
    }
    memory::set(id, made);
    return made.texture;
}

Cropped cropped_on_screen(Fractions c, bool flip_h, bool flip_v, frame::Handle handle, float w, float h, float dx,
                          float dy) {
    for (float& v : c) v = std::clamp(finite_or_zero(v), 0.0f, kMaxCrop);
    w = finite_or_zero(w), h = finite_or_zero(h), dx = finite_or_zero(dx), dy = finite_or_zero(dy);
    if (w <= 0 || h <= 0 || (dx == 0 && dy == 0)) return {c, {w, h}, {}};
    w = std::min(w, kMaxSide), h = std::min(h, kMaxSide);
    // Near is the crop on the screen's right (bottom) side, far the one on its left (top).
    std::size_t near_x = flip_h ? 0 : 2, far_x = flip_h ? 2 : 0;
    std::size_t near_y = flip_v ? 1 : 3, far_y = flip_v ? 3 : 1;
    const Axis ax = crop_axis(c[near_x], c[far_x], w, handle.dx, dx);
    const Axis ay = crop_axis(c[near_y], c[far_y], h, handle.dy, dy);
    Cropped out{c, {ax.length, ay.length}, {ax.shift, ay.shift}};
    out.crop[near_x] = ax.near, out.crop[far_x] = ax.far;
    out.crop[near_y] = ay.near, out.crop[far_y] = ay.far;
    return out;
}

void CropDrag::follow(frame::Point pointer, float scale) {
    const float ddx = pointer.x - grab.x, ddy = pointer.y - grab.y;
    if (!moved && std::hypot(ddx, ddy) < kDeadZone) return;
    moved = true;
    const float s = std::max(scale, 0.01f);
    const Cropped r =
        cropped_on_screen(start_crop, flip_h, flip_v, handle, start_size.w, start_size.h, ddx / s, ddy / s);
    crop = r.crop;
    size = r.size;
    shift = r.shift;
}

std::optional<Candidate> picture(const canvas::CanvasContext& ctx) {
    const auto sel = selected_picture(ctx);
    if (!sel) return std::nullopt;
    const obj::Image& image = sel->second;
    if (turned(image.float_.rot)) return std::nullopt;
    return Candidate{sel->first, image.media, image.crop, {image.w, image.h}, image.float_.flipH, image.float_.flipV};
}

std::optional<doc::Pos> active(const canvas::CanvasContext& ctx) {
    const auto& target = ctx.canvas.crop_target;
    if (!target) return std::nullopt;
    const auto c = picture(ctx);
    if (!c || !(c->pos == *target)) return std::nullopt;
    return target;
}

bool can_toggle(const canvas::CanvasContext& ctx) { return active(ctx) || selected_picture(ctx).has_value(); }

std::expected<Json, UiError> toggle(canvas::CanvasContext& ctx) {
    canvas::CanvasState& c = ctx.canvas;
    if (active(ctx)) {
        leave(ctx);
        return Json{{"crop", false}};
    }
    const auto sel = selected_picture(ctx);
    if (!sel) return std::unexpected(i18n::t("select a picture first"));
    if (turned(sel->second.float_.rot)) {
        std::string text = i18n::t(
            "Crop on the page works on unturned pictures: set Rotation to 0\u00B0 first, or use the crop boxes");
        ctx.status(text);
        return std::unexpected(std::move(text));
    }
    c.crop_target = sel->first;
    dragless(ctx);
    if (ctx.host) ctx.host->request_repaint();
    return Json{{"crop", true}};
}

std::optional<Placed> laid_out(const canvas::CanvasContext& ctx, const layout::DocLayout& laid) {
    const auto target = active(ctx);
    if (!target) return std::nullopt;
    const auto hit = layout::hit::object(laid, *target, ctx.session.caret_page);
    if (!hit) return std::nullopt;
    return Placed{hit->page, frame::Box{hit->rect.x, hit->rect.y, hit->rect.w, hit->rect.h}};
}

void leave(canvas::CanvasContext& ctx) {
    ctx.canvas.crop_target.reset();
    ctx.canvas.crop_drag.reset();
    if (ctx.host) ctx.host->request_repaint();
}

bool key(canvas::CanvasContext& ctx, int scancode) {
    if (!active(ctx)) {
        ctx.canvas.crop_target.reset();
        ctx.canvas.crop_drag.reset();
        return false;
    }
    if (scancode != SDL_SCANCODE_ESCAPE && scancode != SDL_SCANCODE_RETURN && scancode != SDL_SCANCODE_KP_ENTER)
        return false;
    // Also during a handle drag: the drag is dropped with the mode, nothing is committed.
    leave(ctx);
    return true;
}

bool detail::pointer_event(canvas::CanvasContext& ctx, const PointerEvent& e, const layout::DocLayout& laid,
                           const std::vector<ScreenRect>& pages, float scale) {
    canvas::CanvasState& c = ctx.canvas;
    if (c.crop_drag) {
        CropDrag d = *c.crop_drag;
        c.crop_drag.reset();
        if (e.escape) return true;
        const auto target = active(ctx);
        if (!target || !(*target == d.target)) return true;
        if (e.down) {
            const float s = d.page < pages.size() ? page_scale_at(pages, laid, d.page, scale) : scale;
            if (e.known) d.follow(e.at, s);
            c.crop_drag = std::make_shared<CropDrag>(d);
            if (ctx.host) ctx.host->request_repaint();
            return true;
        }
        if (d.moved)
            (void)ctx.run("picture.crop", Json{{"left", number(d.crop[0])},
                                               {"top", number(d.crop[1])},
                                               {"right", number(d.crop[2])},
                                               {"bottom", number(d.crop[3])},
                                               {"width", number(d.size.w)},
                                               {"height", number(d.size.h)}});
        if (ctx.host) ctx.host->request_repaint();
        return true;
    }
    if (!active(ctx)) {
        c.crop_target.reset();
        return false;
    }
    if (!e.pressed || !e.known) return false;
    const auto placed = laid_out(ctx, laid);
    const auto cand = picture(ctx);
    if (!placed || !cand || placed->page >= pages.size()) return false;
    const float s = page_scale_at(pages, laid, placed->page, scale);
    const ScreenRect r = on_screen(pages[placed->page], s, placed->rect);
    if (const auto h = frame::handle_at(r, 0, e.at.x, e.at.y)) {
        CropDrag d;
        d.target = cand->pos;
        d.page = placed->page;
        d.rect = placed->rect;
        d.start_crop = d.crop = cand->crop;
        d.grab = e.at;
        d.size = d.start_size = cand->size;
        d.handle = *h;
        d.flip_h = cand->flip_h;
        d.flip_v = cand->flip_v;
        c.crop_drag = std::make_shared<CropDrag>(d);
        return true;
    }
    if (r.contains(e.at.x, e.at.y)) return true;
    leave(ctx);
    return false;
}

bool pointer(canvas::CanvasContext& ctx, bool hovered, const layout::DocLayout& laid, float scale) {
    if (!ctx.canvas.crop_target && !ctx.canvas.crop_drag) return false;
    const ImGuiIO& io = ImGui::GetIO();
    PointerEvent e;
    e.at = {io.MousePos.x, io.MousePos.y};
    e.known = std::isfinite(e.at.x) && std::isfinite(e.at.y) && e.at.x > -1e6f;
    e.pressed = io.MouseClicked[0] && hovered;
    e.down = io.MouseDown[0];
    e.escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    return pointer_event(ctx, e, laid, ctx.canvas.page_rects, scale);
}

std::optional<objects::Cursor> cursor(const canvas::CanvasContext& ctx, const layout::DocLayout& laid,
                                      const std::vector<ScreenRect>& pages, float scale, float px, float py) {
    if (ctx.canvas.crop_drag) return objects::handle_cursor(ctx.canvas.crop_drag->handle);
    const auto placed = laid_out(ctx, laid);
    if (!placed || placed->page >= pages.size()) return std::nullopt;
    const ScreenRect r = on_screen(pages[placed->page], page_scale_at(pages, laid, placed->page, scale), placed->rect);
    if (const auto h = frame::handle_at(r, 0, px, py)) return objects::handle_cursor(*h);
    if (r.contains(px, py)) return objects::Cursor::arrow;
    return std::nullopt;
}

bool paint(canvas::CanvasContext& ctx, ImDrawList* dl, const theme::Tokens& t, const layout::DocLayout& laid,
           const std::vector<ScreenRect>& pages, float scale) {
    const auto placed = laid_out(ctx, laid);
    const auto cand = picture(ctx);
    if (!placed || !cand) return false;
    const CropDrag* drag = ctx.canvas.crop_drag && ctx.canvas.crop_drag->moved ? ctx.canvas.crop_drag.get() : nullptr;
    const std::size_t page = drag ? drag->page : placed->page;
    if (page >= pages.size()) return false;
    frame::Box visible = placed->rect;
    Fractions cut = cand->crop;
    if (drag) {
        visible = {drag->rect.x + drag->shift.dx, drag->rect.y + drag->shift.dy,
                   std::max(finite_or_zero(drag->size.w), 0.0f), std::max(finite_or_zero(drag->size.h), 0.0f)};
        cut = drag->crop;
    }
    for (float& v : cut) v = finite_or_zero(v);
    // The crop as the screen sees it: a mirrored picture shows its left crop on the right.
    if (cand->flip_h) std::swap(cut[0], cut[2]);
    if (cand->flip_v) std::swap(cut[1], cut[3]);
    const float s = page_scale_at(pages, laid, page, scale);
    const ScreenRect v = on_screen(pages[page], s, visible);
    const float fw = v.w / std::max(1 - cut[0] - cut[2], kMinVisible);
    const float fh = v.h / std::max(1 - cut[1] - cut[3], kMinVisible);
    const ScreenRect full{v.x - cut[0] * fw, v.y - cut[1] * fh, fw, fh};

    const uint64_t tex = source_texture(ctx, cand->media);
    // Draws the source picture's part under a screen rectangle of the full picture.
    auto picture_part = [&](const ScreenRect& r) {
        if (!tex || full.w <= 0 || full.h <= 0) return;
        float u0 = (r.x - full.x) / full.w, u1 = (r.x + r.w - full.x) / full.w;
        float v0 = (r.y - full.y) / full.h, v1 = (r.y + r.h - full.y) / full.h;
        if (cand->flip_h) u0 = 1 - u0, u1 = 1 - u1;
        if (cand->flip_v) v0 = 1 - v0, v1 = 1 - v1;
        dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(tex)), ImVec2(r.x, r.y),
                     ImVec2(r.x + r.w, r.y + r.h), ImVec2(u0, v0), ImVec2(u1, v1), IM_COL32_WHITE);
    };
    auto fill = [&](const ScreenRect& r, uint32_t colour) {
        dl->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), colour);
    };
    // The page image still shows the old crop: the live crop is drawn over it.
    if (drag && tex) {
        fill(v, IM_COL32(255, 255, 255, 255));
        picture_part(v);
    }
    const float right = v.x + v.w, bottom = v.y + v.h;
    const ScreenRect strips[4] = {
        {full.x, full.y, full.w, v.y - full.y},
        {full.x, bottom, full.w, full.y + full.h - bottom},
        {full.x, v.y, v.x - full.x, v.h},
        {right, v.y, full.x + full.w - right, v.h},
    };
    const uint32_t dim = t.overlay.packed();
    for (const ScreenRect& r : strips) {
        if (!(r.w > 0 && r.h > 0)) continue;
        picture_part(r);
        fill(r, dim);
    }
    dl->AddRect(ImVec2(full.x, full.y), ImVec2(full.x + full.w, full.y + full.h), dim, 0, 0, 1.0f);
    const uint32_t black = t.crop_handle.packed(), edge = t.handle.packed();
    dl->AddRect(ImVec2(v.x, v.y), ImVec2(right, bottom), black, 0, 0, 1.0f);

    // Crop handles: black bars inside the visible part, each on a 1 px light edge.
    auto bar = [&](float x0, float y0, float x1, float y1) {
        const ImVec2 a(std::min(x0, x1), std::min(y0, y1)), b(std::max(x0, x1), std::max(y0, y1));
        dl->AddRectFilled(ImVec2(a.x - 1, a.y - 1), ImVec2(b.x + 1, b.y + 1), edge);
        dl->AddRectFilled(a, b, black);
    };
    const float cx = v.x + v.w / 2, cy = v.y + v.h / 2;
    for (const frame::Handle& h : frame::kHandles) {
        if (!frame::shown(h, v)) continue;
        const float px = cx + h.dx * v.w / 2, py = cy + h.dy * v.h / 2;
        const float ix = static_cast<float>(-h.dx), iy = static_cast<float>(-h.dy);  // into the picture
        if (h.dx != 0 && h.dy != 0) {
            bar(px, py, px + ix * 11, py + iy * 3.5f);
            bar(px, py, px + ix * 3.5f, py + iy * 11);
        } else if (h.dx == 0) {
            bar(px - 8, py, px + 8, py + iy * 3.5f);
        } else {
            bar(px, py - 8, px + ix * 3.5f, py + 8);
        }
    }
    return true;
}

}  // namespace quirewell::interface::crop
