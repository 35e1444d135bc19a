#pragma once
// Helpers that command handlers share: the standard result, the story and paragraphs a
// command acts on, the time text, revision records and small paragraph edits.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/model/document.hpp"
#include "doc/error.hpp"
#include "engine/cmd_error.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd {

using Json = nlohmann::json;

// {"anchor": Pos, "focus": Pos} of the session's selection as it stands.
Json sel_result(const Session& s);
// The story named by the member "story", else the story of the selection's focus.
doc::StoryRef story_param(const Session& s, const Json& args);
// The paragraphs a paragraph-level command acts on, in the focus's story.
std::vector<doc::Path> selected_paths(const Session& s);

// The current UTC time as 2026-03-07T09:05:02Z (1970-01-01T00:00:00Z for a clock before 1970).
std::string now_iso();
// The same text for a count of seconds since 1970.
std::string iso_utc(int64_t seconds);

// The revision record of the author for this second and kind: the latest matching one, or a new one.
uint32_t new_revision(Session& s, doc::RevisionKind kind);
// Takes a paragraph out of its list: "ListParagraph" and the numbering go, or list 0 is set;
// the list indents are unset.
void leave_list(doc::para::Paragraph& p);
// Whether a paragraph follows in the same block list.
bool has_next_para(const Session& s, doc::StoryRef story, const doc::Path& path);
// Removes an empty paragraph without a section break when a paragraph follows it.
std::expected<bool, CmdError> remove_empty_para(Session& s, doc::StoryRef story, const doc::Path& path);

// Puts text at the selection as typed text: replaces the selection, takes the typing
// properties, breaks paragraphs at U+000D and U+2029 (leaving an empty list item's list when
// `leave_list` is on), turns U+000B into a line break and records insertions while changes
// are tracked.
std::expected<void, CmdError> insert_text(Session& s, std::string_view text, bool leave_list);
// Deletes the selection (recording the deletion while changes are tracked); gives the caret.
std::expected<doc::Pos, CmdError> delete_selection(Session& s);
// Records the range as deleted under the revision; the author's own insertions go outright.
std::expected<doc::Pos, CmdError> track_delete_as(Session& s, const doc::Pos& start, const doc::Pos& end,
                                                  uint32_t revision);
// Breaks the paragraph as Enter does; gives the start of the new paragraph.
std::expected<doc::Pos, CmdError> split_para_as(Session& s, const doc::Pos& at, bool leave_list);
// Joins the paragraph with the next one of its block list, keeping the next one's mark marks.
std::expected<bool, CmdError> join_next_para(Session& s, doc::StoryRef story, const doc::Path& path);

// A model error as a command error: the plain kind with the model's text.
CmdError from_doc(const doc::DocError& e);
// A copy of a value without any member named "password", at any depth.
Json without_passwords(const Json& value);

}  // namespace quirewell::engine::cmd
