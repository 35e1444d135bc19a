// Document model: whole-document copies, reading-order walks and typing into one paragraph.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "doc/control/ranges.hpp"
#include "doc/edit/edit.hpp"
#include "doc/model/document.hpp"
#include "doc/model/word_count_memo.hpp"
#include "five_hundred_pages.hpp"

namespace {

using namespace quirewell::doc;

Document big_document(std::size_t paragraphs) {
    Document d;
    d.body.clear();
    d.body.reserve(paragraphs);
    for (std::size_t i = 0; i < paragraphs; ++i)
        d.body.push_back(para_block(para::Paragraph::with_text("Paragraph number " + std::to_string(i), {})));
    return d;
}

const Document& hundred_thousand() {
    static const Document d = big_document(100000);
    return d;
}

// Copying shares every block: one handle copy per chunk of blocks. The copy is dropped outside
// the timed region.
void BM_CopyDocument(benchmark::State& state) {
    const Document& d = state.range(0) == 100000 ? hundred_thousand() : big_document(state.range(0));
    for (auto _ : state) {
        auto* copy = new Document(d);
        benchmark::DoNotOptimize(&copy->body);
        state.PauseTiming();
        delete copy;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(d.body.size()));
}
BENCHMARK(BM_CopyDocument)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A copy made and dropped again, as an undo snapshot that is discarded.
void BM_CopyAndDropDocument(benchmark::State& state) {
    const Document& d = hundred_thousand();
    for (auto _ : state) {
        Document copy = d;
        benchmark::DoNotOptimize(&copy.body);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(d.body.size()));
}
BENCHMARK(BM_CopyAndDropDocument)->Unit(benchmark::kMicrosecond);

// Every paragraph in reading order, with its text length.
void BM_WalkReadingOrder(benchmark::State& state) {
    const Document& d = hundred_thousand();
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const auto& b : d.body) edit::each_para(*b, [&](const para::Paragraph& p) { bytes += p.text.size(); });
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(d.body.size()));
}
BENCHMARK(BM_WalkReadingOrder)->Unit(benchmark::kMicrosecond);

// Counts the body's words, then edits one paragraph and counts again each round, through the
// memo (1) or without it (0).
void count_after_edits(benchmark::State& state, Document d) {
    WordCountMemo memo;
    WordCountMemo* use = state.range(0) ? &memo : nullptr;
    auto count = [&] {
        benchmark::DoNotOptimize(d.story_zuva_count(StoryRef::Body(), use));
        if (use) use->end_count();
    };
    count();
    std::size_t i = 0;
    for (auto _ : state) {
        d.body[(i++ * 7919) % d.body.size()] = para_block(para::Paragraph::with_text("An edited paragraph", {}));
        count();
    }
}

// The status bar's word total after each edit of one paragraph of 100,000: counted afresh (0) or
// through the memo the status bar keeps (1), which reads only the edited paragraph again.
void BM_WordCountAfterAnEdit(benchmark::State& state) { count_after_edits(state, hundred_thousand()); }
BENCHMARK(BM_WordCountAfterAnEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The status bar's word total of some 5,000 pages (100,000 paragraphs of about two lines):
// counted whole, as on opening or without the memo after each edit (0), and after an edit of one
// paragraph through the memo (1).
void BM_WordTotalOfFiveThousandPages(benchmark::State& state) {
    count_after_edits(state, quirewell::bench::five_thousand_pages());
}
BENCHMARK(BM_WordTotalOfFiveThousandPages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same total when the text is one paragraph of some 4,000,000 characters (about 2,000
// pages), counted again after each letter typed into it: the memo cannot spare that paragraph.
void BM_WordTotalOfOneLongParagraph(benchmark::State& state) {
    std::string text;
    while (text.size() < 4'000'000) text += "the quick brown fox jumps over the lazy dog and then sleeps ";
    Document d = Document::from_text(text);
    WordCountMemo memo;
    std::size_t i = 0;
    for (auto _ : state) {
        d.body[0] = para_block(para::Paragraph::with_text(text.substr(0, text.size() - (i++ % 7)), {}));
        benchmark::DoNotOptimize(d.story_zuva_count(StoryRef::Body(), &memo));
        memo.end_count();
    }
}
BENCHMARK(BM_WordTotalOfOneLongParagraph)->Unit(benchmark::kMillisecond);

// The paths of all paragraphs, as caret movement and range queries list them.
void BM_ParaPaths(benchmark::State& state) {
    const Document& d = hundred_thousand();
    for (auto _ : state) benchmark::DoNotOptimize(d.para_paths(StoryRef::Body()).size());
}
BENCHMARK(BM_ParaPaths)->Unit(benchmark::kMillisecond);

// 10,000 characters typed one at a time at the end of one paragraph of a copied document,
// through the copy-on-write lookup and the paragraph's insert (the copy itself is not timed).
void BM_TypeTenThousandCharacters(benchmark::State& state) {
    const Document& base = hundred_thousand();
    props::CharProps typing;
    typing.bold = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto* owned = new Document(base);
        Document& d = *owned;
        state.ResumeTiming();
        const Path path = Path::top(50000);
        for (int i = 0; i < 10000; ++i) {
            auto p = d.para_mut(StoryRef::Body(), path);
            auto& para = **p;
            (void)para.insert_text(para.text.size(), "x", typing);
        }
        benchmark::DoNotOptimize(d.body[50000]->para()->text.size());
        state.PauseTiming();
        delete owned;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TypeTenThousandCharacters)->Unit(benchmark::kMillisecond);

// The paragraph after one in the middle of 100,000, as moving the caret by paragraph asks for it:
// walking the block lists from the paragraph (0), or finding it by binary search among the paths
// of all paragraphs (1).
void BM_NextParagraph(benchmark::State& state) {
    const Document& d = hundred_thousand();
    const Path path = Path::top(50000);
    for (auto _ : state) {
        if (state.range(0) == 0) {
            benchmark::DoNotOptimize(d.next_para(StoryRef::Body(), path));
        } else {
            const auto paths = d.para_paths(StoryRef::Body());
            auto it = std::lower_bound(paths.begin(), paths.end(), path);
            benchmark::DoNotOptimize(it != paths.end() && *it == path && it + 1 != paths.end() ? *(it + 1) : path);
        }
    }
}
BENCHMARK(BM_NextParagraph)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The control at the caret after each edit of one paragraph of 100,000 that hold no control:
// through the document's memo (0), or looking through every paragraph of the body for a start
// marker first (1).
void BM_ControlAtAfterAnEdit(benchmark::State& state) {
    Document d = hundred_thousand();
    benchmark::DoNotOptimize(d.control_at(Pos::body(0, 0)));
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t at = (i++ * 7919) % d.body.size();
        d.body[at] = para_block(para::Paragraph::with_text("An edited paragraph", {}));
        if (state.range(0) == 0) {
            benchmark::DoNotOptimize(d.control_at(Pos::body(static_cast<std::uint32_t>(at), 3)));
        } else {
            bool found = false;
            for (const auto& b : d.body)
                edit::each_para(*b, [&](const para::Paragraph& p) {
                    for (const auto& o : p.objects) found = found || o.is<para::obj::ControlStart>();
                });
            benchmark::DoNotOptimize(found);
        }
    }
}
BENCHMARK(BM_ControlAtAfterAnEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
