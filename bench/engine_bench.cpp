// The editing session: undo steps and edit snapshots of a large document, and commands run
// through the single command entry.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "engine/cmd/review/change_list.hpp"
#include "engine/cmd/review/resolve.hpp"
#include "engine/cmd/target.hpp"
#include "engine/session.hpp"

using namespace quirewell;
using namespace quirewell::engine;

namespace {

doc::Document big_document(std::size_t paragraphs) {
    std::string text;
    text.reserve(paragraphs * 48);
    for (std::size_t i = 0; i < paragraphs; ++i) {
        text += "Paragraph ";
        text += std::to_string(i);
        text += " of the benchmark document, with some words.\n";
    }
    return doc::Document::from_text(text);
}

// Types "text" at the caret, as typing does.
CmdResult type_text(Session& s, const Json& args) {
    const std::string& text = args.at("text").get_ref<const std::string&>();
    auto p = s.doc.para_mut(s.selection.focus.story, s.selection.focus.path);
    if (!p) return std::unexpected(CmdError::from(p.error()));
    auto n = (*p)->insert_text(static_cast<std::size_t>(s.selection.focus.off), text, {});
    if (!n) return std::unexpected(CmdError::from(n.error()));
    s.selection.focus.off += *n;
    s.selection.anchor = s.selection.focus;
    return cmd::sel_result(s);
}

Registry typing_registry() {
    return Registry({CommandSpec{"text.insert", "Type Text", "Editing", "", "{}", always, type_text, true},
                     CommandSpec{"x.edit", "Edit", "Editing", "", "{}", always, type_text, true}});
}

void BM_UndoStep100k(benchmark::State& state) {
    Session s(big_document(100000), Registry{});
    for (auto _ : state) {
        s.checkpoint("Edit");
        benchmark::DoNotOptimize(s.undo_stack.back().get());
    }
    state.counters["paragraphs"] = static_cast<double>(s.doc.paragraph_count());
}
BENCHMARK(BM_UndoStep100k)->Unit(benchmark::kMicrosecond);

void BM_UndoRedo100k(benchmark::State& state) {
    Session s(big_document(100000), Registry{});
    s.checkpoint("Edit");
    (*s.doc.para_mut(doc::StoryRef::Body(), doc::Path{50000}))->text += "!";
    for (auto _ : state) {
        s.undo();
        s.redo();
    }
}
BENCHMARK(BM_UndoRedo100k)->Unit(benchmark::kMicrosecond);

void BM_EditSnapshotRestore100k(benchmark::State& state) {
    Session s(big_document(100000), Registry{});
    for (auto _ : state) {
        EditSnapshot snap = s.edit_snapshot();
        s.restore(snap);
    }
}
BENCHMARK(BM_EditSnapshotRestore100k)->Unit(benchmark::kMicrosecond);

// 10,000 typed characters through Session::run, each merging into one "Typing" step.
void BM_Typing10k(benchmark::State& state) {
    const Json args = Json{{"text", "a"}};
    for (auto _ : state) {
        state.PauseTiming();
        Session s(big_document(static_cast<std::size_t>(state.range(0))), typing_registry());
        state.ResumeTiming();
        for (int i = 0; i < 10000; ++i) benchmark::DoNotOptimize(s.run("text.insert", args));
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Typing10k)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// 10,000 edits that each take their own undo step (the 500-step limit drops the oldest).
void BM_Edits10k(benchmark::State& state) {
    const Json args = Json{{"text", "a"}};
    for (auto _ : state) {
        state.PauseTiming();
        Session s(big_document(static_cast<std::size_t>(state.range(0))), typing_registry());
        state.ResumeTiming();
        for (int i = 0; i < 10000; ++i) benchmark::DoNotOptimize(s.run("x.edit", args));
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Edits10k)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// The list of tracked changes (`review.changes`, and what Next and Previous search) of a
// document of 100,000 paragraphs with an inserted word in every hundredth, a footnote in every
// thousandth and a header; with the argument 1 the last note holds an inserted word too, so the
// list also asks which parts the document shows.
void BM_ChangeList100k(benchmark::State& state) {
    doc::Document d = big_document(100000);
    d.revisions.push_back(doc::Revision{doc::RevisionKind::insert, "A", "", std::nullopt});
    for (std::uint32_t i = 0; i < 100000; i += 100)
        (void)(*d.para_mut(doc::StoryRef::Body(), doc::Path{i}))->format(0, 9, [](doc::props::CharProps& c) {
            c.ins = 0;
        });
    for (std::uint32_t i = 0; i < 100000; i += 1000) {
        const std::uint32_t note = d.add_part(doc::PartKind::footnote, doc::Document::from_text("a note").body);
        auto& p = **d.para_mut(doc::StoryRef::Body(), doc::Path{i});
        (void)p.insert_object(p.text.size(),
                              doc::para::InlineObject{doc::para::obj::NoteRef{doc::para::NoteKind::footnote, note, {}}},
                              {});
        if (state.range(0) == 1 && i + 1000 >= 100000)
            (void)(*d.para_mut(doc::StoryRef::Part(note), doc::Path{0}))->format(0, 1, [](doc::props::CharProps& c) {
                c.ins = 0;
            });
    }
    d.lastSection.headers.default_ = d.add_part(doc::PartKind::header, doc::Document::from_text("head").body);
    Session s(std::move(d), Registry{});
    std::size_t n = 0;
    for (auto _ : state) {
        auto list = cmd::review::changes(s);
        n = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["changes"] = static_cast<double>(n);
}
BENCHMARK(BM_ChangeList100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What the markup column lists of a document of 100,000 paragraphs (some 5,000 pages) with a
// tracked formatting change in every 200th and a tracked deletion in every 1,000th: the cards of
// the formatting changes, the moves and the deletions, as one frame would list them.
void BM_MarkupCards100k(benchmark::State& state) {
    doc::Document d = big_document(100000);
    d.revisions = {doc::Revision{doc::RevisionKind::format, "A", "", std::nullopt},
                   doc::Revision{doc::RevisionKind::delete_, "B", "", std::nullopt}};
    for (std::uint32_t i = 0; i < 100000; i += 200)
        (void)(*d.para_mut(doc::StoryRef::Body(), doc::Path{i}))->format(0, 9, [](doc::props::CharProps& c) {
            c.fmt_change = doc::props::PropChange<doc::props::CharProps>{0, c};
            c.bold = true;
        });
    for (std::uint32_t i = 100; i < 100000; i += 1000)
        (void)(*d.para_mut(doc::StoryRef::Body(), doc::Path{i}))->format(0, 9, [](doc::props::CharProps& c) {
            c.del = 1;
        });
    Session s(std::move(d), Registry{});
    std::size_t n = 0;
    for (auto _ : state) {
        auto formatted = cmd::review::format_changes(s.doc, cmd::review::changes(s));
        auto moved = cmd::review::move_changes(s);
        auto deleted = cmd::review::deletion_balloons(s.doc);
        n = formatted.size() + moved.size() + deleted.size();
        benchmark::DoNotOptimize(formatted.data());
        benchmark::DoNotOptimize(deleted.data());
    }
    state.counters["cards"] = static_cast<double>(n);
}
BENCHMARK(BM_MarkupCards100k)->Unit(benchmark::kMillisecond);

}  // namespace
