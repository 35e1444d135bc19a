// The reading budget at its limits: peak memory of opening a lightweight file that holds as much
// as the budget lets through, and laying it out whole, each in a child process of its own. The
// budget keeps every one within the 2 GiB a document may take; files one step past it are
// refused before they are laid out. For comparison, the same files through an office suite's
// headless conversion: /usr/bin/time -v soffice --headless --convert-to pdf <file>.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "cfb/cfb.hpp"
#include "doc/model/budget.hpp"
#include "engine/io/io.hpp"
#include "formats/markdown/markdown.hpp"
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
    peak(state, "long.md", words(doc::budget::kMaxParagraphText) + "\n");
}

// As much text as a document may hold, in paragraphs of `each` bytes.
void most_text(benchmark::State& state, std::size_t each) {
    const std::string para = words(each);
    std::string md;
    for (std::uint64_t n = 0; n + para.size() + 2 <= doc::budget::kMaxText; n += para.size() + 2) md += para + "\n\n";
    peak(state, "most.md", md);
}
void BM_MostTextInLongParagraphs(benchmark::State& state) { most_text(state, doc::budget::kMaxParagraphText - 2); }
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
    body.reserve(doc::budget::kMaxParagraphs * 16);
    for (std::size_t i = 0; i < doc::budget::kMaxParagraphs; ++i) body += "<text:p>a</text:p>";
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

// The word-processing readers, counted as they read: a package of four million empty
// paragraphs (a few tens of kilobytes), one whose one paragraph expands to 250 MiB, and a binary
// document whose piece table shows a stream of two million paragraph marks twice. Read whole and
// laid out before they were counted, the first took 3.9 GiB and the other two more than 6 GiB;
// refused, they peak at about 200 MiB, 1.0 GiB and 1.0 GiB.
std::string docx_package(const std::string& body, const std::string& header = {}) {
    zip::PartList parts;
    parts.emplace_back(
        "[Content_Types].xml",
        R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)");
    parts.emplace_back(
        "_rels/.rels",
        R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)");
    if (!header.empty()) {
        parts.emplace_back(
            "word/_rels/document.xml.rels",
            R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
            R"(<Relationship Id="rH" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" )"
            R"(Target="header1.xml"/></Relationships>)");
        parts.emplace_back(
            "word/header1.xml",
            R"(<w:hdr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)" + header + "</w:hdr>");
    }
    parts.emplace_back(
        "word/document.xml",
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" + body +
            "</w:body></w:document>");
    return *zip::zip_entries(parts);
}

void BM_RefusedManyParagraphsDocx(benchmark::State& state) {
    std::string body;
    body.reserve(std::size_t{4'000'000} * 6);
    for (std::size_t i = 0; i < 4'000'000; ++i) body += "<w:p/>";
    peak(state, "many.docx", docx_package(body), true);
}
// A header of four million empty paragraphs, read whole as the section that names it is: its
// reading stops at the budget's limit (565 MiB at the peak, against 1.0 GiB when the document
// was counted only once read).
void BM_RefusedManyParagraphsDocxHeader(benchmark::State& state) {
    std::string header;
    header.reserve(std::size_t{4'000'000} * 6);
    for (std::size_t i = 0; i < 4'000'000; ++i) header += "<w:p/>";
    const std::string body =
        R"(<w:p/><w:sectPr><w:headerReference xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
        R"(w:type="default" r:id="rH"/></w:sectPr>)";
    peak(state, "header.docx", docx_package(body, header), true);
}
void BM_RefusedLongParagraphDocx(benchmark::State& state) {
    peak(state, "long.docx", docx_package("<w:p><w:r><w:t>" + words(std::size_t{250} << 20) + "</w:t></w:r></w:p>"),
         true);
}

void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    put16(b, v);
    put16(b, v >> 16);
}
void set32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

void BM_RefusedManyParagraphsDoc(benchmark::State& state) {
    constexpr std::uint32_t kMarks = 2'000'000, kPairs = 0x5D;
    // The main stream's header: identification, the main text's length and the (fc, lcb)
    // pairs, of which only the piece table's is set; the paragraph marks follow it.
    std::vector<std::uint8_t> main(154 + 8 * kPairs, 0);
    set32(main, 0, 0x00C1A5EC);
    main[32] = 14;
    main[62] = 22;
    set32(main, 76, 2 * kMarks);
    main[152] = kPairs;
    const auto at = static_cast<std::uint32_t>(main.size());
    main.resize(main.size() + kMarks, '\r');
    std::vector<std::uint8_t> table{2};
    put32(table, 4 * 3 + 8 * 2);
    for (std::uint32_t i = 0; i <= 2; ++i) put32(table, kMarks * i);
    for (int i = 0; i < 2; ++i) {
        put16(table, 0);
        put32(table, 0x40000000 | (2 * at));
        put16(table, 0);
    }
    set32(main, 154 + 4 * 67, static_cast<std::uint32_t>(table.size()));
    const std::vector<cfb::NewStream> streams{{"WordDocument", main}, {"1Table", table}};
    const auto file = cfb::write(streams);
    peak(state, "many.doc", std::string(file->begin(), file->end()), true);
}

