#include "render/render.hpp"
#include "render/render_internal.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include "base/ascii.hpp"
#include "base/thread_entry.hpp"
#include "fonts/path.hpp"
#include "layout/display/page.hpp"
#include "layout/page/records.hpp"
#include "picture/picture.hpp"
#include "render/background.hpp"
#include "render/media.hpp"
#include "render/text.hpp"

namespace quirewell::render {
namespace {

constexpr std::uint32_t kMaxSide = 16000;

void page_picture(Painter& painter, const doc::Document& document, const Affine& view, float page_w, float page_h) {
    const auto& pp = document.settings.pagePicture;
    if (!pp) return;
    auto it = document.media.find(pp->media);
    if (it == document.media.end()) return;
    auto info = picture::info(*it->second);
    if (!info || info->width == 0 || info->height == 0 || std::uint64_t(info->width) * info->height > 67108864) return;
    double W = page_w, H = std::min(double(page_h), 1e6);
    if (!(W > 0 && H > 0 && std::isfinite(W) && std::isfinite(H))) return;
    bool tile = base::ascii_iequal(pp->fill_type, "tile");
    // Stretched over the page, the picture is decoded for the page's size in pixels; a tile keeps
    // its own.
    const auto side = [](double v) {
        return std::isfinite(v) && v >= 1 ? std::uint32_t(std::min(std::ceil(v), 4e9)) : 1u;
    };
    const auto pix = tile ? pixmap_for(document.media, pp->media)
                          : pixmap_for(document.media, pp->media, side(W * std::hypot(view.a, view.b)),
                                       side(H * std::hypot(view.c, view.d)));
    if (!pix) return;
    painter.image(*pix, view, 0, 0, W, H, tile, 0.75);
}

}  // namespace

std::uint32_t clamp_side(double pixels) {
    double v = std::ceil(pixels);
    std::uint32_t u = !(v > 0) ? 0 : v >= 4294967295.0 ? std::numeric_limits<std::uint32_t>::max() : std::uint32_t(v);
    return std::clamp<std::uint32_t>(u, 1, kMaxSide);
}

unsigned worker_count(unsigned processors) {
    if (processors == 0) return 2;
    if (processors == 1) return 1;
    return std::min(processors - 1, 8u);
}

namespace {

// The bands a page rendering of `height` rows paints with `workers`: `count` bands of `step` rows
// (the last one shorter). A part of a page painted again takes the same bands, so that each
// band's pixels come out as the whole page's rendering makes them.
struct BandGrid {
    std::uint32_t count = 1;
    std::uint32_t step = 1;
};

BandGrid band_grid(std::uint32_t height, unsigned workers) {
    if (workers <= 1 || height < 64) return {1, height};
    const std::uint32_t bands = std::min<std::uint32_t>(workers * 2, height / 32);
    return {bands, (height + bands - 1) / bands};
}

// Grows `into` by the page points a command can paint (its ink and what its painting may reach
// beyond it, as the painter's culling allows for). False for a command whose reach is not known
// here: one of groups, shapes, pictures or paths.
bool add_reach(const layout::display::Draw& draw, Area& into, bool& any) {
    namespace ld = layout::display;
    auto add = [&](double x0, double y0, double x1, double y1) {
        if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) return false;
        if (!any) {
            into = {x0, y0, x1, y1};
            any = true;
        } else {
            into = {std::min(into.x0, x0), std::min(into.y0, y0), std::max(into.x1, x1), std::max(into.y1, y1)};
        }
        return true;
    };
    if (const auto* g = std::get_if<ld::Glyphs>(&draw)) {
        if (g->glyphs.empty()) return true;
        // A glyph's ink reaches at most 3 ems above its origin, one below and 4 to either side.
        const double em = std::isfinite(g->size) ? std::abs(double(g->size)) : 0.0;
        const double reach_x = 4 * em, reach_down = em, reach_up = 3 * em;
        double x0 = g->glyphs[0].x, x1 = x0, y0 = g->glyphs[0].y, y1 = y0;
        for (const ld::GlyphPos& gl : g->glyphs) {
            x0 = std::min<double>(x0, gl.x), x1 = std::max<double>(x1, gl.x);
            y0 = std::min<double>(y0, gl.y), y1 = std::max<double>(y1, gl.y);
        }
        return add(x0 - reach_x - 1, y0 - reach_up - 1, x1 + reach_x + 1, y1 + reach_down + 1);
    }
    if (const auto* f = std::get_if<ld::Fill>(&draw)) {
        const double x0 = f->rect.x, y0 = f->rect.y, x1 = x0 + f->rect.w, y1 = y0 + f->rect.h;
        return add(std::min(x0, x1) - 1, std::min(y0, y1) - 1, std::max(x0, x1) + 1, std::max(y0, y1) + 1);
    }
    if (const auto* l = std::get_if<ld::Line>(&draw)) {
        // Doubled strokes, waves and round caps stay within twice the width of the line.
        if (!std::isfinite(l->width)) return false;
        const double m = 2 * std::abs(double(l->width)) + 2;
        return add(std::min(l->x0, l->x1) - m, std::min(l->y0, l->y1) - m, std::max(l->x0, l->x1) + m,
                   std::max(l->y0, l->y1) + m);
    }
    // A formatting mark's symbol or label, in the marks' face or a fallback: a few of its sizes.
    auto mark = [&](double x, double y, double size, double advance) {
        const double em = std::isfinite(size) ? std::abs(size) : 0.0;
        if (!(em < 1000)) return false;
        return add(x - 4 * em - 1, y - 4 * em - 1, x + advance + 4 * em + 1, y + 2 * em + 1);
    };
    if (const auto* m = std::get_if<ld::Mark>(&draw)) return mark(m->x, m->y, m->size, 0);
    if (const auto* m = std::get_if<ld::MarkText>(&draw))
        return mark(m->x, m->y, m->size, 2.0 * std::abs(double(m->size)) * double(m->text.size()));
    return false;
}

// The page points the glyphs of a run of outline glyphs ink, from the ink boxes of their outlines
// fetched into `table` (grown by an emboldening stroke), or their reach in ems where the outline
// is not there. False when a position is not finite.
bool add_glyph_ink(const layout::display::Glyphs& g, const OutlineTable& table, Area& into, bool& any) {
    const double em = std::abs(double(g.size));
    if (!g.face || !(g.opacity > 0) || g.glyphs.empty()) return true;
    const double s = g.size / std::max(g.face->units_per_em, 1.0), grow = 0.1 * em + 1;
    for (const layout::display::GlyphPos& gl : g.glyphs) {
        double y0 = gl.y - 3 * em, y1 = gl.y + em;
        if (const fonts::PathBounds* b = table.bounds(g.face->id, gl.id)) {
            y0 = gl.y + s * b->y_min;
            y1 = gl.y + s * b->y_max;
        } else if (const fonts::GlyphPath* path = table.find(g.face->id, gl.id); path && path->empty()) {
            continue;  // no ink
        }
        const double x0 = gl.x - 4 * em - grow, x1 = gl.x + 4 * em + grow;
        const double top = std::min(y0, y1) - grow, bottom = std::max(y0, y1) + grow;
        if (!(std::isfinite(x0) && std::isfinite(top) && std::isfinite(x1) && std::isfinite(bottom))) return false;
        into =
            any ? Area{std::min(into.x0, x0), std::min(into.y0, top), std::max(into.x1, x1), std::max(into.y1, bottom)}
                : Area{x0, top, x1, bottom};
        any = true;
    }
    return true;
}

// Grows `into` by the page points a command can paint, groups and paths included; false for a
// command whose reach is not known here (a shape or ZuvaArt with their effects), which may paint
// anywhere.
bool add_band_reach(const layout::display::Draw& draw, const OutlineTable& table, Area& into, bool& any) {
    namespace ld = layout::display;
    const auto add = [&](double x0, double y0, double x1, double y1) {
        if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) return false;
        const Area a{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
        into = any ? Area{std::min(into.x0, a.x0), std::min(into.y0, a.y0), std::max(into.x1, a.x1),
                          std::max(into.y1, a.y1)}
                   : a;
        return any = true;
    };
    const auto children = [&](const std::vector<ld::Draw>& items, Area& area, bool& some) {
        for (const ld::Draw& item : items)
            if (!add_band_reach(item, table, area, some)) return false;
        return true;
    };
    if (const auto* im = std::get_if<ld::Image>(&draw))  // painted within its rectangle
        return add(im->rect.x, im->rect.y, double(im->rect.x) + im->rect.w, double(im->rect.y) + im->rect.h);
    if (const auto* c = std::get_if<ld::Clip>(&draw))  // nothing shows outside the clip
        return add(c->rect.x, c->rect.y, double(c->rect.x) + c->rect.w, double(c->rect.y) + c->rect.h);
    if (const auto* g = std::get_if<ld::Glyphs>(&draw);
        g && g->face && std::isfinite(g->size) && !g->face->has_color_glyphs())
        return add_glyph_ink(*g, table, into, any);
    if (const auto* p = std::get_if<ld::Polyline>(&draw)) {
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (const auto& pt : p->points)
            if (std::isfinite(pt.x) && std::isfinite(pt.y) && std::abs(pt.x) < 1e6f && std::abs(pt.y) < 1e6f) {
                x0 = std::min<double>(x0, pt.x);
                y0 = std::min<double>(y0, pt.y);
                x1 = std::max<double>(x1, pt.x);
                y1 = std::max<double>(y1, pt.y);
            }
        if (!(x0 <= x1)) return true;  // no point drawn
        const double w = std::isfinite(p->width) ? std::clamp(double(p->width), 0.25, 200.0) : 1.0;
        return add(x0 - w, y0 - w, x1 + w, y1 + w);
    }
    if (const auto* p = std::get_if<ld::Path>(&draw)) {
        // The points (curve controls included) hold the path; its stroke reaches half its width
        // beyond them.
        const auto path = ld::seg_path(p->segs);
        if (path.empty()) return true;
        const auto b = fonts::path_bounds(path);
        if (!b) return false;
        const double w = std::isfinite(p->width) && p->width > 0 ? std::clamp(double(p->width), 0.25, 200.0) : 0.75;
        return add(b->x_min - w, b->y_min - w, b->x_max + w, b->y_max + w);
    }
    if (const auto* gr = std::get_if<ld::Graphic>(&draw)) return children(gr->items, into, any);
    if (const auto* t = std::get_if<ld::Turn>(&draw)) {
        // A quarter turn about (x, y): the children's area turned with them.
        Area area;
        bool some = false;
        if (!children(t->items, area, some)) return false;
        if (!some) return true;
        double A = 1, B = 0, C = 0;
        if (t->turns == 1)
            A = 0, B = 1, C = -1;
        else if (t->turns == 2)
            A = 0, B = -1, C = 1;
        const Area turned = area.mapped(Affine{A, B, C, A, t->x, t->y});
        return add(turned.x0, turned.y0, turned.x1, turned.y1);
    }
    if (const auto* sp = std::get_if<ld::Spun>(&draw)) {
        // Turned and flipped about its centre, the children's area stays within the circle round
        // the centre through its farthest corner.
        Area area;
        bool some = false;
        if (!children(sp->items, area, some)) return false;
        if (!some) return true;
        const double cx = std::isfinite(sp->cx) ? sp->cx : 0.0, cy = std::isfinite(sp->cy) ? sp->cy : 0.0;
        const double r = std::hypot(std::max(std::abs(area.x0 - cx), std::abs(area.x1 - cx)),
                                    std::max(std::abs(area.y0 - cy), std::abs(area.y1 - cy))) +
                         1;
        return add(cx - r, cy - r, cx + r, cy + r);
    }
    return add_reach(draw, into, any);
}

// The rows of a rendering under `view` a command can paint on (two pixels round its reach); none
// when they are not known here, and the command may paint on any row.
std::optional<std::pair<double, double>> rows_reached(const layout::display::Draw& draw, const Affine& view,
                                                      const OutlineTable& table) {
    Area reach;
    bool any = false;
    if (!add_band_reach(draw, table, reach, any)) return std::nullopt;
    if (!any) return std::pair{0.0, -1.0};
    const Area rows = reach.mapped(view);
    if (!(std::isfinite(rows.y0) && std::isfinite(rows.y1))) return std::nullopt;
    return std::pair{rows.y0 - 2, rows.y1 + 2};
}

// Calls `paint_band` for the rows of bands [first, last) of the grid of a rendering of `height`
// rows, spread over the calling thread and up to `workers` threads of the call's own.
void run_bands(BandGrid grid, std::uint32_t height, std::uint32_t first, std::uint32_t last, unsigned workers,
               const std::function<void(std::uint32_t, std::uint32_t)>& paint_band) {
    if (grid.count <= 1) {
        paint_band(0, height);
        return;
    }
    std::atomic<std::uint32_t> next{first};
    auto take_bands = [&] {
        for (std::uint32_t b = next++; b < last; b = next++) {
            std::uint32_t y0 = b * grid.step, y1 = std::min(height, y0 + grid.step);
            if (y0 < y1) paint_band(y0, y1);
        }
    };
    if (last - first <= 1) {
        take_bands();
        return;
    }
    base::HelperFailure failure;
    // The rendering's own workers, ended before it returns; the calling thread paints bands too
    // while they do, so a band is never left without a thread to paint it, nor a worker started
    // without a band.
    const unsigned helpers = std::min<unsigned>(workers, last - first - 1);
    const auto work = [&] { failure.run(take_bands); };
    {
        std::vector<std::jthread> pool;
        pool.reserve(helpers);
        for (unsigned w = 0; w < helpers; ++w) pool.emplace_back(work);
        work();
    }
    failure.rethrow();
}

// Paints bands [first, last) of a width × height page rendering's grid into `px`, whose first
// row is the page's row `origin`.
void paint_bands(const doc::Document& document, const layout::display::DrawList& draws, std::uint32_t* px,
                 std::uint32_t origin, std::uint32_t width, std::uint32_t height, const Affine& view,
                 const RenderOptions& options, unsigned workers, float page_width, float page_height,
                 float markup_width, bool watermark, BandGrid grid, std::uint32_t first, std::uint32_t last) {
    Rgb page = options.ink(document.settings.pageColor.value_or(options.paper));
    // Outlines and pictures are fetched here, before bands start, so workers only read them.
    OutlineTable outlines;
    if (workers > 1)
        outlines.add(document, draws, (std::hypot(view.a, view.b) + std::hypot(view.c, view.d)) / 2, workers);
    const Area whole = visible_area(view, width, height);
    // The page's sizes, which are all the watermark reads of it.
    layout::Page paper;
    paper.w = page_width;
    paper.h = page_height;
    paper.markup_w = markup_width;
    std::vector<std::optional<std::pair<double, double>>> reached(draws.size());
    if (grid.count > 1)
        for (std::size_t i = 0; i < draws.size(); ++i) reached[i] = rows_reached(draws[i], view, outlines);
    auto paint_band = [&](std::uint32_t y0, std::uint32_t y1) {
        std::uint32_t* rows = px + std::size_t(y0 - origin) * width;
        Painter painter(rows, int(width), int(y1 - y0), int(width * 4));
        painter.use_outlines(&outlines);
        painter.clear_to(page);
        Affine band_view = Affine::translate(0, -double(y0)) * view;
        page_picture(painter, document, band_view, page_width, page_height);
        if (watermark && document.settings.watermark)
            draw_watermark(painter, *document.settings.watermark, paper, band_view, options);
        // Each command is drawn with the page's visible area; a band leaves out the commands that
        // cannot paint on its rows.
        for (std::size_t i = 0; i < draws.size(); ++i)
            if (!reached[i] || (reached[i]->second >= double(y0) && reached[i]->first <= double(y1)))
                painter.draw(document, draws[i], band_view, whole, options);
        painter.flush();
        to_rgba_bytes(rows, std::size_t(y1 - y0) * width);
    };
    run_bands(grid, height, first, last, workers, paint_band);
}

}  // namespace

