// Chart parts: their series and layout, and the items that draw them.
#include "docx/read/chart.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "doc/drawing/chart.hpp"
#include "docx/common/text_util.hpp"
#include "docx/common/units.hpp"
#include "docx/read/chart_format.hpp"
#include "docx/read/shape_style.hpp"

namespace quirewell::docx::chart_spec {

namespace {

// Bounds both the declared count and the point indices in cached_points, which caps the size of
// the list it allocates.
constexpr std::size_t kMaxPoints = doc::chart::ChartSpec::kMaxValues;

// The first element of that name below, depth first.
const El* below(const El& el, std::string_view name) { return el.find(name); }

}  // namespace

// The point texts of the first cache or literal below a data element, at their indices.
std::vector<std::string> cached_points(const El& data) {
    // A declared count fixes the length and beats the indices. With a count of 3 and points at 0
    // and 4, the result has three entries: the first filled, the others empty, and point 4
    // dropped. Without a count, the same points give five entries.
    std::vector<std::string> out;
    const El* count = below(data, "c:ptCount");
    std::optional<std::size_t> size;
    if (count)
        if (auto n = units::int_(count->attr("val").value_or("")))
            size = static_cast<std::size_t>(std::clamp<std::int64_t>(*n, 0, kMaxPoints));
    const El* holder = nullptr;
    // The order here is one of preference, not of the document. When none of the names is found,
    // the points are looked for directly under the data element itself.
    for (std::string_view n : {"c:strCache", "c:numCache", "c:strLit", "c:numLit", "c:lvl"})
        if ((holder = below(data, n))) break;
    if (!holder) holder = &data;
    std::vector<std::pair<std::size_t, std::string>> pts;
    std::size_t top = 0;
    for (const El* pt : holder->children("c:pt")) {
        auto idx = units::int_(pt->attr("idx").value_or(""));
        if (!idx || *idx < 0 || static_cast<std::uint64_t>(*idx) >= kMaxPoints) continue;
        const El* v = pt->child("c:v");
        pts.emplace_back(static_cast<std::size_t>(*idx), v ? v->text() : std::string());
        top = std::max(top, static_cast<std::size_t>(*idx) + 1);
    }
    out.resize(size.value_or(top));
    for (auto& [i, v] : pts)
        if (i < out.size()) out[i] = std::move(v);
    return out;
}

// The plot element kinds the model edits, by element name.
std::optional<doc::chart::ChartType> plot_type(const El& plot) {
    using doc::chart::ChartType;
    std::string_view n = plot.name;
    if (n == "c:barChart" || n == "c:bar3DChart") {
        const El* dir = plot.child("c:barDir");
        bool across = dir && dir->attr("val") == std::optional<std::string_view>("bar");
        const El* g = plot.child("c:grouping");
        // Both stacked groupings map to the same stacked type, so the percent case is not visible
        // in the result; parse reads the grouping again to tell them apart. A missing direction
        // means columns.
        auto gv = g ? g->attr("val").value_or("") : "";
        bool stacked = gv == "stacked" || gv == "percentStacked";
        return across ? (stacked ? ChartType::barStacked : ChartType::bar)
                      : (stacked ? ChartType::columnStacked : ChartType::column);
    }
    if (n == "c:lineChart" || n == "c:line3DChart") return ChartType::line;
    if (n == "c:areaChart" || n == "c:area3DChart") return ChartType::area;
    if (n == "c:pieChart" || n == "c:pie3DChart" || n == "c:ofPieChart") return ChartType::pie;
    if (n == "c:doughnutChart") return ChartType::doughnut;
    if (n == "c:scatterChart") return ChartType::scatter;
    return std::nullopt;
}

// Returns the plot elements in document order as pointers into the tree, so they are valid only
// while root lives. A missing chart or plot area gives an empty list, which parse relies on to
// stop early.
std::vector<const El*> plots(const El& root) {
    std::vector<const El*> out;
    const El* chart = root.child("c:chart");
    const El* area = chart ? chart->child("c:plotArea") : nullptr;
    if (!area) return out;
    for (const El* c : area->els())
        if (c->name.ends_with("Chart")) out.push_back(c);
    return out;
}

std::optional<std::string> rich_text(const El& tx) {
    const El* rich = tx.child("c:rich");
    if (!rich) {
        // Text without rich content comes from the cached points, joined without a separator. Only
        // an empty cache gives no value; rich content without any text gives an empty string, so
        // callers have to test for both.
        auto pts = cached_points(tx);
        if (pts.empty()) return std::nullopt;
        std::string out;
        for (const auto& p : pts) out += p;
        return out;
    }
    std::string out;
    for (const El* p : rich->children("a:p")) {
        std::string line;
        for (const El* r : p->els())
            if (r->name == "a:r" || r->name == "a:fld")
                if (const El* t = r->child("a:t")) line += t->text();
        // Paragraphs are joined by one space, and empty ones add none: "Sales", "" and "2020"
        // become "Sales 2020".
        if (!out.empty() && !line.empty()) out += ' ';
        out += line;
    }
    return out;
}

}  // namespace quirewell::docx::chart_spec

