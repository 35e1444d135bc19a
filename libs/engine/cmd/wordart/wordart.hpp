#pragma once
// ZuvaArt text effects: fill, outline, shadow, glow and reflection of runs, the preset art
// styles, and the ribbon's style, fill and outline commands.
#include <string_view>

#include "engine/command.hpp"

namespace quirewell::doc {
class Document;
}

namespace quirewell::engine::cmd::wordart {

CmdResult text_effects(Session& s, const Json& a);
CmdResult style(Session& s, const Json& a);
CmdResult text_fill(Session& s, const Json& a);
CmdResult text_outline(Session& s, const Json& a);
// Inserts a ZuvaArt object at the selection and selects its text.
CmdResult insert(Session& s, const Json& a);
// Sets or removes the text warp of the selected shape or of the one whose box holds the caret.
CmdResult transform(Session& s, const Json& a);
// The width in points of the text as ZuvaArt sets it (36 pt bold in the document font) plus
// 24 pt of room.
float text_width(const doc::Document& d, std::string_view text);

}  // namespace quirewell::engine::cmd::wordart
