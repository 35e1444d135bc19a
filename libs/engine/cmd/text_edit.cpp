/*
 * Carries out the shared text edits: inserting at the selection, deleting ranges, and splitting
 * and joining paragraphs, with or without change tracking. insert_text deletes the selection
 * first, then inserts piece by piece and splits at paragraph breaks; delete_selection either
 * removes the range or marks it through track_delete_as. While changes are tracked, text runs and
 * paragraph marks carry indexes into the document's revision list, which new_revision hands out.
 * In a footnote or endnote, deletions step around the note's own mark. On success insert_text and
 * delete_selection leave the Session with a caret.
 */
#include "engine/cmd/text_edit.hpp"
#include "engine/cmd/text_edit_internal.hpp"

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "doc/edit/edit.hpp"
#include "doc/edit/fragment.hpp"
#include "doc/model/block.hpp"
#include "doc/text/bidi.hpp"
#include "doc/text/chars.hpp"
#include "doc/text/unicode.hpp"
#include "engine/cmd/clock.hpp"
#include "engine/cmd/controls/guard.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd {

// Returns an index into the revision list, reusing the latest entry of the same kind, author and
// date so that edits made together share one. Runs and marks store this index, so entries must
// keep their place in the list.
uint32_t new_revision(Session& s, doc::RevisionKind kind) {
    std::string date = now_iso();
    auto& revs = s.doc.revisions;
    const bool has_pending = s.pending_move.has_value();
    const std::size_t pending = has_pending ? s.pending_move->revision : 0;
    for (std::size_t i = revs.size(); i-- > 0;) {
        const auto& r = revs[i];
        // A named move, or the move still pending, keeps its entry to itself; otherwise plain
        // edits would be counted as part of it.
        if (r.kind == kind && r.author == s.author && r.date == date && !r.move_name && !(has_pending && pending == i))
            return static_cast<uint32_t>(i);
    }
    revs.push_back(doc::Revision{kind, s.author, date, std::nullopt});
    return static_cast<uint32_t>(revs.size() - 1);
}

void leave_list(doc::para::Paragraph& p) {
    if (p.props->style && *p.props->style == "ListParagraph") {
        p.props.mut().style.reset();
        p.props.mut().numbering.reset();
    } else {
        // An explicit num of 0 reads as no list in split_para_as; clearing the field instead could
        // leave numbering from the style in force.
        p.props.mut().numbering = doc::props::NumRef{0, 0};
    }
    p.props.mut().indentLeft.reset();
    p.props.mut().indentFirst.reset();
    p.props.mut().indentLeftChars.reset();
    p.props.mut().indentFirstChars.reset();
    p.touch();
}

// Looks only in the same container, so a table right after the paragraph, or the container's end,
// gives false.
bool has_next_para(const Session& s, doc::StoryRef story, const doc::Path& path) {
    if (path.empty()) return false;
    const doc::Blocks* list = s.doc.container(story, path);
    if (!list) return false;
    std::size_t next = static_cast<std::size_t>(path.last()) + 1;
    return next < list->size() && (*list)[next]->is_para();
}

// Returns false, not an error, when it leaves the paragraph alone: it is missing, has text, holds
// a section, or has no paragraph right after it.
std::expected<bool, CmdError> remove_empty_para(Session& s, doc::StoryRef story, const doc::Path& path) {
    const doc::para::Paragraph* p = s.doc.para(story, path);
    if (!p || !p->text.empty() || p->section || !has_next_para(s, story, path)) return false;
    if (auto r = s.doc.remove_block(story, path); !r) return std::unexpected(CmdError::from(r.error()));
    return true;
}

namespace {

// Whether the paragraph's direction should follow the first strong character typed into it.
bool detect_direction(const doc::Document& d, const doc::para::Paragraph& p) {
    if (p.props->bidi) return false;
    // Digits, blanks and punctuation settle nothing: after "12 " the direction is still open, but
    // one letter already there closes the question.
    for (std::size_t i = 0; i < p.text.size();) {
        auto c = base::utf8::decode(p.text, i);
        if (doc::unicode::is_alphabetic(c.cp)) return false;
        i += c.len;
    }
    if (d.styles.defaultPara.bidi) return false;
    for (const auto* st : d.styles.chain(p.props->style.value_or("Normal")))
        if (st->para.bidi) return false;
    return true;
}

}  // namespace

