#pragma once
// The appearance the frame applies, shared by the theme and the frame logic.
#include <optional>

#include "interface/chrome/appearance.hpp"

namespace quirewell::interface::theme::detail {

// The appearance to apply: light or dark as set; for "system" the watcher's last answer, else
// "system" itself (which shows the light set).
Appearance resolve(Appearance setting, std::optional<bool> desktop_dark);

}  // namespace quirewell::interface::theme::detail
