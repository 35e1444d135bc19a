// SmartArt layout: the shapes of each layout family computed for a box, in points.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "charts/smart_art/smart_art.hpp"
#include "charts/smart_art/smart_art_internal.hpp"

namespace quirewell::charts::smart_art {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr std::int64_t kLineTint = 60000;

// Working state of one layout run: the box W × H, its shorter side m and its centre (cx, cy).
// Families append to `out` in painting order, so connectors go in before the nodes that should
// cover their ends.
struct Ctx {
    const SmartArtSpec& art;
    float W, H, m, cx, cy;
    std::vector<std::size_t> top;  // indices of the top-level items
    std::vector<Sh> out;

    // The colorful scheme goes round the six accents, so k = 0 gives 1, k = 5 gives 6 and k = 6
    // gives 1 again. Any other scheme ignores k and uses its enumerator's value plus 1, which ties
    // the result to the order of SmartArtColors.
    std::uint8_t accent(std::size_t k) const {
        if (art.colors == SmartArtColors::colorful) return static_cast<std::uint8_t>(k % 6 + 1);
        return static_cast<std::uint8_t>(static_cast<int>(art.colors) + 1);
    }

    // A node with the family's defaults, its text box inset by `inset` of its size on each side.
    Sh node(std::string prst, float x, float y, float w, float h, std::size_t k, float inset,
            std::vector<Para> paras) const {
        Sh s;
        s.prst = std::move(prst);
        s.x = x, s.y = y, s.w = w, s.h = h;
        // An inset of 0.06 on a node 100 wide starts the text 6 in and leaves 88 for it.
        s.text_box = {x + inset * w, y + inset * h, (1 - 2 * inset) * w, (1 - 2 * inset) * h};
        s.fill = Paint::accent_of(accent(k));
        s.line = Paint::light();
        s.line_width = 1.0f;
        s.paras = std::move(paras);
        return s;
    }

    // A shape is stored as a top-left corner and a positive size, which loses the direction of a
    // line. The "line" preset runs from top left to bottom right, so a line that rises to the
    // right needs flip_h: (0, 10) to (10, 0) has the product 10 × -10 < 0. Horizontal and vertical
    // lines give 0 and need no flip.
    void line(float x1, float y1, float x2, float y2, std::uint8_t acc) {
        Sh s;
        s.prst = "line";
        s.x = std::min(x1, x2), s.y = std::min(y1, y2);
        s.w = std::abs(x2 - x1), s.h = std::abs(y2 - y1);
        s.flip_h = (x2 - x1) * (y2 - y1) < 0;
        s.fill = Paint::no_fill();
        s.line = Paint::accent_of(acc, kLineTint);
        s.line_width = 1.5f;
        out.push_back(std::move(s));
    }

    // Leaves the paragraphs and the text box unset, which is what makes fit_font pass over arrows.
    Sh arrow(float x, float y, float w, float h, std::size_t k) const {
        Sh s;
        s.prst = "rightArrow";
        s.x = x, s.y = y, s.w = w, s.h = h;
        s.fill = Paint::accent_of(accent(k), kLineTint);
        s.line = Paint::no_fill();
        return s;
    }

    std::vector<Para> with_desc(std::size_t i) const { return paras(art.items, i, true); }
    std::vector<Para> own(std::size_t i) const { return paras(art.items, i, false); }
};

float deg_cos(float d) { return std::cos(d * kPi / 180.0f); }
float deg_sin(float d) { return std::sin(d * kPi / 180.0f); }

// Sets boxes of 3:2 in the grid whose column count gives the widest box. For four items in 600 ×
// 400, one to four columns allow widths of 135, 270, 180 and 135, so two columns of 270 × 180
// boxes are used.
void basic_list(Ctx& c) {
    const std::size_t n = c.top.size();
    auto rows_of = [&](std::size_t cols) { return (n + cols - 1) / cols; };
    auto bw_of = [&](std::size_t cols) {
        // The width is held by 90% of a column and by 1.5 times 90% of a row's height. The
        // remaining tenth leaves room for the gaps, which are 0.1 of a box.
        return std::min(0.9f * c.W / static_cast<float>(cols), 1.5f * 0.9f * c.H / static_cast<float>(rows_of(cols)));
    };
    std::size_t cols = 1;
    // On a tie the larger number of columns wins, since `cols` is kept only when its box is
    // strictly wider.
    for (std::size_t k = 2; k <= n; ++k)
        if (!(bw_of(cols) > bw_of(k))) cols = k;
    const std::size_t rows = rows_of(cols);
    const float bw = bw_of(cols), bh = bw / 1.5f, gx = 0.1f * bw, gy = 0.1f * bh;
    const float y0 = (c.H - (static_cast<float>(rows) * bh + static_cast<float>(rows - 1) * gy)) / 2;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t r = k / cols, col = k % cols;
        // The last row may hold fewer boxes; counting them lets that row be centred by itself
        // instead of starting at the left edge.
        const std::size_t count = std::min(cols, n - r * cols);
        const float x0 = (c.W - (static_cast<float>(count) * bw + static_cast<float>(count - 1) * gx)) / 2;
        const float x = x0 + static_cast<float>(col) * (bw + gx), y = y0 + static_cast<float>(r) * (bh + gy);
        c.out.push_back(c.node("rect", x, y, bw, bh, k, 0.06f, c.with_desc(c.top[k])));
    }
}