std::expected<void, CmdError> insert_text(Session& s, std::string_view text, bool leave_list, Guards guards) {
    // Taken before the caret moves or the selection goes, so the new text gets the formatting of
    // the place where typing began.
    doc::props::CharProps props = s.typing_props_at();
    if (s.selection.is_caret()) s.selection = Selection::caret(s.doc.past_field_ends(s.selection.focus));
    if (guards == Guards::check) {
        auto prepared = QW_TRY(controls::prepare_edit(s));
        if (prepared) props = *prepared;
    }
    QW_TRY(delete_selection(s, guards));
    // Change marks are not inherited: text typed into a run marked deleted would otherwise count
    // as deleted itself.
    props.fmt_change = {};
    props.ins.reset();
    props.del.reset();
    doc::Pos cur = s.selection.focus;
    if (s.doc.settings.trackChanges) props.ins = new_revision(s, doc::RevisionKind::insert);
    std::size_t start = 0;
    bool first = true;
    while (true) {
        // Splits at CR (one byte) and U+2029 (three bytes). "a\rb" gives "a", a split, then "b"; a
        // lone CR gives two empty pieces and so one split with no text. npos is the largest value,
        // so min picks whichever break comes first.
        std::size_t cr = text.find('\r', start), ps = text.find("\xE2\x80\xA9", start);
        std::size_t cut = std::min(cr, ps);
        std::string_view segment =
            text.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start);
        if (!first) {
            auto split = QW_TRY(split_para_as(s, cur, leave_list));
            cur = split;
        }
        first = false;
        if (!segment.empty()) {
            std::string seg(segment);
            for (char& c : seg)
                if (c == '\v') c = '\n';
            const doc::para::Paragraph* p = s.doc.para(cur.story, cur.path);
            // Asked before the insertion, because the new letters would themselves make the answer
            // false.
            bool detect = p && detect_direction(s.doc, *p);
            auto at = s.doc.insert_text(cur, seg, props);
            if (!at) return std::unexpected(CmdError::from(at.error()));
            cur = *at;
            if (detect) {
                auto para = s.doc.para_mut(cur.story, cur.path);
                if (para && doc::bidi::first_strong_is_rtl((*para)->text)) {
                    (*para)->props.mut().bidi = true;
                    (*para)->touch();
                }
            }
        }
        if (cut == std::string_view::npos) break;
        start = cut + (cut == cr ? 1 : 3);
    }
    s.selection = Selection::caret(cur);
    s.goal_x.reset();
    return {};
}

namespace {

std::optional<doc::para::NoteKind> note_kind(const doc::Document& d, doc::StoryRef story) {
    if (story.is_body()) return std::nullopt;
    const auto part = d.parts.find(story.id);
    if (part == d.parts.end()) return std::nullopt;
    if (part->second.kind == doc::PartKind::footnote) return doc::para::NoteKind::footnote;
    if (part->second.kind == doc::PartKind::endnote) return doc::para::NoteKind::endnote;
    return std::nullopt;
}

// The offset of the note's own mark in the paragraph, if it is there.
std::optional<std::size_t> mark_in(const doc::para::Paragraph& p, doc::StoryRef story, doc::para::NoteKind kind) {
    const std::vector<std::size_t> at = p.object_offsets();
    for (std::size_t k = 0; k < std::min(p.objects.size(), at.size()); ++k) {
        const auto* n = p.objects[k].as<doc::para::obj::NoteRef>();
        if (n && n->id == story.id && n->kind == kind) return at[k];
    }
    return std::nullopt;
}

// A footnote's or endnote's own mark: the reference in the note's text (at its head) that shows
// the note's number. Nothing for any other story. The mark belongs to the note: deleting text
// leaves it where it is, and copies of the note's text come without it (a copy holding it would
// paste as a second note).
std::optional<doc::Pos> own_note_mark(const doc::Document& d, doc::StoryRef story) {
    const auto kind = note_kind(d, story);
    if (!kind) return std::nullopt;
    for (const doc::Path& path : d.para_paths(story))
        if (const doc::para::Paragraph* p = d.para(story, path))
            if (auto off = mark_in(*p, story, *kind)) return doc::Pos{story, path, *off};
    return std::nullopt;
}

}  // namespace

void drop_own_note_mark(const doc::Document& d, doc::StoryRef story, doc::edit::Fragment& fragment) {
    const auto kind = note_kind(d, story);
    if (!kind) return;
    for (doc::Block& b : fragment.blocks)
        doc::edit::each_para_mut(b, [&](doc::para::Paragraph& p) {
            // Searches again after each removal, since offsets have shifted; a failed removal ends
            // the loop, which would otherwise find the same mark forever. The object character
            // U+FFFC takes three bytes, hence + 3.
            while (auto off = mark_in(p, story, *kind))
                if (!p.delete_(*off, *off + 3)) break;
        });
}