// Plain text, counted as it is read: four million lines (8 MB). Counted only once read whole, it
// peaked at 3.8 GiB; now at 30 MiB.
void BM_RefusedManyLinesText(benchmark::State& state) {
    std::string txt;
    for (std::size_t i = 0; i < 4'000'000; ++i) txt += "a\n";
    peak(state, "many.txt", txt, true);
}
// LaTeX at its input cut: 32 MiB of one-letter paragraphs, eleven million of them. The reader
// stops at the budget's paragraphs and keeps those, which are opened and laid out: 1.7 GiB at
// the peak, within the 2 GiB a document may take (read whole, the reading alone took 7.6 GiB).
void BM_ManyParagraphsLatexKept(benchmark::State& state) {
    std::string tex;
    while (tex.size() + 3 <= (std::size_t{32} << 20)) tex += "a\n\n";
    peak(state, "many.tex", tex);
}

BENCHMARK(BM_MostParagraphs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedManyParagraphsDocx)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedManyParagraphsDocxHeader)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedLongParagraphDocx)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedManyParagraphsDoc)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedManyLinesText)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ManyParagraphsLatexKept)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedLongParagraphPackage)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedManyParagraphsPackage)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedManyParagraphsMarkdown)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedManyParagraphsHtml)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedManyParagraphsRtf)->Unit(benchmark::kMillisecond)->Iterations(1);

// Hostile but legal Markdown: emphasis openers that nothing closes ("*a *a *a ..."), in lines of
// 80 bytes and no blank line, so that the whole text is one paragraph's inlines. The reading of
// `range(0)` MiB of it, in process: growing the input twice over should about double the time.
std::string emphasis_openers(std::size_t bytes) {
    std::string md;
    md.reserve(bytes + 1);
    std::size_t line = 0;
    while (md.size() + 3 <= bytes) {
        md += "*a ";
        if ((line += 3) >= 78) {
            md.back() = '\n';
            line = 0;
        }
    }
    return md;
}
void BM_MarkdownEmphasisOpeners(benchmark::State& state) {
    const std::string md = emphasis_openers(static_cast<std::size_t>(state.range(0)) << 20);
    for (auto _ : state) benchmark::DoNotOptimize(formats::markdown::parse(md));
    state.counters["file_mib"] = static_cast<double>(md.size()) / (1 << 20);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * md.size()));
}
// The same opened as a file, as the program opens it (the reader and the document it builds).
void BM_MarkdownEmphasisOpenersOpen(benchmark::State& state) {
    const std::string md = emphasis_openers(static_cast<std::size_t>(state.range(0)) << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::io::open_bytes_in("openers.md", md, std::nullopt, geom::Region{}));
    state.counters["file_mib"] = static_cast<double>(md.size()) / (1 << 20);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * md.size()));
}
// The inputs known to make a careless delimiter or bracket algorithm quadratic, each as one
// paragraph of about `range(1)` MiB in lines of some 80 bytes: the time should grow with it.
struct Pathological {
    const char* name;
    std::string_view head, repeat, middle, repeat_after;
};
constexpr Pathological kPathological[] = {
    {"openers without closers", "", "*a ", "", ""},
    {"closers without openers", "", "a* ", "", ""},
    {"underscore openers, star closers", "", "_a ", "", "a* "},
    {"nested strong and emphasis", "", "*a **a ", "b", " a** a*"},
    {"mismatched openers and closers", "", "*a_ ", "", ""},
    {"closers of a multiple of three", "a**b", "c* ", "", ""},
    {"link openers and emphasis closers", "", "[ a_ ", "", ""},
    {"unclosed brackets", "", "[a ", "", ""},
    {"unclosed links", "", "[a](b ", "", ""},
    {"strikethrough openers", "", "~~a ", "", ""},
    {"mixed runs", "", "*a **b _c a_ ~~d e* f** g~~ ***h i*** ", "", ""},
};
std::string pathological(const Pathological& p, std::size_t bytes) {
    std::string md(p.head);
    md.reserve(bytes + 80);
    std::size_t line = md.size();
    auto put = [&](std::string_view piece) {
        md += piece;
        if ((line += piece.size()) >= 78) {
            md += '\n';
            line = 0;
        }
    };
    const std::size_t half = p.repeat_after.empty() ? bytes : bytes / 2;
    while (md.size() + p.repeat.size() <= half) put(p.repeat);
    md += p.middle;
    while (!p.repeat_after.empty() && md.size() + p.repeat_after.size() <= bytes) put(p.repeat_after);
    return md;
}
void BM_MarkdownPathological(benchmark::State& state) {
    const Pathological& p = kPathological[state.range(0)];
    const std::string md = pathological(p, static_cast<std::size_t>(state.range(1)) << 20);
    for (auto _ : state) benchmark::DoNotOptimize(formats::markdown::parse(md));
    state.SetLabel(p.name);
    state.counters["file_mib"] = static_cast<double>(md.size()) / (1 << 20);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * md.size()));
}
void pathological_args(benchmark::internal::Benchmark* b) {
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(std::size(kPathological)); ++i)
        for (std::int64_t mib : {1, 2, 4}) b->Args({i, mib});
}
// The whole file opened, in a child process: its peak memory, at 3 MiB and at 32 MiB (the
// latter past the budget, read to its end and refused).
void BM_MarkdownEmphasisOpenersPeak(benchmark::State& state) {
    const auto mib = static_cast<std::size_t>(state.range(0));
    peak(state, "openers.md", emphasis_openers(mib << 20), mib > 16);
}
BENCHMARK(BM_MarkdownEmphasisOpeners)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkdownEmphasisOpenersOpen)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkdownPathological)->Apply(pathological_args)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkdownEmphasisOpenersPeak)->Arg(3)->Arg(32)->Unit(benchmark::kMillisecond)->Iterations(1);