// Places equal boxes in one row with gaps of 0.45 box widths, so that boxes and gaps together fill
// W. With W = 390 and three items, w = 390 / 3.9 = 100, the gap is 45 and the last box ends at 290
// + 100 = 390.
void process(Ctx& c) {
    const std::size_t n = c.top.size();
    const float cnt = static_cast<float>(std::max<std::size_t>(n, 1));
    const float w = c.W / (cnt + 0.45f * (cnt - 1));
    const float h = std::min(0.6f * w, 0.9f * c.H);
    const float g = 0.45f * w, step = w + g;
    // Written as j + 1 < n because n - 1 would wrap round for an unsigned zero. There is one arrow
    // per gap, centred in it and 0.62 of its length.
    for (std::size_t j = 0; j + 1 < n; ++j) {
        const float len = 0.62f * g, ah = std::min(0.35f * h, 0.7f * g);
        c.out.push_back(c.arrow(static_cast<float>(j) * step + w + (g - len) / 2, c.H / 2 - ah / 2, len, ah, j));
    }
    for (std::size_t k = 0; k < n; ++k)
        c.out.push_back(
            c.node("roundRect", static_cast<float>(k) * step, (c.H - h) / 2, w, h, k, 0.06f, c.with_desc(c.top[k])));
}

void cycle(Ctx& c) {
    const std::size_t n = c.top.size();
    // One item has no neighbour to keep clear of, and sin(pi / 1) is about 0, which would shrink
    // the circle to nothing below.
    if (n == 1) {
        const float d = 0.5f * c.m;
        c.out.push_back(c.node("ellipse", c.cx - d / 2, c.cy - d / 2, d, d, 0, 0.15f, c.with_desc(c.top[0])));
        return;
    }
    const float s = std::sin(kPi / static_cast<float>(n));
    float d = 0.32f * c.m;
    // The diameter d depends on the ring radius (m - d) / 2, which depends on d, so four rounds
    // bring the two together. Neighbouring centres are s × (m - d) apart, and d aims at 0.62 of
    // that, at most 0.32 m. For n = 4 and m = 100, d goes 32, 29.8, 30.8, 30.3, 30.5.
    for (int i = 0; i < 4; ++i) d = std::min(s * (c.m - d) * 0.62f, 0.32f * c.m);
    const float R = (c.m - d) / 2;
    const float L = (2 * R * s - d) * 0.6f;
    const float step = 360.0f / static_cast<float>(n);
    // L is 0.6 of the gap between neighbouring circles. With many items the gap closes, and arrows
    // of 2 pt or less are left out.
    if (L > 2.0f) {
        const float a = std::min(0.25f * d, 0.6f * L);
        for (std::size_t j = 0; j < n; ++j) {
            // Angles start at the top (-90) and grow clockwise because y points down. The arrow
            // sits half a step past node j, turned by t + 90 to follow the ring: for n = 4 the
            // first is at -45 and is rotated by 45.
            const float t = static_cast<float>(j) * step - 90.0f + 180.0f / static_cast<float>(n);
            const float px = c.cx + R * deg_cos(t), py = c.cy + R * deg_sin(t);
            Sh arrow = c.arrow(px - L / 2, py - a / 2, L, a, j);
            float rot = std::fmod(t + 90.0f, 360.0f);
            if (rot < 0) rot += 360.0f;
            arrow.rot = rot;
            c.out.push_back(std::move(arrow));
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        const float t = static_cast<float>(k) * step - 90.0f;
        const float px = c.cx + R * deg_cos(t), py = c.cy + R * deg_sin(t);
        c.out.push_back(c.node("ellipse", px - d / 2, py - d / 2, d, d, k, 0.15f, c.with_desc(c.top[k])));
    }
}

// Gives each leaf of the tree an equal slot of the width and centres each parent over the slots of
// its leaves. Every item gets its own box with only its own text, whatever its level.
void hierarchy(Ctx& c) {
    const auto& items = c.art.items;
    const std::size_t n = items.size();
    const auto parents = c.art.parents();
    std::vector<std::vector<std::size_t>> children(n);
    std::vector<std::size_t> roots;
    for (std::size_t i = 0; i < n; ++i) {
        if (parents[i] && *parents[i] < n)
            children[*parents[i]].push_back(i);
        else
            roots.push_back(i);
    }
    std::vector<float> leaves(n, 1.0f);
    // Runs backwards so that the sums of the children are ready before their parent's, and the
    // pass that sets `start` runs forwards for the opposite reason. Both need a parent to come
    // before its children in `items`.
    for (std::size_t i = n; i-- > 0;)
        if (!children[i].empty()) {
            float sum = 0;
            for (std::size_t ch : children[i]) sum += leaves[ch];
            leaves[i] = sum;
        }
    float root_leaves = 0;
    for (std::size_t r : roots) root_leaves += leaves[r];
    const float slot = c.W / std::max(1.0f, root_leaves);
    std::vector<float> start(n, 0.0f);
    float x = 0;
    for (std::size_t r : roots) {
        start[r] = x;
        x += leaves[r] * slot;
    }
    for (std::size_t i = 0; i < n; ++i) {
        float s = start[i];
        for (std::size_t ch : children[i]) {
            // Children share out their parent's span from left to right. If A has the leaf B and a
            // child C with two leaves, and W = 300, the slot is 100: B starts at 0, C at 100, and
            // the centres of A, B and C are 150, 50 and 200.
            start[ch] = s;
            s += leaves[ch] * slot;
        }
    }
    int max_level = 0;
    for (const auto& it : items) max_level = std::max<int>(max_level, it.level);
    const float rh = c.H / static_cast<float>(max_level + 1);
    float nh = 0.62f * rh;
    // The width is taken from the first node height, and the height is then cut to 0.8 of that
    // width so that narrow slots do not give tall boxes. `g` must come after both, as it centres
    // the final height in the row.
    const float nw = std::min(0.88f * slot, 1.8f * nh);
    nh = std::min(nh, 0.8f * nw);
    const float g = (rh - nh) / 2;
    auto centre = [&](std::size_t i) { return start[i] + leaves[i] * slot / 2; };
    auto top_of = [&](std::size_t i) { return static_cast<float>(items[i].level) * rh + g; };
    for (std::size_t p = 0; p < n; ++p) {
        const auto& ch = children[p];
        if (ch.empty()) continue;
        const std::uint8_t acc = c.accent(p);
        const float bottom = top_of(p) + nh;
        // Taken from the first child, so the connectors treat all children of a node as standing
        // in one row.
        const float child_top = top_of(ch.front());
        const float ym = (bottom + child_top) / 2;
        c.line(centre(p), bottom, centre(p), ym, acc);
        float lo = centre(ch.front()), hi = lo;
        for (std::size_t k : ch) lo = std::min(lo, centre(k)), hi = std::max(hi, centre(k));
        // The crossbar joins the outermost child centres. With a single child these are the same
        // point and the vertical lines are enough.
        if (hi - lo > 0.5f) c.line(lo, ym, hi, ym, acc);
        for (std::size_t k : ch) c.line(centre(k), ym, centre(k), child_top, acc);
    }
    for (std::size_t k = 0; k < n; ++k)
        c.out.push_back(c.node("roundRect", centre(k) - nw / 2, top_of(k), nw, nh, k, 0.06f, c.own(k)));
}

// Slices one triangle into n layers of equal height. Layer k is k / n of the base wide at its top
// and (k + 1) / n at its bottom, so each layer meets the next without a step.
void pyramid(Ctx& c) {
    const std::size_t n = c.top.size();
    const float nf = static_cast<float>(n);
    const float bw = std::min(c.W, 1.3f * c.H), x0 = (c.W - bw) / 2, lh = c.H / nf;
    for (std::size_t k = 0; k < n; ++k) {
        const float kf = static_cast<float>(k);
        if (k == 0) {
            const float w = bw / nf, x = x0 + (bw - w) / 2;
            Sh s = c.node("triangle", x, 0, w, lh, 0, 0, c.with_desc(c.top[0]));
            // The tip has little room for text, so its box is the middle 56% of the width, from
            // 40% down to 96% of the height.
            s.text_box = {x + 0.22f * w, 0.4f * lh, 0.56f * w, 0.56f * lh};
            c.out.push_back(std::move(s));
            continue;
        }
        const float wb = (kf + 1) * bw / nf, wt = kf * bw / nf;
        const float x = x0 + (bw - wb) / 2, y = kf * lh;
        Sh s = c.node("trapezoid", x, y, wb, lh, k, 0, c.with_desc(c.top[k]));
        const double ratio = static_cast<double>((wb - wt) / 2) / std::max(static_cast<double>(std::min(wb, lh)), 0.01);
        // The trapezoid's adjustment is the inset of its top corner relative to the shorter side,
        // in 100000ths. For three layers on a base of 300 with a layer height of 100, the middle
        // one goes from 100 to 200 wide: 50 / 100 gives 50000.
        s.adj = std::clamp<std::int64_t>(std::llround(ratio * 100000.0), 0, 10'000'000);
        const float tw = 0.8f * (wb + wt) / 2;
        s.text_box = {c.W / 2 - tw / 2, y + 0.08f * lh, tw, 0.84f * lh};
        c.out.push_back(std::move(s));
    }
}

void radial(Ctx& c) {
    const auto& items = c.art.items;
    const auto parents = c.art.parents();
    std::vector<std::size_t> spokes;
    for (std::size_t j = 1; j < items.size(); ++j)
        if (!parents[j] || *parents[j] == 0) spokes.push_back(j);
    if (spokes.empty()) {
        const float d = 0.5f * c.m;
        c.out.push_back(c.node("ellipse", c.cx - d / 2, c.cy - d / 2, d, d, 0, 0.15f, c.own(0)));
        return;
    }
    const float k = static_cast<float>(spokes.size());
    // With one spoke sin(pi) would be about 0 and the spoke would vanish, so 1 is used and only
    // the cap on its size applies.
    const float s = spokes.size() >= 2 ? std::sin(kPi / k) : 1.0f;
    float ds = 0.24f * c.m;
    for (int i = 0; i < 4; ++i) ds = std::min(s * (c.m - ds) * 0.85f, 0.24f * c.m);
    const float R = (c.m - ds) / 2;
    // The hub takes the room inside the ring less a gap of 0.03 m, but stays between 0.05 m and
    // 0.36 m. With m = 100 and ds = 24, R is 38 and (38 - 12 - 3) × 2 = 46, so the cap gives 36.
    const float dc = std::max(std::min((R - ds / 2 - 0.03f * c.m) * 2, 0.36f * c.m), 0.05f * c.m);
    auto angle = [&](std::size_t j) { return static_cast<float>(j) * 360.0f / k - 90.0f; };
    // The lines run from centre to centre; hub and spokes are added after them and cover the ends.
    for (std::size_t j = 0; j < spokes.size(); ++j)
        c.line(c.cx, c.cy, c.cx + R * deg_cos(angle(j)), c.cy + R * deg_sin(angle(j)), c.accent(0));
    c.out.push_back(c.node("ellipse", c.cx - dc / 2, c.cy - dc / 2, dc, dc, 0, 0.15f, c.own(0)));
    for (std::size_t j = 0; j < spokes.size(); ++j) {
        const float px = c.cx + R * deg_cos(angle(j)), py = c.cy + R * deg_sin(angle(j));
        // Colour index 0 belongs to the hub and its lines, so spokes count from 1.
        c.out.push_back(c.node("ellipse", px - ds / 2, py - ds / 2, ds, ds, j + 1, 0.15f, c.with_desc(spokes[j])));
    }
}

void matrix(Ctx& c) {
    const std::size_t n = c.top.size();
    std::size_t cols = n;
    if (n == 1) cols = 1;
    for (std::size_t k = 1; k < n; ++k)
        if (k * k >= n) {
            cols = k;
            break;
        }
    const std::size_t rows = (n + cols - 1) / cols;
    const float cell = std::min(c.W / static_cast<float>(cols), c.H / static_cast<float>(rows));
    const float x0 = (c.W - static_cast<float>(cols) * cell) / 2, y0 = (c.H - static_cast<float>(rows) * cell) / 2;
    const float side = 0.96f * cell;
    for (std::size_t k = 0; k < n; ++k) {
        const float x = x0 + static_cast<float>(k % cols) * cell + 0.02f * cell;
        const float y = y0 + static_cast<float>(k / cols) * cell + 0.02f * cell;
        c.out.push_back(c.node("roundRect", x, y, side, side, k, 0.1f, c.with_desc(c.top[k])));
    }
}

void venn(Ctx& c) {
    const std::size_t n = c.top.size();
    const float nf = static_cast<float>(n);
    // f is the distance of a circle's centre from the middle, in radii. With 0.75 / sin(pi / n),
    // neighbouring centres are 1.5 radii apart and so overlap. The radius then makes f × r + r
    // half the shorter side: for n = 2 and m = 100, f = 0.75 and r = 100 / 3.5 = 28.6.
    const float f = n >= 2 ? std::max(0.75f / std::sin(kPi / nf), 0.6f) : 0.0f;
    const float r = c.m / (2 * (1 + f));
    // Two circles stand side by side, the first on the left; otherwise the first one is at the
    // top.
    const float a0 = n == 2 ? 180.0f : -90.0f;
    auto theta = [&](std::size_t k) { return static_cast<float>(k) * 360.0f / nf + a0; };
    auto centre = [&](std::size_t k, float dist) {
        return std::pair{c.cx + dist * deg_cos(theta(k)), c.cy + dist * deg_sin(theta(k))};
    };
    // The first pass lays down all the tinted, see-through fills and the second all the outlines,
    // so that no fill is painted over a neighbour's outline.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t k = 0; k < n; ++k) {
            auto [px, py] = centre(k, f * r);
            Sh s = c.node("ellipse", px - r, py - r, 2 * r, 2 * r, k, 0, {});
            if (pass == 0) {
                s.fill = Paint::accent_of(c.accent(k), 40000);
                s.alpha = 60000;
                s.line = Paint::no_fill();
            } else {
                s.fill = Paint::no_fill();
                s.line = Paint::accent_of(c.accent(k));
                s.line_width = 1.5f;
            }
            c.out.push_back(std::move(s));
        }
    for (std::size_t k = 0; k < n; ++k) {
        // Labels come last, above all circles, and are moved 0.35 r outwards, away from the
        // overlap. A single circle keeps its label in the middle.
        auto [px, py] = centre(k, f * r + (n == 1 ? 0.0f : 0.35f * r));
        const float w = 1.1f * r, h = 0.8f * r;
        Sh s = c.node("rect", px - w / 2, py - h / 2, w, h, k, 0, c.with_desc(c.top[k]));
        s.fill = Paint::no_fill();
        s.line = Paint::no_fill();
        // The label has no fill of its own and lies on pale tints, so it uses the dark text colour
        // instead of the light one used on filled nodes.
        s.dark_text = true;
        c.out.push_back(std::move(s));
    }
}

