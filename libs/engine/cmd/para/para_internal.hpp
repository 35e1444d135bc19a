#pragma once
// Steps of the list commands that the list-definition commands share.
#include <cstdint>

#include "engine/command.hpp"

namespace quirewell::engine::cmd::para {

// Numbers the selected paragraphs with the list: a paragraph already in a list of its own keeps
// its level, others take level 0; the list indents become unset; a paragraph with no style or
// "Normal" takes "ListParagraph". Gives the selection.
CmdResult number_selection(Session& s, std::uint32_t num);

}  // namespace quirewell::engine::cmd::para
