#pragma once
// The paste commands as the shell picks them out for the pasteboard bridge.
#include <string_view>

namespace quirewell::interface::system_clipboard {

// Whether the id is one of the four paste commands.
bool is_paste(std::string_view id);

}  // namespace quirewell::interface::system_clipboard
