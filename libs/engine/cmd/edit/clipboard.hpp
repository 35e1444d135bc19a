#pragma once
// Copy, cut and paste through the session's own clipboard and its history, paste special, and
// the paste machinery the paste commands share.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/edit/edit.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::edit {

CmdResult copy(Session& s, const Json& args);
CmdResult cut(Session& s, const Json& args);
CmdResult paste(Session& s, const Json& args);
CmdResult paste_text(Session& s, const Json& args);
CmdResult paste_merge(Session& s, const Json& args);
// The copy result {"text", "html"?}; stores the HTML form of the copy.
Json copy_result(Session& s);

// The clipboard pane.
CmdResult clipboard_pane(Session& s, const Json& args);
CmdResult clipboard_items(Session& s, const Json& args);
CmdResult paste_clip_item(Session& s, const Json& args);
CmdResult paste_all_clips(Session& s, const Json& args);
CmdResult delete_clip_item(Session& s, const Json& args);
CmdResult clear_clips(Session& s, const Json& args);
// The history index named by "index" (0 = newest), below `count`.
std::expected<std::size_t, CmdError> clip_index(const Json& args, std::size_t count);
// Pastes a fragment of the history as an ordinary paste would paste the session's own copy.
CmdResult paste_clip(Session& s, doc::edit::Fragment fragment);

}  // namespace quirewell::engine::cmd::edit

namespace quirewell::engine::cmd::paste {

// What an ordinary paste inserts: the session's own copy while the pasteboard text is still its
// text, else the pasteboard's HTML or RTF, else its plain text.
std::expected<doc::edit::Fragment, CmdError> paste_fragment(Session& s, const Json& args);
// The pasteboard's HTML, else its RTF, imported and adopted into the session's document, when
// it has content.
std::optional<doc::edit::Fragment> rich_fragment(Session& s, const Json& args);
// The part of clipboard HTML (with or without its "Version:" header) that holds the fragment.
std::string_view html_fragment(std::string_view text);
// Whether an imported document holds anything to paste: a table, a paragraph with text, or
// (when it holds media) one with objects.
bool has_content(const doc::Document& d);
// Pastes the fragment at the selection: content-control rules, the selection deleted, tracked
// insertion while changes are tracked; leaves a caret after the pasted content.
std::expected<void, CmdError> insert(Session& s, doc::edit::Fragment fragment);

// Paste special: the forms the clipboard offers, in their fixed order.
enum class Format { formatted, rtf, html, picture, text };
CmdResult paste_special(Session& s, const Json& args);
// The content of one form, or nothing when the clipboard does not offer it.
std::optional<std::string> source(const Session& s, const Json& args, Format format);
std::vector<Format> available(const Session& s, const Json& args);
// [{"id", "label"}] of the forms.
Json formats_json(const std::vector<Format>& formats);

}  // namespace quirewell::engine::cmd::paste
