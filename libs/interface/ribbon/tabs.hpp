#pragma once
// The tab functions of the ribbon: each draws its tab's groups left to right through a `Flow`.
#include <vector>

#include "engine/settings/ribbon.hpp"
#include "interface/ribbon/flow.hpp"

namespace quirewell::interface::ribbon::tabs {

void home(Flow& f);
void insert(Flow& f);
void draw(Flow& f);
void design(Flow& f);
void help(Flow& f);
void layout(Flow& f);
void references(Flow& f);
void mailings(Flow& f);
void review(Flow& f);
void view(Flow& f);
void developer(Flow& f);
void zotero(Flow& f);
void outlining(Flow& f);
void table_design(Flow& f);
void table_layout(Flow& f);
void picture_format(Flow& f);
void shape_format(Flow& f);
void chart_design(Flow& f);
void smart_art_design(Flow& f);

// The user's own groups of a tab: up to three commands as large buttons, more as columns of at
// most three small buttons; commands the registry does not know are left out.
void custom_groups(Flow& f, const std::vector<engine::CustomGroup>& groups);

// The Arrange group's body: with the selection pane (Layout) or the shorter one of the picture
// and shape tabs, the picture's with the Group menu under Rotate and Align.
void arrange_group(Flow& f, bool with_selection_pane, bool with_group = false);
// The outline level texts: "Level 1" … "Level 9", then "Body Text"; the caret paragraph's level.
std::string outline_level_label(int level);
int caret_outline_level(const ribbon::RibbonContext& ctx);

// The angle the Rotation field shows for an object turned by `degrees`: within 0 to 360, 0 for
// a whole number of turns and for an angle that is not finite.
float shown_rotation(float degrees);

// Draws the tab `name` (any name it does not know draws Home); true when it knew the name.
bool dispatch(Flow& f, const std::string& name);

// The paragraph at the caret's alignment as seen on the page, and its direction.
enum class Visual { left, center, right, justify, none };
struct ParaLook {
    Visual align = Visual::left;
    bool rtl = false;
    bool bullets = false, numbering = false, multilevel = false;
};
ParaLook para_look(const ribbon::RibbonContext& ctx);

}  // namespace quirewell::interface::ribbon::tabs
