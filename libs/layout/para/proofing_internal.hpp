#pragma once
// The marks a layout keeps of proofing findings, which layout and relayout share. Internal to
// layout.
#include <span>

#include "layout/para/proofing.hpp"

namespace quirewell::layout::para {

// The marks a layout keeps of those findings, in their order.
MarkList marks_of(std::span<const proof::Issue> findings);

}  // namespace quirewell::layout::para