// Eight paragraphs of 3.9 MB each, within the budget, as Markdown, HTML and DOCX (`range(0)`):
// the time to open the file and lay out the pages the window shows first (what the program
// does before its first frame), and the time of the whole layout after it.
std::string eight_long_paragraphs(int form) {
    const std::string para = words(3'900'000);
    std::string out;
    if (form == 0) {
        for (int i = 0; i < 8; ++i) out += para + "\n\n";
    } else if (form == 1) {
        out = "<html><body>";
        for (int i = 0; i < 8; ++i) out += "<p>" + para + "</p>";
        out += "</body></html>";
    } else {
        std::string body;
        for (int i = 0; i < 8; ++i) body += "<w:p><w:r><w:t>" + para + "</w:t></w:r></w:p>";
        out = docx_package(body);
    }
    return out;
}
constexpr const char* kEightNames[] = {"eight.md", "eight.html", "eight.docx"};
void BM_EightLongParagraphsFirstPages(benchmark::State& state) {
    const std::string bytes = eight_long_paragraphs(static_cast<int>(state.range(0)));
    double open_ms = 0, first_ms = 0, whole_ms = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto opened = engine::io::open_bytes_in(kEightNames[state.range(0)], bytes, std::nullopt, geom::Region{});
        if (!opened) {
            state.SkipWithError("the file did not open");
            return;
        }
        const auto t1 = std::chrono::steady_clock::now();
        layout::LayoutCache cache;
        layout::LayoutWatch watch;
        watch.page_limit = 8;  // as the program lays out the first pages of a document
        benchmark::DoNotOptimize(layout::layout(opened->document, cache, {}, watch));
        const auto t2 = std::chrono::steady_clock::now();
        layout::LayoutCache whole_cache;
        benchmark::DoNotOptimize(layout::layout(opened->document, whole_cache, {}));
        const auto t3 = std::chrono::steady_clock::now();
        open_ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
        first_ms = std::chrono::duration<double, std::milli>(t2 - t1).count();
        whole_ms = std::chrono::duration<double, std::milli>(t3 - t2).count();
    }
    state.SetLabel(kEightNames[state.range(0)]);
    state.counters["open_ms"] = open_ms;
    state.counters["first_pages_ms"] = first_ms;
    state.counters["whole_layout_ms"] = whole_ms;
}
BENCHMARK(BM_EightLongParagraphsFirstPages)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
// The first pages of one paragraph of `range(0)` MB of words: their cost should not grow with
// the paragraph.
void BM_LongParagraphFirstPages(benchmark::State& state) {
    const std::string md = words(static_cast<std::size_t>(state.range(0)) * 1'000'000) + "\n";
    auto opened = engine::io::open_bytes_in("long.md", md, std::nullopt, geom::Region{});
    if (!opened) {
        state.SkipWithError("the file did not open");
        return;
    }
    for (auto _ : state) {
        layout::LayoutCache cache;
        layout::LayoutWatch watch;
        watch.page_limit = 8;
        benchmark::DoNotOptimize(layout::layout(opened->document, cache, {}, watch));
    }
}
BENCHMARK(BM_LongParagraphFirstPages)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
