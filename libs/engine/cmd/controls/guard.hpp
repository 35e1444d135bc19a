#pragma once
// The content-control guards of editing: refusals of edits and deletions that a control's
// locks or kind forbid, the placeholder of an emptied control, and the control a
// content-control command acts on.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/cmd_error.hpp"

namespace quirewell::doc {
struct Pos;
}
namespace quirewell::doc::control {
struct ContentControl;
struct ControlRange;
}  // namespace quirewell::doc::control
namespace quirewell::doc::props {
struct CharProps;
}
namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd::controls {

// The refusal of an edit inside a control locked against editing (also the status message).
inline constexpr std::string_view kNoEdit = "The contents of this content control can't be edited.";

// Before a range of one story is reformatted or rewritten: a refusal when it reaches into the
// contents of a control locked against editing.
std::expected<void, CmdError> check_edit(Session& s, const doc::Pos& a, const doc::Pos& b);
// Before deleting a range of one story (in document order): a refusal of a control locked
// against deletion or editing.
std::expected<void, CmdError> check_delete(Session& s, const doc::Pos& start, const doc::Pos& end);
// `check_delete` for the matches of a replacement in one story, looking at the story's controls
// once; matches that lie in another story are passed over, and the first refusal in the order of
// the matches wins. Gives what `check_delete` gives match by match; asking it per match walks the
// whole story once per match: 9,960 matches in a 5,000-paragraph body with 20 controls took
// 1,547 ms that way and 2.5 ms here.
std::expected<void, CmdError> check_deletions(Session& s, doc::StoryRef story,
                                              const std::vector<std::pair<doc::Pos, doc::Pos>>& matches);
// Before typing or pasting: a refusal of the content control at the selection, or the
// character properties for text that replaces a control's placeholder (the selection then
// covers the placeholder). May move a caret out of a control that takes no typing.
std::expected<std::optional<doc::props::CharProps>, CmdError> prepare_edit(Session& s);
// Whether the content control at the caret takes no paragraph break.
bool refuses_paragraph(const Session& s);
// Puts the placeholder text back into a content control that an edit left empty.
std::expected<void, CmdError> restore_placeholder(Session& s);
// The character properties of the control's content, without the placeholder style.
doc::props::CharProps content_base(const Session& s, const doc::control::ControlRange& range);
// The base with the placeholder character style (added to the document when missing) and no link.
doc::props::CharProps placeholder_props(Session& s, const doc::props::CharProps& base);
// The control a content-control command acts on: by "control" (tag or title), at "at", or at
// the selection's focus.
std::expected<doc::control::ControlRange, CmdError> target(const Session& s, const nlohmann::json& args);

}  // namespace quirewell::engine::cmd::controls
