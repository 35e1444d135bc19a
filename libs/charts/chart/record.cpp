// Editable charts written as chart parts, drawn through the chart renderer, and read back from
// the parts written that way.
#include "charts/chart/record.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <span>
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

constexpr std::size_t kMaxLiteral = 4001;
constexpr std::size_t kMaxSeriesTaken = 256;

bool is_bar(ChartType t) {
    return t == ChartType::column || t == ChartType::columnStacked || t == ChartType::bar || t == ChartType::barStacked;
}
bool is_round(ChartType t) { return t == ChartType::pie || t == ChartType::doughnut; }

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
        v = v > (std::numeric_limits<std::uint64_t>::max() - d) / 10 ? std::numeric_limits<std::uint64_t>::max()
                                                                     : v * 10 + d;
    }
    return v;
}

std::uint64_t count_of(const El* el) {
    if (!el) return 0;
    return unsigned_number(el->attr("val").value_or("")).value_or(0);
}

}  // namespace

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

std::optional<double> point_value(std::string_view text) {
    // The parser takes no "+" of its own; a second sign after it is no number.
    std::string_view s = text;
    if (s.size() >= 2 && s.front() == '+' && s[1] != '+' && s[1] != '-') s.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

namespace {

// A point value as the literal holds it: the whole text, finite, or nothing.
std::optional<double> value_of(std::string_view s) {
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The categories of a scatter chart as numbers when every one that is not empty is one.
std::optional<std::vector<std::optional<double>>> numeric_categories(const std::vector<std::string>& cats) {
    std::vector<std::optional<double>> out;
    out.reserve(cats.size());
    for (const auto& c : cats) {
        if (c.empty()) {
            out.emplace_back();
            continue;
        }
        auto v = value_of(c);
        if (!v) return std::nullopt;
        out.push_back(v);
    }
    return out;
}

// A reference to the workbook's cells with the values they hold cached, or the values alone.
void str_data(W& w, const std::optional<std::string>& cells, const std::vector<std::string>& texts) {
    if (!cells) return str_lit(w, texts);
    w.open("c:strRef");
    w.leaf("c:f", {}, *cells);
    str_cache(w, "c:strCache", texts);
    w.close("c:strRef");
}
void num_data(W& w, const std::optional<std::string>& cells, const std::vector<std::optional<double>>& values) {
    if (!cells) return num_lit(w, values);
    w.open("c:numRef");
    w.leaf("c:f", {}, *cells);
    num_cache(w, "c:numCache", values);
    w.close("c:numRef");
}

void write_series(W& w, const ChartSpec& chart, std::size_t i, bool workbook) {
    const auto& s = chart.series[i];
    const std::string idx = std::to_string(i);
    const std::size_t rows = chart.categories.size();
    const auto cells = [&](std::size_t column) {
        return workbook ? std::optional<std::string>(sheet_range(column, 1, rows)) : std::nullopt;
    };
    w.open("c:ser");
    w.empty("c:idx", {{"val", idx}});
    w.empty("c:order", {{"val", idx}});
    if (!s.name.empty()) {
        w.open("c:tx");
        if (workbook) {
            w.open("c:strRef");
            w.leaf("c:f", {}, sheet_range(i + 1, 0, 1));
            str_cache(w, "c:strCache", {s.name});
            w.close("c:strRef");
        } else {
            w.leaf("c:v", {}, s.name);
        }
        w.close("c:tx");
    }
    if (is_bar(chart.type)) {
        w.empty("c:invertIfNegative", {{"val", "0"}});
    } else if (chart.type == ChartType::line) {
        w.open("c:marker");
        w.empty("c:symbol", {{"val", "none"}});
        w.close("c:marker");
    } else if (chart.type == ChartType::scatter) {
        w.open("c:spPr");
        w.open("a:ln", {{"w", "19050"}});
        w.empty("a:noFill");
        w.close("a:ln");
        w.close("c:spPr");
    }
    if (chart.type == ChartType::scatter) {
        w.open("c:xVal");
        if (auto xs = numeric_categories(chart.categories))
            num_data(w, cells(0), *xs);
        else
            str_data(w, cells(0), chart.categories);
        w.close("c:xVal");
        w.open("c:yVal");
        num_data(w, cells(i + 1), s.values);
        w.close("c:yVal");
    } else {
        w.open("c:cat");
        str_data(w, cells(0), chart.categories);
        w.close("c:cat");
        w.open("c:val");
        num_data(w, cells(i + 1), s.values);
        w.close("c:val");
    }
    if (chart.type == ChartType::line || chart.type == ChartType::scatter) w.empty("c:smooth", {{"val", "0"}});
    w.close("c:ser");
}

void axis_ids(W& w) {
    w.empty("c:axId", {{"val", kCategoryAxisId}});
    w.empty("c:axId", {{"val", kValueAxisId}});
}

void write_plot(W& w, const ChartSpec& chart, bool workbook) {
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
    w.empty("c:varyColors", {{"val", is_round(t) ? "1" : "0"}});
    for (std::size_t i = 0; i < chart.series.size(); ++i) write_series(w, chart, i, workbook);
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
    case ChartType::scatter:
        value_axis(w, kCategoryAxisId, kValueAxisId, "b", false, "midCat");
        value_axis(w, kValueAxisId, kCategoryAxisId, "l", true, "midCat");
        break;
    case ChartType::bar:
    case ChartType::barStacked:
        category_axis(w, "l");
        value_axis(w, kValueAxisId, kCategoryAxisId, "b", true, "between");
        break;
    default:
        category_axis(w, "b");
        value_axis(w, kValueAxisId, kCategoryAxisId, "l", true, "between");
        break;
    }
}

}  // namespace

std::string number_text(double v) {
    if (v == 0) return "0";
    // The longest shortest plain form of a double has about 330 characters (the smallest
    // subnormal); every finite value fits.
    char buf[400];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    return std::string(buf, p);
}

void num_lit(W& w, const std::vector<std::optional<double>>& values) { num_cache(w, "c:numLit", values); }

void num_cache(W& w, std::string_view element, const std::vector<std::optional<double>>& values) {
    w.open(element);
    w.leaf("c:formatCode", {}, "General");
    w.empty("c:ptCount", {{"val", std::to_string(values.size())}});
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i] || !std::isfinite(*values[i])) continue;
        w.open("c:pt", {{"idx", std::to_string(i)}});
        w.leaf("c:v", {}, number_text(*values[i]));
        w.close("c:pt");
    }
    w.close(element);
}

