#pragma once
// Copy, cut and paste through the session's own clipboard, and the paste machinery the other
// paste commands share.
#include <optional>
#include <string_view>

#include "doc/edit/edit.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::edit {

CmdResult copy(Session& s, const Json& args);
CmdResult cut(Session& s, const Json& args);
CmdResult paste(Session& s, const Json& args);
CmdResult paste_text(Session& s, const Json& args);
// The copy result {"text", "html"?}; stores the HTML form of the copy.
Json copy_result(Session& s);

}  // namespace quirewell::engine::cmd::edit

namespace quirewell::engine::cmd::paste {

// What an ordinary paste inserts: the session's own copy while the pasteboard text is still its
// text, else the pasteboard's HTML, else its plain text.
std::expected<doc::edit::Fragment, CmdError> paste_fragment(Session& s, const Json& args);
// The pasteboard's HTML as a fragment. HTML is read as its plain text until the HTML reader is
// built; RTF is not read yet (the plain text of the pasteboard stands in for it).
std::optional<doc::edit::Fragment> rich_fragment(Session& s, const Json& args);
// The part of clipboard HTML (with or without its "Version:" header) that holds the fragment.
std::string_view html_fragment(std::string_view text);
// Pastes the fragment at the selection: content-control rules, the selection deleted, tracked
// insertion while changes are tracked; leaves a caret after the pasted content.
std::expected<void, CmdError> insert(Session& s, doc::edit::Fragment fragment);

}  // namespace quirewell::engine::cmd::paste
