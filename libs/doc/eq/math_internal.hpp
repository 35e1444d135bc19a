#pragma once
// A step of run merging that the tree and the editing files share. Internal to the library.
#include "doc/eq/math.hpp"

namespace quirewell::doc::math {

// Whether `next` joins `prev` when runs are merged: equal formatting and no break on `next`.
bool joins(const MRun& prev, const MRun& next);

}  // namespace quirewell::doc::math
