#pragma once
// The read-aloud player: a small floating window while reading aloud is active, with the
// transport buttons and the reading status, the speed control, the citation switch and the
// last error. Its body leaves at most one command for the window to run after drawing.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "doc/model/position.hpp"
#include "engine/forward.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/forward.hpp"

namespace quirewell::engine::speech {
class ReadAloud;
enum class PlayState : std::uint8_t;
}  // namespace quirewell::engine::speech

namespace quirewell::interface {

namespace read_aloud {

// Each frame: announces a new read-aloud error in the status line once, keeps frames coming
// while reading so that the progress shows, and moves the caret to each sentence as reading
// reaches it (once per sentence: the caret may be moved away while it is read).
void poll(panes::PaneContext& ctx);
// The range of the sentence being read, clamped to the document; none when not reading.
std::optional<std::pair<doc::Pos, doc::Pos>> highlight(const engine::Session& session);
// A 30-point transport button with a named icon and a tooltip; true when clicked while enabled.
bool button(const theme::Tokens& t, const char* icon, const std::string& tooltip, bool enabled);
// The player window while reading is open; runs the command its body left.
void show(panes::PaneContext& ctx);

}  // namespace read_aloud
}  // namespace quirewell::interface
