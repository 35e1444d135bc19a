#pragma once
// Steps of the New page that only the page itself and its tests use: the scratch session and
// the thumbnail of a template's tile.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "interface/file_view/backstage_new.hpp"

namespace quirewell::interface::backstage::detail {

// The scratch session a tile's thumbnail is laid out from: a new document from template `id`
// in the user's region, so that it comes out on the user's paper.
std::unique_ptr<engine::Session> template_scratch(const engine::Session& user, const std::string& id);
// A tile's thumbnail: the first page of the template's document as it prints, 150 points wide at
// `ppp` pixels a point (at most 16,000 pixels a side), as straight-alpha RGBA rows; none when
// there is no page.
struct TemplatePreview {
    std::uint32_t width = 0, height = 0;
    render::PixelBytes pixels;
};
// The scale of a thumbnail, pixels per point: 150 points across a page `page_width` wide at `ppp`
// pixels a point; 1 when that is no finite number above 0.
double thumbnail_scale(double page_width, double ppp);
// Its size in pixels at scale `k`: the page's, rounded up, a page taller than 1,000,000 points
// taken as that tall, each side at least 1 and at most 16,000.
std::pair<std::uint32_t, std::uint32_t> thumbnail_pixels(double page_width, double page_height, double k);
// Premultiplied RGBA pixels turned into straight ones, rounded to the nearest.
void straight_alpha(render::PixelBytes& pixels);
std::optional<TemplatePreview> template_preview(const engine::Session& user, const std::string& id, float ppp);

}  // namespace quirewell::interface::backstage::detail
