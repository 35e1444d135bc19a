/*
 * Turns one JSON argument object into edits of the session's own ribbon layout, made in place
 * through a reference, so a step sees what the steps before it left. Small readers pull typed
 * fields out of a step's object, and QW_TRY hands a refusal from a reader or from the layout
 * straight back to the caller. What the steps report gathers in a separate object, which is merged
 * over the resulting tabs and toolbar at the end.
 */
#include "engine/cmd/tools/ribbon.hpp"

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"
#include "engine/settings/ribbon.hpp"

namespace quirewell::engine::cmd::tools {

namespace {

using p::member;

// The view points into the string held by `obj` and copies nothing, so it is valid only while that
// JSON value lives unchanged.
std::expected<std::string_view, CmdError> required(const Json& obj, std::string_view name) {
    const Json* v = member(obj, name);
    if (!v || !v->is_string())
        return std::unexpected(CmdError::bad_params("`" + std::string(name) + "` (string) is required"));
    return std::string_view(v->get_ref<const std::string&>());
}

// A value of another type counts as not given: {"name": 5} reads the same as no name at all,
// without an error.
std::optional<std::string_view> optional_text(const Json& obj, std::string_view name) {
    const Json* v = member(obj, name);
    if (!v || !v->is_string()) return std::nullopt;
    return std::string_view(v->get_ref<const std::string&>());
}

// A JSON integer of the signed 64-bit range; decimals such as 1.0 are refused.
std::expected<int64_t, CmdError> step(const Json& obj) {
    const Json* v = member(obj, "by");
    // is_number_integer() is also true for unsigned values, so these are kept out here and checked
    // for range below. The JSON parser stores a plain 1 as unsigned and -1 as signed, so the two
    // take different branches.
    if (v && v->is_number_integer() && !v->is_number_unsigned()) return v->get<int64_t>();
    if (v && v->is_number_unsigned() && v->get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX))
        return static_cast<int64_t>(v->get<uint64_t>());
    return std::unexpected(CmdError::bad_params("`by` (integer, e.g. -1 or 1) is required"));
}

// The layout as the command returns it: the effective tabs and toolbar.
Json ribbon_result(const RibbonLayout& layout) {
    Json tabs = Json::array();
    for (const TabEntry& t : layout.effective_tabs()) {
        Json e{{"name", t.name}};
        // The flags are written just when true, so a reader must take a missing key as false.
        if (t.custom) e["custom"] = true;
        if (t.hidden) e["hidden"] = true;
        if (!t.groups.empty()) {
            Json groups = Json::array();
            for (const CustomGroup& g : t.groups) groups.push_back({{"name", g.name}, {"commands", g.commands}});
            e["groups"] = std::move(groups);
        }
        tabs.push_back(std::move(e));
    }
    return Json{{"tabs", std::move(tabs)}, {"qat", layout.effective_qat()}};
}

}  // namespace

CmdResult customize_ribbon(Session& s, const Json& args) {
    RibbonLayout& layout = s.ribbon;
    const Registry& registry = *s.registry;
    Json out = Json::object();
    // Kept apart from `out`, because steps such as hide, remove and move change the layout without
    // leaving an entry there.
    bool acted = false;
    if (const Json* v = member(args, "layout")) {
        // The given layout replaces the session's as a whole before retain_known() checks it
        // against the registry; the later steps then edit the new one.
        layout = RibbonLayout::from_value(*v);
        layout.retain_known(registry);
        acted = true;
    }
    if (const Json* v = member(args, "reset")) {
        const bool all = v->is_boolean() && v->get<bool>();
        const std::string_view which = v->is_string() ? std::string_view(v->get_ref<const std::string&>()) : "";
        // Tested before either part is cleared, so a refused value clears neither the tabs nor the
        // toolbar.
        if (!all && which != "ribbon" && which != "qat")
            return std::unexpected(CmdError::bad_params("`reset` is true, \"ribbon\" or \"qat\""));
        if (all || which == "ribbon") layout.tabs.clear();
        if (all || which == "qat") layout.qat.reset();
        acted = true;
    }
    // Hide is handled before show, so a tab named in both gets set_hidden(true) and then
    // set_hidden(false).
    for (auto [name, hidden] : {std::pair{"hide", true}, std::pair{"show", false}})
        if (auto tab = optional_text(args, name)) {
            QW_TRY(layout.set_hidden(*tab, hidden));
            acted = true;
        }
    if (const Json* v = member(args, "newTab")) {
        out["tab"] = QW_TRY(layout.new_tab(optional_text(*v, "name"), optional_text(*v, "after")));
        acted = true;
    }
    if (const Json* v = member(args, "newGroup")) {
        auto tab = QW_TRY(required(*v, "tab"));
        out["group"] = QW_TRY(layout.new_group(tab, optional_text(*v, "name")));
        acted = true;
    }
    if (const Json* v = member(args, "add")) {
        auto tab = QW_TRY(required(*v, "tab"));
        auto group = QW_TRY(required(*v, "group"));
        auto command = QW_TRY(required(*v, "command"));
        out["added"] = QW_TRY(layout.add(registry, tab, group, command, optional_text(*v, "after")));
        acted = true;
    }
    if (const Json* v = member(args, "remove")) {
        auto tab = QW_TRY(required(*v, "tab"));
        QW_TRY(layout.remove(tab, optional_text(*v, "group"), optional_text(*v, "command")));
        acted = true;
    }
    if (const Json* v = member(args, "rename")) {
        auto tab = QW_TRY(required(*v, "tab"));
        auto to = QW_TRY(required(*v, "to"));
        out["name"] = QW_TRY(layout.rename(tab, optional_text(*v, "group"), to));
        acted = true;
    }
    if (const Json* v = member(args, "move")) {
        auto tab = QW_TRY(required(*v, "tab"));
        auto by = QW_TRY(step(*v));
        QW_TRY(layout.move_by(tab, optional_text(*v, "group"), optional_text(*v, "command"), by));
        acted = true;
    }
    if (auto id = optional_text(args, "qatAdd")) {
        out["added"] = QW_TRY(layout.qat_add(registry, *id, std::nullopt));
        acted = true;
    }
    if (auto id = optional_text(args, "qatRemove")) {
        // No QW_TRY here: the answer of qat_remove() goes into the result as it is and does not
        // end the command.
        out["removed"] = layout.qat_remove(*id);
        acted = true;
    }
    if (const Json* v = member(args, "qatMove")) {
        auto command = QW_TRY(required(*v, "command"));
        auto by = QW_TRY(step(*v));
        QW_TRY(layout.qat_move(command, by));
        acted = true;
    }
    if (!acted) s.ui_requests.emplace_back(Json{{"open", "customizeRibbon"}});
    // Built after the last step so that it shows the final layout. The keys gathered in `out`
    // (tab, group, added, name, removed) differ from `tabs` and `qat`, so the merge overwrites
    // neither.
    Json result = ribbon_result(layout);
    result.update(out);
    return result;
}

}  // namespace quirewell::engine::cmd::tools
