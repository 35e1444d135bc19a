#pragma once
// The File view's Options page: the pane list on the left and the chosen pane's settings.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "interface/chrome/theme.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface {

namespace options {

// The English title of a pane key; "General" for any other text.
std::string_view pane_label(std::string_view key);

// The File view's Options page, drawn into the rest of the current area.
void page(file_view::FileViewContext& ctx);

}  // namespace options
}  // namespace quirewell::interface
