// Editable charts written as chart parts, drawn through the chart renderer, and read back from
// the parts written that way.
#include "charts/chart/record.hpp"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <utility>

#include "base/ascii.hpp"
#include "charts/chart/chart.hpp"
#include "xml/limits.hpp"
#include "xml/names.hpp"

namespace quirewell::charts::chart_spec {

using doc::chart::ChartSpec;
using doc::chart::ChartType;
using doc::chart::LegendPos;

namespace {

// The ids of the two axes every chart with axes is written with: the category axis (the
// horizontal value axis of a scatter chart) and the value axis (the vertical one).
constexpr std::string_view kCategoryAxisId = "500000001";
constexpr std::string_view kValueAxisId = "500000002";

// Upper bound on the list point_texts allocates, whatever count a part declares. It is one more
// than the 4000 points describe accepts.
constexpr std::size_t kMaxLiteral = 4001;
// One more than the 255 series describe accepts, so it can stop collecting here and still see that
// there are too many.
constexpr std::size_t kMaxSeriesTaken = 256;

bool is_bar(ChartType t) {
    return t == ChartType::column || t == ChartType::columnStacked || t == ChartType::bar || t == ChartType::barStacked;
}
bool is_round(ChartType t) { return t == ChartType::pie || t == ChartType::doughnut; }

// The four bar and column types share one element. What tells them apart is the c:barDir and
// c:grouping that write_plot puts inside it, and describe reads those two back to recover the
// type.
std::string_view type_element(ChartType t) {
    switch (t) {
    case ChartType::column:
    case ChartType::columnStacked:
    case ChartType::bar:
    case ChartType::barStacked:
        return "c:barChart";
    case ChartType::line:
        return "c:lineChart";
    case ChartType::area:
        return "c:areaChart";
    case ChartType::pie:
        return "c:pieChart";
    case ChartType::doughnut:
        return "c:doughnutChart";
    case ChartType::scatter:
        return "c:scatterChart";
    }
    return "c:barChart";
}

std::string_view legend_val(LegendPos p) {
    switch (p) {
    case LegendPos::right:
        return "r";
    case LegendPos::left:
        return "l";
    case LegendPos::top:
        return "t";
    case LegendPos::bottom:
        return "b";
    }
    return "r";
}

// An unsigned decimal number with an optional leading "+"; values beyond 64 bits saturate.
std::optional<std::uint64_t> unsigned_number(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9') return std::nullopt;
        auto d = static_cast<std::uint64_t>(ch - '0');
        // Tests whether v * 10 + d would pass the maximum without computing it, since unsigned
        // arithmetic would wrap. With v at 1844674407370955161, a digit 5 still fits and gives
        // exactly the maximum, while a digit 6 saturates. A saturated value stays saturated
        // through later digits, which are still checked for being digits.
        v = v > (std::numeric_limits<std::uint64_t>::max() - d) / 10 ? std::numeric_limits<std::uint64_t>::max()
                                                                     : v * 10 + d;
    }
    return v;
}

// A missing element, a missing val and text that is not a number all count as 0. A number too
// large for 64 bits comes back as the maximum here, where declared_count gives 0, so callers have
// to clamp the result before using it as a size.
std::uint64_t count_of(const El* el) {
    if (!el) return 0;
    return unsigned_number(el->attr("val").value_or("")).value_or(0);
}

}  // namespace

namespace detail {

// The point count a series (or a data element of it) declares: the first "c:ptCount" anywhere
// below it, its "val" read as an unsigned decimal number with an optional "+"; 0 when there is
// none, or it is anything else or beyond 64 bits.
std::uint64_t declared_count(const El& el) {
    const El* count = el.find("c:ptCount");
    const auto text = count ? count->attr("val") : std::nullopt;
    if (!text) return 0;
    std::string_view s = *text;
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::uint64_t v = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9') return 0;
        const auto d = static_cast<std::uint64_t>(ch - '0');
        if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return 0;
        v = v * 10 + d;
    }
    return v;
}

