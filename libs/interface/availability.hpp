#pragma once
// Which commands may run while no document is open: from `file.close` until a document is
// created or opened, the shell refuses every other command and the widgets show it disabled.
#include <string_view>

namespace quirewell::interface {

// The refusal of a command that needs a document (English; shown translated).
inline constexpr std::string_view kNoDocumentOpen = "No document is open. Create a document or open one first.";

// True for the commands that need no document: creating, opening and closing one, the
// program's settings, fonts, view switches, customisation, a fixed set of interface commands and
// every `help.` command. Ids are compared whole and case-sensitively.
bool works_without_document(std::string_view id);

}  // namespace quirewell::interface
