#pragma once
// Restrict Editing: setting, changing and lifting a document's protection (its mode, the
// formatting limit, the locked styles, the password and the exceptions everyone may edit), the
// protection state the command answers with, and the search for the next editable region.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "doc/model/position.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::protect {

// The handler of "review.restrict"; answers the protection state.
CmdResult restrict(Session& s, const Json& args);
// {"exceptions", "formFields", "formatting", "lockedStyles", "password", "protection", "regions"}.
Json state(const Session& s);
// Lifts the protection once `password` matches the stored hash (empty: none given).
CmdResult stop_protection(Session& s, std::string_view password);
// Removes the exceptions touching the selection, or with `all` every one of the document.
std::expected<void, CmdError> remove_exceptions(Session& s, bool all);
// The first editable region that starts after `from`, else the first one; none without regions.
std::optional<std::pair<doc::Pos, doc::Pos>> next_region(const Session& s, const doc::Pos& from);

}  // namespace quirewell::engine::cmd::protect
