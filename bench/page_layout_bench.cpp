// Page layout of whole documents: reading and laying out bug65649.docx (180 pages in the
// reference), the layout alone, the relayout through the session after one typed character in
// the middle of a generated 500-page document with tables, pictures and footnotes, and caret
// and point queries on that document. Peak memory is reported as a counter (max RSS, KiB).
// The peer figure for the first is `soffice --headless --convert-to pdf` on the same file,
// timed on the same machine by hand (the office suite is not installed here).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "docx/read/read.hpp"
#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "layout/hit/hit.hpp"
#include "layout/page/entry.hpp"

namespace {

using namespace quirewell;

std::string file_bytes() {
    const char* p = std::getenv("QW_PAGE_BENCH_FILE");
    std::string path = p ? p : std::string(QW_BENCH_TESTDATA) + "/docx/bug65649.docx";
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

double max_rss_kib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss);
}

void ReadAndLayOut(benchmark::State& state) {
    std::string bytes = file_bytes();
    std::size_t pages = 0;
    for (auto _ : state) {
        auto d = docx::read::read(bytes);
        if (!d) {
            state.SkipWithError("unreadable");
            return;
        }
        layout::LayoutCache cache;
        pages = layout::layout(*d, cache, {}).pages.size();
    }
    state.counters["pages"] = double(pages);
    state.counters["max_rss_kib"] = max_rss_kib();
}
BENCHMARK(ReadAndLayOut)->Unit(benchmark::kMillisecond);

void LayOutOnly(benchmark::State& state) {
    auto d = docx::read::read(file_bytes());
    if (!d) {
        state.SkipWithError("unreadable");
        return;
    }
    // Freeing the cache and the laid-out pages afterwards is not part of laying out.
    for (auto _ : state) {
        auto cache = std::make_unique<layout::LayoutCache>();
        auto laid = layout::layout(*d, *cache, {});
        benchmark::DoNotOptimize(laid.pages.size());
        state.PauseTiming();
        state.counters["paragraphs"] = double(d->paragraph_count());
        state.counters["laid_out"] = double(cache->misses);
        cache.reset();
        laid = {};
        state.ResumeTiming();
    }
}
BENCHMARK(LayOutOnly)->Unit(benchmark::kMillisecond);

// About 500 pages: paragraphs, a small table every 20 paragraphs, a picture and a footnote
// every 50; with `furnished`, a header (a line with the title and a small table) and a footer
// ("Page n of m") on every page.
doc::Document generated(bool furnished = false) {
    doc::Document d;
    d.body.clear();
    std::vector<std::uint8_t> png;  // no bytes: the picture keeps its stated size
    for (int i = 0; i < 12000; ++i) {
        auto p = doc::para::Paragraph::with_text(
            "Paragraph " + std::to_string(i) + " of the generated document, with enough words to fill a line or two.",
            {});
        if (i % 50 == 0) {
            doc::para::obj::NoteRef ref;
            ref.id =
                d.add_part(doc::PartKind::footnote, {doc::para_block(doc::para::Paragraph::with_text("A note.", {}))});
            (void)p.insert_object(p.text.size(), ref, {});
            doc::para::obj::Image im;
            im.w = 120;
            im.h = 60;
            (void)p.insert_object(0, im, {});
        }
        d.body.push_back(doc::para_block(std::move(p)));
        if (i % 20 == 10) d.body.push_back(doc::SharedBlock(doc::Block(doc::table::Table(2, 3, 468))));
    }
    if (furnished) {
        auto field = [](doc::para::Paragraph& p, const char* instr) {
            doc::para::obj::Field f;
            f.instr = instr;
            (void)p.insert_object(p.text.size(), f, {});
        };
        d.core.title = "The generated document";
        auto title = doc::para::Paragraph::with_text("Report: ", {});
        field(title, "TITLE");
        doc::table::Table t(1, 3, 468);
        for (auto& c : t.rows[0].cells) c.blocks = {doc::para_block(doc::para::Paragraph::with_text("Cell text", {}))};
        d.lastSection.headers.default_ = d.add_part(
            doc::PartKind::header, {doc::para_block(std::move(title)), doc::SharedBlock(doc::Block(std::move(t))),
                                    doc::para_block(doc::para::Paragraph())});
        auto page = doc::para::Paragraph::with_text("Page ", {});
        field(page, "PAGE");
        (void)page.insert_text(page.text.size(), " of ", {});
        field(page, "NUMPAGES");
        d.lastSection.footers.default_ = d.add_part(doc::PartKind::footer, {doc::para_block(std::move(page))});
    }
    return d;
}

