#pragma once
// The process-wide system locale tag, stored once by the desktop host when it starts.
#include <optional>
#include <string>
#include <string_view>

namespace quirewell::engine::session {

// Stores the tag when none is stored yet; later calls change nothing.
void set_system_locale(std::string_view tag);
// The stored tag; none until set.
std::optional<std::string> system_locale();

}  // namespace quirewell::engine::session
