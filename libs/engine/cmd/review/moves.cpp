/*
 * Turns a tracked cut and the paste that follows it into the two halves of one move. cut_tracked
 * marks the selection with a new deletion revision and leaves a pending move in the session;
 * take_paste uses that up, compares the texts and gives the deletion and a new insertion revision
 * one shared name. Between the two calls the source is known only by its index in the document's
 * revision list.
 */
#include "engine/cmd/review/moves.hpp"

#include <set>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/edit/fragment.hpp"
#include "doc/model/block.hpp"
#include "doc/model/table.hpp"
#include "engine/cmd/clock.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::moves {

namespace {

// The fragment's text as the move compares it: one line per paragraph. The pending move keeps
// the cut's fragment rather than the clipboard text, which shows symbol-font characters mapped
// and so never equals the pasted fragment's text (a move would never be recognised).
std::string moved_text(const doc::edit::Fragment& f) {
    return f.to_document().story_text(doc::StoryRef::Body(), false);
}

// An empty mark equals no number, so untracked text doesn't match even revision 0.
bool refers_to(const doc::props::CharProps& c, std::uint32_t revision) {
    return c.ins == revision || c.del == revision;
}

// Depth 0 is a story's own blocks and each enclosing table adds one; past depth 16 nothing is
// searched and the answer is false.
bool blocks_refer(const doc::Blocks& list, std::uint32_t revision, std::size_t depth = 0) {
    if (depth > 16) return false;
    for (const auto& b : list) {
        if (const doc::para::Paragraph* p = b->para()) {
            if (refers_to(*p->mark, revision)) return true;
            for (const auto& run : p->runs)
                if (refers_to(*run.props, revision)) return true;
        } else if (const doc::table::Table* t = b->table()) {
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells)
                    if (blocks_refer(cell.blocks, revision, depth + 1)) return true;
        }
    }
    return false;
}

}  // namespace

bool move_sized(std::string_view text) {
    auto drop_end = [&](std::string_view suffix) {
        if (!text.ends_with(suffix)) return false;
        text.remove_suffix(suffix.size());
        return true;
    };
    while (drop_end(" ") || drop_end("\xC2\xA0")) {}
    if (text.empty()) return false;
    // Only blanks have been trimmed so far, so a closing line end still counts: a one-word title
    // cut together with its paragraph end passes without the sentence test.
    if (text.find('\n') != std::string_view::npos) return true;
    while (drop_end("\xE2\x80\x99") || drop_end("\xE2\x80\x9D") || drop_end("\"") || drop_end("'") || drop_end(")")) {}
    if (text.empty()) return false;
    if (!(text.ends_with(".") || text.ends_with("!") || text.ends_with("?") || text.ends_with("\xE2\x80\xA6")))
        return false;
    std::size_t words = 0;
    bool in_word = false;
    for (std::size_t i = 0; i < text.size();) {
        const base::utf8::Decoded d = base::utf8::decode(text, i);
        // A decoded length of zero still advances one byte, or the loop would not end.
        i += d.len ? d.len : 1;
        const bool space = base::is_white_space(d.cp);
        if (!space && !in_word) ++words;
        in_word = !space;
    }
    return words >= 2;
}

bool in_use(const Session& s, std::uint32_t revision) {
    const doc::Document& d = s.doc;
    if (blocks_refer(d.body, revision)) return true;
    for (const auto& [id, part] : d.parts)
        if (blocks_refer(part.blocks, revision)) return true;
    return false;
}

std::expected<bool, CmdError> cut_tracked(Session& s) {
    if (!s.doc.settings.trackChanges) return false;
    const auto [start, end] = s.selection.ordered();
    if (start.story != end.story || start == end) return false;
    // The size is judged on the clipboard text, so the caller has to fill the clipboard before
    // this call.
    if (!move_sized(s.clip_text)) return false;
    // The revision is added first because the deletion marks the text with its index.
    s.doc.revisions.push_back(doc::Revision{doc::RevisionKind::delete_, s.author, now_iso(), std::nullopt});
    const auto revision = static_cast<std::uint32_t>(s.doc.revisions.size() - 1);
    const doc::Pos caret = QW_TRY(track_delete_as(s, start, end, revision));
    s.selection = Selection::caret(caret);
    if (in_use(s, revision))
        s.pending_move = PendingMove{s.clipboard.value_or(doc::edit::Fragment{}), s.author, revision};
    return true;
}

std::optional<std::uint32_t> take_paste(Session& s, const doc::edit::Fragment& fragment) {
    std::optional<PendingMove> pending = std::move(s.pending_move);
    // Cleared before any check, so a pending move gets one paste: a second paste of the same text,
    // or one after a mismatch, is no move.
    s.pending_move.reset();
    if (!pending || pending->author != s.author) return std::nullopt;
    const std::uint32_t source = pending->revision;
    if (moved_text(fragment) != moved_text(pending->content)) return std::nullopt;
    // resolve_all empties the revision list, so the stored index may now be out of range or belong
    // to a later revision; that is why use, kind and a missing name are tested too.
    if (source >= s.doc.revisions.size() || !in_use(s, source)) return std::nullopt;
    doc::Revision& cut = s.doc.revisions[source];
    if (cut.kind != doc::RevisionKind::delete_ || cut.move_name) return std::nullopt;
    std::set<std::string> taken;
    for (const auto& r : s.doc.revisions)
        if (r.move_name) taken.insert(*r.move_name);
    std::string name;
    // Takes the lowest free number: with move1 and move3 taken, the name is move2.
    for (std::uint64_t n = 1;; ++n) {
        name = "move" + std::to_string(n);
        if (!taken.contains(name)) break;
    }
    cut.move_name = name;
    // Copied because push_back may move the vector's storage and leave `cut` dangling.
    const std::string date = cut.date;
    s.doc.revisions.push_back(doc::Revision{doc::RevisionKind::insert, s.author, date, name});
    return static_cast<std::uint32_t>(s.doc.revisions.size() - 1);
}

}  // namespace quirewell::engine::cmd::moves
