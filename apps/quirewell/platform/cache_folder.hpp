#pragma once
// The folder for what the program keeps only to be quicker another time (the interface's
// rasterised glyphs); it may be emptied at any moment.
#include <filesystem>
#include <optional>

namespace quirewell::platform {

// `$XDG_CACHE_HOME/Velmarrow Dore` (a relative XDG_CACHE_HOME is ignored, as the XDG rules
// say), or `$HOME/.cache/Velmarrow Dore`; none without either.
std::optional<std::filesystem::path> cache_dir();

}  // namespace quirewell::platform