std::expected<doc::Pos, CmdError> delete_selection(Session& s, Guards guards) {
    auto [start, end] = s.selection.ordered();
    if (start == end) return start;
    if (guards == Guards::check) QW_TRY(controls::check_delete(s, start, end));
    doc::Pos at = start;
    if (s.doc.settings.trackChanges) {
        uint32_t rev = new_revision(s, doc::RevisionKind::delete_);
        auto r = QW_TRY(track_delete_as(s, start, end, rev));
        at = r;
        // The caret follows a note's own mark the deletion began at.
        if (const auto mark = own_note_mark(s.doc, start.story); mark && *mark == start)
            at = doc::Pos{mark->story, mark->path, mark->off + 3};
    } else {
        at = QW_TRY(delete_text(s, start, end));
    }
    s.selection = Selection::caret(at);
    return at;
}

std::expected<doc::Pos, CmdError> delete_text(Session& s, const doc::Pos& start, const doc::Pos& end) {
    if (const auto mark = own_note_mark(s.doc, start.story); mark && start <= *mark && *mark < end) {
        // The text after the note's own mark goes first, then the text before it, which leaves
        // the mark where the deleted range began.
        const doc::Pos after{mark->story, mark->path, mark->off + 3};
        // This part must go first: removing the text before the mark would shift `after` and,
        // within one paragraph, `end`.
        if (after < end)
            if (auto r = s.doc.delete_range(after, end); !r) return std::unexpected(CmdError::from(r.error()));
        if (start < *mark)
            if (auto r = s.doc.delete_range(start, *mark); !r) return std::unexpected(CmdError::from(r.error()));
        // With start 2, mark 5 and end 12 in one paragraph, bytes 8 to 12 go, then 2 to 5; the
        // mark now sits at 2 and the caret lands at 5, just past it.
        return doc::Pos{start.story, start.path, start.off + 3};
    }
    auto r = s.doc.delete_range(start, end);
    if (!r) return std::unexpected(CmdError::from(r.error()));
    return *r;
}

// Marks the range with `revision`, except that text and paragraph marks the same author put in as
// a tracked insertion are removed outright. The result is `start`, which stays valid because
// nothing before it changes.
std::expected<doc::Pos, CmdError> track_delete_as(Session& s, const doc::Pos& start, const doc::Pos& end,
                                                  uint32_t revision) {
    std::vector<doc::Path> paths = s.doc.paths_between(start, end);
    if (start.story != end.story) return start;
    const std::optional<doc::Pos> mark = own_note_mark(s.doc, start.story);
    auto own = [&](const doc::props::CharProps& p) {
        return p.ins && *p.ins < s.doc.revisions.size() && s.doc.revisions[*p.ins].author == s.author;
    };
    // Goes from the last paragraph to the first, so a join below does not shift the paths still to
    // be visited.
    for (std::size_t k = paths.size(); k-- > 0;) {
        const doc::Path& path = paths[k];
        auto para = s.doc.para_mut(start.story, path);
        if (!para) continue;
        doc::para::Paragraph& p = **para;
        std::size_t from = path == start.path ? static_cast<std::size_t>(start.off) : 0;
        std::size_t to = path == end.path ? static_cast<std::size_t>(end.off) : p.text.size();
        struct Piece {
            std::size_t a, b;
            bool own;
        };
        // Collected first, because delete_ and format change the runs this loop walks.
        std::vector<Piece> pieces;
        std::size_t off = 0;
        for (const auto& run : p.runs) {
            // Clips the run to the range: runs 0–5 and 5–12 with range 3–8 give 3–5 and 5–8.
            std::size_t a = std::max(off, from), b = std::min(off + run.len, to);
            off += run.len;
            // Text already marked deleted keeps its first revision.
            if (a >= b || run.props->del) continue;
            if (mark && mark->path == path && a < mark->off + 3 && mark->off < b) {
                // The note's own mark is not deleted, only the text either side of it: once the
                // deletion is accepted no command could put the note's number back (lost data).
                const std::size_t m = static_cast<std::size_t>(mark->off);
                // A run 0–10 with the mark at 4 leaves the pieces 0–4 and 7–10.
                if (a < m) pieces.push_back({a, m, own(run.props)});
                if (m + 3 < b) pieces.push_back({m + 3, b, own(run.props)});
                continue;
            }
            pieces.push_back({a, b, own(run.props)});
        }
        // Last piece first, so an outright removal does not move the offsets of the pieces before
        // it.
        for (std::size_t i = pieces.size(); i-- > 0;) {
            const Piece& pc = pieces[i];
            auto r = pc.own ? p.delete_(pc.a, pc.b)
                            : p.format(pc.a, pc.b, [&](doc::props::CharProps& c) { c.del = revision; });
            if (!r) return std::unexpected(CmdError::from(r.error()));
        }
        // The mark of the last paragraph lies beyond the range, and a paragraph followed by a
        // table or by nothing has no neighbour to join, so both keep theirs.
        if (path == end.path || !has_next_para(s, start.story, path) || p.mark->del) continue;
        if (own(p.mark)) {
            QW_TRY(join_next_para(s, start.story, path));

        } else {
            p.mark.mut().del = revision;
            p.touch();
        }
    }
    return start;
}

