// The undo and redo history: whole-document steps that share their blocks with the document.
//
// A step below the newest of its stack holds the long paragraphs it changed as their difference
// from the state one newer (see TextDiff): typing a character into a paragraph of megabytes costs
// the history the character, not a copy of the paragraph. A stack's newest step is always whole,
// so that it can be put in place as it is; the one under it is made whole, against the document it
// then stands next to, when the newest is taken off. The history keeps at most 500 steps and as
// many bytes of their own as the session allows, dropping the oldest first.
//
// Whole-paragraph steps alone would make every step past a keystroke in a long paragraph hold a
// copy of it: bench_typing_memory's TypeIntoParagraphOf100k/1/1000 (a step per character) peaks
// at 87 MiB held so against 38 MiB with the differences (+127 %, 58 KiB a character against 7),
// and a paragraph of 4 MiB, the longest a document may hold, would take 2 GiB at 500 steps.
// bug65649.docx, whose paragraphs are short, is the same either way (96 MiB).
#include <algorithm>
#include <cstring>

#include "doc/model/block.hpp"
#include "engine/session.hpp"
#include "engine/session/history_internal.hpp"

namespace quirewell::engine {
namespace {

constexpr std::size_t kMaxSteps = 500;
// Shorter paragraphs are kept whole: their copy costs little more than their difference.
constexpr std::size_t kDiffFrom = 4096;

bool same_protection(const doc::Settings& a, const doc::Settings& b) {
    return a.protection == b.protection && a.protectFormatting == b.protectFormatting && a.protectHash == b.protectHash;
}

// The length of the longest common beginning (or, with `from_end`, ending) of the two texts, at
// most `limit`, compared a page at a time.
std::size_t common(std::string_view a, std::string_view b, std::size_t limit, bool from_end) {
    constexpr std::size_t kPage = 4096;
    auto at = [&](std::string_view t, std::size_t n, std::size_t len) {
        return t.data() + (from_end ? t.size() - n - len : n);
    };
    std::size_t n = 0;
    while (n + kPage <= limit && std::memcmp(at(a, n, kPage), at(b, n, kPage), kPage) == 0) n += kPage;
    while (n < limit && *at(a, n, 1) == *at(b, n, 1)) ++n;
    return n;
}

std::size_t para_bytes(const doc::para::Paragraph& p) {
    return sizeof(doc::Block) + p.text.capacity() + p.runs.capacity() * sizeof(doc::para::Run) +
           p.objects.capacity() * sizeof(doc::para::InlineObject);
}

std::size_t block_bytes(const doc::SharedBlock& b, const doc::SharedBlock* newer);

// The blocks of `list` that `newer` does not hold at the same place.
std::size_t list_bytes(const doc::Blocks& list, const doc::Blocks* newer) {
    std::size_t n = 0;
    const bool aligned = newer && newer->size() == list.size();
    std::size_t first = 0, end = list.size();
    if (aligned) std::tie(first, end) = doc::BlockList::changed(list, *newer);
    for (std::size_t i = first; i < end; ++i) n += block_bytes(list[i], aligned ? &(*newer)[i] : nullptr);
    return n;
}

std::size_t block_bytes(const doc::SharedBlock& b, const doc::SharedBlock* newer) {
    if (newer && doc::SharedBlock::ptr_eq(b, *newer)) return 0;
    if (const auto* p = b->para()) return para_bytes(*p);
    const doc::table::Table* t = b->table();
    if (!t) return sizeof(doc::Block);
    const doc::table::Table* other = newer ? (*newer)->table() : nullptr;
    std::size_t n = sizeof(doc::Block) + sizeof(doc::table::Table);
    for (std::size_t r = 0; r < t->rows.size(); ++r) {
        const auto& row = t->rows[r];
        const bool same_row = other && r < other->rows.size() && other->rows[r].cells.size() == row.cells.size();
        n += sizeof(row) + row.cells.size() * sizeof(doc::table::Cell);
        for (std::size_t c = 0; c < row.cells.size(); ++c)
            n += list_bytes(row.cells[c].blocks, same_row ? &other->rows[r].cells[c].blocks : nullptr);
    }
    return n;
}

// About the bytes the document holds that `newer` does not share: its blocks, its parts' and its
// media.
std::size_t owned_bytes(const doc::Document& d, const doc::Document& newer) {
    std::size_t n = sizeof(Undo) + list_bytes(d.body, &newer.body);
    for (const auto& [id, part] : d.parts) {
        auto it = newer.parts.find(id);
        n += list_bytes(part.blocks, it == newer.parts.end() ? nullptr : &it->second.blocks);
    }
    for (const auto& [name, bytes] : d.media) {
        auto it = newer.media.find(name);
        if (it == newer.media.end() || !doc::Bytes::ptr_eq(it->second, bytes)) n += bytes->size();
    }
    return n;
}

// The step with its long body paragraphs that differ from `newer`'s held as differences, and what
// it then holds of its own counted.
SharedUndo slim(const SharedUndo& step, const doc::Document& newer) {
    auto out = std::make_shared<Undo>(*step);
    doc::Blocks& body = out->document.body;
    if (body.size() == newer.body.size()) {
        const auto [first, end] = doc::BlockList::changed(std::as_const(body), newer.body);
        for (std::size_t i = first; i < end; ++i) {
            const doc::para::Paragraph* mine = std::as_const(body)[i]->para();
            const doc::para::Paragraph* theirs = newer.body[i]->para();
            if (!mine || !theirs || mine->text.size() < kDiffFrom) continue;
            const std::string_view a = mine->text, b = theirs->text;
            const std::size_t head = common(a, b, std::min(a.size(), b.size()), false);
            const std::size_t tail = common(a, b, std::min(a.size(), b.size()) - head, true);
            out->diffs.push_back(TextDiff{i, head, tail, std::string(a.substr(head, a.size() - head - tail))});
            // The paragraph as it is but for its text, which the difference now holds.
            static_assert(sizeof(doc::para::Paragraph) == 112, "a new member of a paragraph is to be kept here too");
            doc::para::Paragraph rest;
            rest.runs = mine->runs;
            rest.props = mine->props;
            rest.mark = mine->mark;
            rest.objects = mine->objects;
            rest.section = mine->section;
            rest.rev = mine->rev;
            body[i] = doc::para_block(std::move(rest));
        }
    }
    out->owned = owned_bytes(out->document, newer);
    for (const TextDiff& d : out->diffs) out->owned += d.middle.capacity();
    return out;
}

// The step whole again: each paragraph held as a difference gets its text back from `newer`.
SharedUndo whole(const SharedUndo& step, const doc::Document& newer) {
    if (step->diffs.empty()) return step;
    auto out = std::make_shared<Undo>(*step);
    for (const TextDiff& d : out->diffs) {
        const doc::para::Paragraph* rest = std::as_const(out->document.body)[d.block]->para();
        const doc::para::Paragraph* theirs = d.block < newer.body.size() ? newer.body[d.block]->para() : nullptr;
        if (!rest) continue;
        doc::para::Paragraph p = *rest;
        const std::string_view b = theirs ? std::string_view(theirs->text) : std::string_view();
        const std::size_t head = std::min(d.head, b.size()), tail = std::min(d.tail, b.size() - head);
        p.text.reserve(head + d.middle.size() + tail);
        p.text.append(b.substr(0, head)).append(d.middle).append(b.substr(b.size() - tail));
        out->document.body[d.block] = doc::para_block(std::move(p));
    }
    out->diffs.clear();
    out->owned = 0;
    return out;
}

// Puts the step on the stack, the step under it then held against it.
void push_step(std::vector<SharedUndo>& stack, SharedUndo step) {
    if (!stack.empty()) stack.back() = slim(stack.back(), step->document);
    stack.push_back(std::move(step));
}

}  // namespace

// Drops the oldest steps past the history's bounds: 500 steps, and the bytes of their own.
void Session::bound_history() {
    std::size_t over = undo_stack.size() > kMaxSteps ? undo_stack.size() - kMaxSteps : 0;
    std::size_t bytes = history::history_bytes(*this);
    for (std::size_t i = 0; i < over; ++i) bytes -= undo_stack[i]->owned;
    while (bytes > max_history_bytes && undo_stack.size() - over > 1) bytes -= undo_stack[over++]->owned;
    if (over == 0) return;
    undo_stack.erase(undo_stack.begin(), undo_stack.begin() + static_cast<std::ptrdiff_t>(over));
    dropped_steps += over;
}

std::size_t history::history_bytes(const Session& s) {
    std::size_t n = 0;
    for (const auto& step : s.undo_stack) n += step->owned;
    return n;
}

void Session::checkpoint(const std::string& name) {
    if (name == "Typing") {
        if (typing_run) return;
        typing_run = true;
    } else {
        typing_run = false;
    }
    push_step(undo_stack, std::make_shared<Undo>(Undo{name, doc, selection, typing_props, column_block}));
    bound_history();
    redo_stack.clear();
}

void Session::push_undo(const std::string& name, doc::Document document, Selection sel) {
    push_step(undo_stack,
              std::make_shared<Undo>(Undo{name, std::move(document), std::move(sel), typing_props, std::nullopt}));
    bound_history();
    typing_run = false;
}

void history::drop_newest_steps(Session& s, std::size_t steps) {
    if (steps >= s.undo_stack.size()) return;
    s.undo_stack.resize(steps);
    if (!s.undo_stack.empty()) s.undo_stack.back() = whole(s.undo_stack.back(), s.doc);
}

namespace {

// Takes the newest step off a stack: the step itself when nobody else holds it, else a copy.
SharedUndo take_newest(std::vector<SharedUndo>& stack) {
    SharedUndo step = std::move(stack.back());
    stack.pop_back();
    if (step.use_count() != 1) step = std::make_shared<Undo>(*step);
    return step;
}

}  // namespace

bool Session::undo() {
    typing_run = false;
    if (undo_stack.empty()) return false;
    SharedUndo step = take_newest(undo_stack);
    std::swap(doc, step->document);
    std::swap(selection, step->selection);
    std::swap(typing_props, step->typing_props);
    std::swap(column_block, step->column_block);
    if (!undo_stack.empty()) undo_stack.back() = whole(undo_stack.back(), doc);
    push_step(redo_stack, std::move(step));
    ++edit_generation;
    dirty = true;
    return true;
}

bool Session::redo() {
    typing_run = false;
    if (redo_stack.empty()) return false;
    SharedUndo step = take_newest(redo_stack);
    std::swap(doc, step->document);
    std::swap(selection, step->selection);
    std::swap(typing_props, step->typing_props);
    std::swap(column_block, step->column_block);
    if (!redo_stack.empty()) redo_stack.back() = whole(redo_stack.back(), doc);
    push_step(undo_stack, std::move(step));
    ++edit_generation;
    dirty = true;
    return true;
}

std::vector<std::string> Session::undo_history(std::size_t count) const {
    std::vector<std::string> names;
    for (std::size_t i = undo_stack.size(); i-- > 0 && names.size() < count;) names.push_back(undo_stack[i]->name);
    return names;
}

std::size_t Session::undo_steps(std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        if (!history::may_take_back(*this, false) || !undo()) break;
        ++done;
    }
    return done;
}

bool history::may_take_back(const Session& s, bool redo) {
    if (!s.doc.settings.protection) return true;
    const auto& stack = redo ? s.redo_stack : s.undo_stack;
    if (stack.empty()) return true;
    const doc::Settings& other = stack.back()->document.settings;
    return other.protection && same_protection(other, s.doc.settings);
}

void Session::reset_history() {
    undo_stack.clear();
    redo_stack.clear();
    typing_run = false;
}

EditSnapshot Session::edit_snapshot() const {
    // The whole stack is kept (a list of shared steps, cheap to copy), so that however many steps a
    // previewing dialog pushes, cancelling it gives back exactly the history it began with.
    return EditSnapshot{doc, selection, undo_stack, dropped_steps, redo_stack, typing_run, join_previous, dirty};
}

void Session::restore(const EditSnapshot& s) {
    dropped_steps = s.dropped_steps;
    doc = s.document;
    selection = s.selection;
    picks.clear();
    undo_stack = s.undo;
    redo_stack = s.redo;
    typing_run = s.typing_run;
    join_previous = s.join_previous;
    ++edit_generation;
    dirty = s.dirty;
}

}  // namespace quirewell::engine
