// Charts drawn at read time: a large column chart and a large scatter chart from their parts,
// the number formatter on value, percent and date codes, and measuring label text (every label,
// legend entry and SmartArt word is shaped with the built-in sans face).
#include <benchmark/benchmark.h>

#include <string>

#include "charts/chart/chart.hpp"
#include "charts/chart/format.hpp"
#include "charts/text_width.hpp"
#include "xml/tree.hpp"

namespace {

using namespace quirewell;
using xml::El;
using xml::parse_ns;

// Builds the XML of a chart part with the given number of series, each holding the given number of
// points. Each scatter choice that opens an element needs its matching close further down, or the
// parse in draw fails.
std::string chart_part(bool scatter, int series, int points) {
    std::string s =
        R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><c:chart><c:plotArea>)";
    s += scatter ? "<c:scatterChart>" : "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"stacked\"/>";
    for (int k = 0; k < series; ++k) {
        s += "<c:ser><c:dLbls><c:showVal val=\"1\"/></c:dLbls>";
        // Scatter series get the numbers 45000, 45001 and so on under a date code; column series
        // get plain strings, which need no number formatting.
        s += scatter ? "<c:xVal><c:numLit><c:formatCode>d-mmm</c:formatCode>" : "<c:cat><c:strLit>";
        for (int i = 0; i < points; ++i)
            s += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" +
                 (scatter ? std::to_string(45000 + i) : "Category " + std::to_string(i)) + "</c:v></c:pt>";
        s += scatter ? "</c:numLit></c:xVal><c:yVal>" : "</c:strLit></c:cat><c:val>";
        s += "<c:numLit><c:formatCode>#,##0.0</c:formatCode>";
        // The remainder runs from 0 to 100, so with 20 taken off and .5 appended the values lie
        // between -20.5 and 80.5. Point 3 of series 1 gives (111 + 11) % 101 - 20 = 1, written
        // 1.5.
        for (int i = 0; i < points; ++i)
            s += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + std::to_string((i * 37 + k * 11) % 101 - 20) +
                 ".5</c:v></c:pt>";
        s += scatter ? "</c:numLit></c:yVal></c:ser>" : "</c:numLit></c:val></c:ser>";
    }
    s += scatter ? "</c:scatterChart>" : "</c:barChart>";
    s += R"(<c:catAx/><c:valAx><c:majorGridlines/></c:valAx></c:plotArea><c:legend/></c:chart></c:chartSpace>)";
    return s;
}

void draw(benchmark::State& state, bool scatter) {
    // Parsed once before the loop, so that parsing stays out of the timing.
    auto root = parse_ns(chart_part(scatter, static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    if (!root) {
        state.SkipWithError("chart part does not parse");
        return;
    }
    std::size_t items = 0;
    for (auto _ : state) {
        auto out = charts::chart::chart_items(*root, {}, 400, 250);
        items = out.size();
        benchmark::DoNotOptimize(out);
    }
    // Holds the items of the last drawing, not a sum; the rate below counts data points, 10 *
    // 10000 = 100,000 a round at most.
    state.counters["items"] = static_cast<double>(items);
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

void BM_ColumnChart(benchmark::State& state) { draw(state, false); }
BENCHMARK(BM_ColumnChart)->Args({3, 12})->Args({10, 1000})->Args({10, 10000});

void BM_ScatterChart(benchmark::State& state) { draw(state, true); }
BENCHMARK(BM_ScatterChart)->Args({2, 50})->Args({10, 10000});

// One label of `range(0)` characters estimated, and clipped to half its width.
void BM_LabelWidth(benchmark::State& state) {
    std::string text;
    for (int i = 0; text.size() < static_cast<std::size_t>(state.range(0)); ++i)
        text += "Category " + std::to_string(i) + " ";
    // The loop may overshoot, so this cuts to the exact length: for 8, "Category 0 " becomes
    // "Category".
    text.resize(static_cast<std::size_t>(state.range(0)));
    const float half = charts::text_width(text, 10) / 2;
    for (auto _ : state) {
        benchmark::DoNotOptimize(charts::text_width(text, 10));
        benchmark::DoNotOptimize(charts::chart::clip_text(text, half, 10));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LabelWidth)->Arg(8)->Arg(40);

void BM_FormatValue(benchmark::State& state) {
    const char* codes[] = {"General", "#,##0.00;[Red](#,##0.00)", "0.0%", "0.00E+00", "[$€-407]#,##0.00"};
    double v = 0;
    for (auto _ : state) {
        // The value is negative for the first 14 rounds (v = 13 gives -15.75) and positive from v
        // = 14 (21.5), so the second code's negative section applies only early on.
        for (const char* code : codes)
            benchmark::DoNotOptimize(charts::chart::format_value(code, v * 37.25 - 500, 0.5));
        v += 1;
    }
    // The 5 is the number of codes above and must change with that list.
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_FormatValue);

void BM_DateLabel(benchmark::State& state) {
    double v = 40000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(charts::chart::category_text("dddd, mmmm d, yyyy h:mm AM/PM", false, v, 1));
        // Moves both day and time, as 0.37 of a day is nearly 8 hours 53 minutes, so the text
        // differs between rounds.
        v += 1.37;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DateLabel);

}  // namespace

// Defines main, so it has to stay outside the unnamed namespace.
BENCHMARK_MAIN();
