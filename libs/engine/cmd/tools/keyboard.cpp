/*
 * Handles a call that may first change the session's key map and then query it. The steps run in a
 * fixed order with changes before queries, so a query reports the map as the same call left it.
 * Steps with something to report write into one result object, and a flag remembers whether any
 * step ran, which decides at the end if the dialog is requested. An error returns at once, and
 * changes made by earlier steps of the call stay in the map.
 */
#include "engine/cmd/tools/keyboard.hpp"

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"
#include "engine/settings/keymap.hpp"

namespace quirewell::engine::cmd::tools {

namespace {

using p::member;

// The argument that `assign` and `remove` share, held as copies, so it doesn't depend on the
// request's JSON.
struct Pair {
    std::string command, key;
};

// Checks only that both members are present and are strings. Whether the id and the key are
// acceptable is left to the key map's own assign and remove, which can fail in turn.
std::expected<Pair, CmdError> pair(const Json& v) {
    Pair out;
    // Each argument name is paired with the address of the field it fills, so one loop body checks
    // both. `command` comes first, so an empty object is reported as lacking `command`, not `key`.
    for (auto [name, field] : {std::pair{"command", &out.command}, std::pair{"key", &out.key}}) {
        const Json* m = member(v, name);
        if (!m || !m->is_string())
            return std::unexpected(CmdError::bad_params("`" + std::string(name) + "` (string) is required"));
        *field = m->get<std::string>();
    }
    return out;
}

}  // namespace

CmdResult customize_keyboard(Session& s, const Json& args) {
    KeyMap& map = s.keymap;
    const Registry& registry = *s.registry;
    Json out = Json::object();
    bool acted = false;
    // A `reset` of false, or one that isn't a boolean, counts as not given. Resetting comes before
    // assigning, so a call with both starts from the reset map and keeps its new assignment.
    if (const Json* v = member(args, "reset"); v && v->is_boolean() && v->get<bool>()) {
        map.reset();
        acted = true;
    }
    if (const Json* v = member(args, "assign")) {
        Pair p = QW_TRY(pair(*v));
        auto replaced = QW_TRY(map.assign(registry, p.command, p.key));
        // After an assignment `replaced` is present even when nothing was replaced; it is null
        // then, which differs from the member being absent because no assignment was asked for.
        out["replaced"] = replaced ? Json(*replaced) : Json(nullptr);
        acted = true;
    }
    if (const Json* v = member(args, "remove")) {
        Pair p = QW_TRY(pair(*v));
        out["removed"] = QW_TRY(map.remove(registry, p.command, p.key));
        acted = true;
    }
    // An unknown id is an error rather than an empty key list, so a mistyped id can't pass for a
    // command without keys.
    if (const Json* v = member(args, "command"); v && v->is_string()) {
        const std::string& id = v->get_ref<const std::string&>();
        if (!registry.get(id)) return std::unexpected(CmdError::bad_params("unknown command `" + id + "`"));
        out["keys"] = map.keys_for(registry, id);
        acted = true;
    }
    if (const Json* v = member(args, "key"); v && v->is_string()) {
        const std::string& text = v->get_ref<const std::string&>();
        // The lookup uses the normalised chord, and `key` returns that form, so it can differ from
        // the text sent. A chord that no command uses is still a valid query and gives a null
        // `assignedTo`; only text that can't be normalised is an error.
        auto chord = keymap::normalize(text);
        if (!chord)
            return std::unexpected(CmdError::bad_params("`" + text + "` isn't a key (e.g. Mod+Shift+K, Alt+F7, F2)"));
        const CommandSpec* assigned = map.resolve(registry, *chord);
        out["key"] = *chord;
        out["assignedTo"] = assigned ? Json(assigned->id) : Json(nullptr);
        acted = true;
    }
    out["custom"] = map.to_json();
    // Arguments that were ignored, such as "reset": false or a numeric "command", leave `acted`
    // false and so open the dialog just as an empty call does. The reply carries `custom` in
    // either case.
    if (!acted) s.ui_requests.emplace_back(Json{{"open", "customizeKeyboard"}});
    return out;
}

}  // namespace quirewell::engine::cmd::tools
