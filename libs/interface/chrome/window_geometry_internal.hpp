#pragma once
// The title bar's double click on the window's maximised state.
#include <optional>

namespace quirewell::interface::window_geometry {

// The maximised state a double click on the title bar asks for: the opposite of what the window
// reports, a window that reports nothing counting as not maximised.
bool maximized_after_double_click(std::optional<bool> reported);

}  // namespace quirewell::interface::window_geometry
