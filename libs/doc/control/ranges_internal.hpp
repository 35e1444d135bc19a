#pragma once
// A step of the content-control boundary scan that the control memo and deletion share with it.
// Internal to the library.
#include "doc/control/ranges.hpp"

namespace quirewell::doc::control {

// Whether the paragraph holds a controlStart or controlEnd marker.
bool has_markers(const para::Paragraph& p);

}  // namespace quirewell::doc::control
