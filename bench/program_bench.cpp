// The real program under a display: time from start to the first answered request (the first
// drawn frame answers it), the processor time it uses while nothing changes, the round trip of a
// control request that does almost nothing, its resident memory while a long document is typed
// into, and PDF export of a document (QW_PDF_BENCH_FILE, bug65649 by default) through the File
// view (its Export page, its Print page and Save As) and through the control channel, to set
// beside bench_pdf's LayOutExport (bench/pdf_export_compare.sh runs them together), and the Print
// page's Print button to a stand-in spooler and its preview laid out again, and the resident
// memory a large document leaves once it is closed, or that 4,000 scattered or 20,000 mixed edits
// leave, the first page of a document of four very large pictures, and what an undo step costs in
// a paragraph of millions of characters, and, to set beside the office suite's headless process
// (bench/program_compare.sh), the resident memory of the idle program and a document's way from
// start to quit through a PDF export. Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "program_driver.hpp"

namespace {

using namespace quirewell::testing;

// User and system processor time of a process in seconds.
double cpu_seconds(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(f)), {});
    auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

bool have_display(benchmark::State& state) {
    if (std::getenv("DISPLAY")) return true;
    state.SkipWithError("no display (run under xvfb-run)");
    return false;
}

// Whether the program started and answers; the benchmark is skipped when it does not.
bool answering(benchmark::State& state, Program& p) {
    if (p.started() && p.call("ui.keytips")["ok"] == true) return true;
    state.SkipWithError("the program did not start");
    return false;
}

