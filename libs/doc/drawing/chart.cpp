/*
 * Builds sample charts and brings chart data within fixed bounds. `sanitize` settles one common
 * length for the labels and all series, cuts or pads each list to it, and passes every text
 * through `clean_text`, so that afterwards each category has a slot in each series.
 */
#include "doc/drawing/chart.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "base/control_char.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/text/chars.hpp"
#include "doc/user_id.hpp"

namespace quirewell::doc::chart {
namespace {

// Both limits count code points, not bytes. The first bounds the input read, leading white space
// included: after 1000 leading spaces at most 20 characters can be kept.
constexpr std::size_t kScanChars = 1020;
constexpr std::size_t kKeepChars = 255;

// Bounds kept by `sanitize`: categories, series, and values in all.
constexpr std::size_t kMaxCategories = 4000;
constexpr std::size_t kMaxSeries = 255;
constexpr std::size_t kMaxValues = 100000;

using base::is_control;

ChartSeries series_of(std::string name, std::initializer_list<double> values) {
    return ChartSeries{std::move(name), {values.begin(), values.end()}};
}

}  // namespace

std::optional<ChartType> chart_type_from_id(std::string_view id) { return from_user_id<ChartType>(id); }

std::optional<LegendPos> legend_pos_from_id(std::string_view id) { return from_user_id<LegendPos>(id); }

// Control characters become spaces before trimming, so a tab between words survives as a space.
// The end is trimmed after the cut to length, so a cut just behind a space leaves none trailing.
std::string clean_text(std::string_view text) {
    std::vector<char32_t> cps;
    cps.reserve(std::min(text.size(), kScanChars));
    for (std::size_t i = 0; i < text.size() && cps.size() < kScanChars;) {
        const auto d = base::utf8::decode(text, i);
        i += d.len;
        cps.push_back(is_control(d.cp) ? U' ' : d.cp);
    }
    std::size_t begin = 0;
    while (begin < cps.size() && base::is_white_space(cps[begin])) ++begin;
    std::size_t end = std::min(cps.size(), begin + kKeepChars);
    while (end > begin && base::is_white_space(cps[end - 1])) --end;

    std::string out;
    out.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) base::utf8::append(out, cps[i]);
    return out;
}

ChartSpec ChartSpec::sample(ChartType type) {
    ChartSpec c;
    c.type = type;
    c.legend = LegendPos::bottom;
    switch (type) {
    case ChartType::pie:
    case ChartType::doughnut:
        c.categories = {"North", "East", "South", "West"};
        c.series = {series_of("Share", {38, 24, 21, 17})};
        break;
    case ChartType::scatter:
        c.categories = {"1", "2", "3", "4"};
        c.series = {series_of("Series 1", {2.1, 3.4, 3.0, 4.6}), series_of("Series 2", {1.2, 1.9, 2.8, 3.1})};
        break;
    default:
        c.categories = {"Q1", "Q2", "Q3", "Q4"};
        c.series = {series_of("Series 1", {3.2, 4.1, 3.6, 5.0}), series_of("Series 2", {2.0, 2.7, 3.9, 3.3}),
                    series_of("Series 3", {1.5, 2.2, 2.4, 3.8})};
        break;
    }
    return c;
}

void ChartSpec::sanitize() {
    // Done before measuring, so that a series beyond the limit cannot stretch the common length.
    if (series.size() > kMaxSeries) series.resize(kMaxSeries);

    std::size_t n = categories.size();
    for (const auto& s : series) n = std::max(n, s.values.size());
    n = std::min(n, kMaxCategories);

    // With 4000 categories 100000 / 4000 allows 25 series; with 300 the quotient is 333 and the
    // limit of 255 holds. The test for 0 avoids a division by zero.
    const std::size_t series_cap = n > 0 ? std::min(kMaxValues / n, kMaxSeries) : kMaxSeries;
    if (series.size() > series_cap) series.resize(series_cap);

    if (categories.size() > n) categories.resize(n);
    for (auto& label : categories) label = clean_text(label);
    // Pads with empty labels: 3 labels beside a series of 5 values become 5.
    categories.resize(n);

    for (auto& s : series) {
        s.name = clean_text(s.name);
        if (s.values.size() > n) s.values.resize(n);
        // NaN and infinities become missing values, not zeros, just like the slots padded below.
        for (auto& v : s.values)
            if (v && !std::isfinite(*v)) v.reset();
        s.values.resize(n);
    }

    if (title) {
        *title = clean_text(*title);
        // A title with nothing left counts as no title, while labels and series names may stay
        // empty.
        if (title->empty()) title.reset();
    }
}

}  // namespace quirewell::doc::chart