// A point value as written: the whole text as a decimal number (sign, fraction, exponent, and
// the words for infinity and not-a-number in any case), not trimmed; nothing when it is not one.
// A number past the range of a double is infinite (or zero when too small), as it reads.
std::optional<double> point_value(std::string_view text) {
    // The parser takes no "+" of its own; a second sign after it is no number.
    std::string_view s = text;
    // "+5" is parsed as "5", while "+" and "+-5" keep their plus and so fail in from_chars, which
    // accepts no leading plus.
    if (s.size() >= 2 && s.front() == '+' && s[1] != '+' && s[1] != '-') s.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text has to be consumed, so "12abc" and " 5" are refused. The check comes before
    // the range check because from_chars sets end past the full number even when the value is out
    // of range. Empty text needs its own test, as end then equals the end of the text.
    if (s.empty() || end != s.data() + s.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // from_chars reports the same error for too large and too small and leaves v untouched, so
        // strtod decides: "1e400" gives infinity, "-1e400" minus infinity, and "1e-400" zero. The
        // fixed "C" locale keeps the decimal point a "." whatever the process locale is, and it is
        // created once. The copy supplies the terminating null that strtod needs.
        static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
        const std::string whole(s);
        return strtod_l(whole.c_str(), nullptr, c_locale);
    }
    if (ec != std::errc()) return std::nullopt;
    return v;
}

}  // namespace detail

using detail::declared_count;
using detail::point_value;

