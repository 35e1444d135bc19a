#pragma once
// The editing helpers that typing, pasting, find and replace, list, insert, table, review and
// content-control commands share: text put in as typed, the selection deleted, paragraphs
// broken, joined and removed, and the revision records of tracked insertions and deletions.
// They run inside a command: when one fails, Session::run puts the document back.
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "doc/forward.hpp"
#include "doc/model/position.hpp"
#include "engine/cmd_error.hpp"

namespace quirewell::doc {
enum class RevisionKind : std::uint8_t;
}
namespace quirewell::doc::para {
struct Paragraph;
}
namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd {

// The revision record of the author for this second and kind: the latest matching one, or a new one.
uint32_t new_revision(Session& s, doc::RevisionKind kind);
// Takes a paragraph out of its list: "ListParagraph" and the numbering go, or list 0 is set;
// the list indents are unset.
void leave_list(doc::para::Paragraph& p);
// Whether a paragraph follows in the same block list.
bool has_next_para(const Session& s, doc::StoryRef story, const doc::Path& path);
// Removes an empty paragraph without a section break when a paragraph follows it.
std::expected<bool, CmdError> remove_empty_para(Session& s, doc::StoryRef story, const doc::Path& path);

// Whether the content-control guards still have to look at an edit, or the caller has looked
// at all of its edits at once (Replace All). Looking at each of them again walks the story once
// per edit: bench_replace_guards, a tracked Replace All of 20,000 matches with one content
// control in the body, 69 s per match against 86 ms at once (2,000: 137 ms against 4.6 ms).
enum class Guards : std::uint8_t { check, checked };

// Puts text at the selection as typed text: replaces the selection, takes the typing
// properties, breaks paragraphs at U+000D and U+2029 (leaving an empty list item's list when
// `leave_list` is on), turns U+000B into a line break and records insertions while changes
// are tracked.
std::expected<void, CmdError> insert_text(Session& s, std::string_view text, bool leave_list,
                                          Guards guards = Guards::check);
// Deletes the selection (recording the deletion while changes are tracked); gives the caret.
// A note's own mark inside it stays.
std::expected<doc::Pos, CmdError> delete_selection(Session& s, Guards guards = Guards::check);
// Records the range as deleted under the revision; the author's own insertions go outright. A
// note's own mark inside it is left as it is.
std::expected<doc::Pos, CmdError> track_delete_as(Session& s, const doc::Pos& start, const doc::Pos& end,
                                                  uint32_t revision);
// Breaks the paragraph as Enter does; gives the start of the new paragraph.
std::expected<doc::Pos, CmdError> split_para_as(Session& s, const doc::Pos& at, bool leave_list);
// Joins the paragraph with the next one of its block list, keeping the next one's mark marks.
std::expected<bool, CmdError> join_next_para(Session& s, doc::StoryRef story, const doc::Path& path);

}  // namespace quirewell::engine::cmd