void paint_in_bands(std::uint32_t height, unsigned workers,
                    const std::function<void(std::uint32_t, std::uint32_t)>& band) {
    height = std::clamp<std::uint32_t>(height, 1, kMaxSide);
    const BandGrid grid = band_grid(height, workers);
    run_bands(grid, height, 0, grid.count, workers, band);
}

Rendered render_list(const doc::Document& document, const layout::display::DrawList& draws, std::uint32_t width,
                     std::uint32_t height, const Affine& view, const RenderOptions& options, unsigned workers,
                     float page_width, float page_height, float markup_width, bool watermark) {
    width = std::clamp<std::uint32_t>(width, 1, kMaxSide);
    height = std::clamp<std::uint32_t>(height, 1, kMaxSide);
    // Bands paint premultiplied words into the result's own buffer and reorder their rows to
    // R, G, B, A bytes in place when done.
    Rendered out;
    out.width = width;
    out.height = height;
    out.data.resize(std::size_t(width) * height * 4);
    auto* px = reinterpret_cast<std::uint32_t*>(out.data.data());
    const BandGrid grid = band_grid(height, workers);
    paint_bands(document, draws, px, 0, width, height, view, options, workers, page_width, page_height, markup_width,
                watermark, grid, 0, grid.count);
    return out;
}

