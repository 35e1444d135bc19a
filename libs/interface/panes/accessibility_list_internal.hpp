#pragma once
// The accessibility checker's list, which its pane draws: the issues grouped by severity under
// collapsible headings.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace quirewell::interface::accessibility_list {

// Draws the groups as sections (open at first, each keeping its own state); `row` draws one issue.
void show(const nlohmann::json& issues, const std::function<void(const nlohmann::json&)>& row);

}  // namespace quirewell::interface::accessibility_list

namespace quirewell::interface::accessibility_list::detail {

struct Group {
    std::string_view kind;                      // "error", "warning" or "tip"
    std::string heading;                        // translated, with the count filled in
    std::vector<const nlohmann::json*> issues;  // the group's issues, in list order
};

// The groups that have issues, errors first, then warnings, then tips; other kinds are left out.
std::vector<Group> groups(const nlohmann::json& issues);

}  // namespace quirewell::interface::accessibility_list::detail
