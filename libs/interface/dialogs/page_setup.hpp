#pragma once
// The Page Setup dialog: margins, orientation, paper, layout and document grid of the caret section.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/props/section_props.hpp"
#include "interface/dialogs/arm.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::interface::dialogs {

struct PageSetupForm {
    float top = 0, bottom = 0, left = 0, right = 0;  // in the unit
    bool landscape = false, mirror = false;
    std::array<uint32_t, 3> grid{}, grid_was{};  // type, lines per page, characters per line
    bool rtl = false;
    std::array<float, 2> paper{}, paper_was{};  // width, height in the unit
    bool paper_custom = false;
    std::string message;
    doc::section::PageVAlign valign = doc::section::PageVAlign::top;
};
Json json(const PageSetupForm& f);
bool draw(dialogs::DialogContext& ctx, PageSetupForm& f);

// Commands in the order they run: (command id, arguments).
using LayoutCommands = std::vector<std::pair<std::string, Json>>;

// The error text when the margins leave less than half an inch of the page.
inline constexpr std::string_view kMarginsDontFit =
    "The margins don't fit on a page this size; make the margins smaller first.";

// The size, orientation and margin commands for the paper (width, height, width and height as
// opened) and margins (top, bottom, left, right), all in the unit, ordered so that no step
// leaves the caret section with margins that do not fit its page; `kMarginsDontFit` when the
// margins do not fit the paper. While the selection covers several sections and the size stays,
// the orientation and each margin go only when they differ from the caret section's (the margins
// step also when `mirror` changed).
std::expected<LayoutCommands, std::string_view> page_layout_commands(const dialogs::DialogContext& ctx,
                                                                     const std::array<float, 4>& paper, bool landscape,
                                                                     const std::array<float, 4>& margins,
                                                                     bool mirror = false);

// OK: true when the page setup was applied and the dialog closes; otherwise `message` says why.
bool apply(dialogs::DialogContext& ctx, PageSetupForm& f);

}  // namespace quirewell::interface::dialogs
