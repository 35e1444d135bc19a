#pragma once
// The desktop host: the window, the frame loop, the settings file and quitting.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "cli.hpp"
#include "interface/chrome/window_geometry.hpp"
#include "interface/forward.hpp"
#include "picture/picture.hpp"

namespace quirewell::host {

// Writes the settings to `ui.json` in `folder` (made with its missing parents) through a
// temporary file of a unique name beside it, renamed over the old file; failures are logged as
// warnings and leave the old file.
void save_prefs(const std::filesystem::path& folder, const interface::UiState& state);

// Opens the window and runs frames until the program quits; returns the process status.
int run(app::StartupOptions options, const std::optional<std::filesystem::path>& settings, bool no_prefs);

}  // namespace quirewell::host
