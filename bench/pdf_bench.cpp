// PDF export of a real document: read → lay out → PDF in one go, with the size of the file.
// The whole process (its time and peak memory) is compared with an office suite's conversion
// by bench/pdf_export_compare.sh. QW_PDF_BENCH_FILE picks another document; QW_PDF_BENCH_OUT
// names a file that receives the PDF made, to look at. It starts as the program does (its heap's
// thresholds, bench/program_start.hpp), so that its memory is the program's. ExportBigPictures
// exports documents of 1, 2 and 4 pictures of 11,500 × 11,500 pixels (bench/gen_docx_big_pictures.py).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <tuple>
#include <utility>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "docx/read/read.hpp"
#include "layout/page/entry.hpp"
#include "pdf/write.hpp"
#include "program_start.hpp"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The process's resident memory now and at its highest so far, in MiB (Linux).
std::pair<double, double> resident_mib() {
    std::ifstream in("/proc/self/status");
    double now = 0, peak = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0) now = std::stod(line.substr(6)) / 1024;
        if (line.rfind("VmHWM:", 0) == 0) peak = std::stod(line.substr(6)) / 1024;
    }
    return {now, peak};
}

std::string file() {
    const char* f = std::getenv("QW_PDF_BENCH_FILE");
    return f ? f : QW_BENCH_TESTDATA "/docx/bug65649.docx";
}