void BM_StartToFirstFrame(benchmark::State& state) {
    if (!have_display(state)) return;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        Program p;
        if (!answering(state, p)) return;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_IdleProcessorTime(benchmark::State& state) {
    if (!have_display(state)) return;
    Program p;
    if (!answering(state, p)) return;
    std::this_thread::sleep_for(500ms);
    for (auto _ : state) {
        double before = cpu_seconds(p.pid());
        std::this_thread::sleep_for(2s);
        double used = cpu_seconds(p.pid()) - before;
        state.counters["cpu_percent"] = used / 2.0 * 100.0;
        state.SetIterationTime(used);
    }
}
BENCHMARK(BM_IdleProcessorTime)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The interface time of a frame with the ribbon open (the part of the frame before the drawing
// goes to the graphics driver): the mean of each tab's last five frames, over every standard tab
// (argument 0), or on the Help tab alone (argument 1), whose two groups hold three buttons: the
// difference is what the tabs' controls cost. Each tab's median over the iterations is reported as
// a counter of its own.
void BM_RibbonFrameWork(benchmark::State& state) {
    if (!have_display(state)) return;
    Program p;
    if (!answering(state, p)) return;
    p.call("engine.execute", {{"command", "document.setText"}, {"params", {{"text", "Some words"}}}});
    const std::vector<const char*> every = {"Home",     "Insert", "Draw", "Design",    "Layout", "References",
                                            "Mailings", "Review", "View", "Developer", "Zotero", "Help"};
    const std::vector<const char*> tabs = state.range(0) == 0 ? every : std::vector<const char*>{"Help"};
    std::vector<std::vector<double>> by_tab(tabs.size());  // each tab's mean, one per iteration
    for (auto _ : state) {
        double total = 0;
        int count = 0;
        for (std::size_t t = 0; t < tabs.size(); ++t) {
            p.call("ui.tab", {{"tab", tabs[t]}});
            for (int i = 0; i < 6; ++i) p.call("ui.screenshot");
            const Json work = p.call("ui.inspect")["result"]["perf"]["recentFrameWorkMs"];
            double tab_total = 0;
            int tab_count = 0;
            for (std::size_t i = work.size() >= 5 ? work.size() - 5 : 0; i < work.size(); ++i, ++tab_count)
                tab_total += work[i].get<double>();
            total += tab_total;
            count += tab_count;
            if (tab_count) by_tab[t].push_back(tab_total / tab_count);
        }
        state.SetIterationTime(count ? total / count / 1000.0 : 0);
    }
    // Each tab's median over the iterations, in milliseconds.
    for (std::size_t t = 0; t < tabs.size(); ++t) {
        std::vector<double>& v = by_tab[t];
        if (v.empty()) continue;
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        state.counters[std::string(tabs[t]) + "_ms"] = v[v.size() / 2];
    }
}
BENCHMARK(BM_RibbonFrameWork)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ControlRoundTrip(benchmark::State& state) {
    if (!have_display(state)) return;
    Program p;
    if (!answering(state, p)) return;
    for (auto _ : state) benchmark::DoNotOptimize(p.call("ui.keytips"));
}
// Back to back: each request waits for the frame drawn after the one before.
BENCHMARK(BM_ControlRoundTrip)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// One request at a time to an idle program: the latency a script sees.
void BM_ControlRoundTripIdle(benchmark::State& state) {
    if (!have_display(state)) return;
    Program p;
    if (!answering(state, p)) return;
    for (auto _ : state) {
        std::this_thread::sleep_for(60ms);  // the frame after the last request is over
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(p.call("ui.keytips"));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_ControlRoundTripIdle)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

// Where a process's resident memory lies, in MiB: the main heap, other anonymous memory (the
// heap's other arenas, its large blocks and thread stacks among it), files mapped in, and how much
// of the anonymous memory is in large pages.
// `program` is the part of `files` that is the program's own file (its code and constant data,
// resident where it ran).
struct ResidentParts {
    double heap = 0, anon = 0, files = 0, large_pages = 0, program = 0;
    int anon_areas = 0;
};
ResidentParts resident_parts(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/smaps");
    std::error_code ec;
    const std::string own = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
    ResidentParts parts;
    std::string line;
    enum { heap, anon, file } kind = anon;
    bool program = false;
    while (std::getline(f, line)) {
        const auto colon = line.find(':');
        const bool field = colon != std::string::npos && line.find(' ') > colon && std::isupper(line[0]);
        if (!field) {
            // An area's first line: "start-end perms offset dev inode [name]".
            std::istringstream in(line);
            std::string range, perms, offset, dev, inode, name;
            in >> range >> perms >> offset >> dev >> inode;
            std::getline(in, name);
            name.erase(0, name.find_first_not_of(' '));
            kind = name == "[heap]" ? heap : inode != "0" ? file : anon;
            program = kind == file && !own.empty() && name == own;
            if (kind == anon) ++parts.anon_areas;
            continue;
        }
        const double mib = std::atof(line.c_str() + colon + 1) / 1024.0;
        if (line.rfind("Rss:", 0) == 0) (kind == heap ? parts.heap : kind == anon ? parts.anon : parts.files) += mib;
        if (program && line.rfind("Rss:", 0) == 0) parts.program += mib;
        if (line.rfind("AnonHugePages:", 0) == 0) parts.large_pages += mib;
    }
    return parts;
}

// The files mapped into a process that hold the most of its resident memory, in MiB, largest first:
// at most `n`, each area of one file counted with the others of it (shared memory too, which is
// mapped from files of its own).
std::vector<std::pair<std::string, double>> largest_files(pid_t pid, std::size_t n) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/smaps");
    std::map<std::string, double> by_name;
    std::string line, name;
    bool file = false;
    while (std::getline(f, line)) {
        const auto colon = line.find(':');
        const bool field = colon != std::string::npos && line.find(' ') > colon && std::isupper(line[0]);
        if (!field) {
            std::istringstream in(line);
            std::string range, perms, offset, dev, inode;
            in >> range >> perms >> offset >> dev >> inode;
            std::getline(in, name);
            name.erase(0, name.find_first_not_of(' '));
            file = inode != "0";
            continue;
        }
        if (file && line.rfind("Rss:", 0) == 0) by_name[name] += std::atof(line.c_str() + colon + 1) / 1024.0;
    }
    std::vector<std::pair<std::string, double>> files(by_name.begin(), by_name.end());
    std::ranges::sort(files, [](const auto& a, const auto& b) { return a.second > b.second; });
    if (files.size() > n) files.resize(n);
    return files;
}

// The heap's bytes handed out and not given back, in MiB, as the program reports them.
double heap_mib(Program& p) {
    p.inspect_after_frames(kSettleFrames);
    const Json r = p.call("ui.inspect", {{"heap", true}})["result"];
    if (!r.is_object() || !r.contains("perf")) return 0.0;
    return r["perf"].value("heapInUseBytes", 0.0) / (1024.0 * 1024.0);
}

// The program's own resident memory (VmRSS) while 1,000 characters are typed one by one into
// bug65649.docx (at the start of its text, through ui.text, each drawn before the next), sampled
// every 100 characters, then over 30 seconds without input. The table shows where the memory
// grows (beside the heap in use, the main heap's resident pages and the other anonymous memory,
// where the other threads' parts of the heap lie); the counters give it when opened, after the
// typing, the most seen, and after the idle time, and the growth per typed character. Copies for
// crash recovery are written every 10 seconds of editing, so the typing sees several.
double resident_mib(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void BM_TypingResidentMemory(benchmark::State& state) {
    if (!have_display(state)) return;
    for (auto _ : state) {
        ProgramWithFile p(fs::path(QW_BENCH_TESTDATA) / "docx" / "bug65649.docx", "typing-memory");
        if (!p.ready() || !answering(state, p)) {
            state.SkipWithError("the program did not open the file");
            return;
        }
        p.inspect_after_frames(kSettleFrames);
        const auto start = std::chrono::steady_clock::now();
        auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
        const double opened = resident_mib(p.pid());
        double most = opened;
        std::printf("\nbug65649.docx: resident memory of the program, opened %.1f MiB\n%8s %10s %9s %10s %10s %10s\n",
                    opened, "typed", "RSS MiB", "seconds", "heap MiB", "main heap", "other anon");
        // Where it lies: the heap in use, the main heap's resident pages, and other anonymous
        // memory (the other threads' arenas among it).
        auto row = [&](const std::string& typed, const char* note) {
            const double rss = resident_mib(p.pid());
            const ResidentParts parts = resident_parts(p.pid());
            most = std::max(most, rss);
            std::printf("%8s %10.1f %9.1f %10.1f %10.1f %10.1f%s\n", typed.c_str(), rss, seconds(), heap_mib(p),
                        parts.heap, parts.anon, note);
            return rss;
        };
        const std::string sentence = "the quick brown fox jumps over the lazy dog ";
        for (int i = 0; i < 1000; ++i) {
            p.call("ui.text", {{"text", std::string(1, sentence[std::size_t(i) % sentence.size()])}});
            p.inspect_after_frames(0);
            if ((i + 1) % 100 == 0) row(std::to_string(i + 1), "");
        }
        const double typed = resident_mib(p.pid());
        double idle = typed;
        for (int waited = 5; waited <= 30; waited += 5) {
            std::this_thread::sleep_for(5s);
            idle = row("", ("  (" + std::to_string(waited) + " s without input)").c_str());
        }
        std::fflush(stdout);
        state.counters["opened_mib"] = opened;
        state.counters["typed_mib"] = typed;
        state.counters["most_mib"] = most;
        state.counters["idle_mib"] = idle;
        state.counters["growth_kib_per_char"] = (typed - opened) * 1024.0 / 1000.0;
    }
}
BENCHMARK(BM_TypingResidentMemory)->Unit(benchmark::kSecond)->Iterations(1);

// The generated document of 100 pages (bench/gen_docx_pages.py), written once a run; or the
// file QW_BENCH_EDIT_DOCX names.
fs::path hundred_pages() {
    static const fs::path file = []() -> fs::path {
        if (const char* given = std::getenv("QW_BENCH_EDIT_DOCX"); given && *given) return given;
        const fs::path to =
            fs::temp_directory_path() / ("qw-program-bench-" + std::to_string(::getpid())) / "pages100.docx";
        fs::create_directories(to.parent_path());
        const std::string command =
            "/usr/bin/python3 '" QW_BENCH_SOURCE "/gen_docx_pages.py' 100 '" + to.string() + "'";
        return std::system(command.c_str()) == 0 ? to : fs::path();
    }();
    return file;
}

// Resident memory and the heap in use while edits made by script are scattered over the
// 100-page document: the caret put at the start of a paragraph far from the last one
// (caret.set), then an edit there. With argument 0, 4,000 edits: a word typed (text.insert),
// every 4th a deletion (text.backspace) instead. With argument 1, 20,000 mixed edits, in turn:
// three words typed, a deletion, a paragraph split, the paragraph made bold, centred, a
// character deleted forward, an undo, and the paragraph made italic. Sampled every 500 edits
// (every 2,500 for the mixed ones), then after 15 seconds without input (the copies for crash
// recovery and their giving back are done by then), with where the resident memory lies. The
// counters give resident memory against the heap in use after those 15 s (what the heap keeps that
// nothing uses), and at the end, 25 s after the edits, the resident memory's growth since the
// edits began against the heap's (end_growth_per_heap_growth, 0 where the heap did not grow, and
// end_growth_beyond_heap_mib) and the anonymous memory against the heap in use
// (end_anon_per_heap), with the files that hold the most of the rest.
// QW_BENCH_EDITS sets another number of edits.
void BM_ScatteredEditsMemory(benchmark::State& state) {
    if (!have_display(state)) return;
    const fs::path file = hundred_pages();
    if (file.empty()) {
        state.SkipWithError("the document could not be generated (python3-docx)");
        return;
    }
    const bool mixed = state.range(0) != 0;
    auto command = [](const char* name) { return Json{{"command", name}, {"params", Json::object()}}; };
    // The steps of each kind of edit after the caret is placed.
    const std::vector<std::vector<Json>> kinds =
        mixed ? std::vector<std::vector<Json>>{
                    {{{"command", "text.insert"}, {"params", {{"text", "edited "}}}}},
                    {{{"command", "text.insert"}, {"params", {{"text", "more words "}}}}},
                    {{{"command", "text.insert"}, {"params", {{"text", "and again "}}}}},
                    {command("text.backspace")},
                    {command("text.newParagraph")},
                    {command("select.paragraph"), command("format.bold")},
                    {command("para.alignCenter")},
                    {command("text.delete")},
                    {command("edit.undo")},
                    {command("select.paragraph"), command("format.italic")},
                }
              : std::vector<std::vector<Json>>{
                    {{{"command", "text.insert"}, {"params", {{"text", "edited "}}}}},
                    {{{"command", "text.insert"}, {"params", {{"text", "edited "}}}}},
                    {{{"command", "text.insert"}, {"params", {{"text", "edited "}}}}},
                    {command("text.backspace")},
                };
    for (auto _ : state) {
        ProgramWithFile p(file, "scattered-edits");
        if (!p.ready() || !answering(state, p)) {
            state.SkipWithError("the program did not open the file");
            return;
        }
        // The window as large as the screen, so that page images are a full page's size.
        p.call("ui.resize", {{"width", 1400}, {"height", 880}});
        // The generator writes 11 or 12 body blocks a page; a move into a table fails and is counted.
        const int blocks = 1100;
        const double opened = resident_mib(p.pid()), heap_opened = heap_mib(p);
        const ResidentParts at_open = resident_parts(p.pid());
        // Once the frames that measured the heap drew the first pages: what the edits start from.
        const double before = resident_mib(p.pid());
        double most = opened;
        const auto start = std::chrono::steady_clock::now();
        auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
        std::printf(
            "\n100 pages, %s: opened %.1f MiB resident (main heap %.1f, other anonymous %.1f, files %.1f), "
            "%.1f MiB heap in use\n%8s %10s %10s %9s\n",
            mixed ? "mixed edits" : "scattered edits", opened, at_open.heap, at_open.anon, at_open.files, heap_opened,
            "edits", "RSS MiB", "heap MiB", "seconds");
        int failed = 0;
        const char* count = std::getenv("QW_BENCH_EDITS");
        const int edits = count && std::atoi(count) > 0 ? std::atoi(count) : mixed ? 20000 : 4000;
        const int every = mixed ? 2500 : 500;
        for (int i = 0; i < edits; ++i) {
            const int block = int((std::uint64_t(i) * 7919u) % std::uint64_t(blocks));
            const Json placed = p.call("caret.set", {{"pos", {{"story", "body"}, {"path", {block}}, {"off", 0}}}});
            if (placed["ok"] != true) {
                ++failed;
                continue;
            }
            for (const Json& step : kinds[std::size_t(i) % kinds.size()]) p.call("engine.execute", step);
            if ((i + 1) % every == 0) {
                const double rss = resident_mib(p.pid());
                most = std::max(most, rss);
                std::printf("%8d %10.1f %10.1f %9.1f\n", i + 1, rss, heap_mib(p), seconds());
                std::fflush(stdout);
            }
        }
        const double edited = resident_mib(p.pid()), heap_edited = heap_mib(p);
        std::this_thread::sleep_for(15s);
        const double idle = resident_mib(p.pid()), heap_idle = heap_mib(p);
        std::printf("%8s %10.1f %10.1f %9.1f  (15 s without input)\n", "", idle, heap_idle, seconds());
        const ResidentParts parts = resident_parts(p.pid());
        std::printf(
            "resident: main heap %.1f MiB, other anonymous %.1f MiB in %d areas, files %.1f MiB; "
            "large pages %.1f MiB\n",
            parts.heap, parts.anon, parts.anon_areas, parts.files, parts.large_pages);
        // At the end, once the last copy for crash recovery (up to 10 s after the last edit) has
        // given back its working set (12 s after it), which 15 s may not see: the growth of
        // resident memory since the edits began against that of the heap in use (the files mapped
        // in are much the same before and after), and the anonymous memory (the heap's arenas, its
        // mapped blocks, the threads' stacks) against the heap in use. The heap in use at rest
        // moves by a few MiB from one reading to the next: where it grows by no more than that,
        // the ratio of the growths tells little, and the growth beyond the heap's, in MiB, counts.
        std::this_thread::sleep_for(10s);
        const double end = resident_mib(p.pid()), heap_end = heap_mib(p);
        const ResidentParts end_parts = resident_parts(p.pid());
        const double growth = end - before, heap_growth = heap_end - heap_opened;
        const double anon_end = end_parts.heap + end_parts.anon;
        std::printf(
            "at the end (25 s without input): resident %.1f MiB, %+.1f since the edits began against %+.1f of the "
            "heap in use (%.1f beyond it, %.2f times it); anonymous %.1f MiB against %.1f MiB heap in use (%.2f "
            "times); files %.1f MiB, the most in:\n",
            end, growth, heap_growth, growth - heap_growth, heap_growth > 0 ? growth / heap_growth : 0.0, anon_end,
            heap_end, heap_end > 0 ? anon_end / heap_end : 0.0, end_parts.files);
        for (const auto& [name, mib] : largest_files(p.pid(), 8)) std::printf("%10.1f MiB  %s\n", mib, name.c_str());
        std::fflush(stdout);
        state.counters["end_resident_growth_mib"] = growth;
        state.counters["end_heap_growth_mib"] = heap_growth;
        state.counters["end_growth_per_heap_growth"] = heap_growth > 0 ? growth / heap_growth : 0;
        state.counters["end_growth_beyond_heap_mib"] = growth - heap_growth;
        state.counters["end_anon_mib"] = anon_end;
        state.counters["end_heap_mib"] = heap_end;
        state.counters["end_anon_per_heap"] = heap_end > 0 ? anon_end / heap_end : 0;
        state.counters["end_files_mib"] = end_parts.files;
        state.counters["opened_mib"] = opened;
        state.counters["edited_mib"] = edited;
        state.counters["most_mib"] = most;
        state.counters["idle_mib"] = idle;
        state.counters["heap_edited_mib"] = heap_edited;
        state.counters["heap_idle_mib"] = heap_idle;
        state.counters["rss_per_heap"] = heap_idle > 0 ? idle / heap_idle : 0;
        // The heap's own share: what its arenas and mapped blocks hold resident against what it has
        // handed out (mapped files, the graphics driver's among them, stay apart).
        state.counters["anon_per_heap"] = heap_idle > 0 ? (parts.heap + parts.anon) / heap_idle : 0;
        state.counters["failed_moves"] = failed;
        state.counters["main_heap_mib"] = parts.heap;
        state.counters["other_anon_mib"] = parts.anon;
        state.counters["large_pages_mib"] = parts.large_pages;
    }
}
BENCHMARK(BM_ScatteredEditsMemory)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

// ---- large pictures ----

// VmHWM of a process in MiB: the most it has held resident since its count was restarted.
double peak_mib(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// A document of four 11,500 × 11,500 pixel pictures (bench/gen_docx_big_pictures.py) opened in
// the program: the time from the request to open it until the first page's image is drawn, and
// the most the program held resident meanwhile (its count restarted before the open), beside
// what it held before.
void BM_FirstPageOfLargePictures(benchmark::State& state) {
    if (!have_display(state)) return;
    const fs::path dir = fs::temp_directory_path() / ("qw-big-pictures-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "four.docx";
    const std::string command =
        "/usr/bin/python3 '" QW_BENCH_SOURCE "/gen_docx_big_pictures.py' '" + file.string() + "'";
    if (std::system(command.c_str()) != 0) {
        state.SkipWithError("the document could not be generated (python3-docx, python3-pil)");
        fs::remove_all(dir);
        return;
    }
    for (auto _ : state) {
        Program p;
        if (!answering(state, p)) break;
        p.inspect_after_frames(kSettleFrames);
        const double before = resident_mib(p.pid());
        {
            std::ofstream reset("/proc/" + std::to_string(p.pid()) + "/clear_refs");
            reset << "5";
        }
        const auto start = std::chrono::steady_clock::now();
        if (p.call("file.open", {{"path", file.string()}})["ok"] != true) {
            state.SkipWithError("the program did not open the file");
            break;
        }
        bool drawn = false;
        while (!drawn && std::chrono::steady_clock::now() - start < 120s) {
            const Json r = p.inspect_after_frames(1);
            drawn = r.is_object() && r.contains("perf") && r["perf"].value("pagesDrawn", 0) > 0;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!drawn) {
            state.SkipWithError("the first page was not drawn within two minutes");
            break;
        }
        state.SetIterationTime(seconds);
        // QW_BENCH_SCREENSHOT names a PNG file to show the window as it is then.
        if (const char* shot = std::getenv("QW_BENCH_SCREENSHOT")) p.call("ui.screenshot", {{"path", shot}});
        state.counters["before_mib"] = before;
        state.counters["peak_mib"] = peak_mib(p.pid());
        state.counters["after_mib"] = resident_mib(p.pid());
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_FirstPageOfLargePictures)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// A document of 1, 2 or 4 pictures of 11,500 × 11,500 pixels (bench/gen_docx_big_pictures.py)
// open in the program with its first page drawn, then exported by a script's file.exportPdf: the
// most the program held resident during the export (its count restarted first), beside what the
// window held before it. What the export takes should not grow with the number of pictures.
void BM_ExportPdfOfLargePictures(benchmark::State& state) {
    if (!have_display(state)) return;
    const fs::path dir = fs::temp_directory_path() / ("qw-export-big-pictures-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "pictures.docx", out = dir / "pictures.pdf";
    const std::string command = "/usr/bin/python3 '" QW_BENCH_SOURCE "/gen_docx_big_pictures.py' '" + file.string() +
                                "' 11500 " + std::to_string(state.range(0));
    if (std::system(command.c_str()) != 0) {
        state.SkipWithError("the document could not be generated (python3-docx, python3-pil)");
        fs::remove_all(dir);
        return;
    }
    for (auto _ : state) {
        Program p({}, {file.string()});
        if (!answering(state, p)) break;
        bool drawn = false;
        for (const auto start = std::chrono::steady_clock::now();
             !drawn && std::chrono::steady_clock::now() - start < 120s;) {
            const Json r = p.inspect_after_frames(1);
            drawn = r.is_object() && r.contains("perf") && r["perf"].value("pagesDrawn", 0) > 0;
        }
        if (!drawn) {
            state.SkipWithError("the first page was not drawn within two minutes");
            break;
        }
        const double shown = peak_mib(p.pid()), before = resident_mib(p.pid());
        {
            std::ofstream reset("/proc/" + std::to_string(p.pid()) + "/clear_refs");
            reset << "5";
        }
        const auto start = std::chrono::steady_clock::now();
        const Json r = p.call("engine.execute", {{"command", "file.exportPdf"}, {"params", {{"path", out.string()}}}});
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (r["ok"] != true) {
            state.SkipWithError(("the export failed: " + r.dump()).c_str());
            break;
        }
        state.counters["shown_peak_mib"] = shown;
        state.counters["before_mib"] = before;
        state.counters["export_peak_mib"] = peak_mib(p.pid());
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_ExportPdfOfLargePictures)
    ->ArgName("pictures")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Eight paragraphs of 3.9 MB of words each, within the reading budget, as Markdown (0), HTML (1)
// and DOCX (2), opened in the program: the time from the request to open the file until the first
// page is drawn, the open itself (`open_ms`) and the most the program held resident meanwhile.
void BM_FirstPageOfLongParagraphs(benchmark::State& state) {
    if (!have_display(state)) return;
    const fs::path dir = fs::temp_directory_path() / ("qw-long-paragraphs-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string para;
    while (para.size() + 6 <= 3'900'000) para += "words ";
    std::string bytes;
    fs::path file;
    if (state.range(0) == 0) {
        file = dir / "eight.md";
        for (int i = 0; i < 8; ++i) bytes += para + "\n\n";
    } else if (state.range(0) == 1) {
        file = dir / "eight.html";
        bytes = "<html><body>";
        for (int i = 0; i < 8; ++i) bytes += "<p>" + para + "</p>";
        bytes += "</body></html>";
    } else {
        file = dir / "eight.docx";
        std::string body;
        for (int i = 0; i < 8; ++i) body += "<w:p><w:r><w:t>" + para + "</w:t></w:r></w:p>";
        std::ofstream(dir / "document.xml", std::ios::binary)
            << R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" << body
            << "</w:body></w:document>";
        const std::string command =
            "/usr/bin/python3 -c \"import sys, zipfile\n"
            "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
            "z.writestr('[Content_Types].xml', '<?xml version=\\\"1.0\\\"?><Types "
            "xmlns=\\\"http://schemas.openxmlformats.org/package/2006/content-types\\\"><Default "
            "Extension=\\\"rels\\\" "
            "ContentType=\\\"application/vnd.openxmlformats-package.relationships+xml\\\"/><Override "
            "PartName=\\\"/word/document.xml\\\" "
            "ContentType=\\\"application/"
            "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\\\"/></Types>')\n"
            "z.writestr('_rels/.rels', '<?xml version=\\\"1.0\\\"?><Relationships "
            "xmlns=\\\"http://schemas.openxmlformats.org/package/2006/relationships\\\"><Relationship "
            "Id=\\\"rId1\\\" "
            "Type=\\\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "officeDocument\\\" Target=\\\"word/document.xml\\\"/></Relationships>')\n"
            "z.write(sys.argv[2], 'word/document.xml')\n\" '" +
            file.string() + "' '" + (dir / "document.xml").string() + "'";
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("the document could not be made (python3)");
            fs::remove_all(dir);
            return;
        }
    }
    if (!bytes.empty()) std::ofstream(file, std::ios::binary) << bytes;
    for (auto _ : state) {
        Program p;
        if (!answering(state, p)) break;
        p.inspect_after_frames(kSettleFrames);
        {
            std::ofstream reset("/proc/" + std::to_string(p.pid()) + "/clear_refs");
            reset << "5";
        }
        const auto start = std::chrono::steady_clock::now();
        if (p.call("file.open", {{"path", file.string()}})["ok"] != true) {
            state.SkipWithError("the program did not open the file");
            break;
        }
        const auto opened = std::chrono::steady_clock::now();
        // Asked as it goes, not after settled frames: the window says how far the layout behind
        // it has come, which changes from one frame to the next until every page is laid out.
        // The count of pages drawn starts again with the document opened (the open has returned):
        // any page drawn now is the new document's, and it may well be drawn in the first frame.
        bool drawn = false;
        while (!drawn && std::chrono::steady_clock::now() - start < 120s) {
            const Json r = p.call("ui.inspect");
            const std::uint64_t count = r["ok"] == true ? r["result"]["perf"].value("pagesDrawn", 0) : 0;
            drawn = count > 0;
            if (!drawn) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto shown = std::chrono::steady_clock::now();
        if (!drawn) {
            state.SkipWithError("the first page was not drawn within two minutes");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
        state.counters["open_ms"] = std::chrono::duration<double, std::milli>(opened - start).count();
        state.counters["peak_mib"] = peak_mib(p.pid());
    }
    state.SetLabel(file.filename().string());
    fs::remove_all(dir);
}
BENCHMARK(BM_FirstPageOfLongParagraphs)
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// ---- PDF export ----

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The document the opening benchmarks open: QW_OPEN_BENCH_FILE, bug65649 by default.
fs::path open_bench_file() {
    const char* file = std::getenv("QW_OPEN_BENCH_FILE");
    return file ? fs::path(file) : fs::path(QW_BENCH_TESTDATA) / "docx" / "bug65649.docx";
}

// How long the window stands still after a document opens: a fresh program opens the file
// (QW_OPEN_BENCH_FILE, bug65649 by default; bench/gen_docx_pages.py makes long ones) and the time
// is taken from the open's reply to the answer of the next request, which waits for the frame
// after it: a request that only reads (0) or a screenshot (1). `open_ms` is the open itself and
// `all_pages_ms` how long after it every page is laid out. The first document after the start is the one timed,
// as a person opening a file meets it.
void BM_FirstAnswerAfterOpen(benchmark::State& state) {
    if (!have_display(state)) return;
    const fs::path source = open_bench_file();
    std::vector<double> opens, wholes;
    for (auto _ : state) {
        Program p;
        if (!answering(state, p)) return;
        const auto start = std::chrono::steady_clock::now();
        if (p.call("file.open", {{"path", source.string()}})["ok"] != true) {
            state.SkipWithError("the document did not open");
            return;
        }
        const auto opened = std::chrono::steady_clock::now();
        // A request that only reads (0), or a screenshot of the window (1).
        if (state.range(0) == 0)
            benchmark::DoNotOptimize(p.call("ui.keytips"));
        else
            benchmark::DoNotOptimize(p.call("ui.screenshot", {{"path", (p.profile() / "shot.png").string()}}));
        const auto answered = std::chrono::steady_clock::now();
        // Until every page is laid out (the window says how far it is meanwhile).
        for (int i = 0; i < 100000; ++i) {
            if (p.call("ui.inspect")["result"]["layingOut"].is_null()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto whole = std::chrono::steady_clock::now();
        opens.push_back(std::chrono::duration<double, std::milli>(opened - start).count());
        wholes.push_back(std::chrono::duration<double, std::milli>(whole - opened).count());
        state.SetIterationTime(std::chrono::duration<double>(answered - opened).count());
    }
    state.counters["open_ms"] = median(opens);
    state.counters["all_pages_ms"] = median(wholes);
}
BENCHMARK(BM_FirstAnswerAfterOpen)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The frames while a long document (QW_OPEN_BENCH_FILE, bug65649 by default; gen_docx_pages.py
// 5200 makes the one to look at) is laid out after it opens, and a long jump made meanwhile, one
// per argument: 0 the keys of a person going to its end (Mod+End, Up, a typed character), 1 the
// vertical scroll bar's thumb dragged to the bottom and then Mod+Home, 2 the thumb dragged to the
// bottom, 3 Go To page 4000 through its dialog. Until every page is laid
// out and the action has taken effect, the window is asked every 10 ms. `longest_frame_ms` and
// `p99_frame_ms` are the longest frame and the 99th percentile of the frames the window drew from
// the open on (their work before the frame goes to the display, from the last frames it keeps,
// read at each answer), `action_longest_ms` and `action_p99_ms` the same from the action's first
// request on, `longest_answer_ms` the longest a request waited for its answer; the iteration time
// is the longest frame. `all_pages_ms` is the time from the open until every page is laid out
// and the action has taken effect. Each counter is the median over the iterations, but for
// `worst_frame_ms`: the longest frame of them all.
void BM_LongestFrameWhileLaidOut(benchmark::State& state) {
    if (!have_display(state)) return;
    static const char* const kActions[] = {"Mod+End", "thumb to the end, Mod+Home", "thumb to the end",
                                           "Go To page 4000"};
    const int action = static_cast<int>(state.range(0));
    const fs::path source = open_bench_file();
    std::vector<double> frames, p99s, action_frames, action_p99s, answers, wholes;
    for (auto _ : state) {
        Program p;
        if (!answering(state, p)) return;
        // Every frame from the open on is looked at: those drawn while the file is read and the
        // one the document opens in as well.
        Json r = p.call("ui.inspect")["result"];
        const uint64_t opened = r["perf"]["frames"].get<uint64_t>();
        const auto start = std::chrono::steady_clock::now();
        if (p.call("file.open", {{"path", source.string()}})["ok"] != true) {
            state.SkipWithError("the document did not open");
            return;
        }
        r = p.call("ui.inspect")["result"];
        const uint64_t acted = r["perf"]["frames"].get<uint64_t>();
        if (action == 0) {
            p.call("ui.key", {{"key", "End"}, {"cmd", true}});
            p.call("ui.key", {{"key", "Up"}});
            p.call("ui.text", {{"text", "X"}});
        } else if (action == 1 || action == 2) {
            // The thumb stands at the top of the bar along the pages' right edge.
            const Json& area = r["canvasRect"];
            const double x = area[0].get<double>() + area[2].get<double>() - 7;
            const double y = area[1].get<double>() + 10;
            p.call("ui.drag", {{"x", x}, {"y", y}, {"toX", x}, {"toY", y + area[3].get<double>() + 100}});
            if (action == 1) {
                std::this_thread::sleep_for(300ms);
                p.call("ui.key", {{"key", "Home"}, {"cmd", true}});
            }
        } else {
            // As a person does it: the Go To page of Find and Replace, the number typed, Enter.
            p.call("ui.dialog", {{"name", "goto"}});
            p.call("ui.text", {{"text", "4000"}});
            p.call("ui.key", {{"key", "Enter"}});
        }
        std::map<uint64_t, double> work;  // frame number → its work, ms
        double longest_answer = 0;
        bool ended = false;
        for (int i = 0; i < 100000; ++i) {
            const auto asked = std::chrono::steady_clock::now();
            r = p.call("ui.inspect")["result"];
            longest_answer =
                std::max(longest_answer,
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count());
            const Json& recent = r["perf"]["recentFrameWorkMs"];
            const uint64_t last = r["perf"]["frames"].get<uint64_t>();
            for (std::size_t k = 0; k < recent.size(); ++k)
                if (const uint64_t n = last - (recent.size() - 1 - k); n > opened) work[n] = recent[k].get<double>();
            // Done once every page is laid out and nothing waits for it.
            if (r["layingOut"].is_null()) {
                if (ended) break;
                ended = true;  // one more answer: the frame after takes the waiting keys
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        wholes.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        // QW_BENCH_SLOW_FRAMES set: the program's last slow frames with their parts, on standard error.
        if (std::getenv("QW_BENCH_SLOW_FRAMES"))
            std::fprintf(stderr, "%s\n", r["perf"]["recentSlowFrames"].dump().c_str());
        // The longest and the 99th percentile of the frames from frame `from` on.
        auto longest_and_p99 = [&](uint64_t from) {
            std::vector<double> v;
            for (const auto& [n, ms] : work)
                if (n > from) v.push_back(ms);
            if (v.empty()) return std::pair(0.0, 0.0);
            std::sort(v.begin(), v.end());
            return std::pair(v.back(), v[std::min(v.size() - 1, v.size() * 99 / 100)]);
        };
        const auto [longest, p99] = longest_and_p99(opened);
        const auto [action_longest, action_p99] = longest_and_p99(acted);
        frames.push_back(longest);
        p99s.push_back(p99);
        action_frames.push_back(action_longest);
        action_p99s.push_back(action_p99);
        answers.push_back(longest_answer);
        state.SetIterationTime(longest / 1000);
    }
    state.counters["longest_frame_ms"] = median(frames);
    state.counters["worst_frame_ms"] = frames.empty() ? 0.0 : *std::max_element(frames.begin(), frames.end());
    state.counters["p99_frame_ms"] = median(p99s);
    state.counters["action_longest_ms"] = median(action_frames);
    state.counters["action_p99_ms"] = median(action_p99s);
    state.counters["longest_answer_ms"] = median(answers);
    state.counters["all_pages_ms"] = median(wholes);
    state.SetLabel(kActions[action]);
}
BENCHMARK(BM_LongestFrameWhileLaidOut)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

fs::path export_source() {
    const char* f = std::getenv("QW_PDF_BENCH_FILE");
    return f ? fs::path(f) : fs::path(QW_BENCH_TESTDATA) / "docx" / "bug65649.docx";
}

// A folder of the benchmark's own with a stand-in `lpstat` that finds no printer, so that the
// Print page is drawn alike on every machine.
fs::path export_folder() {
    const fs::path dir = fs::temp_directory_path() / ("qw-export-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "bin");
    std::ofstream(dir / "bin" / "lpstat") << "#!/bin/sh\nexit 0\n";
    fs::permissions(dir / "bin" / "lpstat", fs::perms::owner_all);
    return dir;
}

// A program with the document open from a folder of its own (scripts read inside the temporary
// folder), the built-in file browser standing in for the system's dialog.
struct ExportSetup {
    fs::path dir = export_folder();
    Program p{{"QUIREWELL_FILE_DIALOG=builtin", "PATH=" + (dir / "bin").string() + ":" + std::getenv("PATH")}};
    bool ready = false;
    ExportSetup() {
        const fs::path copy = dir / export_source().filename();
        std::error_code ec;
        fs::copy_file(export_source(), copy, ec);
        ready = !ec && p.started() && p.call("file.open", {{"path", copy.string()}})["ok"] == true;
    }
    ~ExportSetup() { fs::remove_all(dir); }
};

Json centre(const Json& box) {
    return Json{{"x", box[0].get<double>() + box[2].get<double>() / 2},
                {"y", box[1].get<double>() + box[3].get<double>() / 2}};
}

// What a person does to write a PDF from the window, up to the file browser asking for the name:
// File › Export, "PDF document (*.pdf)" (0); File › Print, "Save these pages as PDF…" with the
// page's settings as they are, every page once (1); Save As, F12 (2); File › Print, "PDF document
// (*.pdf)" of its list of formats (3).
void open_pdf_browser(Program& p, int64_t route) {
    if (route == 2) {
        p.call("ui.key", {{"key", "F12"}});
        return;
    }
    p.call("ui.backstage", {{"value", true}, {"page", route == 0 ? "export" : "print"}});
    p.inspect_after_frames(2);
    if (route == 1)
        p.call("ui.click", {{"x", 399}, {"y", 380}});  // "Save these pages as PDF…", with no printer found
    else if (route == 3) {
        // The last export's outcome, under "Save these pages as PDF…", moves the formats down
        // while it shows.
        for (int i = 0; i < 400; ++i) {
            const Json status = p.inspect_after_frames(1)["status"];
            if (!(status.is_string() && status.get<std::string>().starts_with("Exported"))) break;
            std::this_thread::sleep_for(20ms);
        }
        p.call("ui.click", {{"x", 399}, {"y", 557}});  // the first of the Print page's formats
    } else
        p.call("ui.click", {{"x", 399}, {"y", 122}});  // the Export page's first button
}

// Timed from the file browser's Save click until the export has ended and its file is there
// (asked every 10 ms); `longest_answer_ms` is the longest a `ui.inspect` waited for its answer
// meanwhile (how long the window stood still). The argument picks the way, as `open_pdf_browser`
// numbers them; the Print page's preview holds a layout for print, which its export takes.
void BM_ExportPdfFileView(benchmark::State& state) {
    if (!have_display(state)) return;
    ExportSetup s;
    if (!s.ready) {
        state.SkipWithError("the program did not open the document");
        return;
    }
    Program& p = s.p;
    double longest = 0;
    int n = 0;
    std::vector<double> times;
    for (auto _ : state) {
        const fs::path out = s.dir / ("out-" + std::to_string(n++) + ".pdf");
        open_pdf_browser(p, state.range(0));
        Json browser;
        for (int i = 0; i < 500 && !(browser.is_object() && browser["nameField"][2].get<double>() > 0); ++i)
            browser = p.inspect_after_frames(1)["fileBrowser"];
        if (!browser.is_object()) {
            state.SkipWithError("the file browser did not open");
            return;
        }
        p.call("ui.click", centre(browser["nameField"]));
        p.call("ui.key", {{"key", "A"}, {"cmd", true}});
        p.call("ui.text", {{"text", out.string()}});
        for (int i = 0; i < 500 && p.inspect_after_frames(1)["fileBrowser"]["fileName"] != out.string(); ++i) {}
        const auto start = std::chrono::steady_clock::now();
        p.call("ui.click", centre(browser["accept"]));
        for (bool first = true;; first = false) {
            // Asked as often as a window redraws for a person watching: a request wakes a frame,
            // and asking back to back would keep the window drawing beside the export.
            if (!first) std::this_thread::sleep_for(10ms);
            const auto asked = std::chrono::steady_clock::now();
            const Json r = p.call("ui.inspect");
            longest = std::max(
                longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count());
            if (r["ok"] != true) {
                state.SkipWithError("the program stopped answering");
                return;
            }
            if (r["result"]["fileBrowser"].is_null() && r["result"]["pdfExport"].is_null() && fs::exists(out)) break;
        }
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(took);
        times.push_back(took * 1000);
        state.counters["pdf_bytes"] = double(fs::file_size(out));
        fs::remove(out);
    }
    state.counters["longest_answer_ms"] = longest;
    state.counters["median_ms"] = median(times);
}
BENCHMARK(BM_ExportPdfFileView)
    ->ArgName("route")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// ---- printing from the Print page ----

// A program with the document open from a folder of its own whose stand-in spooler commands
// come first on PATH: `lpstat` lists one printer, Lab, and `lp` keeps the document it is given
// and answers with a request id.
struct PrintSetup {
    fs::path dir = export_folder();
    Program p{{"PATH=" + (dir / "bin").string() + ":" + std::getenv("PATH")}};
    bool ready = false;
    PrintSetup() {
        std::ofstream(dir / "bin" / "lpstat")
            << "#!/bin/sh\ncase \"$1\" in -e) echo Lab;; *) printf 'printer Lab is idle.\\nsystem default "
               "destination: Lab\\n';; esac\n";
        std::ofstream(dir / "bin" / "lp")
            << "#!/bin/sh\ncat > \"" << (dir / "job.pdf").string() << "\"\necho 'request id is Lab-1 (1 file(s))'\n";
        fs::permissions(dir / "bin" / "lp", fs::perms::owner_all);
        const fs::path copy = dir / export_source().filename();
        std::error_code ec;
        fs::copy_file(export_source(), copy, ec);
        ready = !ec && p.started() && p.call("file.open", {{"path", copy.string()}})["ok"] == true;
    }
    ~PrintSetup() { fs::remove_all(dir); }
};

// Asks for the print panel's report every 10 ms until `done` holds it (at most a minute), keeping
// the longest wait for an answer in `longest` (ms); false when the program stops answering.
template <class Done>
bool printer_panel_until(Program& p, double& longest, Done done) {
    for (int i = 0; i < 6000; ++i) {
        if (i) std::this_thread::sleep_for(10ms);
        const auto asked = std::chrono::steady_clock::now();
        const Json r = p.call("ui.printSettings");
        longest = std::max(longest,
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count());
        if (r["ok"] != true) return false;
        if (done(r["result"])) return true;
    }
    return false;
}

// Asks for the print panel's report every 10 ms, keeping the longest wait for an answer in
// `longest` (ms), until the Print page's preview is of the document as it is, which `ui.inspect`
// is asked every 50 ms (its own wait is not counted: it lays the document out for the caret
// after an edit, on both programs alike). A program that lays its preview out inside the frame
// tells nothing of it: there the preview is ready once two frames have been drawn after the
// request that changed it (answered at `frame`).
bool preview_ready_after(Program& p, uint64_t frame, double& longest) {
    for (int i = 0; i < 6000; ++i) {
        if (i) std::this_thread::sleep_for(10ms);
        const auto asked = std::chrono::steady_clock::now();
        if (p.call("ui.printSettings")["ok"] != true) return false;
        longest = std::max(longest,
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count());
        if (i % 5 != 4) continue;
        const Json r = p.call("ui.inspect");
        if (r["ok"] != true) return false;
        const Json& ui = r["result"];
        if (!ui.contains("printPreview")) {
            if (ui["perf"]["frames"].get<uint64_t>() >= frame + 2) return true;
        } else if (ui["printPreview"].is_object() && ui["printPreview"]["current"] == true) {
            return true;
        }
    }
    return false;
}

uint64_t frames_drawn(Program& p) { return p.call("ui.inspect")["result"]["perf"]["frames"].get<uint64_t>(); }

// The Print page with a printer found (stand-in spooler commands), as a person uses it: its Print
// button, timed from the click until the spooler has taken the job (0); File › Print shown again
// after an edit in the document, until its preview shows the edit (1); an edit while the Print page
// shows (a script's text.insert), until the preview shows it (2). `longest_answer_ms` is the
// longest a request asked every 10 ms meanwhile waited for its answer (how long the window stood
// still).
void BM_PrintFileView(benchmark::State& state) {
    if (!have_display(state)) return;
    PrintSetup s;
    if (!s.ready) {
        state.SkipWithError("the program did not open the document");
        return;
    }
    Program& p = s.p;
    const int64_t route = state.range(0);
    double longest = 0, ignored = 0;
    std::vector<double> times;
    auto show_print_page = [&](double& waited) {
        const uint64_t frame = frames_drawn(p);
        p.call("ui.backstage", {{"value", true}, {"page", "print"}});
        return preview_ready_after(p, frame, waited);
    };
    p.inspect_after_frames(2);  // the document laid out for its pages first
    if (!show_print_page(ignored)) {
        state.SkipWithError("the Print page did not show");
        return;
    }
    for (auto _ : state) {
        bool done = false;
        std::chrono::steady_clock::time_point start;
        if (route == 0) {
            // A new look for printers first: the last job's outcome under the panel is gone and the
            // button is where it was.
            p.call("ui.printSettings", {{"refresh", true}});
            if (!printer_panel_until(p, ignored, [](const Json& r) { return r["ready"] == true; })) {
                state.SkipWithError("the printer was not found");
                return;
            }
            p.inspect_after_frames(2);
            fs::remove(s.dir / "job.pdf");
            start = std::chrono::steady_clock::now();
            p.call("ui.click", {{"x", 399}, {"y", 317}});  // the Print button, under the printer panel
            done = printer_panel_until(p, longest, [](const Json& r) { return r["status"] == "submitted"; });
            done = done && fs::exists(s.dir / "job.pdf");
        } else if (route == 1) {
            p.call("ui.backstage", {{"value", false}});
            p.call("engine.execute", {{"command", "text.insert"}, {"params", {{"text", "x"}}}});
            p.inspect_after_frames(2);
            start = std::chrono::steady_clock::now();
            done = show_print_page(longest);
        } else {
            const uint64_t frame = frames_drawn(p);
            start = std::chrono::steady_clock::now();
            p.call("engine.execute", {{"command", "text.insert"}, {"params", {{"text", "x"}}}});
            done = preview_ready_after(p, frame, longest);
        }
        if (!done) {
            state.SkipWithError("the print or the preview did not come");
            return;
        }
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(took);
        times.push_back(took * 1000);
        if (route == 0) state.counters["pdf_bytes"] = double(fs::file_size(s.dir / "job.pdf"));
    }
    state.counters["longest_answer_ms"] = longest;
    state.counters["median_ms"] = median(times);
}
BENCHMARK(BM_PrintFileView)
    ->ArgName("route")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A script's file.exportPdf, whose reply comes once the file is written.
void BM_ExportPdfCommand(benchmark::State& state) {
    if (!have_display(state)) return;
    ExportSetup s;
    if (!s.ready) {
        state.SkipWithError("the program did not open the document");
        return;
    }
    const fs::path out = s.dir / "command.pdf";
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const Json r =
            s.p.call("engine.execute", {{"command", "file.exportPdf"}, {"params", {{"path", out.string()}}}});
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(took);
        times.push_back(took * 1000);
        if (r["ok"] != true) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    state.counters["median_ms"] = median(times);
}
BENCHMARK(BM_ExportPdfCommand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Until the window has laid out every page of the open document (at most two minutes).
bool laid_out(Program& p) {
    for (int i = 0; i < 24000; ++i) {
        const Json r = p.call("ui.inspect");
        if (r["ok"] != true) return false;
        if (r["result"]["layingOut"].is_null()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

// The memory of a script's file.exportPdf from a running window, the document (QW_PDF_BENCH_FILE,
// bug65649 by default; bench/gen_docx_pages.py 5000 makes the long one) laid out on the screen
// first: what the program holds resident with it shown (`shown_mib`), the most it holds while
// the export runs (`peak_mib`, its count restarted before the export; `kib_a_page` is that over
// the pages), and what stays after the first and after the last of `exports` exports one after
// another (`growth_mib`, the last less the first; `heap_growth_mib` the same of the heap in use,
// which leaves out what the heap keeps free). The office suite's peak for the same file
// comes from bench/pdf_export_compare.sh.
void BM_ExportPdfMemory(benchmark::State& state) {
    if (!have_display(state)) return;
    const int64_t exports = state.range(0);
    for (auto _ : state) {
        ExportSetup s;
        if (!s.ready || !laid_out(s.p)) {
            state.SkipWithError("the program did not open and lay out the document");
            return;
        }
        s.p.inspect_after_frames(kSettleFrames);
        std::this_thread::sleep_for(1s);
        state.counters["shown_mib"] = resident_mib(s.p.pid());
        {
            std::ofstream reset("/proc/" + std::to_string(s.p.pid()) + "/clear_refs");
            reset << "5";
        }
        const fs::path out = s.dir / "memory.pdf";
        double first = 0, peak = 0, heap_first = 0;
        for (int64_t k = 0; k < exports; ++k) {
            const Json r =
                s.p.call("engine.execute", {{"command", "file.exportPdf"}, {"params", {{"path", out.string()}}}});
            if (r["ok"] != true) {
                state.SkipWithError("the export failed");
                return;
            }
            if (k == 0) {
                peak = peak_mib(s.p.pid());
                s.p.inspect_after_frames(kSettleFrames);
                first = resident_mib(s.p.pid());
                heap_first = heap_mib(s.p);
            }
        }
        s.p.inspect_after_frames(kSettleFrames);
        std::this_thread::sleep_for(1s);
        const double last = resident_mib(s.p.pid()), heap_last = heap_mib(s.p);
        // The pages of the file written (a script's page picture would lay the document out once
        // more beside the window's layout, which is not what the export holds).
        double pages = 0;
        if (FILE* info = ::popen(("pdfinfo '" + out.string() + "' 2>/dev/null").c_str(), "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, info))
                if (std::string_view(line).starts_with("Pages:")) pages = std::atof(line + 6);
            ::pclose(info);
        }
        state.counters["pages"] = pages;
        state.counters["peak_mib"] = peak;
        state.counters["kib_a_page"] = pages > 0 ? peak * 1024 / pages : 0;
        state.counters["after_first_mib"] = first;
        state.counters["after_last_mib"] = last;
        state.counters["growth_mib"] = last - first;
        state.counters["heap_growth_mib"] = heap_last - heap_first;
    }
}
BENCHMARK(BM_ExportPdfMemory)->ArgName("exports")->Arg(1)->Arg(12)->Unit(benchmark::kSecond)->Iterations(1);

// Four documents opened one after another in one window (QW_FOUR_BENCH_FILES, colon-separated;
// four of testdata/docx by default), each laid out before the next: what the program holds
// resident then (`after_four_mib`), beside a fresh program that opens only the last
// (`fresh_mib`); `kept_mib` is what the earlier three leave behind. The window keeps the zoom a
// document brought (Strict01 opens at 120 %) for the next one that brings none, and larger pages
// take larger page images: each document is shown at 100 % so that both windows show the same.
// Beside it, the parts: the heap in use (`heap_kept_mib`), and the resident pages of the
// program's own file (`code_kept_mib`: code the earlier documents ran, which the system may drop
// and read again; nothing the program holds) and of other files (`files_kept_mib`: font files).
void BM_ResidentMemoryAfterFourOpens(benchmark::State& state) {
    if (!have_display(state)) return;
    std::vector<fs::path> files;
    if (const char* given = std::getenv("QW_FOUR_BENCH_FILES")) {
        std::string list = given;
        for (std::size_t at = 0; at <= list.size();) {
            const std::size_t end = std::min(list.find(':', at), list.size());
            if (end > at) files.emplace_back(list.substr(at, end - at));
            at = end + 1;
        }
    } else {
        for (const char* name : {"Strict01.docx", "equation-1.docx", "test_2006ml.docx", "bug65649.docx"})
            files.push_back(fs::path(QW_BENCH_TESTDATA) / "docx" / name);
    }
    struct Held {
        double resident = -1, heap = 0;
        ResidentParts parts;
    };
    const auto resident_with = [&](Program& p, const fs::path& file) {
        Held held;
        if (p.call("file.open", {{"path", file.string()}})["ok"] != true || !laid_out(p) ||
            p.call("engine.execute", {{"command", "view.zoom100"}})["ok"] != true)
            return held;
        p.call("ui.render", {{"page", 1}, {"scale", 0.1}});
        p.inspect_after_frames(kSettleFrames);
        std::this_thread::sleep_for(2s);
        held.heap = heap_mib(p);
        held.resident = resident_mib(p.pid());
        held.parts = resident_parts(p.pid());
        return held;
    };
    for (auto _ : state) {
        Held after, fresh;
        {
            Program p;
            if (!answering(state, p)) return;
            for (const fs::path& f : files) {
                after = resident_with(p, f);
                if (after.resident < 0) {
                    state.SkipWithError(("the program did not open " + f.string()).c_str());
                    return;
                }
            }
        }
        {
            Program p;
            if (!answering(state, p)) return;
            fresh = resident_with(p, files.back());
        }
        state.counters["after_four_mib"] = after.resident;
        state.counters["fresh_mib"] = fresh.resident;
        state.counters["kept_mib"] = after.resident - fresh.resident;
        state.counters["heap_after_four_mib"] = after.heap;
        state.counters["heap_fresh_mib"] = fresh.heap;
        state.counters["heap_kept_mib"] = after.heap - fresh.heap;
        state.counters["code_kept_mib"] = after.parts.program - fresh.parts.program;
        state.counters["files_kept_mib"] =
            (after.parts.files - after.parts.program) - (fresh.parts.files - fresh.parts.program);
    }
}
BENCHMARK(BM_ResidentMemoryAfterFourOpens)->Unit(benchmark::kSecond)->Iterations(1);

// The program's resident memory before a large document is opened (QW_PDF_BENCH_FILE, bug65649 by
// default), with it open and laid out, and once it is closed again (after 1 and after 5 seconds):
// what closing gives back. Then the same file is opened once more: a second open should need no
// more than the first. The heap's own count of the bytes it has handed out (where the program
// reports it) stands beside each figure: what is still held, apart from what the heap keeps free.
void BM_ResidentMemoryAfterClose(benchmark::State& state) {
    if (!have_display(state)) return;
    for (auto _ : state) {
        const fs::path dir = export_folder();
        Program p{{"PATH=" + (dir / "bin").string() + ":" + std::getenv("PATH")}};
        const fs::path copy = dir / export_source().filename();
        std::error_code ec;
        fs::copy_file(export_source(), copy, ec);
        if (ec || !answering(state, p)) {
            fs::remove_all(dir);
            return;
        }
        // The heap's bytes in use, in MiB, from an inspection after the frames settle.
        const auto settled_heap = [&p] {
            p.inspect_after_frames(kSettleFrames);
            const Json r = p.call("ui.inspect", {{"heap", true}})["result"];
            if (!r.is_object() || !r.contains("perf")) return 0.0;
            return r["perf"].value("heapInUseBytes", 0.0) / (1024.0 * 1024.0);
        };
        const auto open = [&](const char* counter) {
            if (p.call("file.open", {{"path", copy.string()}})["ok"] != true) return false;
            const Json shown = p.call("ui.render", {{"page", 1}, {"scale", 0.1}});
            state.counters[counter] = shown["result"].value("pages", 0);
            return true;
        };
        double close_ms = 0;
        const auto close = [&] {
            const auto start = std::chrono::steady_clock::now();
            const Json closing = p.call("engine.execute", {{"command", "file.close"}, {"params", {{"force", true}}}});
            close_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (closing["ok"] == true) return true;
            state.SkipWithError(("the program did not close the file: " + closing.dump()).c_str());
            return false;
        };
        const double heap_before = settled_heap();
        const double before = resident_mib(p.pid());
        if (!open("pages")) {
            state.SkipWithError("the program did not open the file");
            fs::remove_all(dir);
            return;
        }
        const double heap_opened = settled_heap();
        std::this_thread::sleep_for(1s);
        const double opened = resident_mib(p.pid());
        if (!close()) {
            fs::remove_all(dir);
            return;
        }
        p.inspect_after_frames(kSettleFrames);
        std::this_thread::sleep_for(1s);
        const double closed = resident_mib(p.pid());
        const double heap_closed = settled_heap();
        std::this_thread::sleep_for(4s);
        const double later = resident_mib(p.pid());
        if (!open("pages_again")) {
            state.SkipWithError("the program did not open the file again");
            fs::remove_all(dir);
            return;
        }
        (void)settled_heap();
        std::this_thread::sleep_for(1s);
        const double opened_again = resident_mib(p.pid());
        state.counters["before_mib"] = before;
        state.counters["opened_mib"] = opened;
        state.counters["closed_mib"] = closed;
        state.counters["closed_5s_mib"] = later;
        state.counters["kept_mib"] = later - before;
        state.counters["opened_again_mib"] = opened_again;
        state.counters["again_growth_mib"] = opened_again - opened;
        state.counters["close_ms"] = close_ms;
        state.counters["heap_before_mib"] = heap_before;
        state.counters["heap_opened_mib"] = heap_opened;
        state.counters["heap_kept_mib"] = heap_closed - heap_before;
        fs::remove_all(dir);
    }
}
BENCHMARK(BM_ResidentMemoryAfterClose)->Unit(benchmark::kSecond)->Iterations(1);

// What an undo step costs in the program in one paragraph of 4,000,000 characters (made as a
// person would: a fifth of it set, then copied and pasted after itself), as bench_long_paragraph's
// BM_UndoStepPerCharacter measures it in the library: `range(0)` characters typed one by one into
// its middle, each followed by a caret move away and back so that each takes an undo step of its
// own. Counters: the heap in use and the resident memory the typing added per character after the
// tenth (the newest step holds the paragraph's text whatever the number of steps), and the time a
// character took to be typed and drawn. While a person types, resident memory also holds the
// working sets of the recovery copy and of the drawing, which swing by tens of MiB from one
// character to the next (`rss_swing_mib`, the most less the least seen after the tenth); the
// `settled_` figures are the same per character taken once typing has stopped long enough for
// both to be given back, after the tenth character and after the last: what the steps hold, and
// where the resident growth lies (`settled_main_heap_`, `settled_other_anon_`), with the number of
// other anonymous areas at the end (the heap's other arenas among them).
void BM_UndoStepInLongParagraph(benchmark::State& state) {
    if (!have_display(state)) return;
    // The recovery copy is written 10 s after the first edit it holds and its working set given
    // back 12 s after the last copy; the window's idle frames give back the heap's free pages.
    static constexpr auto kSettleAfterTyping = 26s;
    const int typed = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
        // The resident memory and the heap in use once typing has stopped long enough for the
        // recovery copy of the edits to be written and its working set given back, and for the
        // window to give back what its heap keeps free (the time is not counted as typing).
        // Where the resident memory lies is taken with it: the main heap's pages against the other
        // anonymous memory, where the other threads' arenas are.
        double settling = 0;
        struct Settled {
            double resident = 0, heap = 0;
            ResidentParts parts;
        };
        const auto settled_resident = [&p, &settling] {
            const auto from = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(kSettleAfterTyping);
            const double heap = heap_mib(p);
            settling += std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
            return Settled{resident_mib(p.pid()), heap, resident_parts(p.pid())};
        };
        if (!answering(state, p)) return;
        static const std::string sentence = "the quick brown fox jumps over the lazy dog and then sleeps in the sun ";
        std::string part;
        while (part.size() + sentence.size() <= 800'000) part += sentence;
        bool made = p.call("document.setText", {{"text", part}})["ok"] == true && p.call("select.all")["ok"] == true &&
                    p.call("edit.copy")["ok"] == true && p.call("caret.docEnd")["ok"] == true;
        for (int i = 0; i < 4 && made; ++i) made = p.call("edit.paste")["ok"] == true;
        made = made &&
               p.call("caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", part.size() * 5 / 2}}}})["ok"] ==
                   true;
        if (!made) {
            state.SkipWithError("the paragraph could not be made");
            return;
        }
        std::this_thread::sleep_for(2s);
        double heap_ten = 0, rss_ten = 0;
        Settled settled_ten;
        std::vector<double> resident;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < typed; ++i) {
            p.call("ui.text", {{"text", "x"}});
            p.inspect_after_frames(0);
            p.call("caret.left");
            p.call("caret.right");
            if (i == 9) {
                heap_ten = heap_mib(p);
                rss_ten = resident_mib(p.pid());
                settled_ten = settled_resident();
            }
            if (i >= 10) resident.push_back(resident_mib(p.pid()));
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() - settling;
        const double heap = heap_mib(p), rss = resident_mib(p.pid());
        const auto settled = settled_resident();
        const auto [low, high] = std::minmax_element(resident.begin(), resident.end());
        state.counters["heap_kib_per_char"] = (heap - heap_ten) * 1024.0 / (typed - 10);
        state.counters["rss_kib_per_char"] = (rss - rss_ten) * 1024.0 / (typed - 10);
        state.counters["rss_swing_mib"] = resident.empty() ? 0.0 : *high - *low;
        const auto per_char = [typed](double after, double before) { return (after - before) * 1024.0 / (typed - 10); };
        state.counters["settled_rss_kib_per_char"] = per_char(settled.resident, settled_ten.resident);
        state.counters["settled_heap_kib_per_char"] = per_char(settled.heap, settled_ten.heap);
        state.counters["settled_main_heap_kib_per_char"] = per_char(settled.parts.heap, settled_ten.parts.heap);
        state.counters["settled_other_anon_kib_per_char"] = per_char(settled.parts.anon, settled_ten.parts.anon);
        state.counters["other_anon_areas"] = settled.parts.anon_areas;
        state.counters["ms_per_char"] = seconds * 1000.0 / typed;
        p.call("app.quit", {{"force", true}});
    }
}
BENCHMARK(BM_UndoStepInLongParagraph)->Arg(300)->Unit(benchmark::kSecond)->Iterations(1);

// ---- the program itself: idle, and a document from start to quit ----

// The program idle with a blank document, its first frames some seconds behind it (what start-up
// read once and gives back is gone by then): what it holds resident (`rss_mib`), and the parts of
// it: the heap in use as the program counts it, the main heap's resident pages, other anonymous
// memory (thread stacks, the other threads' heaps, the graphics driver's buffers, relocated
// data), the program's own file, the graphics driver's files (its software rasteriser and the
// compiler it builds its shaders with) and the other files mapped in (libraries, fonts, the
// window's shared image). The office suite's idle headless process stands beside it in
// bench/program_compare.sh.
void BM_IdleResidentMemory(benchmark::State& state) {
    if (!have_display(state)) return;
    for (auto _ : state) {
        Program p;
        if (!answering(state, p)) return;
        p.inspect_after_frames(kSettleFrames);
        std::this_thread::sleep_for(5s);
        // Read before the heap's figure is asked for: the inspection runs code of its own.
        const pid_t pid = p.pid();
        const double rss = resident_mib(pid);
        const ResidentParts parts = resident_parts(pid);
        double driver = 0;
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("Threads:", 0) == 0) state.counters["threads_running"] = std::atof(line.c_str() + 8);
        for (const auto& [name, mib] : largest_files(pid, 100000))
            if (name.find("/dri/") != std::string::npos || name.find("libLLVM") != std::string::npos ||
                name.find("libgallium") != std::string::npos)
                driver += mib;
        state.counters["rss_mib"] = rss;
        state.counters["heap_in_use_mib"] = heap_mib(p);
        state.counters["main_heap_mib"] = parts.heap;
        state.counters["other_anon_mib"] = parts.anon;
        state.counters["program_file_mib"] = parts.program;
        state.counters["driver_files_mib"] = driver;
        state.counters["other_files_mib"] = parts.files - parts.program - driver;
    }
}
BENCHMARK(BM_IdleResidentMemory)->Unit(benchmark::kSecond)->Iterations(1);

// A document (QW_PDF_BENCH_FILE, bug65649 by default) as a user turns it into a PDF through the
// program: started with the file on its command line, a script's file.exportPdf once the window
// shows the document, then the quit. The whole (`whole_ms`, from the start to the program's end)
// and its parts: `start_ms` until the window has drawn the document's first page (what a person
// waits for before asking for the export; the program answers requests in the frames before its
// first drawing, and an export asked for then left that drawing to the frame after it, which the
// quit asked for next waited for), `export_ms` and `quit_ms` from the quit asked for until the
// process has ended; `peak_mib` the most the program held resident. Each the median of the iterations. The office suite's conversion of the
// same file stands beside it in bench/program_compare.sh, on a profile warmed by a run it does
// not count: the program's starts follow one that is not counted too.
// Whether the window came to show the document's first page drawn as it is now, within twenty
// seconds.
bool first_page_drawn(Program& p) {
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < until) {
        const Json r = p.call("ui.inspect");
        if (r["ok"] != true) return false;
        const Json& current = r["result"]["pagesCurrent"];
        if (current.is_array() && !current.empty() && current[0] == true) return true;
    }
    return false;
}

void BM_StartOpenExportQuit(benchmark::State& state) {
    if (!have_display(state)) return;
    const fs::path dir = fs::temp_directory_path() / ("qw-route-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path copy = dir / export_source().filename(), out = dir / "route.pdf";
    std::error_code ec;
    fs::copy_file(export_source(), copy, ec);
    const std::vector<std::string> env{"XDG_CACHE_HOME=" + (dir / "cache").string()};
    {
        Program warm(env);
        if (!answering(state, warm)) return;
    }
    std::vector<double> wholes, starts, exports, quits, peaks;
    for (auto _ : state) {
        fs::remove(out, ec);
        const auto t0 = std::chrono::steady_clock::now();
        Program p(env, {copy.string()});
        if (!answering(state, p)) return;
        if (!first_page_drawn(p)) {
            state.SkipWithError("the window did not show the document");
            return;
        }
        const auto t1 = std::chrono::steady_clock::now();
        const Json r = p.call("engine.execute", {{"command", "file.exportPdf"}, {"params", {{"path", out.string()}}}});
        const auto t2 = std::chrono::steady_clock::now();
        if (r["ok"] != true || !fs::exists(out)) {
            state.SkipWithError("the export failed");
            return;
        }
        peaks.push_back(peak_mib(p.pid()));
        const std::optional<int> status = p.quit();
        const auto t3 = std::chrono::steady_clock::now();
        if (status != 0) {
            state.SkipWithError("the program did not end well at quit");
            return;
        }
        const auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
        state.SetIterationTime(ms(t0, t3) / 1000);
        wholes.push_back(ms(t0, t3));
        starts.push_back(ms(t0, t1));
        exports.push_back(ms(t1, t2));
        quits.push_back(ms(t2, t3));
    }
    fs::remove_all(dir, ec);
    state.counters["whole_ms"] = median(wholes);
    state.counters["start_ms"] = median(starts);
    state.counters["export_ms"] = median(exports);
    state.counters["quit_ms"] = median(quits);
    state.counters["peak_mib"] = median(peaks);
}
BENCHMARK(BM_StartOpenExportQuit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