namespace quirewell::docx::read::chart {

using doc::graphic::GraphicItem;
using doc::graphic::PathClose;
using doc::graphic::PathItem;
using doc::graphic::PathLine;
using doc::graphic::PathMove;
using doc::graphic::ShapeItem;
using doc::graphic::TextItem;
using doc::props::Rgb;

namespace {

constexpr std::uint32_t kDefaultAccents[6] = {0x156082, 0xE97132, 0x196B24, 0x0F9ED5, 0xA02B93, 0x4EA72E};
constexpr std::size_t kMaxSeries = 256;
// Limits one list of points; kMaxChartPoints limits the whole chart and is applied twice in parse,
// once while reading the series and again before they are padded to a common length.
constexpr std::size_t kMaxListPoints = 10000;
constexpr std::size_t kMaxChartPoints = 100000;
constexpr std::size_t kMaxText = 200;

// The result is a view into the argument, so it must be used or copied while that text is still
// alive.
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_ascii_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_ascii_space(s.back())) s.remove_suffix(1);
    return s;
}

// A missing attribute has to be settled by the caller, because its meaning differs: without a
// value, an axis's c:delete reads as false but c:showVal reads as true.
bool truthy(std::string_view v) {
    v = trim(v);
    return v == "true" || v == "1";
}

// The first `n` characters of a text.
std::string cut(std::string s, std::size_t n) {
    std::size_t chars = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the cut falls
    // on the start of a character. Cutting "aéb" to 2 keeps three bytes, "aé".
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == n) {
            s.resize(i);
            break;
        }
    return s;
}

// The point texts of a cache or literal, at their indices; none where a point is missing.
std::vector<std::optional<std::string>> pts(const El& holder, std::size_t limit) {
    // Unlike in cached_points, the declared count is only a minimum length: a count of 3 with a
    // point at index 4 gives five entries. The limit bounds both, and of two points with the same
    // index the later one wins.
    std::vector<std::optional<std::string>> out;
    if (const El* count = holder.child("c:ptCount"))
        if (auto n = units::int_(count->attr("val").value_or("")); n && *n >= 0)
            out.resize(static_cast<std::size_t>(std::min<std::int64_t>(*n, static_cast<std::int64_t>(limit))));
    for (const El* pt : holder.children("c:pt")) {
        auto idx = units::int_(pt->attr("idx").value_or(""));
        if (!idx || *idx < 0 || static_cast<std::uint64_t>(*idx) >= limit) continue;
        auto i = static_cast<std::size_t>(*idx);
        if (i >= out.size()) out.resize(i + 1);
        const El* v = pt->child("c:v");
        out[i] = v ? std::optional<std::string>(v->text()) : std::nullopt;
    }
    return out;
}

struct Numbers {
    std::vector<std::optional<double>> values;
    std::optional<std::string> format;
};

