#pragma once
// The content-control guards of typing and deleting.
#include <expected>
#include <optional>

#include "engine/cmd_error.hpp"

namespace quirewell::doc {
struct Pos;
}
namespace quirewell::doc::props {
struct CharProps;
}
namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd::controls {

// Before typing or pasting: a refusal of the content control at the selection, or the
// character properties for text that replaces a control's placeholder.
std::expected<std::optional<doc::props::CharProps>, CmdError> prepare_edit(Session& s);
// Before deleting a range of one story: a refusal of a control locked against deletion or editing.
std::expected<void, CmdError> check_delete(Session& s, const doc::Pos& start, const doc::Pos& end);

}  // namespace quirewell::engine::cmd::controls

namespace quirewell::engine::cmd::controls {

// Whether the content control at the caret takes no paragraph break.
bool refuses_paragraph(const Session& s);
// Puts the placeholder text back into a content control that an edit left empty.
std::expected<void, CmdError> restore_placeholder(Session& s);

}  // namespace quirewell::engine::cmd::controls
