#pragma once
// Generated lists: a field paragraph of the main text (BIBLIOGRAPHY, INDEX, TOA or TOC \c)
// followed by "ListEntry" paragraphs that every update writes anew from the document.
#include <expected>
#include <string_view>

#include "engine/command.hpp"

namespace quirewell::engine::cmd::citations {

// Puts a new list at the caret of the main text (the selection deleted first): a paragraph
// with the heading (style "Heading1") or none, holding the field, then updates every list.
std::expected<void, CmdError> generated_list(Session& s, std::string_view instr, std::string_view heading);

}  // namespace quirewell::engine::cmd::citations
