#pragma once
// The tool commands that work on the file, the view and the selection rather than on the
// document's content: versions, templates, AutoSave, compatibility, sharing, markup, the page
// movement and immersive views, extending the selection and theme effects.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::tools {

CmdResult protect_document(Session& s, const Json& args);
// Saves and restores in-session copies of the document (the newest 50).
CmdResult versions(Session& s, const Json& args);
// Opens a template as a new, untitled document in place of the open one; refused over unsaved
// changes unless the arguments say "discard".
CmdResult new_from_template(Session& s, const Json& args);
CmdResult save_template(Session& s, const Json& args);
CmdResult autosave(Session& s, const Json& args);
CmdResult compatibility(Session& s, const Json& args);
CmdResult share(Session& s, const Json& args);
CmdResult show_markup(Session& s, const Json& args);
CmdResult editor(Session& s, const Json& args);
// Grows the selection one step: word, sentence, paragraph, whole story.
CmdResult extend_selection(Session& s, const Json& args);
CmdResult theme_effects(Session& s, const Json& args);
CmdResult immersive(Session& s, const Json& args);
CmdResult page_movement_vertical(Session& s, const Json& args);
CmdResult page_movement_side(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::tools
