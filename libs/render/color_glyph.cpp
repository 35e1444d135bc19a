#include "render/color_glyph.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include <cairo.h>

#include "picture/picture.hpp"
#include "render/cairo_path.hpp"
#include "render/draw.hpp"

namespace quirewell::render::color_glyph {
namespace {

constexpr std::size_t kMaxEntries = 4096;
constexpr std::uint64_t kMaxBytes = 67108864;

struct Cache {
    std::mutex mu;
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, DrawablePtr> map;
    std::uint64_t bytes = 0;
};
Cache& cache() {
    static auto* c = new Cache();
    return *c;
}

std::uint64_t cost_of(const DrawablePtr& d) {
    std::uint64_t c = 64;
    if (!d) return c;
    if (const auto* b = std::get_if<Bitmap>(d.get())) {
        if (b->pixmap) c += 4ull * b->pixmap->width * b->pixmap->height;
    } else {
        c += 64ull * std::get<Paint>(*d).ops.size();
    }
    return c;
}

void set_matrix(cairo_t* cr, const Affine& m) {
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.e, m.f);
    cairo_set_matrix(cr, &cm);
}

cairo_operator_t op_of(std::uint8_t mode) {
    static const cairo_operator_t table[28] = {CAIRO_OPERATOR_CLEAR,      CAIRO_OPERATOR_SOURCE,
                                               CAIRO_OPERATOR_DEST,       CAIRO_OPERATOR_OVER,
                                               CAIRO_OPERATOR_DEST_OVER,  CAIRO_OPERATOR_IN,
                                               CAIRO_OPERATOR_DEST_IN,    CAIRO_OPERATOR_OUT,
                                               CAIRO_OPERATOR_DEST_OUT,   CAIRO_OPERATOR_ATOP,
                                               CAIRO_OPERATOR_DEST_ATOP,  CAIRO_OPERATOR_XOR,
                                               CAIRO_OPERATOR_ADD,        CAIRO_OPERATOR_SCREEN,
                                               CAIRO_OPERATOR_OVERLAY,    CAIRO_OPERATOR_DARKEN,
                                               CAIRO_OPERATOR_LIGHTEN,    CAIRO_OPERATOR_COLOR_DODGE,
                                               CAIRO_OPERATOR_COLOR_BURN, CAIRO_OPERATOR_HARD_LIGHT,
                                               CAIRO_OPERATOR_SOFT_LIGHT, CAIRO_OPERATOR_DIFFERENCE,
                                               CAIRO_OPERATOR_EXCLUSION,  CAIRO_OPERATOR_MULTIPLY,
                                               CAIRO_OPERATOR_HSL_HUE,    CAIRO_OPERATOR_HSL_SATURATION,
                                               CAIRO_OPERATOR_HSL_COLOR,  CAIRO_OPERATOR_HSL_LUMINOSITY};
    return mode < 28 ? table[mode] : CAIRO_OPERATOR_OVER;
}

struct Rgbaf {
    double r, g, b, a;
};

Rgbaf resolve(const fonts::color::GlyphColor& c, Rgb fg) {
    if (const auto* rgba = std::get_if<fonts::color::Rgba>(&c))
        return {rgba->r / 255.0, rgba->g / 255.0, rgba->b / 255.0, rgba->a / 255.0};
    float a = std::get<fonts::color::Foreground>(c).alpha;
    double k = std::isfinite(a) ? std::clamp(a, 0.0f, 1.0f) : 1.0;
    return {fg.r / 255.0, fg.g / 255.0, fg.b / 255.0, k};
}

void add_stops(cairo_pattern_t* pat, const std::vector<fonts::color::Stop>& stops, Rgb fg, std::uint8_t extend) {
    if (stops.empty()) return;
    // Offsets outside 0..1 are renormalised into the pattern's range.
    float lo = stops.front().offset, hi = stops.back().offset;
    for (const auto& s : stops) lo = std::min(lo, s.offset), hi = std::max(hi, s.offset);
    float span = hi - lo;
    for (const auto& s : stops) {
        auto c = resolve(s.color, fg);
        double off = (lo < 0 || hi > 1) && span > 0 ? (s.offset - lo) / span : std::clamp(s.offset, 0.0f, 1.0f);
        cairo_pattern_add_color_stop_rgba(pat, off, c.r, c.g, c.b, c.a);
    }
    cairo_pattern_set_extend(pat, extend == 1   ? CAIRO_EXTEND_REPEAT
                                  : extend == 2 ? CAIRO_EXTEND_REFLECT
                                                : CAIRO_EXTEND_PAD);
}

}  // namespace

