// Memory and time of typing: 1,000 characters typed one by one through Session::run
// ("text.insert", as a keystroke in the program), each followed by the layout the canvas asks
// for and the caret box it draws, into three documents: bug65649.docx (caret in its longest body
// paragraph), a document whose one paragraph holds 100,000 characters and one whose paragraph
// holds 5,000,000 (caret in the middle of it). The first argument chooses the variant below,
// the second the number of characters (1,000; the long paragraph also has shorter runs, for its
// layout takes a second or more a keystroke). Resident memory is read from /proc/self/statm
// after every 100 characters, once as the process holds it and once after the allocator gave
// its free pages back (malloc_trim), and printed as a table; the counters give the growth per
// typed character against the size of the paragraph typed into and the time per character.
//
// Typing into the open step of one typing run keeps a single undo step; the second variant of
// each document ends the run after every character (a caret move away and back, as a user who
// clicks between keystrokes), so that every character takes an undo step of its own and the
// history fills up to its limit of 500 steps.
//
// This is the engine's memory alone; bench_program's BM_TypingResidentMemory reads the running
// program's own while bug65649.docx is typed into (the interface, its caches and the crash-recovery
// copies included). It starts as the program does (its heap's thresholds,
// bench/program_start.hpp).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/table.hpp"
#include "docjson/snapshot.hpp"
#include "docx/read/read.hpp"
#include "engine/layout_service.hpp"
#include "engine/recovery/store.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "five_hundred_pages.hpp"
#include "program_start.hpp"

