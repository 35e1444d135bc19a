#pragma once
// The read-aloud player: a small floating window while reading aloud is active, with the
// transport buttons and the reading status, the speed control, the citation switch and the
// last error. Its body leaves at most one command for the window to run after drawing.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "interface/chrome/theme.hpp"
#include "interface/forward.hpp"

namespace quirewell::engine::speech {
class ReadAloud;
enum class PlayState : std::uint8_t;
}  // namespace quirewell::engine::speech

namespace quirewell::interface {

namespace read_aloud {

using Command = std::optional<std::pair<std::string, nlohmann::json>>;

// A speed typed into the slider's field: white space trimmed, trailing "×" and "x" removed,
// the rest read as a decimal number; none when it is not one.
std::optional<float> parse_speed(std::string_view text);
// The status text: "Sentence n / count" while playing, "Paused", else "Stopped" or "Finished".
std::string status_text(engine::speech::PlayState state, std::size_t index, std::size_t count);

// Each frame: announces a new read-aloud error in the status line once, and keeps frames
// coming while reading so that the progress shows.
void poll(ZuvaApp& app);
// The player window while reading is open; runs the command its body left.
void show(ZuvaApp& app);

}  // namespace read_aloud
}  // namespace quirewell::interface
