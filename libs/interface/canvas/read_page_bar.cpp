/*
 * Draws the row of read-mode controls and reports their rectangles and states as JSON. A click on
 * an enabled arrow works out a page from the pending target or the scroll offset and stores it in
 * `scroll.target`; no scrolling happens here. The edit button instead runs a command on the
 * context, once the whole report has been filled in.
 */
#include "interface/canvas/read_page_bar.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "interface/canvas/context.hpp"
#include "interface/canvas/state.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/panes/panes_internal.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::chrome {

namespace detail {
// Whether Previous and Next can move.
bool can_go_back(const ReadScroll& scroll);
bool can_go_on(const ReadScroll& scroll);
// The page target after Previous (`forward` false) or Next from the target, else from the page
// at the offset; pages are `page_width` points apart at `scale` pixels per point plus 18 pixels.
// None when that distance is not a usable number.
std::optional<std::size_t> step_target(const ReadScroll& scroll, float page_width, float scale, bool forward);
// "3 / 5", the current page no higher than the count (and 1).
std::string page_counter(std::size_t current, std::size_t count);
}  // namespace detail
using detail::can_go_back;
using detail::can_go_on;
using detail::page_counter;
using detail::step_target;

// Half a pixel of slack: an offset of 0.3 still counts as the start and keeps Previous disabled.
bool detail::can_go_back(const ReadScroll& scroll) { return scroll.offset > 0.5f; }
bool detail::can_go_on(const ReadScroll& scroll) { return scroll.max_offset - scroll.offset > 0.5f; }

std::optional<std::size_t> detail::step_target(const ReadScroll& scroll, float page_width, float scale, bool forward) {
    // A 600 point page at scale 1.5 gives a step of 918 pixels.
    const float step = page_width * scale + 18;
    // Rejects NaN, infinity, zero and subnormal steps before the division below; the second test
    // is for negative ones.
    if (!std::isnormal(step) || step <= 0) return std::nullopt;
    // A pending target wins over the offset, so clicks made before the scroll has caught up add
    // up. Otherwise the nearest page counts: offset 1400 over step 918 rounds to index 2.
    const std::size_t start =
        scroll.target ? *scroll.target : static_cast<std::size_t>(std::max(0.0f, std::round(scroll.offset / step)));
    const std::size_t last = scroll.pages ? scroll.pages - 1 : 0;
    // Going back from index 0 stays there, since the unsigned subtraction would wrap.
    const std::size_t next = forward ? start + 1 : (start ? start - 1 : 0);
    return std::min(next, last);
}

// The counter's pieces: the page shown, " / ", the page count.
std::string detail::page_counter(std::size_t current, std::size_t count) {
    // Page 7 of 5 reads "5 / 5"; with no pages, page 1 reads "1 / 0".
    return std::to_string(std::min(current, std::max<std::size_t>(count, 1))) + " / " + std::to_string(count);
}

namespace {

// Reads the item submitted last, so call it straight after the widget it describes.
nlohmann::json item_rect() {
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    return nlohmann::json::array({min.x, min.y, max.x - min.x, max.y - min.y});
}

}  // namespace

nlohmann::json read_page_bar(canvas::CanvasContext& ctx, ReadScroll& scroll, float page_width, float scale,
                             std::size_t current, std::size_t count) {
    nlohmann::json drawn = nlohmann::json::object();
    auto step_button = [&](const char* label, const char* id, const char* tip, bool enabled, bool forward) {
        ImGui::BeginDisabled(!enabled);
        const bool clicked = widgets::button((std::string(label) + id).c_str());
        ImGui::EndDisabled();
        drawn[forward ? "next" : "previous"] = {{"rect", item_rect()}, {"enabled", enabled}, {"tip", tip}};
        // A disabled item normally reports no hover; the flag lets its tip show too.
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) widgets::tooltip("%s", i18n::t(tip).c_str());
        if (clicked && enabled)
            if (auto target = step_target(scroll, page_width, scale, forward)) scroll.target = target;
    };
    step_button("\u2039", "##readPrev", "Previous Page", can_go_back(scroll), false);
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    const std::string counter = page_counter(current, count);
    ImGui::TextUnformatted(counter.c_str());
    drawn["counter"] = {{"rect", item_rect()}, {"text", counter}};
    ImGui::SameLine();
    step_button("\u203A", "##readNext", "Next Page", can_go_on(scroll), true);
    ImGui::SameLine();
    const std::string edit = i18n::t("Edit Document");
    const bool leave = widgets::button(edit.c_str());
    drawn["edit"] = {{"rect", item_rect()}, {"enabled", true}, {"label", edit}};
    if (leave) (void)ctx.run("view.printLayout", nlohmann::json::object());
    return drawn;
}

}  // namespace quirewell::interface::chrome