// The numeric points of a data reference ("c:val", "c:yVal", "c:xVal") and their format code.
Numbers numbers(const El* data, std::size_t limit) {
    Numbers out;
    if (!data) return out;
    // Only numeric caches and literals count. Values held as text give an empty list, which for
    // the x values of a scatter series makes read_one number the points instead.
    const El* holder = data->find("c:numCache");
    if (!holder) holder = data->find("c:numLit");
    if (!holder) return out;
    if (const El* f = holder->child("c:formatCode"))
        if (auto t = f->text(); !t.empty()) out.format = std::move(t);
    for (const auto& t : pts(*holder, limit)) out.values.push_back(t ? decimal_number(*t) : std::nullopt);
    return out;
}

// Whether a data-label element asks for the values: unset when it says nothing.
std::optional<bool> show_values(const El* dlbls) {
    // The unset result matters: parse lets a series that says nothing take the setting of the
    // plot. A true c:delete is tested first and overrides c:showVal.
    if (!dlbls || dlbls->els().empty()) return std::nullopt;
    if (const El* d = dlbls->child("c:delete"))
        if (auto v = d->attr("val"); v && truthy(*v)) return false;
    if (const El* v = dlbls->child("c:showVal")) {
        auto val = v->attr("val");
        return !val || truthy(*val);
    }
    return std::nullopt;
}

// Reads one c:ser, at most limit points of it. The label setting goes out through shows rather
// than into the series, since an unset one can be resolved only once the plot's own labels are
// known.
Series read_one(const El& ser, bool scatter, const std::vector<Rgb>& theme, std::size_t limit,
                std::optional<bool>& shows) {
    Series s;
    if (const El* tx = ser.child("c:tx"))
        if (const El* v = tx->find("c:v")) s.name = cut(std::string(trim(v->text())), kMaxText);
    const El* sp = ser.child("c:spPr");
    const El* ln = sp ? sp->child("a:ln") : nullptr;
    auto paint = shape_style::shape_paint(sp, nullptr, theme);
    // The colour is taken from the fill, then from the outline, which is all that a line series
    // may have, and last from the fill of the marker. If all are missing it stays unset and the
    // palette decides later.
    s.color = paint.fill ? paint.fill : paint.stroke;
    if (!s.color)
        if (const El* marker = ser.child("c:marker"))
            s.color = shape_style::shape_paint(marker->child("c:spPr"), nullptr, theme).fill;
    if (ln)
        if (auto w = ln->attr("w"))
            if (auto pt = units::measure(*w, units::emus)) s.width = std::clamp(*pt, 0.0f, 20.0f);
    // The line counts as present unless the outline says a:noFill; a series without any outline
    // element still has its line.
    s.line = !(ln && ln->child("a:noFill"));
    auto vals = numbers(ser.child(scatter ? "c:yVal" : "c:val"), limit);
    s.values = std::move(vals.values);
    s.format = std::move(vals.format);
    if (scatter) {
        auto xs = numbers(ser.child("c:xVal"), limit);
        s.x_format = std::move(xs.format);
        s.xs = std::move(xs.values);
        // Without usable x values the points stand at 1, 2, 3 and so on, one for each y value.
        if (s.xs.empty())
            for (std::size_t i = 0; i < s.values.size(); ++i) s.xs.push_back(static_cast<double>(i + 1));
    }
    // Sized by the values before the c:dPt elements are read, so that an override for a point that
    // does not exist is skipped instead of growing the list.
    s.point_colors.resize(s.values.size());
    for (const El* dpt : ser.children("c:dPt")) {
        const El* idx_el = dpt->child("c:idx");
        auto idx = units::int_(idx_el ? idx_el->attr("val").value_or("") : "");
        if (idx && *idx >= 0 && static_cast<std::size_t>(*idx) < s.point_colors.size())
            s.point_colors[static_cast<std::size_t>(*idx)] =
                shape_style::shape_paint(dpt->child("c:spPr"), nullptr, theme).fill;
    }
    shows = show_values(ser.child("c:dLbls"));
    return s;
}

