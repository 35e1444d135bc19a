// Backspace, Delete and the word deletions: characters, words, paragraph joins, steps into and
// out of tables, list labels and first-line indents.
#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/block.hpp"
#include "doc/styles/numbering.hpp"
#include "engine/cmd/controls/guard.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text/text.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::text {
namespace {

// Carries out Backspace, Delete and the two longer deletions. Inside a paragraph each command
// works out a byte range and gives it to delete_span, which selects it and deletes it as if the
// user had selected it. At a paragraph's edge, backspace_at_start and delete_at_end decide instead
// between removing list formatting, joining paragraphs and stepping into a table. Paths that edit
// end in finish, so that a placeholder can be restored before the selection is reported.
CmdResult finish(Session& s) {
    QW_TRY(controls::restore_placeholder(s));
    return sel_result(s);
}

// Deletes the range between two offsets of the caret's paragraph.
CmdResult delete_span(Session& s, const doc::Pos& caret, std::size_t from, std::size_t to) {
    doc::Pos a = caret, b = caret;
    a.off = from;
    b.off = to;
    s.selection = Selection{a, b};
    QW_TRY(delete_selection(s));
    return finish(s);
}

// The last paragraph, in document order, whose path begins with `prefix`.
std::optional<doc::Path> last_para_in(const Session& s, doc::StoryRef story, const doc::Path& prefix) {
    // Later matches overwrite earlier ones, so the last one stays. The size test keeps the
    // comparison from running past a path shorter than the prefix.
    std::optional<doc::Path> last;
    for (const doc::Path& p : s.doc.para_paths(story))
        if (p.size() > prefix.size() && std::equal(prefix.ix.begin(), prefix.ix.end(), p.ix.begin())) last = p;
    return last;
}

// An indent in points counts even when it is 0, but one in characters counts only when it isn't 0.
bool has_own(std::optional<float> pt, std::optional<float> chars) { return pt || (chars && *chars != 0); }

// Backspace at offset 0 of a paragraph.
CmdResult backspace_at_start(Session& s, const doc::Pos& caret) {
    const doc::para::Paragraph* p = s.doc.para(caret.story, caret.path);
    const bool list_style = p->props->style && *p->props->style == "ListParagraph";
    if (p->props->numbering && p->props->numbering->num != 0) {
        std::optional<float> level_indent;
        if (auto lvl = s.doc.numbering.level(p->props->numbering->num, p->props->numbering->level))
            level_indent = lvl->indent;
        auto para = s.doc.para_mut(caret.story, caret.path);
        if (!para) return std::unexpected(CmdError::from(para.error()));
        doc::props::ParaProps& pp = (*para)->props.mut();
        if (list_style) {
            // The level's indent is copied onto the paragraph, so that its text stays in place
            // when the label goes. An indent the paragraph already has is kept.
            if (!has_own(pp.indentLeft, pp.indentLeftChars)) pp.indentLeft = level_indent;
            if (!has_own(pp.indentFirst, pp.indentFirstChars)) pp.indentFirst = 0.0f;
        }
        // List 0 means no list, which is what the test above and in_list check for.
        pp.numbering = doc::props::NumRef{0, 0};
        (*para)->touch();
        return finish(s);
    }
    if (list_style) {
        auto para = s.doc.para_mut(caret.story, caret.path);
        if (!para) return std::unexpected(CmdError::from(para.error()));
        leave_list(**para);
        return finish(s);
    }
    // Only a positive indent is removed; a hanging one, which is negative, doesn't hold up the
    // join.
    if (p->props->indentFirst.value_or(0) > 0 || p->props->indentFirstChars.value_or(0) > 0) {
        auto para = s.doc.para_mut(caret.story, caret.path);
        if (!para) return std::unexpected(CmdError::from(para.error()));
        (*para)->props.mut().indentFirst = 0.0f;
        (*para)->props.mut().indentFirstChars = 0.0f;
        (*para)->touch();
        return finish(s);
    }
    const std::uint32_t c = caret.path.last();
    // The first block of a container has no sibling before it, so Backspace at the start of a
    // table cell leaves the cell's text where it is.
    if (caret.path.empty() || c == 0) return finish(s);
    const doc::Path prev = caret.path.with_last(c - 1);
    const doc::Block* before = s.doc.block(caret.story, prev);
    if (!before) return finish(s);
    if (const doc::para::Paragraph* q = before->para()) {
        const doc::Pos end{caret.story, prev, q->text.size()};
        // With changes tracked, the paragraph mark goes through delete_selection and the caret is
        // put before it, so that the next Backspace continues in the paragraph above.
        if (s.doc.settings.trackChanges) {
            s.selection = Selection{end, caret};
            QW_TRY(delete_selection(s));
            s.selection = Selection::caret(end);
        } else {
            auto r = s.doc.delete_range(end, caret);
            if (!r) return std::unexpected(CmdError::from(r.error()));
            s.selection = Selection::caret(*r);
        }
        return finish(s);
    }
    // The block before isn't a paragraph, so there is nothing to join and the caret moves to the
    // end of the last paragraph inside it.
    auto last = last_para_in(s, caret.story, prev);
    if (!last) return finish(s);
    const doc::Blocks* list = s.doc.container(caret.story, caret.path);
    // An empty paragraph is dropped on the way out, unless it is the last block of its container.
    // The path found above stays valid, because the removed block comes after it.
    if (p->text.empty() && list && c + 1 < list->size())
        if (auto r = s.doc.remove_block(caret.story, caret.path); !r) return std::unexpected(CmdError::from(r.error()));
    s.selection = Selection::caret(doc::Pos{caret.story, *last, s.doc.para(caret.story, *last)->text.size()});
    return finish(s);
}

// Delete at the end of a paragraph.
CmdResult delete_at_end(Session& s, const doc::Pos& caret) {
    const doc::para::Paragraph* p = s.doc.para(caret.story, caret.path);
    const std::uint32_t c = caret.path.last();
    const doc::Blocks* list = s.doc.container(caret.story, caret.path);
    if (caret.path.empty() || !list) return finish(s);
    const doc::Path next = caret.path.with_last(c + 1);
    const doc::Block* after = s.doc.block(caret.story, next);
    // Nothing follows in this container, so Delete at the end of a cell's last paragraph doesn't
    // reach into the next cell.
    if (!after) return finish(s);
    if (after->is_para()) {
        const doc::Pos start{caret.story, next, 0};
        if (s.doc.settings.trackChanges) {
            // The count is taken before the deletion, to tell afterwards whether the paragraphs
            // were really joined.
            const std::size_t blocks = list->size();
            s.selection = Selection{caret, start};
            QW_TRY(delete_selection(s));
            const doc::Blocks* now = s.doc.container(caret.story, caret.path);
            const doc::para::Paragraph* q = s.doc.para(caret.story, caret.path);
            // The same number of blocks and a mark flagged as deleted mean that the join is only
            // recorded. The caret then steps over the mark, since otherwise the next Delete would
            // meet the same mark again.
            if (now && now->size() == blocks && q && q->mark->del) s.selection = Selection::caret(start);
        } else {
            auto r = s.doc.delete_range(caret, start);
            if (!r) return std::unexpected(CmdError::from(r.error()));
            s.selection = Selection::caret(*r);
        }
        return finish(s);
    }
    // Before a table, Delete acts only in an empty paragraph that isn't the first block of its
    // container; text is never pulled into the table.
    if (p->text.empty() && c > 0) {
        if (auto r = s.doc.remove_block(caret.story, caret.path); !r) return std::unexpected(CmdError::from(r.error()));
        // After the removal the table has moved up into the paragraph's index, so the old path
        // plus three zeros names the first paragraph of its first cell.
        doc::Path cell = caret.path;
        cell.ix.insert(cell.ix.end(), {0, 0, 0});
        s.selection = Selection::caret(doc::Pos{caret.story, cell, 0});
    }
    return finish(s);
}

// Backspace and Delete: the selection, else one character before or after the caret, else
// what the paragraph's edge asks for.
CmdResult delete_char(Session& s, bool back) {
    // Formatting waiting for the next typed character and the remembered column belong to the old
    // caret position, so both are dropped even when nothing gets deleted.
    s.typing_props.reset();
    s.goal_x.reset();
    if (!s.selection.is_caret()) {
        QW_TRY(delete_selection(s));
        return finish(s);
    }
    const doc::Pos caret = s.selection.focus;
    const doc::para::Paragraph* p = s.doc.para(caret.story, caret.path);
    if (!p) return sel_result(s);
    const std::size_t off = static_cast<std::size_t>(caret.off);
    // At offset 0, or at the end of the text for Delete, there is no character to take, so the
    // edge functions decide.
    if (back) return off > 0 ? delete_span(s, caret, p->backspace_from(off), off) : backspace_at_start(s, caret);
    return off < p->text.size() ? delete_span(s, caret, off, p->next_boundary(off)) : delete_at_end(s, caret);
}

}  // namespace

