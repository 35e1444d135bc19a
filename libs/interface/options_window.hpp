#pragma once
// The File view's Options page: the pane list on the left and the chosen pane's settings.
#include "interface/theme.hpp"

struct ImVec2;

namespace quirewell::interface {
class ZuvaApp;

namespace options_window {

void show(ZuvaApp& app, const theme::Tokens& t, const ImVec2& min, const ImVec2& max);

}  // namespace options_window
}  // namespace quirewell::interface
