// The reading budget at its limits: peak memory of opening a lightweight file that holds as much
// as the budget lets through, and laying it out whole, each in a child process of its own. The
// budget keeps every one within the 2 GiB a document may take; files one step past it are
// refused before they are laid out. For comparison, the same files through an office suite's
// headless conversion: /usr/bin/time -v soffice --headless --convert-to pdf <file>.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cfb/cfb.hpp"
#include "doc/model/budget.hpp"
#include "engine/io/io.hpp"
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

// Plain text and LaTeX, counted as they are read: four million lines (8 MB), four million
// paragraphs (12 MB). Counted only once read whole, they peaked at 3.8 GiB and 1.6 GiB; now at
// 30 MiB and 0.7 GiB.
void BM_RefusedManyLinesText(benchmark::State& state) {
    std::string txt;
    for (std::size_t i = 0; i < 4'000'000; ++i) txt += "a\n";
    peak(state, "many.txt", txt, true);
}
void BM_RefusedManyParagraphsLatex(benchmark::State& state) {
    std::string tex;
    for (std::size_t i = 0; i < 4'000'000; ++i) tex += "a\n\n";
    peak(state, "many.tex", tex, true);
}

BENCHMARK(BM_MostParagraphs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedManyParagraphsDocx)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedManyParagraphsDocxHeader)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedLongParagraphDocx)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedManyParagraphsDoc)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedManyLinesText)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedManyParagraphsLatex)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedLongParagraphPackage)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedManyParagraphsPackage)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedManyParagraphsMarkdown)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedManyParagraphsHtml)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedManyParagraphsRtf)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
