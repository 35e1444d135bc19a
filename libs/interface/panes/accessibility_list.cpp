/*
 * Sorts the checker's JSON issues into severity groups and draws each as a collapsible section,
 * leaving the rows to the caller's callback. The groups are rebuilt on every call and point into
 * the caller's JSON, so it must not change while they are in use.
 */
#include "interface/panes/accessibility_list_internal.hpp"

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"

namespace quirewell::interface::accessibility_list {

namespace detail {
// The issues of one kind, in list order: objects whose "kind" is a string equal to `kind`.
std::vector<const nlohmann::json*> issue_group(const nlohmann::json& issues, std::string_view kind);
}  // namespace detail
using detail::Group;
using detail::issue_group;

namespace {

struct Kind {
    std::string_view key, heading;
};
// The order here is the order of the sections. The {n} is filled in after translation, so each
// translation can place the count itself.
constexpr Kind kKinds[] = {{"error", "Errors ({n})"}, {"warning", "Warnings ({n})"}, {"tip", "Tips ({n})"}};

}  // namespace

std::vector<const nlohmann::json*> detail::issue_group(const nlohmann::json& issues, std::string_view kind) {
    std::vector<const nlohmann::json*> out;
    if (!issues.is_array()) return out;
    // The type tests come before get_ref, which throws on a value that is not a string. Malformed
    // entries are skipped.
    for (const nlohmann::json& issue : issues)
        if (const auto k = issue.is_object() ? issue.find("kind") : issue.end();
            issue.is_object() && k != issue.end() && k->is_string() && k->get_ref<const std::string&>() == kind)
            out.push_back(&issue);
    return out;
}

std::vector<Group> detail::groups(const nlohmann::json& issues) {
    std::vector<Group> out;
    for (const Kind& kind : kKinds) {
        Group g{kind.key, {}, issue_group(issues, kind.key)};
        if (g.issues.empty()) continue;
        g.heading = i18n::fmt(i18n::t(kind.heading), {{"n", std::to_string(g.issues.size())}});
        out.push_back(std::move(g));
    }
    return out;
}

void show(const nlohmann::json& issues, const std::function<void(const nlohmann::json&)>& row) {
    for (const Group& g : detail::groups(issues)) {
        ImGui::PushID("a11y");
        // Passes both ends because a string_view need not end in a null character.
        ImGui::PushID(g.kind.data(), g.kind.data() + g.kind.size());
        fonts::push(fonts::Family::semibold, 13.0f);
        // Only the part from ### on makes the id, so a section stays open or closed when "Errors
        // (3)" becomes "Errors (2)"; the kind pushed above keeps the sections apart.
        const bool open = ImGui::CollapsingHeader((g.heading + "###group").c_str(), ImGuiTreeNodeFlags_DefaultOpen);
        fonts::pop();
        if (open)
            for (std::size_t i = 0; i < g.issues.size(); ++i) {
                // Lets rows use the same widget labels without sharing an id.
                ImGui::PushID(static_cast<int>(i));
                row(*g.issues[i]);
                ImGui::PopID();
            }
        ImGui::PopID();
        ImGui::PopID();
    }
}

}  // namespace quirewell::interface::accessibility_list