std::expected<doc::Pos, CmdError> split_para_as(Session& s, const doc::Pos& at, bool leave_list) {
    const doc::para::Paragraph* p = s.doc.para(at.story, at.path);
    if (!p) return std::unexpected(CmdError::plain("no paragraph at caret"));
    // A break in an empty list item does not split: it steps out one level and, at level 0, leaves
    // the list. An item at level 2 thus takes three Enters to become plain text.
    if (leave_list && p->props->numbering && p->props->numbering->num != 0 && p->text.empty()) {
        auto para = s.doc.para_mut(at.story, at.path);
        if (!para) return std::unexpected(CmdError::from(para.error()));
        doc::para::Paragraph& q = **para;
        if (q.props->numbering->level > 0) {
            --q.props.mut().numbering->level;
            q.touch();
        } else {
            cmd::leave_list(q);
        }
        return at;
    }
    const auto mark_ins = p->mark->ins, mark_del = p->mark->del;
    const bool at_end = at.off >= p->text.size();
    const std::optional<std::string> style = p->props->style;
    auto next = s.doc.split_paragraph(at);
    if (!next) return std::unexpected(CmdError::from(next.error()));
    // At the paragraph's end the new one takes the style's `next` and drops its numbering; in the
    // middle, or when `next` names the same style, it stays as split_paragraph made it.
    if (at_end && style) {
        const doc::styles::Style* st = nullptr;
        for (const auto& x : s.doc.styles.styles)
            if (x.id == *style) {
                st = &x;
                break;
            }
        if (st && st->next && *st->next != *style) {
            std::string next_style = *st->next;
            auto q = s.doc.para_mut(next->story, next->path);
            if (!q) return std::unexpected(CmdError::from(q.error()));
            (*q)->props.mut().style = next_style;
            (*q)->props.mut().numbering.reset();
            (*q)->mark = doc::props::CharProps{};
            (*q)->touch();
        }
    }
    // Comes after the style change, which clears the new paragraph's mark; the old mark's `ins`
    // and `del` are written back here.
    if (s.doc.settings.trackChanges) mark_tracked_split(s, at, *next, mark_ins, mark_del);
    return *next;
}

void mark_tracked_split(Session& s, const doc::Pos& at, const doc::Pos& next, std::optional<uint32_t> ins,
                        std::optional<uint32_t> del) {
    const uint32_t rev = new_revision(s, doc::RevisionKind::insert);
    if (auto first = s.doc.para_mut(at.story, at.path)) {
        (*first)->mark.mut().ins = rev;
        // The mark the break puts in is new: a deletion of the old mark has gone on with the
        // second half, and left here as well Accept All would remove the typed break too.
        (*first)->mark.mut().del.reset();
        (*first)->touch();
    }
    // The second half ends where the old paragraph ended, so it takes over that paragraph's change
    // marks, even when both are empty.
    if (auto second = s.doc.para_mut(next.story, next.path)) {
        (*second)->mark.mut().ins = ins;
        (*second)->mark.mut().del = del;
        (*second)->touch();
    }
}

// Joins by deleting from this paragraph's end to the next one's start, a range that holds no text,
// only the break. Returns false when no paragraph follows directly.
std::expected<bool, CmdError> join_next_para(Session& s, doc::StoryRef story, const doc::Path& path) {
    if (!has_next_para(s, story, path)) return false;
    doc::Path next = path.with_last(path.last() + 1);
    const doc::para::Paragraph* np = s.doc.para(story, next);
    const doc::para::Paragraph* p = s.doc.para(story, path);
    if (!np || !p) return false;
    // The joined paragraph ends where the next one ended, so that one's change marks are saved
    // before the deletion and written back, the reverse of mark_tracked_split.
    const auto ins = np->mark->ins, del = np->mark->del;
    auto r = s.doc.delete_range(doc::Pos{story, path, p->text.size()}, doc::Pos{story, next, 0});
    if (!r) return std::unexpected(CmdError::from(r.error()));
    auto joined = s.doc.para_mut(story, path);
    if (!joined) return std::unexpected(CmdError::from(joined.error()));
    (*joined)->mark.mut().ins = ins;
    (*joined)->mark.mut().del = del;
    (*joined)->touch();
    return true;
}

}  // namespace quirewell::engine::cmd
