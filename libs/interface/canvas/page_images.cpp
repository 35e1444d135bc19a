#include "interface/canvas/page_images.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "engine/settings/prefs.hpp"
#include "interface/canvas/canvas_internal.hpp"
#include "interface/canvas/page_keys.hpp"
#include "interface/canvas/record_text.hpp"
#include "interface/canvas/state.hpp"
#include "interface/host.hpp"
#include "layout/display/page.hpp"
#include "render/affine.hpp"
#include "render/render.hpp"

namespace quirewell::interface {

render::RenderOptions render_options(const PageView& view) {
    render::RenderOptions options;
    options.display = view.display;
    options.dark = view.dark;
    return options;
}

namespace canvas {

namespace detail {
// The render scale of a page W × H points at `display` image pixels per point with textures at
// most `max_side` pixels a side.
float render_scale(float display, float max_side, float w, float h);
// The pixmap sides of a page rendered at `s` pixels per point.
std::pair<std::uint32_t, std::uint32_t> pixmap_size(float s, float w, float h);
std::optional<Stretch> tall_page_stretch(float display, float max_side, float page_w, float page_h, float view_top,
                                         float view_height);
}  // namespace detail
using detail::pixmap_size;
using detail::render_scale;
using detail::tall_page_stretch;

namespace {

double wall_ms() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const double ms = std::chrono::duration<double, std::milli>(since).count();
    return ms > 0 ? ms : 0;
}

void colour_key(SipHash13& h, const std::optional<doc::props::Rgb>& c) {
    h.u64(c ? 1 : 0);
    if (c) {
        h.u8(c->r);
        h.u8(c->g);
        h.u8(c->b);
    }
}

bool ink_hidden(const engine::Session& s) { return s.view.hideInk || s.view.draw.replay; }

bool overlaps(const ScreenRect& a, const ScreenRect& b) {
    return a.x <= b.x + b.w && a.x + a.w >= b.x && a.y <= b.y + b.h && a.y + a.h >= b.y;
}

// The smaller and the larger of two values, a NaN leaving the other.
float least(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }
float most(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }

// The band workers of a page rendering, as `render::render_region` takes them.
unsigned band_workers() {
    static const unsigned workers = render::worker_count(std::thread::hardware_concurrency());
    return workers;
}

std::uint32_t saturated(double v) {
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(v);
}

}  // namespace

PageView page_view(const engine::Session& s, bool caret_in_header_footer) {
    PageView v;
    auto& d = v.display;
    d.show_all = s.view.marks;
    d.marks = s.prefs.marks;
    d.dim_header_footer = !caret_in_header_footer;
    d.dim_body = caret_in_header_footer;
    d.markup = s.view.showMarkup;
    d.screen = true;
    d.hide_ink = ink_hidden(s);  // a replay draws the ink itself
    d.markup_options = s.prefs.markup;
    v.dark = s.view.darkMode;
    return v;
}

render::RenderOptions page_render_options(const PageView& view) {
    render::RenderOptions options = render_options(view);
    options.darken = true;
    options.paper = doc::props::Rgb{255, 255, 255};
    options.accent = doc::props::Rgb::from_u32(0x2B579A);
    options.floor = 51;
    return options;
}

std::uint64_t view_options_key(const engine::Session& s, bool caret_in_header_footer) {
    SipHash13 h;
    h.u8(s.view.marks);
    const auto& marks = s.prefs.marks;
    h.u8(marks.tabs);
    h.u8(marks.spaces);
    h.u8(marks.paragraphs);
    h.u8(marks.hidden);
    h.u8(s.view.showMarkup);
    h.u8(s.view.darkMode);
    h.u8(51);
    h.u8(ink_hidden(s));
    const auto& m = s.prefs.markup;
    h.u8(m.comments);
    h.u8(m.ink);
    h.u8(m.insertionsDeletions);
    h.u8(m.formatting);
    h.u64(static_cast<std::uint64_t>(m.balloons));
    h.u64(static_cast<std::uint64_t>(m.commentDisplay));
    h.u64(static_cast<std::uint64_t>(m.insertMark));
    colour_key(h, m.insertColor);
    h.u64(static_cast<std::uint64_t>(m.deleteMark));
    colour_key(h, m.deleteColor);
    h.u64(static_cast<std::uint64_t>(m.changedLines));
    colour_key(h, m.changedLinesColor);
    h.u8(m.trackFormatting);
    h.u8(caret_in_header_footer);
    std::string background;
    inspect::append_page_background(background, s.doc.settings);
    h.text(background);
    h.u64(s.doc.media.size());
    return h.finish();
}

// ---- the cache ----

PageCache::PageCache(Host* host) : host(host) {}

PageCache::~PageCache() {
    for (auto& [index, e] : entries) free(e);
}

void PageCache::free(Entry& e) {
    if (host && e.texture) host->destroy_texture(e.texture);
    e.texture = 0;
}

const PageCache::Entry* PageCache::find(std::size_t index) const {
    auto it = entries.find(index);
    return it == entries.end() ? nullptr : &it->second;
}

bool PageCache::store(std::size_t index, std::uint64_t key, const render::Rendered& image, float top, float length,
                      std::shared_ptr<const layout::display::DrawList> draws, std::uint64_t made) {
    ++rendered_;
    if (!host) return false;
    const Host::PixelOrder order = Host::PixelOrder::rgba;
    auto it = entries.find(index);
    if (it != entries.end() && it->second.texture && it->second.width == image.width &&
        it->second.height == image.height &&
        host->update_texture(it->second.texture, 0, 0, image.width, image.height, image.data.data(), order)) {
        it->second.key = key;
        it->second.top = top;
        it->second.length = length;
        it->second.draws = std::move(draws);
        it->second.made = made;
        return true;
    }
    const std::uint64_t texture = host->create_texture(image.width, image.height, image.data.data(), order);
    if (it != entries.end()) {
        free(it->second);
        entries.erase(it);
    }
    if (!texture) return false;
    host->name_texture(texture, "page" + std::to_string(index));
    entries.emplace(index, Entry{key, texture, image.width, image.height, top, length, std::move(draws), made});
    ++made_;
    return true;
}

bool PageCache::store_rows(std::size_t index, std::uint64_t key, const render::Rendered& rows, std::uint32_t top_row,
                           std::shared_ptr<const layout::display::DrawList> draws) {
    auto it = entries.find(index);
    if (!host || it == entries.end() || !it->second.texture || it->second.width != rows.width ||
        std::uint64_t(top_row) + rows.height > it->second.height)
        return false;
    const Host::PixelOrder order = Host::PixelOrder::rgba;
    if (!host->update_texture(it->second.texture, 0, top_row, rows.width, rows.height, rows.data.data(), order))
        return false;
    ++rendered_;
    it->second.key = key;
    it->second.draws = std::move(draws);
    return true;
}

std::optional<PageCache::Entry> PageCache::hand_over(std::size_t from, std::size_t index, std::uint32_t width,
                                                     std::uint32_t height) {
    auto donor = entries.find(from);
    if (!host || from == index || donor == entries.end() || !donor->second.texture || donor->second.width != width ||
        donor->second.height != height)
        return std::nullopt;
    Entry left = std::move(donor->second);
    const std::uint64_t texture = std::exchange(left.texture, 0);
    entries.erase(donor);
    if (auto it = entries.find(index); it != entries.end()) {
        free(it->second);
        entries.erase(it);
    }
    host->name_texture(texture, "page" + std::to_string(index));
    // Nothing it shows is this page's yet: `store` gives it its key and the rest.
    entries.emplace(index, Entry{0, texture, width, height, 0, 0, nullptr, 0});
    return left;
}

void PageCache::rekey(std::size_t index, std::uint64_t key, std::shared_ptr<const layout::display::DrawList> draws) {
    auto it = entries.find(index);
    if (it == entries.end()) return;
    it->second.key = key;
    it->second.draws = std::move(draws);
}

void PageCache::erase(std::size_t index) {
    auto it = entries.find(index);
    if (it == entries.end()) return;
    free(it->second);
    entries.erase(it);
}

std::size_t PageCache::bytes() const {
    std::size_t n = 0;
    for (const auto& [index, e] : entries) n += std::size_t(e.width) * e.height * 4;
    return n;
}

void PageCache::waiting(std::size_t index, double now_ms) { waiting_since.try_emplace(index, now_ms); }

void PageCache::shown(std::size_t index, double now_ms) {
    auto it = waiting_since.find(index);
    if (it == waiting_since.end()) return;
    waits.push_back(static_cast<float>(std::max(0.0, now_ms - it->second)));
    if (waits.size() > 64) waits.pop_front();
    ++waited_;
    waiting_since.erase(it);
}

// ---- the pass ----

float detail::render_scale(float display, float max_side, float w, float h) {
    // The pixmap's sides stop at 16,000 pixels: a scale that made a side longer would render the
    // page's top part only, stretched over the whole page.
    if (!std::isnan(max_side)) max_side = std::min(max_side, 16'000.0f);
    const float by_width = max_side / std::max(w, 1.0f);
    const float by_height = max_side / least(std::max(h, 1.0f), 1'000'000.0f);
    float s = least(least(display, by_width), by_height);
    s = most(s, 0.05f);
    return std::isnan(s) ? 0.05f : s;
}

std::pair<std::uint32_t, std::uint32_t> detail::pixmap_size(float s, float w, float h) {
    // In 32-bit floats, as the scale and the page's size are: a page of 612 points at 4/3 is
    // 816 pixels wide, not one more for the rounding of the scale.
    const float scale = std::isnormal(s) && s > 0 ? s : 1.0f;
    auto side = [](std::uint32_t v) { return v == 0 ? 1u : std::min(v, 16'000u); };
    const float width = scale * w, height = scale * std::min(h, 1'000'000.0f);
    return {side(saturated(std::ceil(width))), side(saturated(std::ceil(height)))};
}

std::optional<Stretch> detail::tall_page_stretch(float display, float max_side, float page_w, float page_h,
                                                 float view_top, float view_height) {
    const float limit = std::isnan(max_side) ? 16'000.0f : std::min(max_side, 16'000.0f);
    if (!(display > 0) || !std::isfinite(display) || !(page_h * display > limit) || !(page_w * display <= limit))
        return std::nullopt;
    // Text drawn at a fraction of the display scale cannot be read, and past 16,000 pixels at the
    // least scale the page's bottom would not be drawn at all: the part in view is rendered instead.
    const float step = std::max(view_height, 1.0f);
    const float height = std::min({3 * step, limit / display, page_h});
    float top = std::floor(std::max(view_top, 0.0f) / step) * step - step;
    top = std::clamp(top, 0.0f, std::max(page_h - height, 0.0f));
    return Stretch{top, height};
}

std::shared_ptr<const PreparedPage> prepare_page(const doc::Document& doc,
                                                 std::shared_ptr<const layout::DocLayout> laid, std::size_t index,
                                                 float display, float max_side, const render::RenderOptions& options,
                                                 const std::function<void(std::uint32_t, std::uint32_t)>& sized) {
    if (!laid || index >= laid->pages.size()) return nullptr;
    const layout::Page& page = laid->pages[index];
    if (tall_page_stretch(display, max_side, page.w, page.h, 0, 1)) return nullptr;
    auto out = std::make_shared<PreparedPage>();
    out->scale = render_scale(display, max_side, page.w, page.h);
    const auto [w, h] = pixmap_size(out->scale, page.w, page.h);
    if (sized) sized(w, h);
    const double rs = std::isnormal(out->scale) && out->scale > 0 ? out->scale : 1.0;
    out->draws =
        std::make_shared<const layout::display::DrawList>(layout::display::page_display(doc, page, options.display));
    // The transform as the pass makes it, to the last bit.
    const render::Affine view = render::Affine::translate(0, 0.0) * render::Affine::scale(rs, rs);
    out->image = render::render_list(doc, *out->draws, w, h, view, options, band_workers(), page.w, page.h,
                                     page.markup_w, render::shows_watermark(doc, page));
    out->options = options;
    out->index = index;
    out->layout = std::move(laid);
    return out;
}

PassResult page_pass(CanvasState& state, PageCache& cache, Host* host, const PassInput& in) {
    PassResult out;
    const std::size_t pages = in.layout ? in.layout->pages.size() : 0;
    const float display = in.scale * in.ppp;
    const ScreenRect seen{in.clip.x - 200, in.clip.y - 200, in.clip.w + 400, in.clip.h + 400};
    std::optional<ScreenRect> seen_too;
    if (in.also_shown)
        seen_too =
            ScreenRect{in.also_shown->x - 200, in.also_shown->y - 200, in.also_shown->w + 400, in.also_shown->h + 400};
    const std::size_t placements = in.placements ? in.placements->size() : 0;
    // Whether page j stands where a visible page does (as the loop below finds it, at any scale).
    auto shown_now = [&](std::size_t j) {
        if (j >= placements || j >= pages) return false;
        const CornerRect& p = (*in.placements)[j];
        const ScreenRect r{p.min.x + in.origin_x - 4, p.min.y + in.origin_y, p.width() + 8, p.height()};
        return overlaps(r, seen) || (seen_too && overlaps(r, *seen_too));
    };
    // The pages whose texture a page rendered in this pass took, with what their entry held
    // besides: such a page is told as it was (it is not shown, and goes after the pass).
    std::vector<std::pair<std::size_t, PageCache::Entry>> handed;
    for (std::size_t i = 0; i < placements; ++i) {
        if (i >= pages) continue;
        const layout::Page& page = in.layout->pages[i];
        const CornerRect& p = (*in.placements)[i];
        PassPage pp;
        pp.index = i;
        pp.rect = ScreenRect{p.min.x + in.origin_x, p.min.y + in.origin_y, p.width(), p.height()};
        pp.band = in.bands && i < in.bands->size() ? (*in.bands)[i] : std::make_pair(0.0f, pp.rect.h);
        const float s = render_scale(display, in.max_side, page.w, page.h);
        const ScreenRect shown{pp.rect.x - 4, pp.rect.y + pp.band.first, pp.rect.w + 8, pp.band.second - pp.band.first};
        pp.visible = overlaps(shown, seen) || (seen_too && overlaps(shown, *seen_too));
        const PageCache::Entry* cached = cache.find(i);
        for (const auto& [j, left] : handed)
            if (j == i) cached = &left;
        std::uint64_t key = 0;
        // A page too tall for a texture shows the stretch of it in view, at the display scale.
        const std::optional<Stretch> found =
            in.scale > 0 ? tall_page_stretch(display, in.max_side, page.w, page.h, (in.clip.y - pp.rect.y) / in.scale,
                                             in.clip.h / in.scale)
                         : std::nullopt;
        const bool stretch = found.has_value();
        const Stretch part = found.value_or(Stretch{});
        const float rs_page = stretch ? display : s;
        if (pp.visible || cached) key = page_key(state, in.layout, i, in.view_key, rs_page);
        if (stretch && (pp.visible || cached)) {
            SipHash13 h;
            h.u64(key);
            h.f32(part.top);
            h.f32(part.height);
            key = h.finish();
        }
        bool current = cached && cached->key == key;
        bool render = false;
        if (pp.visible && !current) {
            if (out.renders < 2)
                render = true;
            else if (cached)
                out.repaint = true;
            else if (out.renders < 4)
                render = true;
            else
                out.repaint = true;
        }
        if (render) {
            const auto [w, h] = stretch ? pixmap_size(display, page.w, part.height) : pixmap_size(s, page.w, page.h);
            const double rs = std::isnormal(rs_page) && rs_page > 0 ? rs_page : 1.0;
            const double shift = stretch ? -double(part.top) * rs : 0.0;
            const render::Affine view = render::Affine::translate(0, shift) * render::Affine::scale(rs, rs);
            auto draws = std::make_shared<const layout::display::DrawList>(
                layout::display::page_display(*in.doc, page, in.options.display));
            // What else the image is made from: an image made the same way whose list differs from
            // the new one in a few commands is drawn again in the bands those commands reach. A
            // typed character reached the screen in 2.8 and 3.0 ms (median) in a short document
            // and in 6.7 and 7.0 ms in 5,000 pages, against 4.6, 6.1, 9.6 and 17 ms drawing the
            // whole page again each time.
            SipHash13 made_as;
            made_as.u64(in.view_key);
            made_as.f32(float(rs));
            made_as.f32(float(shift));
            made_as.u64(w);
            made_as.u64(h);
            made_as.f32(page.w);
            made_as.f32(page.h);
            made_as.f32(page.markup_w);
            const std::uint64_t made = made_as.finish();
            // The page drawn ahead from the same layout, list and options is this rendering: a
            // window that opened 5,000 pages answered its first request after the open in 187 and
            // 169 ms, against 207 and 192 ms drawing the first page in the frame.
            const PreparedPage* ahead = in.prepared.get();
            const bool ready = ahead && ahead->layout == in.layout && ahead->index == i && !stretch &&
                               ahead->scale == rs_page && ahead->image.width == w && ahead->image.height == h &&
                               ahead->options == in.options && ahead->draws && *ahead->draws == *draws;
            std::optional<render::RowSpan> rows;
            if (!ready && cached && cached->draws && cached->made == made && cached->width == w && cached->height == h)
                rows = render::changed_rows(*cached->draws, *draws, w, h, view, band_workers());
            if (rows && rows->empty()) {
                cache.rekey(i, key, std::move(draws));
                current = true;
            } else {
                current = false;
                if (rows) {
                    const render::Rendered image =
                        render::render_rows(*in.doc, *draws, w, h, view, in.options, band_workers(), *rows, page.w,
                                            page.h, page.markup_w, render::shows_watermark(*in.doc, page));
                    current = cache.store_rows(i, key, image, image.height == h ? 0 : rows->top, draws);
                }
                if (!current) {
                    render::Rendered drawn;
                    if (!ready)
                        drawn = render::render_list(*in.doc, *draws, w, h, view, in.options, band_workers(), page.w,
                                                    page.h, page.markup_w, render::shows_watermark(*in.doc, page));
                    const render::Rendered& image = ready ? ahead->image : drawn;
                    out.took_prepared = out.took_prepared || ready;
                    // A new texture costs the driver the memory's first touch: one of a page that
                    // the pass lets go below and that is not shown is written over instead. Going
                    // to page 4,000 of 5,000 through Go To drew the jump's longest frame in 14 ms
                    // (median of four runs, 13 to 18) this way, against 20 ms (14 to 32) with a
                    // new texture for each page.
                    if (!cached || cached->width != image.width || cached->height != image.height)
                        if (const auto from = cache.texture_of(i, image.width, image.height, [&](std::size_t j) {
                                return evicted(in, j) && !shown_now(j);
                            }))
                            if (auto left = cache.hand_over(*from, i, image.width, image.height))
                                handed.emplace_back(*from, std::move(*left));
                    const std::uint64_t textures = cache.textures_made();
                    current = stretch ? cache.store(i, key, image, part.top, part.height, std::move(draws), made)
                                      : cache.store(i, key, image, 0, 0, std::move(draws), made);
                    // The next page coming into view without an image to take over needs a texture
                    // of this size too, which the host makes ahead; a document whose every page
                    // has one needs none. Without one made ahead, going to page 4,000 of 5,000
                    // through Go To drew the jump's longest frame in 24 ms (median of three runs,
                    // 18 to 29) instead of 14 (13.6 to 14.1).
                    if (host && cache.textures_made() != textures && pages > cache.size())
                        host->keep_spare_texture(image.width, image.height);
                }
                ++out.renders;
            }
            cached = cache.find(i);
        }
        if (pp.visible) {
            if (current)
                cache.shown(i, in.start_ms);
            else
                cache.waiting(i, in.start_ms);
        }
        pp.current = current;
        pp.texture = cached ? cached->texture : 0;
        // An image made for this display scale stands on whole pixels, one texel on each.
        if (current && std::fabs(rs_page - display) <= std::max(std::fabs(display) * 0.0001f, 0.0001f) && in.ppp > 0) {
            pp.rect.x = std::round(pp.rect.x * in.ppp) / in.ppp;
            pp.rect.y = std::round(pp.rect.y * in.ppp) / in.ppp;
            if (!stretch) {
                pp.rect.w = float(cached->width) / in.ppp;
                pp.rect.h = float(cached->height) / in.ppp;
            }
            pp.snapped = true;
        }
        pp.image = pp.rect;
        if (cached && cached->length > 0) {
            // The image of a stretch covers its part of the page only.
            pp.image.y = pp.rect.y + cached->top * in.scale;
            pp.image.h = cached->length * in.scale;
            if (pp.snapped) {
                pp.image.y = std::round(pp.image.y * in.ppp) / in.ppp;
                pp.image.w = float(cached->width) / in.ppp;
                pp.image.h = float(cached->height) / in.ppp;
            }
        }
        out.rects.push_back(pp.rect);
        out.pages.push_back(pp);
    }
    if (out.renders > 0) state.render_ms = wall_ms() - in.start_ms;
    if (out.repaint && host) host->request_repaint(0);
    return out;
}

bool evicted(const PassInput& in, std::size_t i) {
    const std::size_t pages = in.layout ? in.layout->pages.size() : 0;
    const std::size_t placements = in.placements ? in.placements->size() : 0;
    if (i >= pages || i >= placements) return true;
    const ScreenRect& c = in.clip;
    const ScreenRect keep{c.x - c.w, c.y - 3 * c.h, 3 * c.w, 7 * c.h};
    std::optional<ScreenRect> keep_too;
    if (const auto& o = in.also_shown) keep_too = ScreenRect{o->x - o->w, o->y - 3 * o->h, 3 * o->w, 7 * o->h};
    const CornerRect& p = (*in.placements)[i];
    const ScreenRect r{p.min.x + in.origin_x, p.min.y + in.origin_y, p.width(), p.height()};
    return !overlaps(r, keep) && !(keep_too && overlaps(r, *keep_too));
}

void evict(PageCache& cache, const PassInput& in) {
    cache.erase_if([&](std::size_t i) { return evicted(in, i); });
}

double pass_clock_ms() { return wall_ms(); }

}  // namespace canvas
}  // namespace quirewell::interface