// The category labels, formatted with the cache's number format where the points are numbers.
std::vector<std::string> category_labels(const El& plot, bool date1904) {
    std::vector<std::string> out;
    // The first series that has categories supplies them for the whole plot; those of later series
    // are not looked at.
    const El* cat = nullptr;
    for (const El* ser : plot.children("c:ser"))
        if ((cat = ser->child("c:cat"))) break;
    if (!cat) return out;
    const El* holder = nullptr;
    for (std::string_view n : {"c:strCache", "c:numCache", "c:strLit", "c:numLit"})
        if ((holder = cat->find(n))) break;
    if (!holder) return out;
    std::optional<std::string> code;
    if (const El* f = holder->child("c:formatCode")) {
        std::string t = f->text();
        std::string lower;
        for (char ch : t) lower += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
        // "General" in any letter case is treated as having no format, so the cached text is used
        // as it stands.
        if (!t.empty() && lower != "general") code = std::move(t);
    }
    for (const auto& t : pts(*holder, kMaxListPoints)) {
        std::string label;
        // A missing point still adds an empty label, which keeps the labels in step with the value
        // indices. Text that does not read as a number is kept even when there is a format code.
        if (t) {
            auto v = code ? decimal_number(*t) : std::nullopt;
            label = v ? category_text(*code, date1904, *v, 1) : *t;
        }
        out.push_back(cut(std::move(label), kMaxText));
    }
    return out;
}

std::optional<std::string_view> ax_pos(const El& ax) {
    const El* p = ax.child("c:axPos");
    return p ? p->attr("val") : std::nullopt;
}

}  // namespace

// A null element is allowed and gives a default AxisInfo, so parse can pass on whatever it found
// for charts that have no axes, such as pies.
AxisInfo axis(const El* el) {
    AxisInfo a;
    if (!el) return a;
    if (const El* d = el->child("c:delete"))
        a.deleted = truthy(d->attr("val").value_or(""));
    else
        a.deleted = false;
    a.major_grid = el->child("c:majorGridlines") != nullptr;
    a.line = true;
    if (const El* sp = el->child("c:spPr"))
        if (const El* ln = sp->child("a:ln"); ln && ln->child("a:noFill")) a.line = false;
    if (const El* cb = el->child("c:crossBetween"))
        a.mid_cat = cb->attr("val") == std::optional<std::string_view>("midCat");
    if (const El* sc = el->child("c:scaling")) {
        if (const El* m = sc->child("c:min")) a.min = decimal_number(m->attr("val").value_or(""));
        if (const El* m = sc->child("c:max")) a.max = decimal_number(m->attr("val").value_or(""));
    }
    // A format linked to the source is left unset here, which makes parse fall back to the format
    // code of the first series that has one.
    if (const El* nf = el->child("c:numFmt"))
        if (nf->attr("sourceLinked") != std::optional<std::string_view>("1"))
            if (auto code = nf->attr("formatCode")) a.format = std::string(*code);
    return a;
}