namespace {

// A scatter category as a number: only a finite one. A category such as "inf" or "NaN" read as
// a number would be written as a number literal that holds no such point, losing its text.
std::optional<double> category_number(std::string_view text) {
    auto v = point_value(text);
    if (v && !std::isfinite(*v)) return std::nullopt;
    return v;
}

// The categories of a scatter chart as numbers when every one that is not empty is one.
std::optional<std::vector<std::optional<double>>> numeric_categories(const std::vector<std::string>& cats) {
    // Each output entry keeps the index of its category, with an empty category held as a missing
    // number. {"1", "", "2.5"} gives 1, nothing, 2.5, while {"1", "", "x"} gives no list at all
    // and write_series falls back to text. An empty list counts as numeric.
    std::vector<std::optional<double>> out;
    out.reserve(cats.size());
    for (const auto& c : cats) {
        if (c.empty()) {
            out.emplace_back();
            continue;
        }
        auto v = category_number(c);
        if (!v) return std::nullopt;
        out.push_back(v);
    }
    return out;
}

// Writes one c:ser; i has to be a valid index into chart.series and serves as both its identity
// and its drawing order. The children follow the sequence the chart schema fixes for a series, so
// the styling has to stay before the data and c:smooth after it. Moving one also makes spec_of
// refuse parts written with the earlier order, because same compares children by position.
void write_series(W& w, const ChartSpec& chart, std::size_t i) {
    const auto& s = chart.series[i];
    const std::string idx = std::to_string(i);
    w.open("c:ser");
    w.empty("c:idx", {{"val", idx}});
    w.empty("c:order", {{"val", idx}});
    if (!s.name.empty()) {
        w.open("c:tx");
        w.leaf("c:v", {}, s.name);
        w.close("c:tx");
    }
    if (is_bar(chart.type)) {
        w.empty("c:invertIfNegative", {{"val", "0"}});
    } else if (chart.type == ChartType::line) {
        w.open("c:marker");
        w.empty("c:symbol", {{"val", "none"}});
        w.close("c:marker");
    } else if (chart.type == ChartType::scatter) {
        // The plot is written with the lineMarker style, so the line is given no fill here to
        // leave the points unconnected.
        w.open("c:spPr");
        w.open("a:ln", {{"w", "19050"}});
        w.empty("a:noFill");
        w.close("a:ln");
        w.close("c:spPr");
    }
    if (chart.type == ChartType::scatter) {
        w.open("c:xVal");
        // Numbers are rewritten in the form number_text gives, so a category "1.50" goes out as
        // "1.5".
        if (auto xs = numeric_categories(chart.categories))
            num_lit(w, *xs);
        else
            str_lit(w, chart.categories);
        w.close("c:xVal");
        w.open("c:yVal");
        num_lit(w, s.values);
        w.close("c:yVal");
    } else {
        // The categories belong to the chart, yet they are repeated in full under every series.
        // describe reads them back from the first series alone.
        w.open("c:cat");
        str_lit(w, chart.categories);
        w.close("c:cat");
        w.open("c:val");
        num_lit(w, s.values);
        w.close("c:val");
    }
    if (chart.type == ChartType::line || chart.type == ChartType::scatter) w.empty("c:smooth", {{"val", "0"}});
    w.close("c:ser");
}

// These ids have to match the c:axId of the axes write_plot adds after the plot element, or the
// plot would refer to axes that do not exist. Pie and doughnut plots have no axes and skip this.
void axis_ids(W& w) {
    w.empty("c:axId", {{"val", kCategoryAxisId}});
    w.empty("c:axId", {{"val", kValueAxisId}});
}

// Writes the plot element with its series, then the axes as its siblings inside c:plotArea. Both
// halves choose by chart type and have to agree: a type that gets axis_ids in the first half needs
// its two axes in the switch at the end.
void write_plot(W& w, const ChartSpec& chart) {
    const ChartType t = chart.type;
    const std::string_view el = type_element(t);
    w.open(el);
    if (is_bar(t)) {
        const bool across = t == ChartType::bar || t == ChartType::barStacked;
        const bool stacked = t == ChartType::columnStacked || t == ChartType::barStacked;
        w.empty("c:barDir", {{"val", across ? "bar" : "col"}});
        w.empty("c:grouping", {{"val", stacked ? "stacked" : "clustered"}});
    } else if (t == ChartType::line || t == ChartType::area) {
        w.empty("c:grouping", {{"val", "standard"}});
    } else if (t == ChartType::scatter) {
        w.empty("c:scatterStyle", {{"val", "lineMarker"}});
    }
    // Round charts colour by point, which gives each slice its own colour; the other types colour
    // by series.
    w.empty("c:varyColors", {{"val", is_round(t) ? "1" : "0"}});
    for (std::size_t i = 0; i < chart.series.size(); ++i) write_series(w, chart, i);
    // The labels are set once for the whole plot, not per series. describe takes dataLabels from
    // c:showVal in this same place.
    if (chart.dataLabels) {
        w.open("c:dLbls");
        w.empty("c:showLegendKey", {{"val", "0"}});
        w.empty("c:showVal", {{"val", "1"}});
        w.empty("c:showCatName", {{"val", "0"}});
        w.empty("c:showSerName", {{"val", "0"}});
        w.empty("c:showPercent", {{"val", "0"}});
        w.empty("c:showBubbleSize", {{"val", "0"}});
        w.close("c:dLbls");
    }
    if (is_bar(t)) {
        w.empty("c:gapWidth", {{"val", "150"}});
        // Full overlap puts the bars of a category in one column; without it the stacked segments
        // would be drawn side by side.
        if (t == ChartType::columnStacked || t == ChartType::barStacked) w.empty("c:overlap", {{"val", "100"}});
        axis_ids(w);
    } else if (t == ChartType::line) {
        w.empty("c:marker", {{"val", "1"}});
        axis_ids(w);
    } else if (t == ChartType::area || t == ChartType::scatter) {
        axis_ids(w);
    } else {
        w.empty("c:firstSliceAng", {{"val", "0"}});
        if (t == ChartType::doughnut) w.empty("c:holeSize", {{"val", "50"}});
    }
    w.close(el);

    switch (t) {
    case ChartType::pie:
    case ChartType::doughnut:
        break;
    // A scatter chart has numbers on both axes, so the horizontal one is a value axis too, under
    // the category axis id. Each axis names the other as the one it crosses, and gridlines come
    // from the vertical axis alone.
    case ChartType::scatter:
        value_axis(w, kCategoryAxisId, kValueAxisId, "b", false, "midCat");
        value_axis(w, kValueAxisId, kCategoryAxisId, "l", true, "midCat");
        break;
    // Horizontal bars swap the positions: categories run up the left side and values along the
    // bottom. The ids keep their roles.
    case ChartType::bar:
    case ChartType::barStacked:
        category_axis(w, "l");
        value_axis(w, kValueAxisId, kCategoryAxisId, "b", true, "between");
        break;
    // Covers columns, stacked columns, lines and areas.
    default:
        category_axis(w, "b");
        value_axis(w, kValueAxisId, kCategoryAxisId, "l", true, "between");
        break;
    }
}

}  // namespace

namespace detail {

// The value written for a number: "0" for zero, else the shortest plain decimal that reads back
// to the same value.
std::string number_text(double v) {
    // Negative zero also compares equal to 0, so it is written as "0" and not as "-0".
    if (v == 0) return "0";
    // The longest shortest plain form of a double has about 330 characters (the smallest
    // subnormal); every finite value fits.
    char buf[400];
    // Fixed format without a precision gives the shortest digits that read back exactly and never
    // an exponent: 0.1 stays "0.1", and 1e21 becomes a 1 followed by 21 zeros. Infinities and NaN
    // would come out as words, which is why num_lit leaves them out beforehand.
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    return std::string(buf, p);
}

}  // namespace detail

using detail::number_text;

