// The undo family, Go Back and the Find and Replace dialog request.
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/cmd/edit/history.hpp"
#include "engine/cmd/target.hpp"
#include "engine/session.hpp"
#include "engine/session/history_internal.hpp"

namespace quirewell::engine::cmd::edit {
namespace {

constexpr std::size_t kListedSteps = 100;

// Refuses to step back over a change of the document's protection.
std::optional<CmdError> protection_refusal(const Session& s, bool redo, std::string_view id) {
    if (engine::history::may_take_back(s, redo)) return std::nullopt;
    return CmdError::not_available(std::string(id) + ": use Stop Protection to lift the document's protection");
}

}  // namespace

CmdResult undo(Session& s, const Json&) {
    // Asked before anything is undone, so a refusal leaves the session as it was.
    if (auto refusal = protection_refusal(s, false, "edit.undo")) return std::unexpected(*refusal);
    s.undo();
    return sel_result(s);
}

CmdResult redo(Session& s, const Json&) {
    if (auto refusal = protection_refusal(s, true, "edit.redo")) return std::unexpected(*refusal);
    s.redo();
    return sel_result(s);
}

CmdResult undo_to(Session& s, const Json& args) {
    // Null when the arguments are no object or lack the key; the branches below test for it, and
    // `ok` then stays false.
    const Json* count = args.is_object() && args.contains("count") ? &args["count"] : nullptr;
    uint64_t n = 0;
    bool ok = false;
    if (count && count->is_number_unsigned()) {
        n = count->get<uint64_t>(), ok = true;
    } else if (count && count->is_number_integer()) {
        ok = count->get<int64_t>() >= 0;
        n = ok ? static_cast<uint64_t>(count->get<int64_t>()) : 0;
    } else if (count && count->is_number_float()) {
        const double d = count->get<double>();
        ok = std::isfinite(d) && d >= 0;
        // Cut toward zero, saturating at 2^64: 3.7 gives 3, while 0.5 gives 0 and is refused below
        // with the message for zero.
        n = !ok ? 0 : d >= 18446744073709551616.0 ? UINT64_MAX : static_cast<uint64_t>(d);
    }
    if (!ok) return std::unexpected(CmdError::bad_params("`count` (whole number, 1 or more) is required"));
    if (n == 0) return std::unexpected(CmdError::bad_params("`count` must be 1 or more"));
    if (auto refusal = protection_refusal(s, false, "edit.undoTo")) return std::unexpected(*refusal);
    // Capped at the stack's size, so 500 with three steps on the stack asks for 3. The cap also
    // makes the cast to size_t lossless.
    const std::size_t done = s.undo_steps(static_cast<std::size_t>(std::min<uint64_t>(n, s.undo_stack.size())));
    Json r = sel_result(s);
    r["undone"] = done;
    // Read after the undo, so this is what remains on the stack.
    r["depth"] = s.undo_stack.size();
    return r;
}

CmdResult undo_history(Session& s, const Json&) {
    // `depth` counts the whole stack, whatever number of steps is listed under `undo`. `back()` on
    // an empty stack would be undefined, hence the null for `redo`.
    return Json{{"depth", s.undo_stack.size()},
                {"redo", s.redo_stack.empty() ? Json(nullptr) : Json(s.redo_stack.back()->name)},
                {"undo", s.undo_history(kListedSteps)}};
}

CmdResult go_back(Session& s, const Json&) {
    auto at = s.go_back();
    // Returns before the selection and `goal_x` are touched.
    if (!at) return std::unexpected(CmdError::plain("no edits to go back to yet"));
    s.selection = Selection::caret(*at);
    s.goal_x.reset();
    return sel_result(s);
}

CmdResult find_replace(Session& s, const Json& args) {
    // Kept when the arguments are no object, or `tab` is missing or not a string; a string other
    // than the three names is an error.
    std::string tab = "replace";
    if (args.is_object())
        if (auto it = args.find("tab"); it != args.end() && it->is_string()) tab = it->get<std::string>();
    if (tab != "find" && tab != "replace" && tab != "goto")
        return std::unexpected(CmdError::bad_params("`tab` is find, replace or goto, not `" + tab + "`"));
    s.ui_requests.emplace_back(Json{{"open", tab}});
    return Json{{"open", tab}};
}

}  // namespace quirewell::engine::cmd::edit
