#pragma once
// The user font commands: adding a font file (picked, dropped or sent by an automation
// client), listing the added fonts and removing them. They change the process-wide font
// database and the session's layout caches, never the document.
#include <nlohmann/json_fwd.hpp>

#include "engine/command.hpp"

namespace quirewell::fonts {
struct UserFont;
}

namespace quirewell::engine::cmd::font {

CmdResult add(Session& s, const Json& a);
CmdResult list(Session& s, const Json& a);
CmdResult remove(Session& s, const Json& a);
// {"faces": [{"family", "style"}…], "families": […], "file", "path": text or null}
Json font_json(const fonts::UserFont& font);

}  // namespace quirewell::engine::cmd::font
