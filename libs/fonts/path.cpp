/*
 * Finds the box of an outline by walking its elements once and growing a running box with each
 * segment's end point. A curve can bulge past its ends, so its turning points in x and in y are
 * solved for, evaluated on the curve and added as well. Control points feed those equations but do
 * not enter the box.
 */
#include "fonts/path.hpp"

#include <algorithm>
#include <cmath>

namespace quirewell::fonts {

namespace {

// The corners mean nothing until the first point sets them; growing from the zeros would pull the
// origin into a path that runs from (5, 5) to (9, 9).
struct Box {
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    void add(PathPoint p) {
        if (!any) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            any = true;
            return;
        }
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
};

// Parameters in (0, 1) where the derivative of a 1-D quadratic/cubic Bézier vanishes.
void quad_extrema(double a, double b, double c, std::vector<double>& ts) {
    // For 0, 10, 0 this gives d = -20 and t = 0.5, where the curve reaches 5. With d = 0 the
    // derivative is constant and has no single zero.
    double d = a - 2 * b + c;
    if (d != 0) {
        double t = (a - b) / d;
        if (t > 0 && t < 1) ts.push_back(t);
    }
}

void cubic_extrema(double a, double b, double c, double d, std::vector<double>& ts) {
    // derivative: 3[(b-a)(1-t)^2 + 2(c-b)t(1-t) + (d-c)t^2]
    double qa = (b - a) - 2 * (c - b) + (d - c);
    double qb = 2 * ((c - b) - (b - a));
    double qc = b - a;
    // Without a square term the equation is linear, and the division by qa below must not run: 0,
    // 10, 10, 0 gives qa 0, qb -20, qc 10 and t 0.5.
    if (std::abs(qa) < 1e-12) {
        if (qb != 0) {
            double t = -qc / qb;
            if (t > 0 && t < 1) ts.push_back(t);
        }
        return;
    }
    double disc = qb * qb - 4 * qa * qc;
    if (disc < 0) return;
    double s = std::sqrt(disc);
    for (double t : {(-qb + s) / (2 * qa), (-qb - s) / (2 * qa)})
        if (t > 0 && t < 1) ts.push_back(t);
}

}  // namespace

std::optional<PathBounds> path_bounds(const GlyphPath& path) {
    Box box;
    PathPoint cur{};
    std::vector<double> ts;
    for (const auto& e : path) {
        switch (e.kind) {
        case PathElement::Kind::move:
        case PathElement::Kind::line:
            box.add(e.p[0]);
            cur = e.p[0];
            break;
        case PathElement::Kind::quad: {
            // The turning points of x and y share one list, since adding a point of the curve
            // cannot make the box too large.
            ts.clear();
            quad_extrema(cur.x, e.p[0].x, e.p[1].x, ts);
            quad_extrema(cur.y, e.p[0].y, e.p[1].y, ts);
            for (double t : ts) {
                double u = 1 - t;
                box.add({u * u * cur.x + 2 * u * t * e.p[0].x + t * t * e.p[1].x,
                         u * u * cur.y + 2 * u * t * e.p[0].y + t * t * e.p[1].y});
            }
            box.add(e.p[1]);
            cur = e.p[1];
            break;
        }
        case PathElement::Kind::cubic: {
            ts.clear();
            cubic_extrema(cur.x, e.p[0].x, e.p[1].x, e.p[2].x, ts);
            cubic_extrema(cur.y, e.p[0].y, e.p[1].y, e.p[2].y, ts);
            for (double t : ts) {
                double u = 1 - t;
                double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                box.add({a * cur.x + b * e.p[0].x + c * e.p[1].x + d * e.p[2].x,
                         a * cur.y + b * e.p[0].y + c * e.p[1].y + d * e.p[2].y});
            }
            box.add(e.p[2]);
            cur = e.p[2];
            break;
        }
        case PathElement::Kind::close:
            break;
        }
    }
    if (!box.any) return std::nullopt;
    return PathBounds{box.x0, box.y0, box.x1, box.y1};
}

}  // namespace quirewell::fonts