void str_lit(W& w, const std::vector<std::string>& texts) { str_cache(w, "c:strLit", texts); }

void str_cache(W& w, std::string_view element, const std::vector<std::string>& texts) {
    w.open(element);
    w.empty("c:ptCount", {{"val", std::to_string(texts.size())}});
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].empty()) continue;
        w.open("c:pt", {{"idx", std::to_string(i)}});
        w.leaf("c:v", {}, texts[i]);
        w.close("c:pt");
    }
    w.close(element);
}

std::string column_name(std::size_t column) {
    std::string out;
    for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26) out.insert(out.begin(), char('A' + (n - 1) % 26));
    return out;
}

std::string sheet_range(std::size_t column, std::size_t first_row, std::size_t rows) {
    const std::string col = "$" + column_name(column) + "$";
    std::string out = std::string(kSheetName) + "!" + col + std::to_string(first_row + 1);
    if (rows > 1) out += ":" + col + std::to_string(first_row + rows);
    return out;
}

bool writes_workbook(const ChartSpec& chart) { return !chart.categories.empty(); }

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

std::string chart_xml(const ChartSpec& chart) { return chart_xml(chart, false); }

std::string chart_xml(const ChartSpec& chart, bool workbook) {
    workbook = workbook && writes_workbook(chart);
    W w(4096);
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
    w.empty("c:autoTitleDeleted", {{"val", chart.title ? "0" : "1"}});
    w.open("c:plotArea");
    w.empty("c:layout");
    write_plot(w, chart, workbook);
    w.close("c:plotArea");
    if (chart.legend) {
        w.open("c:legend");
        w.empty("c:legendPos", {{"val", legend_val(*chart.legend)}});
        w.empty("c:overlay", {{"val", "0"}});
        w.close("c:legend");
    }
    w.empty("c:plotVisOnly", {{"val", "1"}});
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
    if (workbook) {
        w.open("c:externalData", {{"r:id", kWorkbookRelId}});
        w.empty("c:autoUpdate", {{"val", "0"}});
        w.close("c:externalData");
    }
    w.close("c:chartSpace");
    return w.take();
}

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
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count_of(lit->child("c:ptCount")), kMaxLiteral));
    std::vector<std::string> out(n);
    for (const El* pt : lit->children("c:pt")) {
        auto idx = unsigned_number(pt->attr("idx").value_or(""));
        if (!idx || *idx >= n) continue;
        const El* v = pt->child("c:v");
        out[static_cast<std::size_t>(*idx)] = v ? v->text() : std::string();
    }
    return out;
}

}  // namespace