namespace {

using namespace quirewell;
using Clock = std::chrono::steady_clock;
using engine::Json;

struct Rss {
    double held_mib = 0;     // as the process holds it
    double trimmed_mib = 0;  // after free pages went back to the system
};

double statm_rss_mib() {
    std::ifstream in("/proc/self/statm");
    long size = 0, resident = 0;
    in >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

Rss rss_now() {
    Rss r;
    r.held_mib = statm_rss_mib();
    malloc_trim(0);
    r.trimmed_mib = statm_rss_mib();
    return r;
}

std::string words(std::size_t n) {
    static const std::string sentence = "the quick brown fox jumps over the lazy dog and then sleeps in the sun ";
    std::string text;
    text.reserve(n + sentence.size());
    while (text.size() < n) text += sentence;
    text.resize(n);
    return text;
}

doc::Document one_paragraph(std::size_t chars) { return doc::Document::from_text(words(chars)); }

doc::Document bug65649() {
    std::ifstream in(std::string(QW_BENCH_TESTDATA) + "/docx/bug65649.docx", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto d = docx::read::read(bytes);
    return d ? std::move(*d) : doc::Document{};
}

// The caret: the middle of the longest body paragraph.
doc::Pos typing_place(const doc::Document& d) {
    std::uint32_t best = 0;
    std::size_t longest = 0;
    for (std::uint32_t i = 0; i < d.body.size(); ++i)
        if (const auto* p = d.body[i]->para(); p && p->text.size() > longest) {
            longest = p->text.size();
            best = i;
        }
    std::size_t off = longest / 2;
    const std::string& text = d.body[best]->para()->text;
    while (off > 0 && (static_cast<unsigned char>(text[off]) & 0xC0) == 0x80) --off;
    return doc::Pos::body(best, off);
}

void type_1000(benchmark::State& state, const char* name, doc::Document (*make)()) {
    const bool step_each = state.range(0) != 0;
    const int hundreds = static_cast<int>(state.range(1) / 100);
    for (auto _ : state) {
        state.PauseTiming();
        Rss start = rss_now();
        engine::Services svc;
        svc.layout = engine::page_layout_service();
        auto s = std::make_unique<engine::Session>(make(), std::move(svc));
        const doc::Pos at = typing_place(s->doc);
        s->selection = engine::Selection::caret(at);
        const std::size_t para_bytes = s->doc.body[at.path.ix[0]]->para()->text.size();
        (void)s->layout();
        Rss opened = rss_now();
        std::printf("\n%s, %s: paragraph of %zu bytes; RSS before %.1f MiB, opened %.1f MiB (trimmed %.1f)\n", name,
                    step_each ? "an undo step per character" : "one typing run", para_bytes, start.held_mib,
                    opened.held_mib, opened.trimmed_mib);
        std::printf("%6s %12s %12s %14s\n", "typed", "RSS MiB", "trimmed MiB", "ms/char (100)");
        const std::string sentence = "the quick brown fox jumps over the lazy dog ";
        std::vector<Rss> marks;
        double typing_ms = 0;
        for (int hundred = 0; hundred < hundreds; ++hundred) {
            double ms = 0;
            for (int i = 0; i < 100; ++i) {
                const std::string ch(1, sentence[std::size_t(hundred * 100 + i) % sentence.size()]);
                auto t0 = Clock::now();
                auto r = s->run("text.insert", Json{{"text", ch}});
                auto laid = s->layout();
                if (laid && s->services.layout.caret_on)
                    benchmark::DoNotOptimize(s->services.layout.caret_on(*laid, s->selection.focus, s->caret_page));
                ms += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                if (!r) {
                    state.SkipWithError(("text.insert failed: " + r.error().message()).c_str());
                    return;
                }
                if (step_each) {
                    (void)s->run("caret.left", Json::object());
                    (void)s->run("caret.right", Json::object());
                }
            }
            typing_ms += ms;
            marks.push_back(rss_now());
            std::printf("%6d %12.1f %12.1f %14.2f\n", (hundred + 1) * 100, marks.back().held_mib,
                        marks.back().trimmed_mib, ms / 100);
        }
        std::fflush(stdout);
        const double typed = hundreds * 100.0;
        state.counters["para_kib"] = double(para_bytes) / 1024.0;
        state.counters["growth_kib_per_char"] = (marks.back().trimmed_mib - opened.trimmed_mib) * 1024.0 / typed;
        state.counters["held_growth_kib_per_char"] = (marks.back().held_mib - opened.held_mib) * 1024.0 / typed;
        // Over the characters after the 500th: flat once the history holds its 500 steps.
        if (hundreds > 5)
            state.counters["late_growth_kib_per_char"] =
                (marks.back().trimmed_mib - marks[4].trimmed_mib) * 1024.0 / (typed - 500.0);
        state.counters["ms_per_char"] = typing_ms / typed;
        s.reset();
        state.ResumeTiming();
    }
}

void TypeIntoBug65649(benchmark::State& state) { type_1000(state, "bug65649.docx", bug65649); }
BENCHMARK(TypeIntoBug65649)->Args({0, 1000})->Args({1, 1000})->Iterations(1)->Unit(benchmark::kMillisecond);

void TypeIntoParagraphOf100k(benchmark::State& state) {
    type_1000(state, "a paragraph of 100,000 characters", [] { return one_paragraph(100'000); });
}
BENCHMARK(TypeIntoParagraphOf100k)->Args({0, 1000})->Args({1, 1000})->Iterations(1)->Unit(benchmark::kMillisecond);

void TypeIntoParagraphOf5M(benchmark::State& state) {
    type_1000(state, "a paragraph of 5,000,000 characters", [] { return one_paragraph(5'000'000); });
}
BENCHMARK(TypeIntoParagraphOf5M)
    ->Args({0, 100})
    ->Args({1, 100})
    ->Args({0, 1000})
    ->Args({1, 1000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// ---- the history's bound of bytes ----

// A step per typed character into a cell of a long table: each step holds its own copy of the
// table's rows and cells (their paragraphs stay shared), so the history grows with the table's
// size, not the typing. 600 characters, a caret move away and back after each, into the middle
// cell of a table of range(1) rows of 6 columns, each cell a sentence; range(0) = 0 lifts the
// history's bound of bytes (the 500 steps alone), 1 keeps the session's bound. Resident memory
// after the typing, its free pages given back, against what the opened document held.
void TypeIntoLongTable(benchmark::State& state) {
    const bool bounded = state.range(0) != 0;
    const std::size_t rows = static_cast<std::size_t>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        doc::Document d;
        doc::table::Table t(rows, 6, 468);
        for (auto& row : t.rows)
            for (auto& cell : row.cells)
                cell.blocks = {doc::para_block(doc::para::Paragraph::with_text("the quick brown fox jumps", {}))};
        d.body.insert(d.body.begin(), doc::SharedBlock(doc::Block(std::move(t))));
        d.ensure_nonempty();
        auto s = std::make_unique<engine::Session>(std::move(d));
        if (!bounded) s->max_history_bytes = SIZE_MAX;
        const auto middle = static_cast<std::uint32_t>(rows / 2);
        s->selection = engine::Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{0, middle, 3, 0}, 4});
        const Rss opened = rss_now();
        state.ResumeTiming();
        for (int i = 0; i < 600; ++i) {
            auto r = s->run("text.insert", Json{{"text", "x"}});
            if (!r) {
                state.SkipWithError(("text.insert failed: " + r.error().message()).c_str());
                return;
            }
            (void)s->run("caret.left", Json::object());
            (void)s->run("caret.right", Json::object());
        }
        state.PauseTiming();
        const Rss typed = rss_now();
        state.counters["steps"] = double(s->undo_stack.size());
        state.counters["opened_mib"] = opened.trimmed_mib;
        state.counters["history_mib"] = typed.trimmed_mib - opened.trimmed_mib;
        s.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(TypeIntoLongTable)->ArgsProduct({{0, 1}, {2000}})->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- a copy for crash recovery ----

// The most the process held resident since the count was restarted (VmHWM), in MiB.
double peak_rss_mib() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
// Restarts the count of the most held resident at what is held now.
void restart_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double heap_in_use_mib() { return double(mallinfo2().uordblks) / (1024.0 * 1024.0); }

// Gives free pages back, restarts the count of the most held resident and returns what is held.
double measure_from_here() {
    malloc_trim(0);
    const double rss = statm_rss_mib();
    restart_peak();
    return rss;
}

// A folder for a bench's recovery records, and a recovery copy of `d` named `name`.
std::filesystem::path records_folder(const std::string& kind) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("qw-" + kind + "-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    return root;
}
docjson::Snapshot copy_of(doc::Document d, const std::string& name) {
    docjson::Snapshot snap;
    snap.version = 1;
    snap.info = {"0123456789abcdef0123456789abcdef", name, "2027-01-01T00:00:00Z"};
    snap.document = std::move(d);
    return snap;
}

// What one copy for crash recovery of bug65649.docx costs the recovery worker: the store writes
// it (serialised into its pending file, flushed, read back and compared with the document), as
// the worker does after every 10 seconds of editing. The argument is the number of characters
// typed before each copy (the copy after a few keystrokes, as while a person types). The
// counters give the file's size, the most the process held resident above what it held before
// the copy (peak_mib, the copy's working set), the heap it still holds handed out after it
// (kept_mib: nothing, once the copy is done) and the time of a copy.
void RecoveryCopyOfBug65649(benchmark::State& state) {
    const std::filesystem::path root = records_folder("copy");
    engine::Services svc;
    auto s = std::make_unique<engine::Session>(bug65649(), std::move(svc));
    s->selection = engine::Selection::caret(typing_place(s->doc));
    engine::recovery::desktop::Store store(root);
    docjson::Snapshot snap = copy_of({}, "bug65649.docx");
    double peak = 0, kept = 0, bytes = 0, ms = 0;
    int copies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < state.range(0); ++i) (void)s->run("text.insert", Json{{"text", "x"}});
        snap.document = s->doc;
        malloc_trim(0);
        const double rss0 = statm_rss_mib(), heap0 = heap_in_use_mib();
        restart_peak();
        state.ResumeTiming();
        auto t0 = Clock::now();
        auto w = store.write_snapshot(snap);
        ms += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        state.PauseTiming();
        if (!w) {
            state.SkipWithError(("the copy failed: " + w.error().message()).c_str());
            break;
        }
        peak = std::max(peak, peak_rss_mib() - rss0);
        kept = std::max(kept, heap_in_use_mib() - heap0);
        bytes = double(std::filesystem::file_size(store.listing().begin()->second.path));
        ++copies;
        state.ResumeTiming();
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    state.counters["file_mib"] = bytes / (1024.0 * 1024.0);
    state.counters["peak_mib"] = peak;
    state.counters["kept_mib"] = kept;
    state.counters["ms_per_copy"] = copies ? ms / copies : 0;
}
BENCHMARK(RecoveryCopyOfBug65649)->Arg(1)->Arg(100)->Iterations(5)->Unit(benchmark::kMillisecond);

// The same for the generated 5,000-page document, written as it is: the counters as above.
void RecoveryCopyOfFiveThousandPages(benchmark::State& state) {
    const std::filesystem::path root = records_folder("copy5k");
    engine::recovery::desktop::Store store(root);
    docjson::Snapshot snap = copy_of(bench::five_thousand_pages(), "generated.docx");
    double peak = 0, bytes = 0, ms = 0;
    int copies = 0;
    for (auto _ : state) {
        const double rss0 = measure_from_here();
        auto t0 = Clock::now();
        auto w = store.write_snapshot(snap);
        ms += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (!w) {
            state.SkipWithError(("the copy failed: " + w.error().message()).c_str());
            break;
        }
        peak = std::max(peak, peak_rss_mib() - rss0);
        bytes = double(std::filesystem::file_size(store.listing().begin()->second.path));
        ++copies;
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    state.counters["file_mib"] = bytes / (1024.0 * 1024.0);
    state.counters["peak_mib"] = peak;
    state.counters["ms_per_copy"] = copies ? ms / copies : 0;
}
BENCHMARK(RecoveryCopyOfFiveThousandPages)->Iterations(3)->Unit(benchmark::kMillisecond);

// What looking at a copy left on disk costs: the first argument 0 is the scan a program makes
// when it starts (the copy checked whole, its document dropped as it is read), 1 reads the copy
// whole as restoring it does; the second chooses the document copied (0 bug65649.docx, 1 the
// generated 5,000 pages). The counters as above: the most held resident above what was held
// before (peak_mib) and the time.
void RecoveryCopyLookedAt(benchmark::State& state) {
    const std::filesystem::path root = records_folder("scan");
    {
        engine::recovery::desktop::Store store(root);
        docjson::Snapshot snap = state.range(1) ? copy_of(bench::five_thousand_pages(), "generated.docx")
                                                : copy_of(bug65649(), "bug65649.docx");
        if (auto w = store.write_snapshot(snap); !w) {
            state.SkipWithError(("the copy failed: " + w.error().message()).c_str());
            return;
        }
    }
    const bool whole = state.range(0) != 0;
    double peak = 0, ms = 0;
    int looks = 0;
    for (auto _ : state) {
        const double rss0 = measure_from_here();
        auto t0 = Clock::now();
        bool ok = false;
        if (whole) {
            engine::recovery::desktop::Store store(root);
            ok = store.scan() && engine::recovery::desktop::read_snapshot(store.listing().begin()->second.path);
        } else {
            engine::recovery::desktop::Store store(root);
            ok = store.scan() && store.listing().size() == 1;
        }
        ms += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (!ok) {
            state.SkipWithError("the copy was not listed or read");
            break;
        }
        peak = std::max(peak, peak_rss_mib() - rss0);
        ++looks;
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    state.counters["peak_mib"] = peak;
    state.counters["ms"] = looks ? ms / looks : 0;
}
BENCHMARK(RecoveryCopyLookedAt)->ArgsProduct({{0, 1}, {0, 1}})->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

QW_BENCHMARK_MAIN_AS_THE_PROGRAM()
