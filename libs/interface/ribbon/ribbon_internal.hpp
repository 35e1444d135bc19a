#pragma once
// Steps of the ribbon bar that only the bar itself and its tests use: the tab row's list, choice
// and widths, and the body's scrolling by its edge cues.
#include <functional>
#include <string>
#include <vector>

#include "interface/ribbon/ribbon.hpp"

namespace quirewell::interface::ribbon::detail {

struct TabItem {
    std::string name;
    bool custom = false;
    friend bool operator==(const TabItem&, const TabItem&) = default;
};

// "File", then every shown entry of the layout in its order, then the contextual tabs that apply
// ("Outlining" right after "File", the others at the end unless already listed).
std::vector<TabItem> tab_list(const std::vector<engine::TabEntry>& entries, const std::vector<std::string>& contextual);
// The tab to show: `current` when listed, else "Home" when listed, else the first tab after
// "File", else "Home".
std::string chosen_tab(const std::vector<TabItem>& list, const std::string& current);
// A tab header's width in the row (its label's width, 18 and the 2 of spacing), and whether it
// stays when the row is too narrow: "File", the current tab and the built-in contextual tabs.
struct TabWidth {
    float width = 0;
    bool stays = false;
    friend bool operator==(const TabWidth&, const TabWidth&) = default;
};
// The tabs' widths for their shown labels, measured in the tab font by `measure`.
std::vector<TabWidth> tab_widths(const std::vector<TabItem>& list, const std::vector<std::string>& labels,
                                 const std::string& current, const std::function<float(const std::string&)>& measure);
// Which tabs a row of `available` width hides: from the last to the first, every tab that need
// not stay, until the rest and the overflow button (26) fit.
std::vector<bool> hidden_tabs(const std::vector<TabWidth>& widths, float available);
// The body's scroll offset after a click on an edge cue (direction -1 left, +1 right).
float cue_offset(float offset, float content, float view, int direction);

}  // namespace quirewell::interface::ribbon::detail
