/*
 * Keeps macros as named lists of command ids with their parameters and replays them through
 * Session::run, the same entry that repeating uses. A recording lives in the session until a
 * second call moves it into the macro map, where defined macros are stored too. Running a macro
 * looks it up there and runs its steps one after another until one fails. Listings pass each
 * step's parameters through the password filter, whereas replay uses them unfiltered.
 */
#include "engine/cmd/tools/macros.hpp"

#include <nlohmann/json.hpp>

#include "engine/p_internal.hpp"
#include "engine/session.hpp"
#include "engine/session/password.hpp"

namespace quirewell::engine::cmd::tools {

namespace {
// The number of step positions one run goes through. A longer macro is stored whole, but its steps
// past this position aren't run.
constexpr std::size_t kMaxMacroSteps = 10'000;
}

namespace detail {

// {"<name>": [{"command", "params"}, …], …}. A step keeps the passwords it runs with, but the
// listing never shows them: listed, a document's password would be handed to anyone who asks.
Json macro_listing(const std::map<std::string, Steps>& macros) {
    // Starting from an object and arrays makes an empty map list as {} and a macro without steps
    // as [], rather than as null.
    Json out = Json::object();
    for (const auto& [name, steps] : macros) {
        Json list = Json::array();
        for (const auto& [id, params] : steps)
            list.push_back({{"command", id}, {"params", without_passwords(params.get())}});
        out[name] = std::move(list);
    }
    return out;
}

}  // namespace detail

CmdResult repeat(Session& s, const Json&) {
    if (!s.repeat) return std::unexpected(CmdError::plain("nothing to repeat"));
    // The step is copied because the run may replace `s.repeat`, which would leave a reference to
    // its id and parameters dangling.
    const MacroStep step = *s.repeat;
    return s.run(step.first, step.second.get());
}

// Works as a toggle on `s.recording`. The name is taken from the call that starts the recording;
// the call that stops it ignores its arguments and saves under the name kept since then.
CmdResult record_macro(Session& s, const Json& args) {
    if (!s.recording) {
        const std::string name(p::str(args, "name").value_or("Macro1"));
        s.recording.emplace(name, Steps{});
        return Json{{"name", name}, {"recording", true}};
    }
    // The contents are moved into locals first, so clearing the recording doesn't lose them.
    auto [name, steps] = std::move(*s.recording);
    s.recording.reset();
    // The count is taken before the steps are moved into the map, since a moved-from list no
    // longer has a dependable size. Saving under an existing name replaces that macro.
    const std::size_t count = steps.size();
    s.macros[name] = std::move(steps);
    return Json{{"recording", false}, {"saved", name}, {"steps", count}};
}

// Since the three steps share one call, a macro can be defined and run at once. Defining, deleting
// and running the same name together ends in the "no macro" error, as the deletion comes before
// the run.
CmdResult macros(Session& s, const Json& args) {
    if (const Json* define = p::member(args, "define")) {
        const std::string name(p::str(*define, "name").value_or("Macro"));
        Steps steps;
        // Entries without a `command` string are skipped, and absent `params` become an empty
        // object. A definition without a `steps` array stores an empty macro. Command ids aren't
        // checked here, so an unknown one is stored and only matters when the macro runs.
        if (const Json* list = p::member(*define, "steps"); list && list->is_array())
            for (const Json& e : *list) {
                auto id = p::str(e, "command");
                if (!id) continue;
                const Json* params = p::member(e, "params");
                steps.emplace_back(std::string(*id), params ? *params : Json::object());
            }
        s.macros[name] = std::move(steps);
    }
    // Deleting a name that isn't in the map changes nothing and is no error.
    if (auto name = p::str(args, "delete")) s.macros.erase(std::string(*name));
    if (auto run = p::str(args, "run")) {
        const std::string name(*run);
        const auto it = s.macros.find(name);
        if (it == s.macros.end()) return std::unexpected(CmdError::bad_params("no macro `" + name + "`"));
        // Replay works on a copy, because a step can change the map while the loop runs: a
        // tools.recordMacro step that stops a recording may overwrite this very macro.
        const Steps steps = it->second;
        for (std::size_t i = 0; i < steps.size() && i < kMaxMacroSteps; ++i) {
            const auto& [id, params] = steps[i];
            // Skipping this command keeps a macro from starting itself or another macro through
            // it, which could otherwise recurse without end. The other steps still run.
            if (id == "tools.macros") continue;
            // The first failing step ends the replay and its error becomes the result. Nothing
            // here undoes the steps that already ran.
            if (auto r = s.run(id, params.get()); !r) return r;
        }
        return Json{{"ran", name}, {"steps", steps.size()}};
    }
    return detail::macro_listing(s.macros);
}

}  // namespace quirewell::engine::cmd::tools
