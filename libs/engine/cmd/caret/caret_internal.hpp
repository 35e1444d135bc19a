#pragma once
// What the caret commands' records and moves share beyond the module's interface.
#include "doc/model/position.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd::caret {

// Whether the paragraph at the position is right-to-left (its resolved properties set `bidi`).
bool rtl_para(const Session& s, const doc::Pos& p);

}  // namespace quirewell::engine::cmd::caret