std::uint32_t size_bucket(double pixel_size) {
    if (!std::isfinite(pixel_size)) return 64;
    double s = std::ceil(std::min(std::max(pixel_size, 1.0), 4096.0));
    std::uint32_t b = 1;
    while (b < s) b <<= 1;
    return b;
}

std::optional<Drawable> build(const fonts::FontFace& face, std::uint32_t glyph, std::uint32_t bucket) {
    auto d = fonts::color::color_glyph(face, glyph, float(bucket));
    if (!d) return std::nullopt;
    if (auto* ops = std::get_if<std::vector<fonts::color::ColorOp>>(&d->form)) return Paint{std::move(*ops)};
    const auto& b = std::get<fonts::color::PlacedBitmap>(d->form);
    Bitmap out{nullptr, b.left, b.top, b.right, b.bottom};
    if (b.kind == fonts::color::BitmapKind::Bgra) {
        // Strike pixels are premultiplied already: channels are kept at or below alpha.
        if (b.width < 1 || b.width > 65535 || b.height < 1 || b.height > 65535) return std::nullopt;
        if (b.image.size() < std::size_t(b.width) * b.height * 4) return std::nullopt;
        Pixmap p;
        p.width = b.width;
        p.height = b.height;
        p.px.resize(std::size_t(b.width) * b.height);
        for (std::size_t i = 0; i < p.px.size(); ++i) {
            const std::uint8_t* s = &b.image[i * 4];
            std::uint8_t a = s[3];
            p.px[i] = std::uint32_t(a) << 24 | std::uint32_t(std::min(s[2], a)) << 16 |
                      std::uint32_t(std::min(s[1], a)) << 8 | std::min(s[0], a);
        }
        out.pixmap = std::make_shared<const Pixmap>(std::move(p));
        return out;
    }
    if (b.kind != fonts::color::BitmapKind::Png) return std::nullopt;
    if (b.width < 1 || b.width > 2048 || b.height < 1 || b.height > 2048) return std::nullopt;
    auto info = picture::info(b.image);
    if (!info || info->format != picture::Format::png || info->width < 1 || info->height < 1 || info->width > b.width ||
        info->height > b.height)
        return std::nullopt;
    picture::Limits lim;
    lim.max_side = std::max(b.width, b.height);
    lim.max_bytes = std::uint64_t(b.width) * b.height * 8 + 65536;
    auto img = picture::decode(b.image, lim);
    if (!img || img->w > b.width || img->h > b.height) return std::nullopt;
    auto p = premul_pixmap(img->w, img->h, img->px);
    if (!p) return std::nullopt;
    out.pixmap = std::make_shared<const Pixmap>(std::move(*p));
    return out;
}

DrawablePtr drawable(fonts::FaceRef face, std::uint32_t glyph, bool cached, double pixel_size) {
    if (!face) return nullptr;
    std::uint32_t bucket = size_bucket(pixel_size);
    if (!cached) {
        auto d = build(*face, glyph, bucket);
        return d ? std::make_shared<const Drawable>(std::move(*d)) : nullptr;
    }
    auto key = std::make_tuple(face->id, glyph, bucket);
    auto& c = cache();
    {
        std::lock_guard lock(c.mu);
        if (auto it = c.map.find(key); it != c.map.end()) return it->second;
    }
    auto d = build(*face, glyph, bucket);
    DrawablePtr value = d ? std::make_shared<const Drawable>(std::move(*d)) : nullptr;
    std::uint64_t cost = cost_of(value);
    std::lock_guard lock(c.mu);
    if (c.map.size() >= kMaxEntries || c.bytes + cost > kMaxBytes) {
        c.map.clear();
        c.bytes = 0;
    }
    if (cost <= kMaxBytes) {
        c.map[key] = value;
        c.bytes += cost;
    }
    return value;
}

