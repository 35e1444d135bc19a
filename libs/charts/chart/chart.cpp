// Chart parts: their series and layout, and the items that draw them.
#include "charts/chart/chart.hpp"
#include "base/ascii.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "charts/chart/format.hpp"
#include "charts/drawingml/color.hpp"
#include "charts/drawingml/shape_style.hpp"
#include "charts/drawingml/units.hpp"
#include "charts/drawingml/units_internal.hpp"
#include "doc/drawing/chart.hpp"

namespace quirewell::charts::chart {

using doc::graphic::GraphicItem;
using doc::graphic::PathClose;
using doc::graphic::PathItem;
using doc::graphic::PathLine;
using doc::graphic::PathMove;
using doc::graphic::ShapeItem;
using doc::graphic::TextItem;
using doc::props::Rgb;

namespace {

// Stand in for accent colours the theme does not supply. Users of the palette index it modulo 6.
constexpr std::uint32_t kDefaultAccents[6] = {0x156082, 0xE97132, 0x196B24, 0x0F9ED5, 0xA02B93, 0x4EA72E};
// These four limits bound the memory and drawing work a file can ask for: series in a chart,
// points in one list, points in the whole chart, and characters in a name, label or title.
constexpr std::size_t kMaxSeries = 256;
constexpr std::size_t kMaxListPoints = 10000;
constexpr std::size_t kMaxChartPoints = 100000;
constexpr std::size_t kMaxText = 200;
// The automatic title of a chart that has no single named series to take its title from.

bool truthy(std::string_view v) {
    // Anything but "true" and "1" counts as false, the empty text included, so callers must handle
    // a missing attribute themselves when it should mean yes.
    v = base::trim_ascii_space(v);
    return v == "true" || v == "1";
}

// The first `n` characters of a text.
std::string cut(std::string s, std::size_t n) {
    std::size_t chars = 0;
    // Counts only bytes that begin a UTF-8 character, so the cut never lands inside one. With n =
    // 2, "aéb" is cut at the `b`, which leaves three bytes.
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == n) {
            s.resize(i);
            break;
        }
    return s;
}

// The point texts of a cache or literal, at their indices; none where a point is missing.
std::vector<std::optional<std::string>> pts(const El& holder, std::size_t limit) {
    std::vector<std::optional<std::string>> out;
    // The declared count sizes the list first, so missing points at the end still hold a place. A
    // count above the limit is capped before anything is allocated.
    if (const El* count = holder.child("c:ptCount"))
        if (auto n = units::int_(count->attr("val").value_or("")); n && *n >= 0)
            out.resize(static_cast<std::size_t>(std::min<std::int64_t>(*n, static_cast<std::int64_t>(limit))));
    for (const El* pt : holder.children("c:pt")) {
        auto idx = units::int_(pt->attr("idx").value_or(""));
        // An index at or past the limit is dropped, so one stray point cannot force a huge list.
        if (!idx || *idx < 0 || static_cast<std::uint64_t>(*idx) >= limit) continue;
        auto i = static_cast<std::size_t>(*idx);
        // The declared count may be too small or absent; the list then grows to reach the point.
        if (i >= out.size()) out.resize(i + 1);
        const El* v = pt->child("c:v");
        out[i] = v ? std::optional<std::string>(v->text()) : std::nullopt;
    }
    return out;
}

// The values of one data reference with the number format stored beside them. A missing point is
// an empty slot, so positions stay aligned with the categories.
struct Numbers {
    std::vector<std::optional<double>> values;
    std::optional<std::string> format;
};

// The numeric points of a data reference ("c:val", "c:yVal", "c:xVal") and their format code.
Numbers numbers(const El* data, std::size_t limit) {
    Numbers out;
    if (!data) return out;
    // Cached values come before literal ones; with neither, the result is empty and has no format.
    const El* holder = data->find("c:numCache");
    if (!holder) holder = data->find("c:numLit");
    if (!holder) return out;
    if (const El* f = holder->child("c:formatCode"))
        if (auto t = f->text(); !t.empty()) out.format = std::move(t);
    // Text that does not parse as a number becomes a gap in place and does not shift the points
    // after it.
    for (const auto& t : pts(*holder, limit)) out.values.push_back(t ? units::decimal_number(*t) : std::nullopt);
    return out;
}

// Whether a data-label element asks for the values: unset when it says nothing.
std::optional<bool> show_values(const El* dlbls) {
    // An empty element counts as silent, which lets the caller fall back to the setting of the
    // whole chart.
    if (!dlbls || dlbls->els().empty()) return std::nullopt;
    if (const El* d = dlbls->child("c:delete"))
        if (auto v = d->attr("val"); v && truthy(*v)) return false;
    if (const El* v = dlbls->child("c:showVal")) {
        auto val = v->attr("val");
        // A c:showVal without a value means yes; only a value that is present and not true
        // switches the labels off.
        return !val || truthy(*val);
    }
    return std::nullopt;
}

// The outline a shape-properties element draws: its line's own colour and width; nothing when
// the line is switched off or has no colour of its own. Pie and doughnut slices draw it too:
// filled alone, the white edges a file sets between its slices are gone, and neighbouring slices
// of like colours run together (test_charts.docx against the office suite's drawing).
std::optional<Outline> outline_of(const El* sp_pr, const std::vector<Rgb>& theme) {
    const El* ln = sp_pr ? sp_pr->child("a:ln") : nullptr;
    if (!ln || ln->child("a:noFill")) return std::nullopt;
    auto paint = shape_style::shape_paint(sp_pr, nullptr, theme);
    if (!paint.stroke) return std::nullopt;
    return Outline{*paint.stroke, std::clamp(paint.stroke_width, 0.0f, 20.0f)};
}

}  // namespace

