#pragma once
// What the font-name and font-size boxes of the ribbon and the mini toolbar share: the sizes they
// list, how a size is shown and read back, the family list they offer, and the commands a
// committed value runs.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "interface/forward.hpp"

namespace quirewell::interface::widgets::font_boxes {

// The 17 sizes of the size list, as the box shows them.
const std::vector<std::string>& sizes();
// The formatting state's size as the box shows it: a whole number without a decimal point, any
// other the shortest form that reads back the same; empty when the state has no number.
std::string size_text(const nlohmann::json& state);
// The formatting state's font name as the font pickers show it (its localised name in the
// interface language, when the font has one); empty when the state has none.
std::string font_text(previews::Previews& previews, const nlohmann::json& state);
// The font families the name boxes offer in the interface language: the preview cache's family
// list (`offered_families` of the database's list), built again after fonts are added or removed
// or the language changes.
std::vector<std::string> font_names(WidgetContext& ctx);
// Families as the boxes list them: hidden ones (a leading ".") left out, "Aptos" and "Aptos
// Display" added when missing (fallback faces stand in for them), sorted stably by their Unicode
// lower-case form, exact repeats next to each other dropped.
std::vector<std::string> offered_families(std::vector<std::string> names);
// East Asian families as the Asian font boxes list them: hidden ones left out, each under its
// localised name where `localized` (pairs of stored and localised name, a later pair of the same
// family winning) has one for it, whatever the case of the stored name, sorted stably by the
// Unicode lower-case form, exact repeats next to each other dropped.
std::vector<std::string> offered_east_asian(std::vector<std::string> names,
                                            const std::vector<std::pair<std::string, std::string>>& localized);
// Runs what a committed name brings: "Add Font…" adds a font, any other text sets the font (a
// shown localised name as the family's stored name).
void commit_font(WidgetContext& ctx, const std::string& committed);
// Runs what a committed size brings: a size that reads sets it (null when not finite).
void commit_size(WidgetContext& ctx, const std::string& committed);

}  // namespace quirewell::interface::widgets::font_boxes
