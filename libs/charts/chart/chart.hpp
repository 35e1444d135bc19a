#pragma once
// Charts of DrawingML chart parts: the series, colours and layout a chart part describes, and
// the vector items that draw it in a box.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "charts/text_width.hpp"
#include "charts/xml.hpp"
#include "doc/drawing/chart.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/props/color.hpp"

namespace quirewell::charts::chart {

enum class Grouping : std::uint8_t { standard, stacked, percentStacked };
enum class Kind : std::uint8_t { bar, line, area, pie, doughnut, scatter };

// The settings of one axis element.
struct AxisInfo {
    std::optional<double> min;          // fixed lower bound
    std::optional<double> max;          // fixed upper bound
    std::optional<std::string> format;  // number-format code of the tick labels
    bool deleted = true;                // not drawn
    bool major_grid = false;            // major grid lines drawn
    bool line = false;                  // the axis line drawn
    bool mid_cat = false;               // points on category boundaries, not in the middle of bands
};

// The settings of an axis element ("c:valAx", "c:catAx", "c:dateAx"); a missing axis is deleted.
AxisInfo axis(const El* el);

// The coloured outline a series or a point asks for.
struct Outline {
    doc::props::Rgb color;
    float width = 0.75f;  // pt
};

struct Series {
    std::string name;                           // empty when the series has none
    std::vector<std::optional<double>> values;  // one per point; fractions of the total when percent-stacked
    std::vector<std::optional<double>> xs;      // scatter x values, one per point
    std::vector<std::optional<doc::props::Rgb>> point_colors;  // per data point
    std::vector<std::optional<Outline>> point_outlines;        // per data point (the series outline unless it sets one)
    std::optional<Outline> outline;                            // of the series' shapes (pie slices, bars)
    std::vector<std::optional<double>> label_values;           // what data labels show; empty without labels
    std::optional<std::string> format;                         // number format of the values
    std::optional<std::string> x_format;                       // number format of scatter x values
    std::optional<doc::props::Rgb> color;
    float width = 2.25f;       // line width, pt
    bool line = true;          // false when the outline is switched off
    bool show_values = false;  // data labels with the value

    // One "c:ser" element: its name, colours, line and points, at most `limit` per list (y
    // values with `scatter`, which also reads the x values). `show_values` holds the series' own
    // label setting, false when it sets none; the chart settles it and fills `label_values`.
    static Series parse(const El& ser, bool scatter, const std::vector<doc::props::Rgb>& theme, std::size_t limit);
};

// The series of a chart-type element's children: one per "c:ser", at most 256, within a budget
// of 100,000 points for them all and 10,000 per list.
std::vector<Series> read_series(const std::vector<const El*>& children, bool scatter,
                                const std::vector<doc::props::Rgb>& theme);

struct Chart {
    Kind kind = Kind::bar;
    std::vector<std::string> categories;  // formatted labels, one per point
    std::vector<Series> series;           // document order
    std::size_t points = 0;               // points every series is drawn with
    AxisInfo cat_axis;                    // for scatter charts the horizontal value axis
    AxisInfo val_axis;
    std::string value_format = "General";      // value labels and value-axis ticks
    std::array<doc::props::Rgb, 6> palette{};  // the theme's accents 1 to 6
    bool vary_colors = false;
    Grouping grouping = Grouping::standard;
    bool horizontal = false;  // bars drawn across
    std::optional<std::string> title;
    std::optional<doc::chart::LegendPos> legend;  // none without a legend
    std::optional<doc::props::Rgb> plot_fill;     // colour of the plot area
    float hole = 0.5f;                            // doughnut hole, a fraction of the outer diameter
    double first_slice_angle = 0;                 // degrees clockwise from 12 o'clock
    float gap_width = 1.5f;                       // gap between bar groups, in bar widths
    float overlap = 0;                            // bar overlap, -1 to 1
    float font_size = 9;                          // labels, pt
    bool date1904 = false;                        // serial dates count from 1904