std::vector<std::string> literal(const El& data) {
    for (const El* c : data.els())
        if (c->name == "c:strLit" || c->name == "c:numLit") return point_texts(c);
    return {};
}

std::vector<std::string> points(const El& data) {
    for (const El* c : data.els()) {
        if (c->name == "c:strLit" || c->name == "c:numLit") return point_texts(c);
        if (c->name == "c:strRef" || c->name == "c:numRef")
            if (const El* cache = c->child(c->name == "c:strRef" ? "c:strCache" : "c:numCache"))
                return point_texts(cache);
    }
    return {};
}

namespace {

// The description a chart part's first plot gives; with `loose`, also the 3-D and bar-of-pie
// variants of the plots described and charts with more than one plot (their first one).
std::optional<ChartSpec> describe(const El& root, bool loose) {
    const El* chart = root.child("c:chart");
    const El* area = chart ? chart->child("c:plotArea") : nullptr;
    if (!area) return std::nullopt;
    const El* plot = nullptr;
    for (const El* c : area->els())
        if (c->name.size() > 4 && c->name.ends_with("Chart")) {
            plot = c;
            break;
        }
    if (!plot) return std::nullopt;

    std::size_t plots = 0;
    for (const El* c : area->els()) plots += c->name.size() > 4 && c->name.ends_with("Chart") ? 1 : 0;
    if (plots != 1) return std::nullopt;
    ChartSpec described;
    std::string_view name = plot->name;
    if (loose) {
        if (name == "c:bar3DChart") name = "c:barChart";
        if (name == "c:line3DChart") name = "c:lineChart";
        if (name == "c:area3DChart") name = "c:areaChart";
        if (name == "c:pie3DChart" || name == "c:ofPieChart") name = "c:pieChart";
    }
    if (name == "c:barChart") {
        const El* dir = plot->child("c:barDir");
        const El* grouping = plot->child("c:grouping");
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

    // Sizes are checked before any list is built from them.
    std::vector<const El*> sers;
    for (const El* s : plot->children("c:ser")) {
        if (sers.size() == kMaxSeriesTaken) break;
        sers.push_back(s);
    }
    // The point count: the first one under each series; another program's parts also count
    // every data element's own.
    std::uint64_t count = 0;
    for (const El* s : sers) {
        if (!loose) {
            count = std::max(count, declared_count(*s));
            continue;
        }
        for (const char* data : {"c:cat", "c:val", "c:xVal", "c:yVal"})
            if (const El* d = s->child(data)) count = std::max(count, declared_count(*d));
    }
    if (sers.size() > ChartSpec::kMaxSeries || count > ChartSpec::kMaxCategories ||
        sers.size() * count > ChartSpec::kMaxValues)
        return std::nullopt;

    // Another program's parts hold their data in the caches of their references.
    const auto data = [&](const El& el) { return loose ? points(el) : literal(el); };
    if (!sers.empty())
        if (const El* cat = sers[0]->child(scatter ? "c:xVal" : "c:cat")) described.categories = data(*cat);
    for (const El* s : sers) {
        doc::chart::ChartSeries series;
        if (const El* tx = s->child("c:tx")) {
            if (const El* v = tx->child("c:v"))
                series.name = v->text();
            else if (const auto texts = loose ? points(*tx) : std::vector<std::string>(); !texts.empty())
                series.name = texts[0];
        }
        if (const El* val = s->child(scatter ? "c:yVal" : "c:val"))
            for (const auto& t : data(*val)) series.values.push_back(point_value(t));
        described.series.push_back(std::move(series));
    }
    if (const El* title = chart->child("c:title")) {
        if (const El* t = title->find("a:t"))
            described.title = t->text();
        else if (loose)
            if (const El* tx = title->child("c:tx"); tx && !points(*tx).empty()) described.title = points(*tx)[0];
    }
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

    described.sanitize();
    return described;
}

}  // namespace

std::optional<ChartSpec> spec_of(const El& root) {
    auto described = describe(root, false);
    if (!described) return std::nullopt;
    auto again = parse_ns(chart_xml(*described));
    if (again && same(root, *again, 0)) return described;
    return std::nullopt;
}

std::optional<ChartSpec> data_of(const El& root) { return describe(root, true); }

namespace {

bool is_plot_name(std::string_view n) { return n.size() > 4 && n.ends_with("Chart"); }
bool is_axis_name(std::string_view n) { return n == "c:catAx" || n == "c:valAx" || n == "c:dateAx" || n == "c:serAx"; }
bool is_across(ChartType t) { return t == ChartType::bar || t == ChartType::barStacked; }

El* first_el(El& parent, std::string_view name) {
    for (Node& n : parent.nodes)
        if (El* c = n.el(); c && c->name == name) return c;
    return nullptr;
}

void erase_named(El& parent, std::string_view name) {
    std::erase_if(parent.nodes, [&](const Node& n) {
        const El* c = n.el();
        return c && c->name == name;
    });
}

using Names = std::initializer_list<std::string_view>;

// Puts `child` after the last child named in `after`, or first when there is none.
void insert_after(El& parent, El child, std::span<const std::string_view> after) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < parent.nodes.size(); ++i)
        if (const El* c = parent.nodes[i].el(); c && std::find(after.begin(), after.end(), c->name) != after.end())
            at = i + 1;
    parent.nodes.insert(parent.nodes.begin() + static_cast<std::ptrdiff_t>(at), Node(std::move(child)));
}