std::optional<RowSpan> changed_rows(const layout::display::DrawList& before, const layout::display::DrawList& after,
                                    std::uint32_t width, std::uint32_t height, const Affine& view, unsigned workers) {
    width = std::clamp<std::uint32_t>(width, 1, kMaxSide);
    height = std::clamp<std::uint32_t>(height, 1, kMaxSide);
    // The commands between the longest equal start and the longest equal end of the two lists.
    std::size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
    if (head == before.size() && head == after.size()) return RowSpan{};
    std::size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    Area reach;
    bool any = false;
    for (std::size_t i = head; i < before.size() - tail; ++i)
        if (!add_reach(before[i], reach, any)) return std::nullopt;
    for (std::size_t i = head; i < after.size() - tail; ++i)
        if (!add_reach(after[i], reach, any)) return std::nullopt;
    if (!any) return RowSpan{};
    const Area rows = reach.mapped(view);
    if (!(std::isfinite(rows.y0) && std::isfinite(rows.y1))) return std::nullopt;
    if (rows.y1 < -2 || rows.y0 > double(height) + 2) return RowSpan{};
    // Whole bands of the grid a rendering of the page paints with.
    const BandGrid grid = band_grid(height, workers);
    const double top = std::clamp(std::floor(rows.y0) - 2, 0.0, double(height));
    const double bottom = std::clamp(std::ceil(rows.y1) + 2, 0.0, double(height));
    const std::uint32_t first = std::uint32_t(top) / grid.step;
    const std::uint32_t last = std::min(grid.count, (std::uint32_t(bottom) + grid.step - 1) / grid.step);
    if (first >= last) return RowSpan{};
    return RowSpan{first * grid.step, std::min(height, last * grid.step)};
}