// Reads one series on its own. Lists still have the lengths the file gives them, up to `limit`;
// Chart::parse later brings them to a common length and settles what depends on the whole chart.
Series Series::parse(const El& ser, bool scatter, const std::vector<Rgb>& theme, std::size_t limit) {
    Series s;
    if (const El* tx = ser.child("c:tx"))
        if (const El* v = tx->find("c:v")) s.name = cut(std::string(base::trim_ascii_space(v->text())), kMaxText);
    const El* sp = ser.child("c:spPr");
    const El* ln = sp ? sp->child("a:ln") : nullptr;
    // The series' own fill, else its line's colour, else its marker's fill.
    if (sp) s.color = drawing_color::fill_colour(*sp, theme);
    if (!s.color && ln) s.color = drawing_color::fill_colour(*ln, theme);
    // With no colour found in any of the three places the field stays unset, and series_color()
    // picks one from the palette by the position of the series.
    if (!s.color)
        if (const El* marker = ser.child("c:marker"))
            if (const El* marker_sp = marker->child("c:spPr")) s.color = drawing_color::fill_colour(*marker_sp, theme);
    if (ln)
        if (auto w = ln->attr("w"))
            if (auto pt = units::measure(*w, units::emus)) s.width = std::clamp(*pt, 0.0f, 20.0f);
    s.line = !(ln && ln->child("a:noFill"));
    auto vals = numbers(ser.child(scatter ? "c:yVal" : "c:val"), limit);
    s.values = std::move(vals.values);
    s.format = std::move(vals.format);
    if (scatter) {
        auto xs = numbers(ser.child("c:xVal"), limit);
        s.x_format = std::move(xs.format);
        s.xs = std::move(xs.values);
        // Without x values the points are numbered from 1, so three values are placed at 1, 2 and
        // 3.
        if (s.xs.empty())
            for (std::size_t i = 0; i < s.values.size(); ++i) s.xs.push_back(static_cast<double>(i + 1));
    }
    s.outline = outline_of(sp, theme);
    s.point_colors.resize(s.values.size());
    // Each point starts with the outline of the series, and the point elements below override
    // single entries.
    s.point_outlines.assign(s.values.size(), s.outline);
    for (const El* dpt : ser.children("c:dPt")) {
        const El* idx_el = dpt->child("c:idx");
        auto idx = units::int_(idx_el ? idx_el->attr("val").value_or("") : "");
        // Point elements may name an index outside the values that were read, so the range is
        // checked before either list is written.
        if (idx && *idx >= 0 && static_cast<std::size_t>(*idx) < s.point_colors.size()) {
            const El* point_sp = dpt->child("c:spPr");
            // A later point element for the same index replaces the colour, with none when it gives none.
            s.point_colors[static_cast<std::size_t>(*idx)] =
                point_sp ? drawing_color::fill_colour(*point_sp, theme) : std::nullopt;
            const El* point_ln = point_sp ? point_sp->child("a:ln") : nullptr;
            // A point's own line (switched off included) replaces the series' outline.
            s.point_outlines[static_cast<std::size_t>(*idx)] = point_ln ? outline_of(point_sp, theme) : s.outline;
        }
    }
    // Only the series' own setting is known here; Chart::parse sets the field again with the
    // chart's default. The call is qualified because the member of the same name hides the
    // function.
    s.show_values = chart::show_values(ser.child("c:dLbls")).value_or(false);
    return s;
}

// Reads series in document order under one budget of points. Chart::parse relies on that order to
// match each result with its element again.
std::vector<Series> read_series(const std::vector<const El*>& children, bool scatter, const std::vector<Rgb>& theme) {
    std::vector<Series> out;
    std::size_t budget = kMaxChartPoints;
    for (const El* ser : children) {
        if (ser->name != "c:ser") continue;
        if (out.size() >= kMaxSeries) break;
        // Ten series of 10000 points use up the budget of 100000. An eleventh is still read with a
        // limit of 0, which keeps its name and colour but gives it no points.
        out.push_back(Series::parse(*ser, scatter, theme, std::min(budget, kMaxListPoints)));
        // The longer of the two lists is charged. The inner min keeps the unsigned budget from
        // wrapping below zero.
        budget -= std::min(budget, std::max(out.back().values.size(), out.back().xs.size()));
    }
    return out;
}