// c:ptCount counts every slot, gaps included, while a missing or non-finite value gets no c:pt.
// The values 1, nothing, 3 are written with a count of 3 and points at idx 0 and 2. On reading,
// point_texts leaves slot 1 empty and point_value turns that back into a missing value.
void num_lit(W& w, const std::vector<std::optional<double>>& values) {
    w.open("c:numLit");
    w.leaf("c:formatCode", {}, "General");
    w.empty("c:ptCount", {{"val", std::to_string(values.size())}});
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i] || !std::isfinite(*values[i])) continue;
        w.open("c:pt", {{"idx", std::to_string(i)}});
        w.leaf("c:v", {}, number_text(*values[i]));
        w.close("c:pt");
    }
    w.close("c:numLit");
}

// Keeps positions the way num_lit does: an empty text is counted but gets no point, and
// point_texts restores it as an empty string.
void str_lit(W& w, const std::vector<std::string>& texts) {
    w.open("c:strLit");
    w.empty("c:ptCount", {{"val", std::to_string(texts.size())}});
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].empty()) continue;
        w.open("c:pt", {{"idx", std::to_string(i)}});
        w.leaf("c:v", {}, texts[i]);
        w.close("c:pt");
    }
    w.close("c:strLit");
}

// id is the axis's own id and crossing the id of the axis it meets; the two have to name each
// other for the pair to work. The gridlines flag also decides whether the axis line is hidden. A
// cross_between of "between" makes the axis cross between categories, and "midCat" makes it cross
// at the points themselves.
void value_axis(W& w, std::string_view id, std::string_view crossing, std::string_view position, bool gridlines,
                std::string_view cross_between) {
    w.open("c:valAx");
    w.empty("c:axId", {{"val", id}});
    w.open("c:scaling");
    w.empty("c:orientation", {{"val", "minMax"}});
    w.close("c:scaling");
    w.empty("c:delete", {{"val", "0"}});
    w.empty("c:axPos", {{"val", position}});
    if (gridlines) w.empty("c:majorGridlines");
    w.empty("c:majorTickMark", {{"val", "none"}});
    w.empty("c:minorTickMark", {{"val", "none"}});
    w.empty("c:tickLblPos", {{"val", "nextTo"}});
    if (gridlines) {
        // The grid stands in for the axis line, which is hidden.
        w.open("c:spPr");
        w.open("a:ln");
        w.empty("a:noFill");
        w.close("a:ln");
        w.close("c:spPr");
    }
    w.empty("c:crossAx", {{"val", crossing}});
    w.empty("c:crosses", {{"val", "autoZero"}});
    w.empty("c:crossBetween", {{"val", cross_between}});
    w.close("c:valAx");
}

// Paired with the value axis written under kValueAxisId, so write_plot has to follow it with that
// axis. The position is "l" for horizontal bars and "b" otherwise.
void category_axis(W& w, std::string_view position) {
    w.open("c:catAx");
    w.empty("c:axId", {{"val", kCategoryAxisId}});
    w.open("c:scaling");
    w.empty("c:orientation", {{"val", "minMax"}});
    w.close("c:scaling");
    w.empty("c:delete", {{"val", "0"}});
    w.empty("c:axPos", {{"val", position}});
    w.empty("c:majorTickMark", {{"val", "none"}});
    w.empty("c:minorTickMark", {{"val", "none"}});
    w.empty("c:tickLblPos", {{"val", "nextTo"}});
    w.empty("c:crossAx", {{"val", kValueAxisId}});
    w.empty("c:crosses", {{"val", "autoZero"}});
    w.empty("c:auto", {{"val", "1"}});
    w.empty("c:lblAlgn", {{"val", "ctr"}});
    w.empty("c:lblOffset", {{"val", "100"}});
    w.empty("c:noMultiLvlLbl", {{"val", "0"}});
    w.close("c:catAx");
}

