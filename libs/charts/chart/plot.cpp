// Charts with two axes (bars, lines, areas, scatter): axis scales, grid lines, axis lines, tick
// and category labels; and the data labels and text fitting every chart plot shares.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "charts/chart/chart.hpp"
#include "charts/chart/format.hpp"
#include "charts/text_width.hpp"
#include "doc/drawing/chart.hpp"

namespace quirewell::charts::chart {

using doc::graphic::GraphicItem;
using doc::graphic::ItemRect;
using doc::graphic::PathClose;
using doc::graphic::PathItem;
using doc::graphic::PathLine;
using doc::graphic::PathMove;
using doc::graphic::ShapeItem;
using doc::graphic::TextAlign;
using doc::graphic::TextItem;
using doc::props::Rgb;

namespace {

// Label text is estimated (text_width.hpp); lines are 1.3 × the size apart.
constexpr float kLineHeight = 1.3f;
constexpr float kLabelGap = 4;
constexpr float kUnderGap = 2;
constexpr Rgb kGridColor{217, 217, 217};
constexpr Rgb kAxisColor{191, 191, 191};
constexpr Rgb kLabelColor{89, 89, 89};
constexpr Rgb kInsideColor{255, 255, 255};
constexpr float kRuleWidth = 0.75f;
constexpr float kMarker = 6;
constexpr std::size_t kMaxTicks = 20;
constexpr double kTargetTicks = 7.5;

// The white space of Unicode, as UTF-8 at s[i]; its byte length, 0 when s[i] starts none.
std::size_t space_at(std::string_view s, std::size_t i) {
    auto b = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
    unsigned c0 = b(0);
    if ((c0 >= 0x09 && c0 <= 0x0D) || c0 == 0x20) return 1;
    if (c0 == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
    if (c0 == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;  // U+1680
    if (c0 == 0xE2 && b(1) == 0x80 && ((b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF))
        return 3;                                              // U+2000..200A, U+2028, U+2029, U+202F
    if (c0 == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;  // U+205F
    if (c0 == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
    return 0;
}

void push_text(std::vector<GraphicItem>& items, ItemRect r, std::string text, float size, Rgb color, TextAlign align) {
    TextItem t;
    t.rect = r;
    t.text = spaced_controls(text);
    t.size = size;
    t.color = color;
    t.bold = false;
    t.align = align;
    items.push_back(std::move(t));
}

void push_rule(std::vector<GraphicItem>& items, float x1, float y1, float x2, float y2, Rgb color) {
    PathItem p;
    p.segs = {PathMove{x1, y1}, PathLine{x2, y2}};
    p.stroke = color;
    p.stroke_width = kRuleWidth;
    items.push_back(std::move(p));
}

Rgb series_color(const Chart& c, std::size_t si) { return c.series[si].color.value_or(c.palette[si % 6]); }

bool stacking(const Chart& c) { return c.grouping != Grouping::standard; }

bool has_value(const Series& s) {
    return std::any_of(s.values.begin(), s.values.end(), [](const auto& v) { return v.has_value(); });
}

// The position along the value axis, 0 to 1, in 64-bit floats and then narrowed.
float ratio(double v, const Scale& s) {
    return static_cast<float>(std::clamp((v - s.min) / (s.max - s.min), 0.0, 1.0));
}

float value_pos(const Frame& f, double v) {
    float t = ratio(v, f.value);
    return f.horizontal ? f.x0 + t * f.w : f.y0 + f.h - t * f.h;
}

// The centre of category i along the category axis, from its start.
float band_centre(const Frame& f, std::size_t i) {
    float len = f.horizontal ? f.h : f.w;
    return (static_cast<float>(i) + 0.5f) * len / static_cast<float>(std::max<std::size_t>(f.n, 1));
}

// The x of category i on a vertical chart: bands, or the category boundaries with `mid_cat`.
float category_x(const Frame& f, std::size_t i) {
    if (!f.mid_cat) return f.x0 + band_centre(f, i);
    if (f.n >= 2) return f.x0 + f.w * static_cast<float>(i) / static_cast<float>(f.n - 1);
    return f.x0 + f.w * 0.5f;
}

// Appends a path through the points, broken where a point is missing.
void push_polyline(std::vector<GraphicItem>& items, const std::vector<Point>& pts, Rgb color, float width) {
    PathItem p;
    bool pen = false;
    for (const Point& pt : pts) {
        if (!pt) {
            pen = false;
            continue;
        }
        if (pen)
            p.segs.push_back(PathLine{pt->first, pt->second});
        else
            p.segs.push_back(PathMove{pt->first, pt->second});
        pen = true;
    }
    if (p.segs.empty()) return;
    p.stroke = color;
    p.stroke_width = width;
    items.push_back(std::move(p));
}

void draw_bars(std::vector<GraphicItem>& items, const Chart& c, const Frame& f, std::vector<DataLabel>& labels) {
    bool stacked = stacking(c);
    std::size_t slots = stacked ? 1 : std::max<std::size_t>(c.series.size(), 1);
    double overlap = stacked ? 0 : c.overlap, gap = c.gap_width;
    auto fslots = static_cast<double>(slots);
    double span = fslots - (fslots - 1) * overlap;
    float len = f.horizontal ? f.h : f.w;
    float band = len / static_cast<float>(std::max<std::size_t>(f.n, 1));
    auto bw = static_cast<float>(band / (span + gap));
    auto first = static_cast<float>(gap * bw / 2);
    std::vector<double> pos(f.n, 0), neg(f.n, 0);
    for (std::size_t si = 0; si < c.series.size(); ++si) {
        const Series& s = c.series[si];
        if (!has_value(s)) continue;
        std::size_t k = stacked ? 0 : si;
        if (f.horizontal) k = slots - 1 - k;
        for (std::size_t i = 0; i < f.n && i < s.values.size(); ++i) {
            if (!s.values[i]) continue;
            double v = *s.values[i];
            double from = 0, to = v;
            if (stacked) {
                double& run = v >= 0 ? pos[i] : neg[i];
                from = run;
                to = run + v;
                run = to;
            }
            float a = value_pos(f, from), z = value_pos(f, to);
            // Across the bar: where its slot starts within band i.
            float band_start =
                f.horizontal ? f.y0 + f.h - static_cast<float>(i + 1) * band : f.x0 + static_cast<float>(i) * band;
            float across = band_start + first + static_cast<float>(k) * bw * static_cast<float>(1 - overlap);
            float left, right, top, bottom;
            if (f.horizontal) {
                left = std::min(a, z), right = std::max(a, z), top = across, bottom = across + bw;
            } else {
                left = across, right = across + bw, top = std::min(a, z), bottom = std::max(a, z);
            }
            PathItem p;
            p.segs = {PathMove{left, top}, PathLine{right, top}, PathLine{right, bottom}, PathLine{left, bottom},
                      PathClose{}};
            p.fill = i < s.point_colors.size() && s.point_colors[i] ? *s.point_colors[i] : series_color(c, si);
            items.push_back(std::move(p));
            if (auto text = label_of(s, i)) {
                float mid = across + bw / 2;
                float along = stacked ? (a + z) / 2 : value_pos(f, v);
                if (f.horizontal)
                    labels.push_back({std::move(*text), along, mid, stacked});
                else
                    labels.push_back({std::move(*text), mid, along, stacked});
            }
        }
    }
}

void draw_lines(std::vector<GraphicItem>& items, const Chart& c, const Frame& f, std::vector<DataLabel>& labels) {
    std::vector<double> base(f.n, 0);
    for (std::size_t si = 0; si < c.series.size(); ++si) {
        const Series& s = c.series[si];
        if (!has_value(s)) continue;
        auto pts = lines(s, base, c, f);
        for (std::size_t i = 0; i < pts.size(); ++i)
            if (pts[i])
                if (auto text = label_of(s, i))
                    labels.push_back({std::move(*text), pts[i]->first, pts[i]->second, false});
        push_polyline(items, pts, series_color(c, si), s.width);
    }
}

void draw_areas(std::vector<GraphicItem>& items, const Chart& c, const Frame& f, std::vector<DataLabel>& labels) {
    std::vector<double> base(f.n, 0);
    for (std::size_t si = 0; si < c.series.size(); ++si) {
        const Series& s = c.series[si];
        if (!has_value(s) || f.n == 0) continue;
        std::vector<double> top(f.n);
        for (std::size_t i = 0; i < f.n; ++i)
            top[i] = base[i] + (i < s.values.size() && s.values[i] ? *s.values[i] : 0);
        PathItem p;
        for (std::size_t i = 0; i < f.n; ++i) {
            float x = category_x(f, i), y = value_pos(f, top[i]);
            if (i == 0)
                p.segs.push_back(PathMove{x, y});
            else
                p.segs.push_back(PathLine{x, y});
        }
        for (std::size_t i = f.n; i-- > 0;) p.segs.push_back(PathLine{category_x(f, i), value_pos(f, base[i])});
        p.segs.push_back(PathClose{});
        p.fill = series_color(c, si);
        items.push_back(std::move(p));
        for (std::size_t i = 0; i < f.n; ++i)
            if (auto text = label_of(s, i))
                labels.push_back({std::move(*text), category_x(f, i), value_pos(f, (top[i] + base[i]) / 2), true});
        if (stacking(c)) base = std::move(top);
    }
}

void draw_scatter_series(std::vector<GraphicItem>& items, const Chart& c, const Frame& f,
                         std::vector<DataLabel>& labels) {
    for (std::size_t si = 0; si < c.series.size(); ++si) {
        const Series& s = c.series[si];
        auto pts = draw_scatter(s, f);
        for (std::size_t i = 0; i < pts.size(); ++i)
            if (pts[i])
                if (auto text = label_of(s, i))
                    labels.push_back({std::move(*text), pts[i]->first, pts[i]->second - 3, false});
        Rgb color = series_color(c, si);
        if (s.line) {
            push_polyline(items, pts, color, s.width);
            continue;
        }
        for (const Point& pt : pts) {
            if (!pt) continue;
            ShapeItem m;
            m.rect = {pt->first - kMarker / 2, pt->second - kMarker / 2, kMarker, kMarker};
            m.kind = doc::para::ShapeKind::ellipse;
            m.fill = color;
            items.emplace_back(std::in_place_type<ShapeItem>, m);
        }
    }
}

std::vector<std::pair<double, std::string>> labelled(const Scale& s, auto&& label) {
    std::vector<std::pair<double, std::string>> out;
    for (double t : s.ticks()) out.emplace_back(t, label(t));
    return out;
}

}  // namespace

// --- Labels and text fitting -------------------------------------------------------------

std::optional<std::string> label_of(const Series& s, std::size_t i) {
    if (!s.show_values || i >= s.label_values.size() || !s.label_values[i]) return std::nullopt;
    double x = *s.label_values[i];
    if (s.format) {
        std::string lower;
        for (char ch : *s.format) lower += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
        if (lower != "general") return format_value(*s.format, x, 1);
    }
    char buf[400];
    bool whole = std::abs(x) < 1e15 && x == std::trunc(x);
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, whole ? 0 : 6);
    std::string out = ec == std::errc() ? std::string(buf, end) : std::string();
    if (!whole && out.find('.') != std::string::npos) {
        while (!out.empty() && out.back() == '0') out.pop_back();
        if (!out.empty() && out.back() == '.') out.pop_back();
    }
    if (out == "-0") out = "0";
    return out;
}

void draw_data_labels(std::vector<GraphicItem>& items, const std::vector<DataLabel>& labels, float s, bool side) {
    float line = kLineHeight * s;
    for (const DataLabel& l : labels) {
        float w = text_width(l.text, s) + kLabelGap;
        if (l.inside)
            push_text(items, {l.x - w / 2, l.y - line / 2, w, line}, l.text, s, kInsideColor, TextAlign::center);
        else if (side)
            push_text(items, {l.x + 2, l.y - line / 2, w, line}, l.text, s, kLabelColor, TextAlign::left);
        else
            push_text(items, {l.x - w / 2, l.y - line, w, line}, l.text, s, kLabelColor, TextAlign::center);
    }
}

std::string clip_text(std::string_view text, float width, float s) {
    if (text.empty()) return {};
    if (!(width > 0)) return "\u2026";
    if (text_width(text, s) <= width) return std::string(text);
    const std::size_t n = fitting_prefix(text, width - text_width("\u2026", s), s);
    return std::string(text.substr(0, n)) + "\u2026";
}

std::vector<std::string> wrap(std::string_view text, float width, float s) {
    std::vector<std::string> words;
    for (std::size_t i = 0; i < text.size();) {
        if (std::size_t sp = space_at(text, i)) {
            i += sp;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && !space_at(text, j)) ++j;
        words.emplace_back(text.substr(i, j - i));
        i = j;
    }
    std::vector<std::string> lines;
    for (auto& w : words) {
        if (!lines.empty() && text_width(lines.back() + " " + w, s) <= width) {
            lines.back() += ' ';
            lines.back() += w;
            continue;
        }
        if (lines.size() == 3) break;
        lines.push_back(std::move(w));
    }
    if (lines.empty()) lines.emplace_back();
    return lines;
}

// --- Scales ------------------------------------------------------------------------------

std::vector<double> Scale::ticks() const {
    std::vector<double> out;
    double span = std::floor((max - min) / step + 1e-9);
    if (!(span >= 0)) span = 0;
    auto k = static_cast<std::size_t>(std::min(span, static_cast<double>(kMaxTicks)));
    for (std::size_t i = 0; i <= k; ++i) {
        double t = min + static_cast<double>(i) * step;
        if (t <= max + 1e-9) out.push_back(t);
    }
    return out;
}

Scale nice_scale(bool include_zero, std::optional<double> fixed_min, std::optional<double> fixed_max, double data_min,
                 double data_max) {
    const Scale fallback{0, 1, 0.2};
    double lo = data_min;
    double hi = data_min < data_max ? data_max : data_min + 1;
    double slack = (hi - lo) * 0.05;
    if (include_zero) {
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 0.0);
    }
    if (lo < 0) lo -= slack;
    if (hi > 0) hi += slack;
    if (fixed_min) lo = *fixed_min;
    if (fixed_max) hi = *fixed_max;
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi <= lo) return fallback;
    double raw = (hi - lo) / kTargetTicks;
    double p = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * p;
    for (double m : {1.0, 2.0, 2.5, 5.0})
        if (m * p >= raw) {
            step = m * p;
            break;
        }
    double min = fixed_min ? *fixed_min : std::floor(lo / step + 1e-9) * step;
    double max = fixed_max ? *fixed_max : std::ceil(hi / step - 1e-9) * step;
    if (max <= min || !std::isfinite(min) || !std::isfinite(max) || !std::isfinite(step) || step == 0) return fallback;
    return {min, max, step};
}

std::vector<double> extent(const Chart& c) {
    std::vector<double> out;
    if (c.grouping == Grouping::standard) {
        for (const Series& s : c.series)
            for (const auto& v : s.values)
                if (v) out.push_back(*v);
        return out;
    }
    for (std::size_t i = 0; i < c.points; ++i) {
        double pos = 0, neg = 0;
        bool any = false;
        for (const Series& s : c.series)
            if (i < s.values.size() && s.values[i]) {
                any = true;
                (*s.values[i] >= 0 ? pos : neg) += *s.values[i];
            }
        if (any) {
            out.push_back(pos);
            out.push_back(neg);
        }
    }
    return out;
}

std::vector<double> x_extent(const Chart& c) {
    std::vector<double> out;
    for (const Series& s : c.series)
        for (const auto& x : s.xs)
            if (x) out.push_back(*x);
    return out;
}

namespace {

std::pair<double, double> bounds(const std::vector<double>& xs) {
    if (xs.empty()) return {0, 0};
    auto [lo, hi] = std::minmax_element(xs.begin(), xs.end());
    if (!std::isfinite(*lo) || !std::isfinite(*hi)) return {0, 0};
    return {*lo, *hi};
}

}  // namespace

Axes Axes::of(const Chart& c) {
    Axes a;
    auto [lo, hi] = bounds(extent(c));
    bool zero = true;
    if (c.kind == Kind::line || c.kind == Kind::scatter) {
        double r = 1;
        if (lo > 0)
            r = (hi - lo) / hi;
        else if (hi < 0)
            r = (hi - lo) / std::abs(lo);
        zero = !(r < 1.0 / 6);
    }
    std::optional<double> fmin = c.val_axis.min, fmax = c.val_axis.max;
    if (c.grouping == Grouping::percentStacked) fmin = 0, fmax = 1;
    a.value = nice_scale(zero, fmin, fmax, lo, hi);
    a.value_ticks = labelled(a.value, [&](double t) { return format_value(c.value_format, t, a.value.step); });
    if (c.kind == Kind::scatter) {
        auto xs = x_extent(c);
        auto [xlo, xhi] = xs.empty() ? std::pair<double, double>{0, 1} : bounds(xs);
        if (!xs.empty() && xlo == 0 && xhi == 0 && !std::isfinite(*std::min_element(xs.begin(), xs.end()))) xhi = 1;
        a.x = nice_scale(false, c.cat_axis.min, c.cat_axis.max, xlo, xhi);
        std::string code = "General";
        if (c.cat_axis.format) {
            code = *c.cat_axis.format;
        } else {
            for (const Series& s : c.series)
                if (s.x_format) {
                    code = *s.x_format;
                    break;
                }
        }
        a.x_ticks = labelled(*a.x, [&](double t) { return category_text(code, c.date1904, t, a.x->step); });
    }
    return a;
}

std::pair<Margins, float> axis_margins(const Chart& c, const Axes& axes, ItemRect plot) {
    Margins m;
    float W = plot[2], fs = c.font_size, lh = kLineHeight * fs;
    bool across = c.kind == Kind::bar && c.horizontal;
    bool scatter = c.kind == Kind::scatter;
    if (across) {
        if (!c.cat_axis.deleted) {
            float widest = 0;
            for (const auto& t : c.categories) widest = std::max(widest, text_width(t, fs));
            m.left = std::min(widest, 0.4f * W) + kLabelGap;
        }
    } else if (!c.val_axis.deleted) {
        float widest = 0;
        for (const auto& [v, t] : axes.value_ticks) widest = std::max(widest, text_width(t, fs));
        m.left = widest + kLabelGap;
    }
    float w = W - m.left;
    float band = std::max(w, 1.0f) / static_cast<float>(std::max<std::size_t>(c.points, 1));
    std::size_t most_lines = 0;
    float widest_line = 0;
    if (!scatter && !c.cat_axis.deleted)
        for (const auto& t : c.categories) {
            m.labels.push_back(wrap(t, across ? m.left - kLabelGap : band, fs));
            most_lines = std::max(most_lines, m.labels.back().size());
            for (const auto& l : m.labels.back()) widest_line = std::max(widest_line, text_width(l, fs));
        }
    double skip = std::ceil(widest_line / band);
    m.skip = skip >= 1 && std::isfinite(skip) ? static_cast<std::size_t>(std::min(skip, 1e9)) : 1;
    if (across)
        m.bottom = c.val_axis.deleted ? 0 : lh + kLabelGap;
    else if (c.cat_axis.deleted)
        m.bottom = 0;
    else if (scatter)
        m.bottom = lh + kLabelGap;
    else
        m.bottom = static_cast<float>(most_lines) * lh + kLabelGap;
    m.top = !across && !c.val_axis.deleted ? lh / 2 : 0;
    return {std::move(m), band};
}

std::vector<Point> lines(const Series& s, std::vector<double>& base, const Chart& c, const Frame& f) {
    std::vector<Point> out(f.n);
    for (std::size_t i = 0; i < f.n; ++i) {
        if (i >= s.values.size() || !s.values[i]) continue;
        double v = *s.values[i];
        if (stacking(c) && i < base.size()) {
            v += base[i];
            base[i] = v;
        }
        out[i] = std::pair{category_x(f, i), value_pos(f, v)};
    }
    return out;
}

std::vector<Point> draw_scatter(const Series& s, const Frame& f) {
    std::size_t n = std::min(s.xs.size(), s.values.size());
    std::vector<Point> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!s.xs[i] || !s.values[i]) continue;
        float x = f.x ? f.x0 + ratio(*s.xs[i], *f.x) * f.w : f.x0;
        float y = f.y0 + f.h - ratio(*s.values[i], f.value) * f.h;
        out[i] = std::pair{x, y};
    }
    return out;
}

void cartesian(std::vector<GraphicItem>& items, const Chart& c, ItemRect plot) {
    if (c.points == 0) return;
    Axes axes = Axes::of(c);
    auto [m, band] = axis_margins(c, axes, plot);
    float fs = c.font_size, lh = kLineHeight * fs;
    Frame f;
    f.x0 = plot[0] + m.left;
    f.y0 = plot[1] + m.top;
    f.w = plot[2] - m.left;
    f.h = plot[3] - m.top - m.bottom;
    if (!(f.w >= 1 && f.h >= 1)) return;
    f.n = c.points;
    f.value = axes.value;
    f.x = axes.x;
    f.horizontal = c.kind == Kind::bar && c.horizontal;
    f.mid_cat = c.val_axis.mid_cat;
    Frame bands = f;
    bands.mid_cat = false;

    // Grid lines, even when the value axis itself is not drawn.
    if (c.val_axis.major_grid)
        for (const auto& [v, t] : axes.value_ticks) {
            float p = value_pos(f, v);
            if (f.horizontal)
                push_rule(items, p, f.y0, p, f.y0 + f.h, kGridColor);
            else
                push_rule(items, f.x0, p, f.x0 + f.w, p, kGridColor);
        }

    std::vector<DataLabel> labels;
    switch (c.kind) {
    case Kind::bar:
        draw_bars(items, c, bands, labels);
        break;
    case Kind::line:
        draw_lines(items, c, f, labels);
        break;
    case Kind::area:
        draw_areas(items, c, f, labels);
        break;
    case Kind::scatter:
        draw_scatter_series(items, c, f, labels);
        break;
    default:
        break;
    }

    if (!c.cat_axis.deleted && c.cat_axis.line) {
        if (f.horizontal)
            push_rule(items, f.x0, f.y0, f.x0, f.y0 + f.h, kAxisColor);
        else
            push_rule(items, f.x0, f.y0 + f.h, f.x0 + f.w, f.y0 + f.h, kAxisColor);
    }
    if (c.plot_fill) {
        PathItem p;
        p.segs = {PathMove{f.x0, f.y0}, PathLine{f.x0 + f.w, f.y0}, PathLine{f.x0 + f.w, f.y0 + f.h},
                  PathLine{f.x0, f.y0 + f.h}, PathClose{}};
        p.stroke = *c.plot_fill;
        p.stroke_width = kRuleWidth;
        items.push_back(std::move(p));
    }
    if (!c.val_axis.deleted && c.val_axis.line) {
        if (f.horizontal)
            push_rule(items, f.x0, f.y0 + f.h, f.x0 + f.w, f.y0 + f.h, kAxisColor);
        else
            push_rule(items, f.x0, f.y0, f.x0, f.y0 + f.h, kAxisColor);
    }
    draw_data_labels(items, labels, fs, c.kind == Kind::bar && c.horizontal);

    // Labels under a tick, centred on its x.
    auto under = [&](float x, const std::string& text) {
        float w = text_width(text, fs) + kLabelGap;
        push_text(items, {x - w / 2, f.y0 + f.h + kUnderGap, w, lh}, text, fs, kLabelColor, TextAlign::center);
    };
    if (!c.val_axis.deleted)
        for (const auto& [v, text] : axes.value_ticks) {
            if (f.horizontal)
                under(value_pos(f, v), text);
            else
                push_text(items, {plot[0], value_pos(f, v) - lh / 2, m.left - kLabelGap, lh}, text, fs, kLabelColor,
                          TextAlign::right);
        }
    if (c.cat_axis.deleted) return;
    if (c.kind == Kind::scatter) {
        for (const auto& [v, text] : axes.x_ticks) under(f.x0 + ratio(v, *axes.x) * f.w, text);
        return;
    }
    for (std::size_t i = 0; i < m.labels.size() && i < f.n; ++i) {
        const auto& ls = m.labels[i];
        if (f.horizontal) {
            float mid = f.y0 + f.h - band_centre(f, i);
            float top = mid - static_cast<float>(ls.size()) * lh / 2;
            for (std::size_t k = 0; k < ls.size(); ++k)
                push_text(items, {plot[0], top + static_cast<float>(k) * lh, m.left - kLabelGap, lh}, ls[k], fs,
                          kLabelColor, TextAlign::right);
            continue;
        }
        if (i % m.skip != 0) continue;
        float cx = category_x(f, i);
        for (std::size_t k = 0; k < ls.size(); ++k)
            push_text(items, {cx - band / 2, f.y0 + f.h + kUnderGap + static_cast<float>(k) * lh, band, lh}, ls[k], fs,
                      kLabelColor, TextAlign::center);
    }
}

}  // namespace quirewell::charts::chart