namespace {

// The category labels, formatted with the cache's number format where the points are numbers.
std::vector<std::string> labels(const El& plot, bool date1904) {
    std::vector<std::string> out;
    const El* cat = nullptr;
    // The first series that has categories supplies the labels for the whole chart.
    for (const El* ser : plot.children("c:ser"))
        if ((cat = ser->child("c:cat"))) break;
    if (!cat) return out;
    const El* holder = nullptr;
    // Caches are tried before literals, and text before numbers within each.
    for (std::string_view n : {"c:strCache", "c:numCache", "c:strLit", "c:numLit"})
        if ((holder = cat->find(n))) break;
    if (!holder) return out;
    std::optional<std::string> code;
    if (const El* f = holder->child("c:formatCode")) {
        std::string t = f->text();
        std::string lower;
        for (char ch : t) lower += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
        // "General" in any letter case means no special format, so the stored text is shown as it
        // is.
        if (!t.empty() && lower != "general") code = std::move(t);
    }
    for (const auto& t : pts(*holder, kMaxListPoints)) {
        std::string label;
        if (t) {
            // With a format code, text that parses as a number is formatted; any other text passes
            // through unchanged.
            auto v = code ? units::decimal_number(*t) : std::nullopt;
            label = v ? category_text(*code, date1904, *v, 1) : *t;
        }
        // A missing point adds an empty label and not nothing, so label i still belongs to point
        // i.
        out.push_back(cut(std::move(label), kMaxText));
    }
    return out;
}

std::optional<std::string_view> ax_pos(const El& ax) {
    const El* p = ax.child("c:axPos");
    return p ? p->attr("val") : std::nullopt;
}

// The label size of the chart space's text properties, 6 to 24 pt; 9 without one.
float label_size(const El& root) {
    if (const El* tx = root.child("c:txPr"))
        if (const El* def = tx->find("a:defRPr"))
            if (auto sz = units::int_(def->attr("sz").value_or("")))
                return static_cast<float>(std::clamp<std::int64_t>(*sz, 600, 2400)) / 100;
    return 9;
}

// The text of every a:t below a rich-text body, in document order, joined without separators.
void rich_into(const El& el, std::string& out) {
    // Goes down through every other element, so text split over several runs and paragraphs ends
    // up in one string.
    for (const El* c : el.els()) {
        if (c->name == "a:t")
            out += c->text();
        else
            rich_into(*c, out);
    }
}

// The chart's title: its own text, else the automatic title unless that was deleted; none
// without a title element. The automatic title is the name of a chart's only series; a chart of
// several series, or of one without a name, has none.
std::optional<std::string> title_of(const El& chart, const std::vector<Series>& series) {
    std::optional<std::string> automatic;
    const El* deleted = chart.child("c:autoTitleDeleted");
    auto dv = deleted ? deleted->attr("val") : std::nullopt;
    if (!(dv && truthy(*dv)))
        if (series.size() == 1 && !series[0].name.empty()) automatic = series[0].name;
    const El* title = chart.child("c:title");
    // A missing title element outranks the automatic title: a lone named series gives a title only
    // when c:title exists.
    if (!title) return std::nullopt;
    const El* tx = title->child("c:tx");
    if (!tx) return automatic;
    std::string text;
    if (const El* rich = tx->child("c:rich"))
        rich_into(*rich, text);
    else if (const El* v = tx->find("c:v"))
        text = v->text();
    text = cut(std::string(base::trim_ascii_space(text)), kMaxText);
    // A title of nothing but spaces is empty after trimming and is treated like one without text.
    if (text.empty()) return automatic;
    return text;
}

}  // namespace

// Collects what the drawing needs from one axis element. Without an element the defaults of
// AxisInfo are returned untouched, which is how a chart that lacks an axis passes through here.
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
        // A limit that does not parse stays unset, the same as one the file never gave.
        if (const El* m = sc->child("c:min")) a.min = units::decimal_number(m->attr("val").value_or(""));
        if (const El* m = sc->child("c:max")) a.max = units::decimal_number(m->attr("val").value_or(""));
    }
    // A format marked as linked to the source is left unset here, so Chart::parse goes on to the
    // format stored with the series.
    if (const El* nf = el->child("c:numFmt"))
        if (nf->attr("sourceLinked") != std::optional<std::string_view>("1"))
            if (auto code = nf->attr("formatCode")) a.format = std::string(*code);
    return a;
}

// Also serves as the test for what can be drawn: Chart::parse chooses its plot with it, and
// chart_items() uses it to tell a chart without series from one of another kind.
std::optional<Kind> kind_of(std::string_view name) {
    if (name == "c:barChart") return Kind::bar;
    if (name == "c:lineChart") return Kind::line;
    if (name == "c:areaChart") return Kind::area;
    if (name == "c:pieChart") return Kind::pie;
    if (name == "c:doughnutChart") return Kind::doughnut;
    if (name == "c:scatterChart") return Kind::scatter;
    return std::nullopt;
}

