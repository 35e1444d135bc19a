#pragma once
// The side panes: docked columns beside the document canvas, each with a header and a close
// button, resizable at their inner edge. The accessibility checker's pane lists the checker's
// findings grouped by severity; the SmartArt text pane edits the selected diagram's items.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "interface/canvas/state.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface {

namespace panes {

inline constexpr float kMinWidth = 96.0f;

// One docked column as last drawn: its toolkit id and its rectangle.
struct Placed {
    std::string id;
    ScreenRect rect;
};

// What the panes keep between frames beyond the toolkit's own memory.
struct Memory {
    uint64_t checks = 0;  // how many times the accessibility checker ran (for inspection)
    std::vector<Placed> placed;
    // The toolkit id of the pane's field that held the keyboard at the end of the last frame (0
    // for none), and the document's edit counter then.
    unsigned smart_art_typing = 0;
    uint64_t smart_art_generation = 0;
    // The search box takes the focus asked for in the frame after the request: its whole text is
    // selected then, and only then.
    bool nav_select_all = false;
    // The (document, edit) counters the session's matches were last found for by the pane: an
    // edit since then finds them again, so that a result row selects what it shows.
    std::optional<std::pair<uint64_t, uint64_t>> nav_found_for;
    // The comments whose boxes (text draft, reply open flag, focus request, reply draft) have
    // entries in the toolkit's memory, so that they go with the document: a draft begun for one
    // document's comment must not show under, or be sent to, the comment of the same id in the
    // next one.
    std::set<uint32_t> reply_kept;
    // The comment whose box takes the keyboard when its card is next drawn (one just made):
    // without it the first keys typed after New Comment went into the document, not the comment.
    std::optional<uint32_t> comment_focus;
    // What each pane body drew last (rows, buttons, cards), by pane id, for inspection.
    nlohmann::json drawn = nlohmann::json::object();
};

// The panes' memory kept in the root object, made on first use.
Memory& memory(panes::PaneContext& ctx);
Memory& memory(std::unique_ptr<Memory>& held);

// Draws every open pane docked inside `area` (left panes from the left edge inwards, right
// panes from the right edge inwards) and gives what is left for the canvas.
ScreenRect show(panes::PaneContext& ctx, const theme::Tokens& t, ScreenRect area);
// A pane's header row: the translated title and a close button; true when it was clicked.
bool header(const char* title);

}  // namespace panes

namespace a11y_pane {
// The checker's findings for the document as it is now, run again only after a change.
nlohmann::json issues(panes::PaneContext& ctx);
// The accessibility pane's body.
void accessibility(panes::PaneContext& ctx, const theme::Tokens& t);
}  // namespace a11y_pane

}  // namespace quirewell::interface
