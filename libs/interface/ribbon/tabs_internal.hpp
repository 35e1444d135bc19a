#pragma once
// Steps the ribbon's tab files share and nothing outside the ribbon uses: the Arrange group's
// body, the outline level texts, the Rotation field's angle and the caret paragraph's look.
#include <string>

#include "interface/forward.hpp"
#include "interface/ribbon/tabs.hpp"

namespace quirewell::interface::ribbon::tabs {

// The Arrange group's body: with the selection pane (Layout) or the shorter one of the picture
// and shape tabs, the picture's with the Group menu under Rotate and Align.
void arrange_group(Flow& f, bool with_selection_pane, bool with_group = false);
// The outline level texts: "Level 1" … "Level 9", then "Body Text"; the caret paragraph's level.
std::string outline_level_label(int level);
int caret_outline_level(const ribbon::RibbonContext& ctx);

// The angle the Rotation field shows for an object turned by `degrees`: within 0 to 360, 0 for
// a whole number of turns and for an angle that is not finite.
float shown_rotation(float degrees);

// The paragraph at the caret's alignment as seen on the page, and its direction.
enum class Visual { left, center, right, justify, none };
struct ParaLook {
    Visual align = Visual::left;
    bool rtl = false;
    bool bullets = false, numbering = false, multilevel = false;
};
ParaLook para_look(const ribbon::RibbonContext& ctx);

}  // namespace quirewell::interface::ribbon::tabs