    struct LegendEntry {
        std::string name;
        doc::props::Rgb color;
        bool operator==(const LegendEntry&) const = default;
    };
    // The legend's entries in the order shown: one per category of a pie or doughnut, else one
    // per series; empty without a legend.
    std::vector<LegendEntry> legend_entries() const;

    // The chart of a chart part's root ("c:chartSpace"); nothing when it has no plot it can draw.
    static std::optional<Chart> parse(const El& root, const std::vector<doc::props::Rgb>& theme);
};

// The items that draw the chart in a w × h box (pt); empty when nothing can be drawn.
std::vector<doc::graphic::GraphicItem> chart_items(const El& root, const std::vector<doc::props::Rgb>& theme, float w,
                                                   float h);

// --- Labels and text fitting -------------------------------------------------------------

// One data label: its text and the point it belongs to.
struct DataLabel {
    std::string text;
    float x = 0, y = 0;
    bool inside = false;  // inside a filled shape
};

// The data label of point i of a series; nothing when the series shows no value there.
std::optional<std::string> label_of(const Series& s, std::size_t i);

// One text item per label: inside ones centred on the point in white, the others above the
// point, or to its right with `side`.
void draw_data_labels(std::vector<doc::graphic::GraphicItem>& items, const std::vector<DataLabel>& labels, float size,
                      bool side);

// The text cut to one line of the width, measured, with an ellipsis when it is cut (the ellipsis
// alone when the width is not positive and there is text to cut).
std::string clip_text(std::string_view text, float width, float size);

// The words of the text in at most three lines of the measured width; a word wider than the
// width keeps a line of its own.
std::vector<std::string> wrap(std::string_view text, float width, float size);

// --- Plots with two axes ------------------------------------------------------------------

// One axis scale: max above min, step positive.
struct Scale {
    double min = 0, max = 1, step = 0.2;
    std::vector<double> ticks() const;
    bool operator==(const Scale&) const = default;
};

// A readable scale over the data, or over fixed bounds where the axis has them.
Scale nice_scale(bool include_zero, std::optional<double> fixed_min, std::optional<double> fixed_max, double data_min,
                 double data_max);

// The values the value axis must show: every present value, or per-point stacked sums.
std::vector<double> extent(const Chart& c);
// The present x values of a scatter chart.
std::vector<double> x_extent(const Chart& c);

struct Axes {
    std::optional<Scale> x;  // scatter charts only
    std::vector<std::pair<double, std::string>> x_ticks;
    Scale value;
    std::vector<std::pair<double, std::string>> value_ticks;
    static Axes of(const Chart& c);
};

struct Margins {
    std::vector<std::vector<std::string>> labels;  // wrapped category labels
    float left = 0, top = 0, bottom = 0;
    std::size_t skip = 1;  // every skip-th category label is drawn
};

// The room the axis labels take from the plot rectangle, and the width of one category band.
std::pair<Margins, float> axis_margins(const Chart& c, const Axes& axes, doc::graphic::ItemRect plot);

// The frame values and categories are mapped into.
struct Frame {
    float x0 = 0, y0 = 0, w = 0, h = 0;
    std::size_t n = 0;  // categories
    Scale value;
    std::optional<Scale> x;
    bool horizontal = false;
    bool mid_cat = false;
};

using Point = std::optional<std::pair<float, float>>;

// The points of a line series, one per category; `base` holds the running totals of stacked
// charts and is updated at present points.
std::vector<Point> lines(const Series& s, std::vector<double>& base, const Chart& c, const Frame& f);

// The points of a scatter series, one per (x, y) pair.
std::vector<Point> draw_scatter(const Series& s, const Frame& f);

// Bar, line, area and scatter plots with grid lines, axes and labels, in the plot rectangle.
void cartesian(std::vector<doc::graphic::GraphicItem>& items, const Chart& c, doc::graphic::ItemRect plot);

}  // namespace quirewell::charts::chart

#include "charts/chart/record.hpp"  // IWYU pragma: export
