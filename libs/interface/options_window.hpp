#pragma once
// The File view's Options page: the pane list on the left and the chosen pane's settings.
#include <string_view>

#include "interface/theme.hpp"

struct ImVec2;

namespace quirewell::interface {
class ZuvaApp;

namespace options_window {

// The English title of a pane key; "General" for any other text.
std::string_view pane_label(std::string_view key);

void show(ZuvaApp& app, const theme::Tokens& t, const ImVec2& min, const ImVec2& max);

}  // namespace options_window
}  // namespace quirewell::interface