void draw(cairo_t* cr, const Drawable& d, const Affine& T, Rgb fg, double units_per_em, float opacity) {
    if (!T.finite() || std::abs(T.det()) < 1e-12) return;
    cairo_save(cr);
    const bool layer = std::isfinite(opacity) && std::max(opacity, 0.0f) < 1;
    if (layer) cairo_push_group(cr);
    if (const auto* b = std::get_if<Bitmap>(&d)) {
        if (b->pixmap) {
            const Pixmap& p = *b->pixmap;
            set_matrix(cr, T);
            cairo_surface_t* img = cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(p.px.data())), CAIRO_FORMAT_ARGB32,
                int(p.width), int(p.height), int(p.width * 4));
            cairo_pattern_t* pat = cairo_pattern_create_for_surface(img);
            cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
            double sx = std::max((b->x1 - b->x0) / std::max<double>(p.width, 1), 1e-9);
            double sy = std::max((b->y1 - b->y0) / std::max<double>(p.height, 1), 1e-9);
            cairo_matrix_t m;
            cairo_matrix_init(&m, 1 / sx, 0, 0, 1 / sy, -b->x0 / sx, -b->y0 / sy);
            cairo_pattern_set_matrix(pat, &m);
            cairo_set_source(cr, pat);
            cairo_rectangle(cr, b->x0, b->y0, b->x1 - b->x0, b->y1 - b->y0);
            cairo_fill(cr);
            cairo_pattern_destroy(pat);
            cairo_surface_destroy(img);
        }
    } else {
        const double u = units_per_em > 0 && std::isnormal(units_per_em) ? units_per_em : 1000;
        const Affine B = T * Affine{1, 0, 0, -1, 0, 0};
        std::vector<Affine> stack{B};
        int layers = 0;
        for (const auto& op : std::get<Paint>(d).ops) {
            if (const auto* pt = std::get_if<fonts::color::PushTransform>(&op)) {
                stack.push_back(stack.back() * Affine{pt->xx, pt->yx, pt->xy, pt->yy, pt->dx, pt->dy});
            } else if (std::holds_alternative<fonts::color::PopTransform>(op)) {
                if (stack.size() > 1) stack.pop_back();
            } else if (const auto* pc = std::get_if<fonts::color::PushClip>(&op)) {
                cairo_save(cr);
                const Affine& top = stack.back();
                cairo_new_path(cr);
                if (top.finite() && std::abs(top.det()) >= 1e-12) {
                    set_matrix(cr, top);
                    append_path(cr, pc->path);
                }
                cairo_clip(cr);
                cairo_push_group(cr);
                ++layers;
            } else if (const auto* pl = std::get_if<fonts::color::PushLayer>(&op)) {
                cairo_save(cr);
                cairo_set_operator(cr, op_of(pl->mode));
                cairo_push_group(cr);
                cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
                ++layers;
            } else if (std::holds_alternative<fonts::color::PopClip>(op) ||
                       std::holds_alternative<fonts::color::PopLayer>(op)) {
                if (layers > 0) {
                    cairo_pop_group_to_source(cr);
                    cairo_identity_matrix(cr);
                    cairo_paint(cr);
                    cairo_restore(cr);
                    --layers;
                }
            } else if (const auto* f = std::get_if<fonts::color::Fill>(&op)) {
                const Affine& C = stack.back();
                if (!C.finite() || std::abs(C.det()) < 1e-12) continue;
                auto inv = C.inverse();
                if (!inv) continue;
                Affine area = *inv * B;
                set_matrix(cr, C);
                cairo_pattern_t* pat = nullptr;
                bool ok = true;
                std::visit(
                    [&](const auto& br) {
                        using Br = std::decay_t<decltype(br)>;
                        if constexpr (std::is_same_v<Br, fonts::color::Solid>) {
                            auto c = resolve(br.color, fg);
                            cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
                        } else if constexpr (std::is_same_v<Br, fonts::color::Linear>) {
                            for (double v : {br.p0.x, br.p0.y, br.p1.x, br.p1.y})
                                if (!std::isfinite(v) || std::abs(v) >= 1e7) ok = false;
                            if (!ok) return;
                            pat = cairo_pattern_create_linear(br.p0.x, br.p0.y, br.p1.x, br.p1.y);
                            add_stops(pat, br.stops, fg, br.extend);
                        } else if constexpr (std::is_same_v<Br, fonts::color::Radial>) {
                            for (double v : {br.c0.x, br.c0.y, br.c1.x, br.c1.y, double(br.r0), double(br.r1)})
                                if (!std::isfinite(v) || std::abs(v) >= 1e7) ok = false;
                            if (!ok) return;
                            pat = cairo_pattern_create_radial(br.c0.x, br.c0.y, std::max(0.0f, br.r0), br.c1.x, br.c1.y,
                                                              std::max(0.0f, br.r1));
                            add_stops(pat, br.stops, fg, br.extend);
                        } else {
                            // Sweep: a mesh of angular wedges, one per small step of the angle.
                            if (br.stops.empty() || !std::isfinite(br.center.x) || !std::isfinite(br.center.y)) {
                                ok = false;
                                return;
                            }
                            pat = cairo_pattern_create_mesh();
                            const double R = 3 * u;
                            const int n = 72;
                            auto colour_at = [&](double deg) {
                                double a0 = br.start_angle, a1 = br.end_angle;
                                double tt = a1 != a0 ? (deg - a0) / (a1 - a0) : 0;
                                tt = std::clamp(tt, 0.0, 1.0);
                                const auto* lo = &br.stops.front();
                                const auto* hi = &br.stops.back();
                                for (std::size_t i = 0; i + 1 < br.stops.size(); ++i)
                                    if (br.stops[i].offset <= tt && tt <= br.stops[i + 1].offset) {
                                        lo = &br.stops[i];
                                        hi = &br.stops[i + 1];
                                        break;
                                    }
                                auto c0 = resolve(lo->color, fg), c1 = resolve(hi->color, fg);
                                double sp = hi->offset - lo->offset;
                                double k = sp > 0 ? std::clamp((tt - lo->offset) / sp, 0.0, 1.0) : 0;
                                return Rgbaf{c0.r + (c1.r - c0.r) * k, c0.g + (c1.g - c0.g) * k,
                                             c0.b + (c1.b - c0.b) * k, c0.a + (c1.a - c0.a) * k};
                            };
                            for (int i = 0; i < n; ++i) {
                                double d0 = 360.0 * i / n, d1 = 360.0 * (i + 1) / n;
                                double r0 = d0 * M_PI / 180, r1 = d1 * M_PI / 180;
                                auto ca = colour_at(d0), cb = colour_at(d1);
                                cairo_mesh_pattern_begin_patch(pat);
                                cairo_mesh_pattern_move_to(pat, br.center.x, br.center.y);
                                cairo_mesh_pattern_line_to(pat, br.center.x + R * std::cos(r0),
                                                           br.center.y + R * std::sin(r0));
                                cairo_mesh_pattern_line_to(pat, br.center.x + R * std::cos(r1),
                                                           br.center.y + R * std::sin(r1));
                                cairo_mesh_pattern_line_to(pat, br.center.x, br.center.y);
                                for (int k = 0; k < 4; ++k) {
                                    const auto& c = k == 2 ? cb : ca;
                                    cairo_mesh_pattern_set_corner_color_rgba(pat, k, c.r, c.g, c.b, c.a);
                                }
                                cairo_mesh_pattern_end_patch(pat);
                            }
                        }
                    },
                    f->brush);
                if (!ok) continue;
                if (pat) {
                    cairo_set_source(cr, pat);
                    cairo_pattern_destroy(pat);
                }
                // The same device area whatever transform is in force: (−u, −u)–(2u, 2u) of base space.
                cairo_new_path(cr);
                const double xs[4] = {-u, 2 * u, 2 * u, -u}, ys[4] = {-u, -u, 2 * u, 2 * u};
                for (int i = 0; i < 4; ++i) {
                    double px = area.a * xs[i] + area.c * ys[i] + area.e, py = area.b * xs[i] + area.d * ys[i] + area.f;
                    if (i == 0)
                        cairo_move_to(cr, px, py);
                    else
                        cairo_line_to(cr, px, py);
                }
                cairo_close_path(cr);
                cairo_fill(cr);
            }
        }
        while (layers-- > 0) {
            cairo_pop_group_to_source(cr);
            cairo_identity_matrix(cr);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    }
    if (layer) {
        cairo_pop_group_to_source(cr);
        cairo_identity_matrix(cr);
        cairo_paint_with_alpha(cr, std::clamp(double(opacity), 0.0, 1.0));
    }
    cairo_restore(cr);
}

}  // namespace quirewell::render::color_glyph
