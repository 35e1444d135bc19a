#pragma once
// Wrap contours: the outline of a tightly or through-wrapped floating object placed on the
// page, with its wrap distances, answering which stretches of a line band text may not use.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "doc/model/inline_object.hpp"
#include "geom/geometry.hpp"

namespace quirewell::layout::contour {

using Pt = std::pair<float, float>;

class Contour {
public:
    // Takes over vertices already relative to the contour's box; no filtering or clamping.
    static Contour with_id(std::vector<Pt> points, bool through, float dist, float dist_top, float dist_bottom);
    // From page coordinates: the first 1024 finite vertices (nothing with two or fewer), the
    // distances clamped to 0..1584; gives the contour's box on the page and the contour.
    static std::optional<std::pair<geom::Rect, Contour>> new_(std::span<const Pt> points, bool through, float dist,
                                                              float dist_top, float dist_bottom);

    const std::vector<Pt>& points() const { return points_; }
    float dist() const { return dist_; }
    float dist_top() const { return dist_top_; }
    float dist_bottom() const { return dist_bottom_; }
    bool through() const { return through_; }
    std::uint64_t id() const { return id_; }

    // The x intervals (box coordinates) that text on the band y0..y1 must not use, sorted,
    // more than 0.01 apart; at most one for a tight contour.
    std::vector<Pt> occupied(float y0, float y1) const;

    // "Contour#" and the id in lower-case hexadecimal.
    std::string text() const;

    bool operator==(const Contour&) const = default;

private:
    std::vector<Pt> points_;
    float dist_ = 0;
    float dist_top_ = 0;
    float dist_bottom_ = 0;
    bool through_ = false;
    std::uint64_t id_ = 0;
};

// The contour of an object placed in `rect` (unrotated) with this float, from an outline in
// fractions of its box: flipped and turned about the box centre.
std::optional<std::pair<geom::Rect, Contour>> contour_area(const geom::Rect& rect, const doc::para::Float& fl,
                                                           std::span<const Pt> outline);

}  // namespace quirewell::layout::contour