// Builds the complete part text. spec_of recognises a part by writing it again through this
// function, so any change to what is written here, even a constant attribute, makes it stop
// recognising parts written before the change.
std::string chart_xml(const ChartSpec& chart) {
    W w;
    w.raw("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
    w.open("c:chartSpace",
           {{"xmlns:c", xml::names::ns_chart}, {"xmlns:a", xml::names::ns_drawingml}, {"xmlns:r", xml::names::ns_r}});
    w.empty("c:roundedCorners", {{"val", "0"}});
    w.open("c:chart");
    if (chart.title) {
        w.open("c:title");
        w.open("c:tx");
        w.open("c:rich");
        w.empty("a:bodyPr");
        w.empty("a:lstStyle");
        w.open("a:p");
        w.open("a:r");
        w.leaf("a:t", {}, *chart.title);
        w.close("a:r");
        w.close("a:p");
        w.close("c:rich");
        w.close("c:tx");
        w.empty("c:overlay", {{"val", "0"}});
        w.close("c:title");
    }
    // Without a title this is set to 1, which keeps an application from showing an automatic one,
    // such as the name of a single series.
    w.empty("c:autoTitleDeleted", {{"val", chart.title ? "0" : "1"}});
    w.open("c:plotArea");
    w.empty("c:layout");
    write_plot(w, chart);
    w.close("c:plotArea");
    if (chart.legend) {
        w.open("c:legend");
        w.empty("c:legendPos", {{"val", legend_val(*chart.legend)}});
        w.empty("c:overlay", {{"val", "0"}});
        w.close("c:legend");
    }
    w.empty("c:plotVisOnly", {{"val", "1"}});
    // Points that num_lit left out show as breaks, not as zeros or bridged lines.
    w.empty("c:dispBlanksAs", {{"val", "gap"}});
    w.close("c:chart");
    w.open("c:spPr");
    w.open("a:solidFill");
    w.empty("a:schemeClr", {{"val", "bg1"}});
    w.close("a:solidFill");
    w.open("a:ln");
    w.empty("a:noFill");
    w.close("a:ln");
    w.close("c:spPr");
    w.close("c:chartSpace");
    return w.take();
}

// Goes through the written XML instead of drawing from the description, so an editable chart takes
// the same rendering path as a parsed part. If the text does not parse, nothing is drawn. The
// qualified call is to the renderer's function, not to this one.
std::vector<doc::graphic::GraphicItem> chart_items(const ChartSpec& chart_def,
                                                   const std::vector<doc::props::Rgb>& theme, float w, float h) {
    auto root = parse_ns(chart_xml(chart_def));
    if (!root) return {};
    return chart::chart_items(*root, theme, w, h);
}

namespace {

// The point texts of a literal or a cache.
std::vector<std::string> point_texts(const El* lit) {
    if (!lit) return {};
    // The clamp is applied in 64 bits before the cast, so a huge declared count neither truncates
    // nor allocates more than kMaxLiteral entries. A missing count gives an empty list, and the
    // points are then all dropped.
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count_of(lit->child("c:ptCount")), kMaxLiteral));
    std::vector<std::string> out(n);
    for (const El* pt : lit->children("c:pt")) {
        auto idx = unsigned_number(pt->attr("idx").value_or(""));
        // Points without a usable idx, or with one at or past the count, are ignored. When two
        // points share an idx the later one wins, and slots no point fills stay empty.
        if (!idx || *idx >= n) continue;
        const El* v = pt->child("c:v");
        out[static_cast<std::size_t>(*idx)] = v ? v->text() : std::string();
    }
    return out;
}

}  // namespace

// Takes the first direct literal child. Data held through a reference with a cache gives an empty
// list; spec_of then turns the part down, because the rewritten one holds a literal in its place.
std::vector<std::string> literal(const El& data) {
    for (const El* c : data.els())
        if (c->name == "c:strLit" || c->name == "c:numLit") return point_texts(c);
    return {};
}

