#pragma once
// Connectors: the connection sites of each shape kind, their page positions on placed, rotated
// and flipped shapes, the nearest site to a point, and the path a connector is drawn with.
// Site indices follow the connection-site lists of the DrawingML preset shapes (top first,
// then counter-clockwise), the numbers a DOCX connection's `idx` uses.
#include <cstdint>
#include <optional>
#include <vector>

#include "doc/drawing/graphic.hpp"
#include "doc/drawing/shape_kinds.hpp"
#include "geom/geometry.hpp"

namespace quirewell::doc::para {
struct GroupChild;
}  // namespace quirewell::doc::para

namespace quirewell::doc::connector {

// The connection sites of a w × h box of the kind, in index order, relative to its top-left
// corner. A size that is not finite counts as 0.
std::vector<geom::Point> sites(para::ShapeKind kind, float w, float h);

// The page position of site `index` of a shape of the kind placed in `box` with `spin`
// (mirrored about the box centre, then turned clockwise by the angle); nothing when the index
// is beyond the kind's sites or the position is not finite.
std::optional<geom::Point> site_point(para::ShapeKind kind, const geom::Rect& box, const geom::Spin& spin,
                                      std::uint32_t index);

struct NearestSite {
    geom::Point pos;
    std::uint32_t index = 0;
    float distance = 0;
    bool operator==(const NearestSite&) const = default;
};

// The site closest to `p` (the lower index on a tie); nothing when no site has a position.
std::optional<NearestSite> nearest_site(para::ShapeKind kind, const geom::Rect& box, const geom::Spin& spin,
                                        geom::Point p);

// A connector's frame: its box and the flips that say which corner its start is at.
struct Frame {
    float x = 0, y = 0, w = 0, h = 0;
    bool flip_h = false, flip_v = false;
    bool operator==(const Frame&) const = default;
};

// The frame of a straight connector from (start_x, start_y) to (end_x, end_y): the box the two
// points span, flipped where the start lies right of or below the end. A coordinate that is not
// finite counts as 0.
Frame route(float start_x, float start_y, float end_x, float end_y);

// The path of a connector of the kind in its own w × h box, from its top-left (0, 0) to its
// bottom-right (w, h); nothing for kinds that are not connectors.
std::optional<std::vector<graphic::PathSeg>> connector_segs(para::ShapeKind kind, float w, float h);

// Moves the glued ends of every connector among the children of one group or canvas onto the
// current positions of the sites they are glued to (positions taken before any child moves);
// a connector is left unturned with its box and flips spanning its two ends. An end glued to a
// missing id or site stays where it was. True when any child changed; the caller then renews
// the paragraph's change stamp.
bool reroute_group(std::vector<para::GroupChild>& children);

}  // namespace quirewell::doc::connector
