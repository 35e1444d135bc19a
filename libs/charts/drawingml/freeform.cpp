// Free-form outlines: the custom geometry of DrawingML shapes and the ink strokes drawings carry.
#include "charts/drawingml/freeform.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/white_space.hpp"
#include "charts/drawingml/units.hpp"

namespace quirewell::charts::freeform {

using doc::freeform::Freeform;
using doc::freeform::FreePath;

namespace {

// Equality is exact, which `path_subpaths` relies on to see that an outline has returned to its
// start.
struct Pt {
    double x = 0;
    double y = 0;
    bool operator==(const Pt&) const = default;
};

struct Subpath {
    std::vector<Pt> pts;
    bool closed = false;
};

// One step of Bézier evaluation: for each consecutive pair of points, the point at `t` between
// them (n points give n - 1; fewer than two give none).
std::vector<Pt> bezier(const std::vector<Pt>& p, double t) {
    // With `t` at 0.5, the points (0,0), (8,0), (8,8) give (4,0), (8,4), and a second step gives
    // (6,2), the middle of that curve.
    std::vector<Pt> out;
    for (std::size_t i = 0; i + 1 < p.size(); ++i)
        out.push_back({p[i].x + t * (p[i + 1].x - p[i].x), p[i].y + t * (p[i + 1].y - p[i].y)});
    return out;
}

constexpr double kMaxCoord = 1e12;
constexpr std::size_t kMaxSubpaths = 256;  // per path
constexpr std::size_t kMaxCommandPoints = 8;

// The points of a path command: its first eight "a:pt" children that give both coordinates.
std::vector<Pt> command_points(const El& cmd) {
    std::vector<Pt> out;
    std::size_t seen = 0;
    for (const El* pt : cmd.children("a:pt")) {
        // Every "a:pt" counts towards the eight, also one whose coordinates cannot be read, so a
        // long list of bad points ends the loop as well.
        if (++seen > kMaxCommandPoints) break;
        auto x = units::int_(pt->attr("x").value_or(""));
        auto y = units::int_(pt->attr("y").value_or(""));
        if (!x || !y) continue;
        out.push_back({std::clamp(static_cast<double>(*x), -kMaxCoord, kMaxCoord),
                       std::clamp(static_cast<double>(*y), -kMaxCoord, kMaxCoord)});
    }
    return out;
}

// The subpaths of one "a:path" in its own coordinates.
std::vector<Subpath> path_subpaths(const El& path) {
    // `cur` collects points until a moveTo, a close or the end of the path hands it to `done`.
    std::vector<Subpath> done;
    Subpath cur;
    auto complete = [&](bool closed) {
        // Nothing is stored for an empty subpath, so a moveTo at the start or straight after a
        // close adds no entry.
        if (cur.pts.empty()) return;
        cur.closed = closed;
        done.push_back(std::move(cur));
        // The moved-from subpath is replaced by a fresh one, since its contents are not specified
        // after the move.
        cur = Subpath{};
    };
    for (const El* cmd : path.els()) {
        // The point limit is tested between commands, and a curve adds eight points at once, so a
        // subpath can end slightly above it; `cust_geom` cuts it to length.
        if (cur.pts.size() >= Freeform::kMaxPoints || done.size() >= kMaxSubpaths) break;
        std::string_view n = cmd->local();
        if (n == "moveTo") {
            complete(false);
            if (auto p = command_points(*cmd); !p.empty()) cur.pts.push_back(p.front());
        } else if (n == "lnTo") {
            if (auto p = command_points(*cmd); !p.empty()) cur.pts.push_back(p.front());
        } else if (n == "close") {
            complete(true);
        } else if (n == "quadBezTo" || n == "cubicBezTo") {
            auto p = command_points(*cmd);
            // A curve with no current point has nowhere to start from, so only its end point is
            // kept, as the start for what follows.
            if (cur.pts.empty()) {
                if (!p.empty()) cur.pts.push_back(p.back());
                continue;
            }
            // A curve without points of its own still samples its one control point, the last
            // point drawn.
            std::vector<Pt> control{cur.pts.back()};
            control.insert(control.end(), p.begin(), p.end());
            // Eight points of the curve, each by repeating the step until one point remains.
            for (int k = 1; k <= 8; ++k) {
                std::vector<Pt> c = control;
                while (c.size() > 1) c = bezier(c, k / 8.0);
                cur.pts.push_back(c.front());
            }
        }
    }
    // An outline without a close command still counts as closed when it ends exactly where it
    // began and has at least three points.
    if (!cur.pts.empty()) complete(cur.pts.size() >= 3 && cur.pts.front() == cur.pts.back());
    return done;
}

}  // namespace

// Needs "Ink" as the first word, case included, and reads the tool from the second; further words
// are ignored.
std::optional<doc::freeform::InkTool> ink_tool(std::string_view name) {
    auto w = base::white_space_words(name);
    if (w.size() < 2 || w[0] != "Ink") return std::nullopt;
    return doc::freeform::ink_tool_parse(w[1]);
}

// Searches from the fourth word on for a number marked with "#": "#12" gives 12 and "#+7" gives 7.
std::optional<std::uint32_t> ink_order(std::string_view name) {
    auto w = base::white_space_words(name);
    for (std::size_t i = 3; i < w.size(); ++i) {
        std::string_view s = w[i];
        if (s.empty() || s.front() != '#') continue;
        s.remove_prefix(1);
        // std::from_chars accepts no plus sign, so it is removed by hand.
        if (!s.empty() && s.front() == '+') s.remove_prefix(1);
        if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        std::uint32_t v = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // A number too large for 32 bits, such as "#4294967296", is passed over and the search
        // goes on with the next word.
        if (ec == std::errc() && p == s.data() + s.size()) return v;
    }
    return std::nullopt;
}

// Scales each path from its own coordinates to the shape's size in points and returns one FreePath
// per subpath.
std::optional<Freeform> cust_geom(const El& sp_pr, float w, float h) {
    const El* geom = sp_pr.child("a:custGeom");
    const El* lst = geom ? geom->child("a:pathLst") : nullptr;
    if (!lst) return std::nullopt;
    Freeform ff;
    ff.w = std::isfinite(w) ? w : 0;
    ff.h = std::isfinite(h) ? h : 0;
    std::size_t seen = 0;
    for (const El* path : lst->children("a:path")) {
        // Both limits are needed: `seen` bounds the elements read even if they yield nothing,
        // while the other bounds the output, as one element can hold many subpaths.
        if (++seen > Freeform::kMaxPaths || ff.paths.size() >= Freeform::kMaxPaths) break;
        auto extent = [&](std::string_view name, float fallback) {
            auto v = units::int_(path->attr(name).value_or(""));
            return v && *v > 0 ? static_cast<double>(*v) : static_cast<double>(fallback) * 12700.0;
        };
        double pw = extent("w", w), ph = extent("h", h);
        // Without a path box the coordinates are EMU of the shape's own box.
        double sx = pw > 0 ? w / pw : 1.0 / 12700.0;
        double sy = ph > 0 ? h / ph : 1.0 / 12700.0;
        bool filled = path->attr("fill") != std::optional<std::string_view>("none");
        for (Subpath& sub : path_subpaths(*path)) {
            if (ff.paths.size() >= Freeform::kMaxPaths) break;
            FreePath fp;
            // A path with fill "none" is stored as open even when its outline is closed.
            fp.closed = filled && sub.closed;
            std::size_t n = std::min(sub.pts.size(), Freeform::kMaxPoints);
            fp.pts.reserve(n);
            for (std::size_t i = 0; i < n; ++i)
                fp.pts.push_back({static_cast<float>(sub.pts[i].x * sx), static_cast<float>(sub.pts[i].y * sy)});
            ff.paths.push_back(std::move(fp));
        }
    }
    ff = ff.sanitized();
    // Checked after `sanitized`, so that a shape left without paths gives nothing.
    if (ff.paths.empty()) return std::nullopt;
    return ff;
}

// Gives 1 whenever a step on the way to the value is missing. Each branch of the loop returns, so
// only the first child of the solid fill is looked at.
float line_alpha(const El* ln) {
    if (!ln) return 1;
    const El* fill = ln->child("a:solidFill");
    if (!fill) return 1;
    for (const El* c : fill->els()) {
        const El* a = c->child("a:alpha");
        if (!a) return 1;
        auto v = units::int_(a->attr("val").value_or(""));
        if (!v) return 1;
        return static_cast<float>(std::clamp<std::int64_t>(*v, 0, 100000)) / 100000.0f;
    }
    return 1;
}

}  // namespace quirewell::charts::freeform
