// The chart reader and its number formats: the input is read as a chart part and drawn in a
// few boxes, and used as a number-format code for values, dates and category labels. Any bytes
// give a drawing (possibly empty) and label texts, never a crash.
// Seeds: the chart parts of the fixtures test_charts.docx and test_2006ml.docx (apache/tika,
// Apache-2.0), hand-made parts of horizontal bars, scatter, line, area and stacked charts, and
// format codes of numbers, percentages, currencies, exponents and dates.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "charts/chart/chart.hpp"
#include "charts/chart/format.hpp"
#include "xml/tree.hpp"

namespace fuzz_chart {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto root = quirewell::xml::parse_ns(bytes)) {
        const std::vector<quirewell::doc::props::Rgb> theme;
        for (auto [w, h] : {std::pair{300.0f, 200.0f}, std::pair{40.0f, 25.0f}, std::pair{2000.0f, 3.0f}})
            (void)quirewell::charts::chart::chart_items(*root, theme, w, h);
    }
    if (size > 256) return 0;
    namespace chart = quirewell::charts::chart;
    const double values[] = {0,
                             -1.5,
                             45000.75,
                             1e300,
                             -1e-12,
                             2958465.5,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()};
    for (double v : values)
        for (double step : {1.0, 0.2, 1.0 / 3}) {
            (void)chart::format_value(bytes, v, step);
            (void)chart::category_text(bytes, false, v, step);
            (void)chart::category_text(bytes, true, v, step);
        }
    return 0;
}

}  // namespace fuzz_chart
