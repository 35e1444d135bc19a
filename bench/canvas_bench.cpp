// The document canvas of the real program under a display (run under xvfb-run): the frames while
// a long document (bug65649.docx, 183 pages) is scrolled from top to bottom at a fixed speed, how
// long a newly reached page waits for its image, the memory the page images hold, and how long a
// typed character takes to reach the screen in a 500-page document of plain paragraphs, in a
// generated 600-page one of headings, lists and tables, and in one paragraph of 5,000,000
// characters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "program_driver.hpp"
#include "varied_words.hpp"

namespace {

using namespace quirewell::testing;
using Clock = std::chrono::steady_clock;

bool have_display(benchmark::State& state) {
    if (std::getenv("DISPLAY")) return true;
    state.SkipWithError("no display (run under xvfb-run)");
    return false;
}

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

// Collects the newest values of a list the program keeps of its last values, given how many it
// has made in all.
struct Recent {
    uint64_t seen = 0;
    std::vector<double> values;
    void take(uint64_t total, const Json& last) {
        const uint64_t fresh = std::min<uint64_t>(total - seen, last.size());
        for (std::size_t i = last.size() - fresh; i < last.size(); ++i) values.push_back(last[i].get<double>());
        seen = total;
    }
};

// Opens a copy of a fixture through file.open and waits until the first page shows.
bool open_document(benchmark::State& state, Program& p, const fs::path& file) {
    if (!p.started()) {
        state.SkipWithError("the program did not start");
        return false;
    }
    Json r = p.call("file.open", {{"path", file.string()}});
    if (r["ok"] != true) {
        state.SkipWithError(("file.open failed: " + r.dump()).c_str());
        return false;
    }
    for (int i = 0; i < 200; ++i) {
        p.call("ui.screenshot");
        if (p.call("ui.inspect")["result"]["perf"]["pagesDrawn"].get<uint64_t>() > 0) return true;
        std::this_thread::sleep_for(50ms);
    }
    state.SkipWithError("no page was drawn");
    return false;
}

fs::path fixture_copy(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("qw-canvas-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path to = dir / name;
    fs::copy_file(fs::path(QW_BENCH_TESTDATA) / "docx" / name, to, fs::copy_options::overwrite_existing);
    return to;
}

// Scrolls the whole document with the wheel at `speed` screen points a second, sending the wheel
// about every 16 ms, and reports the frames drawn meanwhile and the waits of the pages reached.
void BM_ScrollLongDocument(benchmark::State& state) {
    if (!have_display(state)) return;
    const double speed = static_cast<double>(state.range(0));
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    if (!open_document(state, p, fixture_copy("bug65649.docx"))) return;
    for (auto _ : state) {
        p.call("caret.docStart");
        std::this_thread::sleep_for(300ms);
        Json inspect = p.call("ui.inspect")["result"];
        const Json area = inspect["canvasRect"];
        const double x = area[0].get<double>() + area[2].get<double>() / 2, y = area[1].get<double>() + 200;
        const Json last = inspect["pages"].back();
        const double bottom = last[1].get<double>() + last[3].get<double>() + inspect["scroll"][1].get<double>();
        const double distance = bottom - area[3].get<double>();
        const Json& perf0 = inspect["perf"];
        Recent frames{perf0["frames"].get<uint64_t>(), {}}, work{frames.seen, {}},
            waits{perf0["pageWaits"].get<uint64_t>(), {}};
        const uint64_t drawn_before = perf0["pagesDrawn"].get<uint64_t>();
        std::size_t peak_bytes = 0;
        const auto start = Clock::now();
        double sent = 0, scrolled = 0;
        int still = 0;
        auto next = start;
        while (scrolled < distance - 1 && still < 60) {
            next += 16ms;
            std::this_thread::sleep_until(next);
            const double due = std::min(distance, speed * std::chrono::duration<double>(Clock::now() - start).count());
            if (due > sent) {
                p.call("ui.wheel", {{"x", x}, {"y", y}, {"dy", -(due - sent)}});
                sent = due;
            }
            inspect = p.call("ui.inspect")["result"];
            const double now_scrolled = inspect["scroll"][1].get<double>();
            still = now_scrolled == scrolled && sent >= distance ? still + 1 : 0;
            scrolled = now_scrolled;
            const Json& perf = inspect["perf"];
            frames.take(perf["frames"].get<uint64_t>(), perf["recentFrameMs"]);
            work.take(perf["frames"].get<uint64_t>(), perf["recentFrameWorkMs"]);
            waits.take(perf["pageWaits"].get<uint64_t>(), perf["recentPageWaitMs"]);
            peak_bytes = std::max(peak_bytes, inspect["perf"]["pageImageBytes"].get<std::size_t>());
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        const auto& f = frames.values;
        state.counters["frames"] = static_cast<double>(f.size());
        state.counters["frame_ms_mean"] = f.empty() ? 0 : std::accumulate(f.begin(), f.end(), 0.0) / f.size();
        state.counters["frame_ms_p50"] = percentile(f, 0.5);
        state.counters["frame_ms_p95"] = percentile(f, 0.95);
        state.counters["frame_ms_max"] = percentile(f, 1.0);
        state.counters["frames_over_16ms"] =
            static_cast<double>(std::count_if(f.begin(), f.end(), [](double ms) { return ms > 16; }));
        // The program's own part of a frame, before the graphics driver draws it (under Xvfb a
        // software rasteriser, whose time grows with the window's size).
        state.counters["work_ms_p50"] = percentile(work.values, 0.5);
        state.counters["work_ms_max"] = percentile(work.values, 1.0);
        state.counters["pages_shown_blank"] = static_cast<double>(waits.values.size());
        state.counters["page_wait_ms_p50"] = percentile(waits.values, 0.5);
        state.counters["page_wait_ms_max"] = percentile(waits.values, 1.0);
        state.counters["pages_drawn"] =
            static_cast<double>(inspect["perf"]["pagesDrawn"].get<uint64_t>() - drawn_before);
        state.counters["image_MiB_peak"] = static_cast<double>(peak_bytes) / (1 << 20);
        state.counters["scrolled_pt"] = scrolled;
    }
    p.call("app.quit", {{"force", true}});
}
BENCHMARK(BM_ScrollLongDocument)->Arg(4000)->Arg(12000)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// Types `x` into the document the program shows, once an iteration, and reports what a person
// waits for: from the key to the presented frame whose pages show it, each page in view with its
// image of the layout after the key (`key_to_screen_ms`, as the program measures it from the
// key's arrival, and `key_seen_ms`, from the benchmark's sending the key to its first answer that
// says so, a millisecond or two later). Besides: the frame that takes the key in (the command,
// the new layout and the frame's drawing), the longest frame until its page shows it, and how
// long its page shows the former image. The benchmark asks for the program's state about every
// 2 ms; each answer costs the program a few tenths of a millisecond in some frame.
void type_keys(benchmark::State& state, Program& p) {
    for (int i = 0; i < 100 && p.call("ui.inspect")["result"]["perf"]["pagesDrawn"].get<uint64_t>() == 0; ++i)
        std::this_thread::sleep_for(50ms);
    // The whole document laid out first: the layout behind the window is not what a key costs.
    for (int i = 0; i < 1200 && !p.call("ui.inspect")["result"]["layingOut"].is_null(); ++i)
        std::this_thread::sleep_for(50ms);
    Json inspect = p.call("ui.inspect")["result"];
    state.counters["pages"] = static_cast<double>(inspect["pages"].size());
    std::vector<double> key_ms, key_cpu_ms, frame_ms, wait_ms, screen_ms, seen_ms;
    // (A build without these counts reports none.)
    const uint64_t slow_before = inspect["perf"].value("slowFrames", uint64_t{0});
    for (auto _ : state) {
        const Json perf0 = p.call("ui.inspect")["result"]["perf"];
        Recent work{perf0["frames"].get<uint64_t>(), {}}, waits{perf0["pageWaits"].get<uint64_t>(), {}},
            keys{perf0["keyFrames"].get<uint64_t>(), {}}, keys_cpu{keys.seen, {}},
            screen{perf0.value("keysShown", uint64_t{0}), {}};
        const auto start = Clock::now();
        p.call("ui.text", {{"text", "x"}});
        double seen = 0;
        for (int i = 0; i < 400 && (waits.values.empty() || keys.values.empty() || screen.values.empty()); ++i) {
            std::this_thread::sleep_for(screen.values.empty() ? 1ms : 2ms);
            const Json perf = p.call("ui.inspect")["result"]["perf"];
            if (screen.values.empty()) {
                screen.take(perf.value("keysShown", uint64_t{0}), perf.value("recentKeyToScreenMs", Json::array()));
                if (!screen.values.empty())
                    seen = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            }
            // A key that changes no page image leaves none to wait for.
            if (!screen.values.empty() && waits.values.empty() && perf["pageWaits"].get<uint64_t>() == waits.seen &&
                !keys.values.empty())
                break;
            work.take(perf["frames"].get<uint64_t>(), perf["recentFrameWorkMs"]);
            waits.take(perf["pageWaits"].get<uint64_t>(), perf["recentPageWaitMs"]);
            keys.take(perf["keyFrames"].get<uint64_t>(), perf["recentKeyFrameWorkMs"]);
            // (A build that does not report it gives none.)
            keys_cpu.take(perf["keyFrames"].get<uint64_t>(), perf.value("recentKeyFrameCpuMs", Json::array()));
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        key_ms.push_back(keys.values.empty() ? 0 : keys.values.front());
        key_cpu_ms.push_back(keys_cpu.values.empty() ? 0 : keys_cpu.values.front());
        frame_ms.push_back(work.values.empty() ? 0 : *std::max_element(work.values.begin(), work.values.end()));
        wait_ms.push_back(waits.values.empty() ? 0 : waits.values.front());
        screen_ms.push_back(screen.values.empty() ? 1000 : screen.values.front());
        seen_ms.push_back(screen.values.empty() ? 1000 : seen);
    }
    state.counters["key_to_screen_ms_p50"] = percentile(screen_ms, 0.5);
    state.counters["key_to_screen_ms_p99"] = percentile(screen_ms, 0.99);
    state.counters["key_to_screen_ms_max"] = percentile(screen_ms, 1.0);
    state.counters["key_seen_ms_p50"] = percentile(seen_ms, 0.5);
    state.counters["key_seen_ms_p99"] = percentile(seen_ms, 0.99);
    state.counters["key_frame_ms_p50"] = percentile(key_ms, 0.5);
    state.counters["key_frame_ms_p99"] = percentile(key_ms, 0.99);
    state.counters["key_frame_ms_max"] = percentile(key_ms, 1.0);
    state.counters["key_frames_over_16ms"] =
        static_cast<double>(std::count_if(key_ms.begin(), key_ms.end(), [](double ms) { return ms > 16; }));
    // The main thread's processor time in the same frames: where it is far below the wall
    // time, the frame waited (for the processor under load, a lock, a blocking call).
    state.counters["key_frame_cpu_ms_p50"] = percentile(key_cpu_ms, 0.5);
    state.counters["key_frame_cpu_ms_p99"] = percentile(key_cpu_ms, 0.99);
    state.counters["key_frame_cpu_ms_max"] = percentile(key_cpu_ms, 1.0);
    // Frames of any kind whose own work took over 30 ms, as the program counts them.
    state.counters["frames_over_30ms"] =
        static_cast<double>(p.call("ui.inspect")["result"]["perf"].value("slowFrames", uint64_t{0}) - slow_before);
    // QW_BENCH_SLOW_FRAMES set: the program's last slow frames with their parts, on standard error.
    if (std::getenv("QW_BENCH_SLOW_FRAMES"))
        std::fprintf(stderr, "%s\n", p.call("ui.inspect")["result"]["perf"]["recentSlowFrames"].dump().c_str());
    state.counters["busiest_frame_ms_p50"] = percentile(frame_ms, 0.5);
    state.counters["busiest_frame_ms_max"] = percentile(frame_ms, 1.0);
    state.counters["page_update_ms_p50"] = percentile(wait_ms, 0.5);
    state.counters["page_update_ms_max"] = percentile(wait_ms, 1.0);
}

// A typed character in a 500-page document of plain paragraphs, at its start.
void BM_KeystrokeInLongDocument(benchmark::State& state) {
    if (!have_display(state)) return;
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    if (!p.started()) {
        state.SkipWithError("the program did not start");
        return;
    }
    // A request line holds at most 1 MiB: a third of the text is set, then copied to the end three times.
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "Paragraph " + std::to_string(i) +
                " of a long document, with enough words in it to fill a few lines of a page when it is laid "
                "out in the default style of a new document.\n";
    bool made = p.call("document.setText", {{"text", text}})["ok"] == true && p.call("select.all")["ok"] == true &&
                p.call("edit.copy")["ok"] == true;
    for (int i = 0; i < 2 && made; ++i)
        made = p.call("caret.docEnd")["ok"] == true && p.call("edit.paste")["ok"] == true;
    if (!made) {
        state.SkipWithError("the document could not be made");
        return;
    }
    p.call("caret.docStart");
    type_keys(state, p);
    p.call("app.quit", {{"force", true}});
}
BENCHMARK(BM_KeystrokeInLongDocument)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// The generated document of about 600 pages (bench/gen_docx_pages.py: on every page a heading,
// eight paragraphs of mixed runs, a bulleted and a numbered list item, and on every other page a
// table), written once a run; or the file QW_BENCH_MIXED_DOCX names, so that repeated runs can
// skip the ten seconds of writing it.
fs::path mixed_document() {
    static const fs::path file = []() -> fs::path {
        if (const char* given = std::getenv("QW_BENCH_MIXED_DOCX"); given && *given) return given;
        const fs::path to =
            fs::temp_directory_path() / ("qw-canvas-bench-" + std::to_string(::getpid())) / "mixed600.docx";
        fs::create_directories(to.parent_path());
        const std::string command =
            "/usr/bin/python3 '" QW_BENCH_SOURCE "/gen_docx_pages.py' 600 '" + to.string() + "'";
        return std::system(command.c_str()) == 0 ? to : fs::path();
    }();
    return file;
}

// A typed character in the generated 600-page document: at the start of its first paragraph of
// text (after the first heading, before the first list), and in a paragraph half-way through.
void BM_KeystrokeInMixedDocument(benchmark::State& state) {
    if (!have_display(state)) return;
    const fs::path file = mixed_document();
    if (file.empty()) {
        state.SkipWithError("the document could not be generated (python3-docx)");
        return;
    }
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    if (!open_document(state, p, file)) return;
    // Each page of the generator holds 11 or 12 body blocks (the table on every other one).
    const int block = state.range(0) == 0 ? 1 : 300 * 23 / 2 + 1;
    if (p.call("caret.set", {{"pos", {{"story", "body"}, {"path", {block}}, {"off", 0}}}})["ok"] != true) {
        state.SkipWithError("the caret could not be placed");
        return;
    }
    type_keys(state, p);
    p.call("app.quit", {{"force", true}});
}
BENCHMARK(BM_KeystrokeInMixedDocument)
    ->ArgName("middle")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

// A typed character in the middle of one paragraph of `range(0)` characters of English words
// (made as a person would: a part typed in, then copied and pasted after itself until long
// enough; a paste the program refuses ends it, and `chars` says how long it came). The part
// (`range(1)`): 0 one sentence repeated, 1 words in no repeating order (bench/varied_words.hpp),
// whose lines after an edit fall into step with the old ones as a person's text does.
void BM_KeystrokeInLongParagraph(benchmark::State& state) {
    if (!have_display(state)) return;
    const auto chars = static_cast<std::size_t>(state.range(0));
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    if (!p.started()) {
        state.SkipWithError("the program did not start");
        return;
    }
    // A request line holds at most 1 MiB.
    static const std::string sentence = "the quick brown fox jumps over the lazy dog and then sleeps in the sun ";
    std::string part;
    if (state.range(1) == 1)
        part = quirewell::bench::varied_words(std::min<std::size_t>(chars, 800'000));
    else
        while (part.size() + sentence.size() <= std::min<std::size_t>(chars, 800'000)) part += sentence;
    bool made = p.call("document.setText", {{"text", part}})["ok"] == true && p.call("select.all")["ok"] == true &&
                p.call("edit.copy")["ok"] == true && p.call("caret.docEnd")["ok"] == true;
    std::size_t length = part.size();
    while (made && length + part.size() <= chars && p.call("edit.paste")["ok"] == true) length += part.size();
    if (!made) {
        state.SkipWithError("the document could not be made");
        return;
    }
    state.counters["chars"] = static_cast<double>(length);
    if (p.call("caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", length / 2}}}})["ok"] != true) {
        state.SkipWithError("the caret could not be placed");
        return;
    }
    type_keys(state, p);
    p.call("app.quit", {{"force", true}});
}
BENCHMARK(BM_KeystrokeInLongParagraph)
    ->ArgNames({"chars", "varied"})
    ->Args({5'000'000, 0})
    ->Args({5'000'000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);

}  // namespace
