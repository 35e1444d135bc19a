// The reference commands on a long document: rebuilding the table of contents of a 300-page
// document through Session::run, the two layouts it takes included, with the session's layout
// cache warm (the usual case: an update after editing) and cold (the first table after opening);
// updating every field of that document with a SEQ and a DATE field in each section heading.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/layout_service.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "layout/page/records.hpp"

namespace {

using namespace quirewell;
using engine::Json;

// 150 chapters of about two pages each (315 pages in all): a Heading 1, two Heading 2
// sections and their body paragraphs.
std::unique_ptr<engine::Session> long_document() {
    std::string text = "\n";
    for (int c = 1; c <= 150; ++c) {
        text += "Chapter " + std::to_string(c) + "\n";
        for (int sct = 1; sct <= 2; ++sct) {
            text += "Section " + std::to_string(c) + "." + std::to_string(sct) + "\n";
            for (int i = 0; i < 13; ++i)
                text +=
                    "Body text of the section, long enough to wrap over two lines of the page so that the "
                    "chapter takes about two pages of the document in all.\n";
        }
    }
    engine::Services svc;
    svc.layout = engine::page_layout_service();
    auto s = std::make_unique<engine::Session>(doc::Document::from_text(text), std::move(svc));
    for (std::uint32_t b = 0; b < s->doc.body.size(); ++b) {
        auto p = *s->doc.para_mut(doc::StoryRef::Body(), doc::Path::top(b));
        if (p->text.starts_with("Chapter")) p->props.mut().style = "Heading1";
        if (p->text.starts_with("Section")) p->props.mut().style = "Heading2";
    }
    s->selection = engine::Selection::caret(doc::Pos::body(0, 0));
    return s;
}

void TocRebuild300Pages(benchmark::State& state) {
    auto s = long_document();
    if (!s->run("references.toc", Json::object())) {
        state.SkipWithError("references.toc failed");
        return;
    }
    for (auto _ : state) {
        auto r = s->run("references.updateToc", Json::object());
        if (!r) state.SkipWithError("references.updateToc failed");
    }
    state.counters["pages"] = double(s->layout()->pages.size());
    state.counters["blocks"] = double(s->doc.body.size());
}
BENCHMARK(TocRebuild300Pages)->Unit(benchmark::kMillisecond);

void TocInsertColdCache300Pages(benchmark::State& state) {
    std::size_t pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = long_document();
        state.ResumeTiming();
        auto r = s->run("references.toc", Json::object());
        if (!r) state.SkipWithError("references.toc failed");
        state.PauseTiming();
        pages = s->layout()->pages.size();
        s.reset();
        state.ResumeTiming();
    }
    state.counters["pages"] = double(pages);
}
BENCHMARK(TocInsertColdCache300Pages)->Unit(benchmark::kMillisecond);

// Update Field on the document with a table of contents and a SEQ and a DATE field at the end of
// each section heading (300 of each), followed by the layout the window takes next: the
// paragraphs the update gave results are laid out again.
void FieldUpdate300Pages(benchmark::State& state) {
    auto s = long_document();
    for (std::uint32_t b = 0; b < s->doc.body.size(); ++b) {
        auto p = *s->doc.para_mut(doc::StoryRef::Body(), doc::Path::top(b));
        if (!p->text.starts_with("Section")) continue;
        doc::para::obj::Field seq, date;
        seq.instr = "SEQ Figure \\* ARABIC";
        date.instr = "DATE \\@ \"MMMM d, yyyy\"";
        (void)p->insert_object(p->text.size(), seq, {});
        (void)p->insert_object(p->text.size(), date, {});
    }
    if (!s->run("references.toc", Json::object()) || !s->run("references.updateFields", Json::object())) {
        state.SkipWithError("the first update failed");
        return;
    }
    for (auto _ : state) {
        auto r = s->run("references.updateFields", Json::object());
        if (!r) state.SkipWithError("references.updateFields failed");
        benchmark::DoNotOptimize(s->layout());
    }
    state.counters["pages"] = double(s->layout()->pages.size());
}
BENCHMARK(FieldUpdate300Pages)->Unit(benchmark::kMillisecond);

// For comparison: one layout of the same document with a cold cache, as the first pass of the
// cold insertion does.
void LayoutColdCache300Pages(benchmark::State& state) {
    std::size_t pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = long_document();
        state.ResumeTiming();
        pages = s->layout()->pages.size();
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    state.counters["pages"] = double(pages);
}
BENCHMARK(LayoutColdCache300Pages)->Unit(benchmark::kMillisecond);

}  // namespace
