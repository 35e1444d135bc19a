// Table editing on a long table: inserting a row into the middle of a 1,000-row table through
// Session::run, alone and followed by the relayout that shows the changed page (the session's
// page layout with its paragraph cache, as after every command in the program).
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/records.hpp"
#include "engine/layout_service.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "layout/page/entry.hpp"
#include "layout/page/records.hpp"

using namespace quirewell;

namespace {

constexpr std::size_t kRows = 1000;
constexpr std::size_t kColumns = 4;

// A paragraph, a table of 1,000 rows of four short texts, a paragraph.
doc::Document long_table() {
    doc::Document d = doc::Document::from_text("Before the table\nAfter the table");
    doc::table::Table t(kRows, kColumns, 468);
    for (std::size_t r = 0; r < kRows; ++r)
        for (std::size_t c = 0; c < kColumns; ++c)
            t.rows[r].cells[c].blocks = {doc::para_block(
                doc::para::Paragraph::with_text("Row " + std::to_string(r) + ", column " + std::to_string(c), {}))};
    (void)d.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::Block(std::move(t)));
    return d;
}

// range(0) = 1: the relayout is timed too.
void InsertRowInto1000RowTable(benchmark::State& state) {
    engine::Services svc;
    svc.layout = engine::page_layout_service();
    engine::Session s{long_table(), engine::cmd::registry(), std::move(svc)};
    const bool relayout = state.range(0) != 0;
    auto first = s.layout();
    const doc::Pos caret{doc::StoryRef::Body(), doc::Path{1, 500, 1, 0}, 0};
    for (auto _ : state) {
        state.PauseTiming();
        s.selection = engine::Selection::caret(caret);
        state.ResumeTiming();
        auto r = s.run("table.insertRowBelow", nlohmann::json::object());
        if (!r) state.SkipWithError(r.error().message().c_str());
        if (relayout) benchmark::DoNotOptimize(s.layout());
        state.PauseTiming();
        if (!relayout) (void)s.layout();  // the next command starts from a laid-out document
        state.ResumeTiming();
    }
    state.counters["pages"] = double(first ? first->pages.size() : 0);
}
// The same relayout after an edit that changes nothing in the table: what any command costs.
void RelayoutOf1000RowTable(benchmark::State& state) {
    engine::Services svc;
    svc.layout = engine::page_layout_service();
    engine::Session s{long_table(), engine::cmd::registry(), std::move(svc)};
    (void)s.layout();
    for (auto _ : state) {
        state.PauseTiming();
        ++s.edit_generation;
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.layout());
    }
}
BENCHMARK(RelayoutOf1000RowTable)->Unit(benchmark::kMillisecond)->Iterations(20);

// The first layout of the document, into an empty cache: every row measured and laid out.
void LayOut1000RowTableFresh(benchmark::State& state) {
    const doc::Document d = long_table();
    for (auto _ : state) {
        layout::LayoutCache cache;
        benchmark::DoNotOptimize(layout::layout(d, cache, {}));
    }
}
BENCHMARK(LayOut1000RowTableFresh)->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK(InsertRowInto1000RowTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