namespace {

// The description a chart part's first plot gives, when it is of a kind described and within
// the sizes a description holds.
std::optional<ChartSpec> describe(const El& root) {
    const El* chart = root.child("c:chart");
    const El* area = chart ? chart->child("c:plotArea") : nullptr;
    if (!area) return std::nullopt;
    const El* plot = nullptr;
    // Only the first plot is read. A part that combines several plots still gets a description
    // here, and the comparison in spec_of rejects it.
    for (const El* c : area->els())
        if (c->name.size() > 4 && c->name.ends_with("Chart")) {
            plot = c;
            break;
        }
    if (!plot) return std::nullopt;
    ChartSpec described;
    const std::string_view name = plot->name;
    if (name == "c:barChart") {
        const El* dir = plot->child("c:barDir");
        const El* grouping = plot->child("c:grouping");
        // Values not recognised fall back to plain columns: a missing c:barDir means upright, and
        // a grouping such as "percentStacked" reads as unstacked. That loses nothing, since the
        // rewritten part then differs from the source and spec_of refuses it.
        const bool across = dir && dir->attr("val") == std::optional<std::string_view>("bar");
        const bool stacked = grouping && grouping->attr("val") == std::optional<std::string_view>("stacked");
        described.type = across ? (stacked ? ChartType::barStacked : ChartType::bar)
                                : (stacked ? ChartType::columnStacked : ChartType::column);
    } else if (name == "c:lineChart") {
        described.type = ChartType::line;
    } else if (name == "c:areaChart") {
        described.type = ChartType::area;
    } else if (name == "c:pieChart") {
        described.type = ChartType::pie;
    } else if (name == "c:doughnutChart") {
        described.type = ChartType::doughnut;
    } else if (name == "c:scatterChart") {
        described.type = ChartType::scatter;
    } else {
        return std::nullopt;
    }
    const bool scatter = described.type == ChartType::scatter;

    // Sizes are checked before any list is built from them: the point count is the first one
    // under each series.
    std::vector<const El*> sers;
    for (const El* s : plot->children("c:ser")) {
        if (sers.size() == kMaxSeriesTaken) break;
        sers.push_back(s);
    }
    std::uint64_t count = 0;
    for (const El* s : sers) count = std::max(count, declared_count(*s));
    // The first two tests bound the product at 255 * 4000, so it cannot overflow. The product has
    // its own limit: 25 series of 4000 points make exactly 100000 and pass, 26 such series do not.
    if (sers.size() > 255 || count > 4000 || sers.size() * count > 100000) return std::nullopt;

    if (!sers.empty())
        if (const El* cat = sers[0]->child(scatter ? "c:xVal" : "c:cat")) described.categories = literal(*cat);
    for (const El* s : sers) {
        doc::chart::ChartSeries series;
        if (const El* tx = s->child("c:tx"))
            if (const El* v = tx->child("c:v")) series.name = v->text();
        // An empty slot or text that is no number becomes a missing value, so the list keeps its
        // length and positions.
        if (const El* val = s->child(scatter ? "c:yVal" : "c:val"))
            for (const auto& t : literal(*val)) series.values.push_back(point_value(t));
        described.series.push_back(std::move(series));
    }
    if (const El* title = chart->child("c:title"))
        if (const El* t = title->find("a:t")) described.title = t->text();
    if (const El* legend = chart->child("c:legend")) {
        const El* pos = legend->child("c:legendPos");
        const std::string_view v = pos ? pos->attr("val").value_or("r") : "r";
        described.legend = v == "b"   ? LegendPos::bottom
                           : v == "l" ? LegendPos::left
                           : v == "t" ? LegendPos::top
                                      : LegendPos::right;
    }
    if (const El* d = plot->child("c:dLbls"))
        if (const El* v = d->child("c:showVal"))
            described.dataLabels = v->attr("val") == std::optional<std::string_view>("1");

    // Has to come before the chart is written again, so that spec_of compares the source with the
    // description it actually returns.
    described.sanitize();
    return described;
}

}  // namespace

// describe skips whatever it does not know, so its result alone does not show that the part is
// fully described. Writing the description out and comparing the trees does: extra formatting, a
// second plot or a different axis setting gives nothing, instead of a description that would lose
// it.
std::optional<ChartSpec> spec_of(const El& root) {
    auto described = describe(root);
    if (!described) return std::nullopt;
    auto again = parse_ns(chart_xml(*described));
    if (again && same(root, *again, 0)) return described;
    return std::nullopt;
}

// Compares two trees by name, attributes, text and children. Nesting beyond the depth limit counts
// as different, which bounds the recursion and errs towards refusing the part. Callers start at
// depth 0.
bool same(const El& a, const El& b, int depth) {
    if (depth > xml::limits::kMaxTreeDepth) return false;
    if (a.name != b.name || a.attrs.size() != b.attrs.size()) return false;
    // Attribute order does not matter. With equal counts and no name repeated in an element, which
    // XML forbids, finding each of a's attributes in b is enough to show that the sets match.
    for (const auto& [k, v] : a.attrs) {
        auto it = std::find_if(b.attrs.begin(), b.attrs.end(), [&](const auto& p) { return p.first == k; });
        if (it == b.attrs.end() || it->second != v) return false;
    }
    if (comparison_text(a) != comparison_text(b)) return false;
    auto ca = a.els();
    auto cb = b.els();
    // Children are compared pairwise in order, unlike attributes. The size check also keeps cb[i]
    // in range.
    if (ca.size() != cb.size()) return false;
    for (std::size_t i = 0; i < ca.size(); ++i)
        if (!same(*ca[i], *cb[i], depth + 1)) return false;
    return true;
}

}  // namespace quirewell::charts::chart_spec