CmdResult backspace(Session& s, const Json&) { return delete_char(s, true); }
CmdResult delete_(Session& s, const Json&) { return delete_char(s, false); }

CmdResult delete_zuva_back(Session& s, const Json& args) {
    // A selection or a caret at offset 0 gets the same treatment as plain Backspace, including the
    // list and join steps.
    if (!s.selection.is_caret() || s.selection.focus.off == 0) return backspace(s, args);
    const doc::Pos caret = s.selection.focus;
    const doc::para::Paragraph* p = s.doc.para(caret.story, caret.path);
    if (!p) return sel_result(s);
    return delete_span(s, caret, p->zuva_start(static_cast<std::size_t>(caret.off)),
                       static_cast<std::size_t>(caret.off));
}

CmdResult delete_zuva_fwd(Session& s, const Json& args) {
    const doc::Pos caret = s.selection.focus;
    const doc::para::Paragraph* p = s.doc.para(caret.story, caret.path);
    // The paragraph is tested for null inside the condition because a selection must reach delete_
    // even when the focus has no paragraph.
    if (!s.selection.is_caret() || (p && caret.off >= p->text.size())) return delete_(s, args);
    if (!p) return sel_result(s);
    return delete_span(s, caret, static_cast<std::size_t>(caret.off), p->zuva_end(static_cast<std::size_t>(caret.off)));
}

}  // namespace quirewell::engine::cmd::text
