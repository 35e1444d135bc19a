#pragma once
// Steps the ribbon's tab files share and nothing outside the ribbon uses: the group lists of the
// tabs without a tab function, the Arrange group's body, the Rotation field's angle, and the
// text-box menus of the Shape Format tab's Text group with the look of the text box they tick.

#include "engine/forward.hpp"
#include "interface/forward.hpp"
#include "interface/ribbon/tabs.hpp"

namespace quirewell::interface::ribbon::tabs {

// The Arrange group's body: with the selection pane (Layout) or the shorter one of the picture
// and shape tabs, the picture's with the Group menu under Rotate and Align.
void arrange_group(Flow& f, bool with_selection_pane, bool with_group = false);
// The group lists the tab body draws itself for the tabs that have no tab function: Mailings'
// five groups, Picture Format's five and Developer's Controls group with the design-mode flag.
void mailings(Flow& f);
void picture_format(Flow& f);
void developer(Flow& f);
// The angle the Rotation field shows for an object turned by `degrees`: within 0 to 360, 0 for
// a whole number of turns and for an angle that is not finite.
float shown_rotation(float degrees);

}  // namespace quirewell::interface::ribbon::tabs

namespace quirewell::interface::ribbon {

// The direction and the vertical alignment of the text box the selection refers to, as the
// numbers of its body's values; both 0 without a text box.
struct TextBoxLook {
    int vert = 0, anchor = 0;
};
TextBoxLook text_box_look(const engine::Session& s);
// The Text group's Text Direction and Align Text menus, ticked from that look.
void text_box_direction_items(ribbon::RibbonContext& ctx, int vert);
void align_text_items(ribbon::RibbonContext& ctx, int anchor);

}  // namespace quirewell::interface::ribbon
