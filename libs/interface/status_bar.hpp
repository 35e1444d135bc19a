#pragma once
// The status bar along the bottom of the window: page, word count, editing story, switches and
// the latest message on the left; view buttons, focus, zoom and the zoom percentage on the right.
#include <cstddef>
#include <cstdint>
#include <string>

namespace quirewell::engine {
class Session;
}

namespace quirewell::interface {
class ZuvaApp;
namespace theme {
struct Tokens;
}

namespace chrome {

inline constexpr float kStatusBarHeight = 26.0f;
inline constexpr double kMessageShownMs = 6000;

// The document's word total, recounted only when its key changes.
struct WordCountCache {
    uint64_t key = 0;
    uint64_t count = 0;
};

// Draws the strip at the bottom of a window `width` × `height` points.
void status_bar(ZuvaApp& app, const theme::Tokens& t, float width, float height);

// ---- the values the strip shows ----

// The page number shown (from 1): with the whole story selected, the caret's page hint kept
// within the pages; otherwise the page holding the selection's focus, 1 when it is not laid out.
std::size_t shown_page(engine::Session& session);
// "{words} words" or "{selected} of {words} words", translated; the total goes through `cache`.
std::string words_text(const engine::Session& session, WordCountCache& cache);
// Whether the selection's focus lies in a header or footer (any part but a text box).
bool editing_header_footer(const engine::Session& session);
// The zoom percentage shown: the zoom times 100, halves away from zero.
int zoom_percent(float zoom);
// The read-mode text sizes Zoom In and Zoom Out send from a percentage.
int read_zoom_in(int pct);
int read_zoom_out(int pct);
// Whether a message set at `set_ms` still shows at `now_ms`.
bool message_shows(double now_ms, double set_ms);

}  // namespace chrome
}  // namespace quirewell::interface
