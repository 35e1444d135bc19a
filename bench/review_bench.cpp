// Accept All on a long document with a few tracked changes: some 500 pages (five_hundred_pages.hpp)
// with a word inserted while tracked in every thousandth paragraph.
//
// BM_AcceptAllFewChanges: `range(0)`: 0 every paragraph of the document is settled, the last
// first (each is taken for change, so copied away from the undo step that shares it), then the
// tables' and sections' records; 1 as Accept All settles them (`review::resolve_all`), only
// the paragraphs that carry something tracked. A copy of the document as it was is kept in both,
// as the command's undo step keeps it. Counters: `ms`; `added_mib`, the resident memory the
// settling added, and `resident_mib`, the whole (the allocator's free pages given back first).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "engine/cmd/format/revisions.hpp"
#include "engine/cmd/review/resolve.hpp"
#include "engine/session.hpp"
#include "five_hundred_pages.hpp"
#include "resident.hpp"

namespace {

using namespace quirewell;
using Clock = std::chrono::steady_clock;
using engine::Json;

doc::Document with_few_changes() {
    doc::Document d = bench::five_hundred_pages();
    d.revisions.push_back(doc::Revision{doc::RevisionKind::insert, "Ana", "", std::nullopt});
    for (std::size_t i = 0; i < d.body.size(); i += 1000) {
        auto& p = *doc::unshare(d.body[i]).para();
        (void)p.format(0, 9, [](doc::props::CharProps& c) { c.ins = 0; });
    }
    return d;
}

void BM_AcceptAllFewChanges(benchmark::State& state) {
    const doc::Document d = with_few_changes();
    for (auto _ : state) {
        state.PauseTiming();
        engine::Session s{d};
        const double before = bench::trimmed_resident_mib();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        // What the undo step keeps: the document as it was, sharing its blocks.
        const doc::Document kept = s.doc;
        if (state.range(0) == 1) {
            benchmark::DoNotOptimize(engine::cmd::review::resolve_all(s, true));
        } else {
            const auto paths = s.doc.para_paths(doc::StoryRef::Body());
            for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
                const auto* p = s.doc.para(doc::StoryRef::Body(), *it);
                if (!p) continue;
                (void)engine::cmd::review::resolve_para(s, doc::StoryRef::Body(), *it, 0, p->text.size(), true, true,
                                                        true);
            }
            engine::cmd::fmt_revisions::resolve_containers(s.doc.body, true, 0);
            engine::cmd::fmt_revisions::resolve_section(s.doc.lastSection, true);
            s.doc.revisions.clear();
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        state.PauseTiming();
        state.counters["ms"] = ms;
        state.counters["added_mib"] = bench::trimmed_resident_mib() - before;
        state.counters["resident_mib"] = bench::trimmed_resident_mib();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AcceptAllFewChanges)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
