#pragma once
// The window's remembered place and size, and remembering them: what to record from each frame's
// report of the window, and how a saved geometry is fitted onto a monitor too small for it.
#include <array>
#include <expected>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "interface/error.hpp"

namespace quirewell::interface::window_geometry {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
};

// What the window system reports about the window in one frame; any item may be missing.
struct ViewportReport {
    std::optional<std::array<float, 2>> monitor;
    std::optional<Rect> content;  // the client area
    std::optional<Rect> outer;    // with the window manager's frame
    std::optional<bool> minimized;
    std::optional<bool> maximized;
    std::optional<bool> fullscreen;
};

struct Fit {
    std::array<float, 2> position;  // outer top-left corner
    std::array<float, 2> size;      // content size
    friend bool operator==(const Fit&, const Fit&) = default;
};

}  // namespace quirewell::interface::window_geometry

namespace quirewell::interface {

// How the settings write a 32-bit float: widened exactly to 64 bits, as the inspection and the
// control replies show every 32-bit value, or, in the settings file, as the shortest text that
// reads back to the same 32-bit value (1.1, not 1.100000023841858).
enum class FloatText { widened, shortest };

// The remembered window placement, in interface points.
struct WindowGeometry {
    // The top-left corner of the content rectangle, not of the outer frame: the window system
    // places a window's content at the position it is given, so a recorded frame corner would
    // move the window by its frame's size at every start.
    std::optional<std::array<float, 2>> position;
    float width = 0;  // inner size
    float height = 0;
    bool maximized = false;
    std::optional<std::array<float, 2>> monitor;

    nlohmann::ordered_json to_json(FloatText floats = FloatText::widened) const;

    // The geometry to remember after this frame. While the window is minimised or full screen the
    // previous geometry stays; otherwise the content rectangle's size (760 … 16384 by 480 …
    // 16384), its corner and the monitor's size are recorded, and `maximized` is always false.
    static std::optional<WindowGeometry> track(const std::optional<WindowGeometry>& previous,
                                               const window_geometry::ViewportReport& report,
                                               std::array<float, 2> fallback_size);
    // A new outer position and content size when the saved geometry does not fit the monitor the
    // window opened on (48 points kept free on every side); none when it fits.
    static std::optional<window_geometry::Fit> fit_on_monitor(const WindowGeometry& saved,
                                                              const window_geometry::ViewportReport& report);
    static std::expected<WindowGeometry, UiError> from_value(const nlohmann::json& v);
    friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

}  // namespace quirewell::interface