// Turns the chart part into one self-contained description. The order matters: series and
// categories are read first, then brought to equal length, then copied for the labels, and only
// then scaled. Gives nothing when there is no plot area, no plot of a drawable kind or no series.
std::optional<Chart> Chart::parse(const El& root, const std::vector<Rgb>& theme) {
    const El* chart_el = root.child("c:chart");
    const El* plot_area = chart_el ? chart_el->child("c:plotArea") : nullptr;
    if (!plot_area) return std::nullopt;
    // The first plot of a kind that is drawn; other kinds before it are passed over and the
    // second half of a combination chart is left out.
    const El* plot_el = nullptr;
    Chart c;
    for (const El* e : plot_area->els())
        if (auto kind = kind_of(e->name)) {
            plot_el = e;
            c.kind = *kind;
            break;
        }
    if (!plot_el) return std::nullopt;
    const El& plot = *plot_el;
    bool round = c.kind == Kind::pie || c.kind == Kind::doughnut;
    bool scatter = c.kind == Kind::scatter;
    // Theme slots 4 to 9 replace the built-in accents one by one, so a short theme still leaves
    // six usable colours.
    for (std::size_t i = 0; i < 6; ++i)
        c.palette[i] = 4 + i < theme.size() ? theme[4 + i] : Rgb::from_u32(kDefaultAccents[i]);
    if (const El* d = root.child("c:date1904")) {
        auto v = d->attr("val");
        c.date1904 = !v || truthy(*v);
    }
    if (round) {
        const El* v = plot.child("c:varyColors");
        auto val = v ? v->attr("val") : std::nullopt;
        // Slices vary in colour unless the file says otherwise: a missing element or value counts
        // as yes.
        c.vary_colors = !val || truthy(*val);
    }
    if (c.kind == Kind::bar || c.kind == Kind::line || c.kind == Kind::area)
        if (const El* g = plot.child("c:grouping")) {
            auto v = g->attr("val").value_or("");
            // Any other word, or none, becomes standard grouping.
            c.grouping = v == "stacked"          ? Grouping::stacked
                         : v == "percentStacked" ? Grouping::percentStacked
                                                 : Grouping::standard;
        }
    if (c.kind == Kind::bar)
        if (const El* d = plot.child("c:barDir"))
            c.horizontal = d->attr("val") == std::optional<std::string_view>("bar");

    // Holds the same elements in the same order as c.series, so index si below refers to one
    // series in both lists.
    const auto sers = plot.children("c:ser");
    c.series = read_series(plot.els(), scatter, theme);
    if (c.series.empty()) return std::nullopt;
    c.categories = labels(plot, c.date1904);

    std::size_t points = 0;
    // A pie or doughnut draws only its first series, so the length of the others must not add
    // points.
    if (round || c.series.size() == 1)
        points = c.series[0].values.size();
    else
        for (const auto& s : c.series) points = std::max(points, s.values.size());
    c.points = points = std::max(points, c.categories.size());
    // Point counts are evened out below, so the cost is series times points. With 50 series of
    // 5000 points, 100000 / 5000 = 20 is at most 50, and the first 20 series are kept.
    if (points > 0 && kMaxChartPoints / points <= c.series.size()) {
        std::size_t keep = std::max<std::size_t>(1, kMaxChartPoints / points);
        c.series.resize(keep);
    }
    // From here on the categories and the value lists of all series have `points` entries, so the
    // loops below can index them without a range check. The colours and outlines of the points
    // keep their own length and still need one.
    c.categories.resize(points);
    auto chart_shows = show_values(plot.child("c:dLbls"));
    for (std::size_t si = 0; si < c.series.size(); ++si) {
        Series& s = c.series[si];
        s.values.resize(points);
        s.xs.resize(points);
        // The series' own setting wins, then that of the plot, and with neither there are no
        // labels.
        s.show_values = show_values(sers[si]->child("c:dLbls")).value_or(chart_shows.value_or(false));
        // Copied before the scaling below, so the labels of a percent-stacked chart still show the
        // numbers from the file.
        if (s.show_values) s.label_values = s.values;
    }
    // Each value becomes its share of the absolute sum at that point: 30 and -10 give 0.75 and
    // -0.25. A sum of zero gives 0 and avoids a division by zero.
    if (c.grouping == Grouping::percentStacked)
        for (std::size_t i = 0; i < points; ++i) {
            double total = 0;
            for (const auto& s : c.series)
                if (s.values[i]) total += std::abs(*s.values[i]);
            for (auto& s : c.series)
                if (s.values[i]) s.values[i] = total > 0 ? *s.values[i] / total : 0.0;
        }

    // Axes: for scatter charts both are value axes, told apart by their position.
    const El* area = root.child("c:chart")->child("c:plotArea");
    auto val_axes = area->children("c:valAx");
    const El* cat_el = nullptr;
    const El* val_el = nullptr;
    if (scatter) {
        auto across = [](const El* ax) {
            auto p = ax_pos(*ax);
            return p && (*p == "b" || *p == "t");
        };
        // An axis at the bottom or top carries the x values, wherever it stands in the document.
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
        if (!val_el && cat_el)
            for (const El* ax : val_axes)
                if (!(*ax == *cat_el)) {
                    val_el = ax;
                    break;
                }
    } else {
        // Other kinds use the first value axis; further ones, such as a secondary axis, are not
        // read.
        val_el = val_axes.empty() ? nullptr : val_axes[0];
        for (const El* ax : area->els())
            if (ax->name == "c:dateAx" || ax->name == "c:catAx") {
                cat_el = ax;
                break;
            }
    }
    c.cat_axis = axis(cat_el);
    c.val_axis = axis(val_el);
    // Percent stacking has replaced the values by shares, so the formats given in the file no
    // longer fit them. Otherwise the axis format comes first, then that of the first series that
    // has one.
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
    // Gives nothing for a missing or unreadable setting, so the member keeps its default.
    auto setting = [&](std::string_view name) -> std::optional<std::int64_t> {
        const El* e = plot.child(name);
        return e ? units::int_(e->attr("val").value_or("")) : std::nullopt;
    };
    // The file gives percentages and the members hold fractions: 75 becomes 0.75, and 95 is first
    // brought down to 90. The gap and the overlap are converted in the same way.
    if (auto v = setting("c:holeSize")) c.hole = static_cast<float>(std::clamp<std::int64_t>(*v, 10, 90)) / 100;
    if (auto v = setting("c:firstSliceAng"))
        c.first_slice_angle = static_cast<double>(std::clamp<std::int64_t>(*v, 0, 360));
    if (auto g = setting("c:gapWidth")) c.gap_width = static_cast<float>(std::clamp<std::int64_t>(*g, 0, 500)) / 100;
    if (auto o = setting("c:overlap")) c.overlap = static_cast<float>(std::clamp<std::int64_t>(*o, -100, 100)) / 100;
    c.font_size = label_size(root);
    if (const El* sp = area->child("c:spPr")) c.plot_fill = drawing_color::fill_colour(*sp, theme);

    if (const El* chart = root.child("c:chart")) {
        c.title = title_of(*chart, c.series);
        if (const El* legend = chart->child("c:legend")) {
            const El* pos = legend->child("c:legendPos");
            // A legend without a position goes to the right. One in the top right corner ("tr") is
            // laid out as a row above the plot.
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

// Lists names and colours in the order they are shown. Pies and doughnuts have one entry for each
// category, other kinds one for each series; a chart without a legend has none.
std::vector<Chart::LegendEntry> Chart::legend_entries() const {
    std::vector<LegendEntry> out;
    if (!legend) return out;
    if (kind == Kind::pie || kind == Kind::doughnut) {
        const Series* first = series.empty() ? nullptr : &series[0];
        for (std::size_t j = 0; j < categories.size(); ++j) {
            // A category without a label is shown by its number, counted from 1.
            LegendEntry e{categories[j].empty() ? std::to_string(j + 1) : categories[j], palette[0]};
            // Takes the colour in the same order of preference as point_color(), so a legend
            // swatch matches its slice.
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
    // A stacked column grows upwards, so a legend beside it is reversed to put the top segment
    // first. Horizontal bars in standard grouping are reversed wherever the legend stands; the
    // remaining cases keep the file's order.
    bool beside = *legend == LegendPos::right || *legend == LegendPos::left;
    if (kind == Kind::bar &&
        ((!horizontal && grouping != Grouping::standard && beside) || (horizontal && grouping == Grouping::standard)))
        std::reverse(out.begin(), out.end());
    return out;
}

namespace {

using doc::graphic::ItemRect;
using doc::graphic::PathCubic;
using doc::graphic::TextAlign;

constexpr float kMargin = 6;  // round the drawing, and under the title
constexpr float kTitleSize = 14;
constexpr float kLineHeight = 1.3f;  // lines are 1.3 × the size apart
constexpr Rgb kTextColor{89, 89, 89};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kFrameColor{191, 191, 191};
constexpr float kFrameWidth = 0.75f;
constexpr float kSwatch = 7;
// Added to the text width wherever an entry is measured and used again where its text is placed.
// The two uses must agree, or names run into their neighbours.
constexpr float kSwatchRoom = kSwatch + 4;  // swatch and the gap before its text
constexpr float kEntryGap = 10;             // between the entries of a legend row
constexpr std::size_t kMaxLegendRows = 3;
constexpr float kLegendNameShare = 0.4f;  // of the plot width
// As a share of the radius; it sets the labels of a pie nearer the rim than the centre.
constexpr float kPieLabelRadius = 0.65f;
constexpr float kPieGap = 2;
constexpr int kMaxArcSegments = 16;

// A rectangle given by its top left corner and its size. The legend functions take one by
// reference and shrink it to the room left for the plot.
struct Box {
    float x, y, w, h;
};

void text(std::vector<GraphicItem>& out, Box b, std::string s, TextAlign align, bool bold, float size) {
    TextItem t;
    t.rect = {b.x, b.y, b.w, b.h};
    t.text = spaced_controls(s);
    t.size = size;
    t.color = kTextColor;
    t.bold = bold;
    t.align = align;
    out.emplace_back(std::move(t));
}

void swatch(std::vector<GraphicItem>& out, float x, float y, float line, Rgb color) {
    ShapeItem sw;
    // Centres the square on the text line: with a line of 11.7 it starts 2.35 below the top.
    sw.rect = {x, y + (line - kSwatch) / 2, kSwatch, kSwatch};
    sw.fill = color;
    out.emplace_back(std::in_place_type<ShapeItem>, sw);
}

// The chart's background rectangle from the chart space's shape properties.
void backdrop(std::vector<GraphicItem>& out, const El& root, const std::vector<Rgb>& theme, float w, float h) {
    ShapeItem r;
    r.rect = {0, 0, w, h};
    r.stroke_width = kFrameWidth;
    // A chart space without shape properties gets a plain white background and no border.
    const El* sp = root.child("c:spPr");
    if (!sp) {
        r.fill = kWhite;
        out.emplace_back(std::in_place_type<ShapeItem>, r);
        return;
    }
    // Only an explicit "no fill" leaves the background open; a fill that yields no colour falls
    // back to white.
    if (!sp->child("a:noFill")) r.fill = drawing_color::fill_colour(*sp, theme).value_or(kWhite);
    if (const El* ln = sp->child("a:ln")) {
        r.stroke = drawing_color::fill_colour(*ln, theme);
        if (auto v = ln->attr("w"))
            if (auto pt = units::measure(*v, units::emus); pt && std::isfinite(*pt))
                r.stroke_width = std::clamp(*pt, 0.0f, 20.0f);
    }
    // With neither fill nor border there is nothing to draw, and no item is added.
    if (r.fill || r.stroke) out.emplace_back(std::in_place_type<ShapeItem>, r);
}

Rgb series_color(const Chart& c, std::size_t si) { return c.series[si].color.value_or(c.palette[si % 6]); }

// The point's own colour comes first, then the palette by point when colours vary, then the colour
// of the series. The index is checked because the colour list can be shorter than the padded
// values.
Rgb point_color(const Chart& c, std::size_t si, std::size_t pi) {
    const Series& s = c.series[si];
    if (pi < s.point_colors.size() && s.point_colors[pi]) return *s.point_colors[pi];
    if (c.vary_colors) return c.palette[pi % 6];
    return series_color(c, si);
}

struct Centre {
    double x, y;
};

// The point at angle t (clockwise from 12 o'clock) on a circle.
std::pair<double, double> on_circle(Centre c, double r, double t) {
    // Sine goes with x and cosine with -y because y grows downwards: angle 0 is the top, and a
    // quarter turn is the rightmost point.
    return {c.x + r * std::sin(t), c.y - r * std::cos(t)};
}

// Cubic segments along a circle from angle a0 to a1, from the path's current point.
void arc(std::vector<doc::graphic::PathSeg>& segs, Centre c, double r, double a0, double a1) {
    double span = a1 - a0;
    if (!std::isfinite(span)) return;
    // One segment for each quarter turn or part of one, since a single cubic follows a longer arc
    // poorly. At least one is used, so the division below is never by zero.
    int n =
        static_cast<int>(std::clamp(std::ceil(std::fabs(span) / (std::numbers::pi / 2)), 1.0, double(kMaxArcSegments)));
    double d = span / n;
    // Handle length for a cubic that follows a circle: for a quarter turn 4/3 * tan(22.5°) is
    // about 0.5523 of the radius.
    double k = 4.0 / 3.0 * std::tan(d / 4) * r;
    for (int i = 0; i < n; ++i) {
        double t0 = a0 + i * d, t1 = t0 + d;
        auto [x0, y0] = on_circle(c, r, t0);
        auto [x1, y1] = on_circle(c, r, t1);
        segs.push_back(PathCubic{float(x0 + k * std::cos(t0)), float(y0 + k * std::sin(t0)),
                                 float(x1 - k * std::cos(t1)), float(y1 - k * std::sin(t1)), float(x1), float(y1)});
    }
}

void fill(std::vector<GraphicItem>& out, std::vector<doc::graphic::PathSeg> segs, Rgb color,
          const std::optional<Outline>& outline = std::nullopt) {
    if (segs.empty()) return;
    PathItem p;
    p.segs = std::move(segs);
    p.fill = color;
    // An outline of width zero is left out, so no stroke is set at all.
    if (outline && outline->width > 0) {
        p.stroke = outline->color;
        p.stroke_width = outline->width;
    }
    out.push_back(std::move(p));
}

// The outline of one point: its own, else the series'.
std::optional<Outline> point_outline(const Series& s, std::size_t pi) {
    // An entry that is present but empty means the point has no outline; the series' outline steps
    // in only past the end of the list.
    return pi < s.point_outlines.size() ? s.point_outlines[pi] : s.outline;
}

// Draws the first series as slices running clockwise, each starting where the one before it ended.
// Labels are collected on the way and drawn last, so that no later slice covers them.
void pie(const Chart& c, Box b, std::vector<GraphicItem>& out) {
    if (c.series.empty()) return;
    const Series& s = c.series[0];
    std::vector<double> values;
    double total = 0;
    for (const auto& v : s.values) {
        // Missing, negative and non-finite values count as zero. They keep their place, so the
        // colours of the other slices do not shift.
        double x = v && std::isfinite(*v) && *v > 0 ? *v : 0;
        values.push_back(x);
        total += x;
    }
    if (!(std::isfinite(total) && total > 0)) return;
    // Keeps a small gap to the edge: a box of 100 by 80 gives 80 / 2 - 2 = 38. Below a radius of 1
    // nothing is drawn.
    double r = std::min(b.w, b.h) / 2.0 - kPieGap;
    if (!(r >= 1)) return;
    Centre centre{b.x + b.w / 2.0, b.y + b.h / 2.0};
    double inner = c.kind == Kind::doughnut ? c.hole * r : 0;
    double start = c.first_slice_angle * std::numbers::pi / 180;
    std::vector<DataLabel> labels;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] <= 0) continue;
        // A slice takes its share of the full turn: 25 out of 100 is a quarter, or pi / 2.
        double end = start + values[i] / total * 2 * std::numbers::pi;
        std::vector<doc::graphic::PathSeg> segs;
        auto [ax, ay] = on_circle(centre, r, start);
        if (c.kind == Kind::doughnut) {
            // A ring slice follows the outer edge, crosses to the inner radius and runs back along
            // it. Both arcs must go in opposite directions for the outline to enclose the ring.
            segs.push_back(PathMove{float(ax), float(ay)});
            arc(segs, centre, r, start, end);
            auto [ix, iy] = on_circle(centre, inner, end);
            segs.push_back(PathLine{float(ix), float(iy)});
            arc(segs, centre, inner, end, start);
        } else {
            segs.push_back(PathMove{float(centre.x), float(centre.y)});
            segs.push_back(PathLine{float(ax), float(ay)});
            arc(segs, centre, r, start, end);
        }
        segs.push_back(PathClose{});
        fill(out, std::move(segs), point_color(c, 0, i), point_outline(s, i));
        if (auto label = label_of(s, i)) {
            // Halfway across the ring for a doughnut: with a radius of 38 and a hole of 0.5 the
            // label sits at 28.5.
            double lr = c.kind == Kind::doughnut ? (inner + r) / 2 : kPieLabelRadius * r;
            auto [lx, ly] = on_circle(centre, lr, (start + end) / 2);
            labels.push_back({std::move(*label), float(lx), float(ly), true});
        }
        start = end;
    }
    draw_data_labels(out, labels, c.font_size, false);
}

// A legend beside the plot, centred vertically; the plot gives up its width.
void side_legend(std::vector<GraphicItem>& out, const std::vector<Chart::LegendEntry>& entries, bool left, float s,
                 Box& plot) {
    float line = kLineHeight * s;
    float fit = plot.h / line;
    // Only whole rows count: a height of 120 with lines of 11.7 fits 10, and later entries are
    // dropped. The test for a finite, positive value comes before the cast, which is undefined for
    // NaN or infinity.
    std::size_t k = std::min<std::size_t>(entries.size(), fit > 0 && std::isfinite(fit) ? std::size_t(fit) : 0);
    if (k == 0) return;
    float t = 0;
    // The widest name among the rows shown sets the width of the column; dropped entries do not
    // count.
    for (std::size_t j = 0; j < k; ++j) t = std::max(t, text_width(entries[j].name, s));
    float L = t + kSwatchRoom;
    float x0 = left ? plot.x : plot.x + plot.w - L;
    float y0 = plot.y + std::max((plot.h - float(k) * line) / 2, 0.0f);
    for (std::size_t j = 0; j < k; ++j) {
        float y = y0 + float(j) * line;
        swatch(out, x0, y, line, entries[j].color);
        text(out, {x0 + kSwatchRoom, y, t + 2, line}, entries[j].name, TextAlign::left, false, s);
    }
    // With the widest name at 40 the legend takes 40 + 11 + 6 = 57, and a plot of 300 keeps 243.
    // The width never falls below 1, so the drawing code has a positive size to work with.
    float lost = L + kMargin;
    float wide = std::max(plot.w - lost, 1.0f);
    if (left) plot.x += lost;
    plot.w = wide;
}

// A legend above or below the plot in up to three centred rows; the plot gives up its height.
void row_legend(std::vector<GraphicItem>& out, const std::vector<Chart::LegendEntry>& entries, bool top, float s,
                Box& plot) {
    float line = kLineHeight * s;
    float half = 0.5f * plot.h / line;
    // Rows may use about half the height, but at least one and at most three are allowed. For a
    // height of 60 and lines of 11.7, half is about 2.56 lines, so two rows.
    std::size_t most = std::min<std::size_t>(
        std::max<std::size_t>(half > 0 && std::isfinite(half) ? std::size_t(half) : 0, 1), kMaxLegendRows);
    struct Row {
        std::vector<std::size_t> entries;
        float width = 0;
    };
    std::vector<Row> rows;
    for (std::size_t j = 0; j < entries.size(); ++j) {
        float ew = text_width(entries[j].name, s) + kSwatchRoom;
        // An entry joins the current row only if it fits with its gap. The first entry of a row is
        // taken even when it is wider than the plot.
        if (!rows.empty() && !rows.back().entries.empty() && rows.back().width + kEntryGap + ew <= plot.w) {
            rows.back().entries.push_back(j);
            rows.back().width += kEntryGap + ew;
            continue;
        }
        // Once the last allowed row is full, all remaining entries are left out, even ones that
        // are short.
        if (rows.size() >= most) break;
        rows.push_back({{j}, ew});
    }
    float r = float(rows.size());
    float y0 = top ? plot.y : plot.y + plot.h - r * line;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        float y = y0 + float(i) * line;
        // The offset is never negative, so a row that is too wide starts at the left edge and not
        // before it.
        float x = plot.x + std::max((plot.w - rows[i].width) / 2, 0.0f);
        for (std::size_t j : rows[i].entries) {
            float tw = text_width(entries[j].name, s);
            swatch(out, x, y, line, entries[j].color);
            text(out, {x + kSwatchRoom, y, tw + 2, line}, entries[j].name, TextAlign::left, false, s);
            // Must advance by the same amounts that were added up for the row width, or the row is
            // no longer centred.
            x += tw + kSwatchRoom + kEntryGap;
        }
    }
    float lost = r * line + kMargin;
    float tall = std::max(plot.h - lost, 1.0f);
    // A legend on top pushes the plot down; one at the bottom only shortens it.
    if (top) plot.y += lost;
    plot.h = tall;
}

// The name of a chart kind that is read but not drawn.
std::string_view kind_name(std::string_view element) {
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
        {"c:radarChart", "Radar chart"},      {"c:stockChart", "Stock chart"},
        {"c:ofPieChart", "Pie of pie chart"}, {"c:bar3DChart", "3-D bar chart"},
        {"c:pie3DChart", "3-D pie chart"},    {"c:bubbleChart", "Bubble chart"},
        {"c:line3DChart", "3-D line chart"},  {"c:area3DChart", "3-D area chart"},
        {"c:surfaceChart", "Surface chart"},  {"c:surface3DChart", "Surface chart"},
    };
    for (const auto& [el, name] : kNames)
        if (el == element) return name;
    // Chart elements missing from the table still get a general name for the note.
    return "Chart";
}

// The inner rectangle, and below the title the plot rectangle; the title drawn when there is one.
Box title_and_plot(std::vector<GraphicItem>& out, const std::optional<std::string>& title, float w, float h) {
    // Both sides stay at least 1, even when the margins alone exceed the drawing.
    Box inner{kMargin, kMargin, std::max(w - 2 * kMargin, 1.0f), std::max(h - 2 * kMargin, 1.0f)};
    if (!title) return inner;
    float line = kLineHeight * kTitleSize;
    text(out, {inner.x, inner.y, inner.w, line}, *title, TextAlign::center, true, kTitleSize);
    // The title line is 1.3 * 14 = 18.2 high, so the plot starts at 6 + 18.2 + 6 = 30.2 and loses
    // 24.2 of its height.
    return {inner.x, inner.y + line + kMargin, inner.w, std::max(inner.h - line - kMargin, 1.0f)};
}

// A frame and a centred note for a chart kind that is read but not drawn.
std::vector<GraphicItem> placeholder(const El& root, const El& plot, const std::vector<Rgb>& theme, float w, float h) {
    std::vector<GraphicItem> out;
    backdrop(out, root, theme, w, h);
    ShapeItem frame;
    frame.rect = {0, 0, w, h};
    frame.stroke = kFrameColor;
    frame.stroke_width = kFrameWidth;
    out.emplace_back(std::in_place_type<ShapeItem>, frame);
    // The caller has already found the plot area inside c:chart, so the element exists here.
    const El& chart = *root.child("c:chart");
    // The series are read only for their names, since a chart with a single named series may take
    // its title from it.
    Box b = title_and_plot(out, title_of(chart, read_series(plot.els(), false, theme)), w, h);
    float s = label_size(root);
    float line = kLineHeight * s;
    std::string note = clip_text(std::string(kind_name(plot.name)) + " (not supported yet)", b.w, s);
    text(out, {kMargin, b.y + std::max((b.h - line) / 2, 0.0f), b.w, line}, note, TextAlign::center, false, s);
    return out;
}

}  // namespace

