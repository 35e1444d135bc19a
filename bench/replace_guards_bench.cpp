// Tracked Replace All: the content-control guards asked once for all the matches of a story (as
// the command does) against asked again by every replacement. A body of n paragraphs, each with
// one match, and one plain-text content control in the middle paragraph.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "engine/cmd/controls/guard.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/session.hpp"

namespace {

using namespace quirewell;
using engine::cmd::Guards;

// Paragraph i reads "the cat sat on the mat i", so its one match, "cat", covers offsets 4 to 7
// (end exclusive) whatever i is; `replace_all` hard-codes those offsets, so the wording here must
// keep them.
doc::Document body_of(std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
        if (i) text += '\n';
        text += "the cat sat on the mat " + std::to_string(i);
    }
    return doc::Document::from_text(text);
}

void replace_all(benchmark::State& state, Guards guards) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const doc::Document base = body_of(n);
    for (auto _ : state) {
        // Each iteration edits its session, so a new one is built from `base` with the clock
        // stopped; only the guard check and the replacements are timed.
        state.PauseTiming();
        engine::Session s(doc::Document{base});
        s.doc.settings.trackChanges = true;
        s.selection = engine::Selection::caret(doc::Pos::body(static_cast<uint32_t>(n / 2), 0));
        if (!s.run("developer.plainText", nlohmann::json::object()))
            state.SkipWithError("the content control was not inserted");
        state.ResumeTiming();
        // With `checked`, one call covers all n ranges up front. It runs after the clock resumes,
        // so its cost counts against this variant too.
        if (guards == Guards::checked) {
            std::vector<std::pair<doc::Pos, doc::Pos>> ranges;
            for (std::size_t i = 0; i < n; ++i)
                ranges.emplace_back(doc::Pos::body(static_cast<uint32_t>(i), 4),
                                    doc::Pos::body(static_cast<uint32_t>(i), 7));
            if (!engine::cmd::controls::check_deletions(s, doc::StoryRef::Body(), ranges))
                state.SkipWithError("refused");
        }
        // The test compares i before decrementing it, so the unsigned counter visits n - 1 down to
        // 0 and ends without another pass; n = 0 gives none.
        for (std::size_t i = n; i-- > 0;) {
            const auto at = static_cast<uint32_t>(i);
            s.selection = engine::Selection{doc::Pos::body(at, 4), doc::Pos::body(at, 7)};
            if (!engine::cmd::insert_text(s, "dog", false, guards)) state.SkipWithError("refused");
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

void BM_TrackedReplaceGuardsOnce(benchmark::State& state) { replace_all(state, Guards::checked); }
void BM_TrackedReplaceGuardsPerMatch(benchmark::State& state) { replace_all(state, Guards::check); }
// The tenfold step in n shows whether time per replacement stays level or grows with the document.
BENCHMARK(BM_TrackedReplaceGuardsOnce)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackedReplaceGuardsPerMatch)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
