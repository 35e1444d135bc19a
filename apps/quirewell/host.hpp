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

// The saved window geometry of `ui.json`, checked and clamped as start-up expects; none when
// it is unusable.
std::optional<interface::WindowGeometry> checked_geometry(std::optional<interface::WindowGeometry> saved);

// Writes the settings to `ui.json` in `folder` (made with its missing parents) through a
// temporary file of a unique name beside it, renamed over the old file; failures are logged as
// warnings and leave the old file.
void save_prefs(const std::filesystem::path& folder, const interface::UiState& state);

// In the sanitizer build, keeps every library loaded now loaded until the process ends (elsewhere
// it does nothing). The leak check at exit scans the libraries' own data for what their
// allocations hang from; a library the window system unloads at quit (the OpenGL driver) would
// take those roots with it and leave its allocations reported as leaks of an unknown module.
void keep_libraries_loaded();

// The program's icon: the PNG picture linked into the program.
std::span<const std::uint8_t> app_icon_png();

// The icon `png` decoded as straight RGBA rows, or the reason it does not decode.
std::expected<picture::Image, std::string> app_icon(std::span<const std::uint8_t> png);

// Opens the window and runs frames until the program quits; returns the process status.
int run(app::StartupOptions options, const std::optional<std::filesystem::path>& settings, bool no_prefs);

}  // namespace quirewell::host