// Puts `child` in place of the first child of its name, or after the last child named in `after`.
void put(El& parent, El child, std::span<const std::string_view> after) {
    if (El* old = first_el(parent, child.name)) {
        *old = std::move(child);
        return;
    }
    insert_after(parent, std::move(child), after);
}

void insert_after(El& parent, El child, Names after) {
    insert_after(parent, std::move(child), std::span<const std::string_view>(after.begin(), after.size()));
}
void put(El& parent, El child, Names after) {
    put(parent, std::move(child), std::span<const std::string_view>(after.begin(), after.size()));
}

El renamed(const El& el, std::string_view name) {
    El out = el.clone();
    out.name = std::string(name);
    return out;
}

// The children a series holds before its data, in the schema's order across the plot kinds.
constexpr std::array<std::string_view, 14> kSeriesOrder = {
    "c:idx",    "c:order",     "c:tx",  "c:spPr",  "c:invertIfNegative", "c:pictureOptions",
    "c:marker", "c:explosion", "c:dPt", "c:dLbls", "c:trendline",        "c:errBars",
    "c:cat",    "c:xVal"};
constexpr std::span<const std::string_view> kBeforeData(kSeriesOrder.data(), 12);
constexpr std::span<const std::string_view> kBeforeValues(kSeriesOrder.data(), 14);

// A series of a plot of the same kind given the data of `fresh`: its name, categories and values,
// its formatting left as it was.
void refill_series(El& ser, const El& fresh, bool scatter) {
    const std::string_view x = scatter ? "c:xVal" : "c:cat";
    const std::string_view y = scatter ? "c:yVal" : "c:val";
    if (const El* tx = fresh.child("c:tx"))
        put(ser, tx->clone(), {"c:idx", "c:order"});
    else
        erase_named(ser, "c:tx");
    if (const El* cat = fresh.child(x)) {
        put(ser, cat->clone(), kBeforeData);
    } else {
        erase_named(ser, x);
    }
    if (const El* val = fresh.child(y)) {
        if (El* old = first_el(ser, y))
            *old = val->clone();
        else
            insert_after(ser, val->clone(), kBeforeValues);
    } else {
        erase_named(ser, y);
    }
}

// Data labels of a whole plot as `fresh` has them, after its series.
void relabel(El& plot, const El& fresh) {
    erase_named(plot, "c:dLbls");
    if (const El* d = fresh.child("c:dLbls")) insert_after(plot, d->clone(), {"c:ser"});
}

