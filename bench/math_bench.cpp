// Equations: the layout of a page of 40 display equations in the math face of this machine
// (goal: at most 5 ms the page), and the readers and writers over typical and long texts: the
// linear reader on the 40 equations' texts and on a 20,000-character text, the LaTeX reader
// and writer on the same equations written as LaTeX.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "doc/eq/math_latex.hpp"
#include "doc/eq/math_linear.hpp"
#include "layout/math/math_layout.hpp"

namespace {

using namespace quirewell;

std::vector<std::string> page_texts() {
    const char* kinds[] = {
        "f(x)=\u2211_(n=0)^\u221E\u2592(a_n x^n)/n!",
        "x=(-b\u00B1\u221A(b^2-4ac))/2a",
        "\u222B_0^1\u2592(x^2+1)/(x+1) dx=\u03C0/4",
        "\u25A0(a&b@c&d)\u00B7(x@y)=(ax+by@cx+dy)",
        "\u2588(a&=b+c@d&=e-f)",
        "lim_(n\u2192\u221E)(1+1/n)^n=e",
        "\u221A(3&x+1)+\u221Bx=y^(2/3)",
        "\u23DE(a+\u22EF+a)\u2534(k times)=ka",
    };
    std::vector<std::string> out;
    for (int i = 0; i < 40; ++i) out.push_back(kinds[i % 8]);
    return out;
}

void BM_LayoutPageOf40DisplayEquations(benchmark::State& state) {
    std::vector<doc::math::Math> eqs;
    for (const std::string& t : page_texts()) {
        doc::math::Math m;
        m.nodes = doc::math_linear::parse(t);
        eqs.push_back(std::move(m));
    }
    doc::resolve::ResolvedChar rc;
    rc.size = 11;
    for (auto _ : state)
        for (const auto& m : eqs) {
            std::uint32_t counter = 0;
            benchmark::DoNotOptimize(layout::math::layout_equation(m, "", rc, true, 451, {}, counter));
        }
    state.counters["equations/s"] =
        benchmark::Counter(double(state.iterations()) * double(eqs.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LayoutPageOf40DisplayEquations)->Unit(benchmark::kMillisecond);

void BM_LinearReaderPage(benchmark::State& state) {
    auto texts = page_texts();
    for (auto _ : state)
        for (const auto& t : texts) benchmark::DoNotOptimize(doc::math_linear::parse(t));
}
BENCHMARK(BM_LinearReaderPage)->Unit(benchmark::kMicrosecond);

void BM_LinearReaderLongText(benchmark::State& state) {
    std::string text;
    while (text.size() < 20'000) text += "a_i^2/(b+c)+\u221Ax";
    for (auto _ : state) benchmark::DoNotOptimize(doc::math_linear::parse(text));
}
BENCHMARK(BM_LinearReaderLongText)->Unit(benchmark::kMillisecond);

void BM_LatexReadAndWritePage(benchmark::State& state) {
    std::vector<std::string> sources;
    for (const auto& t : page_texts()) sources.push_back(doc::math_latex::to_latex(doc::math_linear::parse(t)));
    for (auto _ : state)
        for (const auto& s : sources)
            benchmark::DoNotOptimize(doc::math_latex::to_latex(doc::math_latex::parse_latex(s)));
}
BENCHMARK(BM_LatexReadAndWritePage)->Unit(benchmark::kMicrosecond);

}  // namespace