Rendered render_rows(const doc::Document& document, const layout::display::DrawList& draws, std::uint32_t width,
                     std::uint32_t height, const Affine& view, const RenderOptions& options, unsigned workers,
                     RowSpan rows, float page_width, float page_height, float markup_width, bool watermark) {
    width = std::clamp<std::uint32_t>(width, 1, kMaxSide);
    height = std::clamp<std::uint32_t>(height, 1, kMaxSide);
    const BandGrid grid = band_grid(height, workers);
    rows.bottom = std::min(rows.bottom, height);
    if (grid.count <= 1 || rows.top % grid.step != 0 || (rows.bottom % grid.step != 0 && rows.bottom != height) ||
        rows.top >= rows.bottom)
        rows = {0, height};
    Rendered out;
    out.width = width;
    out.height = rows.bottom - rows.top;
    out.data.resize(std::size_t(width) * out.height * 4);
    auto* px = reinterpret_cast<std::uint32_t*>(out.data.data());
    const std::uint32_t first = rows.top / grid.step;
    const std::uint32_t last = grid.count <= 1 ? 1 : (rows.bottom + grid.step - 1) / grid.step;
    paint_bands(document, draws, px, rows.top, width, height, view, options, workers, page_width, page_height,
                markup_width, watermark, grid, first, last);
    return out;
}

