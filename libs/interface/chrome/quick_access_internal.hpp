#pragma once
// What the Quick Access Toolbar's buttons say of themselves, for the title bar that draws them.
#include <string>

#include "interface/forward.hpp"

namespace quirewell::interface::chrome {

// A toolbar button's hover text: its label (Undo names the newest step, Redo and Save their
// own words, any other command its translated title) and, when a key leads to the command now,
// the first such key in parentheses.
std::string quick_access_hover_text(const widgets::WidgetContext& ctx, const std::string& id);

}  // namespace quirewell::interface::chrome
