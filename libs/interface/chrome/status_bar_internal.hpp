#pragma once
// Steps of the status bar that only the interface's own files and its tests use: the strip's
// height, how long a message shows, and the texts and values of its items.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "interface/chrome/status_bar.hpp"

namespace quirewell::interface::chrome {

// The strip's height; the canvas takes the room above it.
inline constexpr float kStatusBarHeight = 26.0f;
// How long a status message shows.
inline constexpr double kMessageShownMs = 6000;
// Whether a message set at `set_ms` still shows at `now_ms`.
bool message_shows(double now_ms, double set_ms);

}  // namespace quirewell::interface::chrome

namespace quirewell::interface::chrome::detail {

// The zoom percentage shown: the zoom times 100, halves away from zero.
int zoom_percent(float zoom);

// "{words} words" or "{selected} of {words} words", translated; the total goes through `cache`.
std::string words_text(const engine::Session& session, WordCountCache& cache);
// Whether the selection's focus lies in a header or footer (or in a part the document no longer has).
bool editing_header_footer(const engine::Session& session);
// The read-mode text sizes Zoom In and Zoom Out send from a percentage.
int read_zoom_in(int pct);
int read_zoom_out(int pct);
// The status message shortened to `width` in its middle: its end, where a failure gives its
// reason, keeps up to two fifths of the room; its start fills the rest up to an ellipsis. The
// whole message when it fits. Measured with `spacing` points between the letters (the plain
// text's width when 0). Needs the toolkit's current font.
std::string fit_message(const std::string& text, float width, float spacing = 0);

}  // namespace quirewell::interface::chrome::detail