// A side that is not finite becomes 0, which makes shapes() return nothing.
float box_side(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 20000.0f) : 0.0f; }

}  // namespace

std::vector<Para> paras(const std::vector<SmartArtItem>& items, std::size_t i, bool descendants) {
    std::vector<Para> out;
    out.push_back({i < items.size() ? items[i].text : std::string(), false});
    if (!descendants || i >= items.size()) return out;
    // Descendants are the items that follow until one at the same level or higher up, so the list
    // must be in outline order. For levels 0, 1, 2, 0, item 0 yields its own text and two bullets;
    // the depth below it is not kept. An index out of range yields one empty paragraph.
    for (std::size_t j = i + 1; j < items.size() && items[j].level > items[i].level; ++j)
        out.push_back({"\u2022 " + items[j].text, true});
    return out;
}

// Computes all shapes for a box in points. Boxes under 1 pt on a side and empty specs give an
// empty list before any family runs, so the families can divide by their sizes and use item 0
// without checks.
std::vector<Sh> shapes(const SmartArtSpec& art, float w, float h) {
    const float W = box_side(w), H = box_side(h);
    if (W < 1 || H < 1 || art.items.empty()) return {};
    Ctx c{art, W, H, std::min(W, H), W / 2, H / 2, {}, {}};
    for (std::size_t i = 0; i < art.items.size(); ++i)
        if (art.items[i].level == 0) c.top.push_back(i);
    // The hierarchy and radial layouts work on all items through their parents. The others index
    // `top` or divide by its size, so they must not run when no item has level 0.
    const bool needs_top = art.layout != SmartArtLayout::hierarchy && art.layout != SmartArtLayout::radial;
    if (needs_top && c.top.empty()) return {};
    switch (art.layout) {
    case SmartArtLayout::basicList:
        basic_list(c);
        break;
    case SmartArtLayout::process:
        process(c);
        break;
    case SmartArtLayout::cycle:
        cycle(c);
        break;
    case SmartArtLayout::hierarchy:
        hierarchy(c);
        break;
    case SmartArtLayout::pyramid:
        pyramid(c);
        break;
    case SmartArtLayout::radial:
        radial(c);
        break;
    case SmartArtLayout::matrix:
        matrix(c);
        break;
    case SmartArtLayout::venn:
        venn(c);
        break;
    }
    // `out` is a member of a local object, so a plain return would copy the list; the move avoids
    // that.
    return std::move(c.out);
}

}  // namespace quirewell::charts::smart_art
