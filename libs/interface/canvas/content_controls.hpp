#pragma once
// Content controls on the pages: the chrome drawn over the page images (a frame around the
// control's content, a title tab, a drop-down button for list and date controls), one-click check
// boxes, and the pop-up with a list's entries or a month calendar.
//
//   content_controls::paint(ctx, dl, tokens, laid, scale);   // after the page images
//   content_controls::clicks(ctx, clicked, x, y);             // after the canvas's mouse handling
//   content_controls::popup(ctx);                             // once a frame, after the regions
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cmd/insert/date_format.hpp"
#include "interface/canvas/state.hpp"
#include "interface/forward.hpp"
#include "layout/forward.hpp"

namespace quirewell::doc::control {
struct ControlRange;
}

namespace quirewell::interface::content_controls {

// The screen rectangles of a control's content: one per page (the bounds of its lines there), or
// for an empty control a 4-point-wide box at its caret.
std::vector<ScreenRect> frames(const canvas::CanvasContext& ctx, const layout::DocLayout& laid,
                               const std::vector<ScreenRect>& pages, const doc::control::ControlRange& range,
                               float scale);

// What `paint` draws for one control.
struct Chrome {
    std::vector<ScreenRect> frames;
    bool current = false;
    std::string label;  // the title tab's text (empty: no tab)
    std::optional<ScreenRect> tab;
    std::optional<ScreenRect> dropdown;
};
struct Plan {
    std::vector<Chrome> controls;  // in drawing order: outermost first
    std::vector<std::pair<ScreenRect, doc::Pos>> zones;
    std::optional<std::pair<ScreenRect, doc::Pos>> dropdown;
};
// The chrome of the shown controls and the click zones, for a label measure (its width in
// screen points at the tab's text size).
Plan plan(const canvas::CanvasContext& ctx, const layout::DocLayout& laid, const std::vector<ScreenRect>& pages,
          float scale, const std::function<float(std::string_view)>& measure);

void paint(canvas::CanvasContext& ctx, ImDrawList* dl, const theme::Tokens& t, const layout::DocLayout& laid,
           float scale);
void clicks(canvas::CanvasContext& ctx, bool clicked, float x, float y);
void popup(canvas::CanvasContext& ctx);

// ---- dates ----
struct YearMonth {
    int32_t year = 1970;
    int32_t month = 1;
    friend bool operator==(const YearMonth&, const YearMonth&) = default;
};
// Today's UTC date (1970-01-01 for a clock before 1970).
struct Date {
    int32_t year = 1970, month = 1, day = 1;
};
std::string date_text(int32_t year, int32_t month, int32_t day);

// The month calendar: a row with the previous and next buttons and the shown month, then the
// grid of days; the day clicked, if any.
std::optional<int32_t> calendar(const theme::Tokens& t, YearMonth& shown);

}  // namespace quirewell::interface::content_controls
