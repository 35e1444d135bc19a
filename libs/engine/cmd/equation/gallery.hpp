#pragma once
// The equation galleries as listed for scripts and the interface: structure galleries with
// their sections of templates, the symbol sets, and the ready-made equations.
#include <nlohmann/json_fwd.hpp>

#include "engine/math_gallery.hpp"

namespace quirewell::engine::cmd::equation {

// {"builtins": […], "structures": […], "symbols": […]}; labels lose their line feeds.
nlohmann::json gallery_listing();

}  // namespace quirewell::engine::cmd::equation
