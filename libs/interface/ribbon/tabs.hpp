#pragma once
// The tab functions of the ribbon: each draws its tab's groups left to right through a `Flow`.
#include <string>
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
void review(Flow& f);
void view(Flow& f);
void zotero(Flow& f);
void outlining(Flow& f);
void table_design(Flow& f);
void table_layout(Flow& f);
void shape_format(Flow& f);
void chart_design(Flow& f);
void smart_art_design(Flow& f);

// The user's own groups of a tab: up to three commands as large buttons, more as columns of at
// most three small buttons; commands the registry does not know are left out.
void custom_groups(Flow& f, const std::vector<engine::CustomGroup>& groups);

// Draws the tab `name` (any name it does not know draws Home); true when it knew the name.
bool dispatch(Flow& f, const std::string& name);

}  // namespace quirewell::interface::ribbon::tabs

namespace quirewell::interface::ribbon::outlining {

// The text of an outline level: "Level 1" … "Level 9" (translated) up to 9, "Body Text" above.
std::string level_label(int level);

}  // namespace quirewell::interface::ribbon::outlining