// Reading alone and reading with layout: what each stage adds to the whole process is told by
// running each in a process of its own (bench/pdf_export_compare.sh).
void Read(benchmark::State& state) {
    const std::string bytes = slurp(file());
    for (auto _ : state) {
        auto doc = quirewell::docx::read::read(bytes);
        if (!doc) {
            state.SkipWithError("the document could not be read");
            return;
        }
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(Read)->Unit(benchmark::kMillisecond);

void ReadLayOut(benchmark::State& state) {
    const std::string bytes = slurp(file());
    std::size_t pages = 0;
    for (auto _ : state) {
        auto doc = quirewell::docx::read::read(bytes);
        if (!doc) {
            state.SkipWithError("the document could not be read");
            return;
        }
        quirewell::layout::LayoutCache cache;
        quirewell::layout::LayoutOptions lo;
        lo.hide_deleted = true;
        const double read_heap = double(mallinfo2().uordblks) / (1 << 20);
        auto laid = quirewell::layout::layout(*doc, cache, lo);
        pages = laid.pages.size();
        benchmark::DoNotOptimize(laid);
        // The heap the layout holds, with its cache and without.
        state.counters["layout_heap_mib"] = double(mallinfo2().uordblks) / (1 << 20) - read_heap;
        cache = {};
        state.counters["laid_heap_mib"] = double(mallinfo2().uordblks) / (1 << 20) - read_heap;
    }
    state.counters["pages"] = double(pages);
}
BENCHMARK(ReadLayOut)->Unit(benchmark::kMillisecond);

void ReadLayOutExport(benchmark::State& state) {
    const std::string bytes = slurp(file());
    std::size_t size = 0;
    for (auto _ : state) {
        auto doc = quirewell::docx::read::read(bytes);
        if (!doc) {
            state.SkipWithError(("the document could not be read: " + doc.error().message()).c_str());
            return;
        }
        // What the document holds once read, and what reading took at its highest.
        std::tie(state.counters["read_rss_mib"], state.counters["read_peak_mib"]) = resident_mib();
        state.counters["read_heap_mib"] = double(mallinfo2().uordblks) / (1 << 20);
        quirewell::pdf::PdfOptions o;
        o.tagged = !std::getenv("QW_PDF_BENCH_UNTAGGED");
        auto pdf = quirewell::pdf::export_(*doc, o);
        state.counters["peak_mib"] = resident_mib().second;
        if (!pdf) {
            state.SkipWithError(pdf.error().message().c_str());
            return;
        }
        size = pdf->size();
        benchmark::DoNotOptimize(pdf->data());
        if (const char* out = std::getenv("QW_PDF_BENCH_OUT")) std::ofstream(out, std::ios::binary) << *pdf;
    }
    state.counters["pdf_bytes"] = double(size);
}
BENCHMARK(ReadLayOutExport)->Unit(benchmark::kMillisecond);

// Layout and PDF writing of a document read once: the library path that File › Export › PDF in
// the program takes for the open document (bench_program's ExportPdf benchmarks).
void LayOutExport(benchmark::State& state) {
    auto doc = quirewell::docx::read::read(slurp(file()));
    if (!doc) {
        state.SkipWithError("the document could not be read");
        return;
    }
    quirewell::pdf::PdfOptions o;
    o.tagged = true;
    for (auto _ : state) {
        auto pdf = quirewell::pdf::export_(*doc, o);
        if (!pdf) {
            state.SkipWithError(pdf.error().message().c_str());
            return;
        }
        benchmark::DoNotOptimize(pdf->data());
    }
}
BENCHMARK(LayOutExport)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same as the file commands write it: the file handed on as it is put together, its
// finished streams waiting in the folder it goes to, never held whole (what file.exportPdf and
// file.printPdf do), beside LayOutExport, which holds the whole file in memory.
void LayOutExportToFile(benchmark::State& state) {
    auto doc = quirewell::docx::read::read(slurp(file()));
    if (!doc) {
        state.SkipWithError("the document could not be read");
        return;
    }
    char folder[] = "/tmp/qw-pdf-bench-XXXXXX";
    if (!::mkdtemp(folder)) {
        state.SkipWithError("no folder for the file");
        return;
    }
    const std::string path = std::string(folder) + "/out.pdf";
    quirewell::pdf::PdfOptions o;
    o.tagged = true;
    o.spill_folder = folder;
    for (auto _ : state) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::size_t size = 0;
        auto done = quirewell::pdf::export_(*doc, o, [&](std::string_view bytes) {
            size += bytes.size();
            return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        });
        std::fclose(out);
        if (!done) {
            state.SkipWithError(done.error().message().c_str());
            break;
        }
        state.counters["pdf_bytes"] = static_cast<double>(size);
    }
    std::remove(path.c_str());
    ::rmdir(folder);
}
BENCHMARK(LayOutExportToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The PDF writing alone, of a document laid out once.
void ExportLaidOut(benchmark::State& state) {
    auto doc = quirewell::docx::read::read(slurp(file()));
    if (!doc) {
        state.SkipWithError("the document could not be read");
        return;
    }
    quirewell::layout::LayoutCache cache;
    quirewell::layout::LayoutOptions lo;
    lo.hide_deleted = true;
    auto laid = quirewell::layout::layout(*doc, cache, lo);
    quirewell::pdf::PdfOptions o;
    o.tagged = true;
    for (auto _ : state) {
        auto pdf = quirewell::pdf::export_layout(*doc, laid, o);
        benchmark::DoNotOptimize(pdf);
    }
}
BENCHMARK(ExportLaidOut)->Unit(benchmark::kMillisecond);

// A document of `count` pictures of 11,500 × 11,500 pixels, each one colour (a PNG of a few
// kilobytes), written by bench/gen_docx_big_pictures.py.
std::string big_pictures(int count) {
    const std::string path = "/tmp/qw-pdf-bench-" + std::to_string(::getpid()) + "-" + std::to_string(count) + ".docx";
    const std::string command =
        "/usr/bin/python3 '" QW_BENCH_SOURCE "/gen_docx_big_pictures.py' '" + path + "' 11500 " + std::to_string(count);
    if (std::system(command.c_str()) != 0) return std::string();
    std::string out = slurp(path);
    std::remove(path.c_str());
    return out;
}

// The export of a document of 1, 2 or 4 large pictures: the most the process held resident from
// reading the document to the PDF made (its count restarted first), beside what it held before.
// The pictures are decoded for the file, so what this takes should not grow with their number.
void ExportBigPictures(benchmark::State& state) {
    const std::string bytes = big_pictures(int(state.range(0)));
    if (bytes.empty()) {
        state.SkipWithError("the document could not be generated (python3-docx, python3-pil)");
        return;
    }
    double peak = 0, before = 0;
    std::size_t size = 0;
    for (auto _ : state) {
        ::malloc_trim(0);
        before = resident_mib().first;
        std::ofstream("/proc/self/clear_refs") << "5";
        auto doc = quirewell::docx::read::read(bytes);
        if (!doc) {
            state.SkipWithError("the document could not be read");
            return;
        }
        quirewell::pdf::PdfOptions o;
        o.tagged = true;
        auto pdf = quirewell::pdf::export_(*doc, o);
        peak = std::max(peak, resident_mib().second);
        if (!pdf) {
            state.SkipWithError(pdf.error().message().c_str());
            return;
        }
        size = pdf->size();
        benchmark::DoNotOptimize(pdf->data());
    }
    state.counters["peak_mib"] = peak;
    state.counters["before_mib"] = before;
    state.counters["pdf_bytes"] = double(size);
}
BENCHMARK(ExportBigPictures)->ArgName("pictures")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2);

// One paragraph that refers to range(0) footnotes, a word before each reference and a comment on
// every twentieth, exported with markup and comments (range(1) = 1) and without: the time should
// grow with the number of notes, not its square.
quirewell::doc::Document notes_in_one_paragraph(int notes) {
    using namespace quirewell;
    doc::Document d;
    d.body.clear();
    d.core.created = "2024-05-06T07:08:09Z";  // the same bytes on every run
    auto p = doc::para::Paragraph::with_text("", {});
    for (int i = 0; i < notes; ++i) {
        // Every twentieth word and its reference are commented on.
        const auto id = std::uint32_t(i);
        if (i % 20 == 0) {
            doc::Comment c;
            c.author = "Reviewer";
            c.part = d.add_part(doc::PartKind::comment,
                                {doc::para_block(doc::para::Paragraph::with_text("About " + std::to_string(i), {}))});
            d.comments[id] = c;
            (void)p.insert_object(p.text.size(), doc::para::obj::CommentStart{id}, {});
        }
        (void)p.insert_text(p.text.size(), "word" + std::to_string(i) + " ", {});
        doc::para::obj::NoteRef ref;
        ref.id = d.add_part(doc::PartKind::footnote,
                            {doc::para_block(doc::para::Paragraph::with_text("Note " + std::to_string(i) + ".", {}))});
        (void)p.insert_object(p.text.size(), ref, {});
        if (i % 20 == 0) (void)p.insert_object(p.text.size(), doc::para::obj::CommentEnd{id}, {});
    }
    d.body.push_back(doc::para_block(std::move(p)));
    return d;
}

void ExportNotesInOneParagraph(benchmark::State& state) {
    const quirewell::doc::Document doc = notes_in_one_paragraph(int(state.range(0)));
    quirewell::pdf::PdfOptions o;
    o.markup = o.comments = state.range(1) != 0;
    std::size_t size = 0;
    for (auto _ : state) {
        auto pdf = quirewell::pdf::export_(doc, o);
        if (!pdf) {
            state.SkipWithError(pdf.error().message().c_str());
            return;
        }
        size = pdf->size();
        benchmark::DoNotOptimize(pdf->data());
    }
    state.counters["pdf_bytes"] = double(size);
}
BENCHMARK(ExportNotesInOneParagraph)
    ->ArgNames({"notes", "markup"})
    ->ArgsProduct({{1000, 2000, 4000, 8000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

QW_BENCHMARK_MAIN_AS_THE_PROGRAM()