// Builds the chart from the first plot in the plot area; further plots of a combined chart are not
// read. There is no result without a plot, when the first plot is of an unknown kind, or when it
// has no series. The order inside matters: series are read, cut and padded to one length, labels
// are saved, and only then are values rescaled.
std::optional<Chart> parse(const El& root, const std::vector<Rgb>& theme) {
    auto ps = chart_spec::plots(root);
    if (ps.empty()) return std::nullopt;
    const El& plot = *ps[0];
    auto type = chart_spec::plot_type(plot);
    if (!type) return std::nullopt;
    Chart c;
    using doc::chart::ChartType;
    switch (*type) {
    case ChartType::column:
    case ChartType::columnStacked:
    case ChartType::bar:
    case ChartType::barStacked:
        c.plot = Plot::bar;
        break;
    case ChartType::line:
        c.plot = Plot::line;
        break;
    case ChartType::area:
        c.plot = Plot::area;
        break;
    case ChartType::pie:
        c.plot = Plot::pie;
        break;
    case ChartType::doughnut:
        c.plot = Plot::doughnut;
        break;
    case ChartType::scatter:
        c.plot = Plot::scatter;
        break;
    }
    bool round = c.plot == Plot::pie || c.plot == Plot::doughnut;
    bool scatter = c.plot == Plot::scatter;
    // Theme entries 4 to 9 are the accents, and each missing one is replaced separately: a theme
    // of six colours supplies the first two, and the other four come from the defaults.
    for (std::size_t i = 0; i < 6; ++i)
        c.palette[i] = 4 + i < theme.size() ? theme[4 + i] : Rgb::from_u32(kDefaultAccents[i]);
    if (const El* d = root.child("c:date1904")) {
        auto v = d->attr("val");
        c.date1904 = !v || truthy(*v);
    }
    if (round) {
        const El* v = plot.child("c:varyColors");
        auto val = v ? v->attr("val") : std::nullopt;
        // For pies and doughnuts colours vary unless the file turns this off, so a missing element
        // or attribute means on.
        c.vary_colors = !val || truthy(*val);
    }
    if (c.plot == Plot::bar || c.plot == Plot::line || c.plot == Plot::area)
        if (const El* g = plot.child("c:grouping")) {
            auto v = g->attr("val").value_or("");
            c.grouping = v == "stacked"          ? Grouping::stacked
                         : v == "percentStacked" ? Grouping::percentStacked
                                                 : Grouping::standard;
        }
    if (c.plot == Plot::bar)
        if (const El* d = plot.child("c:barDir"))
            c.horizontal = d->attr("val") == std::optional<std::string_view>("bar");

    // Series, within a budget of points for the whole chart.
    std::vector<std::optional<bool>> shows;
    std::size_t budget = kMaxChartPoints;
    for (const El* ser : plot.children("c:ser")) {
        if (c.series.size() >= kMaxSeries) break;
        std::optional<bool> show;
        c.series.push_back(read_one(*ser, scatter, theme, std::min(budget, kMaxListPoints), show));
        shows.push_back(show);
        // Each series uses up the longer of its two lists. After ten series of 10000 points the
        // budget is 0, and later series are still recorded with name and colour but without
        // points. Taking the smaller operand keeps the unsigned budget from wrapping.
        budget -= std::min(budget, std::max(c.series.back().values.size(), c.series.back().xs.size()));
    }
    if (c.series.empty()) return std::nullopt;
    c.categories = category_labels(plot, c.date1904);

    std::size_t points = 0;
    // Pies and doughnuts draw only their first series, so its length alone counts; longer later
    // ones are cut to it below.
    if (round || c.series.size() == 1)
        points = c.series[0].values.size();
    else
        for (const auto& s : c.series) points = std::max(points, s.values.size());
    c.points = points = std::max(points, c.categories.size());
    // Padding every series to the common length can cost far more than was read: 256 series of one
    // point beside 10000 categories would take 2.56 million values. Here 100000 / 10000 keeps 10
    // series. Dividing avoids an overflowing product, and the number kept is never above the
    // current one, so resize adds no series.
    if (points > 0 && kMaxChartPoints / points <= c.series.size()) {
        std::size_t keep = std::max<std::size_t>(1, kMaxChartPoints / points);
        c.series.resize(keep);
        shows.resize(keep);
    }
    c.categories.resize(points);
    auto chart_shows = show_values(plot.child("c:dLbls"));
    for (std::size_t si = 0; si < c.series.size(); ++si) {
        Series& s = c.series[si];
        // From here on each series has exactly points entries in values and xs, and the loops
        // below index them unchecked. The point colours are not resized, so their readers must
        // test the index.
        s.values.resize(points);
        s.xs.resize(points);
        s.show_values = shows[si].value_or(chart_shows.value_or(false));
        // Copied before the percent step below overwrites the values, so that labels keep the
        // original numbers and not the fractions.
        if (s.show_values) s.label_values = s.values;
    }
    if (c.grouping == Grouping::percentStacked)
        for (std::size_t i = 0; i < points; ++i) {
            // The total sums magnitudes, so signs survive: 30 and -10 become 0.75 and -0.25. Where
            // all values at a point are zero the result is 0 rather than a division by zero.
            double total = 0;
            for (const auto& s : c.series)
                if (s.values[i]) total += std::abs(*s.values[i]);
            for (auto& s : c.series)
                if (s.values[i]) s.values[i] = total > 0 ? *s.values[i] / total : 0.0;
        }

    // Axes: for scatter charts both are value axes, told apart by their position.
    const El* area = root.child("c:chart")->child("c:plotArea");
    // Both lookups on the way to the plot area can be dereferenced without a test, because a
    // non-empty plot list proves that the two elements exist.
    auto val_axes = area->children("c:valAx");
    const El* cat_el = nullptr;
    const El* val_el = nullptr;
    if (scatter) {
        auto across = [](const El* ax) {
            auto p = ax_pos(*ax);
            return p && (*p == "b" || *p == "t");
        };
        // The horizontal axis is the first one at the bottom or top, else simply the first. The
        // vertical one is the first placed elsewhere, which includes an axis without a position.
        for (const El* ax : val_axes)
            if (across(ax)) {
                cat_el = ax;
                break;
            }
        if (!cat_el && !val_axes.empty()) cat_el = val_axes[0];
        for (const El* ax : val_axes)
            if (!across(ax)) {
                val_el = ax;
                break;
            }
        // When all the axes claim to be horizontal, the first one whose content differs from the
        // chosen axis serves as the value axis.
        if (!val_el && cat_el)
            for (const El* ax : val_axes)
                if (!(*ax == *cat_el)) {
                    val_el = ax;
                    break;
                }
    } else {
        val_el = val_axes.empty() ? nullptr : val_axes[0];
        for (const El* ax : area->els())
            if (ax->name == "c:dateAx" || ax->name == "c:catAx") {
                cat_el = ax;
                break;
            }
    }
    c.cat_axis = axis(cat_el);
    c.val_axis = axis(val_el);
    // The percent format comes first because the values are now fractions, for which the axis or
    // series format no longer fits. Otherwise the axis's own format wins over that of the series.
    if (c.grouping == Grouping::percentStacked) {
        c.value_format = "0%";
    } else if (c.val_axis.format) {
        c.value_format = *c.val_axis.format;
    } else {
        for (const auto& s : c.series)
            if (s.format) {
                c.value_format = *s.format;
                break;
            }
    }
    auto setting = [&](std::string_view name) -> std::optional<std::int64_t> {
        const El* e = plot.child(name);
        return e ? units::int_(e->attr("val").value_or("")) : std::nullopt;
    };
    // Percentages become factors, so a gap width of 150 is stored as 1.5 and an overlap of -25 as
    // -0.25. A missing or unreadable setting leaves the default in place.
    if (auto g = setting("c:gapWidth")) c.gap_width = static_cast<float>(std::clamp<std::int64_t>(*g, 0, 500)) / 100;
    if (auto o = setting("c:overlap")) c.overlap = static_cast<float>(std::clamp<std::int64_t>(*o, -100, 100)) / 100;
    if (const El* tx = root.child("c:txPr"))
        if (const El* def = tx->find("a:defRPr"))
            if (auto sz = units::int_(def->attr("sz").value_or("")))
                c.font_size = static_cast<float>(std::clamp<std::int64_t>(*sz, 600, 2400)) / 100;
    if (const El* sp = area->child("c:spPr")) c.plot_fill = shape_style::shape_paint(sp, nullptr, theme).fill;

    if (const El* chart = root.child("c:chart")) {
        if (const El* title = chart->child("c:title"))
            if (const El* tx = title->child("c:tx")) c.title = chart_spec::rich_text(*tx);
        if (const El* legend = chart->child("c:legend")) {
            const El* pos = legend->child("c:legendPos");
            // A legend without a position stands at the right, and the top right corner counts as
            // top. Without a legend element the field stays unset, which is how legend_entries
            // knows to return nothing.
            auto v = pos ? pos->attr("val").value_or("r") : std::string_view("r");
            using doc::chart::LegendPos;
            c.legend = v == "l"                ? LegendPos::left
                       : v == "t" || v == "tr" ? LegendPos::top
                       : v == "b"              ? LegendPos::bottom
                                               : LegendPos::right;
        }
    }
    return c;
}

