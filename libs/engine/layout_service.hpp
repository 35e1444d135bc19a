#pragma once
// The session's layout service filled by page layout: new and cleared caches, laying a
// document out with the session's options, the page count and the caret queries.
#include "engine/services.hpp"

namespace quirewell::engine {

// A layout service backed by libs/layout.
LayoutService page_layout_service();
// The page layout's options for the session's.
layout::LayoutOptions to_layout_options(const LayoutOptions& o);

}  // namespace quirewell::engine
