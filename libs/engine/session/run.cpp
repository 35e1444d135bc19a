// The single entry through which every engine command runs.
#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/block.hpp"
#include "doc/model/budget.hpp"
#include "docx/common/error.hpp"
#include "docx/common/forward.hpp"
#include "docx/write/write.hpp"
#include "engine/cmd/column/dispatch.hpp"
#include "engine/cmd/draw/connectors.hpp"
#include "engine/cmd/format/revisions.hpp"
#include "engine/cmd/outline/after.hpp"
#include "engine/cmd/protect/check.hpp"
#include "engine/cmd/protect/protect_internal.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"
#include "engine/session/password.hpp"
#include "zip/limits.hpp"
#include "zip/package.hpp"

namespace quirewell::engine {
namespace {

bool starts(std::string_view id, std::string_view prefix) { return id.starts_with(prefix); }
// The undo history's own commands.
bool walks_history(std::string_view id) { return id == "edit.undo" || id == "edit.redo" || id == "edit.undoTo"; }
// Never recorded in a macro.
bool never_recorded(std::string_view id) {
    return id == "edit.undo" || id == "edit.redo" || id == "edit.repeat" || id == "tools.macros" ||
           id == "tools.recordMacro";
}

// What a failed document-changing command puts back. The document before the command is the
// one of the undo step the command took, when it took one, else a copy of its own.
struct Rollback {
    std::optional<doc::Document> doc;
    SharedUndo step;
    Selection selection;
    std::vector<SharedUndo> undo_stack;
    std::vector<SharedUndo> redo_stack;
    bool typing_run;
    uint64_t dropped_steps;
    std::optional<ColumnBlock> column_block;
};

// Whether the document's repair (an empty body, story or table cell gets a paragraph) may find
// anything after an edit of `before`: body blocks still shared with it were repaired then, so
// only the changed middle of the body, its end and the parts are looked at. Keeps a command on
// a large document from visiting every block: 10,000 keys typed into 10,000 paragraphs take 74 ms
// instead of 138, 10,000 edits of their own step 143 ms instead of 224 (bench_engine, BM_Typing10k
// and BM_Edits10k).
bool may_need_repair(const doc::Document& d, const doc::Document& before) {
    if (d.body.empty() || d.body.back()->is_table()) return true;
    for (const auto& [id, part] : d.parts)
        if (part.blocks.empty()) return true;
    const auto [first, end] = doc::BlockList::changed(d.body, before.body);
    for (std::size_t i = first; i < end; ++i)
        if (d.body[i]->is_table()) return true;
    return false;
}

// Why the document saved as a word-processing package would not open again (a part past the
// size opening allows, as opening names it); empty when it would. The package is written to
// learn it, which an edit asks for only when the estimate of its XML comes near the limit.
std::string unopenable_package(Session& s, const doc::Document& d) {
    ++s.package_measures;
    auto parts = docx::write::write_parts(d, docx::Flavor::Document);
    if (!parts) return {};
    if (auto openable = zip::openable(*parts); !openable) return docx::DocxError(openable.error()).message();
    return {};
}

// The last paragraph of the body ends no section of its own: a break there would leave an empty
// final section, a blank page after the text. A command that brought one there (a join of the
// paragraph ending a section with the last paragraph: Delete, Backspace, a deleted selection,
// accepting a deleted paragraph mark) removes that break, so the text before it takes the final
// section's setup. A break that was there before the command stays as the file had it.
void drop_break_brought_to_the_end(doc::Document& d, const doc::Document& before) {
    const auto ends_a_section = [](const doc::Document& doc) {
        const doc::para::Paragraph* p = doc.body.empty() ? nullptr : doc.body.back()->para();
        return p && p->section;
    };
    if (!ends_a_section(d) || ends_a_section(before)) return;
    auto p = d.para_mut(doc::StoryRef::Body(), doc::Path::top(static_cast<std::uint32_t>(d.body.size() - 1)));
    if (!p) return;
    (*p)->section.reset();
    (*p)->touch();
}

}  // namespace

CmdResult Session::run(std::string_view id_view, const Json& args) {
    const std::string id(id_view);

    // 1. The join flag counts for this call only; the registry stays alive for the whole call.
    bool join = join_previous;
    join_previous = false;
    base::Shared<Registry> reg = registry;

    // 2. Lookup.
    const CommandSpec* command = reg->get(id);
    if (!command) return std::unexpected(CmdError::unknown_command(id));

    // 3. Enabled test.
    if (command->enabled)
        if (auto reason = command->enabled(*this))
            return std::unexpected(CmdError::not_available(id + ": " + std::string(*reason)));

    const bool changes = command->changes;

    // 4. Protection.
    bool region_check = false;
    if (changes) {
        auto r = QW_TRY(cmd::protect::check_before(*this, command->id, args));
        region_check = r;
        if (doc.settings.protection && *doc.settings.protection == "trackedChanges") doc.settings.trackChanges = true;
    }

    // 5. Macro recording; the command's own password is never remembered.
    if (recording && !never_recorded(id) && (changes || starts(id, "caret.") || starts(id, "select.")))
        recording->second.emplace_back(id, without_password_member(args));

    // 6. Repeat.
    if (changes && id != "edit.undo" && id != "edit.redo" && id != "edit.repeat")
        repeat = MacroStep{id, without_password_member(args)};

    // 7. Leaving an equation.
    if (math && (starts(id, "text.") || starts(id, "caret.") || starts(id, "select.") || starts(id, "edit.paste"))) {
        doc::Pos after = math->at;
        after.off += 3;
        math.reset();
        selection = Selection::caret(after);
    }

    // 8. Rollback snapshot.
    std::optional<Rollback> rollback;
    if (changes)
        rollback =
            Rollback{std::nullopt, nullptr, selection, undo_stack, redo_stack, typing_run, dropped_steps, column_block};

    // 9. Undo checkpoint.
    if (changes) {
        std::string name;
        if (id == "text.insert" || id == "equation.type") {
            name = "Typing";
        } else {
            typing_run = false;
            name = std::string(command->title);
        }
        const std::size_t steps = undo_stack.size();
        const Undo* newest = undo_stack.empty() ? nullptr : undo_stack.back().get();
        if (!(join && !undo_stack.empty())) checkpoint(name);
        if (undo_stack.size() != steps || (!undo_stack.empty() && undo_stack.back().get() != newest))
            rollback->step = undo_stack.back();  // holds the document as it is now
        else
            rollback->doc = doc;
    } else if (starts(id, "caret.")) {
        typing_run = false;
    }

    // 10. Pending tracked move.
    if (changes) {
        if (id != "edit.cut" && id != "edit.paste" && id != "edit.pasteSpecial") pending_move.reset();
    } else if (walks_history(id)) {
        pending_move.reset();
    }

    // 11. The selection before the handler; and what a failed command leaves as it was.
    const Selection before = selection;
    const bool was_dirty = dirty;
    const uint64_t generation = edit_generation;

    // 12. Handler.
    CmdResult result = cmd::column::dispatch(*this, command->id, command->changes, command->handler, args);

    const doc::Document* before_doc =
        rollback ? (rollback->step ? &rollback->step->document : &*rollback->doc) : nullptr;

    // 13. Region check.
    if (result && region_check && before_doc && !cmd::protect::outside_unchanged(*before_doc, doc, author))
        result = std::unexpected(
            CmdError::not_available(id + ": only the editable regions of this protected document can change"));

    // The document's own repairs and the tracked formatting belong to the change. While the
    // protection tracks every change, what rejecting every tracked change wouldn't take back
    // makes the command fail.
    if (result && changes) {
        cmd::fmt_revisions::record(*this, id, *before_doc);
        ++edit_generation;
        if (may_need_repair(doc, *before_doc)) doc.ensure_nonempty();
        drop_break_brought_to_the_end(doc, *before_doc);
        doc.prune_text_boxes();
        if (cmd::connectors::reroutes_after(id) && cmd::connectors::reroute(*this)) ++edit_generation;
        if (auto tracked = cmd::protect::check_tracked(*command, *before_doc, doc); !tracked)
            result = std::unexpected(std::move(tracked.error()));
        // What the program lets a person make it opens again: an edit past a limit of the
        // reading budget is refused, naming the limit as opening the file would.
        if (result) {
            if (std::string over = edit_counts.check(doc, *before_doc); !over.empty())
                result = std::unexpected(CmdError::plain("the document would be " + over));
            // And the package it saves as: an edit that adds markup to a document whose XML may
            // come near the size of a part opening allows is held to the package written out.
            else if (edit_counts.markup_grew() && edit_counts.markup() > zip::limits::kMaxPart / 4 * 3)
                if (std::string over = unopenable_package(*this, doc); !over.empty())
                    result = std::unexpected(CmdError::plain(std::move(over)));
        }
    }

    if (!result) {
        // 15. Failure: put the document and its history back.
        if (rollback) {
            doc = rollback->step ? rollback->step->document : std::move(*rollback->doc);
            selection = std::move(rollback->selection);
            undo_stack = std::move(rollback->undo_stack);
            redo_stack = std::move(rollback->redo_stack);
            typing_run = rollback->typing_run;
            dropped_steps = rollback->dropped_steps;
            column_block = std::move(rollback->column_block);
            // The document put back is as saved or unsaved as it was: a handler that marked it
            // changed before failing would have it asked about, unchanged, when the window closes.
            dirty = was_dirty;
            // A handler may have laid out what it made on the way; a layout kept of that must not
            // pass for the document put back.
            if (edit_generation != generation) ++edit_generation;
        }
        message = result.error().message();
        return result;
    }

    // 14. Success.
    if (changes) dirty = true;
    clamp_selection();
    const bool moved = selection != before;
    if (!changes && moved) typing_run = false;
    if (changes && id != "edit.undo" && id != "edit.redo") {
        const doc::Pos& focus = selection.focus;
        if (!go_back_list.empty() && go_back_list.back().story == focus.story &&
            go_back_list.back().path == focus.path) {
            go_back_list.back() = focus;
        } else {
            go_back_list.push_back(focus);
            if (go_back_list.size() > 4) go_back_list.erase(go_back_list.begin());
        }
        go_back_cursor = 0;
    }
    cmd::outline::after_command(*this, before);
    if (id != "arrange.ungroup" && id != "select.addObject" && (changes || moved)) picks.clear();
    return result;
}

}  // namespace quirewell::engine
