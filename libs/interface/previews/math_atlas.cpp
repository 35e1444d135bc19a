/*
 * Renders equations into white coverage masks and packs them into a few large textures, so that
 * many small pictures share them. `math_texture` is the way in: it forms a key, looks for it in
 * the atlas and, on a miss within the frame's budget, renders the mask and places it. The atlas
 * fills its pages shelf by shelf and, when all are full, empties the one drawn longest ago. The
 * frame number ties lookup and placement together: a page drawn in the current frame is not
 * emptied.
 */
#include "interface/previews/math_atlas.hpp"
#include "interface/previews/math_atlas_internal.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "doc/eq/math.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/session.hpp"
#include "interface/host.hpp"
#include "interface/previews/galleries.hpp"
#include "layout/page/records.hpp"
#include "render/render.hpp"

namespace quirewell::interface::previews {

using detail::math_key;
using detail::math_picture;

// A slot counts only while its page exists and has a texture. A hit also stamps the page with the
// frame, which keeps `place` from recycling it while its pictures are waiting to be drawn.
std::optional<AtlasSpot> MathAtlas::find(std::string_view key, std::uint64_t frame) {
    const auto it = slots_.find(key);
    if (it == slots_.end() || it->second.page >= pages_.size() || pages_[it->second.page].texture == 0)
        return std::nullopt;
    pages_[it->second.page].last_used = frame;
    return it->second.spot;
}

// Places pictures left to right on a shelf as high as its tallest one. After a 40 × 20 picture at
// (0, 0) the next goes to x = 40 + kGap; if it is too wide for the rest, it starts a shelf at y =
// 20 + kGap. The page is written only on success, so a picture that fails leaves its room for a
// smaller one.
std::optional<std::pair<std::uint32_t, std::uint32_t>> MathAtlas::fit(Page& page, std::uint32_t w, std::uint32_t h) {
    std::uint32_t x = page.x, y = page.y, shelf = page.shelf;
    if (std::uint64_t{x} + w > kPageSide) {
        y = y + shelf + kGap;
        x = 0;
        shelf = 0;
    }
    if (std::uint64_t{y} + h > kPageSide) return std::nullopt;
    page.x = x + w + kGap;
    page.y = y;
    page.shelf = std::max(shelf, h);
    return std::pair{x, y};
}

std::optional<AtlasSpot> MathAtlas::place(Host& host, std::string_view key, std::uint32_t w, std::uint32_t h,
                                          const std::vector<std::uint8_t>& rgba, std::uint64_t frame) {
    // Besides rejecting a buffer of the wrong length, this ensures that the picture fits on an
    // empty page, which the steps below count on.
    if (w == 0 || h == 0 || w > kPageSide || h > kPageSide || rgba.size() != std::size_t{w} * h * 4)
        return std::nullopt;
    std::size_t index = pages_.size();
    std::optional<std::pair<std::uint32_t, std::uint32_t>> at;
    // Tries the existing pages in order and stops at the first with room; a new page or a recycled
    // one comes only after that.
    for (std::size_t i = 0; i < pages_.size() && !at; ++i)
        if ((at = fit(pages_[i], w, h))) index = i;
    if (!at && pages_.size() < kMaxPages) {
        pages_.emplace_back();
        index = pages_.size() - 1;
        at = fit(pages_[index], w, h);
    }
    if (!at) {
        // Every page is full: empty the one drawn longest ago, unless it was drawn in this frame.
        std::optional<std::size_t> oldest;
        for (std::size_t i = 0; i < pages_.size(); ++i)
            if (pages_[i].last_used != frame && (!oldest || pages_[i].last_used < pages_[*oldest].last_used))
                oldest = i;
        // When all pages were drawn in this frame, none can be emptied without changing pictures
        // already queued for it, so the caller gets nothing this time.
        if (!oldest) return std::nullopt;
        index = *oldest;
        Page& page = pages_[index];
        page.x = page.y = page.shelf = 0;
        if (page.texture != 0) {
            // Clears the whole texture, as old ink would otherwise remain in the gaps around the
            // new pictures.
            const std::vector<std::uint8_t> clear(std::size_t{kPageSide} * kPageSide * 4, 0);
            (void)host.update_texture(page.texture, 0, 0, kPageSide, kPageSide, clear.data());
        }
        // Slots of the emptied page must go too, or `find` would return spots that now show other
        // pictures.
        std::erase_if(slots_, [&](const auto& slot) { return slot.second.page == index; });
        // The count stops at its maximum instead of wrapping to 0.
        if (recycles_ < std::numeric_limits<std::uint64_t>::max()) ++recycles_;
        at = fit(page, w, h);
        if (!at) return std::nullopt;
    }
    Page& page = pages_[index];
    // A page gets its texture when the first picture is placed on it, and starts fully
    // transparent.
    if (page.texture == 0) {
        const std::vector<std::uint8_t> clear(std::size_t{kPageSide} * kPageSide * 4, 0);
        page.texture = host.create_texture(kPageSide, kPageSide, clear.data());
        if (page.texture == 0) return std::nullopt;
        host.name_texture(page.texture, "math_atlas_" + std::to_string(index));
    }
    const auto [x, y] = *at;
    // If the upload fails no slot is recorded, so the key remains a miss and can be tried again.
    if (!host.update_texture(page.texture, x, y, w, h, rgba.data())) return std::nullopt;
    page.last_used = frame;
    constexpr float side = kPageSide;
    // Spots are fractions of the page's side: a picture at x = 0 that is a quarter of the side
    // wide runs from 0 to 0.25.
    const AtlasSpot spot{page.texture, static_cast<float>(x) / side, static_cast<float>(y) / side,
                         static_cast<float>(x + w) / side, static_cast<float>(y + h) / side};
    slots_.insert_or_assign(std::string(key), Slot{index, spot});
    return spot;
}

// Without a host the textures are only forgotten, not destroyed. Spots handed out earlier are
// invalid afterwards, and the recycle count is kept.
void MathAtlas::clear(Host* host) {
    if (host)
        for (const Page& p : pages_)
            if (p.texture != 0) host->destroy_texture(p.texture);
    pages_.clear();
    slots_.clear();
}

namespace {

// Gives the shortest text that reads back as the same float, independent of the locale: 2 becomes
// "2" and 0.1 "0.1". The 32 characters are enough for any float in this form.
std::string shortest(float v) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end);
}

}  // namespace

