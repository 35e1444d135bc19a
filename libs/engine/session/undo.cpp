// The undo and redo history: whole-document steps that share their blocks with the document.
#include <algorithm>

#include "engine/session.hpp"

namespace quirewell::engine {
namespace {

constexpr std::size_t kMaxSteps = 500;

bool same_protection(const doc::Settings& a, const doc::Settings& b) {
    return a.protection == b.protection && a.protectFormatting == b.protectFormatting && a.protectHash == b.protectHash;
}

}  // namespace

void Session::checkpoint(const std::string& name) {
    if (name == "Typing") {
        if (typing_run) return;
        typing_run = true;
    } else {
        typing_run = false;
    }
    auto step = std::make_shared<Undo>(Undo{name, doc, selection, typing_props, column_block});
    bool full = undo_stack.size() >= kMaxSteps;
    undo_stack.push_back(std::move(step));
    if (full) {
        undo_stack.erase(undo_stack.begin());
        ++dropped_steps;
    }
    redo_stack.clear();
}

void Session::push_undo(const std::string& name, doc::Document document, Selection sel) {
    auto step = std::make_shared<Undo>(Undo{name, std::move(document), std::move(sel), typing_props, std::nullopt});
    bool full = undo_stack.size() >= kMaxSteps;
    undo_stack.push_back(std::move(step));
    if (full) {
        undo_stack.erase(undo_stack.begin());
        ++dropped_steps;
    }
    typing_run = false;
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
    redo_stack.push_back(std::move(step));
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
    undo_stack.push_back(std::move(step));
    ++edit_generation;
    dirty = true;
    return true;
}

std::size_t Session::undo_steps(std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        if (!may_take_back(false) || !undo()) break;
        ++done;
    }
    return done;
}

bool Session::may_take_back(bool redo) const {
    if (!doc.settings.protection) return true;
    const auto& stack = redo ? redo_stack : undo_stack;
    if (stack.empty()) return true;
    const doc::Settings& other = stack.back()->document.settings;
    return other.protection && same_protection(other, doc.settings);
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
