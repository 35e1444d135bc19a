#pragma once
// The entries of the Selection Pane: one JSON object for each object of a list.
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/model/inline_object.hpp"
#include "doc/model/position.hpp"

namespace quirewell::engine::cmd::objects {}  // namespace quirewell::engine::cmd::objects
