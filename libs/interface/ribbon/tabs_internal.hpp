#pragma once
// Steps the ribbon's tab files share and nothing outside the ribbon uses: the Arrange group's
// body and the Rotation field's angle.

#include "interface/forward.hpp"
#include "interface/ribbon/tabs.hpp"

namespace quirewell::interface::ribbon::tabs {

// The Arrange group's body: with the selection pane (Layout) or the shorter one of the picture
// and shape tabs, the picture's with the Group menu under Rotate and Align.
void arrange_group(Flow& f, bool with_selection_pane, bool with_group = false);
// The angle the Rotation field shows for an object turned by `degrees`: within 0 to 360, 0 for
// a whole number of turns and for an angle that is not finite.
float shown_rotation(float degrees);

}  // namespace quirewell::interface::ribbon::tabs
