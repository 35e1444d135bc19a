#pragma once
// The shared resolved character properties of runs, which the paragraph driver and the re-layout
// of an edited paragraph both make. Internal to layout.
#include "layout/para/builder.hpp"

namespace quirewell::layout::para {

// The resolved properties of a run as one record shared with the runs laid out lately that
// resolve to equal ones (most runs of a document do).
RcRef shared_char_props(doc::resolve::ResolvedChar rc);

}  // namespace quirewell::layout::para