// A generated series of another kind given what the part's own series had: its name, data and
// labels when those are unchanged, and its formatting when both kinds draw a series alike.
void carry_series(El& ser, const El& old, bool data_same, bool labels_same, ChartType from, ChartType to) {
    const bool from_scatter = from == ChartType::scatter, to_scatter = to == ChartType::scatter;
    if (data_same) {
        for (const char* id : {"c:idx", "c:order"})
            if (const El* v = old.child(id)) put(ser, v->clone(), {"c:idx"});
        if (const El* tx = old.child("c:tx")) put(ser, tx->clone(), {"c:idx", "c:order"});
        const std::pair<std::string_view, std::string_view> data[] = {
            {from_scatter ? "c:xVal" : "c:cat", to_scatter ? "c:xVal" : "c:cat"},
            {from_scatter ? "c:yVal" : "c:val", to_scatter ? "c:yVal" : "c:val"},
        };
        for (const auto& [was, now] : data)
            if (const El* d = old.child(was))
                if (El* mine = first_el(ser, now)) *mine = renamed(*d, now);
    }
    if (const El* sp = old.child("c:spPr"); sp && !is_round(from) && !is_round(to) && !from_scatter && !to_scatter)
        put(ser, sp->clone(), {"c:idx", "c:order", "c:tx"});
    if (const El* d = old.child("c:dLbls"); d && labels_same) {
        std::size_t at = ser.nodes.size();
        for (std::size_t i = 0; i < ser.nodes.size(); ++i)
            if (const El* c = ser.nodes[i].el(); c && (c->name == "c:cat" || c->name == "c:xVal")) {
                at = i;
                break;
            }
        ser.nodes.insert(ser.nodes.begin() + static_cast<std::ptrdiff_t>(at), Node(d->clone()));
    }
}

std::string axis_id(const El& axis) { return std::string(axis.child_val("c:axId").value_or("")); }

// The plot element of another kind in place of the part's own: generated, then given the part's
// series, labels and, when they fit the new kind, its axes.
void retype(El& area, std::size_t at, const El& fresh_area, const ChartSpec& before, const ChartSpec& after,
            bool data_same, bool labels_same) {
    const El& old = *area.nodes[at].el();
    const El* fresh = nullptr;
    for (const El* c : fresh_area.els())
        if (is_plot_name(c->name)) fresh = c;
    if (!fresh) return;
    El next = fresh->clone();
    const auto old_series = old.children("c:ser");
    std::size_t i = 0;
    for (Node& n : next.nodes)
        if (El* ser = n.el(); ser && ser->name == "c:ser") {
            if (i < old_series.size())
                carry_series(*ser, *old_series[i], data_same, labels_same, before.type, after.type);
            ++i;
        }
    if (labels_same) {
        erase_named(next, "c:dLbls");
        if (const El* d = old.child("c:dLbls")) insert_after(next, d->clone(), {"c:ser"});
    }

    // The axes the part had, when the new kind takes the same ones: a category (or date) axis
    // and a value axis, or two value axes for a scatter chart.
    std::vector<const El*> axes;
    for (const El* c : area.els())
        if (is_axis_name(c->name)) axes.push_back(c);
    std::vector<std::string> kept;
    if (!is_round(after.type)) {
        const El* first = nullptr;
        const El* second = nullptr;
        for (const El* a : axes) {
            const bool category = a->name == "c:catAx" || a->name == "c:dateAx";
            if (after.type == ChartType::scatter) {
                if (a->name != "c:valAx") continue;
                if (!first)
                    first = a;
                else if (!second)
                    second = a;
            } else if (category && !first) {
                first = a;
            } else if (a->name == "c:valAx" && !second) {
                second = a;
            }
        }
        if (first && second) kept = {axis_id(*first), axis_id(*second)};
    }
    if (kept.size() == 2 && !kept[0].empty() && !kept[1].empty()) {
        std::size_t k = 0;
        for (Node& n : next.nodes)
            if (El* id = n.el(); id && id->name == "c:axId" && k < 2) id->attrs = {{"val", kept[k++]}};
        const bool turn = is_across(before.type) != is_across(after.type);
        std::erase_if(area.nodes, [&](Node& n) {
            El* c = n.el();
            if (!c || !is_axis_name(c->name)) return false;
            if (std::find(kept.begin(), kept.end(), axis_id(*c)) == kept.end()) return true;
            if (El* pos = first_el(*c, "c:axPos"); pos && turn) {
                const std::string_view v = pos->attr("val").value_or("");
                const std::string_view to = v == "b" ? "l" : v == "l" ? "b" : v == "t" ? "r" : v == "r" ? "t" : v;
                pos->attrs = {{"val", std::string(to)}};
            }
            return false;
        });
        area.nodes[at] = Node(std::move(next));
        return;
    }
    std::erase_if(area.nodes, [](const Node& n) {
        const El* c = n.el();
        return c && is_axis_name(c->name);
    });
    std::size_t plot_at = 0;
    for (std::size_t j = 0; j < area.nodes.size(); ++j)
        if (const El* c = area.nodes[j].el(); c && is_plot_name(c->name)) {
            plot_at = j;
            break;
        }
    area.nodes[plot_at] = Node(std::move(next));
    std::size_t put_at = plot_at + 1;
    for (const El* c : fresh_area.els())
        if (is_axis_name(c->name))
            area.nodes.insert(area.nodes.begin() + static_cast<std::ptrdiff_t>(put_at++), Node(c->clone()));
}

}  // namespace