// Pies and doughnuts list one entry per category, other plots one per series. Since parse pads the
// categories to the number of points, a slice without a label still gets an entry, named by its
// position from 1.
std::vector<Chart::LegendEntry> Chart::legend_entries() const {
    std::vector<LegendEntry> out;
    if (!legend) return out;
    if (plot == Plot::pie || plot == Plot::doughnut) {
        const Series* first = series.empty() ? nullptr : &series[0];
        for (std::size_t j = 0; j < categories.size(); ++j) {
            LegendEntry e{categories[j].empty() ? std::to_string(j + 1) : categories[j], palette[0]};
            // The order of choice has to match point_color, or a legend swatch would differ from
            // the slice it stands for.
            if (first && j < first->point_colors.size() && first->point_colors[j])
                e.color = *first->point_colors[j];
            else if (vary_colors)
                e.color = palette[j % 6];
            else if (first && first->color)
                e.color = *first->color;
            out.push_back(std::move(e));
        }
        return out;
    }
    for (std::size_t i = 0; i < series.size(); ++i)
        out.push_back({series[i].name.empty() ? "Series " + std::to_string(i + 1) : series[i].name,
                       series[i].color.value_or(palette[i % 6])});
    // Bars list their series in the order they are stacked or laid out from the legend's side.
    using doc::chart::LegendPos;
    // Stacked columns A, B, C with the legend at the side are listed C, B, A, as they stand from
    // the top down; with the legend above or below they stay A, B, C. Unstacked horizontal bars
    // are reversed wherever the legend is.
    bool beside = *legend == LegendPos::right || *legend == LegendPos::left;
    if (plot == Plot::bar &&
        ((!horizontal && grouping != Grouping::standard && beside) || (horizontal && grouping == Grouping::standard)))
        std::reverse(out.begin(), out.end());
    return out;
}