// For key "k", size 12, a 60 × 40 box and scale 2 the result is "math:k:12:60x40:2".
std::string detail::math_key(std::string_view key, float size, float width, float height, float scale) {
    std::string out = "math:";
    out += key;
    out += ':' + shortest(size) + ':' + shortest(width) + 'x' + shortest(height) + ':' + shortest(scale);
    return out;
}

std::optional<Image> detail::math_picture(const engine::Session& services_of, const doc::math::Row& nodes, float size,
                                          float width, float height, float scale, bool display) {
    // Infinite, NaN, zero or negative sides are turned away before they can reach the page layout.
    if (!(std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0)) return std::nullopt;
    doc::props::CharProps run;
    run.size = size;
    doc::para::Paragraph p = doc::para::Paragraph::with_text("", run);
    doc::props::ParaProps& props = p.props.mut();
    props.align = doc::props::Align::center;
    // With spacing and, below, margins at 0, the equation's place on the page comes from its own
    // line alone.
    props.spaceBefore = 0;
    props.spaceAfter = 0;
    props.lineSpacing = doc::props::LineSpacing{};  // single
    doc::para::obj::Equation eq;
    eq.math.nodes = nodes;
    eq.linear = doc::math::to_linear(nodes);
    eq.display = display;
    if (!p.insert_object(0, doc::para::InlineObject(std::move(eq)), run)) return std::nullopt;

    doc::Document scratch_doc;  // the built-in styles of a new document, not the user's
    std::vector<doc::SharedBlock> body;
    body.push_back(doc::para_block(std::move(p)));
    scratch_doc.body = doc::Blocks(std::move(body));
    doc::section::SectionProps& page = scratch_doc.lastSection;
    page.pageW = width;
    // The page is as wide as the box but far taller, so an equation higher than the box still has
    // room; the part to show is chosen after layout.
    page.pageH = 2000;
    page.marginTop = page.marginBottom = page.marginLeft = page.marginRight = 0;
    return render_scratch(
        services_of.services, std::move(scratch_doc),
        [&](const doc::Document& laid_doc, const layout::Page& first) -> std::optional<Image> {
            // Finds the page height that goes to the picture's top edge so that the first item is
            // centred. An item from 10 to 50 in a box 24 high has its middle at 30, so `top` is 30
            // - 12 = 18. An empty page or a span that is not finite leaves it at 0.
            float top = 0;
            if (!first.items.empty()) {
                const auto [y0, y1] = layout::v_span(first.items[0]);
                if (std::isfinite(y0) && std::isfinite(y1)) top = (y0 + y1) / 2 - height / 2;
            }
            const auto [w, h] = snippet_pixels(width, height, 0, scale);
            const double s = std::isfinite(scale) && scale > 0 ? scale : 1.0;
            render::RenderOptions options;
            // The renderer has one switch for what shows on the screen only; here it shows the
            // dotted boxes of empty slots (what goes where), a thumbnail's only such items.
            options.display.screen = true;
            // The shift is in pixels, so `top` is multiplied by the scale: 18 at scale 2 moves the
            // page up by 36.
            const render::Rendered r = render::render_region(
                laid_doc, first, w, h, render::Affine{s, 0, 0, s, 0, -static_cast<double>(top) * s}, options);
            Image out{r.width, r.height, std::vector<std::uint8_t>(r.data.begin(), r.data.end())};
            // Must come before the loop, which needs the colour itself and not the colour already
            // multiplied by alpha.
            unpremultiply(out.rgba);
            // Ink to coverage: black opaque, white paper clear, edges between. The mask is white
            // with straight alpha, as the window blends its textures: stored premultiplied (every
            // byte the coverage), its tinted edges would be weighted by their coverage twice and
            // drawn too faint.
            for (std::size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
                // The weights add up to 1000, so the brightness stays within 0 to 255. Opaque
                // black gives coverage 255, opaque white 0 and opaque grey 128 gives 127; black at
                // alpha 128 gives 128.
                const unsigned lum = (299u * out.rgba[i] + 587u * out.rgba[i + 1] + 114u * out.rgba[i + 2]) / 1000u;
                const unsigned c = ((255u - std::min(lum, 255u)) * out.rgba[i + 3]) / 255u;
                out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = 255;
                out.rgba[i + 3] = static_cast<std::uint8_t>(c);
            }
            return out;
        });
}

std::optional<AtlasSpot> math_texture(Previews& cache, const engine::Session& session, std::string_view key,
                                      const doc::math::Row& nodes, float size, float width, float height,
                                      bool display) {
    const float scale = pixels_per_point();
    const std::uint64_t frame = gallery_frame();
    MathAtlas& atlas = cache.math();
    const std::string full = math_key(key, size, width, height, scale);
    // A hit returns before the budget is touched, so pictures already in the atlas cost nothing.
    if (auto hit = atlas.find(full, frame)) return hit;
    // The host is checked first, so without one no budget is spent. An empty result here means no
    // picture in this frame; a later call with the same arguments tries again.
    if (!cache.host() || !cache.spend(frame)) return std::nullopt;
    const std::optional<Image> mask = math_picture(session, nodes, size, width, height, scale, display);
    if (!mask) return std::nullopt;
    // Stored under the same full key that `find` was given, so the next call with these arguments
    // is a hit until the page is recycled or the atlas cleared.
    return atlas.place(*cache.host(), full, mask->width, mask->height, mask->rgba, frame);
}

}  // namespace quirewell::interface::previews
