// Reading markup: 16 MiB of pasted HTML (the most paste takes), a 100-page Markdown file, and a
// 100-page OpenDocument text written by our writer and read back.
#include <benchmark/benchmark.h>

#include <string>

#include "doc/model/document.hpp"
#include "formats/html/reader.hpp"
#include "formats/markdown/markdown.hpp"
#include "formats/odt/odt.hpp"

namespace {

using namespace quirewell;

std::string html_of(std::size_t bytes) {
    std::string out = "<html><body>";
    for (std::size_t i = 0; out.size() < bytes; ++i) {
        out += "<h2>Section " + std::to_string(i) +
               "</h2><p style=\"color:#333;font-size:11pt\">Some <b>bold</b> and "
               "<i>italic</i> text with a <a href=\"https://example.org/" +
               std::to_string(i) +
               "\">link</a> &amp; an entity.</p><ul><li>one</li><li>two<ul><li>three</li></ul></li></ul>"
               "<table border=1><tr><th>a</th><th>b</th></tr><tr><td>1</td><td>2</td></tr></table>";
    }
    return out + "</body></html>";
}

std::string markdown_pages(int pages) {
    std::string out;
    for (int p = 0; p < pages; ++p) {
        out += "## Page " + std::to_string(p) + "\n\n";
        for (int i = 0; i < 6; ++i)
            out += "A paragraph with *emphasis*, **strong** text, `code` and a [link](https://example.org/" +
                   std::to_string(i) + ") that runs on for a while to fill the line.\n\n";
        out += "- item one\n- item two\n  - nested\n\n| a | b |\n| - | -: |\n| 1 | 2 |\n\n";
    }
    return out;
}

void BM_PasteHtml16MiB(benchmark::State& state) {
    const std::string html = html_of(16u << 20);
    for (auto _ : state) benchmark::DoNotOptimize(formats::html::import(html));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(html.size()));
}
BENCHMARK(BM_PasteHtml16MiB)->Unit(benchmark::kMillisecond)->Iterations(3);
// The first paste in a process, whose memory is all fresh from the system: run it alone
// (--benchmark_filter=BM_FirstPasteHtml16MiB) for the figure to mean that.
void BM_FirstPasteHtml16MiB(benchmark::State& state) {
    const std::string html = html_of(16u << 20);
    for (auto _ : state) benchmark::DoNotOptimize(formats::html::import(html));
}
BENCHMARK(BM_FirstPasteHtml16MiB)->Unit(benchmark::kMillisecond)->Iterations(1);

// Pasted HTML full of equations as a MathML-writing tool gives them, and hostile MathML: one
// math element nested as deep and as long as the collection takes, repeated.
std::string math_html_of(std::size_t bytes, bool hostile) {
    std::string out = "<html><body>";
    while (out.size() < bytes) {
        if (hostile) {
            out += "<p><math>";
            for (int i = 0; i < 1000; ++i) out += "<mrow><msup><mi>x</mi>";
            for (int i = 0; i < 40'000; ++i) out += "<mi>y</mi>";
            out += "</math></p>";
            continue;
        }
        out +=
            "<p>Where <math display=\"block\"><semantics><mrow><munderover><mo>&sum;</mo><mrow><mi>i</mi>"
            "<mo>=</mo><mn>1</mn></mrow><mi>n</mi></munderover><mi>i</mi><mo>=</mo><mfrac><mrow><mi>n</mi>"
            "<mrow><mo>(</mo><mi>n</mi><mo>+</mo><mn>1</mn><mo>)</mo></mrow></mrow><mn>2</mn></mfrac><mi>sin</mi>"
            "<msqrt><msup><mi>x</mi><mn>2</mn></msup></msqrt></mrow><annotation encoding=\"application/x-tex\">"
            "\\sum_{i=1}^{n} i = \\frac{n(n+1)}{2}\\sin\\sqrt{x^2}</annotation></semantics></math> holds.</p>";
    }
    return out + "</body></html>";
}

void BM_PasteHtmlMath16MiB(benchmark::State& state) {
    const std::string html = math_html_of(16u << 20, state.range(0) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(formats::html::import(html));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(html.size()));
}
BENCHMARK(BM_PasteHtmlMath16MiB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadMarkdown100Pages(benchmark::State& state) {
    const std::string md = markdown_pages(100);
    for (auto _ : state) benchmark::DoNotOptimize(formats::markdown::import(md));
}
BENCHMARK(BM_ReadMarkdown100Pages)->Unit(benchmark::kMillisecond);

// One paragraph of `*a ` repeated to the given number of MiB: a million emphasis openers a
// megabyte that nothing closes. The reading's time should grow with the size, not its square.
void BM_ReadMarkdownUnclosedEmphasis(benchmark::State& state) {
    std::string md;
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
    md.reserve(bytes + 3);
    while (md.size() < bytes) md += "*a ";
    for (auto _ : state) benchmark::DoNotOptimize(formats::markdown::import(md));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(md.size()));
}
BENCHMARK(BM_ReadMarkdownUnclosedEmphasis)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OdtRoundTrip100Pages(benchmark::State& state) {
    const doc::Document d = formats::markdown::import(markdown_pages(100));
    const std::string odt = *formats::odt::export_(d);
    for (auto _ : state) benchmark::DoNotOptimize(formats::odt::import(odt));
}
BENCHMARK(BM_OdtRoundTrip100Pages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