namespace {

struct Box {
    float x, y, w, h;
};

void text(std::vector<GraphicItem>& out, Box b, std::string s, float size, doc::graphic::TextAlign align,
          bool bold = false) {
    TextItem t;
    t.rect = {b.x, b.y, b.w, b.h};
    t.text = doc::chart::clean_text(s);
    t.size = size;
    t.color = Rgb{0x40, 0x40, 0x40};
    t.bold = bold;
    t.align = align;
    // Tested after cleaning, so a text that cleaning leaves empty adds no item.
    if (!t.text.empty()) out.push_back(std::move(t));
}

Rgb series_color(const Chart& c, std::size_t si) { return c.series[si].color.value_or(c.palette[si % 6]); }

// A colour set for the point itself wins, then the palette by point if colours vary, then the
// colour of the series. The palette repeats after six, so the seventh point has the colour of the
// first.
Rgb point_color(const Chart& c, std::size_t si, std::size_t pi) {
    const Series& s = c.series[si];
    if (pi < s.point_colors.size() && s.point_colors[pi]) return *s.point_colors[pi];
    if (c.vary_colors) return c.palette[pi % 6];
    return series_color(c, si);
}

// Draws the first series as filled wedges around the middle of the box. Missing, zero and negative
// values count neither towards the total nor as slices, but they keep their index, so the
// remaining slices still match their legend colours. Without a positive total nothing is drawn.
void pie(const Chart& c, Box b, std::vector<GraphicItem>& out) {
    if (c.series.empty()) return;
    const Series& s = c.series[0];
    double total = 0;
    for (const auto& v : s.values)
        if (v && *v > 0) total += *v;
    if (total <= 0) return;
    float r = std::min(b.w, b.h) / 2;
    float cx = b.x + b.w / 2, cy = b.y + b.h / 2;
    // The first slice starts at twelve o'clock, and as y grows downwards, increasing angles run
    // clockwise.
    double start = -std::numbers::pi / 2;
    for (std::size_t i = 0; i < s.values.size(); ++i) {
        if (!s.values[i] || *s.values[i] <= 0) continue;
        double sweep = *s.values[i] / total * 2 * std::numbers::pi;
        PathItem p;
        p.segs.push_back(PathMove{cx, cy});
        // The arc is made of straight pieces of at most 10 degrees: a sweep of 95 degrees takes 10
        // steps of 9.5. At least one step is needed, as the angle below is divided by the number
        // of steps.
        int steps = std::max(1, static_cast<int>(std::ceil(sweep / (std::numbers::pi / 18))));
        for (int k = 0; k <= steps; ++k) {
            double a = start + sweep * k / steps;
            p.segs.push_back(
                PathLine{cx + r * static_cast<float>(std::cos(a)), cy + r * static_cast<float>(std::sin(a))});
        }
        p.segs.push_back(PathClose{});
        p.fill = point_color(c, 0, i);
        p.stroke = Rgb{255, 255, 255};
        p.stroke_width = 0.75f;
        out.push_back(std::move(p));
        start += sweep;
    }
    // The hole is a white ellipse with half the radius of the ring, painted over the wedges, so it
    // has to be added after them.
    if (c.plot == Plot::doughnut) {
        ShapeItem hole;
        hole.rect = {cx - r / 2, cy - r / 2, r, r};
        hole.kind = doc::para::ShapeKind::ellipse;
        hole.fill = Rgb{255, 255, 255};
        out.emplace_back(std::in_place_type<ShapeItem>, hole);
    }
}

}  // namespace

