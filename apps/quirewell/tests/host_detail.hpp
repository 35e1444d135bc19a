#pragma once
// Steps of the host's start-up and quit that the running program cannot show on their own.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "interface/chrome/window_geometry.hpp"
#include "picture/picture.hpp"

namespace quirewell::host::detail {
std::optional<interface::WindowGeometry> checked_geometry(std::optional<interface::WindowGeometry> saved);
std::optional<std::array<float, 2>> centre_on_other_monitor(const interface::WindowGeometry& saved,
                                                            const interface::window_geometry::ViewportReport& report,
                                                            std::array<float, 2> window_size);
void keep_libraries_loaded();
std::span<const std::uint8_t> app_icon_png();
std::expected<picture::Image, std::string> app_icon(std::span<const std::uint8_t> png);
}  // namespace quirewell::host::detail
