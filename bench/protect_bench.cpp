// The protection check that Session::run makes around every document-changing command, on a
// document of 10,000 paragraphs (some 500 pages) protected read only with one editable range
// in its middle, or protected for forms with one content control there: the check before the
// command, the comparison of what lies outside the region after a typed character, and typing
// through Session::run with and without the protection.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/control/content_control.hpp"
#include "doc/model/block.hpp"
#include "engine/cmd/protect/check.hpp"
#include "engine/cmd/protect/regions.hpp"
#include "engine/session.hpp"
#include "five_hundred_pages.hpp"

using namespace quirewell;
using namespace quirewell::engine;

namespace {

// The document protected read only, with an editable range around bytes 10 to 40 of the
// paragraph `block`.
doc::Document read_only_around(doc::Document d, std::uint32_t block) {
    auto& p = **d.para_mut(doc::StoryRef::Body(), doc::Path::top(block));
    (void)p.insert_object(40, doc::para::obj::PermEnd{1}, {});
    (void)p.insert_object(10, doc::para::obj::PermStart{1, "everyone", ""}, {});
    d.settings.protection = "readOnly";
    return d;
}

doc::Document five_hundred_pages(bool protect) {
    doc::Document d = bench::five_hundred_pages();
    return protect ? read_only_around(std::move(d), 5000) : d;
}

// A rich-text control that can be filled in around bytes 10 to 40 of paragraph 5000.
doc::Document five_hundred_pages_form() {
    doc::Document d = bench::five_hundred_pages();
    auto& p = **d.para_mut(doc::StoryRef::Body(), doc::Path::top(5000));
    (void)p.insert_object(40, doc::para::obj::ControlEnd{}, {});
    doc::para::obj::ControlStart start;
    start.control = doc::control::ContentControl(doc::control::ControlKind::richText);
    (void)p.insert_object(10, std::move(start), {});
    d.settings.protection = "forms";
    return d;
}

Session& session(bool protect) {
    static Session* guarded = new Session(five_hundred_pages(true));
    static Session* open = new Session(five_hundred_pages(false));
    return protect ? *guarded : *open;
}

Session& form_session(bool protect = true) {
    static Session* form = new Session(five_hundred_pages_form());
    static Session* open = [] {
        doc::Document d = five_hundred_pages_form();
        d.settings.protection.reset();
        return new Session(std::move(d));
    }();
    return protect ? *form : *open;
}

void BM_CheckBefore(benchmark::State& state) {
    Session& s = session(true);
    const Json args{{"text", "a"}};
    for (auto _ : state) benchmark::DoNotOptimize(cmd::protect::check_before(s, "text.insert", args));
}
BENCHMARK(BM_CheckBefore)->Unit(benchmark::kMicrosecond);

// One character typed at byte 20 of the paragraph `block`, compared with the document before it.
void outside_after_typing(benchmark::State& state, Session& s, std::uint32_t block) {
    const doc::Document before = s.doc;
    doc::Document after = before;
    (void)after.insert_text(doc::Pos::body(block, 20), "a", {});
    for (auto _ : state) benchmark::DoNotOptimize(cmd::protect::outside_unchanged(before, after, s.author));
}

// One character typed inside the range.
void BM_OutsideUnchangedAfterTyping(benchmark::State& state) { outside_after_typing(state, session(true), 5000); }
BENCHMARK(BM_OutsideUnchangedAfterTyping)->Unit(benchmark::kMicrosecond);

// The same on 5,000 pages (the range in paragraph 50,000): the check compares only the blocks
// that changed, against the whole piece lists before and after the command (the benchmark after).
Session& five_thousand_pages() {
    static Session* s = new Session(read_only_around(bench::five_thousand_pages(), 50000));
    return *s;
}
void BM_OutsideUnchangedAfterTyping5000Pages(benchmark::State& state) {
    outside_after_typing(state, five_thousand_pages(), 50000);
}
BENCHMARK(BM_OutsideUnchangedAfterTyping5000Pages)->Unit(benchmark::kMicrosecond);
void BM_OutsidePiecesWholeBeforeAndAfter5000Pages(benchmark::State& state) {
    Session& s = five_thousand_pages();
    const doc::Document before = s.doc;
    doc::Document after = before;
    (void)after.insert_text(doc::Pos::body(50000, 20), "a", {});
    for (auto _ : state)
        benchmark::DoNotOptimize(cmd::protect::outside(before, std::string_view(s.author)) ==
                                 cmd::protect::outside(after, std::string_view(s.author)));
}
BENCHMARK(BM_OutsidePiecesWholeBeforeAndAfter5000Pages)->Unit(benchmark::kMillisecond)->Iterations(5);

// The whole lists of pieces outside the regions, as forms protection compares them.
void BM_OutsidePiecesWhole(benchmark::State& state) {
    Session& s = session(true);
    for (auto _ : state) benchmark::DoNotOptimize(cmd::protect::outside(s.doc, std::string_view(s.author)));
}
BENCHMARK(BM_OutsidePiecesWhole)->Unit(benchmark::kMillisecond);

// 1,000 characters typed through Session::run, inside the range of the protected document or
// at the same place of the unprotected one: an iteration's milliseconds are microseconds per command.
void type_1000(benchmark::State& state, Session& s) {
    const Json args{{"text", "a"}};
    for (auto _ : state) {
        s.selection = Selection::caret(doc::Pos::body(5000, 20));
        for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(s.run("text.insert", args));
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
void BM_Type1000Protected(benchmark::State& state) { type_1000(state, session(true)); }
BENCHMARK(BM_Type1000Protected)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_Type1000Unprotected(benchmark::State& state) { type_1000(state, session(false)); }
BENCHMARK(BM_Type1000Unprotected)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FormsCheckBefore(benchmark::State& state) {
    Session& s = form_session();
    const Json args{{"text", "a"}};
    for (auto _ : state) benchmark::DoNotOptimize(cmd::protect::check_before(s, "text.insert", args));
}
BENCHMARK(BM_FormsCheckBefore)->Unit(benchmark::kMicrosecond);

// One character typed inside the control.
void BM_FormsOutsideUnchangedAfterTyping(benchmark::State& state) { outside_after_typing(state, form_session(), 5000); }
BENCHMARK(BM_FormsOutsideUnchangedAfterTyping)->Unit(benchmark::kMicrosecond);

// The same inside the control, with and without the forms protection: what the protection adds
// to each command.
void BM_Type1000Form(benchmark::State& state) { type_1000(state, form_session(true)); }
BENCHMARK(BM_Type1000Form)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_Type1000FormUnprotected(benchmark::State& state) { type_1000(state, form_session(false)); }
BENCHMARK(BM_Type1000FormUnprotected)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same where the protection tracks every change, with 200 paragraphs tracked already: each
// command's change is checked against the document with every tracked change rejected.
Session& tracked_session() {
    static Session* tracked = [] {
        doc::Document d = bench::five_hundred_pages();
        d.settings.trackChanges = true;
        auto* s = new Session(std::move(d));
        for (uint32_t block = 0; block < 10000; block += 50) {
            s->selection = Selection::caret(doc::Pos::body(block, 0));
            (void)s->run("text.insert", Json{{"text", "tracked "}});
        }
        s->doc.settings.protection = "trackedChanges";
        s->reset_history();
        return s;
    }();
    return *tracked;
}
void BM_Type1000Tracked(benchmark::State& state) { type_1000(state, tracked_session()); }
BENCHMARK(BM_Type1000Tracked)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