// Lays out the chart from the outside in: margin, title, legend, then the plot in what remains of
// the box. Items are added in painting order, and a chart that parse cannot read gives an empty
// list.
std::vector<GraphicItem> chart_items(const El& root, const std::vector<Rgb>& theme, float w, float h) {
    std::vector<GraphicItem> out;
    // Written as a negated test so that a NaN size is refused as well as zero and negative ones.
    if (!(w > 0 && h > 0)) return out;
    auto c = parse(root, theme);
    if (!c || c->series.empty()) return out;
    Box b{w * 0.05f, h * 0.05f, w * 0.9f, h * 0.9f};
    if (c->title && !c->title->empty()) {
        // At a height of 100 the title is 7 high and takes 11.2 off the top of the plot box; the
        // limits of 6 and 14 keep it legible in small charts and modest in large ones.
        float size = std::clamp(h * 0.07f, 6.0f, 14.0f);
        text(out, {0, 0, w, size * 1.6f}, *c->title, size, doc::graphic::TextAlign::center);
        b.y += size * 1.6f;
        b.h -= size * 1.6f;
    }
    if (auto entries = c->legend_entries(); !entries.empty()) {
        // Legend at the right: one swatch and name per entry.
        entries.resize(std::min<std::size_t>(entries.size(), 40));
        float lw = w * 0.25f;
        // The box is narrowed first, so that its new right edge is where the legend begins. At a
        // width of 400 it shrinks from 360 to 260, and the legend runs from 280 to 380. The legend
        // is drawn here whichever side the file names; that side affects only the order of the
        // entries.
        b.w -= lw;
        float size = std::clamp(h * 0.05f, 5.0f, 10.0f);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            float y = b.y + static_cast<float>(i) * size * 1.5f;
            ShapeItem sw;
            sw.rect = {b.x + b.w + size, y + size * 0.2f, size * 0.8f, size * 0.8f};
            sw.fill = entries[i].color;
            out.emplace_back(std::in_place_type<ShapeItem>, sw);
            text(out, {b.x + b.w + size * 2.2f, y, lw - size * 2.2f, size * 1.3f}, entries[i].name, size,
                 doc::graphic::TextAlign::left);
        }
    }
    // Title and legend can use up a small box: at a height of 10 the title needs 9.6 of the 9
    // available. What has been placed so far is then returned without a plot.
    if (!(b.w > 0 && b.h > 0)) return out;
    if (c->plot == Plot::pie || c->plot == Plot::doughnut)
        pie(*c, b, out);
    else
        cartesian(out, *c, {b.x, b.y, b.w, b.h});
    return out;
}

}  // namespace quirewell::docx::read::chart
