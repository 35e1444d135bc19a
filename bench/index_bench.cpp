// Rebuilding the index of a long document through the command entry, with the page layouts
// the rebuild asks for: the window has laid the document out before, as it does every frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/inline_object.hpp"
#include "engine/layout_service.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "layout/page/records.hpp"

using namespace quirewell;
using namespace quirewell::engine;

namespace {

// About 300 pages of three-line paragraphs; every third paragraph marks one of 600 entries
// (a tenth of them with sub-entries), and the index goes at the end or at the start (its lines
// then move every entry, and the rebuild lays the document out once more).
std::unique_ptr<Session> indexed_document(bool at_start) {
    std::string text;
    const std::size_t paragraphs = 4500;
    for (std::size_t i = 0; i < paragraphs; ++i) {
        text += "Paragraph " + std::to_string(i) +
                " of the benchmark document runs over about three lines of text, which is what an ordinary "
                "book paragraph takes on a page of this size with the default font and margins.\n";
    }
    text += "Index";
    Services svc;
    svc.layout = page_layout_service();
    auto owned = std::make_unique<Session>(doc::Document::from_text(text), std::move(svc));
    Session& s = *owned;
    for (std::size_t i = 0; i < paragraphs; i += 3) {
        auto p = s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(static_cast<std::uint32_t>(i)));
        doc::para::obj::Field f;
        const std::size_t term = (i / 3 * 7919) % 600;
        f.instr =
            "XE \"Term " + std::to_string(term) + (term % 10 == 0 ? ":Detail " + std::to_string(i % 5) : "") + "\"";
        (void)(*p)->insert_object((*p)->text.size(), f, {});
    }
    s.selection = Selection::caret(doc::Pos::body(at_start ? 0 : static_cast<std::uint32_t>(paragraphs), 5));
    (void)s.run("references.index", nlohmann::json::object());
    return owned;
}

void BM_IndexRebuild300Pages(benchmark::State& state) {
    auto owned = indexed_document(state.range(0) != 0);
    Session& s = *owned;
    std::size_t pages = s.layout()->pages.size();
    for (auto _ : state) {
        auto r = s.run("references.updateIndex", nlohmann::json::object());
        if (!r) state.SkipWithError(r.error().message().c_str());
        state.PauseTiming();
        pages = s.layout()->pages.size();  // the window lays the document out again
        state.ResumeTiming();
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["paragraphs"] = static_cast<double>(s.doc.paragraph_count());
}
BENCHMARK(BM_IndexRebuild300Pages)->ArgName("atStart")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