Rendered render_region(const doc::Document& document, const layout::Page& page, std::uint32_t width,
                       std::uint32_t height, const Affine& view, const RenderOptions& options) {
    auto draws = layout::display::page_display(document, page, options.display);
    return render_list(document, draws, width, height, view, options, worker_count(std::thread::hardware_concurrency()),
                       page.w, page.h, page.markup_w, shows_watermark(document, page));
}

bool shows_watermark(const doc::Document& document, const layout::Page& page) {
    return !document.settings.watermark || document.settings.watermark->shown_with(page.header, page.footer);
}

Rendered render_page(const doc::Document& document, const layout::Page& page, double scale,
                     const RenderOptions& options) {
    return render_region(document, page, clamp_side(page.w * scale), clamp_side(std::min(double(page.h), 1e6) * scale),
                         Affine::scale(scale, scale), options);
}

namespace {

// Whether an item is body text standing well above or below the height y: what its lines paint
// under them (run shading and highlights, inline objects) stays within their own height, and
// the margin of that height again (at least an inch) covers text raised or lowered out of it.
bool text_away_from(const layout::Placed& item, float y) {
    const auto* l = item.get<layout::placed::Lines>();
    if (!l || !l->story.body || l->turn != doc::props::TextDirection::horizontal) return false;
    const auto [top, bottom] = layout::v_span(item);
    const float margin = std::max(72.0f, bottom - top);
    return std::isfinite(top) && std::isfinite(bottom) && std::isfinite(margin) &&
           (y < top - margin || y > bottom + margin);
}

}  // namespace

