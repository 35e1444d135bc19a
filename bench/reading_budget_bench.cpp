// The reading budget at its limits: peak memory of opening a lightweight file that holds as much
// as the budget lets through, and laying it out whole, each in a child process of its own. The
// budget keeps every one within the 2 GiB a document may take; files one step past it are
// refused before they are laid out. For comparison, the same files through an office suite's
// headless conversion: /usr/bin/time -v soffice --headless --convert-to pdf <file>.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "engine/io/io.hpp"
#include "formats/hub/budget.hpp"
#include "geom/region.hpp"
#include "layout/page/entry.hpp"
#include "zip/package.hpp"

using namespace quirewell;

namespace {

// Opens the bytes under the name and lays the document out in a child process: its peak
// resident memory in MiB, or -1 when it did not open (or, with `refused`, when it did).
double child_peak_mib(const std::string& name, const std::string& bytes, bool refused) {
    const pid_t pid = fork();
    if (pid == 0) {
        auto opened = engine::io::open_bytes_in(name, bytes, std::nullopt, geom::Region{});
        if (!opened) _exit(refused ? 0 : 1);
        if (refused) _exit(1);
        layout::LayoutCache cache;
        const auto pages = layout::layout(opened->document, cache, {}).pages.size();
        _exit(pages > 0 ? 0 : 1);
    }
    int status = 0;
    rusage ru{};
    if (pid < 0 || wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

std::string words(std::size_t bytes) {
    std::string out;
    out.reserve(bytes);
    while (out.size() + 6 <= bytes) out += "words ";
    out.resize(bytes, 'x');
    return out;
}

void peak(benchmark::State& state, const std::string& name, const std::string& bytes, bool refused = false) {
    double mib = 0;
    for (auto _ : state) mib = child_peak_mib(name, bytes, refused);
    if (mib < 0) {
        state.SkipWithError(refused ? "the file was opened" : "the file could not be opened");
        return;
    }
    state.counters["file_mib"] = static_cast<double>(bytes.size()) / (1 << 20);
    state.counters["peak_rss_mib"] = mib;
}

// One paragraph of the longest text a paragraph may hold.
void BM_LongestParagraph(benchmark::State& state) {
    peak(state, "long.md", words(formats::model::kMaxParagraphText) + "\n");
}

// As much text as a document may hold, in paragraphs of `each` bytes.
void most_text(benchmark::State& state, std::size_t each) {
    const std::string para = words(each);
    std::string md;
    for (std::uint64_t n = 0; n + para.size() + 2 <= formats::model::kMaxText; n += para.size() + 2)
        md += para + "\n\n";
    peak(state, "most.md", md);
}
void BM_MostTextInLongParagraphs(benchmark::State& state) { most_text(state, formats::model::kMaxParagraphText - 2); }
void BM_MostTextInParagraphsOf2000Bytes(benchmark::State& state) { most_text(state, 2000); }

std::string package(const std::string& body) {
    zip::PartList parts;
    parts.emplace_back("mimetype", "application/vnd.oasis.opendocument.text");
    parts.emplace_back("content.xml",
                       R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
                       R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:text>)" +
                           body + "</office:text></office:body></office:document-content>");
    return *zip::zip_entries(parts);
}

// As many paragraphs as a document may hold, in a package a few hundred kilobytes small.
void BM_MostParagraphs(benchmark::State& state) {
    std::string body;
    body.reserve(formats::model::kMaxParagraphs * 16);
    for (std::size_t i = 0; i < formats::model::kMaxParagraphs; ++i) body += "<text:p>a</text:p>";
    peak(state, "many.odt", package(body));
}

// Refusals: a package whose one paragraph expands to 250 MiB, and one of 12 million empty
// paragraphs, each a few hundred kilobytes small.
void BM_RefusedLongParagraphPackage(benchmark::State& state) {
    peak(state, "long.odt", package("<text:p>" + words(std::size_t{250} << 20) + "</text:p>"), true);
}
void BM_RefusedManyParagraphsPackage(benchmark::State& state) {
    std::string body;
    body.reserve(std::size_t{12'000'000} * 9);
    for (std::size_t i = 0; i < 12'000'000; ++i) body += "<text:p/>";
    peak(state, "many.odt", package(body), true);
}

BENCHMARK(BM_LongestParagraph)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MostTextInLongParagraphs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MostTextInParagraphsOf2000Bytes)->Unit(benchmark::kMillisecond)->Iterations(1);
// Text formats counted as they are read: four million paragraphs of Markdown (12 MB), of HTML
// (32 MB) and of RTF (24 MB).
void BM_RefusedManyParagraphsMarkdown(benchmark::State& state) {
    std::string md;
    for (std::size_t i = 0; i < 4'000'000; ++i) md += "a\n\n";
    peak(state, "many.md", md, true);
}
void BM_RefusedManyParagraphsHtml(benchmark::State& state) {
    std::string html;
    for (std::size_t i = 0; i < 4'000'000; ++i) html += "<p>a</p>";
    peak(state, "many.html", html, true);
}

void BM_RefusedManyParagraphsRtf(benchmark::State& state) {
    std::string rtf = "{\\rtf1 ";
    for (std::size_t i = 0; i < 4'000'000; ++i) rtf += "a\\par ";
    peak(state, "many.rtf", rtf + "}", true);
}

BENCHMARK(BM_MostParagraphs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedLongParagraphPackage)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedManyParagraphsPackage)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedManyParagraphsMarkdown)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedManyParagraphsHtml)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedManyParagraphsRtf)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
