#pragma once
// Captions: a "Caption" paragraph above or below the block holding the selection, made of the
// label, a SEQ field numbering the captions of that label and, with chapter numbering, the
// number of the nearest heading through a STYLEREF field and a separator.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::references {

// `references.caption`: {"label"?, "text"?, "position"?, "excludeLabel"?, "format"?,
// "chapter"?, "separator"?}; the caret ends at the end of the caption.
CmdResult caption(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::references