Rgb background_at(const doc::Document& document, const layout::Page& page, const RenderOptions& options, float x,
                  float y) {
    Rgb base = options.ink(document.settings.pageColor.value_or(options.paper));
    if (!std::isfinite(x) || !std::isfinite(y)) return base;
    // Only the body list's lines near the point are drawn to look under it: the other lines of
    // a page of text cost most of its display list and paint nothing there (bench's caret
    // background: 31 µs a page of bug65649.docx instead of 69 µs, the same colours).
    const std::vector<layout::Placed>& items = page.items;
    const auto away = [&](const layout::Placed& it) { return text_away_from(it, y); };
    if (std::none_of(items.begin(), items.end(), away))
        return background_of(layout::display::page_display(document, page, options.display), base, options, x, y);
    layout::Page near = page;
    std::vector<layout::Placed> kept;
    kept.reserve(items.size());
    for (const auto& it : items)
        if (!away(it)) kept.push_back(it);
    near.items = std::move(kept);
    return background_of(layout::display::page_display(document, near, options.display), base, options, x, y);
}

Rendered render_items(const doc::Document& document, const layout::display::DrawList& items,
                      const RenderOptions& options, float x, float y, float width, float height, float scale) {
    double s = std::isfinite(scale) && scale > 0 ? scale : 1.0;
    std::uint32_t w = clamp_side(double(width) * s), h = clamp_side(double(height) * s);
    std::vector<std::uint32_t> px(std::size_t(w) * h, 0);
    Affine view{s, 0, 0, s, -double(x) * s, -double(y) * s};
    {
        Painter painter(px.data(), int(w), int(h), int(w * 4));
        Area vis = visible_area(view, w, h);
        for (const auto& d : items) painter.draw(document, d, view, vis, options);
        painter.flush();
    }
    return to_rendered(px, w, h);
}

}  // namespace quirewell::render