// Produces the items in painting order: background, title, legend, then the plot in the room they
// leave. Each step hands a smaller rectangle to the next, so the order also decides the layout.
std::vector<GraphicItem> chart_items(const El& root, const std::vector<Rgb>& theme, float w, float h) {
    std::vector<GraphicItem> out;
    // The comparisons fail for NaN, so a size that is not a positive finite number ends here with
    // an empty result.
    if (!(std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0) || root.els().empty()) return out;
    auto c = Chart::parse(root, theme);
    if (!c) {
        const El* chart = root.child("c:chart");
        const El* area = chart ? chart->child("c:plotArea") : nullptr;
        if (!area) return out;
        // This search has to come before the one for placeholders, because the names of drawable
        // kinds end in "Chart" too.
        for (const El* e : area->els())
            if (kind_of(e->name)) return out;  // a chart that could be drawn but has no series
        for (const El* e : area->els())
            if (e->name.size() >= 5 && e->name.ends_with("Chart")) return placeholder(root, *e, theme, w, h);
        return out;
    }
    backdrop(out, root, theme, w, h);
    Box plot = title_and_plot(out, c->title, w, h);
    if (c->legend) {
        auto entries = c->legend_entries();
        // Names are shortened before the layout measures them. The limit is 0.4 of the plot width
        // at this point, so a plot 300 wide allows 120 for each name.
        for (auto& e : entries) e.name = clip_text(e.name, kLegendNameShare * plot.w, c->font_size);
        using doc::chart::LegendPos;
        // Without entries the plot keeps its full size, since no legend function runs to shrink
        // it.
        if (!entries.empty()) {
            if (*c->legend == LegendPos::left || *c->legend == LegendPos::right)
                side_legend(out, entries, *c->legend == LegendPos::left, c->font_size, plot);
            else
                row_legend(out, entries, *c->legend == LegendPos::top, c->font_size, plot);
        }
    }
    if (c->kind == Kind::pie || c->kind == Kind::doughnut)
        pie(*c, plot, out);
    else
        cartesian(out, *c, ItemRect{plot.x, plot.y, plot.w, plot.h});
    return out;
}

}  // namespace quirewell::charts::chart
