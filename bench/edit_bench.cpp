// Range edits on a large document: copying, deleting and re-inserting a range that spans
// 1,000 paragraphs of a 100,000-paragraph body (the copy of the document each edit works on
// is made and dropped outside the timed region); and pasting many nested tables into a cell.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "doc/edit/edit.hpp"
#include "doc/model/document.hpp"

namespace {

using namespace quirewell::doc;

constexpr std::uint32_t kFirst = 50000;
constexpr std::uint32_t kSpan = 1000;

// Paragraphs of about 70 bytes in three runs, one word bold, one in the middle of each.
const Document& hundred_thousand() {
    static const Document d = [] {
        Document doc;
        doc.body.clear();
        doc.body.reserve(100000);
        props::CharProps bold;
        bold.bold = true;
        for (std::size_t i = 0; i < 100000; ++i) {
            para::Paragraph p = para::Paragraph::with_text(
                "Paragraph " + std::to_string(i) + " of the long document, with more words.", {});
            (void)p.format(10, 14, [&](props::CharProps& c) { c = bold; });
            doc.body.push_back(para_block(std::move(p)));
        }
        return doc;
    }();
    return d;
}

const Pos kStart = Pos::body(kFirst, 5);
const Pos kEnd = Pos::body(kFirst + kSpan, 5);

template <class F>
void on_copies(benchmark::State& state, F&& edit) {
    const Document& base = hundred_thousand();
    for (auto _ : state) {
        state.PauseTiming();
        auto d = std::make_unique<Document>(base);
        state.ResumeTiming();
        edit(*d);
        state.PauseTiming();
        d.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSpan);
}

void BM_CopyRange(benchmark::State& state) {
    const Document& d = hundred_thousand();
    for (auto _ : state) {
        auto f = d.copy_range(kStart, kEnd);
        benchmark::DoNotOptimize(f.blocks.data());
    }
    state.SetItemsProcessed(state.iterations() * kSpan);
}
BENCHMARK(BM_CopyRange)->Unit(benchmark::kMicrosecond);

void BM_DeleteRange(benchmark::State& state) {
    on_copies(state, [](Document& d) {
        auto r = d.delete_range(kStart, kEnd);
        benchmark::DoNotOptimize(r);
    });
}
BENCHMARK(BM_DeleteRange)->Unit(benchmark::kMicrosecond);

void BM_InsertFragment(benchmark::State& state) {
    const edit::Fragment f = hundred_thousand().copy_range(kStart, kEnd);
    on_copies(state, [&](Document& d) {
        auto r = d.insert_fragment(Pos::body(20000, 7), f);
        benchmark::DoNotOptimize(r);
    });
}
BENCHMARK(BM_InsertFragment)->Unit(benchmark::kMicrosecond);

// Cut and paste back: copy the range, delete it, insert the copy where it was.
void BM_CutAndPasteBack(benchmark::State& state) {
    on_copies(state, [](Document& d) {
        auto f = d.copy_range(kStart, kEnd);
        auto at = d.delete_range(kStart, kEnd);
        auto r = d.insert_fragment(*at, f);
        benchmark::DoNotOptimize(r);
    });
}
BENCHMARK(BM_CutAndPasteBack)->Unit(benchmark::kMicrosecond);

// Character formatting over the same range.
void BM_FormatRange(benchmark::State& state) {
    on_copies(state, [](Document& d) {
        auto r = d.format_range(kStart, kEnd, [](props::CharProps& c) { c.italic = true; });
        benchmark::DoNotOptimize(r);
    });
}
BENCHMARK(BM_FormatRange)->Unit(benchmark::kMicrosecond);

// Pasting 100 tables of 10 rows by 4 cells, each cell holding a table of its own, into a table
// cell: the tables go in whole, their nesting checked against the room under the cell.
void BM_InsertTablesIntoACell(benchmark::State& state) {
    auto cell_table = [](std::size_t rows, std::size_t cols, auto&& cell) {
        table::Table t(rows, cols, 400);
        for (auto& row : t.rows)
            for (auto& c : row.cells) c.blocks = cell();
        return Block(std::move(t));
    };
    edit::Fragment f;
    f.blocks.emplace_back(para::Paragraph::with_text("Before the tables", {}));
    for (int i = 0; i < 100; ++i)
        f.blocks.push_back(cell_table(10, 4, [&] {
            auto nested = cell_table(2, 2, [] { return Blocks{para_block(para::Paragraph::with_text("in", {}))}; });
            return Blocks{para_block(para::Paragraph::with_text("cell", {})), SharedBlock(std::move(nested)),
                          para_block(para::Paragraph())};
        }));
    f.blocks.emplace_back(para::Paragraph::with_text("After the tables", {}));
    Document base;
    base.body = Blocks{
        SharedBlock(cell_table(1, 1, [] { return Blocks{para_block(para::Paragraph::with_text("target", {}))}; })),
        para_block(para::Paragraph())};
    const Pos at{StoryRef::Body(), Path{0, 0, 0, 0}, 3};
    for (auto _ : state) {
        state.PauseTiming();
        auto d = std::make_unique<Document>(base);
        state.ResumeTiming();
        auto r = d->insert_fragment(at, f);
        benchmark::DoNotOptimize(r);
        state.PauseTiming();
        d.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_InsertTablesIntoACell)->Unit(benchmark::kMicrosecond);

}  // namespace