Rewrite rewrite(El& root, const ChartSpec& after_def) {
    Rewrite out;
    const auto before = data_of(root);
    El* chart = first_el(root, "c:chart");
    El* area = chart ? first_el(*chart, "c:plotArea") : nullptr;
    if (!before || !area) return out;
    const ChartSpec after = after_def.sanitized();
    const bool workbook = root.child("c:externalData") != nullptr && writes_workbook(after);
    auto fresh_root = parse_ns(chart_xml(after, workbook));
    const El* fresh_chart = fresh_root ? fresh_root->child("c:chart") : nullptr;
    const El* fresh_area = fresh_chart ? fresh_chart->child("c:plotArea") : nullptr;
    if (!fresh_area) return out;
    out.applied = true;

    if (before->title != after.title) {
        erase_named(*chart, "c:title");
        if (const El* t = fresh_chart->child("c:title"); t && after.title) insert_after(*chart, t->clone(), Names{});
        if (El* deleted = first_el(*chart, "c:autoTitleDeleted"))
            deleted->attrs = {{"val", after.title ? "0" : "1"}};
        else if (!after.title)
            insert_after(*chart, El("c:autoTitleDeleted", {{"val", "1"}}), {"c:title"});
    }
    if (before->legend != after.legend) {
        El* legend = first_el(*chart, "c:legend");
        if (legend && after.legend) {
            put(*legend, El("c:legendPos", {{"val", std::string(legend_val(*after.legend))}}), Names{});
        } else {
            erase_named(*chart, "c:legend");
            if (const El* l = fresh_chart->child("c:legend"); l && after.legend)
                insert_after(*chart, l->clone(), {"c:plotArea"});
        }
    }

    const bool data_same = before->categories == after.categories && before->series == after.series;
    const bool labels_same = before->dataLabels == after.dataLabels;
    out.data_changed = !data_same;
    std::size_t at = area->nodes.size();
    for (std::size_t i = 0; i < area->nodes.size(); ++i)
        if (const El* c = area->nodes[i].el(); c && is_plot_name(c->name)) {
            at = i;
            break;
        }
    const El* fresh_plot = nullptr;
    for (const El* c : fresh_area->els())
        if (is_plot_name(c->name)) fresh_plot = c;
    if (at == area->nodes.size() || !fresh_plot) return out;
    if (before->type != after.type) {
        retype(*area, at, *fresh_area, *before, after, data_same, labels_same);
        return out;
    }
    El& plot = *area->nodes[at].el();
    if (!data_same) {
        const auto fresh_series = fresh_plot->children("c:ser");
        std::size_t i = 0;
        std::erase_if(plot.nodes, [&](Node& n) {
            El* ser = n.el();
            if (!ser || ser->name != "c:ser") return false;
            if (i >= fresh_series.size()) return true;
            refill_series(*ser, *fresh_series[i++], after.type == ChartType::scatter);
            return false;
        });
        for (; i < fresh_series.size(); ++i) insert_after(plot, fresh_series[i]->clone(), {"c:ser", "c:varyColors"});
    }
    if (!labels_same) relabel(plot, *fresh_plot);
    return out;
}

bool same(const El& a, const El& b, int depth) {
    if (depth > xml::limits::kMaxTreeDepth) return false;
    if (a.name != b.name || a.attrs.size() != b.attrs.size()) return false;
    for (const auto& [k, v] : a.attrs) {
        auto it = std::find_if(b.attrs.begin(), b.attrs.end(), [&](const auto& p) { return p.first == k; });
        if (it == b.attrs.end() || it->second != v) return false;
    }
    if (comparison_text(a) != comparison_text(b)) return false;
    auto ca = a.els();
    auto cb = b.els();
    if (ca.size() != cb.size()) return false;
    for (std::size_t i = 0; i < ca.size(); ++i)
        if (!same(*ca[i], *cb[i], depth + 1)) return false;
    return true;
}

}  // namespace quirewell::charts::chart_spec