// range(0) = 1: the document has a header and a footer.
void RelayoutAfterTyping(benchmark::State& state) {
    engine::Services svc;
    svc.layout = engine::page_layout_service();
    engine::Session s{generated(state.range(0) != 0), engine::Registry{}, std::move(svc)};
    auto first = s.layout();
    std::size_t middle = s.doc.body.size() / 2;
    while (!s.doc.body[middle]->para()) ++middle;
    for (auto _ : state) {
        state.PauseTiming();
        (void)s.doc.insert_text(doc::Pos::body(std::uint32_t(middle), 0), "x", {});
        ++s.edit_generation;
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.layout());
    }
    state.counters["pages"] = double(first ? first->pages.size() : 0);
}
BENCHMARK(RelayoutAfterTyping)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// A character typed into the middle of one long paragraph (range(0) characters of words), and
// the relayout that follows.
void TypingInOneLongParagraph(benchmark::State& state) {
    engine::Services svc;
    svc.layout = engine::page_layout_service();
    std::string text;
    const auto want = std::size_t(state.range(0));
    text.reserve(want + 64);
    for (std::size_t i = 0; text.size() < want; ++i) text += (i % 7 == 0 ? "paragraph " : "words ");
    doc::Document d;
    d.body = {doc::para_block(doc::para::Paragraph::with_text(text, {}))};
    engine::Session s{std::move(d), engine::Registry{}, std::move(svc)};
    auto first = s.layout();
    std::size_t at = want / 2;
    for (auto _ : state) {
        state.PauseTiming();
        (void)s.doc.insert_text(doc::Pos::body(0, at), "x", {});
        ++at;
        ++s.edit_generation;
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.layout());
    }
    state.counters["pages"] = double(first ? first->pages.size() : 0);
}
BENCHMARK(TypingInOneLongParagraph)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(5'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A character typed into an equation being edited, through the session as a key press runs it;
// range(0) = 1 also lays the document out again, as the frame that shows it does.
void TypingIntoAnEquation(benchmark::State& state) {
    engine::Services svc;
    svc.layout = engine::page_layout_service();
    engine::Session s{doc::Document::from_text("Text before the equation. "), std::move(svc)};
    s.selection = engine::Selection::caret(doc::Pos::body(0, 26));
    if (!s.run("insert.equation", engine::Json{{"linear", "(a+b)/(c+d)=x^2+"}, {"display", false}})) {
        state.SkipWithError("the equation could not be inserted");
        return;
    }
    (void)s.layout();
    const bool relayout = state.range(0) != 0;
    for (auto _ : state) {
        if (!s.run("equation.type", engine::Json{{"text", "y"}})) {
            state.SkipWithError("typing failed");
            return;
        }
        if (relayout) benchmark::DoNotOptimize(s.layout());
    }
}
BENCHMARK(TypingIntoAnEquation)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(400);

void CaretAndHitQueries(benchmark::State& state) {
    doc::Document d = generated();
    layout::LayoutCache cache;
    auto laid = layout::layout(d, cache, {});
    std::size_t n = d.body.size(), i = 0;
    for (auto _ : state) {
        std::uint32_t block = std::uint32_t((i * 7919) % n);
        auto c = layout::hit::caret_on(laid, doc::Pos::body(block, 0), 0);
        std::size_t page = c ? c->page : (i % laid.pages.size());
        benchmark::DoNotOptimize(layout::hit::hit(laid, page, doc::StoryRef::Body(), 200, 300));
        ++i;
    }
    state.counters["pages"] = double(laid.pages.size());
}
BENCHMARK(CaretAndHitQueries)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
