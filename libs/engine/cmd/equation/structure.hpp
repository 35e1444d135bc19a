#pragma once
// The structure actions of the equation at the caret as the equation commands list them.
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/eq/math_edit.hpp"

namespace quirewell::engine::cmd::equation {

// One action offered for a structure around the caret: the structure's level along the caret's
// path (0 the outermost), the action's id and its label.
using StructureAction = doc::math_edit::StructureAction;

// The actions as JSON, in order: {"action" (the id), "label" (the title), "level"}.
nlohmann::json structure_action_list(std::vector<StructureAction> actions);

}  // namespace quirewell::engine::cmd::equation
